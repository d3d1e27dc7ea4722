// The TCP server's listener, its table of connections and their read side:
// accepting, cutting each connection's stream into frames for the intake,
// pausing and resuming reading, and purging dead connections. How bytes
// leave for a host, and when it counts as idle, is in libeventTcpWrite.cpp.
#include "service/libevent.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <spdlog/spdlog.h>

#include "core/AsyncLog.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "service/ThreadManager.h"
#include "core/configure.h"
#include "service/UdpServer.h"
#include "service/libeventParts.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"

using namespace libeventparts;

namespace {

void tcpServerListenerCallback(evconnlistener*, evutil_socket_t fd, sockaddr* peer, int, void* arg)
{
    sockaddr_in in{};
    if (peer != nullptr) {
        std::memcpy(&in, peer, sizeof(in));
    }
    static_cast<CLibevent*>(arg)->onNewConnection(fd, &in);
}

void tcpReadCallBack(bufferevent* bev, void* arg)
{
    CLibevent::getInstance()->onTcpRead(bev, static_cast<tagSTcpClientContext*>(arg));
}

void tcpEventCallBack(bufferevent* bev, short events, void* arg)
{
    if (auto* context = static_cast<tagSTcpClientContext*>(arg); context != nullptr && context->source) {
        const bool reset = (events & BEV_EVENT_ERROR) != 0 && EVUTIL_SOCKET_ERROR() == ECONNRESET;
        context->source->noteCloseWhy((events & BEV_EVENT_EOF) != 0 ? "peer closed" : reset ? "peer reset" : "error");
    }
    CLibevent::getInstance()->onTcpEvent(bev);
}

void tcpListenerErrorCallBack(evconnlistener*, void* arg)
{
    static_cast<CLibevent*>(arg)->onAcceptError(EVUTIL_SOCKET_ERROR());
}

int64_t steadyNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t monotonicMs() { return steadyNs() / 1000000; }

// Connections a turn of the resume event reads again.
constexpr size_t kResumesPerTurn = 8;

// How long accepting rests after a failed accept.
const timeval kAcceptPause{0, 200000};

} // namespace

// ---- TCP server ------------------------------------------------------------

std::string tagSTcpClientContext::toString() const { return "ip: " + ip + " port: " + std::to_string(port); }

void CLibevent::createTcp(uint16_t port, event_base* base)
{
    uint32_t current = port;
    for (;;) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(current));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listener = evconnlistener_new_bind(base, tcpServerListenerCallback, this,
                                             LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, 20,
                                             reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        if (m_listener != nullptr) {
            break;
        }
        if (current >= 65535) {
            spdlog::error("{}/{} no free tcp port from {} to 65535", m_className, "createTcp", port);
            std::exit(1);
        }
        ++current;
    }
    m_tcpPort = static_cast<int32_t>(current);
    evconnlistener_set_error_cb(m_listener, tcpListenerErrorCallBack);

    CDeviceSimulator::getInstance()->m_helper.getBasicData()->SetBoundTcpPort(static_cast<uint16_t>(m_tcpPort));

    // Log lines handed in before this one come first on the console too.
    CAsyncLog::flush();
    std::cout << "tcp port = " << m_tcpPort << std::endl;

    m_signalEvent = evsignal_new(base, SIGINT, signalCallBack, base);
    if (m_signalEvent == nullptr || event_add(m_signalEvent, nullptr) < 0) {
        spdlog::info("Could not create/add a signal event!\n");
        std::exit(1);
    }
    if (g_earlyInterrupt != 0) {
        g_earlyInterrupt = 0;
        event_active(m_signalEvent, EV_SIGNAL, 1);
    }
}

void CLibevent::destroyTcp()
{
    if (m_listener != nullptr) {
        evconnlistener_free(m_listener);
        m_listener = nullptr;
    }
    if (m_signalEvent != nullptr) {
        event_free(m_signalEvent);
        m_signalEvent = nullptr;
    }
    clearTcpClientContext();
}

