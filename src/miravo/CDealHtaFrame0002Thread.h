#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/BaseThread.h"
#include "core/RefusalEpisode.h"
#include "core/RequestSource.h"
#include "core/frameWrapper.h"
#include "miravo/MiravoTypes.h"

struct bufferevent;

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
    // A request without a new pack for this long is dropped.
    static constexpr std::chrono::seconds kPendingTimeout{30};
    // Requests kept pending at most; the idlest goes first.
    static constexpr size_t kMaxPending = 64;
    // Bytes of packs the pending requests may hold in all, unless
    // BEXON_PENDING_REQUEST_MAX_BYTES says otherwise; past them the idlest
    // goes first too.
    static constexpr uint64_t kDefaultMaxPendingBytes = 64ull << 20;
    static constexpr uint64_t kLeastMaxPendingBytes = 1ull << 20;
    static constexpr uint64_t kMostMaxPendingBytes = 1ull << 40;
    // Bytes the frames queued for the worker may hold, unless
    // BEXON_REQUEST_QUEUE_MAX_BYTES says otherwise: each frame's bytes and
    // the cost of its wrapper (the wrapper, its shared count, the
    // allocator's headers and its queue slot). A frame from a TCP connection
    // that does not fit pauses that connection until the queue has drained
    // to half the bound; any other frame that does not fit is refused.
    static constexpr uint64_t kDefaultMaxQueuedBytes = 64ull << 20;
    static constexpr uint64_t kLeastMaxQueuedBytes = 64ull << 10;
    static constexpr uint64_t kMostMaxQueuedBytes = 1ull << 40;
    static constexpr uint64_t kQueuedFrameCost = sizeof(_stFrameWrapper) + 64;
    // Each source (a TCP connection, a datagram sender) takes its turn at
    // the worker, one frame each; its frames waiting may hold this share of
    // the queue, unless BEXON_REQUEST_SOURCE_MAX_BYTES says otherwise. A
    // connection past its share is paused alone until its share has drained
    // to half; a datagram past its sender's share, or past the shares that
    // all datagram senders hold together, is refused.
    static constexpr uint64_t kDefaultMaxSourceBytes = 1ull << 20;
    static constexpr uint64_t kLeastMaxSourceBytes = 64ull << 10;
    static constexpr uint64_t kMostMaxSourceBytes = 1ull << 40;
    static constexpr uint64_t kDatagramShares = 4;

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
    void Deal();
    // One frame on the worker: files its pack and answers.
    std::vector<FrameWrapperPtr> process();
    std::vector<FrameWrapperPtr> process(std::shared_ptr<_stFrameWrapper> frame);
    // Drops the requests idle for the time-out; worker only.
    void dropIdle(Clock::time_point now);

    static uint8_t checkByte(const uint8_t* bytes, int length);
    static uint64_t keyWord(const uint8_t* packHeader);

    // Worker only.
    size_t pendingCount() const { return m_readBuffers.size(); }
    size_t pendingPacks(uint64_t key) const;
    uint64_t pendingBytes() const { return m_pendingBytes; }
    uint64_t maxPendingBytes() const { return m_maxPendingBytes; }
    // Any thread.
    uint64_t queuedBytes();
    uint64_t maxQueuedBytes() const { return m_maxQueuedBytes; }
    static uint64_t queuedCost(const _stFrameWrapper& frame);
    // The bytes of one source's frames queued or in work, and its share.
    uint64_t sourceBytes(const _stFrameWrapper& frame);
    uint64_t maxSourceBytes() const { return m_maxSourceBytes; }

    // Where answers go (the output threads unless replaced) and the clock of
    // the time-out.
    void setAnswerSink(AnswerSink sink) { m_sink = std::move(sink); }
    void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

