#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/DeviceLinks.h"
#include "core/RequestSource.h"
#include "core/frameWrapper.h"
#include "core/tcpPacking.h"
#include "service/BoundChooser.h"

struct event;
struct event_base;
struct timeval;
struct evconnlistener;
struct bufferevent;
struct evbuffer_cb_entry;
struct iovec;
class CUdpServer;

// One accepted TCP connection (made with new, not new (): the receive
// buffer is left unset).
struct tagSTcpClientContext {
    bufferevent* bev = nullptr;
    tagEInterfaceSource interfaceSource = 0xFF;
    std::string ip;
    uint16_t port = 0;
    bool bValid = false;
    // The connection ended, failed or was dropped: nothing more comes from it.
    bool bClosed = false;
    // In CLibevent's list of invalid connections that a purge looks at
    // (under its m_mutex): there at most once, until it leaves the table.
    bool inInvalidList = false;
    // The last device-login check on this connection succeeded.
    bool loginVerified = false;
    // Left unset: only what a read puts in it is read, and a host that
    // sends little touches few of its pages.
    uint8_t rcvBuffer[tcppacking::kRcvBufferSize];
    uint8_t* pRcvEnd = rcvBuffer;
    // Monotonic nanoseconds at the end of the last read callback.
    int64_t lastReadTime = 0;
    // Fires kStaleNs after a read that ended inside a frame: when nothing
    // more of the host waits then, the host has paused inside the frame
    // and heldStale drops the held start at the next read. Loop thread.
    event* heldEvent = nullptr;
    bool heldStale = false;
    // Not read until the request queue, or the answer window, has room
    // again; the frame (or heartbeat) that found it full stays first of the
    // held bytes.
    std::atomic<bool> readPaused{false};
    event* heartBeatEvent = nullptr;
    // Its reads run at the busy level, not the light one (loop thread).
    bool busyLevel = true;
    // Counts what is queued in the connection's output in its source's
    // window until the socket takes it.
    evbuffer_cb_entry* outputWatch = nullptr;
    // Monotonic nanoseconds, on the read clock (CLibevent::setTcpReadClock),
    // of the last byte the host sent or was seen to take, or of the last
    // ReStartTcpClientHeartBeatTimer; the accept's at first.
    std::atomic<int64_t> lastRcvTime{0};
    // The bytes the host's kernel has acknowledged (TCP_INFO), as the last
    // look saw them (loop thread): a count that only grows, so a larger one
    // is the host taking bytes, whatever was sent meanwhile.
    std::atomic<uint64_t> bytesAckedSeen{0};
    // The receive window its host offered at the last look: one that opens
    // since is the host reading, too.
    std::atomic<uint32_t> windowSeen{0};
    // When a look last saw that count grow, on the read clock; 0: never.
    std::atomic<int64_t> lastTakeTime{0};
    // The accept, on the read clock.
    int64_t connectTime = 0;
    // Its place among the table's accepts, from 1: of the valid connections
    // of a source, the oldest by this order hears the notifications.
    uint64_t acceptOrder = 0;
    // Its reading is held while all hosts hold more than their bound
    // (CLibevent::holdForBound); loop thread.
    std::atomic<bool> heldForBound{false};
    // It is in CLibevent's list of held connections (under its
    // m_boundHeldMutex): there at most once.
    bool inHeldList = false;
    // Its turn past the bound (BoundChooser.h); loop thread. When it was
    // last put in the list of held connections, on the read clock.
    libeventparts::EBoundTurn boundTurn = libeventparts::EBoundTurn::Open;
    int64_t heldNs = 0;
    // Bytes of an answer its kernel takes whether it reads or not, up to a
    // window, when it was put in that list (peerWindowOf).
    uint64_t takesAtHold = 0;
    // Served a frame past the bound whose answer is not known yet: a window
    // counts for it in CLibevent's estimate since the look, and it is in
    // CLibevent's list of such hosts (m_served). firstCharge: what it holds
    // of the allowance of first answers (a window, then what it holds of
    // its answer, 0 once it took it).
    bool answerPending = false;
    uint64_t firstCharge = 0;
    // When the service first sent it a byte, on the read clock; 0: never.
    std::atomic<int64_t> firstSentNs{0};
    // Bytes of answers the loop made for it that its writes need not count
    // toward the bound again (CLibevent::noteAnswerMade).
    std::atomic<uint64_t> countedAhead{0};
    // The connection as a source of requests: its turns at the request
    // worker and its answer window. Closed when the connection ends or is
    // dropped.
    std::shared_ptr<CRequestSource> source;
    // Frames the output wrote to the connection: answers and notifications.
    std::atomic<uint64_t> framesSent{0};