void CLibevent::onNewConnection(int fd, const void* peerAddr)
{
    removeTcpClientContextNoExist();
    sockaddr_in peer{};
    std::memcpy(&peer, peerAddr, sizeof(peer));
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof(ip));
    const uint16_t port = ntohs(peer.sin_port);
    spdlog::debug("tcp-lif {} ip {} port {}", "tcpServerListenerCallback", ip, port);

    int rcvBuf = 262144;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvBuf, sizeof(rcvBuf));

    bufferevent* bev = bufferevent_socket_new(m_base, fd, BEV_OPT_CLOSE_ON_FREE | BEV_OPT_THREADSAFE);
    if (bev == nullptr) {
        // Only this connection is lost; the server keeps serving.
        spdlog::error("Error constructing bufferevent!");
        evutil_closesocket(fd);
        return;
    }

    auto* context = new tagSTcpClientContext;
    context->interfaceSource = 0xFF;
    context->pRcvEnd = context->rcvBuffer;
    context->bev = bev;
    context->ip = ip;
    context->port = port;
    context->bValid = true;
    context->lastRcvTime = tcpReadClockNs();
    context->connectTime = context->lastRcvTime.load();
    context->source = requestsources::openConnection(bev);
    context->source->noteOpened(context->ip + ":" + std::to_string(port));

    armWriteSide(fd, context);

    bufferevent_priority_set(bev, kBusyPriority);
    bufferevent_setcb(bev, tcpReadCallBack, nullptr, tcpEventCallBack, context);
    bufferevent_set_max_single_read(bev, tcppacking::kMaxFrame);
    bufferevent_enable(bev, EV_WRITE | EV_READ);

    addTcpClientContext(context);
    pauseDetectRcvCardThread();
    exitMiravo(false);
}

void CLibevent::addTcpClientContext(tagSTcpClientContext* context)
{
    spdlog::info("CLibevent::addTcpClientContext bev addr:{}, context addr:{}",
                 reinterpret_cast<uintptr_t>(context->bev), reinterpret_cast<uintptr_t>(context));
    bool limit = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        context->acceptOrder = ++m_acceptCount;
        m_tcpClientsContext[context->bev] = context;
        if (m_tcpClientsContext.size() > kClientLimit) {
            retireLocked(false);
            limit = true;
        }
    }
    if (limit) {
        scheduleReap();
        spdlog::error("The connection has reached the upper limit");
    }
}

namespace {

bool debugOn() { return spdlog::default_logger_raw()->should_log(spdlog::level::debug); }

// Hands what the cutter finds to the connection and the intake. Heartbeat
// answers, and their dots on standard output, are gathered and written
// together: when the read is done, or before a frame that follows them in
// the stream goes to the intake.
class CTcpPackingSink : public tcppacking::IPackingSink {
public:
    static constexpr size_t kBatch = 512;

    CTcpPackingSink(CLibevent* owner, tagSTcpClientContext* context, bool debug)
        : m_owner(owner), m_bev(context->bev), m_context(context), m_debug(debug)
    {
    }
    ~CTcpPackingSink() override { flush(); }
    CTcpPackingSink(const CTcpPackingSink&) = delete;
    CTcpPackingSink& operator=(const CTcpPackingSink&) = delete;

    void onHeartbeat() override
    {
        if (m_debug) {
            spdlog::debug("{} heartbeat enter", "tcpReadCallBack");
        }
        if (m_context->source) {
            m_context->source->markSeen();
            // Its answers fill their window: no more answers are queued for
            // it, the heartbeat waits until it has room.
            if (m_context->source->windowFull() && holdForRoom()) {
                return;
            }
        }
        // All hosts hold more than their bound: it waits until they hold less.
        if (m_owner->holdForBound(m_context)) {
            return;
        }
        if (++m_pending == kBatch) {
            flush();
        }
        if (m_debug) {
            spdlog::debug("{} heartbeat exit", "tcpReadCallBack");
        }
    }
    void onFrame(const uint8_t* bytes, size_t size) override
    {
        flush();
        // Its answers fill their window: the frame waits until it has room.
        if ((m_context->source && holdForRoom()) || m_owner->holdForBound(m_context)) {
            return;
        }
        spdlog::debug("{} tcpPacking enter", "tcpReadCallBack");
        spdlog::debug("tcpPacking bufferSize: {}", size);
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->fd = 0;
        std::memcpy(wrapper->peer, &m_bev, sizeof(m_bev));
        wrapper->channelType = FrameChannelType_HTA_LAN;
        wrapper->source = m_context->source;
        wrapper->setData(bytes, static_cast<int64_t>(size));
        const uint64_t before = m_context->source ? m_context->source->windowBytes() : 0;
        CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
        // Answers made here, on the loop's fast path, count toward the
        // bound before the output thread writes them.
        if (m_context->source) {
            const uint64_t after = m_context->source->windowBytes();
            if (after > before) {
                m_owner->noteAnswerMade(m_context, after - before);
            }
        }
        spdlog::debug("{} tcpPacking enter", "tcpReadCallBack");
    }
    // The request queue, the answer window or all hosts' bound was full:
    // the frame waits for the connection's next read.
    bool keepsFrame() const override { return m_context->readPaused.load(); }

private:
    bool holdForRoom()
    {
        if (!m_context->source->holdReadingForRoom()) {
            return false;
        }
        m_context->readPaused = true;
        return true;
    }
    struct SBlocks {
        char dots[kBatch];
        uint8_t answers[kBatch * tcppacking::kHeartbeatSize];
    };
    static const SBlocks& blocks()
    {
        static const SBlocks b = [] {
            SBlocks r{};
            std::memset(r.dots, '.', sizeof(r.dots));
            for (size_t i = 0; i < kBatch; ++i) {
                std::memcpy(r.answers + i * tcppacking::kHeartbeatSize, tcppacking::kHeartbeatAnswer,
                            tcppacking::kHeartbeatSize);
            }
            return r;
        }();
        return b;
    }
    void flush()
    {
        if (m_pending == 0) {
            return;
        }
        const SBlocks& b = blocks();
        std::fwrite(b.dots, 1, m_pending, stdout);
        iovec piece{const_cast<uint8_t*>(b.answers), m_pending * tcppacking::kHeartbeatSize};
        m_owner->writeBoundedPieces(m_bev, &piece, 1, m_context);
        m_pending = 0;
    }

