#include "service/libevent.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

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

void tcpEventCallBack(bufferevent* bev, short, void*) { CLibevent::getInstance()->onTcpEvent(bev); }

void heartbeatCallBack(evutil_socket_t, short, void* arg)
{
    CLibevent::getInstance()->onHeartbeat(static_cast<tagSTcpClientContext*>(arg));
}

void heldCallBack(evutil_socket_t, short, void* arg)
{
    CLibevent::getInstance()->onHeldTimer(static_cast<tagSTcpClientContext*>(arg));
}

// Every change of a connection's output, under the connection's lock: what
// is added counts in its source's window, what the socket takes leaves it.
void outputCallBack(evbuffer*, const evbuffer_cb_info* info, void* arg)
{
    auto* context = static_cast<tagSTcpClientContext*>(arg);
    if (info->n_added != 0 && context->source) {
        context->source->chargeUnsent(info->n_added);
    }
    if (info->n_deleted != 0) {
        CLibevent::getInstance()->onOutputTaken(context, info->n_deleted);
    }
}

void tcpListenerErrorCallBack(evconnlistener*, void* arg)
{
    static_cast<CLibevent*>(arg)->onAcceptError(EVUTIL_SOCKET_ERROR());
}

int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long accepting rests after a failed accept.
const timeval kAcceptPause{0, 200000};

} // namespace

// ---- TCP server ------------------------------------------------------------

std::string tagSTcpClientContext::toString() const { return "ip: " + ip + " port: " + std::to_string(port); }

int CLibevent::heartbeatRemaining(int64_t nowSec, int64_t lastRcvSec)
{
    const int64_t elapsed = nowSec - lastRcvSec;
    const int64_t remaining = kHeartbeatTimeoutSec - elapsed;
    if (elapsed >= 0 && elapsed < 3 && remaining > 0) {
        return static_cast<int>(remaining);
    }
    return 0;
}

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

    auto* context = new tagSTcpClientContext();
    context->interfaceSource = 0xFF;
    context->pRcvEnd = context->rcvBuffer;
    context->bev = bev;
    context->ip = ip;
    context->port = port;
    context->bValid = true;
    context->lastRcvTime = static_cast<int32_t>(std::time(nullptr));
    context->source = requestsources::openConnection(bev);

    context->heartBeatEvent = evtimer_new(m_base, heartbeatCallBack, context);
    timeval timeout{kHeartbeatTimeoutSec, 0};
    if (context->heartBeatEvent != nullptr) {
        evtimer_add(context->heartBeatEvent, &timeout);
    }
    context->heldEvent = evtimer_new(m_base, heldCallBack, context);
    context->outputWatch = evbuffer_add_cb(bufferevent_get_output(bev), outputCallBack, context);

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
        if (m_context->source && holdForRoom()) {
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
        CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
        spdlog::debug("{} tcpPacking enter", "tcpReadCallBack");
    }
    // The request queue or the answer window was full: the frame waits for
    // the connection's next read.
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
        m_owner->writeBounded(m_bev, b.answers, m_pending * tcppacking::kHeartbeatSize);
        m_pending = 0;
    }

    CLibevent* m_owner;
    bufferevent* m_bev;
    tagSTcpClientContext* m_context;
    bool m_debug;
    size_t m_pending = 0;
};

std::atomic<CLibevent::MonotonicClock> g_tcpReadClock{nullptr};

