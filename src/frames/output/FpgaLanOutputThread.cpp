#include "frames/output/FpgaLanOutputThread.h"

#include <algorithm>
#include <optional>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"

namespace {

constexpr uint16_t kAllSlots = 0xFFFF;
constexpr int kLanAnswerPriority = 4;

void removeFirstByKey(std::list<OutputFramePtr>& list, const std::string& key)
{
    auto it = std::find_if(list.begin(), list.end(), [&key](const OutputFramePtr& f) { return f->frameKey() == key; });
    if (it != list.end()) {
        list.erase(it);
    }
}

} // namespace

CFpgaLanOutputThread::CFpgaLanOutputThread()
{
    CBaseOutputThread::m_name = m_lanName;
    CTimerThread::m_name = m_lanName;
    spdlog::debug("{}/{} construction", m_lanName, m_lanName);
    startLoop();
}

CFpgaLanOutputThread::~CFpgaLanOutputThread() { CFpgaLanOutputThread::releaseThread(); }

void CFpgaLanOutputThread::releaseThread()
{
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_autoDetectTimerId = killTimer(m_autoDetectTimerId);
    }
    stopLoop();
    CBaseOutputThread::releaseThread();
}

std::string CFpgaLanOutputThread::fpgaLanOutputToRcvEnumToString(int mode)
{
    switch (mode) {
    case OTH_AUTODETECT_RCV:
        return "OTH_AUTODETECT_RCV";
    case OTH_INCOMPATIBLE_AUTODETECT_RCV:
        return "OTH_INCOMPATIBLE_AUTODETECT_RCV";
    default:
        spdlog::critical("{}/{}: Param not valid", m_lanName, "fpgaLanOutputToRcvEnumToString");
        return {};
    }
}

bool CFpgaLanOutputThread::detectFrameRefused(const OutputFramePtr& frame)
{
    return frame->ctlType() == FrameControlType_DETECTRCV_AUTOMATIC &&
           (m_mode.load() == OTH_INCOMPATIBLE_AUTODETECT_RCV || isFrameIncompatibleWithAutoDetectRcv() != 0);
}

bool CFpgaLanOutputThread::setOutputFrame(const OutputFramePtr& frame)
{
    spdlog::debug("{}/{}: mode: {} frame: {}", m_lanName, "setOutputFrame",
                  fpgaLanOutputToRcvEnumToString(getOthToRcvMode()), frame->getDebugString());
    const uint64_t bytes = bytesOf(*frame);
    {
        std::unique_lock<std::mutex> queue(m_queueMutex);
        if (detectFrameRefused(frame)) {
            spdlog::debug("{}/{} discard cd frame  incompatibleWithAutoDetectRcvFrames exists: {}", m_lanName,
                          "setOutputFrame", isFrameIncompatibleWithAutoDetectRcv());
            return false;
        }
        if (!admitBytes(bytes, frame)) {
            return false;
        }
        OutputFrameList& list =
            m_slotQueues[static_cast<uint8_t>(frame->boardType())][static_cast<uint16_t>(frame->slot())];
        if (frame->priority() == kLanAnswerPriority) {
            list.push_front(frame);
        } else {
            list.push_back(frame);
        }
        std::lock_guard<std::mutex> cc(m_ccMutex);
        const _eFrameCompositeType type = frame->getCpFrameType();
        if (frame->ctlType() == FrameControlType_TRANSPARENT_RCV && type == FrameCompositeType_None) {
            ccFrames.push_back(frame);
        }
        std::lock_guard<std::mutex> cp(m_cpMutex);
        if (type != FrameCompositeType_None) {
            m_cpTypeFrames[type].push_back(frame);
        }
    }
    if (frame->IsFrameInCompatibleWithCDAutoCard()) {
        setDelayToAutoDetectTimer();
    }
    m_queueCond.notify_one();
    return true;
}

void CFpgaLanOutputThread::run()
{
    uint64_t dropped = 0;
    while (m_running.load()) {
        uint64_t bytes = 0;
        OutputFramePtr selection = getCpFrame(bytes);
        if (selection && selection->isValid()) {
            spdlog::debug("{}/{} frames: {}", m_lanName, "run", selection->getDebugString());
            m_selectionSize = static_cast<uint32_t>(selection->getFrameWrappers().size());
            m_current = selection;
            selection->send(this);
            m_sentCount = 0;
            // What a release left of the selection.
            dropped += wrapperCount(*selection);
        }
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            forgetBytes(bytes);
        }
        if (selection) {
            passPause();
        }
    }
    spdlog::debug("{}/{} : {}", m_lanName, "run", "run exit");
    std::lock_guard<std::mutex> lock(m_queueMutex);
    dropped += framesIn(m_slotQueues);
    forgetBytes(bytesIn(m_slotQueues));
    m_slotQueues.clear();
    logDropped(dropped);
}

