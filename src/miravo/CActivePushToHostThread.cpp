#include "miravo/CActivePushToHostThread.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "miravo/CActivePushToHost.h"

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CActivePushToHostThread*>(arg)->ActivePushToHost();
    }
}

// Interface source every TCP connection starts with.
constexpr tagEInterfaceSource kDesktopSource = 255;
} // namespace

CActivePushToHostThread::CActivePushToHostThread() { setWork(workerThreadFn, this); }

CActivePushToHostThread::~CActivePushToHostThread()
{
    Stop();
    spdlog::info("CActivePushToHostThread thread destroyed");
}

void CActivePushToHostThread::wake()
{
    {
        // Taken so the worker is either before its check or waiting.
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_cond.notify_all();
}

std::vector<SPushToHostFrame> CActivePushToHostThread::getPushFrames()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A queued record, Stop() and SetExit() wake it.
    m_cond.wait(lock, [this] { return !isRunning() || !m_frames.empty(); });
    std::vector<SPushToHostFrame> frames;
    frames.swap(m_frames);
    return frames;
}

void CActivePushToHostThread::ActivePushToHost()
{
    std::vector<SPushToHostFrame> records = getPushFrames();
    if (records.empty()) {
        return;
    }
    std::vector<FrameWrapperPtr> frames = CActivePushToHost().activePushToHost(std::move(records));
    bufferevent* bev = devicelinks::clientOf(kDesktopSource);
    if (bev == nullptr) {
        return;
    }
    for (auto& frame : frames) {
        frame->channelType = FrameChannelType_HTA_LAN;
        std::memcpy(frame->peer, &bev, sizeof(bev));
        frame->debug = "ActivePushToHost";
        frameroute::sendFrame(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CActivePushToHostThread::setPushParams(const SPushToHostFrame& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
    }
    spdlog::debug("{}/{} notification 0x{:06x} of {} bytes queued", m_className, "setPushParams", frame.id,
                  frame.data.size());
    m_cond.notify_one();
}

size_t CActivePushToHostThread::pendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}