    CLibevent* m_owner;
    bufferevent* m_bev;
    tagSTcpClientContext* m_context;
    bool m_debug;
    size_t m_pending = 0;
};

std::atomic<CLibevent::MonotonicClock> g_tcpReadClock{nullptr};

}  // namespace

int64_t libeventparts::tcpReadClockNs()
{
    if (CLibevent::MonotonicClock clock = g_tcpReadClock.load(std::memory_order_relaxed)) {
        return clock();
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void CLibevent::setTcpReadClock(MonotonicClock clock) { g_tcpReadClock.store(clock, std::memory_order_relaxed); }

void CLibevent::onAcceptError(int error)
{
    const int64_t now = monotonicMs();
    ++m_acceptErrorsUnlogged;
    if (m_lastAcceptErrorLogMs == 0 || now - m_lastAcceptErrorLogMs >= 1000) {
        spdlog::error("tcp-lif accept failed: {} ({} failures); accepting paused", evutil_socket_error_to_string(error),
                      m_acceptErrorsUnlogged);
        m_lastAcceptErrorLogMs = now;
        m_acceptErrorsUnlogged = 0;
    }
    // Out of descriptors (or any other lasting failure): rest a moment
    // instead of failing again at once, and free what dead connections hold.
    if (m_listener != nullptr && m_acceptResumeEvent != nullptr) {
        evconnlistener_disable(m_listener);
        evtimer_add(m_acceptResumeEvent, &kAcceptPause);
    }
    removeTcpClientContextNoExist();
}

void CLibevent::onAcceptResume()
{
    if (m_listener != nullptr) {
        evconnlistener_enable(m_listener);
    }
}

void CLibevent::onPurgeTimer()
{
    sampleTakes();
    boundAllHosts();
    closedForBound();
    // Only connections that are gone for good: one that timed out stays
    // until the next purge point, and what it still sends is handed on.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retireLocked(false, true);
    }
    reapClients();
    giveBackFreed();
}

void CLibevent::onTcpRead(bufferevent* bev, tagSTcpClientContext* context)
{
    if (context->busyLevel) {
        busyLevelRuns();
    } else {
        ++m_lightTurnsSinceBusy;
    }
    if (context->readPaused.load()) {
        return;
    }
    const bool debug = debugOn();
    if (debug) {
        spdlog::debug("tcp-lif {} {}", "tcpReadCallBack", context->toString());
    }
    const int64_t now = tcpReadClockNs();
    size_t held = static_cast<size_t>(context->pRcvEnd - context->rcvBuffer);
    // Only a pause of the host drops the held start: its timer found
    // nothing more of it waiting once the time had passed.
    if (context->heldStale && tcppacking::isStale(held, context->lastReadTime, now)) {
        held = 0;
        spdlog::warn("{} tcp rcv overtime: {}", "tcpReadCallBack", (now - context->lastReadTime) / 1000000);
    }
    context->heldStale = false;
    restartIdleAfterRead(context);
    {
        CTcpPackingSink sink(this, context, debug);
        evbuffer* input = bufferevent_get_input(bev);
        // Held bytes are cut again first: a frame kept by a pause is whole.
        bool recut = held != 0;
        while (!context->readPaused.load()) {
            size_t n = 0;
            if (evbuffer_get_length(input) != 0) {
                n = bufferevent_read(bev, context->rcvBuffer + held, tcppacking::kRcvBufferSize - held);
            }
            if (n == 0 && !recut) {
                break;
            }
            recut = false;
            held = tcppacking::cut(context->rcvBuffer, held + n, sink);
        }
    }
    context->pRcvEnd = context->rcvBuffer + held;
    // A host's pause counts from here, when the service is ready to read
    // again: its own work on the frames of this read is no pause of the host.
    const int64_t end = tcpReadClockNs();
    context->lastReadTime = end;
    // Its next turns: busy or light, or light giving way (libeventParts.h).
    const bool busy = context->readPaused.load() ||
                      (context->source && context->source->windowBytes() >= CRequestSource::kAnswerWindowBytes / 2) ||
                      lightGivesWay();
    if (busy != context->busyLevel && bufferevent_priority_set(bev, busy ? kBusyPriority : kLightPriority) == 0) {
        context->busyLevel = busy;
    }
    if (context->readPaused.load()) {
        // What is left waits in the input buffer and then in the socket.
        bufferevent_disable(bev, EV_READ);
    } else if (held != 0 && context->heldEvent != nullptr) {
        evtimer_add(context->heldEvent, heldTimeout());
    }
    if (debug) {
        spdlog::debug("tcp-lif {} Exit time cost: {}", "tcpReadCallBack", (end - now) / 1000000);
    }
}

bool CLibevent::lightGivesWay()
{
    if (m_busyTurnEvent == nullptr) {
        return false;
    }
    const int64_t now = steadyNs();
    if (m_busyTurnAskedNs == 0) {
        // The busy level has an event ready from now until the marker runs.
        m_busyTurnAskedNs = now;
        event_active(m_busyTurnEvent, EV_TIMEOUT, 0);
        return false;
    }
    // Passed over for light reads, for long: a long callback of the loop's
    // own is no light connection's doing.
    return m_lightTurnsSinceBusy >= kLightTurnsBeforeGivingWay &&
           now - std::max(m_busyTurnAskedNs, m_busyRanNs) >= kBusyWaitMostNs;
}

void CLibevent::busyLevelRuns()
{
    m_busyRanNs = steadyNs();
    m_lightTurnsSinceBusy = 0;
}

void CLibevent::onBusyTurn()
{
    busyLevelRuns();
    m_busyTurnAskedNs = 0;
}

bufferevent* CLibevent::pauseReading(const _stFrameWrapper& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    tagSTcpClientContext* context = tcpClientContextOfLocked(frame);
    if (context == nullptr || !context->bValid) {
        return nullptr;
    }
    context->readPaused = true;
    return context->bev;
}

void CLibevent::resumeReading(bufferevent* bev)
{
    std::lock_guard<std::mutex> lock(m_resumeMutex);
    if (m_resumeEvent != nullptr) {
        m_resumes.push_back(bev);
        event_active(m_resumeEvent, EV_TIMEOUT, 0);
    }
}

void CLibevent::onResumeReading()
{
    busyLevelRuns();
    // A few at a time: the rest wait for the event's next turn, behind what
    // else the loop has to do.
    std::vector<bufferevent*> resumes;
    {
        std::lock_guard<std::mutex> lock(m_resumeMutex);
        const size_t now = std::min(m_resumes.size(), kResumesPerTurn);
        resumes.assign(m_resumes.begin(), m_resumes.begin() + static_cast<std::ptrdiff_t>(now));
        m_resumes.erase(m_resumes.begin(), m_resumes.begin() + static_cast<std::ptrdiff_t>(now));
        if (!m_resumes.empty()) {
            event_active(m_resumeEvent, EV_TIMEOUT, 0);
        }
    }
    for (bufferevent* bev : resumes) {
        // Only this thread frees connections: one still in the table stays
        // until this callback returns.
        tagSTcpClientContext* context = getTcpClientContext(bev);
        if (context == nullptr || !context->readPaused.exchange(false)) {
            continue;
        }
        context->heldForBound = false;
        if (!context->bValid) {
            // Dropped or closed while it waited: what it held goes nowhere.
            context->pRcvEnd = context->rcvBuffer;
            continue;
        }
        // The pause is no pause of the host inside a frame. Its idle time
        // counts from its last byte or take (the read below).
        context->lastReadTime = tcpReadClockNs();
        bufferevent_enable(bev, EV_READ);
        onTcpRead(bev, context);
    }
}

void CLibevent::onTcpEvent(bufferevent* bev)
{
    spdlog::debug("tcpEventCallBack");
    disableContext(bev, true);
    pauseDetectRcvCardThread();
    exitMiravo(false);
}

std::vector<STcpConnectionView> CLibevent::connectionViews()
{
    std::vector<STcpConnectionView> views;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [bev, context] : m_tcpClientsContext) {
        if (!context->bValid || context->bClosed) {
            continue;
        }
        STcpConnectionView view;
        view.peer = context->ip + ":" + std::to_string(context->port);
        if (context->source) {
            view.heldBytes = context->source->windowBytes();
            view.requestQueued = context->source->queued();
            view.source = context->source;
        }
        view.framesSent = context->framesSent.load();
        views.push_back(std::move(view));
    }
    return views;
}

