#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/BaseThread.h"
#include "miravo/miravoToHost.h"

// Sends queued notifications to the desktop application's connection,
// one push frame every 5 ms.
class CActivePushToHostThread : public CBaseThread {
public:
    CActivePushToHostThread();
    ~CActivePushToHostThread() override;

    void preRun() override {}
    void wake() override;
    // One step: takes the queue and sends its frames; without a desktop
    // connection the notifications are dropped.
    void ActivePushToHost();
    // Queues one notification and wakes the thread.
    void setPushParams(const SPushToHostFrame& frame);
    // Waits while the queue is empty and the thread runs; takes the queue.
    std::vector<SPushToHostFrame> getPushFrames();
    size_t pendingCount();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<SPushToHostFrame> m_frames;
    std::string m_className = "CActivePushToHostThread";
};
