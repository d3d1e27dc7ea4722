#pragma once

#include <memory>

#include "core/BaseThread.h"

class CArmToFrontFrame0001;

// Sends the front-panel status frame once a second.
class CArmToFrontPanelOnTimeThread : public CBaseThread {
public:
    CArmToFrontPanelOnTimeThread();
    ~CArmToFrontPanelOnTimeThread() override;
    void preRun() override {}

    // One step: build, queue, sleep 1 s.
    void onTimeSend();

private:
    std::unique_ptr<CArmToFrontFrame0001> m_frame;
};
