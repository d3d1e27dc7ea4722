#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "frames/output/ArmToRcvCardFrame.h"

// A task body started on a thread of its own, and the wait for its end.
class CStdAsync {
public:
    virtual void run() = 0;
    // Starts `run`; a task still running from before is waited for first.
    void async();
    // Returns when the task last started has ended.
    void wait();

protected:
    ~CStdAsync() = default;
    std::future<void> m_future;
};

// Reads the trimming factors of a rectangle of one card back: one read
// command per piece, each answered by a read-back reply in the collector.
// One read at a time: a second caller waits for the first.
class CReadTrimmingFactorStdAysnc : public CStdAsync {
public:
    static constexpr std::chrono::milliseconds kWakeWait{100};

    static CReadTrimmingFactorStdAysnc* getInstance();

    // One byte list per piece in piece order; empty when the number of
    // answers is not the number of pieces.
    std::vector<std::vector<uint8_t>> read(uint16_t port, uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                           uint16_t height);
    void run() override;
    // Wakes the task waiting for an answer.
    void dataReady();
    // The longest wait for an answer; tests on a loaded machine widen it.
    void setWakeWait(std::chrono::milliseconds wait);

private:
    CReadTrimmingFactorStdAysnc() = default;
    ~CReadTrimmingFactorStdAysnc();

    std::mutex m_readMutex;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCond;
    uint64_t m_wakeups = 0;
    std::chrono::milliseconds m_wakeWait = kWakeWait;
    std::mutex m_rectsMutex;
    uint16_t m_portIdx = 0;
    uint16_t m_rcvCardIdx = 0;
    std::vector<tagSTrimmingRect> m_rects;
};