private:
    struct SPending {
        std::vector<SPackData*> packs;
        Clock::time_point last;
    };
    struct SChecked {
        bool passed = false;
        bool wellFormed = false;
        uint16_t mode = 0;
        SPackData* pack = nullptr;  // a well-formed pack's copy
    };

    SChecked check(const _stFrameWrapper& frame, const char* path);
    void send(std::vector<FrameWrapperPtr>& answers);
    void erase(std::map<uint64_t, SPending>::iterator it);
    // Drops the idlest requests other than keep while more than kMaxPending
    // are pending or they hold more than m_maxPendingBytes; keep itself goes
    // last, when it alone holds more.
    void dropIdlest(uint64_t keep);
    // The frames of one source waiting for the worker.
    struct SSourceQueue {
        std::shared_ptr<CRequestSource> source;
        std::deque<FrameWrapperPtr> frames;
        // Its frames queued and the one in work.
        uint64_t bytes = 0;
        bool inTurn = false;
        // Paused for its share.
        bufferevent* paused = nullptr;
        CRefusalEpisode refusals;
    };
    enum class Room { Fits, Queue, Datagrams, Share };
    using SourceQueues = std::unordered_map<const CRequestSource*, SSourceQueue>;

    // True when the frame was queued; a frame that does not fit pauses its
    // connection or is refused.
    bool enqueue(std::shared_ptr<_stFrameWrapper>& frame);
    // Under m_mutex: the source's queue, made when it has none; and its
    // removal once it holds nothing and pauses nothing.
    SourceQueues::iterator queueOf(const std::shared_ptr<CRequestSource>& source);
    void eraseIfIdle(SourceQueues::iterator it);
    // Under m_mutex: what keeps a frame of that cost out.
    Room roomFor(const SSourceQueue& queue, uint64_t cost) const;
    void refuse(SSourceQueue& queue, Room room, uint64_t cost);
    // Under m_mutex: the next source in turn whose window has room, null
    // when none; the frames of sources gone meanwhile leave on the way.
    SSourceQueue* nextInTurn();
    // Under m_mutex: drops what a gone source still has queued.
    void dropGone(SourceQueues::iterator it);
    // The worker is done with a queued frame of that cost.
    void dequeued(CRequestSource* source, uint64_t cost);
    // Under m_mutex: forgets a frame's cost, gathers the connections to
    // resume, logs the refusal episodes that end, drops an idle source.
    void forget(SourceQueues::iterator it, uint64_t cost,
                std::vector<bufferevent*>& resumes);
    static void resume(std::vector<bufferevent*>& connections);
    static void release(SPackData* pack);
    static void copyConnection(const _stFrameWrapper& from, _stFrameWrapper& to);

    std::mutex m_mutex;
    std::condition_variable m_cond;
    // Under m_mutex: the sources with frames queued or in work, the turns of
    // those with frames queued, the bytes of all of them and of the
    // datagram senders', the connections paused for room in the whole
    // queue, and the refusals of frames that could not wait.
    SourceQueues m_sources;
    std::deque<const CRequestSource*> m_turns;
    uint64_t m_queuedBytes = 0;
    uint64_t m_datagramBytes = 0;
    std::vector<bufferevent*> m_paused;
    CRefusalEpisode m_refusals;
    CRefusalEpisode m_datagramRefusals;
    // Connections to resume that the worker found under m_mutex.
    std::vector<bufferevent*> m_resumesFound;
    // Wakes the worker when a window has room or a source is gone.
    uint64_t m_waker = 0;
    FrameWrapperPtr m_curFrame;
    std::map<uint64_t, SPending> m_readBuffers;
    uint64_t m_pendingBytes = 0;
    uint64_t m_droppedRequests = 0;
    uint64_t m_maxPendingBytes = kDefaultMaxPendingBytes;
    uint64_t m_maxQueuedBytes = kDefaultMaxQueuedBytes;
    uint64_t m_maxSourceBytes = kDefaultMaxSourceBytes;
    std::string m_className = "CDealHtaFrame0002Thread";
    AnswerSink m_sink;
    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
};
