#include "miravo/CActivePushToHostThread.h"

#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CActivePushToHostThread*>(arg)->ActivePushToHost();
    }
}
} // namespace

CActivePushToHostThread::CActivePushToHostThread() { setWork(workerThreadFn, this); }

CActivePushToHostThread::~CActivePushToHostThread()
{
    SetExit();
    m_cond.notify_all();
    Stop();
}

void CActivePushToHostThread::ActivePushToHost()
{
    SPushToHostFrame frame;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, std::chrono::milliseconds(100), [this] { return !isRunning() || !m_frames.empty(); });
        if (m_frames.empty()) {
            return;
        }
        frame = std::move(m_frames.front());
        m_frames.pop_front();
    }
    // The framing towards the desktop application's connection comes with
    // the answer builders; until then the notification ends here.
    spdlog::debug("CActivePushToHostThread/ActivePushToHost notification 0x{:06x} of {} bytes not sent", frame.id,
                  frame.data.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void CActivePushToHostThread::setPushParams(const SPushToHostFrame& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
    }
    m_cond.notify_all();
}

size_t CActivePushToHostThread::pendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

bool CActivePushToHostThread::takePushParams(SPushToHostFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) {
        return false;
    }
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}
