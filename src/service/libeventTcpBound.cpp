// What bounds all hosts together: the bytes of answers that wait for them in
// the service (their answer windows) and in their sockets' send queues.
//
// - boundAllHosts adds them up once a second (the purge timer), every
//   kPastBoundLook while they are past BEXON_TCP_ALL_HOSTS_MAX_BYTES, and
//   on the writer's thread as soon as what was held at the last look and
//   what was written since may pass it (noteWritten; at most one look at a
//   time, 20 ms apart from writers): the loop thread may be busy for a
//   while, the writers go on.
// - Past the bound no new answer is made: a connection's reading is held at
//   its next frame or heartbeat (holdForBound), as a full answer window
//   holds it, and its requests stay unread, until a look finds the total
//   within the bound; then every held connection is read again, in the
//   order they were held (each is listed once). Served still are the
//   notifications' target, and, from a reserve of half the bound past it,
//   a host that holds nothing, one frame at a time: its next frame once
//   the answer was taken (the reserve's look, 10 ms after a frame was
//   given, reads again those that took theirs, in turn). A host whose
//   kernel never took a byte (a new host) is so served only while first
//   answers are allowed: at most kFirstAnswersAtOnce not seen taken, one
//   more every so often, so that hosts that never read use up the reserve
//   in no less than twice the idle time, by which the idle rule has closed
//   them. The looks read held hosts again while the reserve has room: new
//   hosts first, the newest connection first, then readers in the order
//   they were held, so that a newcomer waits for no reader's stream.
// - A host is closed for the bound only once it is shown not to take bytes,
//   by the idle rule's evidence: bytes wait in its socket and its kernel
//   acknowledged none for the idle time (20 s), counted from its connect
//   when it never did. The count is read from the kernel at the look, so a
//   look after the loop was busy still sees every take. Readers' kernels
//   take in steps (some 2.5 s apart at 50 KB/s, up to 15 s for a host that
//   reads 1 MB bursts), well inside it. Those hosts are closed, the one
//   that holds the most first, the notifications' target last, until the
//   rest fit. Only the loop thread closes them, so that each close's line
//   counts every byte of requests not read, those the loop holds of a cut
//   frame too; what waits in the host's output is dropped and its
//   connection reset at once (connect to AF_UNSPEC), so the kernel frees
//   its queue without waiting for the loop to free the connection.
// - Once hosts have been freed and a second passed without more, what the
//   allocator keeps of them goes back to the system.
#include "service/libevent.h"

#include <malloc.h>
#include <sys/socket.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "service/libeventParts.h"

using namespace libeventparts;

namespace {

// The notifications go to the first valid connection of this source.
constexpr tagEInterfaceSource kNotificationSource = 255;

// Looks from the writers come at least this far apart.
constexpr int64_t kLookGapNs = 20'000'000;

int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// While past the bound, the loop looks this often: held connections are
// read again soon after the total falls.
const timeval kPastBoundLook{0, 100000};

// A host shown not to take bytes took none for this long: the idle time.
constexpr int64_t kShownNotTakingNs = int64_t{CLibevent::kHeartbeatTimeoutSec} * 1000000000;

// Hosts freed since the allocator was last trimmed before a trim is worth it.
constexpr uint64_t kTrimAfterHosts = 16;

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

void boundLookCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onBoundLook(); }

void reserveLookCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onReserveLook(); }

// How soon after the reserve served a frame the look at whether its answer
// was taken comes.
const timeval kReserveLook{0, 10000};

// A first answer not taken this long after it was given: its host may
// never read (a reader on the loopback takes one in a few milliseconds).
constexpr int64_t kFirstAnswerStuckNs = 250'000'000;

// Held hosts that never took a byte whose sockets the reserve's look asks,
// the newest connection first.
constexpr size_t kFirstAnswerCandidates = 64;

