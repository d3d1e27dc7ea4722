#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/BaseThread.h"

class CArmToFrontFrame0001;

// Sends the front-panel status frame once a second.
class CArmToFrontPanelOnTimeThread : public CBaseThread {
public:
    CArmToFrontPanelOnTimeThread();
    ~CArmToFrontPanelOnTimeThread() override;
    void preRun() override {}
    void wake() override;

    // One step: build, queue, wait 1 s (a stop ends the wait).
    void onTimeSend();

private:
    std::unique_ptr<CArmToFrontFrame0001> m_frame;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