tagSTcpClientContext* CLibevent::getTcpClientContext(bufferevent* bev)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tcpClientsContext.find(bev);
    return it == m_tcpClientsContext.end() ? nullptr : it->second;
}

void CLibevent::disableTcpClientContext(bufferevent* bev) { disableContext(bev, false); }

void CLibevent::disableContext(bufferevent* bev, bool closed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tcpClientsContext.find(bev);
    if (it != m_tcpClientsContext.end()) {
        invalidateLocked(it->second, closed);
        if (closed) {
            requestsources::close(it->second->source);
        }
    }
}

void CLibevent::invalidateLocked(tagSTcpClientContext* context, bool closed)
{
    context->bValid = false;
    context->bClosed = context->bClosed || closed;
    if (!context->inInvalidList) {
        context->inInvalidList = true;
        m_invalidated.push_back(context->bev);
    }
}

void CLibevent::retireLocked(bool all, bool closedOnly)
{
    const auto retire = [this, all](tagSTcpClientContext* context) {
        spdlog::warn("delete m_tcpClientsContext[bev]:{}", reinterpret_cast<uintptr_t>(context));
        context->bValid = false;
        if (all && context->source) {
            context->source->noteCloseWhy("stop");
        }
        requestsources::close(context->source);
        m_retired.push_back(context);
    };
    if (all) {
        for (const auto& [bev, context] : m_tcpClientsContext) {
            retire(context);
        }
        m_tcpClientsContext.clear();
        m_invalidated.clear();
        return;
    }
    // Only the invalid ones: an entry whose address the table now holds for
    // a live connection (the old one left it another way) is dropped.
    std::erase_if(m_invalidated, [&](bufferevent* bev) {
        const auto it = m_tcpClientsContext.find(bev);
        if (it == m_tcpClientsContext.end() || it->second->bValid || !it->second->inInvalidList) {
            return true;
        }
        if (closedOnly && !it->second->bClosed) {
            return false;
        }
        retire(it->second);
        m_tcpClientsContext.erase(it);
        return true;
    });
}