// Hosts by their accept, the newest first.
void newestConnectionFirst(std::vector<tagSTcpClientContext*>& hosts)
{
    std::sort(hosts.begin(), hosts.end(), [](const tagSTcpClientContext* a, const tagSTcpClientContext* b) {
        return a->connectTime > b->connectTime;
    });
}

// Resets the connection now: the kernel drops what waits in its queue; the
// descriptor stays until the connection is freed.
void resetNow(int fd)
{
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    ::connect(fd, &none, sizeof(none));
}

}  // namespace

bool libeventparts::CFirstAnswers::take(int64_t nowNs, int64_t everyNs, bool again)
{
    if (m_addedNs == 0) {
        m_addedNs = nowNs;
    }
    if (nowNs - m_addedNs >= everyNs) {
        const int64_t added = (nowNs - m_addedNs) / std::max<int64_t>(everyNs, 1);
        m_allowed = static_cast<int>(std::min<int64_t>(kAtOnce, m_allowed + added));
        m_addedNs += added * everyNs;
    }
    if (again && m_again > 0) {
        --m_again;
        return true;
    }
    if (m_allowed <= 0 || (m_given && nowNs - m_lastGivenNs < kGapNs)) {
        return false;
    }
    --m_allowed;
    m_given = true;
    m_lastGivenNs = nowNs;
    return true;
}

void libeventparts::CFirstAnswers::taken(int count)
{
    // Each was freed by a take, so however many wait, no more are out than
    // the cap and the rate gave.
    m_again = std::max(0, std::min(kAtOnce, m_again + count));
}

void libeventparts::CFirstAnswers::reset() { *this = CFirstAnswers(); }

size_t CLibevent::allHostsMaxBytesSetting(const char* text)
{
    // At least one largest answer frame must fit.
    return static_cast<size_t>(CConfigure::byteCountSetting("BEXON_TCP_ALL_HOSTS_MAX_BYTES", text,
                                                            kDefaultAllHostsMaxBytes, tcppacking::kRcvBufferSize,
                                                            1ull << 40));
}

size_t CLibevent::sendBufferSetting(const char* text)
{
    // The kernel keeps at least some 4.5 KiB and at most net.core.wmem_max.
    return static_cast<size_t>(CConfigure::byteCountSetting("BEXON_TCP_SEND_BUFFER_BYTES", text,
                                                            kSocketSendBufferBytes, 4096, 64ull << 20));
}

void CLibevent::setAllHostsMaxBytes(size_t bytes)
{
    m_allHostsMaxBytes.store(bytes, std::memory_order_relaxed);
    if (m_baseRunning.load() != nullptr && m_boundEvent != nullptr) {
        event_active(m_boundEvent, EV_TIMEOUT, 0);
    }
}

void CLibevent::createBoundLook(event_base* base)
{
    m_loopThread = std::this_thread::get_id();
    m_allHostsMaxBytes = allHostsMaxBytesSetting(std::getenv("BEXON_TCP_ALL_HOSTS_MAX_BYTES"));
    m_sendBufferBytes = sendBufferSetting(std::getenv("BEXON_TCP_SEND_BUFFER_BYTES"));
    m_boundEvent = evtimer_new(base, boundLookCallBack, this);
    m_reserveLookEvent = evtimer_new(base, reserveLookCallBack, this);
    m_reserveServed.clear();
    m_firstAnswers.reset();
    m_stuckConnectNs = INT64_MIN;
}

void CLibevent::noteWritten(size_t bytes)
{
    const uint64_t since = m_writtenSinceLook.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (m_heldAtLook.load(std::memory_order_relaxed) + since <= m_allHostsMaxBytes.load(std::memory_order_relaxed) ||
        monotonicNs() - m_lastLookNs.load(std::memory_order_relaxed) < kLookGapNs) {
        return;
    }
    // Connections are freed only on the loop thread while no sender holds
    // m_sendLock, which senders hold around this call (or on the loop
    // thread itself).
    boundAllHosts();
}

