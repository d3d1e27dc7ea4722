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
//   hosts that hold nothing, one frame at a time, as CBoundChooser
//   (BoundChooser.h) chooses them: at once when a frame comes, at each
//   look, and at the look kServedLook after a frame was served, which
//   reads again the hosts that took their answer.
// - A host is closed for the bound only once it is shown not to take bytes,
//   by the idle rule's evidence: bytes wait in its socket and its kernel
//   acknowledged none for the idle time (20 s), counted from the first byte
//   sent to it when it never did. The count is read from the kernel at the look, so a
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

void boundLookCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onBoundLook(); }

void servedLookCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onServedLook(); }

// How soon after a frame was served past the bound the look at whether its
// answer was taken comes: a reader on the loopback takes an answer within
// it, so readers past the bound go on at about one answer each this often.
const timeval kServedLook{0, 10000};

// Held hosts that never took a byte whose sockets that look asks about, the
// newest connection first.
constexpr size_t kNewHostsAskedBetweenLooks = 64;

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

void libeventparts::CBoundChooser::configure(uint64_t reserveBytes, int64_t idleNs, uint64_t windowBytes)
{
    m_capacity = reserveBytes / 2;
    m_idleNs = std::max<int64_t>(idleNs, 1);
    m_window = std::max<uint64_t>(windowBytes, 1);
    m_level = static_cast<int64_t>(m_capacity);
    m_started = false;
}

void libeventparts::CBoundChooser::refill(int64_t nowNs)
{
    if (!m_started || nowNs < m_refilledNs) {
        m_started = true;
        m_refilledNs = nowNs;
        return;
    }
    // Half the reserve per idle time, to the byte.
    const unsigned __int128 added = static_cast<unsigned __int128>(m_capacity) *
                                    static_cast<uint64_t>(nowNs - m_refilledNs) / static_cast<uint64_t>(m_idleNs);
    if (added == 0) {
        return;
    }
    m_refilledNs = nowNs;
    const __int128 next = static_cast<__int128>(m_level) + static_cast<__int128>(added);
    m_level = static_cast<int64_t>(std::min<__int128>(next, m_capacity));
}

int64_t libeventparts::CBoundChooser::allowance(int64_t nowNs)
{
    refill(nowNs);
    return m_level;
}

bool libeventparts::CBoundChooser::takeFirst(int64_t nowNs)
{
    refill(nowNs);
    if (m_level <= 0) {
        return false;
    }
    m_level -= static_cast<int64_t>(m_window);
    return true;
}

void libeventparts::CBoundChooser::giveBack(uint64_t bytes)
{
    m_level = std::min<int64_t>(static_cast<int64_t>(m_capacity),
                                m_level + static_cast<int64_t>(std::min<uint64_t>(bytes, m_window)));
}

std::vector<size_t> libeventparts::CBoundChooser::choose(std::vector<SBoundCandidate> candidates, uint64_t room,
                                                         int64_t nowNs)
{
    // New hosts first, those that would hold the least of an answer first,
    // then the newest connection; then the others, those held first first.
    std::sort(candidates.begin(), candidates.end(), [](const SBoundCandidate& a, const SBoundCandidate& b) {
        if (a.tookBytes != b.tookBytes) {
            return b.tookBytes;
        }
        if (a.tookBytes) {
            return a.heldNs < b.heldNs;
        }
        return a.takes != b.takes ? a.takes > b.takes : a.connectNs > b.connectNs;
    });
    std::vector<size_t> chosen;
    for (const SBoundCandidate& c : candidates) {
        if (room < m_window) {
            break;
        }
        // The last window of room is kept for hosts whose kernel takes a
        // whole answer: a reader among new hosts that never read finds it.
        const bool holdsPart = !c.tookBytes && c.takes < m_window;
        if ((holdsPart && room < 2 * m_window) || (!c.tookBytes && !takeFirst(nowNs))) {
            continue;
        }
        room -= m_window;
        chosen.push_back(c.id);
    }
    return chosen;
}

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
    m_servedLookEvent = evtimer_new(base, servedLookCallBack, this);
    m_served.clear();
    m_chooser.configure(allHostsReserveBytes(), kShownNotTakingNs, CRequestSource::kAnswerWindowBytes);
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