uint64_t CFpgaLanOutputThread::sumOver(const OutputSlotQueues& queues, uint64_t (*of)(COutputBaseFrame&))
{
    uint64_t sum = 0;
    for (const auto& [type, slots] : queues) {
        for (const auto& [slot, frames] : slots) {
            for (const auto& frame : frames) {
                sum += of(*frame);
            }
        }
    }
    return sum;
}

uint64_t CFpgaLanOutputThread::bytesIn(const OutputSlotQueues& queues) { return sumOver(queues, bytesOf); }

uint64_t CFpgaLanOutputThread::framesIn(const OutputSlotQueues& queues) { return sumOver(queues, wrapperCount); }

OutputFramePtr CFpgaLanOutputThread::getCpFrame()
{
    uint64_t bytes = 0;
    OutputFramePtr selection = getCpFrame(bytes);
    std::lock_guard<std::mutex> lock(m_queueMutex);
    forgetBytes(bytes);
    return selection;
}

OutputFramePtr CFpgaLanOutputThread::getCpFrame(uint64_t& selectedBytes)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_queueCond.wait(lock, [this] { return holdsFrames(m_slotQueues) || !m_running.load(); });
    filterCPTypeFrame();
    OutputFramePtr selection = selectFrame();
    // The selection holds every frame it took out of the queues.
    selectedBytes = selection ? bytesOf(*selection) : 0;
    return selection;
}

void CFpgaLanOutputThread::filterCPTypeFrame()
{
    std::lock_guard<std::mutex> cp(m_cpMutex);
    std::optional<uint64_t> before;
    for (auto& [type, frames] : m_cpTypeFrames) {
        if (frames.size() > 1 && frames.front()->IsFilterType()) {
            if (!before) {
                before = bytesIn(m_slotQueues);
            }
            const OutputFramePtr first = frames.front();
            first->FitledWay(frames, m_slotQueues);
        }
    }
    // Superseded frames are gone.
    if (before) {
        forgetBytes(*before - bytesIn(m_slotQueues));
    }
}

OutputFramePtr CFpgaLanOutputThread::selectFrame()
{
    // Priority-4 frames (answers, detect interrupts) head their slot lists;
    // they leave together before anything else, a progress batch included.
    OutputSlotQueues urgent;
    for (auto& [type, slots] : m_slotQueues) {
        for (auto& [slot, frames] : slots) {
            while (!frames.empty() && frames.front()->priority() == kLanAnswerPriority) {
                urgent[type][slot].push_back(frames.front());
                frames.pop_front();
            }
        }
    }
    if (!urgent.empty()) {
        return std::make_shared<COutputParallelFrame>(urgent);
    }
    for (auto& [type, slots] : m_slotQueues) {
        for (auto& [slot, frames] : slots) {
            for (auto it = frames.begin(); it != frames.end(); ++it) {
                if ((*it)->IsNeedCalProgress()) {
                    OutputSlotQueues alone;
                    alone[type][slot].push_back(*it);
                    frames.erase(it);
                    return std::make_shared<COutputParallelFrame>(alone);
                }
            }
        }
    }
    OutputSlotQueues selection;
    selection.swap(m_slotQueues);
    return holdsFrames(selection) ? std::make_shared<COutputParallelFrame>(selection) : nullptr;
}

bool CFpgaLanOutputThread::isTimeToSend(const OutputFramePtr& frame)
{
    auto records = m_lastSendTimes[static_cast<uint8_t>(frame->boardType())];
    if (records.empty()) {
        return true;
    }
    records.sort(_tagSLastFrameSendTime::spValueCmp);
    const uint64_t now = frameroute::timeStamp();
    auto end = [](const std::shared_ptr<_tagSLastFrameSendTime>& r) {
        return r->time + static_cast<uint64_t>(r->interval);
    };
    if (static_cast<uint16_t>(frame->slot()) == kAllSlots) {
        return now >= end(records.back());
    }
    const auto slot = static_cast<uint16_t>(frame->slot());
    for (const auto& record : records) {
        if (end(record) > now && (record->slot == slot || record->slot == kAllSlots)) {
            return false;
        }
    }
    return true;
}

uint64_t CFpgaLanOutputThread::sendTimeOf(const OutputFramePtr& frame)
{
    const auto found = m_lastSendTimes.find(static_cast<uint8_t>(frame->boardType()));
    if (found == m_lastSendTimes.end()) {
        return 0;
    }
    const auto slot = static_cast<uint16_t>(frame->slot());
    uint64_t at = 0;
    for (const auto& record : found->second) {
        if (slot == kAllSlots || record->slot == slot || record->slot == kAllSlots) {
            at = std::max(at, record->time + static_cast<uint64_t>(record->interval));
        }
    }
    return at;
}

void CFpgaLanOutputThread::updateSentTime(COutputBaseFrame* frame)
{
    if (frame != nullptr) {
        updateSentTime(frame->getFrameWrappers());
    }
}