void CLibevent::noteAnswerMade(size_t bytes)
{
    const uint64_t since = m_writtenSinceLook.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    // Once past the bound, the looks come every kPastBoundLook already.
    if (m_pastBound.load() ||
        m_heldAtLook.load(std::memory_order_relaxed) + since <= m_allHostsMaxBytes.load(std::memory_order_relaxed) ||
        m_boundEvent == nullptr) {
        return;
    }
    // The loop makes answers far faster than looks come: past the bound by
    // what it made since the last look, new frames wait from now, and the
    // look, at most kLookGapNs after the last, counts what all hold and
    // reads them again if that is within the bound.
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        m_pastBound = true;
    }
    const int64_t sinceLook = monotonicNs() - m_lastLookNs.load(std::memory_order_relaxed);
    if (sinceLook >= kLookGapNs) {
        event_active(m_boundEvent, EV_TIMEOUT, 0);
    } else if (evtimer_pending(m_boundEvent, nullptr) == 0) {
        const int64_t restUs = (kLookGapNs - sinceLook) / 1000 + 1;
        const timeval rest{static_cast<time_t>(restUs / 1000000), static_cast<suseconds_t>(restUs % 1000000)};
        evtimer_add(m_boundEvent, &rest);
    }
}

bool CLibevent::shownNotTaking(const tagSTcpClientContext* context, uint64_t acked, int64_t nowNs) const
{
    // Taken since the last look, which the loop may not have made for a
    // while.
    if (acked > context->bytesAckedSeen.load(std::memory_order_relaxed)) {
        return false;
    }
    const int64_t taken = context->lastTakeTime.load(std::memory_order_relaxed);
    return nowNs - (taken != 0 ? taken : context->connectTime) >= kShownNotTakingNs;
}

uint64_t CLibevent::heldSinceLook() const
{
    // What the reserve served since is counted by its estimates, not by
    // what was written: a reader takes it as it comes.
    return m_heldAtLook.load(std::memory_order_relaxed) + m_grantedSinceLook.load(std::memory_order_relaxed);
}

bool CLibevent::takeFirstAnswerLocked(const tagSTcpClientContext* context)
{
    // One more allowed every so often: if every host given one never
    // reads, the reserve lasts twice the idle time, after which the idle
    // rule closes them.
    const uint64_t reserve = std::max<uint64_t>(allHostsReserveBytes(), 1);
    const int64_t everyNs = static_cast<int64_t>(
        std::min<uint64_t>(2 * kShownNotTakingNs * CRequestSource::kAnswerWindowBytes / reserve, kShownNotTakingNs));
    // Those that readers freed go again to hosts newer than any that did not
    // take theirs: hosts held since before, which never read, would keep
    // them until the idle rule closes them, and a newcomer found none.
    if (!m_firstAnswers.take(tcpReadClockNs(), everyNs, context->connectTime > m_stuckConnectNs)) {
        return false;
    }
    m_grantedSinceLook.fetch_add(CRequestSource::kAnswerWindowBytes, std::memory_order_relaxed);
    return true;
}

bool CLibevent::holdsNothing(const tagSTcpClientContext* context)
{
    return context->source && context->source->windowBytes() == 0 && !context->source->queued() &&
           sendQueueBytes(context->bev) == 0;
}

