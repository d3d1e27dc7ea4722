#include "frames/output/OutputThread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/configure.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "core/RequestSource.h"
#include "upgrade/UpgradeRequests.h"

namespace {
constexpr auto kPassPause = std::chrono::microseconds(200);
constexpr int kOutputAnswerPriority = 4;
constexpr const char* kMaxBytesSetting = "BEXON_OUTPUT_QUEUE_MAX_BYTES";
// 0, 1, 4, 8, 9, 10 and 11.
constexpr uint32_t kGenericChannels = 0xF13;
} // namespace

bool _tagSLastFrameSendTime::spValueCmp(const std::shared_ptr<_tagSLastFrameSendTime>& a,
                                        const std::shared_ptr<_tagSLastFrameSendTime>& b)
{
    return a->time + static_cast<uint64_t>(a->interval) < b->time + static_cast<uint64_t>(b->interval);
}

CBaseOutputThread::CBaseOutputThread()
    : m_maxHeldBytes(CConfigure::byteCountSetting(kMaxBytesSetting, std::getenv(kMaxBytesSetting),
                                                  kDefaultMaxHeldBytes, kLeastMaxHeldBytes, kMostMaxHeldBytes))
{
}

CBaseOutputThread::~CBaseOutputThread() { releaseThread(); }

void CBaseOutputThread::initThread()
{
    m_stopping = false;
    m_running = true;
    m_outputState = 1;
    m_worker = std::make_unique<std::thread>([this] { run(); });
}

void CBaseOutputThread::releaseThread()
{
    std::lock_guard<std::mutex> release(m_releaseMutex);
    if (!m_worker || !m_worker->joinable()) {
        return;
    }
    {
        // Under the mutexes, so the worker cannot miss the wake-up; before
        // the state, so a pass that sees the state sees the stop.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopping = true;
    }
    m_outputState = 0;
    m_stopCond.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_running = false;
    }
    m_queueCond.notify_all();
    m_worker->join();
    m_worker.reset();
}

uint8_t CBaseOutputThread::getOutputState() { return m_outputState.load(); }

bool CBaseOutputThread::isAdapted(int channelType)
{
    return channelType >= 0 && channelType < 32 && ((kGenericChannels >> channelType) & 1u) != 0;
}

bool CBaseOutputThread::setOutputFrame(const OutputFramePtr& frame)
{
    spdlog::debug("CBaseOutputThread/{}: {}", "setOutputFrame", frame->toString());
    const uint64_t bytes = bytesOf(*frame);
    const OutputWrapperList wrappers = frame->getFrameWrappers();
    // An answer is counted in the window of the host it answers until it
    // leaves; an answer that names no host is bounded as any other frame.
    for (const auto& wrapper : wrappers) {
        if (wrapper && wrapper->source && requestsources::isHostAnswer(*wrapper)) {
            requestsources::chargeAnswer(*wrapper, wrapperBytes(*wrapper));
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (admitBytes(bytes, frame, answerBytesOf(*frame))) {
            m_queue.push_back(frame);
            m_queueCond.notify_one();
            return true;
        }
    }
    for (const auto& wrapper : wrappers) {
        if (wrapper) {
            wrapper->answerCharge.reset();
        }
    }
    return false;
}

uint64_t CBaseOutputThread::wrapperBytes(const _stFrameWrapper& wrapper)
{
    return sizeof(_stFrameWrapper) + kWrapperCost + static_cast<uint64_t>(std::max<int64_t>(wrapper.bufferSize, 0));
}

uint64_t CBaseOutputThread::bytesOf(COutputBaseFrame& frame)
{
    uint64_t bytes = 0;
    for (const auto& wrapper : frame.getFrameWrappers()) {
        if (wrapper) {
            bytes += wrapperBytes(*wrapper);
        }
    }
    return bytes;
}

uint64_t CBaseOutputThread::answerBytesOf(COutputBaseFrame& frame)
{
    uint64_t bytes = 0;
    for (const auto& wrapper : frame.getFrameWrappers()) {
        if (wrapper && wrapper->source && requestsources::isHostAnswer(*wrapper)) {
            bytes += wrapperBytes(*wrapper);
        }
    }
    return bytes;
}

namespace {

// Two raw frames, one after the other, both answers to hosts owing no pause
// after the first: their wrappers; none otherwise.
std::pair<std::shared_ptr<_stFrameWrapper>, std::shared_ptr<_stFrameWrapper>> answersInARow(
    const OutputFramePtr& frame, const OutputFramePtr& next)
{
    if (!frame || !next || dynamic_cast<COutputRawFrame*>(frame.get()) == nullptr ||
        dynamic_cast<COutputRawFrame*>(next.get()) == nullptr) {
        return {};
    }
    auto a = frame->getFrameWrapper();
    auto b = next->getFrameWrapper();
    if (!a || !b || a->interval != 0 || !a->source || !b->source || !requestsources::isHostAnswer(*a) ||
        !requestsources::isHostAnswer(*b)) {
        return {};
    }
    return {std::move(a), std::move(b)};
}

}  // namespace

bool CBaseOutputThread::leavesWith(const OutputFramePtr& frame, const OutputFramePtr& next)
{
    const auto [a, b] = answersInARow(frame, next);
    return a && a->moreOfAnswer && a->source == b->source && a->channelType == b->channelType && a->fd == b->fd &&
           std::memcmp(a->peer, b->peer, sizeof(a->peer)) == 0;
}

bool CBaseOutputThread::pausesBetween(const OutputFramePtr& sent, const OutputFramePtr& next)
{
    return !answersInARow(sent, next).first;
}

uint64_t CBaseOutputThread::wrapperCount(COutputBaseFrame& frame) { return frame.getFrameWrappers().size(); }

bool CBaseOutputThread::admitBytes(uint64_t bytes, const OutputFramePtr& frame, uint64_t answerBytes)
{
    // Released: nothing would send it.
    if (m_stopping.load()) {
        spdlog::debug("{}/{} stopped, frame dropped: {}", m_name, "setOutputFrame", frame->toString());
        return false;
    }
    // Answers are bounded by their sources' windows instead: none is lost,
    // and however many windows are full, they take no room of the others.
    const uint64_t others = m_heldBytes - m_answerBytes;
    if (bytes > answerBytes && others + (bytes - answerBytes) > m_maxHeldBytes) {
        if (m_refusals.refuse()) {
            spdlog::warn("{}/{} queue full: {} bytes held, {} more would pass {} ({}); frames refused until it "
                         "drains, first: {}",
                         m_name, "setOutputFrame", others, bytes, m_maxHeldBytes, kMaxBytesSetting,
                         frame->toString());
        }
        return false;
    }
    m_heldBytes += bytes;
    m_answerBytes += answerBytes;
    return true;
}

void CBaseOutputThread::forgetBytes(uint64_t bytes, uint64_t answerBytes)
{
    m_heldBytes -= std::min(bytes, m_heldBytes);
    m_answerBytes -= std::min(answerBytes, m_answerBytes);
    if (const uint64_t refused = m_refusals.drained(m_heldBytes - m_answerBytes, m_maxHeldBytes)) {
        spdlog::info("{}/{} queue drained: {} bytes held, {} frames refused since it was full", m_name,
                     "setOutputFrame", m_heldBytes, refused);
    }
}

uint64_t CBaseOutputThread::heldBytes()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_heldBytes;
}

