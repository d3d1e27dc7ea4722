#pragma once

#include "core/BaseThread.h"

// Receiving-card detection; created by the thread manager, not started.
class CDetectRcvThread : public CBaseThread {
public:
    CDetectRcvThread();
    ~CDetectRcvThread() override;

    void preRun() override {}
    void detectStep();
};
