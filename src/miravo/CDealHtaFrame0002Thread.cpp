#include "miravo/CDealHtaFrame0002Thread.h"

#include <chrono>

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CDealHtaFrame0002Thread*>(arg)->dealFrame();
    }
}
} // namespace

CDealHtaFrame0002Thread::CDealHtaFrame0002Thread() { setWork(workerThreadFn, this); }

CDealHtaFrame0002Thread::~CDealHtaFrame0002Thread()
{
    SetExit();
    m_cond.notify_all();
    Stop();
}

void CDealHtaFrame0002Thread::dealFrame()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(100), [this] { return !isRunning(); });
}
