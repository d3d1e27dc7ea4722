#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/RefusalEpisode.h"
#include "core/frameWrapper.h"

struct bufferevent;

// One host that sends requests: a TCP connection, or one datagram sender
// (address and port). The intake puts it in each frame it reads
// (_stFrameWrapper::source), and the frame's answers carry it on: an answer
// goes to that source or nowhere, never to another connection that has
// the same address since. It keeps the answer window: the bytes of its
// answers that wait at the output and are not handed to its connection yet
// (owed), and for a connection also every byte queued in the connection's
// output that its socket has not taken yet (unsent: answers, heartbeat
// answers, notifications). A window fills at kAnswerWindowBytes and has
// room again once it has drained to half; while it is full the source gets
// no turn at the request worker, its connection is read no further (its
// heartbeats included), notifications wait for it, and its datagrams are
// refused. So a host that reads slowly is read as fast as it reads. The
// windows of all datagram senders together fill likewise at
// kDatagramWindowsBytes: however many senders there are, their datagrams
// are then refused and they get no turn. A single answer is never refused
// for its window.
//
// Held time. The source counts the time the service held its reading: its
// window full, its connection paused by the request queue (hold()), and
// for a datagram sender also the windows of all datagram senders full;
// spans of these reasons that overlap count once. The intake stamps each
// frame with it (_stFrameWrapper::heldAtRead), so that the request worker
// can tell the host's silence from its own.
// Times are those of requestsources::now().
class CRequestSource : public std::enable_shared_from_this<CRequestSource> {
public:
    enum class Kind : uint8_t { Connection, Datagram };
    using Clock = std::chrono::steady_clock;
    using Key = std::array<uint8_t, sizeof(int64_t) + 16>;

    static constexpr uint64_t kAnswerWindowBytes = 64ull << 10;
    static constexpr uint64_t kDatagramWindowsBytes = 4 * kAnswerWindowBytes;

    CRequestSource(const Key& key, Kind kind, bufferevent* connection);
    CRequestSource(const CRequestSource&) = delete;
    CRequestSource& operator=(const CRequestSource&) = delete;

    static Key keyOf(const _stFrameWrapper& frame);
    // TCP frames carry descriptor 0 and their connection in the peer field.
    static Kind kindOf(const _stFrameWrapper& frame);

    const Key& key() const { return m_key; }
    Kind kind() const { return m_kind; }
    // "connection 0x…" or "a.b.c.d:port", for log lines.
    std::string name() const;
    // The number of a connection's source, counted from 1 in a run and never
    // reused, as the activity log and the inspector show it; 0 for a datagram
    // sender.
    uint64_t id() const { return m_id; }
    // The connection's peer ("a.b.c.d:port") noted as it opens: its opening
    // goes to the activity log, and so does its close.
    void noteOpened(std::string peer);
    // Why the connection is about to close ("peer closed", "idle", ...); the
    // first reason noted is the one its close logs.
    void noteCloseWhy(const char* why);
    std::string peer() const;
    // The reason noted, null when none.
    const char* closeWhy() const { return m_closeWhy.load(); }

    // The connection closed or was dropped: nothing more comes from it.
    bool gone() const { return m_gone.load(); }
    // Known: something of it (a frame, a heartbeat) was read before. Else
    // it is new.
    bool known() const { return m_seen.load(std::memory_order_relaxed); }
    // Something of it was read.
    void markSeen()
    {
        if (!known()) {
            m_seen.store(true, std::memory_order_relaxed);
        }
    }
    // The request queue holds a frame of it, queued or in work: from
    // markQueued() until markIdle(). Its host waits for the service then,
    // and is no idle host, unless its window is full: then its frames wait
    // for room that only its host's reading makes.
    bool queued() const { return m_queued.load(std::memory_order_relaxed); }
    void markQueued() { m_queued.store(true, std::memory_order_relaxed); }
    // Since when the request queue has held nothing of it (none queued,
    // none in work); the clock's start when it never held anything.
    Clock::time_point idleSince() const { return Clock::time_point(Clock::duration(m_idleSince.load())); }
    void markIdle(Clock::time_point at)
    {
        m_idleSince.store(at.time_since_epoch().count());
        m_queued.store(false, std::memory_order_relaxed);
    }

    bool windowFull() const { return m_full.load(); }
    // Bytes in the window: owed and unsent together.
    uint64_t windowBytes() const;
    // Bytes of answers charged and not yet released: answers the service
    // owes its host and has not handed to the connection. Not 0 means no
    // idle host, as queued() does; unsent bytes do not: a host whose socket
    // takes none of them is idle.
    uint64_t owedBytes() const;
    // Counts an answer's bytes in the window until the charge is released.
    std::shared_ptr<CAnswerCharge> charge(uint64_t bytes);
    // Bytes queued in the connection's output, and bytes its socket took
    // from there (any thread; the connection's lock orders them).
    void chargeUnsent(uint64_t bytes);
    void creditUnsent(uint64_t bytes);
    // On the reading thread, before it hands in a frame: true when the
    // window is full and the source's reading is to wait; its room then
    // resumes the connection. Checked and registered under one lock, so
    // room that comes meanwhile is not missed.
    bool holdReadingForRoom();
    // A datagram refused for a full window: true when it starts an episode.
    bool refuseForWindow();