void CLibevent::scheduleReap()
{
    if (m_reapEvent != nullptr) {
        event_active(m_reapEvent, EV_TIMEOUT, 0);
    }
}

void CLibevent::freeRetired(std::vector<tagSTcpClientContext*>& retired)
{
    for (tagSTcpClientContext* context : retired) {
        if (context->inHeldList) {
            std::lock_guard<std::mutex> lock(m_boundHeldMutex);
            std::erase(m_heldForBound, context->bev);
        }
        if (context->answerPending) {
            std::erase(m_served, context->bev);
        }
        if (context->heartBeatEvent != nullptr) {
            event_free(context->heartBeatEvent);
        }
        if (context->heldEvent != nullptr) {
            event_free(context->heldEvent);
        }
        if (context->bev != nullptr) {
            if (context->outputWatch != nullptr) {
                evbuffer_remove_cb_entry(bufferevent_get_output(context->bev), context->outputWatch);
            }
            bufferevent_free(context->bev);
        }
        delete context;
    }
    m_hostsFreedSinceTrim += retired.size();
    retired.clear();
}

void CLibevent::reapClients()
{
    std::vector<tagSTcpClientContext*> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retired.swap(m_retired);
    }
    if (retired.empty()) {
        return;
    }
    // No sender may be writing to a connection while it is freed.
    std::unique_lock<std::shared_mutex> sendLock(m_sendLock);
    freeRetired(retired);
}

