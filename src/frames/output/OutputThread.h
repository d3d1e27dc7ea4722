#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frames/output/OutputFrames.h"

// The last frame an output thread sent (to one board type and slot).
struct _tagSLastFrameSendTime {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint64_t time = 0;     // time stamp when it was sent, microseconds
    int64_t interval = 0;  // pause owed after it, microseconds

    // Earlier end of the pause first.
    static bool spValueCmp(const std::shared_ptr<_tagSLastFrameSendTime>& a,
                           const std::shared_ptr<_tagSLastFrameSendTime>& b);
};

// One output queue and the worker that drains it: answers first, then the
// others in arrival order, each paced by the pause the frame sent last owes.
class CBaseOutputThread {
public:
    CBaseOutputThread();
    virtual ~CBaseOutputThread();
    CBaseOutputThread(const CBaseOutputThread&) = delete;
    CBaseOutputThread& operator=(const CBaseOutputThread&) = delete;

    virtual void run();
    // Generic thread: channels 0, 1, 4, 8, 9, 10 and 11.
    virtual bool isAdapted(int channelType);
    virtual void initThread();
    // Stops and joins the worker; frames still queued are dropped. Any
    // thread but the worker may call it, also twice or at once.
    virtual void releaseThread();
    virtual uint8_t getOutputState();
    virtual void setOutputFrame(const OutputFramePtr& frame);
    // During a front-panel upgrade only its own front-panel frames pass.
    virtual bool isOutputFrameThrough(const OutputFramePtr& frame);
    // Keeps a frame that may not pass now; it joins the front of the queue
    // once no front-panel upgrade runs.
    void holdOutputFrame(const OutputFramePtr& frame);
    virtual bool isTimeToSend(const OutputFramePtr& frame);
    virtual bool isToDiscard(const OutputFramePtr& frame);
    virtual void send(const std::shared_ptr<_stFrameWrapper>& wrapper);
    virtual void outputFrameSent(COutputBaseFrame* frame);
    virtual int64_t getCurrentTimems();

    // Waits for frames and takes the whole queue, answers first; held frames
    // are looked at again every few milliseconds.
    OutputFrameList getFrames();
    // The queue as one serial frame; empty when nothing was queued.
    OutputFramePtr getOutputFrame();
    void updateSentTime(COutputBaseFrame* frame);

    const std::string& getName() const { return m_name; }

protected:
    // Whether the running upgrade writes to the front panel.
    static bool frontPanelUpgrading();

    std::mutex m_queueMutex;
    std::condition_variable m_queueCond;
    std::atomic<bool> m_running{false};
    std::unique_ptr<std::thread> m_worker;
    // Serialises releases made from several threads.
    std::mutex m_releaseMutex;
    std::atomic<uint8_t> m_outputState{0};
    std::shared_ptr<_tagSLastFrameSendTime> m_lastSent;
    OutputFrameList m_queue;
    OutputFrameList m_held;
    std::string m_name = "CBaseOutputThread";
};

// FPGA frames over SPI: the generic loop, channel 6 only.
class CFpgaSpiOutputThread : public CBaseOutputThread {
public:
    CFpgaSpiOutputThread();
    ~CFpgaSpiOutputThread() override;
    void run() override { CBaseOutputThread::run(); }
    bool isAdapted(int channelType) override { return channelType == FrameChannelType_ATF_SPI; }
    using CBaseOutputThread::isOutputFrameThrough;
    virtual bool isOutputFrameThrough(const std::shared_ptr<_stFrameWrapper>&) { return true; }

private:
    std::string m_spiName = "CFpgaSpiOutputThread";
};

// Pictures cut into FPGA frames; nothing makes it and it cuts nothing yet.
class CImage2FpgaThread : public CBaseOutputThread {
public:
    void send(const std::shared_ptr<_stFrameWrapper>& wrapper) override;
    virtual std::list<std::string> splitImage(const std::string& image);
};
