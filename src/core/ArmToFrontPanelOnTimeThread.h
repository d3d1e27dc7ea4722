#pragma once

#include "core/BaseThread.h"

// Sends the front-panel status frame once a second.
class CArmToFrontPanelOnTimeThread : public CBaseThread {
public:
    CArmToFrontPanelOnTimeThread() = default;
    ~CArmToFrontPanelOnTimeThread() override { Stop(); }
    void preRun() override {}
};