int64_t monotonicNs()
{
    if (CLibevent::MonotonicClock clock = g_tcpReadClock.load(std::memory_order_relaxed)) {
        return clock();
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

void CLibevent::setTcpReadClock(MonotonicClock clock) { g_tcpReadClock.store(clock, std::memory_order_relaxed); }

size_t CLibevent::maxQueuedBytesSetting(const char* text)
{
    // At least one largest answer frame must fit.
    return static_cast<size_t>(CConfigure::byteCountSetting("BEXON_TCP_MAX_QUEUED_BYTES", text, kDefaultMaxQueuedBytes,
                                                            tcppacking::kRcvBufferSize, 1ull << 40));
}

namespace {

// Holds a connection's lock for a scope (it is recursive).
class CBevLock {
public:
    explicit CBevLock(bufferevent* bev) : m_bev(bev) { bufferevent_lock(bev); }
    ~CBevLock() { bufferevent_unlock(m_bev); }
    CBevLock(const CBevLock&) = delete;
    CBevLock& operator=(const CBevLock&) = delete;

private:
    bufferevent* m_bev;
};

}  // namespace

bool CLibevent::writeBounded(bufferevent* bev, const void* data, size_t size)
{
    // Held across the check and the write, as the loop holds it while it
    // writes out what is queued: the bytes leave in the order they came.
    CBevLock bevLock(bev);
    const size_t queued = evbuffer_get_length(bufferevent_get_output(bev));
    if (queued == 0 && (bufferevent_get_enabled(bev) & EV_WRITE) != 0) {
        // Nothing waits before these bytes: send them at once rather than
        // wake the loop for a write event. What the socket does not take is
        // queued as before, and so is all of it after a failed send.
        const ssize_t sent = ::send(bufferevent_getfd(bev), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            data = static_cast<const uint8_t*>(data) + sent;
            size -= static_cast<size_t>(sent);
            // The host takes bytes: it is not idle.
            ReStartTcpClientHeartBeatTimer(bev);
        }
        if (size == 0) {
            return true;
        }
    }
    if (queued + size <= m_maxQueuedBytes) {
        int res = bufferevent_write(bev, data, size);
        if (res != 0) {
            spdlog::error("tcp-lif sendDataToHost write failed: {}, output buffer {}", res,
                          evbuffer_get_length(bufferevent_get_output(bev)));
        }
        return res == 0;
    }
    std::string peer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tcpClientsContext.find(bev);
        if (it != m_tcpClientsContext.end() && it->second->bValid) {
            it->second->bValid = false;
            it->second->bClosed = true;
            peer = it->second->toString();
            requestsources::close(it->second->source);
        }
    }
    if (!peer.empty()) {
        spdlog::error("tcp-lif connection {} does not read: {} bytes queued for it, limit {}; connection dropped",
                      peer, queued, m_maxQueuedBytes);
        // Nothing more is taken from it; the next purge frees it.
        bufferevent_disable(bev, EV_READ);
    }
    return false;
}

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
    // Only connections that are gone for good: one that timed out stays
    // until the next purge point, and what it still sends is handed on.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retireLocked(false, true);
    }
    reapClients();
}

void CLibevent::onTcpRead(bufferevent* bev, tagSTcpClientContext* context)
{
    if (context->readPaused.load()) {
        return;
    }
    const bool debug = debugOn();
    if (debug) {
        spdlog::debug("tcp-lif {} {}", "tcpReadCallBack", context->toString());
    }
    const int64_t now = monotonicNs();
    size_t held = static_cast<size_t>(context->pRcvEnd - context->rcvBuffer);
    // Only a pause of the host drops the held start: its timer found
    // nothing more of it waiting once the time had passed.
    if (context->heldStale && tcppacking::isStale(held, context->lastReadTime, now)) {
        held = 0;
        spdlog::warn("{} tcp rcv overtime: {}", "tcpReadCallBack", (now - context->lastReadTime) / 1000000);
    }
    context->heldStale = false;
    context->lastRcvTime = static_cast<int32_t>(std::time(nullptr));
    if (context->heartBeatEvent != nullptr) {
        evtimer_add(context->heartBeatEvent, heartbeatTimeout());
    }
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
    const int64_t end = monotonicNs();
    context->lastReadTime = end;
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
    std::vector<bufferevent*> resumes;
    {
        std::lock_guard<std::mutex> lock(m_resumeMutex);
        resumes.swap(m_resumes);
    }
    for (bufferevent* bev : resumes) {
        // Only this thread frees connections: one still in the table stays
        // until this callback returns.
        tagSTcpClientContext* context = getTcpClientContext(bev);
        if (context == nullptr || !context->readPaused.exchange(false)) {
            continue;
        }
        if (!context->bValid) {
            // Dropped or closed while it waited: what it held goes nowhere.
            context->pRcvEnd = context->rcvBuffer;
            continue;
        }
        // The pause counts neither as the host's pause inside a frame nor
        // as idle time.
        context->lastReadTime = monotonicNs();
        bufferevent_enable(bev, EV_READ);
        onTcpRead(bev, context);
    }
}

