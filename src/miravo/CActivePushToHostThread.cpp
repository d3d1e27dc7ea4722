#include "miravo/CActivePushToHostThread.h"

#include <chrono>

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
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(100), [this] { return !isRunning(); });
}