bool CLibevent::servedFromReserve(tagSTcpClientContext* context)
{
    // One frame at a time: the next once its answer was taken.
    if (context->reserveFrame || !holdsNothing(context)) {
        return false;
    }
    const uint64_t limit = m_allHostsMaxBytes.load(std::memory_order_relaxed) + allHostsReserveBytes();
    if (heldSinceLook() > limit) {
        return false;
    }
    const bool first = bytesAckedOf(context->bev) == 0;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        if (first && !context->firstTicket && !takeFirstAnswerLocked(context)) {
            return false;
        }
        if (!first) {
            m_grantedSinceLook.fetch_add(CRequestSource::kAnswerWindowBytes, std::memory_order_relaxed);
        }
    }
    context->firstTicket = false;
    context->firstGrant = first;
    context->firstGivenNs = first ? tcpReadClockNs() : 0;
    context->reserveFrame = true;
    m_reserveServed.push_back(context->bev);
    if (m_reserveLookEvent != nullptr && evtimer_pending(m_reserveLookEvent, nullptr) == 0) {
        evtimer_add(m_reserveLookEvent, &kReserveLook);
    }
    return true;
}

void CLibevent::onReserveLook()
{
    if (!m_pastBound.load()) {
        for (bufferevent* bev : m_reserveServed) {
            if (tagSTcpClientContext* c = getTcpClientContext(bev)) {
                c->reserveFrame = false;
                c->firstGrant = false;
            }
        }
        m_reserveServed.clear();
        return;
    }
    const uint64_t limit = m_allHostsMaxBytes.load(std::memory_order_relaxed) + allHostsReserveBytes();
    // Taken: the host may have its next frame, and a first answer it held
    // is free again.
    std::vector<tagSTcpClientContext*> taken;
    int firstsTaken = 0;
    const int64_t lookNs = tcpReadClockNs();
    // The newest of the hosts whose first answer waits untaken now: one
    // taken late no longer counts.
    m_stuckConnectNs = INT64_MIN;
    std::erase_if(m_reserveServed, [&](bufferevent* bev) {
        tagSTcpClientContext* c = getTcpClientContext(bev);
        if (c == nullptr || !c->bValid || c->bClosed || !c->reserveFrame) {
            return true;
        }
        if (!holdsNothing(c) || bytesAckedOf(bev) == 0) {
            if (c->firstGrant && lookNs - c->firstGivenNs >= kFirstAnswerStuckNs) {
                m_stuckConnectNs = std::max(m_stuckConnectNs, c->connectTime);
            }
            return false;
        }
        c->reserveFrame = false;
        // Taken: its estimate leaves what the reserve holds.
        uint64_t granted = m_grantedSinceLook.load(std::memory_order_relaxed);
        while (!m_grantedSinceLook.compare_exchange_weak(
            granted, granted - std::min<uint64_t>(granted, CRequestSource::kAnswerWindowBytes))) {
        }
        firstsTaken += c->firstGrant ? 1 : 0;
        c->firstGrant = false;
        taken.push_back(c);
        return true;
    });
    // Held hosts that never took a byte, the newest connection first (hosts
    // held again go to the end of the list, so its order is no age), looked
    // at without the lock that reads take under their connection's. Only
    // those that hold nothing in the service are asked about their socket.
    std::vector<bufferevent*> heldNow;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        heldNow = m_heldForBound;
    }
    std::vector<tagSTcpClientContext*> maybe;
    for (bufferevent* bev : heldNow) {
        tagSTcpClientContext* c = getTcpClientContext(bev);
        if (c != nullptr && c->heldForBound.load() && !c->reserveFrame && !c->firstTicket && c->source &&
            c->source->windowBytes() == 0 && !c->source->queued()) {
            maybe.push_back(c);
        }
    }
    newestConnectionFirst(maybe);
    std::vector<tagSTcpClientContext*> firsts;
    for (size_t looked = 0; looked < maybe.size() && looked < kFirstAnswerCandidates; ++looked) {
        tagSTcpClientContext* c = maybe[looked];
        if (sendQueueBytes(c->bev) == 0 && bytesAckedOf(c->bev) == 0) {
            firsts.push_back(c);
        }
    }
    std::vector<tagSTcpClientContext*> given;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        m_firstAnswers.taken(firstsTaken);
        const uint64_t held = heldSinceLook();
        uint64_t room = held < limit ? limit - held : 0;
        // New hosts first, while first answers are allowed (a first answer
        // adds its estimate): a reader streaming its answers waits a look
        // at most, a newcomer would wait for every stream to end.
        for (tagSTcpClientContext* c : firsts) {
            if (room < CRequestSource::kAnswerWindowBytes) {
                break;
            }
            if (!c->inHeldList) {
                continue;
            }
            if (!takeFirstAnswerLocked(c)) {
                break;
            }
            room -= CRequestSource::kAnswerWindowBytes;
            c->firstTicket = true;
            given.push_back(c);
        }
        // Then readers in turn: those held first go first.
        for (bufferevent* bev : m_heldForBound) {
            if (room < CRequestSource::kAnswerWindowBytes) {
                break;
            }
            const auto it = std::find_if(taken.begin(), taken.end(),
                                         [bev](const tagSTcpClientContext* c) { return c->bev == bev; });
            if (it != taken.end() && (*it)->heldForBound.load()) {
                room -= CRequestSource::kAnswerWindowBytes;
                m_grantedSinceLook.fetch_add(CRequestSource::kAnswerWindowBytes, std::memory_order_relaxed);
                given.push_back(*it);
            }
        }
        for (tagSTcpClientContext* c : given) {
            c->inHeldList = false;
        }
        std::erase_if(m_heldForBound, [&given](bufferevent* bev) {
            return std::any_of(given.begin(), given.end(), [bev](const tagSTcpClientContext* c) { return c->bev == bev; });
        });
    }
    std::vector<bufferevent*> resumed;
    for (const tagSTcpClientContext* c : given) {
        resumed.push_back(c->bev);
    }
    for (bufferevent* bev : resumed) {
        resumeReading(bev);
    }
    if (!m_reserveServed.empty() && m_reserveLookEvent != nullptr) {
        evtimer_add(m_reserveLookEvent, &kReserveLook);
    }
}

