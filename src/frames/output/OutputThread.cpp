#include "frames/output/OutputThread.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "upgrade/UpgradeRequests.h"

namespace {
constexpr auto kPassPause = std::chrono::microseconds(200);
constexpr auto kHeldPoll = std::chrono::milliseconds(10);
constexpr int kAnswerPriority = 4;
// 0, 1, 4, 8, 9, 10 and 11.
constexpr uint32_t kGenericChannels = 0xF13;
} // namespace

bool _tagSLastFrameSendTime::spValueCmp(const std::shared_ptr<_tagSLastFrameSendTime>& a,
                                        const std::shared_ptr<_tagSLastFrameSendTime>& b)
{
    return a->time + static_cast<uint64_t>(a->interval) < b->time + static_cast<uint64_t>(b->interval);
}

CBaseOutputThread::CBaseOutputThread() = default;

CBaseOutputThread::~CBaseOutputThread() { releaseThread(); }

void CBaseOutputThread::initThread()
{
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
    m_outputState = 0;
    {
        // Under the mutex, so the worker cannot miss the wake-up.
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

void CBaseOutputThread::setOutputFrame(const OutputFramePtr& frame)
{
    spdlog::debug("CBaseOutputThread/{}: {}", "setOutputFrame", frame->toString());
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(frame);
    }
    m_queueCond.notify_one();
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

void CBaseOutputThread::holdOutputFrame(const OutputFramePtr& frame)
{
    spdlog::debug("CBaseOutputThread/{}: {}", "holdOutputFrame", frame->toString());
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_held.push_back(frame);
    }
    m_queueCond.notify_one();
}

bool CBaseOutputThread::isTimeToSend(const OutputFramePtr&)
{
    if (!m_lastSent) {
        return true;
    }
    return static_cast<int64_t>(frameroute::timeStamp()) >=
           static_cast<int64_t>(m_lastSent->time) + m_lastSent->interval;
}

bool CBaseOutputThread::isToDiscard(const OutputFramePtr&) { return false; }

void CBaseOutputThread::send(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        spdlog::warn("CBaseOutputThread/send sfw not valid");
        return;
    }
    devicelinks::sendData(wrapper);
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
    m_lastSent->interval = static_cast<int32_t>(static_cast<uint32_t>(frame->interval()) * 1000u);
    m_lastSent->time = frameroute::timeStamp();
}

OutputFrameList CBaseOutputThread::getFrames()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (true) {
        if (!m_held.empty() && !frontPanelUpgrading()) {
            m_queue.splice(m_queue.begin(), m_held);
        }
        if (!m_queue.empty() || !m_running.load()) {
            break;
        }
        if (m_held.empty()) {
            m_queueCond.wait(lock);
        } else {
            m_queueCond.wait_for(lock, kHeldPoll);
        }
    }
    OutputFrameList result;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        auto wrapper = (*it)->getFrameWrapper();
        if (wrapper && wrapper->priority == kAnswerPriority) {
            result.push_back(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    result.splice(result.end(), m_queue);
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
    while (m_running.load()) {
        OutputFramePtr frame = getOutputFrame();
        if (frame && frame->isValid()) {
            frame->send(this);
        }
        std::this_thread::sleep_for(kPassPause);
    }
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
    m_held.clear();
}

CFpgaSpiOutputThread::CFpgaSpiOutputThread() = default;

CFpgaSpiOutputThread::~CFpgaSpiOutputThread() { releaseThread(); }

void CImage2FpgaThread::send(const std::shared_ptr<_stFrameWrapper>&)
{
    for ([[maybe_unused]] const auto& piece : splitImage(std::string())) {
        devicelinks::sendData(std::make_shared<_stFrameWrapper>());
    }
}

std::list<std::string> CImage2FpgaThread::splitImage(const std::string&) { return {}; }
