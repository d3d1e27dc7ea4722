#include "core/LoadPresetSceneCyclicallyThread.h"

namespace {
void workerThreadFn(void*) {}
} // namespace

CLoadPresetSceneCyclicallyThread::CLoadPresetSceneCyclicallyThread() { setWork(workerThreadFn, this); }

CLoadPresetSceneCyclicallyThread::~CLoadPresetSceneCyclicallyThread() { Stop(); }