void CBaseOutputThread::logDropped(uint64_t frames)
{
    if (frames > 0) {
        spdlog::info("{}/{} stopped: {} frames not sent, dropped", m_name, "run", frames);
    }
}

bool CBaseOutputThread::frontPanelUpgrading()
{
    IUpgradeRequests* upgrades = currentinstance::get<IUpgradeRequests>();
    return upgrades != nullptr && upgrades->isFontPanelUpgrading();
}

bool CBaseOutputThread::isOutputFrameThrough(const OutputFramePtr& frame)
{
    if (!frontPanelUpgrading()) {
        return true;
    }
    return frame->channelType() != FrameChannelType_ATFA_RS232 ||
           frame->ctlType() == FrameControlType_UPGRADE_ATFA_RS232;
}

bool CBaseOutputThread::isTimeToSend(const OutputFramePtr&)
{
    if (!m_lastSent) {
        return true;
    }
    return static_cast<int64_t>(frameroute::timeStamp()) >=
           static_cast<int64_t>(m_lastSent->time) + m_lastSent->interval;
}

uint64_t CBaseOutputThread::sendTimeOf(const OutputFramePtr&)
{
    if (!m_lastSent) {
        return 0;
    }
    return static_cast<uint64_t>(std::max<int64_t>(static_cast<int64_t>(m_lastSent->time) + m_lastSent->interval, 0));
}

bool CBaseOutputThread::waitUntil(uint64_t timeStamp)
{
    const uint64_t now = frameroute::timeStamp();
    std::unique_lock<std::mutex> lock(m_stopMutex);
    if (timeStamp > now) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeStamp - now);
        m_stopCond.wait_until(lock, deadline, [this] { return m_stopping.load(); });
    }
    return !m_stopping.load();
}

bool CBaseOutputThread::waitToSend(const OutputFramePtr& frame)
{
    const uint64_t least = frameroute::timeStamp() + static_cast<uint64_t>(kPassPause.count());
    return waitUntil(std::max(sendTimeOf(frame), least));
}

void CBaseOutputThread::passPause()
{
    m_passPauses.fetch_add(1, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m_stopMutex);
    m_stopCond.wait_for(lock, kPassPause, [this] { return m_stopping.load(); });
}

bool CBaseOutputThread::isToDiscard(const OutputFramePtr&) { return false; }

void CBaseOutputThread::send(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        spdlog::warn("CBaseOutputThread/send sfw not valid");
        return;
    }
    if (requestsources::answersGoneSource(*wrapper)) {
        ++m_goneDropped;
        spdlog::debug("{}/{} {} is gone, answer dropped", m_name, "send", wrapper->source->name());
    } else {
        devicelinks::sendData(wrapper);
    }
    // Sent: out of its source's window.
    wrapper->answerCharge.reset();
}

