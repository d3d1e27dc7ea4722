#include "frames/output/OutputFrames.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>

#include <spdlog/spdlog.h>

#include "frames/output/OutputThread.h"

namespace {

OutputFrameList rawFramesOf(const OutputWrapperList& wrappers)
{
    OutputFrameList frames;
    for (const auto& wrapper : wrappers) {
        if (wrapper) {
            frames.push_back(std::make_shared<COutputRawFrame>(wrapper));
        }
    }
    return frames;
}

// A batch that a release cut short stays with what it kept, so that the
// thread counts it as dropped.
bool cutShort(CBaseOutputThread* thread, const OutputFramePtr& frame)
{
    return thread->isStopping() && dynamic_cast<COutputBatchFrame*>(frame.get()) != nullptr &&
           !frame->getFrameWrappers().empty();
}

} // namespace

// ---- COutputBaseFrame ----

COutputBaseFrame::COutputBaseFrame() : m_cpFrame(std::make_shared<CCompostieBaseFrame>(FrameCompositeType_None)) {}

void COutputBaseFrame::setCpFrame(const std::shared_ptr<CCompostieBaseFrame>& record)
{
    if (record) {
        m_cpFrame = record;
    }
}

void COutputBaseFrame::setCpFrameType(_eFrameCompositeType type) { m_cpFrame->SetFrameCompositeType(type); }

_eFrameCompositeType COutputBaseFrame::getCpFrameType() const { return m_cpFrame->GetFrameCompositeType(); }

bool COutputBaseFrame::IsFilterType() const { return m_cpFrame->IsFilterType(); }

bool COutputBaseFrame::IsCpTypeInCompatibleWithCDAutoCard() const
{
    return m_cpFrame->IsCompositeTypeInCompatibleWithCDAutoCard();
}

tagSNetportAreaAndLayoutParam COutputBaseFrame::GetNetportAreaAndLayoutParam() const
{
    return m_cpFrame->GetNetportAreaAndLayoutParam();
}

void COutputBaseFrame::FitledWay(OutputFrameList& frames, OutputSlotQueues& queues) const
{
    m_cpFrame->FitledWay(frames, queues);
}

bool COutputBaseFrame::spValueCmp(const OutputFramePtr& a, const OutputFramePtr& b)
{
    return a->timeStamp() < b->timeStamp();
}

bool COutputBaseFrame::recordNeedsProgress() const { return m_cpFrame->IsNeedCalProgress(); }

void COutputBaseFrame::recordProgress(float fraction) const { m_cpFrame->calProgress(fraction); }

unsigned int COutputBaseFrame::recordSendProgress() const { return m_cpFrame->getSendProgress(); }

// ---- COutputRawFrame ----

COutputRawFrame::COutputRawFrame() = default;

COutputRawFrame::COutputRawFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) : m_wrapper(wrapper) {}

void COutputRawFrame::send(CBaseOutputThread* thread)
{
    thread->send(m_wrapper);
    thread->outputFrameSent(this);
}

std::string COutputRawFrame::toString() const
{
    return m_name + ": " + (m_wrapper ? m_wrapper->toString() : std::string());
}

std::shared_ptr<CCompostieBaseFrame> COutputRawFrame::getCpFrame() const { return COutputBaseFrame::getCpFrame(); }

// ---- COutputSerialFrame ----

COutputSerialFrame::COutputSerialFrame(const std::vector<OutputFramePtr>& frames)
    : COutputSerialFrame(OutputFrameList(frames.begin(), frames.end()))
{
}

COutputSerialFrame::COutputSerialFrame(const OutputFrameList& frames) : m_frames(frames)
{
    m_frames.remove(nullptr);
    if (!m_frames.empty()) {
        m_front = m_frames.front();
    }
}

COutputSerialFrame::COutputSerialFrame(const OutputWrapperList& wrappers) : COutputSerialFrame(rawFramesOf(wrappers)) {}