void CFpgaLanOutputThread::updateSentTime(const OutputWrapperList& wrappers)
{
    const uint64_t now = frameroute::timeStamp();
    for (const auto& wrapper : wrappers) {
        if (!wrapper) {
            continue;
        }
        const auto type = static_cast<uint8_t>(wrapper->boardType);
        const int64_t interval = static_cast<int64_t>(wrapper->interval) * 1000;
        auto& records = m_lastSendTimes[type];
        auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) {
            return r->boardType == type && r->slot == wrapper->slot;
        });
        if (it != records.end()) {
            (*it)->time = now;
            (*it)->interval = interval;
        } else {
            auto record = std::make_shared<_tagSLastFrameSendTime>();
            record->slot = wrapper->slot;
            record->boardType = type;
            record->time = now;
            record->interval = interval;
            records.push_back(record);
        }
    }
}

bool CFpgaLanOutputThread::isToDiscard(const OutputFramePtr& frame)
{
    if (detectFrameRefused(frame)) {
        spdlog::debug("{} {} discard: {}", m_lanName, "isToDiscard", frame->toString());
        return true;
    }
    return false;
}

void CFpgaLanOutputThread::outputFrameSent(COutputBaseFrame* frame)
{
    if (frame == nullptr) {
        return;
    }
    updateSentTime(frame);
    const std::string key = frame->frameKey();
    {
        std::lock_guard<std::mutex> cc(m_ccMutex);
        removeFirstByKey(ccFrames, key);
        spdlog::debug("{}/{} ccFrames: {}", m_lanName, "outputFrameSent", ccFrames.size());
        std::lock_guard<std::mutex> cp(m_cpMutex);
        const _eFrameCompositeType type = frame->getCpFrameType();
        auto it = m_cpTypeFrames.find(type);
        if (it != m_cpTypeFrames.end()) {
            removeFirstByKey(it->second, key);
            spdlog::debug("{}/{} m_cpTypeFrames: type = {}, cnt = {}", m_lanName, "outputFrameSent",
                          static_cast<int>(type), it->second.size());
        }
    }
    outputFrameProgress(frame);
}

void CFpgaLanOutputThread::outputFrameProgress(COutputBaseFrame* frame)
{
    if (!m_current || !m_current->IsNeedCalProgress()) {
        return;
    }
    if (dynamic_cast<COutputRawFrame*>(frame) != nullptr) {
        ++m_sentCount;
    }
    const double fraction = m_selectionSize == 0 ? 1.0 : static_cast<double>(m_sentCount) / m_selectionSize;
    m_current->calProgress(static_cast<float>(fraction));
    std::shared_ptr<CCompostieBaseFrame> record = m_current->getCpFrame();
    if (record && !record->GetAutoSendProgressThreadStart()) {
        record->SetAutoSendProgressThreadStart();
        std::thread([record] { CCompostieBaseFrame::autoToSendProgress(record); }).detach();
    }
}

void CFpgaLanOutputThread::setOthToRcvMode(int mode)
{
    spdlog::debug("{} {}: from {} to {}", m_lanName, "setOthToRcvMode", fpgaLanOutputToRcvEnumToString(getOthToRcvMode()),
                  fpgaLanOutputToRcvEnumToString(mode));
    m_mode.store(mode);
}

void CFpgaLanOutputThread::setDelayToAutoDetectTimer()
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_autoDetectTimerId == 0) {
        spdlog::debug("{}/{} startTimer", m_lanName, "setDelayToAutoDetectTimer");
        m_autoDetectTimerId = startTimer(kAutoDetectDelayMs);
    } else {
        spdlog::debug("{}/{} restartTimer", m_lanName, "setDelayToAutoDetectTimer");
        restartTimer(m_autoDetectTimerId, kAutoDetectDelayMs);
    }
}

void CFpgaLanOutputThread::timerEvent(int id)
{
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        if (id == m_autoDetectTimerId) {
            spdlog::debug("{}/{} CC TIME OUT: enter auto detect mode", m_lanName, "timerEvent");
            stopTimer(id);
        }
    }
    spdlog::debug("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXAAAAAAAAA");
    setOthToRcvMode(OTH_AUTODETECT_RCV);
    spdlog::debug("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXBBBBBBBBB");
}

int CFpgaLanOutputThread::isCompositeTypeFrameInQueue()
{
    std::lock_guard<std::mutex> cp(m_cpMutex);
    for (const auto& [type, frames] : m_cpTypeFrames) {
        if (!frames.empty() && frames.front()->IsCpTypeInCompatibleWithCDAutoCard()) {
            return static_cast<int>(frames.size());
        }
    }
    return 0;
}

int CFpgaLanOutputThread::isCCFrameInQueue()
{
    std::lock_guard<std::mutex> cc(m_ccMutex);
    return static_cast<int>(ccFrames.size());
}

int CFpgaLanOutputThread::isFrameIncompatibleWithAutoDetectRcv()
{
    return isCCFrameInQueue() + isCompositeTypeFrameInQueue();
}
