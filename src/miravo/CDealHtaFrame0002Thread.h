#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseThread.h"
#include "core/RequestSource.h"
#include "core/frameWrapper.h"
#include "miravo/MiravoTypes.h"
#include "miravo/RequestScheduler.h"

// Reassembles and runs the requests carried by host command 0x0002.
//
// Request frame (little-endian, n bytes): the 16-byte host header with the
// transfer mode at 14..15 (1 every pack is acknowledged, 2 only the whole
// request is answered), then the 16-byte pack header: main, sub and grand
// frame, u16 serial, 3 reserved, u16 pack count, u16 pack index, u16 pack
// length L (header and slice), 2 reserved; then the slice and an 8-bit sum
// of every byte before it. A pack is well formed when n - 17 == L.
class CDealHtaFrame0002Thread : public CBaseThread {
public:
    using Clock = std::chrono::steady_clock;
    using AnswerSink = std::function<void(const FrameWrapperPtr&)>;

    // Frames from this size on always wait for the worker.
    static constexpr int64_t kFastPathLimit = 2049;
    static constexpr int64_t kMinFrameSize = 33;
    // A request on which its host has been silent this long is dropped:
    // from the reading of its last pack to that of the next frame of its
    // source (to now when none waits), less the time the service held the
    // reading of that source (CRequestSource::heldTime).
    static constexpr std::chrono::seconds kPendingTimeout{30};
    // Requests kept pending at most; the idlest, the one on which its host
    // has been silent longest by the measure of the time-out, goes first.
    static constexpr size_t kMaxPending = 64;
    // Bytes of packs the pending requests may hold in all, unless
    // BEXON_PENDING_REQUEST_MAX_BYTES says otherwise; past them the idlest
    // goes first too.
    static constexpr uint64_t kDefaultMaxPendingBytes = 64ull << 20;
    static constexpr uint64_t kLeastMaxPendingBytes = 1ull << 20;
    static constexpr uint64_t kMostMaxPendingBytes = 1ull << 40;
    // Bytes the frames queued for the worker may hold, unless
    // BEXON_REQUEST_QUEUE_MAX_BYTES says otherwise, and the share of each
    // source, unless BEXON_REQUEST_SOURCE_MAX_BYTES says otherwise: see
    // CRequestScheduler for the turns and bounds.
    static constexpr uint64_t kDefaultMaxQueuedBytes = 64ull << 20;
    static constexpr uint64_t kLeastMaxQueuedBytes = 64ull << 10;
    static constexpr uint64_t kMostMaxQueuedBytes = 1ull << 40;
    static constexpr uint64_t kQueuedFrameCost = CRequestScheduler::kQueuedFrameCost;
    static constexpr uint64_t kDefaultMaxSourceBytes = 1ull << 20;
    static constexpr uint64_t kLeastMaxSourceBytes = 64ull << 10;
    static constexpr uint64_t kMostMaxSourceBytes = 1ull << 40;
    static constexpr uint64_t kDatagramShares = CRequestScheduler::kDatagramShares;

    CDealHtaFrame0002Thread();
    ~CDealHtaFrame0002Thread() override;

    void preRun() override {}
    void wake() override;
    // On the receiving thread: answers at once what the fast path takes,
    // queues everything else for the worker.
    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> frame);
    std::vector<FrameWrapperPtr> preProcess(std::shared_ptr<_stFrameWrapper> frame);
    // The worker's step: a stop ends it between two requests; what it
    // leaves is dropped and counted in one line when the thread ends.
    // While requests are pending it waits a second at most for a frame,
    // then drops those whose hosts have been silent for the time-out.
    void Deal();
    // One frame on the worker: files its pack and answers.
    std::vector<FrameWrapperPtr> process();
    std::vector<FrameWrapperPtr> process(std::shared_ptr<_stFrameWrapper> frame);
    // Drops the requests whose hosts have been silent on them for the
    // time-out; worker only.
    void dropIdle(Clock::time_point now);

    static uint8_t checkByte(const uint8_t* bytes, int length);
    static uint64_t keyWord(const uint8_t* packHeader);

    // Worker only.
    size_t pendingCount() const { return m_readBuffers.size(); }
    size_t pendingPacks(uint64_t key) const;
    uint64_t pendingBytes() const { return m_pendingBytes; }
    uint64_t maxPendingBytes() const { return m_maxPendingBytes; }
    // Any thread.
    uint64_t queuedBytes() { return m_scheduler.queuedBytes(); }
    uint64_t maxQueuedBytes() const { return m_scheduler.maxQueuedBytes(); }
    static uint64_t queuedCost(const _stFrameWrapper& frame) { return CRequestScheduler::costOf(frame); }
    // The bytes of one source's frames queued or in work, and its share.
    uint64_t sourceBytes(const _stFrameWrapper& frame);
    uint64_t sourceBytes(const CRequestSource* source) { return m_scheduler.sourceBytes(source); }
    uint64_t maxSourceBytes() const { return m_scheduler.maxSourceBytes(); }
    // Times the worker started to wait for a frame.
    uint64_t waits() const { return m_scheduler.waits(); }

    // Where answers go (the output threads unless replaced). The time-out
    // runs on requestsources::now().
    void setAnswerSink(AnswerSink sink) { m_sink = std::move(sink); }

private:
    struct SPending {
        std::vector<SPackData*> packs;
        // The reading of its last pack, and that pack's source.
        CRequestScheduler::SRead last;
        std::shared_ptr<CRequestSource> source;
    };
    struct SChecked {
        bool passed = false;
        bool wellFormed = false;
        uint16_t mode = 0;
        SPackData* pack = nullptr;  // a well-formed pack's copy
    };

    SChecked check(const _stFrameWrapper& frame, const char* path);
    // How long the host has been silent on the request.
    Clock::duration silence(const SPending& pending, Clock::time_point now);
    void send(std::vector<FrameWrapperPtr>& answers);
    void erase(std::map<uint64_t, SPending>::iterator it);
    // Drops the idlest requests (the longest silence()) other than keep
    // while more than kMaxPending are pending or they hold more than
    // m_maxPendingBytes; keep itself goes last, when it alone holds more.
    void dropIdlest(uint64_t keep);
    static void release(SPackData* pack);
    static void copyConnection(const _stFrameWrapper& from, _stFrameWrapper& to);

    CRequestScheduler m_scheduler;
    FrameWrapperPtr m_curFrame;
    // The source of the frame in work.
    std::shared_ptr<CRequestSource> m_curSource;
    std::map<uint64_t, SPending> m_readBuffers;
    uint64_t m_pendingBytes = 0;
    uint64_t m_droppedRequests = 0;
    uint64_t m_maxPendingBytes = kDefaultMaxPendingBytes;
    std::string m_className = "CDealHtaFrame0002Thread";
    AnswerSink m_sink;
};
