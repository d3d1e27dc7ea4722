#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/TimerThread.h"
#include "frames/output/OutputThread.h"

// Receiving-card mode of the FPGA-LAN output thread.
enum : int64_t {
    OTH_AUTODETECT_RCV = 0,              // detection may run
    OTH_INCOMPATIBLE_AUTODETECT_RCV = 1, // frames that disturb detection are in flight
};

// FPGA frames over raw Ethernet (channel 7): one queue per board type and
// slot, paced per slot (a frame for all slots, 0xFFFF, waits for every slot
// of its board type), superseded batches dropped, priority-4 frames first,
// then a batch that reports progress sent alone, and detection frames dropped while tunnel traffic
// or an operation that disturbs detection is in flight. The mode falls back
// to 0 6000 ms after the last arming of its timer.
class CFpgaLanOutputThread : public CBaseOutputThread, private CTimerThread {
public:
    static constexpr int kAutoDetectDelayMs = 6000;

    CFpgaLanOutputThread();
    ~CFpgaLanOutputThread() override;

    void run() override;
    // Also ends the mode timer's loop, so nothing of this thread runs after.
    void releaseThread() override;
    bool isAdapted(int channelType) override { return channelType == FrameChannelType_ATF_LAN; }
    bool setOutputFrame(const OutputFramePtr& frame) override;
    bool isTimeToSend(const OutputFramePtr& frame) override;
    uint64_t sendTimeOf(const OutputFramePtr& frame) override;
    bool isToDiscard(const OutputFramePtr& frame) override;
    void outputFrameSent(COutputBaseFrame* frame) override;

    void timerEvent(int id) override;
    // Under the queue mutex: drops superseded batches, and their bytes.
    virtual void filterCPTypeFrame();
    virtual OutputFramePtr selectFrame();
    virtual void outputFrameProgress(COutputBaseFrame* frame);
    virtual void updateSentTime(COutputBaseFrame* frame);
    void updateSentTime(const OutputWrapperList& wrappers);

    // Waits for frames, drops superseded ones and selects what goes next;
    // the selection no longer counts against the queue's bound.
    OutputFramePtr getCpFrame();
    OutputFramePtr getOutputFrame() { return getCpFrame(); }

    int getOthToRcvMode() const { return static_cast<int>(m_mode.load()); }
    void setOthToRcvMode(int mode);
    void setDelayToAutoDetectTimer();
    // Frames in flight that disturb the receiving cards' detection.
    int isFrameIncompatibleWithAutoDetectRcv();
    int isCompositeTypeFrameInQueue();
    int isCCFrameInQueue();
    std::string fpgaLanOutputToRcvEnumToString(int mode);

private:
    bool detectFrameRefused(const OutputFramePtr& frame);
    // The worker's selection, with the bytes it still holds until it is sent.
    OutputFramePtr getCpFrame(uint64_t& selectedBytes);
    // Bytes and envelopes of the frames of the queues.
    static uint64_t sumOver(const OutputSlotQueues& queues, uint64_t (*of)(COutputBaseFrame&));
    static uint64_t bytesIn(const OutputSlotQueues& queues);
    static uint64_t framesIn(const OutputSlotQueues& queues);

    std::map<uint8_t, std::list<std::shared_ptr<_tagSLastFrameSendTime>>> m_lastSendTimes;
    OutputSlotQueues m_slotQueues;
    std::list<OutputFramePtr> ccFrames;
    std::map<_eFrameCompositeType, std::list<OutputFramePtr>> m_cpTypeFrames;
    std::atomic<int64_t> m_mode{OTH_AUTODETECT_RCV};
    int32_t m_autoDetectTimerId = 0;
    std::mutex m_timerMutex;
    uint32_t m_sentCount = 0;
    uint32_t m_selectionSize = 0;
    OutputFramePtr m_current;
    std::mutex m_ccMutex;
    std::mutex m_cpMutex;
    std::string m_lanName = "CFpgaLanOutputThread";
};