void COutputSerialFrame::addOutputFrame(const OutputFramePtr& frame)
{
    if (frame) {
        m_frames.push_back(frame);
    }
}

void COutputSerialFrame::send(CBaseOutputThread* thread)
{
    spdlog::debug("{}/{}: size {}:  {}", m_name, "send", m_frames.size(), getDebugString());
    while (!m_frames.empty()) {
        if (thread->getOutputState() == 0) {
            break;
        }
        const OutputFramePtr frame = m_frames.front();
        if (!thread->isTimeToSend(frame)) {
            // Not yet due: wait for its time, or for a release.
            thread->waitToSend(frame);
            continue;
        }
        OutputFramePtr sentLast = frame;
        if (!thread->isToDiscard(frame)) {
            // Answers to one host ready behind it leave with it, in one
            // write and without the pause between them.
            OutputWrapperList joined{frame->getFrameWrapper()};
            uint64_t joinedBytes = CBaseOutputThread::bytesOf(*frame);
            OutputFramePtr last = frame;
            for (auto next = std::next(m_frames.begin());
                 next != m_frames.end() && CBaseOutputThread::leavesWith(last, *next) &&
                 joinedBytes + CBaseOutputThread::bytesOf(**next) <= CBaseOutputThread::kJoinedBytes &&
                 !thread->isToDiscard(*next);
                 ++next) {
                joinedBytes += CBaseOutputThread::bytesOf(**next);
                joined.push_back((*next)->getFrameWrapper());
                last = *next;
            }
            if (joined.size() > 1) {
                thread->sendJoined(joined);
                thread->outputFrameSent(last.get());
                sentLast = last;
                // All but the last; the last goes below.
                m_frames.erase(m_frames.begin(),
                               std::next(m_frames.begin(), static_cast<std::ptrdiff_t>(joined.size() - 1)));
            } else {
                frame->send(thread);
            }
        }
        if (cutShort(thread, frame)) {
            break;
        }
        m_frames.pop_front();
        if (!m_frames.empty() && CBaseOutputThread::pausesBetween(sentLast, m_frames.front())) {
            thread->passPause();
        }
    }
    thread->outputFrameSent(this);
}

