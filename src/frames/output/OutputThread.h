#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/RefusalEpisode.h"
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

// One output queue and the worker that drains it: answers first (the hosts
// they answer in turn), then the others in arrival order, each paced by the
// pause the frame sent last owes.
// The worker blocks while nothing is queued and waits out a pause with a
// timed wait; a release ends the pass at once. The queue holds at most
// BEXON_OUTPUT_QUEUE_MAX_BYTES of frames (queued or in the pass being sent);
// refusals past it come in episodes that end once it has drained to half.
// Answers to a host are never refused and do not count against the bound:
// each host's answer window bounds them (core/RequestSource.h). Answers to
// one host that are ready together leave in one write (sendJoined).
class CBaseOutputThread {
public:
    static constexpr uint64_t kDefaultMaxHeldBytes = 64ull << 20;
    static constexpr uint64_t kLeastMaxHeldBytes = 1ull << 20;
    static constexpr uint64_t kMostMaxHeldBytes = 1ull << 40;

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
    // False when the frame was not queued: it would take the queue past its
    // byte bound (one warning for each episode of refusals).
    virtual bool setOutputFrame(const OutputFramePtr& frame);
    // During a front-panel upgrade only its own front-panel frames pass.
    virtual bool isOutputFrameThrough(const OutputFramePtr& frame);
    virtual bool isTimeToSend(const OutputFramePtr& frame);
    // The time stamp from which isTimeToSend answers true for the frame
    // (0: at once).
    virtual uint64_t sendTimeOf(const OutputFramePtr& frame);
    virtual bool isToDiscard(const OutputFramePtr& frame);
    virtual void send(const std::shared_ptr<_stFrameWrapper>& wrapper);
    // Sends answers that leave together, as send does each of them.
    virtual void sendJoined(const OutputWrapperList& wrappers);
    virtual void outputFrameSent(COutputBaseFrame* frame);
    virtual int64_t getCurrentTimems();

    // Waits for frames and takes the whole queue, answers first.
    OutputFrameList getFrames();
    // The queue as one serial frame; empty when nothing was queued.
    OutputFramePtr getOutputFrame();
    void updateSentTime(COutputBaseFrame* frame);

    // Whether a release has been asked for since the worker started.
    bool isStopping() const { return m_stopping.load(); }
    // Waits until the route's clock reads the time stamp, or a release is
    // asked for; false on the release.
    bool waitUntil(uint64_t timeStamp);
    // Waits until the frame may leave (at least one pass pause); false on a
    // release.
    bool waitToSend(const OutputFramePtr& frame);
    // The pause after a frame left; a release cuts it short.
    void passPause();
    // The pauses taken so far.
    uint64_t passPauses() const { return m_passPauses.load(std::memory_order_relaxed); }

    // Bytes of the frames queued or in the pass being sent, and the bound.
    uint64_t heldBytes();
    uint64_t maxHeldBytes() const { return m_maxHeldBytes; }
    // Answers dropped, not sent, because the host they answer had gone.
    uint64_t goneAnswersDropped() const { return m_goneDropped.load(); }
    // What a frame counts against the bound: its envelopes and their data,
    // and for each envelope a fixed cost (the frame object that carries it
    // or its share of one, the shared counts, the allocator's headers, the
    // queue slot), so that a flood of small answers is bounded like one of
    // large frames. Per envelope, so a pass that joins frames counts what
    // they counted.
    static constexpr uint64_t kWrapperCost = 384;
    static uint64_t bytesOf(COutputBaseFrame& frame);
    // Of those, what answers to hosts count (outside the bound).
    static uint64_t answerBytesOf(COutputBaseFrame& frame);
    // Whether next leaves in one write with frame: both are frames of one
    // answer to the same host (more of it follows frame), and frame owes no
    // pause. A run of such frames joins at most kJoinedBytes of what they
    // count (at least one frame).
    static constexpr uint64_t kJoinedBytes = 256ull << 10;
    static bool leavesWith(const OutputFramePtr& frame, const OutputFramePtr& next);
    // Whether a pass pauses after the frame sent before the next: not
    // between answers to hosts (no board takes them; each host's window
    // bounds them) when the one sent owes no pause.
    static bool pausesBetween(const OutputFramePtr& sent, const OutputFramePtr& next);

    const std::string& getName() const { return m_name; }

protected:
    // Whether the running upgrade writes to the front panel.
    static bool frontPanelUpgrading();
    // Under the queue mutex: counts the bytes against the bound, less the
    // frame's answer bytes (answerBytesOf, bounded by their hosts' windows),
    // or refuses them (false), the first of an episode with a warning; a
    // released thread refuses every frame.
    bool admitBytes(uint64_t bytes, const OutputFramePtr& frame, uint64_t answerBytes = 0);
    static uint64_t wrapperBytes(const _stFrameWrapper& wrapper);
    // Under the queue mutex: a pass's or a dropped frame's bytes are gone;
    // at half the bound an episode of refusals ends with a line counting it.
    void forgetBytes(uint64_t bytes, uint64_t answerBytes = 0);
    // After the worker's last pass: the line that counts what it dropped.
    void logDropped(uint64_t frames);
    static uint64_t wrapperCount(COutputBaseFrame& frame);

    std::mutex m_queueMutex;
    std::condition_variable m_queueCond;
    std::atomic<bool> m_running{false};
    std::unique_ptr<std::thread> m_worker;
    // Serialises releases made from several threads.
    std::mutex m_releaseMutex;
    std::atomic<uint8_t> m_outputState{0};
    std::shared_ptr<_tagSLastFrameSendTime> m_lastSent;
    OutputFrameList m_queue;
    std::string m_name = "CBaseOutputThread";

private:
    std::atomic<bool> m_stopping{false};
    std::atomic<uint64_t> m_passPauses{0};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCond;
    uint64_t m_heldBytes = 0;
    // Of m_heldBytes, the answers to hosts.
    uint64_t m_answerBytes = 0;
    uint64_t m_maxHeldBytes;
    CRefusalEpisode m_refusals;
    std::atomic<uint64_t> m_goneDropped{0};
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