void CLibevent::noteAnswerMade(tagSTcpClientContext* context, size_t bytes)
{
    // Counted once: its write counts only what goes beyond these.
    context->countedAhead.fetch_add(bytes, std::memory_order_relaxed);
    const uint64_t since = m_writtenSinceLook.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    // Once past the bound, the looks come every kPastBoundLook already.
    if (m_pastBound.load() ||
        m_heldAtLook.load(std::memory_order_relaxed) + since <= m_allHostsMaxBytes.load(std::memory_order_relaxed) ||
        m_boundEvent == nullptr) {
        return;
    }
    // The loop makes answers far faster than looks come: past the bound by
    // what it made since the last look, new frames wait from now, and the
    // look, as the loop's next callback, counts what all hold and reads
    // them again if that is within the bound.
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        m_pastBound = true;
    }
    event_active(m_boundEvent, EV_TIMEOUT, 0);
}

size_t CLibevent::notedAhead(tagSTcpClientContext* context, size_t bytes)
{
    uint64_t ahead = context->countedAhead.load(std::memory_order_relaxed);
    uint64_t taken = 0;
    do {
        taken = std::min<uint64_t>(ahead, bytes);
    } while (!context->countedAhead.compare_exchange_weak(ahead, ahead - taken, std::memory_order_relaxed));
    return static_cast<size_t>(taken);
}

bool CLibevent::shownNotTaking(const tagSTcpClientContext* context, uint64_t acked, int64_t nowNs) const
{
    // Taken since the last look, which the loop may not have made for a
    // while.
    if (acked > context->bytesAckedSeen.load(std::memory_order_relaxed) ||
        peerWindowOf(context->bev) > context->windowSeen.load(std::memory_order_relaxed)) {
        return false;
    }
    // Counted from its last take, or from the first byte sent to it: a host
    // that waited for its first answer was given nothing to take.
    const int64_t taken = context->lastTakeTime.load(std::memory_order_relaxed);
    const int64_t since = taken != 0 ? taken : context->firstSentNs.load(std::memory_order_relaxed);
    return since != 0 && nowNs - since >= kShownNotTakingNs;
}

uint64_t CLibevent::heldSinceLook() const
{
    // What was served since counts a window a frame until its answer is
    // known, not by what was written: a reader takes it as it comes.
    return m_heldAtLook.load(std::memory_order_relaxed) + m_grantedSinceLook.load(std::memory_order_relaxed);
}

bool CLibevent::holdsNothing(const tagSTcpClientContext* context)
{
    return context->source && context->source->windowBytes() == 0 && !context->source->queued() &&
           sendQueueBytes(context->bev) == 0;
}

uint64_t CLibevent::boundRoom(uint64_t held) const
{
    const uint64_t limit = m_allHostsMaxBytes.load(std::memory_order_relaxed) + allHostsReserveBytes();
    return held < limit ? limit - held : 0;
}

void CLibevent::serveOneFrame(tagSTcpClientContext* context, bool first, EBoundTurn turn)
{
    context->boundTurn = turn;
    // It holds nothing: what it held of an earlier first answer is free.
    m_chooser.giveBack(context->firstCharge);
    context->firstCharge = first ? CRequestSource::kAnswerWindowBytes : 0;
    if (!context->answerPending) {
        context->answerPending = true;
        m_served.push_back(context->bev);
    }
    m_grantedSinceLook.fetch_add(CRequestSource::kAnswerWindowBytes, std::memory_order_relaxed);
    if (m_servedLookEvent != nullptr && evtimer_pending(m_servedLookEvent, nullptr) == 0) {
        evtimer_add(m_servedLookEvent, &kServedLook);
    }
}

bool CLibevent::settleServed(tagSTcpClientContext* context, uint64_t held, bool busy, bool atLook)
{
    // Chosen and not read yet, or its answer still in work.
    if (context->boundTurn == EBoundTurn::Granted || busy) {
        return false;
    }
    if (context->firstCharge != 0) {
        const uint64_t kept = std::min(held, context->firstCharge);
        m_chooser.giveBack(context->firstCharge - kept);
        context->firstCharge = kept;
    }
    if (context->answerPending) {
        context->answerPending = false;
        // Its window's estimate gives way to what it holds; a look has
        // counted that already.
        const uint64_t back =
            atLook ? 0 : CRequestSource::kAnswerWindowBytes - std::min<uint64_t>(held, CRequestSource::kAnswerWindowBytes);
        uint64_t granted = m_grantedSinceLook.load(std::memory_order_relaxed);
        while (!m_grantedSinceLook.compare_exchange_weak(granted, granted - std::min(granted, back))) {
        }
    }
    if (context->boundTurn != EBoundTurn::Serving || held != 0) {
        // Its answer waits untaken: its next frame waits for that.
        return false;
    }
    context->boundTurn = context->inHeldList ? EBoundTurn::Held : EBoundTurn::Open;
    return true;
}