    std::string toString() const;
};

// One live TCP connection as the inspector shows it.
struct STcpConnectionView {
    std::string peer;            // "a.b.c.d:port"
    uint64_t heldBytes = 0;      // its answer window: owed and unsent bytes
    bool requestQueued = false;  // the request queue holds a frame of it
    uint64_t framesSent = 0;
    std::shared_ptr<CRequestSource> source;
};

// Whether a look saw the host's kernel take bytes in the withinNs before
// nowNs, both on the read clock; the looks are once a second and at the
// idle time-out (loop thread).
bool tookBytesWithin(const tagSTcpClientContext* context, int64_t nowNs, int64_t withinNs);

// Network front end of the service and owner of the main event loop.
class CLibevent : public IDeviceLinks {
public:
    static constexpr int kHeartbeatTimeoutSec = 20;
    static constexpr size_t kClientLimit = 255;
    // Output a connection may have queued before it is dropped, unless
    // BEXON_TCP_MAX_QUEUED_BYTES says otherwise.
    static constexpr size_t kDefaultMaxQueuedBytes = 4u << 20;
    // The send buffer asked for each accepted socket (the kernel doubles
    // it), unless BEXON_TCP_SEND_BUFFER_BYTES says otherwise: about one
    // answer window waits in the kernel for a host.
    static constexpr size_t kSocketSendBufferBytes = CRequestSource::kAnswerWindowBytes;
    // The bytes of answers all hosts together may hold, in their answer
    // windows and in their sockets' send queues, unless
    // BEXON_TCP_ALL_HOSTS_MAX_BYTES says otherwise; past it no new answer
    // is made and hosts that take no bytes are closed (see boundAllHosts).
    static constexpr size_t kDefaultAllHostsMaxBytes = 48u << 20;
    // A replay file larger than this is refused.
    static constexpr uintmax_t kMaxReplayFileBytes = 4u << 20;

    // The queued-output bound from the text of BEXON_TCP_MAX_QUEUED_BYTES
    // (null: the default); a bad value logs an error and gives the default.
    static size_t maxQueuedBytesSetting(const char* text);
    // Likewise the bound of all hosts together (BEXON_TCP_ALL_HOSTS_MAX_BYTES)
    // and the socket send buffer (BEXON_TCP_SEND_BUFFER_BYTES).
    static size_t allHostsMaxBytesSetting(const char* text);
    static size_t sendBufferSetting(const char* text);

    static CLibevent* getInstance();
    // Takes SIGINT from here on, whatever disposition and mask the process
    // inherited; one that comes before the loop's own signal event exists
    // ends the run as soon as the loop starts.
    static void catchEarlyInterrupt();
    // Runs on the loop's thread when SIGINT arrives, before the loop ends,
    // while what is still sent can leave.
    static void setInterruptHook(std::function<void()> hook);