const timeval* CLibevent::heartbeatTimeout()
{
    // The same duration for every connection: libevent keeps such timers in
    // one queue, so restarting one costs no reordering.
    if (m_heartbeatTimeout == nullptr && m_base != nullptr) {
        timeval timeout{kHeartbeatTimeoutSec, 0};
        m_heartbeatTimeout = event_base_init_common_timeout(m_base, &timeout);
    }
    if (m_heartbeatTimeout == nullptr) {
        static const timeval plain{kHeartbeatTimeoutSec, 0};
        return &plain;
    }
    return m_heartbeatTimeout;
}

const timeval* CLibevent::heldTimeout()
{
    static const timeval plain{tcppacking::kStaleNs / 1000000000, (tcppacking::kStaleNs % 1000000000) / 1000 + 1};
    if (m_heldTimeout == nullptr && m_base != nullptr) {
        m_heldTimeout = event_base_init_common_timeout(m_base, &plain);
    }
    return m_heldTimeout != nullptr ? m_heldTimeout : &plain;
}

void CLibevent::onHeldTimer(tagSTcpClientContext* context)
{
    const size_t held = static_cast<size_t>(context->pRcvEnd - context->rcvBuffer);
    if (held == 0 || context->readPaused.load() || context->heldStale) {
        return;
    }
    const int64_t now = monotonicNs();
    if (!tcppacking::isStale(held, context->lastReadTime, now)) {
        // Early by the read clock: wait the rest.
        const int64_t restUs = (tcppacking::kStaleNs + 1 - (now - context->lastReadTime)) / 1000 + 1;
        timeval wait{static_cast<time_t>(restUs / 1000000), static_cast<suseconds_t>(restUs % 1000000)};
        evtimer_add(context->heldEvent, &wait);
        return;
    }
    // More of the host waits, in the input buffer or in the socket: the
    // service has not read it yet, which is no pause of the host.
    int waiting = 0;
    if (evbuffer_get_length(bufferevent_get_input(context->bev)) != 0 ||
        (::ioctl(bufferevent_getfd(context->bev), FIONREAD, &waiting) == 0 && waiting > 0)) {
        return;
    }
    context->heldStale = true;
}

void CLibevent::onOutputTaken(tagSTcpClientContext* context, size_t bytes)
{
    if (context->source) {
        context->source->creditUnsent(bytes);
    }
    // The host takes bytes: it is not idle.
    context->lastRcvTime = static_cast<int32_t>(std::time(nullptr));
    if (context->heartBeatEvent != nullptr) {
        evtimer_add(context->heartBeatEvent, heartbeatTimeout());
    }
}

void CLibevent::onTcpEvent(bufferevent* bev)
{
    spdlog::debug("tcpEventCallBack");
    disableContext(bev, true);
    pauseDetectRcvCardThread();
    exitMiravo(false);
}

void CLibevent::onHeartbeat(tagSTcpClientContext* context)
{
    const std::shared_ptr<CRequestSource>& source = context->source;
    // A full window holds its reading and its requests for its host's own
    // reasons: then only answers still owed to it keep it.
    const bool full = source && source->windowFull();
    if ((!full && (context->readPaused.load() || (source && source->queued()))) ||
        (source && source->owedBytes() != 0)) {
        // Not idle: the service does not read it, its requests wait for the
        // request worker or are in work there, or their answers wait at the
        // output to be handed to it. The idle time restarts when reading
        // resumes or its socket takes bytes, else from now. Answers handed
        // to it and not taken do not keep it.
        evtimer_add(context->heartBeatEvent, heartbeatTimeout());
        return;
    }
    int remaining = heartbeatRemaining(std::time(nullptr), context->lastRcvTime.load());
    if (remaining > 0) {
        // Fired early: wait the rest of the idle time.
        timeval timeout{remaining, 0};
        evtimer_add(context->heartBeatEvent, &timeout);
        return;
    }
    spdlog::info("heartbeat package callBack time_out...");
    // What waits for it: in its output, and in the socket, not taken by
    // its host.
    size_t unsent = 0;
    {
        CBevLock bevLock(context->bev);
        unsent = evbuffer_get_length(bufferevent_get_output(context->bev));
    }
    int inSocket = 0;
    if (::ioctl(bufferevent_getfd(context->bev), SIOCOUTQ, &inSocket) == 0 && inSocket > 0) {
        unsent += static_cast<size_t>(inSocket);
    }
    if (unsent != 0) {
        // Its socket has taken nothing for the idle time: closed, and freed
        // by the next purge, with what waits for it.
        spdlog::error("tcp-lif connection {} took no byte for {} s: {} bytes of answers not sent; connection closed",
                      context->toString(), kHeartbeatTimeoutSec, unsent);
        // Reset when freed: a close would wait behind what its host does
        // not take, and the host would never see it.
        const linger reset{1, 0};
        setsockopt(bufferevent_getfd(context->bev), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        bufferevent_disable(context->bev, EV_READ);
    }
    // A silent host with nothing waiting is only invalid: what it still
    // sends is handed on until the next purge point.
    disableContext(context->bev, unsent != 0);
    pauseDetectRcvCardThread();
    exitMiravo(false);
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
        it->second->bValid = false;
        it->second->bClosed = it->second->bClosed || closed;
        if (closed) {
            requestsources::close(it->second->source);
        }
    }
}