void CBaseOutputThread::sendJoined(const OutputWrapperList& wrappers)
{
    OutputWrapperList live;
    for (const auto& wrapper : wrappers) {
        if (!wrapper) {
            continue;
        }
        if (requestsources::answersGoneSource(*wrapper)) {
            ++m_goneDropped;
            spdlog::debug("{}/{} {} is gone, answer dropped", m_name, "send", wrapper->source->name());
        } else {
            live.push_back(wrapper);
        }
    }
    if (!live.empty()) {
        devicelinks::sendJoined(live);
    }
    for (const auto& wrapper : wrappers) {
        if (wrapper) {
            wrapper->answerCharge.reset();
        }
    }
}

void CBaseOutputThread::outputFrameSent(COutputBaseFrame* frame)
{
    if (frame != nullptr) {
        updateSentTime(frame);
    }
}

int64_t CBaseOutputThread::getCurrentTimems()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void CBaseOutputThread::updateSentTime(COutputBaseFrame* frame)
{
    if (!m_lastSent) {
        m_lastSent = std::make_shared<_tagSLastFrameSendTime>();
    }
    m_lastSent->boardType = static_cast<uint8_t>(frame->boardType());
    m_lastSent->slot = static_cast<uint16_t>(frame->slot());
    m_lastSent->interval = static_cast<int64_t>(static_cast<uint32_t>(frame->interval())) * 1000;
    m_lastSent->time = frameroute::timeStamp();
}

OutputFrameList CBaseOutputThread::getFrames()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_queueCond.wait(lock, [this] { return !m_queue.empty() || !m_running.load(); });
    // Answers first, the hosts they answer in turn, one answer each, each
    // host's in arrival order; an answer to a host that is gone leaves here.
    std::vector<OutputFrameList> byHost;
    std::unordered_map<const void*, size_t> hostIndex;
    OutputFrameList gone;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        auto wrapper = (*it)->getFrameWrapper();
        if (!wrapper || wrapper->priority != kOutputAnswerPriority) {
            ++it;
            continue;
        }
        auto next = std::next(it);
        if (requestsources::answersGoneSource(*wrapper)) {
            gone.splice(gone.end(), m_queue, it);
        } else {
            const void* host = wrapper->source.get();
            auto [slot, added] = hostIndex.try_emplace(host, byHost.size());
            if (added) {
                byHost.emplace_back();
            }
            byHost[slot->second].splice(byHost[slot->second].end(), m_queue, it);
        }
        it = next;
    }
    // A host's turn: one answer frame, or those of the answer that leave
    // with it in one write.
    OutputFrameList result;
    for (bool more = true; more;) {
        more = false;
        for (OutputFrameList& answers : byHost) {
            uint64_t joined = 0;
            while (!answers.empty()) {
                const OutputFramePtr front = answers.front();
                joined += bytesOf(*front);
                result.splice(result.end(), answers, answers.begin());
                if (answers.empty() || !leavesWith(front, answers.front()) ||
                    joined + bytesOf(*answers.front()) > kJoinedBytes) {
                    break;
                }
            }
            more = more || !answers.empty();
        }
    }
    result.splice(result.end(), m_queue);
    for (const auto& frame : gone) {
        forgetBytes(bytesOf(*frame), answerBytesOf(*frame));
    }
    m_goneDropped += gone.size();
    lock.unlock();
    if (!gone.empty()) {
        spdlog::debug("{}/{} {} answers to hosts that are gone dropped", m_name, "getFrames", gone.size());
    }
    return result;
}

OutputFramePtr CBaseOutputThread::getOutputFrame()
{
    OutputFrameList frames = getFrames();
    if (frames.empty()) {
        return nullptr;
    }
    return std::make_shared<COutputSerialFrame>(frames);
}

void CBaseOutputThread::run()
{
    uint64_t dropped = 0;
    while (m_running.load()) {
        OutputFramePtr frame = getOutputFrame();
        if (!frame) {
            continue;
        }
        const uint64_t bytes = bytesOf(*frame);
        const uint64_t answerBytes = answerBytesOf(*frame);
        if (frame->isValid()) {
            frame->send(this);
            // What a release left of the pass.
            dropped += wrapperCount(*frame);
        }
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            forgetBytes(bytes, answerBytes);
        }
        passPause();
    }
    std::lock_guard<std::mutex> lock(m_queueMutex);
    for (const auto& frame : m_queue) {
        dropped += wrapperCount(*frame);
        forgetBytes(bytesOf(*frame), answerBytesOf(*frame));
    }
    m_queue.clear();
    logDropped(dropped);
}

CFpgaSpiOutputThread::CFpgaSpiOutputThread() { m_name = m_spiName; }

CFpgaSpiOutputThread::~CFpgaSpiOutputThread() { releaseThread(); }

void CImage2FpgaThread::send(const std::shared_ptr<_stFrameWrapper>&)
{
    for ([[maybe_unused]] const auto& piece : splitImage(std::string())) {
        devicelinks::sendData(std::make_shared<_stFrameWrapper>());
    }
}

std::list<std::string> CImage2FpgaThread::splitImage(const std::string&) { return {}; }
