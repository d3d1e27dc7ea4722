#include "frames/output/DetectRcvThread.h"

#include <chrono>
#include <thread>

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CDetectRcvThread*>(arg)->detectStep();
    }
}
} // namespace

CDetectRcvThread::CDetectRcvThread() { setWork(workerThreadFn, this); }

CDetectRcvThread::~CDetectRcvThread() { Stop(); }

void CDetectRcvThread::detectStep() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
