#include "core/LoadPresetSceneCyclicallyThread.h"

#include <chrono>
#include <thread>

namespace {
// Nothing to do yet: wait as an idle worker does, so the loop does not spin.
void workerThreadFn(void*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
} // namespace

CLoadPresetSceneCyclicallyThread::CLoadPresetSceneCyclicallyThread() { setWork(workerThreadFn, this); }

CLoadPresetSceneCyclicallyThread::~CLoadPresetSceneCyclicallyThread() { Stop(); }