bool CLibevent::holdForBound(tagSTcpClientContext* context)
{
    if (!m_pastBound.load() || context->bev == m_boundTarget.load(std::memory_order_relaxed)) {
        return false;
    }
    if (servedFromReserve(context)) {
        return false;
    }
    // Under the lock that the release takes: a release after this finds it.
    std::lock_guard<std::mutex> lock(m_boundHeldMutex);
    if (!m_pastBound.load()) {
        return false;
    }
    context->heldForBound = true;
    context->readPaused = true;
    if (!context->inHeldList) {
        context->inHeldList = true;
        m_heldForBound.push_back(context->bev);
    }
    return true;
}

size_t CLibevent::heldForBoundCount()
{
    std::lock_guard<std::mutex> lock(m_boundHeldMutex);
    return m_heldForBound.size();
}

void CLibevent::releaseBoundHolds()
{
    std::vector<bufferevent*> held;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        m_pastBound = false;
        held.swap(m_heldForBound);
        // Only the loop thread frees contexts, and it takes this lock to
        // take one out of the list: those listed live.
        for (bufferevent* bev : held) {
            if (tagSTcpClientContext* context = getTcpClientContext(bev)) {
                context->inHeldList = false;
            }
        }
    }
    // Read again in turn, in the order they were held. The first reads may
    // pass the bound again, and those not read yet wait again.
    for (bufferevent* bev : held) {
        resumeReading(bev);
    }
}

