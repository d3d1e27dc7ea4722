#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RefusalEpisode.h"
#include "core/RequestSource.h"
#include "core/frameWrapper.h"

struct bufferevent;

// The settings of the request queue's byte bound and of one source's share.
inline constexpr const char* kQueueBoundSetting = "BEXON_REQUEST_QUEUE_MAX_BYTES";
inline constexpr const char* kSourceShareSetting = "BEXON_REQUEST_SOURCE_MAX_BYTES";

// The request frames that wait for the request worker, and the order in
// which it takes them.
//
// Flows. Each TCP connection is a flow of its own; all datagram senders
// together, whatever their addresses and ports, are one flow (the datagram
// client), inside which the senders take turns, one frame each. Every
// frame keeps its source's order.
//
// Turns. A flow whose frame arrives when it has held nothing (no frame
// queued, none in work) for at least kSparseAfterIdle is sparse: a host
// that asks now and then. Any other frame, such as the next one of a
// client that asks again as soon as it is answered, joins the flow's turn
// in the backlog ring, where the flows take one frame a turn; a sparse
// flow with more frames after its first joins it too. Sparse frames go
// ahead of the backlog, but while a backlog flow can be served they take
// every other turn at most, so a backlog flow waits at most two turns for
// each flow with frames. Among sparse frames, those of known sources
// (CRequestSource::known: something of it read before, a heartbeat or a
// fast-path request included) and those of new connections take turns,
// each in the order they came. So a known host's sparse frame waits for
// the frame in work, two backlog turns and one new connection's frame,
// and four takes more for each known sparse frame ahead of it: a burst of
// new connections delays it by a few frames only, and many known
// connections with sparse frames take as many turns ahead of it. A source
// whose answer window is full, and the datagram client while the datagram
// windows together are full, gets no turn until it has room (its frames
// stay queued).
//
// Bounds. The frames queued and in work hold their bytes plus
// kQueuedFrameCost each: at most maxQueuedBytes in all, and each source at
// most its share (maxSourceBytes; an idle source always takes one frame),
// datagram senders together at most kDatagramShares shares. A frame of a
// TCP connection that does not fit pauses that connection
// (devicelinks::pauseReading; the source's reading is held meanwhile,
// CRequestSource::hold) until its share, or the whole queue, has drained
// to half; any other frame that does not fit is refused, by episode: one
// warning when an episode starts, one info line when it ends.
//
// Sources that go. A frame is queued for the source it carries
// (_stFrameWrapper::source), or the one its route names when it carries
// none; a frame of a connection that has closed is dropped. After a close,
// the next take drops the queued frames of every source that has gone,
// unanswered, with their bytes, wherever they wait in the turns, and ends
// the hold of a gone connection's pause.
//
// Resumes. Every connection found to resume, wherever it is found (a frame
// done, a gone source's frames dropped, a pause registered after the room
// came), is resumed before the call that found it returns.
//
// Thread safety: admit, firstQueued and the counters from any thread;
// take, tryTake and done on the worker. The requestsources waker wakes a
// waiting take when a window has room or a source has gone. Times are
// those of requestsources::now().
class CRequestScheduler {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr uint64_t kQueuedFrameCost = sizeof(_stFrameWrapper) + 64;
    static constexpr uint64_t kDatagramShares = 4;
    // A flow idle this long is sparse when its next frame comes.
    static constexpr std::chrono::milliseconds kSparseAfterIdle{100};

    enum class Admitted { Queued, Paused, Refused, Dropped };

    // A frame the worker took: done() gives back its bytes.
    struct STaken {
        FrameWrapperPtr frame;
        std::shared_ptr<CRequestSource> source;
        uint64_t cost = 0;
        explicit operator bool() const { return frame != nullptr; }
    };

    // owner names the log lines.
    CRequestScheduler(uint64_t maxQueuedBytes, uint64_t maxSourceBytes, std::string owner);
    ~CRequestScheduler();
    CRequestScheduler(const CRequestScheduler&) = delete;
    CRequestScheduler& operator=(const CRequestScheduler&) = delete;

    static uint64_t costOf(const _stFrameWrapper& frame);
    // The source a frame is queued for: the one it carries, else the one of
    // its route (made for a datagram sender).
    static std::shared_ptr<CRequestSource> sourceOf(const _stFrameWrapper& frame);

    // When a frame was read, and its source's held time then.
    struct SRead {
        Clock::time_point at;
        Clock::duration held;
    };