void CLibevent::readAgainChosen(std::vector<SBoundCandidate> candidates,
                                const std::vector<tagSTcpClientContext*>& contexts, uint64_t room)
{
    std::vector<bool> firsts(contexts.size(), false);
    for (const SBoundCandidate& c : candidates) {
        firsts[c.id] = !c.tookBytes;
    }
    const std::vector<size_t> chosen = m_chooser.choose(std::move(candidates), room, tcpReadClockNs());
    if (chosen.empty()) {
        return;
    }
    std::vector<bufferevent*> resumed;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        for (const size_t id : chosen) {
            tagSTcpClientContext* c = contexts[id];
            serveOneFrame(c, firsts[id], EBoundTurn::Granted);
            c->inHeldList = false;
            resumed.push_back(c->bev);
        }
        std::erase_if(m_heldForBound, [this](bufferevent* bev) {
            const tagSTcpClientContext* c = getTcpClientContext(bev);
            return c == nullptr || !c->inHeldList;
        });
    }
    for (bufferevent* bev : resumed) {
        resumeReading(bev);
    }
}

std::vector<tagSTcpClientContext*> CLibevent::heldHostsNow()
{
    std::vector<bufferevent*> held;
    {
        std::lock_guard<std::mutex> lock(m_boundHeldMutex);
        held = m_heldForBound;
    }
    std::vector<tagSTcpClientContext*> contexts;
    contexts.reserve(held.size());
    for (bufferevent* bev : held) {
        tagSTcpClientContext* c = getTcpClientContext(bev);
        if (c != nullptr && c->bValid && !c->bClosed && c->heldForBound.load() &&
            c->boundTurn == EBoundTurn::Held) {
            contexts.push_back(c);
        }
    }
    return contexts;
}

void CLibevent::onServedLook()
{
    if (!m_pastBound.load()) {
        return;
    }
    // The hosts served whose answers are not known yet: taken, they may
    // have their next frame.
    std::vector<tagSTcpClientContext*> taken;
    std::erase_if(m_served, [&](bufferevent* bev) {
        tagSTcpClientContext* c = getTcpClientContext(bev);
        if (c == nullptr || !c->answerPending) {
            return true;
        }
        if (!c->bValid || c->bClosed) {
            return false;
        }
        const bool busy = !c->source || c->source->queued();
        const uint64_t held = (c->source ? c->source->windowBytes() : 0) + sendQueueBytes(bev);
        if (settleServed(c, held, busy, false) && c->boundTurn == EBoundTurn::Held) {
            taken.push_back(c);
        }
        return !c->answerPending;
    });
    // With them, the held hosts that never took a byte in the chooser's
    // order: only those that hold nothing in the service are asked about
    // their socket.
    std::vector<tagSTcpClientContext*> held = heldHostsNow();
    std::sort(held.begin(), held.end(), [](const tagSTcpClientContext* a, const tagSTcpClientContext* b) {
        return a->takesAtHold != b->takesAtHold ? a->takesAtHold > b->takesAtHold : a->connectTime > b->connectTime;
    });
    std::vector<tagSTcpClientContext*> contexts;
    std::vector<SBoundCandidate> candidates;
    const auto add = [&](tagSTcpClientContext* c, bool tookBytes) {
        candidates.push_back({contexts.size(), tookBytes, c->takesAtHold, c->connectTime, c->heldNs});
        contexts.push_back(c);
    };
    for (tagSTcpClientContext* c : taken) {
        if (c->heldForBound.load()) {
            add(c, true);
        }
    }
    size_t asked = 0;
    for (tagSTcpClientContext* c : held) {
        if (asked == kNewHostsAskedBetweenLooks) {
            break;
        }
        if (c->source && c->source->windowBytes() == 0 && !c->source->queued() &&
            std::find(taken.begin(), taken.end(), c) == taken.end()) {
            ++asked;
            if (sendQueueBytes(c->bev) == 0 && bytesAckedOf(c->bev) == 0) {
                add(c, false);
            }
        }
    }
    readAgainChosen(std::move(candidates), contexts, boundRoom(heldSinceLook()));
    if (!m_served.empty() && m_servedLookEvent != nullptr) {
        evtimer_add(m_servedLookEvent, &kServedLook);
    }
}