void CLibevent::releaseIntoReserve(const std::unordered_map<bufferevent*, SBoundRank>& hosts, uint64_t room)
{
    std::vector<bufferevent*> resumed;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        std::vector<tagSTcpClientContext*> readers;
        std::vector<tagSTcpClientContext*> firsts;
        std::vector<bufferevent*> kept;
        kept.reserve(m_heldForBound.size());
        for (bufferevent* bev : m_heldForBound) {
            const auto it = hosts.find(bev);
            if (it == hosts.end()) {
                // Gone or closed: nothing more is read from it.
                if (tagSTcpClientContext* context = getTcpClientContext(bev)) {
                    context->inHeldList = false;
                }
                continue;
            }
            tagSTcpClientContext* context = it->second.context;
            if (!context->heldForBound.load()) {
                // Read again meanwhile for another reason.
                context->inHeldList = false;
                continue;
            }
            if (it->second.holdsNothing && !context->reserveFrame) {
                (it->second.tookBytes ? readers : firsts).push_back(context);
            }
            kept.push_back(bev);
        }
        std::vector<tagSTcpClientContext*> given;
        // Hosts that never took a byte first, the newest connection first,
        // one frame each, while first answers are allowed.
        newestConnectionFirst(firsts);
        for (tagSTcpClientContext* c : firsts) {
            if (room < CRequestSource::kAnswerWindowBytes || (!c->firstTicket && !takeFirstAnswerLocked(c))) {
                break;
            }
            room -= CRequestSource::kAnswerWindowBytes;
            c->firstTicket = true;
            given.push_back(c);
        }
        // Then readers that took all they were sent, in turn.
        for (tagSTcpClientContext* c : readers) {
            if (room < CRequestSource::kAnswerWindowBytes) {
                break;
            }
            room -= CRequestSource::kAnswerWindowBytes;
            given.push_back(c);
        }
        for (tagSTcpClientContext* c : given) {
            c->inHeldList = false;
            resumed.push_back(c->bev);
        }
        if (!given.empty()) {
            std::erase_if(kept, [&given](bufferevent* bev) {
                return std::any_of(given.begin(), given.end(),
                                   [bev](const tagSTcpClientContext* c) { return c->bev == bev; });
            });
        }
        m_heldForBound.swap(kept);
    }
    for (bufferevent* bev : resumed) {
        resumeReading(bev);
    }
}

void CLibevent::onBoundLook()
{
    boundAllHosts();
    closedForBound();
}

void CLibevent::closedForBound()
{
    if (!m_closedForBound.exchange(false)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retireLocked(false, true);
    }
    reapClients();
    pauseDetectRcvCardThread();
    exitMiravo(false);
}

