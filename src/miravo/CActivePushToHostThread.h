#pragma once

#include <condition_variable>
#include <mutex>

#include "core/BaseThread.h"

// Sends queued notifications to the desktop application.
class CActivePushToHostThread : public CBaseThread {
public:
    CActivePushToHostThread();
    ~CActivePushToHostThread() override;

    void preRun() override {}
    void ActivePushToHost();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
