#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/BaseThread.h"
#include "core/RefusalEpisode.h"
#include "miravo/miravoToHost.h"

struct bufferevent;

// Sends queued notifications to the desktop application's connection,
// one push frame every 5 ms, and none while the connection's answer window
// is full. A stop (Stop, SetExit) ends the pass at once:
// what the pass and the queue still hold is dropped and counted in one line.
// The queue holds at most BEXON_PUSH_QUEUE_MAX_BYTES of notifications
// (queued or in the pass being sent); refusals past it come in episodes
// that end once it has drained to half.
class CActivePushToHostThread : public CBaseThread {
public:
    static constexpr uint64_t kDefaultMaxHeldBytes = 16ull << 20;
    static constexpr uint64_t kLeastMaxHeldBytes = 64ull << 10;
    static constexpr uint64_t kMostMaxHeldBytes = 1ull << 40;

    CActivePushToHostThread();
    ~CActivePushToHostThread() override;

    void preRun() override {}
    void wake() override;
    // One step: takes the queue and sends its frames; without a desktop
    // connection the notifications are dropped.
    void ActivePushToHost();
    // Queues one notification and wakes the thread. False when it would take
    // the queue past its byte bound (one warning for each episode of
    // refusals).
    bool setPushParams(const SPushToHostFrame& frame);
    // Waits while the queue is empty and the thread runs; takes the queue.
    std::vector<SPushToHostFrame> getPushFrames();
    size_t pendingCount();

    // Bytes of the notifications queued or in the pass being sent, and the bound.
    uint64_t heldBytes();
    uint64_t maxHeldBytes() const { return m_maxHeldBytes; }
    // What a notification counts against the bound.
    static uint64_t bytesOf(const SPushToHostFrame& frame);

private:
    // Waits out the pause after a frame; false when a stop cut it short.
    bool pause();
    // Waits while the connection's answer window is full (its host has not
    // taken what is queued for it); false when a stop cut it short.
    bool waitForRoom(bufferevent* bev);
    // Takes the queue mutex: a sent or dropped notification's bytes are gone;
    // at half the bound an episode of refusals ends with a line counting it.
    void forgetBytes(uint64_t bytes);

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<SPushToHostFrame> m_frames;
    std::string m_className = "CActivePushToHostThread";
    uint64_t m_heldBytes = 0;
    uint64_t m_maxHeldBytes;
    CRefusalEpisode m_refusals;
    // What a stop left unsent: push frames of the pass, notifications not cut.
    uint64_t m_droppedFrames = 0;
    uint64_t m_droppedNotifications = 0;
    uint64_t m_waker = 0;
};