void CLibevent::removeTcpClientContextNoExist()
{
    size_t before = 0;
    size_t after = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = m_tcpClientsContext.size();
    }
    spdlog::debug("m_tcpClientsContext size = {}", before);
    bool toFree = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retireLocked(false);
        after = m_tcpClientsContext.size();
        toFree = !m_retired.empty();
    }
    spdlog::debug("m_tcpClientsContext size = {}", after);
    // Only when there is something to free: every send purges, and the
    // reap's event, more urgent than connections' reads, would end the
    // loop's turn of busy reads and make it look for events again.
    if (toFree) {
        scheduleReap();
    }
}

void CLibevent::removeTcpClientContext(bufferevent* bev)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tcpClientsContext.find(bev);
        if (it != m_tcpClientsContext.end()) {
            it->second->bValid = false;
            requestsources::close(it->second->source);
            m_retired.push_back(it->second);
            m_tcpClientsContext.erase(it);
        }
    }
    // A connection not in the table is not ours to free: it was freed
    // already or never accepted here.
    scheduleReap();
}

void CLibevent::clearTcpClientContext()
{
    std::vector<tagSTcpClientContext*> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retireLocked(true);
        retired.swap(m_retired);
    }
    freeRetired(retired);
}

void CLibevent::setTcpClientSource(bufferevent* bev, tagEInterfaceSource source)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tcpClientsContext.find(bev);
        if (it != m_tcpClientsContext.end()) {
            it->second->interfaceSource = source;
        }
    }
    exitMiravo(false);
    pauseDetectRcvCardThread();
}

bufferevent* CLibevent::tcpClientOf(const _stFrameWrapper& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    tagSTcpClientContext* context = tcpClientContextOfLocked(frame);
    return context != nullptr ? context->bev : nullptr;
}

tagSTcpClientContext* CLibevent::tcpClientContextOfLocked(const _stFrameWrapper& frame)
{
    // TCP frames carry descriptor 0 and their connection in the peer field;
    // a datagram's peer is the sender's address.
    if (frame.channelType != FrameChannelType_HTA_LAN || frame.fd != 0 ||
        (m_udpServer != nullptr && m_udpServer->isInChannel(static_cast<int32_t>(frame.fd)))) {
        return nullptr;
    }
    bufferevent* bev = nullptr;
    std::memcpy(&bev, frame.peer, sizeof(bev));
    auto it = m_tcpClientsContext.find(bev);
    return it != m_tcpClientsContext.end() ? it->second : nullptr;
}

void CLibevent::setTcpClientLoginVerified(const _stFrameWrapper& frame, bool verified)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (tagSTcpClientContext* context = tcpClientContextOfLocked(frame)) {
        context->loginVerified = verified;
    }
}

bool CLibevent::isTcpClientLoginVerified(const _stFrameWrapper& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const tagSTcpClientContext* context = tcpClientContextOfLocked(frame);
    return context != nullptr && context->bValid && !context->bClosed && context->loginVerified;
}

bufferevent* CLibevent::oldestOfSourceLocked(tagEInterfaceSource source) const
{
    // By accept order, not by the table's key: which connection hears the
    // notifications never depends on where memory was allocated.
    const tagSTcpClientContext* oldest = nullptr;
    for (const auto& [bev, context] : m_tcpClientsContext) {
        if (context->bValid && context->interfaceSource == source &&
            (oldest == nullptr || context->acceptOrder < oldest->acceptOrder)) {
            oldest = context;
        }
    }
    return oldest != nullptr ? oldest->bev : nullptr;
}

bufferevent* CLibevent::getTcpClientContextBev(tagEInterfaceSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return oldestOfSourceLocked(source);
}

std::vector<bufferevent*> CLibevent::getAllTcpClientContextBev(tagEInterfaceSource source)
{
    std::vector<bufferevent*> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [bev, context] : m_tcpClientsContext) {
        if (context->bValid && context->interfaceSource == source) {
            result.push_back(bev);
        }
    }
    return result;
}

void CLibevent::pauseDetectRcvCardThread()
{
    if (CCenterManager::getInstance()->getThreadManager()->getDetectRcvThread() != nullptr) {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
}

void CLibevent::exitMiravo(bool flag)
{
    int count = 0;
    size_t size = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size = m_tcpClientsContext.size();
        for (const auto& [bev, context] : m_tcpClientsContext) {
            if (context->bValid && context->interfaceSource != 3 && !context->ip.empty() &&
                context->ip != "127.0.0.1") {
                ++count;
            }
        }
    }
    spdlog::info("size:{}", size);
    CDeviceSimulator::m_helper.isOtherSoftWareConnect(count != 0, flag);
}

