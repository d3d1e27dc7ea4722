#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TimerThread.h"
#include "core/frameWrapper.h"

// Collector of the trimming-factor read-back replies (type 0x59): keeps
// their payloads in arrival order and runs one reply window per read
// command on its own timer thread. An expired window empties the payloads.
class CRtaframe59 : public CTimerThread {
public:
    static constexpr int kReplyWindowMs = 10;

    static CRtaframe59* getInstance();
    ~CRtaframe59() override;

    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper);
    // Files the report last handed over: its payload from byte 40, when a
    // present output board reported it on one of its net ports.
    void process();
    // Opens the reply window, or opens it anew.
    void StartTimer();
    void ClearRcvBuffer();
    std::vector<std::vector<uint8_t>> GetRcvBuffer();
    void notifyReadTrimmingThread();
    void timerEvent(int id) override;

    std::shared_ptr<_stFrameWrapper> lastReport();
    // The window's length; tests on a loaded machine widen it.
    void setReplyWindow(int ms);

private:
    CRtaframe59();

    std::mutex m_mutex;
    int m_processTimerId = 0;
    int m_windowMs = kReplyWindowMs;
    std::shared_ptr<_stFrameWrapper> m_frameWrapper;
    std::vector<std::vector<uint8_t>> m_rcvBuffer;
};
