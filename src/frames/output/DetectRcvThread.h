#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/BaseThread.h"
#include "core/frameWrapper.h"

class CRtaframe08;

// One entry of the detect list: count -1 runs on every cycle, 0 is done,
// n > 0 runs n more times.
struct tagSDetectItem {
    int32_t detectType = 0;
    int32_t count = 0;
    int32_t subCmd = 0;
    bool operator==(const tagSDetectItem& other) const = default;
};

// Receiving-card detection: one pass per step, each a detect request of
// one detect type and the wait for the collector to end it. Created by the
// thread manager, which does not start it.
class CDetectRcvThread : public CBaseThread {
public:
    static constexpr int kPassWaitSeconds = 30;

    CDetectRcvThread();
    ~CDetectRcvThread() override;

    void preRun() override {}
    void wake() override;
    // One step of the detection loop.
    virtual void detect();

    // Ends the running pass: 0 complete, 1 failed.
    void detected(int result);
    void addDetectedCnt();
    uint64_t getDetectedCnt();
    // Asks for a fresh full detection; returns the flag's previous value.
    bool rcvCardChanged() { return m_rcvCardChanged.exchange(true); }
    bool isRcvCardChanged() const { return m_rcvCardChanged.load(); }
    bool isDetectAll() const { return m_detectAll.load(); }
    // True while a detect request is outstanding.
    bool isDetecting() const { return m_detecting.load(); }
    // No new pass starts until releasePasses; waits (at most timeout) for
    // the pass under way, its replies handed over, to end. False on the
    // time-out. Holds count: each is released once.
    bool holdPasses(std::chrono::milliseconds timeout);
    void releasePasses();
    // True when the type's first entry is the list's last; a type not in the
    // list is logged and answers false.
    bool isEofDetects(int type);
    // The current item's type and sub-command; false when there is none.
    bool getDetectType(int& type, int& subCmd);

    void setFrameWrapper(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void process();
    CRtaframe08* collector() const { return m_rtaframe08.get(); }

protected:
    std::atomic<bool> m_detecting{false};

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t getDetectItem();
    // Sleeps, woken early when the thread is stopped.
    void pauseFor(int ms);

    std::mutex m_detectsMutex;
    size_t m_curDetect = kNone;
    std::vector<tagSDetectItem> m_detects;
    std::mutex m_condMutex;
    std::condition_variable m_cond;
    bool m_passEnded = false;
    // Under m_condMutex: the holds of holdPasses, and a pass under way
    // (from its request to its end).
    int m_passHolds = 0;
    bool m_inPass = false;
    bool m_stopping = false;
    std::atomic<int32_t> m_detectResult{0};
    std::mutex m_detectedCntMutex;
    uint64_t m_detectedCnt = 0;
    std::atomic<bool> m_rcvCardChanged{false};
    std::atomic<bool> m_detectAll{true};
    std::string m_name = "CDetectRcvThread";
    std::shared_ptr<CRtaframe08> m_rtaframe08;
};

// Sends one basic detect request on demand (the debug console's "detect").
class CDetectRcvcardTest {
public:
    CDetectRcvcardTest();
    virtual ~CDetectRcvcardTest();
    virtual void detect();

private:
    uint8_t m_index = 0;
    std::vector<uint8_t> m_types{0xFF};
};
