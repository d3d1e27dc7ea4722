#pragma once

#include "core/BaseThread.h"

// Place for loading preset scenes one after another; its step only waits.
class CLoadPresetSceneCyclicallyThread : public CBaseThread {
public:
    CLoadPresetSceneCyclicallyThread();
    ~CLoadPresetSceneCyclicallyThread() override;
};
