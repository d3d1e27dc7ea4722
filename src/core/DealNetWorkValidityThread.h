#pragma once

#include "core/BaseThread.h"

// Watches the LAN interface every ten seconds.
class CDealNetWorkValidityThread : public CBaseThread {
public:
    CDealNetWorkValidityThread() = default;
    ~CDealNetWorkValidityThread() override { Stop(); }
    void preRun() override {}
};