bool CLibevent::holdForBound(tagSTcpClientContext* context)
{
    if (!m_pastBound.load() || context->bev == m_boundTarget.load(std::memory_order_relaxed)) {
        context->boundTurn = EBoundTurn::Open;
        return false;
    }
    if (context->boundTurn == EBoundTurn::Granted) {
        context->boundTurn = EBoundTurn::Serving;
        return false;
    }
    // A host that holds nothing is served at once while the reserve has
    // room, as a look would choose it: one that never took a byte only
    // while the allowance lasts and when its kernel takes a whole window
    // (it sorts first); others wait for the look's order.
    const uint64_t window = CRequestSource::kAnswerWindowBytes;
    if (context->boundTurn != EBoundTurn::Serving && holdsNothing(context) && boundRoom(heldSinceLook()) >= window) {
        const bool first = bytesAckedOf(context->bev) == 0;
        if (!first || (peerWindowOf(context->bev) >= window && m_chooser.takeFirst(tcpReadClockNs()))) {
            serveOneFrame(context, first, EBoundTurn::Serving);
            return false;
        }
    }
    // Under the lock that the release takes: a release after this finds it.
    std::lock_guard<std::mutex> lock(m_boundHeldMutex);
    if (!m_pastBound.load()) {
        return false;
    }
    context->heldForBound = true;
    context->readPaused = true;
    if (context->boundTurn == EBoundTurn::Open) {
        context->boundTurn = EBoundTurn::Held;
    }
    if (!context->inHeldList) {
        context->inHeldList = true;
        context->heldNs = tcpReadClockNs();
        context->takesAtHold = std::min<uint64_t>(peerWindowOf(context->bev), window);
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

void CLibevent::chooseAtLook(const std::vector<SHostHeld>& hosts, uint64_t total)
{
    // Hosts served from the reserve whose answer is now known: what each
    // holds of it counts from here on, and one that took it may be chosen.
    for (const SHostHeld& h : hosts) {
        if (h.context->boundTurn == EBoundTurn::Serving || h.context->firstCharge != 0 || h.context->answerPending) {
            settleServed(h.context, h.held(), !h.context->source || h.context->source->queued(), true);
        }
    }
    std::erase_if(m_served, [this](bufferevent* bev) {
        const tagSTcpClientContext* c = getTcpClientContext(bev);
        return c == nullptr || !c->answerPending;
    });
    if (total <= m_allHostsMaxBytes.load(std::memory_order_relaxed)) {
        return;
    }
    std::unordered_map<bufferevent*, const SHostHeld*> byBev;
    byBev.reserve(hosts.size());
    for (const SHostHeld& h : hosts) {
        byBev.emplace(h.context->bev, &h);
    }
    std::vector<tagSTcpClientContext*> contexts;
    std::vector<SBoundCandidate> candidates;
    for (tagSTcpClientContext* c : heldHostsNow()) {
        const auto it = byBev.find(c->bev);
        if (it != byBev.end() && it->second->held() == 0 && c->source && !c->source->queued()) {
            candidates.push_back({contexts.size(), it->second->acked != 0, c->takesAtHold, c->connectTime, c->heldNs});
            contexts.push_back(c);
        }
    }
    readAgainChosen(std::move(candidates), contexts, boundRoom(total));
}

void CLibevent::onBoundLook()
{
    if (m_chooser.capacity() != allHostsReserveBytes() / 2) {
        m_chooser.configure(allHostsReserveBytes(), kShownNotTakingNs, CRequestSource::kAnswerWindowBytes);
    }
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
    if (onLoop) {
        // Held hosts that hold nothing are served from the reserve while
        // it has room.
        chooseAtLook(hosts, total);
    }
    if (!past && m_pastBound.load()) {
        releaseBoundHolds();
    } else if (past) {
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