OutputWrapperList COutputSerialFrame::getFrameWrappers()
{
    OutputWrapperList all;
    for (const auto& frame : m_frames) {
        auto part = frame->getFrameWrappers();
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::string COutputSerialFrame::getDebugString() const
{
    std::string text = "serial: ";
    for (const auto& frame : m_frames) {
        for (const auto& wrapper : frame->getFrameWrappers()) {
            if (wrapper) {
                text += " tm - " + std::to_string(wrapper->tm);
            }
        }
    }
    return text;
}

std::string COutputSerialFrame::toString() const { return m_name + ": " + std::to_string(m_frames.size()); }

std::shared_ptr<CCompostieBaseFrame> COutputSerialFrame::getCpFrame() const { return COutputBaseFrame::getCpFrame(); }

// ---- COutputParallelFrame ----

COutputParallelFrame::COutputParallelFrame(const OutputSlotQueues& queues) : m_queues(queues)
{
    const auto fronts = getSlotFront();
    if (!fronts.empty()) {
        m_front = fronts.front();
    }
}

COutputParallelFrame::COutputParallelFrame(const OutputWrapperList& wrappers)
{
    for (auto& frame : rawFramesOf(wrappers)) {
        const auto type = static_cast<uint8_t>(frame->boardType());
        const auto slot = static_cast<uint16_t>(frame->slot());
        m_queues[type][slot].push_back(frame);
    }
    const auto fronts = getSlotFront();
    if (!fronts.empty()) {
        m_front = fronts.front();
    }
}

OutputFrameList COutputParallelFrame::getSlotFront() const
{
    OutputFrameList result;
    for (const auto& [type, slots] : m_queues) {
        std::vector<OutputFramePtr> fronts;
        for (const auto& [slot, frames] : slots) {
            if (!frames.empty()) {
                fronts.push_back(frames.front());
            }
        }
        std::stable_sort(fronts.begin(), fronts.end(), COutputBaseFrame::spValueCmp);
        bool taken = false;
        for (const auto& frame : fronts) {
            if (static_cast<uint16_t>(frame->slot()) == 0xFFFF) {
                if (!taken) {
                    result.push_back(frame);
                }
                break;
            }
            result.push_back(frame);
            taken = true;
        }
    }
    return result;
}

OutputFrameList COutputParallelFrame::getTimeFiltered(CBaseOutputThread* thread, const OutputFrameList& frames)
{
    OutputFrameList due;
    for (const auto& frame : frames) {
        if (thread->isTimeToSend(frame)) {
            due.push_back(frame);
        }
    }
    return due;
}

void COutputParallelFrame::removeSent(const OutputFrameList& done)
{
    for (const auto& sent : done) {
        const std::string key = sent->frameKey();
        bool removed = false;
        for (auto& [type, slots] : m_queues) {
            for (auto& [slot, frames] : slots) {
                auto it = std::find_if(frames.begin(), frames.end(),
                                       [&key](const OutputFramePtr& f) { return f->frameKey() == key; });
                if (it != frames.end()) {
                    frames.erase(it);
                    removed = true;
                    break;
                }
            }
            if (removed) {
                break;
            }
        }
    }
}

bool COutputParallelFrame::isEmpty() const { return !holdsFrames(m_queues); }

void COutputParallelFrame::send(CBaseOutputThread* thread)
{
    while (!isEmpty()) {
        if (thread->isStopping()) {
            // A release ends the send; what is left stays for the count.
            return;
        }
        const OutputFrameList fronts = getSlotFront();
        const OutputFrameList due = getTimeFiltered(thread, fronts);
        OutputFrameList done;
        for (const auto& frame : due) {
            if (thread->isTimeToSend(frame)) {
                if (!thread->isToDiscard(frame)) {
                    frame->send(thread);
                }
                if (cutShort(thread, frame)) {
                    break;
                }
                done.push_back(frame);
            }
        }
        removeSent(done);
        if (done.empty() && !fronts.empty()) {
            // Every slot still owes a pause: wait for the first to end.
            uint64_t earliest = UINT64_MAX;
            OutputFramePtr first;
            for (const auto& frame : fronts) {
                const uint64_t at = thread->sendTimeOf(frame);
                if (at < earliest) {
                    earliest = at;
                    first = frame;
                }
            }
            thread->waitToSend(first);
        }
    }
    thread->outputFrameSent(this);
    m_queues.clear();
}

OutputWrapperList COutputParallelFrame::getFrameWrappers()
{
    OutputWrapperList all;
    for (const auto& [type, slots] : m_queues) {
        for (const auto& [slot, frames] : slots) {
            for (const auto& frame : frames) {
                auto part = frame->getFrameWrappers();
                all.insert(all.end(), part.begin(), part.end());
            }
        }
    }
    return all;
}

std::string COutputParallelFrame::getDebugString() const
{
    std::string text;
    for (const auto& [type, slots] : m_queues) {
        char line[256];
        std::snprintf(line, 128, "--------- boardType: %s \n", CDictUtils::boardType(type).c_str());
        text += line;
        for (const auto& [slot, frames] : slots) {
            if (!frames.empty()) {
                std::snprintf(line, sizeof(line), "slot :%ld frames: %ld\n", static_cast<long>(slot),
                              static_cast<long>(frames.size()));
                text += line;
            }
        }
    }
    return text;
}

std::string COutputParallelFrame::toString() const { return m_name + ": " + getDebugString(); }

std::shared_ptr<CCompostieBaseFrame> COutputParallelFrame::getCpFrame() const
{
    return m_front ? m_front->getCpFrame() : COutputBaseFrame::getCpFrame();
}

std::shared_ptr<CCompostieBaseFrame> COutputBaseFrame::getCpFrame() const { return m_cpFrame; }