    // On the reading thread; stamps the frame's reading (readAt,
    // heldAtRead) unless it is stamped. Queued: the worker is woken. Paused: its
    // connection reads no further and hands this frame in again once
    // resumed. Refused: a datagram or other frame that did not fit.
    // Dropped: its connection is closed or not open.
    Admitted admit(FrameWrapperPtr frame);

    // The next frame in turn, or none when no flow can be served now.
    STaken tryTake();
    // Waits for a frame to take, until stopped() holds (checked under the
    // lock that wake() takes) or the deadline passes.
    STaken take(const std::function<bool()>& stopped, std::optional<Clock::time_point> deadline);
    void done(STaken& taken);
    // Wakes a waiting take, to check stopped().
    void wake();

    // The reading of the source's first frame queued, if one is.
    std::optional<SRead> firstQueued(const CRequestSource* source);

    // Drops every queued frame: the number dropped and the bytes held.
    std::pair<uint64_t, uint64_t> clear();

    uint64_t queuedBytes();
    uint64_t sourceBytes(const CRequestSource* source);
    uint64_t maxQueuedBytes() const { return m_maxQueuedBytes; }
    uint64_t maxSourceBytes() const { return m_maxSourceBytes; }
    // Times a take started to wait.
    uint64_t waits() const { return m_waits.load(); }

private:
    enum class Room { Fits, Queue, Datagrams, Share };
    struct SSourceQueue {
        std::shared_ptr<CRequestSource> source;
        std::deque<FrameWrapperPtr> frames;
        // Its frames queued and in work.
        uint64_t bytes = 0;
        // A connection in one of the flow rings; a datagram sender in the
        // datagram client's turns.
        bool inRing = false;
        bool inTurn = false;
        // Paused for its share.
        bufferevent* paused = nullptr;
        CRefusalEpisode refusals;
    };
    struct SDatagramClient {
        std::deque<const CRequestSource*> turns;
        uint64_t bytes = 0;
        bool inRing = false;
        // Since when none of the senders held anything.
        Clock::time_point idleSince{};
        CRefusalEpisode refusals;
    };
    struct SPaused {
        std::shared_ptr<CRequestSource> source;
        bufferevent* connection = nullptr;
    };
    using SourceQueues = std::unordered_map<const CRequestSource*, SSourceQueue>;
    using Resumes = std::vector<bufferevent*>;
    // A flow: a connection's source, or null for the datagram client.
    using Flow = const CRequestSource*;
    enum class Pick { Taken, Empty, Held };

    SourceQueues::iterator queueOf(const std::shared_ptr<CRequestSource>& source);
    void eraseIfIdle(SourceQueues::iterator it);
    Room roomFor(const SSourceQueue& queue, uint64_t cost) const;
    void refuse(SSourceQueue& queue, Room room, uint64_t cost);
    Admitted pause(const std::shared_ptr<CRequestSource>& source, bufferevent* connection, Room room);
    void join(Flow flow, bool& inRing, bool sparse, bool known);

    // Under m_mutex: the next frame in turn; the frames of gone sources
    // leave on the way and the resumes found are gathered.
    STaken takeLocked(Resumes& resumes);
    Pick pickFrom(Flow flow, STaken& taken, Resumes& resumes);
    Pick pickDatagram(STaken& taken);
    static void takeFront(SSourceQueue& queue, STaken& taken);
    void sweepGone(Resumes& resumes);
    void dropGone(SourceQueues::iterator it, Resumes& resumes);
    void forget(SourceQueues::iterator it, uint64_t cost, Resumes& resumes);
    // Ends the queue's pause at its share: its connection, or null.
    bufferevent* unpause(SSourceQueue& queue);
    void resumeQueuePauses(Resumes& resumes);
    static void resume(Resumes& connections);

    const uint64_t m_maxQueuedBytes;
    const uint64_t m_maxSourceBytes;
    const std::string m_owner;

    std::mutex m_mutex;
    std::condition_variable m_cond;
    SourceQueues m_sources;
    std::deque<Flow> m_sparse;
    std::deque<Flow> m_newSparse;
    std::deque<Flow> m_backlog;
    // The last turn went to a sparse frame; the next sparse turn is a new
    // connection's first.
    bool m_sparseLast = false;
    bool m_newNext = false;
    SDatagramClient m_datagrams;
    uint64_t m_queuedBytes = 0;
    std::vector<SPaused> m_paused;
    CRefusalEpisode m_refusals;
    uint64_t m_closesSeen = 0;
    std::atomic<uint64_t> m_waits{0};
    uint64_t m_waker = 0;
};
