#include "storage/CSaveProjectThread.h"

#include <chrono>

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CSaveProjectThread*>(arg)->saveProject();
    }
}
} // namespace

CSaveProjectThread::CSaveProjectThread() { setWork(workerThreadFn, this); }

CSaveProjectThread::~CSaveProjectThread()
{
    SetExit();
    m_cond.notify_all();
    Stop();
}

void CSaveProjectThread::saveProject()
{
    {
        // One look every three seconds; an exit request ends the wait.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_cond.wait_for(lock, std::chrono::seconds(3), [this] { return !isRunning(); })) {
            return;
        }
    }
    // The project archive is written by the project store once it exists.
}