    void run(uint16_t tcpPort, uint32_t udpPort);
    void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper) override;
    void sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper);
    // Frames that left the output together: those of one TCP connection in
    // a run go in one write.
    void sendJoined(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers) override;
    void sendDataToFrontPanel(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void sendDataToFPGA(const std::shared_ptr<_stFrameWrapper>& wrapper);

    int32_t getUDPPort() const { return m_udpPort; }
    int32_t getTcpPort() const { return m_tcpPort; }
    event* getTimeContext() const { return m_timerEvent; }
    // The board report goes out now instead of at the next second; from any
    // thread, and nothing once the loop is torn down.
    void replayNow();
    // The loop's event base while run() is dispatching, else null.
    event_base* getEventBase() const { return m_baseRunning.load(); }
    // The UDP port really bound by the host UDP server (0 while none).
    uint16_t getUdpBoundPort() const;

    void createTcp(uint16_t port, event_base* base);
    void destroyTcp();
    void createDelayInit(event_base* base);
    void destroyDelayInit();
    void createTimer(event_base* base);
    void destroyTimer();
    void createSPISignal(event_base* base);
    void destroySPISignal();
    void createFrontUart(event_base* base);
    void destroyFrontUart();
    void createRaw(event_base* base);
    void destroyRaw();
    void createUdpDiscover();
    void destroyUdpDiscover();
    void createNetlink() {}
    void destroyNetlink() {}
    void delayInit();
    int createUdpSocket(uint16_t port);
    int createRawSocket(const std::string& interfaceName);
    void getRawSocketRkMac(taSRawContextMac& mac) const override;

    tagSTcpClientContext* getTcpClientContext(bufferevent* bev);
    void addTcpClientContext(tagSTcpClientContext* context);
    void removeTcpClientContext(bufferevent* bev);
    void removeTcpClientContextNoExist();
    void clearTcpClientContext();
    void disableTcpClientContext(bufferevent* bev);
    void ReStartTcpClientHeartBeatTimer(bufferevent* bev);
    void setTcpClientSource(bufferevent* bev, tagEInterfaceSource source) override;
    // The connection of a frame that came over a TCP client still in the
    // table; null for any other frame (a datagram, the serial line).
    bufferevent* tcpClientOf(const _stFrameWrapper& frame) override;
    // Device login per connection: the result of the last login check on
    // the frame's TCP connection, which ends with the connection. Frames that
    // came over no TCP client of the table (datagrams, the serial line) have
    // no connection to hold it and are never verified.
    void setTcpClientLoginVerified(const _stFrameWrapper& frame, bool verified) override;
    bool isTcpClientLoginVerified(const _stFrameWrapper& frame) override;
    bufferevent* getTcpClientContextBev(tagEInterfaceSource source) override;
    std::vector<bufferevent*> getAllTcpClientContextBev(tagEInterfaceSource source) override;
    // The live connections (any thread).
    std::vector<STcpConnectionView> connectionViews();
    void pauseDetectRcvCardThread();
    void exitMiravo(bool flag);

    // Nanoseconds to wait again when the idle timer fires at nowNs, or 0
    // when the connection has timed out; both times on the read clock.
    static int64_t heartbeatRemaining(int64_t nowNs, int64_t lastRcvNs);
    // FPGA frame of a raw datagram, or null when it is not one for us.
    std::shared_ptr<_stFrameWrapper> rawDatagramToFrame(const uint8_t* data, int64_t len, const uint8_t peer[16]) const;

    // The monotonic clock, in nanoseconds, by which the TCP read callback
    // measures a host's pause inside a frame and the idle timer a host's
    // idle time; null restores the system's.
    using MonotonicClock = int64_t (*)();
    static void setTcpReadClock(MonotonicClock clock);

    // Event callbacks.
    void onDelayInit();
    void onTestFileTimer();
    void onNewConnection(int fd, const void* peer);
    void onTcpRead(bufferevent* bev, tagSTcpClientContext* context);
    void onTcpEvent(bufferevent* bev);
    void onHeartbeat(tagSTcpClientContext* context);
    void onHeldTimer(tagSTcpClientContext* context);
    // The socket took bytes queued for the connection: they leave its
    // window (loop thread).
    void onOutputTaken(tagSTcpClientContext* context, size_t bytes);
    void onRawReadable();
    void reapClients();
    void onAcceptError(int error);
    void onAcceptResume();
    void onPurgeTimer();
    // Queues bytes on a connection unless its output would pass the bound;
    // then the connection is marked invalid (and purged as such), once
    // with an error line. False when nothing was queued. What is queued
    // counts in the connection's answer window until its socket takes it;
    // neither the send nor the socket taking it restarts the connection's
    // idle time, only its host's taking does.
    bool writeBounded(bufferevent* bev, const void* data, size_t size);
    // The same for pieces that go together, sent in one call.
    // context (when known): its first byte sent is noted, and bytes the loop
    // counted ahead for it are not counted again.
    bool writeBoundedPieces(bufferevent* bev, const iovec* pieces, size_t count,
                            tagSTcpClientContext* context = nullptr);
    // Looks at the bytes every live connection's host has acknowledged:
    // more than at the last look is a host taking bytes (the one-second
    // purge timer, loop thread).
    void sampleTakes();
    // The bound of all hosts together, from BEXON_TCP_ALL_HOSTS_MAX_BYTES
    // when the loop starts; a new one is looked at at once.
    void setAllHostsMaxBytes(size_t bytes);
    // Adds up what every live host holds: the bytes in its answer window
    // and in its socket's send queue. Past the bound, connections are held
    // (holdForBound) until a look finds the total within it again, and on
    // the loop thread it closes the hosts shown not to take bytes (bytes
    // wait in their socket and their kernel took none for the idle time)
    // until the rest hold no more: the one that holds the most first, the
    // notifications' target last; each with an error line of its counts,
    // reset at once. A look on another thread that finds such hosts leaves
    // them to the loop's look. Returns the hosts closed (the purge timer,
    // the loop's looks while past the bound, and on a writer's thread once
    // the writes may have passed it; one at a time: 0 when another look is
    // running).
    size_t boundAllHosts();
    // Bytes of answers the loop thread made for a host (its fast path): as
    // noteWritten, but once they may pass the bound new frames wait and the
    // look comes as the loop's next callback, not inside the read that made
    // them. Its write does not count them again.
    void noteAnswerMade(tagSTcpClientContext* context, size_t bytes);
    void onBoundLook();
    // Past the bound, soon after a frame was served from the reserve: the
    // served hosts whose answers are known, and the held ones the chooser
    // takes (loop thread).
    void onServedLook();
    // On the loop thread, before a frame or heartbeat of the connection is
    // handed in: true when all hosts hold more than their bound and its
    // reading is to wait (held, as for a full window) until they hold less.
    // Served still: the notifications' target, and, while the bound's
    // reserve has room, a host that holds nothing (see CBoundChooser).
    bool holdForBound(tagSTcpClientContext* context);
    // All hosts held more than their bound at the last look.
    bool pastAllHostsBound() const { return m_pastBound.load(); }
    // The bytes past the bound kept for hosts that hold nothing: half the
    // bound.
    uint64_t allHostsReserveBytes() const { return m_allHostsMaxBytes.load(std::memory_order_relaxed) / kReserveShare; }
    // The connections held for the bound now, each once.
    size_t heldForBoundCount();
    static constexpr uint64_t kReserveShare = 2;
    // First answers the allowance gives at once, a window each while it is
    // above 0.
    uint64_t firstAnswersAtOnce() const
    {
        return (allHostsReserveBytes() / 2 + CRequestSource::kAnswerWindowBytes - 1) /
               CRequestSource::kAnswerWindowBytes;
    }
    // The request queue's hold on a connection's reading (see IDeviceLinks):
    // the pause is taken on the loop thread while it cuts the connection's
    // stream; a resume from any thread is carried out on the loop thread.
    bufferevent* pauseReading(const _stFrameWrapper& frame) override;
    void resumeReading(bufferevent* bev) override;
    void onResumeReading();
    // The busy level had its turn (its marker event ran).
    void onBusyTurn();

    CLibevent(const CLibevent&) = delete;
    CLibevent& operator=(const CLibevent&) = delete;

private:
    CLibevent();
    ~CLibevent() override;

    class CGarbo {
    public:
        ~CGarbo();
    };
    static CGarbo m_garbo;
    static CLibevent* m_pInstance;

    // The live context of a frame's TCP client; m_mutex held.
    tagSTcpClientContext* tcpClientContextOfLocked(const _stFrameWrapper& frame);
    // The valid connection of that source accepted first (under m_mutex);
    // null when there is none.
    bufferevent* oldestOfSourceLocked(tagEInterfaceSource source) const;
    // Moves the invalid (or all, or the invalid and closed) contexts to the
    // reaped list; m_mutex held.
    void retireLocked(bool all, bool closedOnly = false);
    // Marks a connection of the table invalid (closed too, when asked) and
    // puts it in the list the purges look at; m_mutex held.
    void invalidateLocked(tagSTcpClientContext* context, bool closed);
    // Marks the connection's context invalid (and closed); m_mutex taken.
    void disableContext(bufferevent* bev, bool closed);
    void scheduleReap();
    // sendDataToHost with m_sendLock held shared, for count frames to one
    // host.
    void sendToHost(const std::shared_ptr<_stFrameWrapper>* frames, size_t count);
    // The socket options, the idle and held-bytes timers and the output
    // watch of a new connection.
    void armWriteSide(int fd, tagSTcpClientContext* context);
    // The host took bytes or sent its last byte at atNs (the read clock):
    // its idle time starts again from then, unless it did later (loop
    // thread).
    void restartIdle(tagSTcpClientContext* context, int64_t atNs);
    // A read: restartIdle from when the kernel received the host's last
    // byte (loop thread).
    void restartIdleAfterRead(tagSTcpClientContext* context);
    // Whether the host acknowledged bytes since the last look; notes the
    // count, and when it grew.
    bool tookBytesSinceLook(tagSTcpClientContext* context, int64_t nowNs);
    void freeRetired(std::vector<tagSTcpClientContext*>& retired);
    // The settings of the bound and the send buffer, the event of the look
    // at the bound, and the loop's thread (on it, at the start of run()).
    void createBoundLook(event_base* base);
    // After hosts were closed for the bound: frees them and updates what
    // follows the connections (loop thread).
    void closedForBound();
    // What a live host holds, at a look.
    struct SHostHeld {
        tagSTcpClientContext* context = nullptr;
        uint64_t queued = 0;
        uint64_t inSocket = 0;
        // What its kernel has acknowledged, at the look.
        uint64_t acked = 0;
        bool notTaking = false;
        bool desktop = false;

        uint64_t held() const { return queued + inSocket; }
    };
    // The total is within the bound again: the held connections are read
    // again, in the order they were held.
    void releaseBoundHolds();
    // At the loop's look: settles the hosts served from the reserve, and
    // past the bound reads again those the chooser takes among the held
    // hosts that hold nothing (total: what all hold).
    void chooseAtLook(const std::vector<SHostHeld>& hosts, uint64_t total);
    // The chooser's hosts read again: each one frame (loop thread).
    void readAgainChosen(std::vector<libeventparts::SBoundCandidate> candidates,
                         const std::vector<tagSTcpClientContext*>& contexts, uint64_t room);
    // The connections held for the bound now, still held and in the Held turn.
    std::vector<tagSTcpClientContext*> heldHostsNow();
    // One frame of the host is served past the bound: its estimate counts
    // and the look after it is armed.
    void serveOneFrame(tagSTcpClientContext* context, bool first, libeventparts::EBoundTurn turn);
    // A served host's answer, once made (not busy), is known by what it
    // holds: true when it took it all and may be chosen again; its charge
    // to the allowance and its estimate settled (atLook: a look counted
    // what it holds). So is the charge of a host that took its answer late.
    bool settleServed(tagSTcpClientContext* context, uint64_t held, bool busy, bool atLook);
    // Bytes left for answers within the bound and its reserve when all hosts
    // hold that many.
    uint64_t boundRoom(uint64_t held) const;
    // Takes from the host's bytes counted ahead by noteAnswerMade up to
    // bytes: those its write does not count again.
    static size_t notedAhead(tagSTcpClientContext* context, size_t bytes);
    // It holds nothing: no answer in its window or its socket, no request
    // queued or in work.
    static bool holdsNothing(const tagSTcpClientContext* context);
    // What all hosts hold now as the reserve sees it: the last look's total
    // and a window for each frame served since whose answer is not known.
    uint64_t heldSinceLook() const;
    // The host's kernel took no byte for the idle time, counted from the
    // first byte sent to it when it never took one: acked is its count now
    // (nowNs on the read clock).
    bool shownNotTaking(const tagSTcpClientContext* context, uint64_t acked, int64_t nowNs) const;
    // Bytes about to be written to a host, on the writer's thread with no
    // connection's lock held: once what was held at the last look and what
    // was written since may pass the bound, it looks (boundAllHosts).
    void noteWritten(size_t bytes);
    // Gives what the allocator keeps of freed hosts back to the system, a
    // tick after the frees stopped (the purge timer).
    void giveBackFreed();
    // The 20-s idle time of the heartbeat timers, for the loop thread.
    const timeval* heartbeatTimeout();
    // The held bytes' time, kStaleNs rounded up, likewise.
    const timeval* heldTimeout();
    // Whether a light connection's next read gives way to the busy level,
    // which had events ready for kBusyWaitMostNs while
    // kLightTurnsBeforeGivingWay light reads ran and no busy callback
    // (libeventParts.h); makes its marker ready when it is not (loop thread).
    bool lightGivesWay();
    // A callback of the busy level runs (loop thread).
    void busyLevelRuns();

    int m_rawSocket = -1;
    event* m_rawEvent = nullptr;
    taSRawContextMac m_rawContextMac;
    event* m_timerEvent = nullptr;
    // Guards m_timerEvent against replayNow from other threads.
    std::mutex m_timerMutex;
    event* m_delayInitEvent = nullptr;
    event* m_spiSignalEvent = nullptr;
    int m_frontUartFd = 0;
    event* m_frontUartEvent = nullptr;
    evconnlistener* m_listener = nullptr;
    event* m_signalEvent = nullptr;
    int32_t m_tcpPort = 0;
    int32_t m_udpPort = 0;
    bool m_bDelayInit = false;
    std::mutex m_mutex;
    std::map<bufferevent*, tagSTcpClientContext*> m_tcpClientsContext;
    // The connections the table took in so far (under m_mutex).
    uint64_t m_acceptCount = 0;
    // The connections of the table marked invalid (under m_mutex): a purge
    // looks at these, not at every connection, since every send purges.
    std::vector<bufferevent*> m_invalidated;
    CUdpServer* m_udpServer = nullptr;
    std::string m_className;
    event_base* m_base = nullptr;

    // Contexts out of the table, freed on the loop thread by m_reapEvent.
    std::vector<tagSTcpClientContext*> m_retired;
    event* m_reapEvent = nullptr;
    // Senders hold it shared; freeing connections and the tear-down hold it
    // exclusively. m_sendOpen turns false when the loop ends, before its
    // objects are torn down; before the loop there is nothing to tear down.
    std::shared_mutex m_sendLock;
    bool m_sendOpen = true;
    std::atomic<event_base*> m_baseRunning{nullptr};
    const timeval* m_heartbeatTimeout = nullptr;
    const timeval* m_heldTimeout = nullptr;

    // Frees invalid and retired connections every second, so descriptors
    // come back without waiting for a new connection or a send.
    event* m_purgeEvent = nullptr;
    // Turns accepting back on a moment after a failed accept paused it.
    event* m_acceptResumeEvent = nullptr;
    int64_t m_lastAcceptErrorLogMs = 0;
    uint64_t m_acceptErrorsUnlogged = 0;
    size_t m_maxQueuedBytes = kDefaultMaxQueuedBytes;
    size_t m_sendBufferBytes = kSocketSendBufferBytes;
    std::atomic<size_t> m_allHostsMaxBytes{kDefaultAllHostsMaxBytes};
    // What all hosts held at the last look, and the bytes written since:
    // together never less than they hold now.
    std::atomic<uint64_t> m_heldAtLook{0};
    std::atomic<uint64_t> m_writtenSinceLook{0};
    // A look is running; when the last began; hosts closed since the loop
    // thread last freed those closed for the bound.
    std::atomic<bool> m_looking{false};
    std::atomic<int64_t> m_lastLookNs{0};
    std::atomic<bool> m_closedForBound{false};
    event* m_boundEvent = nullptr;
    // All hosts held more than the bound at the last look; the connections
    // held for it since (m_boundHeldMutex), and the notifications' target
    // at the last look.
    std::atomic<bool> m_pastBound{false};
    std::mutex m_boundHeldMutex;
    std::vector<bufferevent*> m_heldForBound;
    // Bytes served past the bound since the last look whose answers are not
    // known yet, a window each; who is read again past it, with the
    // allowance of first answers (loop thread).
    std::atomic<uint64_t> m_grantedSinceLook{0};
    libeventparts::CBoundChooser m_chooser;
    // The hosts served whose answers are not known yet, and the event of the
    // look at them (loop thread).
    std::vector<bufferevent*> m_served;
    event* m_servedLookEvent = nullptr;
    std::atomic<bufferevent*> m_boundTarget{nullptr};
    // The thread that runs the loop (set before any connection exists).
    std::thread::id m_loopThread;
    // Hosts freed since the allocator was last trimmed, and at the last tick.
    uint64_t m_hostsFreedSinceTrim = 0;
    uint64_t m_hostsFreedAtLastTick = 0;
    // Connections to read again and the event that makes the loop do it;
    // the event exists while the loop runs.
    std::mutex m_resumeMutex;
    std::vector<bufferevent*> m_resumes;
    event* m_resumeEvent = nullptr;
    // Runs at the busy level once every busy event ready before it has run;
    // when it was made ready (monotonic nanoseconds, 0 while it is not); when
    // a callback of the busy level last ran, and the light reads since
    // (loop thread).
    event* m_busyTurnEvent = nullptr;
    int64_t m_busyTurnAskedNs = 0;
    int64_t m_busyRanNs = 0;
    int m_lightTurnsSinceBusy = 0;
};
