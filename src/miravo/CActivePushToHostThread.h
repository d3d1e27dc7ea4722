#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/BaseThread.h"
#include "miravo/miravoToHost.h"

// Sends queued notifications to the desktop application.
class CActivePushToHostThread : public CBaseThread {
public:
    CActivePushToHostThread();
    ~CActivePushToHostThread() override;

    void preRun() override {}
    void ActivePushToHost();
    // Queues one notification and wakes the thread.
    void setPushParams(const SPushToHostFrame& frame);
    size_t pendingCount();
    // Takes the oldest queued notification; false when none.
    bool takePushParams(SPushToHostFrame& frame);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<SPushToHostFrame> m_frames;
};