void CLibevent::retireLocked(bool all, bool closedOnly)
{
    for (auto it = m_tcpClientsContext.begin(); it != m_tcpClientsContext.end();) {
        if (all || (!it->second->bValid && (!closedOnly || it->second->bClosed))) {
            spdlog::warn("delete m_tcpClientsContext[bev]:{}", reinterpret_cast<uintptr_t>(it->second));
            it->second->bValid = false;
            requestsources::close(it->second->source);
            m_retired.push_back(it->second);
            it = m_tcpClientsContext.erase(it);
        } else {
            ++it;
        }
    }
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        retireLocked(false);
        after = m_tcpClientsContext.size();
    }
    spdlog::debug("m_tcpClientsContext size = {}", after);
    scheduleReap();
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

void CLibevent::ReStartTcpClientHeartBeatTimer(bufferevent* bev)
{
    if (bev == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tcpClientsContext.find(bev);
    if (it == m_tcpClientsContext.end()) {
        return;
    }
    tagSTcpClientContext* context = it->second;
    context->lastRcvTime = static_cast<int32_t>(std::time(nullptr));
    if (context->heartBeatEvent != nullptr) {
        // Adding a pending timer again restarts it without waiting for a
        // running callback.
        timeval timeout{kHeartbeatTimeoutSec, 0};
        evtimer_add(context->heartBeatEvent, &timeout);
    }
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

bufferevent* CLibevent::getTcpClientContextBev(tagEInterfaceSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [bev, context] : m_tcpClientsContext) {
        if (context->bValid && context->interfaceSource == source) {
            return bev;
        }
    }
    return nullptr;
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

void CLibevent::sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return;
    }
    std::shared_lock<std::shared_mutex> sendLock(m_sendLock);
    if (m_sendOpen) {
        sendToHost(wrapper);
    }
}

void CLibevent::sendToHost(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (m_udpServer != nullptr && m_udpServer->isInChannel(static_cast<int32_t>(wrapper->fd))) {
        m_udpServer->sendDataToHost(wrapper);
        return;
    }
    spdlog::debug("tcp-lif sendDataToHost tcp to send: len={}", wrapper->bufferSize);
    bufferevent* bev = nullptr;
    std::memcpy(&bev, wrapper->peer, sizeof(bev));
    bool found = false;
    bool valid = false;
    bool other = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tcpClientsContext.find(bev);
        if (it != m_tcpClientsContext.end()) {
            found = true;
            valid = it->second->bValid;
            // A connection given the address of the one that asked since.
            other = wrapper->source && it->second->source != wrapper->source;
        }
    }
    if (other) {
        spdlog::debug("tcp-lif sendDataToHost {} is gone, frame dropped", wrapper->source->name());
        return;
    }
    if (!found) {
        spdlog::warn("tcp-life sendDataToHost interfaceInfo not valid: {} {}", wrapper->toString(),
                     reinterpret_cast<uintptr_t>(bev));
        return;
    }
    if (!valid) {
        spdlog::error("tcp-lif sendDataToHost context of {} not valid, connection removed",
                      reinterpret_cast<uintptr_t>(bev));
        removeTcpClientContext(bev);
    } else if (wrapper->data != nullptr && wrapper->bufferSize > 0) {
        // The connection is freed only by the loop thread while no sender
        // holds m_sendLock, which sendData holds around this call.
        writeBounded(bev, wrapper->data, static_cast<size_t>(wrapper->bufferSize));
    }
    // The idle time restarts as the socket takes the bytes (writeBounded
    // and the output's watch), not when they are queued.
    removeTcpClientContextNoExist();
    spdlog::debug("tcp-lif sendDataToHost tcp sent: len={}", wrapper->bufferSize);
}