size_t CLibevent::boundAllHosts()
{
    // One look at a time; the next one is asked for by later writes.
    if (m_looking.exchange(true)) {
        return 0;
    }
    m_lastLookNs.store(monotonicNs(), std::memory_order_relaxed);
    m_writtenSinceLook.store(0, std::memory_order_relaxed);
    const bool onLoop = std::this_thread::get_id() == m_loopThread;
    const int64_t nowNs = tcpReadClockNs();
    // Only the loop thread frees contexts: those taken here live through
    // this call.
    std::vector<SHostHeld> hosts;
    bufferevent* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hosts.reserve(m_tcpClientsContext.size());
        // As getTcpClientContextBev finds it.
        target = oldestOfSourceLocked(kNotificationSource);
        for (const auto& [bev, context] : m_tcpClientsContext) {
            if (context->bValid && !context->bClosed) {
                hosts.push_back({context});
            }
        }
    }
    m_boundTarget.store(target, std::memory_order_relaxed);
    uint64_t total = 0;
    bool anyNotTaking = false;
    for (SHostHeld& h : hosts) {
        if (h.context->source) {
            h.queued = h.context->source->windowBytes();
        } else {
            CBevLock bevLock(h.context->bev);
            h.queued = evbuffer_get_length(bufferevent_get_output(h.context->bev));
        }
        h.inSocket = sendQueueBytes(h.context->bev);
        h.acked = bytesAckedOf(h.context->bev);
        h.notTaking = h.inSocket != 0 && shownNotTaking(h.context, h.acked, nowNs);
        h.desktop = h.context->bev == target;
        anyNotTaking = anyNotTaking || h.notTaking;
        total += h.held();
    }
    const uint64_t bound = m_allHostsMaxBytes.load(std::memory_order_relaxed);
    size_t closed = 0;
    if (total > bound && onLoop && anyNotTaking) {
        std::sort(hosts.begin(), hosts.end(), [](const SHostHeld& a, const SHostHeld& b) {
            if (a.desktop != b.desktop) {
                return b.desktop;
            }
            return a.held() > b.held();
        });
        for (const SHostHeld& h : hosts) {
            if (total <= bound) {
                break;
            }
            if (!h.notTaking) {
                continue;
            }
            // On the loop thread: the bytes it holds of a cut frame count.
            const uint64_t unread = requestBytesNotRead(h.context, true);
            const int64_t taken = h.context->lastTakeTime.load(std::memory_order_relaxed);
            const std::string took =
                std::max(h.acked, h.context->bytesAckedSeen.load(std::memory_order_relaxed)) == 0 || taken == 0
                    ? std::string("took no byte")
                    : fmt::format("took its last byte at least {} s ago", (nowNs - taken) / 1000000000);
            spdlog::error("tcp-lif connection {} holds {} bytes of answers not taken ({} queued, {} in its socket), "
                          "{}, with {} bytes for all hosts past their bound of {}: {} bytes of requests not read; "
                          "connection closed",
                          h.context->toString(), h.held(), h.queued, h.inSocket, took, total, bound, unread);
            if (h.context->source) {
                h.context->source->noteCloseWhy("bound");
            }
            disableContext(h.context->bev, true);
            {
                CBevLock bevLock(h.context->bev);
                bufferevent_disable(h.context->bev, EV_READ | EV_WRITE);
                evbuffer* output = bufferevent_get_output(h.context->bev);
                evbuffer_drain(output, evbuffer_get_length(output));
                resetNow(bufferevent_getfd(h.context->bev));
            }
            total -= h.held();
            ++closed;
        }
    }
    m_heldAtLook.store(total, std::memory_order_relaxed);
    m_grantedSinceLook.store(0, std::memory_order_relaxed);
    m_closedForBound = m_closedForBound || closed != 0;
    const bool past = total > bound;
    if (!past && m_pastBound.load()) {
        releaseBoundHolds();
    } else if (past) {
        if (onLoop) {
            // Held hosts that hold nothing now are served from the
            // reserve, while it has room.
            const uint64_t limit = bound + allHostsReserveBytes();
            std::unordered_map<bufferevent*, SBoundRank> ranks;
            ranks.reserve(hosts.size());
            for (const SHostHeld& h : hosts) {
                if (!h.context->bClosed && h.context->bValid) {
                    const bool nothing =
                        h.held() == 0 && !(h.context->source && h.context->source->queued());
                    ranks.emplace(h.context->bev, SBoundRank{h.context, nothing, h.acked != 0});
                }
            }
            releaseIntoReserve(ranks, total < limit ? limit - total : 0);
        }
        const bool wasPast = m_pastBound.exchange(true);
        if (m_boundEvent != nullptr) {
            if (onLoop) {
                // Looked at again soon, to read the held ones again.
                evtimer_add(m_boundEvent, &kPastBoundLook);
            } else if (anyNotTaking || !wasPast) {
                // The closes and their lines are the loop's, and so are the
                // looks while past the bound.
                event_active(m_boundEvent, EV_TIMEOUT, 0);
            }
        }
    }
    m_looking = false;
    return closed;
}

void CLibevent::giveBackFreed()
{
    // Trimmed once the frees have stopped for a tick, or when many came.
    const uint64_t freed = m_hostsFreedSinceTrim;
    const bool calm = freed == m_hostsFreedAtLastTick;
    m_hostsFreedAtLastTick = freed;
    if (freed >= kTrimAfterHosts && (calm || freed >= 64 * kTrimAfterHosts)) {
        ::malloc_trim(0);
        m_hostsFreedSinceTrim = 0;
        m_hostsFreedAtLastTick = 0;
    }
}