    // The time its reading was held, from some fixed start to now: only
    // the difference of two readings means anything.
    Clock::duration heldTime(Clock::time_point now) const;
    // One reason more, or one less, to hold its reading (the request queue
    // pausing its connection); the window's own is counted apart.
    void hold();
    void unhold();

private:
    friend class CAnswerCharge;
    friend bool markSourceGone(CRequestSource& source);
    void add(uint64_t bytes, bool unsent);
    void credit(uint64_t bytes, bool unsent);
    // Under m_mutex.
    void holdLocked(Clock::time_point now);
    void unholdLocked(Clock::time_point now);

    const Key m_key;
    const Kind m_kind;
    bufferevent* const m_connection;
    const uint64_t m_id;
    std::atomic<const char*> m_closeWhy{nullptr};
    std::string m_peer;  // under m_mutex
    std::atomic<bool> m_gone{false};
    std::atomic<bool> m_seen{false};
    std::atomic<bool> m_queued{false};
    std::atomic<bool> m_full{false};
    std::atomic<Clock::rep> m_idleSince{0};
    mutable std::mutex m_mutex;
    uint64_t m_windowBytes = 0;
    // Of m_windowBytes, those queued in the connection's output.
    uint64_t m_unsentBytes = 0;
    bool m_readingHeld = false;
    CRefusalEpisode m_windowRefusals;
    // Reasons to hold its reading now, since when, and the time held
    // before. A datagram sender's time also runs while the windows of all
    // senders are full: their held time counts, less what overlapped its
    // own (m_overlap, from m_allAtHold while it is held itself).
    uint32_t m_holds = 0;
    Clock::time_point m_heldSince{};
    Clock::duration m_held{};
    Clock::duration m_allAtHold{};
    Clock::duration m_overlap{};
};

// An answer's bytes in its source's window; released when it leaves (sent,
// or dropped with the answer).
class CAnswerCharge {
public:
    CAnswerCharge(std::shared_ptr<CRequestSource> source, uint64_t bytes);
    ~CAnswerCharge();
    CAnswerCharge(const CAnswerCharge&) = delete;
    CAnswerCharge& operator=(const CAnswerCharge&) = delete;

    const std::shared_ptr<CRequestSource>& source() const { return m_source; }
    uint64_t bytes() const { return m_bytes; }

private:
    std::shared_ptr<CRequestSource> m_source;
    uint64_t m_bytes;
};

namespace requestsources {

using Clock = CRequestSource::Clock;
// The clock of the request sources' held time, of the intake's stamps, of
// the request worker's time-out and turns and of the UDP server's
// once-a-second lines: steady_clock unless replaced (tests); null
// restores it.
using ClockFunction = Clock::time_point (*)();
Clock::time_point now();
void setClock(ClockFunction clock);

// Called, on any thread, when a window has room again or a source is gone;
// it should only wake whoever waits for that. The token removes it.
uint64_t addWaker(std::function<void()> wake);
// Returns once no call into the waker is running.
void removeWaker(uint64_t token);

// The source of a frame (or of the frame an answer answers), made on first
// use; it lives while something holds it.
std::shared_ptr<CRequestSource> of(const _stFrameWrapper& frame);
// The same, null when no one holds it.
std::shared_ptr<CRequestSource> find(const _stFrameWrapper& frame);
// A TCP connection's source, held by the connection until it is closed.
std::shared_ptr<CRequestSource> openConnection(bufferevent* connection);
// The open connection's source; null once it is closed.
std::shared_ptr<CRequestSource> findConnection(bufferevent* connection);
// The connection is gone: out of the table, the wakers called. Twice is
// once.
void close(const std::shared_ptr<CRequestSource>& source);
// Sources closed so far: a change says some source has gone.
uint64_t closes();

// The answer windows of all datagram senders together: full from
// CRequestSource::kDatagramWindowsBytes until drained to half.
bool datagramWindowsFull();
uint64_t datagramWindowsBytes();
// A datagram refused for them: true when it starts an episode.
bool refuseForDatagramWindows();

// An answer to a host: priority 4 on a host channel.
bool isHostAnswer(const _stFrameWrapper& frame);
// The answer's bytes charged to the window of the source it carries:
// false when it carries none (it is bounded then as any other frame), true
// when charged now or before, or when its source is gone (it is dropped).
bool chargeAnswer(_stFrameWrapper& answer, uint64_t bytes);
// The answer's source has gone: it is to be dropped, not sent.
bool answersGoneSource(const _stFrameWrapper& answer);

}  // namespace requestsources
