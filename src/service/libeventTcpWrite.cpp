// The write side of the TCP server: how bytes leave for a host, and when a
// host counts as taking them.
//
// - Every accepted socket sends without Nagle's delay (TCP_NODELAY) and has
//   a send buffer near its answer window (SO_SNDBUF, unless
//   BEXON_TCP_SEND_BUFFER_BYTES says otherwise), so what waits for a
//   host that does not read is bounded in the kernel as in the service.
// - writeBounded / writeBoundedPieces queue bytes for a connection, from any
//   thread, under the connection's lock: with nothing queued before them
//   they are sent at once (one send for all pieces), the rest waits in the
//   connection's output, bounded by BEXON_TCP_MAX_QUEUED_BYTES (a backstop:
//   the answer windows bound it first). sendJoined hands the answers that
//   left the output thread together to one connection in one such write.
// - The output watch charges what is queued to the connection's window and
//   credits what the socket takes.
// - A host takes bytes when its kernel acknowledges bytes: the socket's
//   count of bytes acknowledged, which only grows, is looked at every
//   second and at the time-out, and one larger than at the last look
//   restarts the idle time from the host's last acknowledgement (the
//   kernel's tick later). Neither a send nor the socket taking bytes
//   from the output is a take: the socket may have room while its host
//   takes nothing. A read restarts the idle time too (libeventTcp.cpp),
//   from when the kernel received the host's last byte: bytes read late,
//   while reading was held, are no new sign of the host.
// - The idle timer (20 s) closes a host that took no byte for the idle time
//   while bytes wait for it, with a line counting those bytes and the bytes
//   of requests it sent and the service did not read, and resets it; a
//   silent host with nothing waiting is only marked invalid. Never before
//   the idle time has passed since the host last sent or took a byte, and
//   at most a look's second later, or after the service no longer owes it
//   answers. The idle time is measured on the monotonic read clock, so a
//   step of the wall clock changes no close.
// - The held-bytes timer judges whether a host paused inside a frame.
#include "service/libevent.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "service/UdpServer.h"
#include "service/libeventParts.h"

using namespace libeventparts;

namespace {

void tcpWriteIdleCallBack(evutil_socket_t, short, void* arg)
{
    CLibevent::getInstance()->onHeartbeat(static_cast<tagSTcpClientContext*>(arg));
}

void tcpWriteHeldCallBack(evutil_socket_t, short, void* arg)
{
    CLibevent::getInstance()->onHeldTimer(static_cast<tagSTcpClientContext*>(arg));
}

// Every change of a connection's output, under the connection's lock: what
// is added counts in its source's window, what the socket takes leaves it.
void tcpWriteOutputCallBack(evbuffer*, const evbuffer_cb_info* info, void* arg)
{
    auto* context = static_cast<tagSTcpClientContext*>(arg);
    if (info->n_added != 0 && context->source) {
        context->source->chargeUnsent(info->n_added);
    }
    if (info->n_deleted != 0) {
        CLibevent::getInstance()->onOutputTaken(context, info->n_deleted);
    }
}

// What the socket says of its host (TCP_INFO); false when the kernel does
// not say as much as the service reads of it.
bool tcpWriteInfo(bufferevent* bev, tcp_info& info)
{
    info = tcp_info{};
    socklen_t length = sizeof(info);
    return ::getsockopt(bufferevent_getfd(bev), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           length >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof(info.tcpi_bytes_acked);
}

// What the socket says of its host's acknowledgements: the bytes it has
// acknowledged (0 when the kernel does not say), and the nanoseconds since
// its last acknowledgement, in the kernel's ticks.
struct SAcks {
    uint64_t bytes = 0;
    int64_t sinceLastNs = 0;
    // The receive window its host offers now.
    uint32_t window = 0;
};
SAcks tcpWriteAcks(bufferevent* bev)
{
    tcp_info info{};
    if (!tcpWriteInfo(bev, info)) {
        return {};
    }
    return {info.tcpi_bytes_acked, int64_t{info.tcpi_last_ack_recv} * 1000000, info.tcpi_snd_wnd};
}

// Nanoseconds since the socket last received bytes from its host, in the
// kernel's ticks; -1 when the kernel does not say.
int64_t tcpWriteSinceHostSent(bufferevent* bev)
{
    tcp_info info{};
    return tcpWriteInfo(bev, info) ? int64_t{info.tcpi_last_data_recv} * 1000000 : -1;
}

constexpr int64_t kIdleNs = int64_t{CLibevent::kHeartbeatTimeoutSec} * 1000000000;
// The kernel's tick at the longest (100 Hz).
constexpr int64_t kKernelTickNs = 10000000;

// A timer's wait for nanoseconds, rounded up to its microseconds.
timeval timeoutOf(int64_t ns)
{
    const int64_t us = (std::max<int64_t>(ns, 0) + 999) / 1000;
    return timeval{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
}

}  // namespace

uint64_t libeventparts::sendQueueBytes(bufferevent* bev)
{
    int queued = 0;
    return ::ioctl(bufferevent_getfd(bev), SIOCOUTQ, &queued) == 0 && queued > 0 ? static_cast<uint64_t>(queued) : 0;
}

uint64_t libeventparts::requestBytesNotRead(const tagSTcpClientContext* context, bool onLoop)
{
    uint64_t unread = onLoop ? static_cast<uint64_t>(context->pRcvEnd - context->rcvBuffer) : 0;
    {
        CBevLock bevLock(context->bev);
        unread += evbuffer_get_length(bufferevent_get_input(context->bev));
    }
    int inSocket = 0;
    if (::ioctl(bufferevent_getfd(context->bev), FIONREAD, &inSocket) == 0 && inSocket > 0) {
        unread += static_cast<uint64_t>(inSocket);
    }
    return unread;
}

uint64_t libeventparts::bytesAckedOf(bufferevent* bev) { return tcpWriteAcks(bev).bytes; }

uint64_t libeventparts::peerWindowOf(bufferevent* bev)
{
    tcp_info info{};
    return tcpWriteInfo(bev, info) ? uint64_t{info.tcpi_snd_wnd} : 0;
}

int64_t CLibevent::heartbeatRemaining(int64_t nowNs, int64_t lastRcvNs)
{
    // Counted from the last restart, also one whose clock reading came
    // after nowNs (on another thread).
    return std::max<int64_t>(lastRcvNs + kIdleNs - nowNs, 0);
}

bool tookBytesWithin(const tagSTcpClientContext* context, int64_t nowNs, int64_t withinNs)
{
    const int64_t taken = context->lastTakeTime.load(std::memory_order_relaxed);
    return taken != 0 && nowNs - taken <= withinNs;
}

size_t CLibevent::maxQueuedBytesSetting(const char* text)
{
    // At least one largest answer frame must fit.
    return static_cast<size_t>(CConfigure::byteCountSetting("BEXON_TCP_MAX_QUEUED_BYTES", text, kDefaultMaxQueuedBytes,
                                                            tcppacking::kRcvBufferSize, 1ull << 40));
}

void CLibevent::armWriteSide(int fd, tagSTcpClientContext* context)
{
    // An answer leaves as soon as it is written, not when the host has
    // acknowledged what went before it.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // The kernel holds about a window for the host, not megabytes.
    const int sendBuffer = static_cast<int>(m_sendBufferBytes);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer));

    // The window it offers at its accept: only one that opens later is its
    // host reading.
    context->windowSeen = tcpWriteAcks(context->bev).window;
    context->heartBeatEvent = evtimer_new(m_base, tcpWriteIdleCallBack, context);
    timeval timeout{kHeartbeatTimeoutSec, 0};
    if (context->heartBeatEvent != nullptr) {
        evtimer_add(context->heartBeatEvent, &timeout);
    }
    context->heldEvent = evtimer_new(m_base, tcpWriteHeldCallBack, context);
    context->outputWatch = evbuffer_add_cb(bufferevent_get_output(context->bev), tcpWriteOutputCallBack, context);
}

bool CLibevent::writeBounded(bufferevent* bev, const void* data, size_t size)
{
    iovec piece{const_cast<void*>(data), size};
    return writeBoundedPieces(bev, &piece, 1);
}

bool CLibevent::writeBoundedPieces(bufferevent* bev, const iovec* pieces, size_t count, tagSTcpClientContext* context)
{
    size_t size = 0;
    for (size_t i = 0; i < count; ++i) {
        size += pieces[i].iov_len;
    }
    size_t counted = 0;
    if (context != nullptr && size != 0) {
        // Its idle time counts from the first byte it was given to take, not
        // from its connect: a host held for the bound may have waited
        // longer than the idle time for it. The timer that fires waits the
        // rest.
        int64_t never = 0;
        const int64_t now = tcpReadClockNs();
        if (context->firstSentNs.compare_exchange_strong(never, now)) {
            int64_t last = context->lastRcvTime.load();
            while (last < now && !context->lastRcvTime.compare_exchange_weak(last, now)) {
            }
        }
        counted = notedAhead(context, size);
    }
    noteWritten(size - counted);
    // Held across the check and the write, as the loop holds it while it
    // writes out what is queued: the bytes leave in the order they came.
    CBevLock bevLock(bev);
    const size_t queued = evbuffer_get_length(bufferevent_get_output(bev));
    size_t sent = 0;
    if (queued == 0 && (bufferevent_get_enabled(bev) & EV_WRITE) != 0) {
        // Nothing waits before these bytes: send them at once, all pieces
        // in one call, rather than wake the loop for a write event. What
        // the socket does not take is queued as before, and so is all of it
        // after a failed send.
        msghdr message{};
        message.msg_iov = const_cast<iovec*>(pieces);
        message.msg_iovlen = count;
        const ssize_t n = ::sendmsg(bufferevent_getfd(bev), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        // No take of the host: the socket may have room while the host
        // takes nothing. Its kernel's acknowledgements show what it takes.
        if (n > 0) {
            sent = static_cast<size_t>(n);
        }
        if (sent == size) {
            return true;
        }
    }
    const size_t rest = size - sent;
    if (queued + rest <= m_maxQueuedBytes) {
        int res = 0;
        for (size_t i = 0; i < count && res == 0; ++i) {
            const size_t skip = std::min(sent, pieces[i].iov_len);
            sent -= skip;
            if (skip < pieces[i].iov_len) {
                res = bufferevent_write(bev, static_cast<const uint8_t*>(pieces[i].iov_base) + skip,
                                        pieces[i].iov_len - skip);
            }
        }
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
            invalidateLocked(it->second, true);
            peer = it->second->toString();
            if (it->second->source) {
                it->second->source->noteCloseWhy("unread");
            }
            requestsources::close(it->second->source);
        }
    }
    if (!peer.empty()) {
        spdlog::error("tcp-lif connection {} does not read: {} bytes queued for it, limit {}; connection dropped", peer,
                      queued, m_maxQueuedBytes);
        // Nothing more is taken from it; the next purge frees it.
        bufferevent_disable(bev, EV_READ);
    }
    return false;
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
    const int64_t now = tcpReadClockNs();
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

void CLibevent::restartIdle(tagSTcpClientContext* context, int64_t atNs)
{
    // Never back: a look may have seen a later take.
    if (atNs > context->lastRcvTime.load()) {
        context->lastRcvTime = atNs;
    }
    if (context->heartBeatEvent == nullptr) {
        return;
    }
    const int64_t remaining = heartbeatRemaining(tcpReadClockNs(), context->lastRcvTime.load());
    if (remaining >= kIdleNs) {
        evtimer_add(context->heartBeatEvent, heartbeatTimeout());
        return;
    }
    const timeval rest = timeoutOf(remaining);
    evtimer_add(context->heartBeatEvent, &rest);
}

void CLibevent::restartIdleAfterRead(tagSTcpClientContext* context)
{
    const int64_t now = tcpReadClockNs();
    const int64_t since = tcpWriteSinceHostSent(context->bev);
    // The kernel counts in ticks: a tick later, never before the byte came.
    restartIdle(context, since < 0 ? now : std::min(now, now - since + kKernelTickNs));
}

void CLibevent::onOutputTaken(tagSTcpClientContext* context, size_t bytes)
{
    if (context->source) {
        context->source->creditUnsent(bytes);
    }
}

bool CLibevent::tookBytesSinceLook(tagSTcpClientContext* context, int64_t nowNs)
{
    // Unlike the send queue, which the service may refill as fast as the
    // host takes from it, the count grows with every byte taken.
    // So does the window its host offers when it reads: the kernel may send
    // nothing into a window opened by less than a segment until its
    // persist timer fires, some 13 s later after a pause of 15 s.
    const SAcks acks = tcpWriteAcks(context->bev);
    const uint32_t window = context->windowSeen.exchange(acks.window, std::memory_order_relaxed);
    if (acks.bytes <= context->bytesAckedSeen.load(std::memory_order_relaxed) && acks.window <= window) {
        return false;
    }
    context->bytesAckedSeen.store(std::max(acks.bytes, context->bytesAckedSeen.load(std::memory_order_relaxed)),
                                  std::memory_order_relaxed);
    // Taken at the last acknowledgement or before it (a later one may
    // acknowledge nothing new): a tick later, never before the take.
    context->lastTakeTime.store(std::min(nowNs, nowNs - acks.sinceLastNs + kKernelTickNs), std::memory_order_relaxed);
    return true;
}

void CLibevent::sampleTakes()
{
    // Only the loop thread frees contexts: those taken here live through
    // this callback.
    std::vector<tagSTcpClientContext*> live;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        live.reserve(m_tcpClientsContext.size());
        for (const auto& [bev, context] : m_tcpClientsContext) {
            if (context->bValid && !context->bClosed) {
                live.push_back(context);
            }
        }
    }
    const int64_t now = tcpReadClockNs();
    for (tagSTcpClientContext* context : live) {
        // The host took bytes since the last look.
        if (tookBytesSinceLook(context, now)) {
            restartIdle(context, context->lastTakeTime.load());
        }
    }
}

void CLibevent::onHeartbeat(tagSTcpClientContext* context)
{
    const std::shared_ptr<CRequestSource>& source = context->source;
    // A full window holds its reading and its requests for its host's own
    // reasons: then only answers still owed to it keep it. So does the
    // bound of all hosts while bytes wait for it.
    const bool full = source && source->windowFull();
    const bool heldForBound = context->heldForBound.load();
    if ((!full && !heldForBound && (context->readPaused.load() || (source && source->queued()))) ||
        (source && source->owedBytes() != 0)) {
        // Not idle: the service does not read it, its requests wait for the
        // request worker or are in work there, or their answers wait at the
        // output to be handed to it. Its idle time is not restarted: it is
        // judged again a look's second from now, so a host that took nothing
        // meanwhile is closed within a second of the wait's end. Answers
        // handed to it and not taken do not keep it.
        evtimer_add(context->heartBeatEvent, &kOneSecond);
        return;
    }
    const int64_t now = tcpReadClockNs();
    // Taken since the last look: not idle.
    if (tookBytesSinceLook(context, now)) {
        restartIdle(context, context->lastTakeTime.load());
        return;
    }
    const int64_t remaining = heartbeatRemaining(now, context->lastRcvTime.load());
    if (remaining > 0) {
        // Fired before the idle time has passed: wait the rest.
        const timeval timeout = timeoutOf(remaining);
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
    unsent += static_cast<size_t>(sendQueueBytes(context->bev));
    if (unsent == 0 && heldForBound) {
        // Nothing waits for it: it waits for the service, which holds its
        // requests for the bound of all hosts.
        evtimer_add(context->heartBeatEvent, heartbeatTimeout());
        return;
    }
    if (unsent != 0) {
        // What it sent and the service has not read.
        const uint64_t unread = requestBytesNotRead(context, true);
        // Its host has taken nothing for the idle time: closed, and freed
        // by the next purge, with what waits for it.
        spdlog::error(
            "tcp-lif connection {} took no byte for {} s: {} bytes of answers not sent, {} bytes of "
            "requests not read; connection closed",
            context->toString(), kHeartbeatTimeoutSec, unsent, unread);
        // Reset when freed: a close would wait behind what its host does
        // not take, and the host would never see it.
        const linger reset{1, 0};
        setsockopt(bufferevent_getfd(context->bev), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        bufferevent_disable(context->bev, EV_READ);
    }
    // A silent host with nothing waiting is only invalid: what it still
    // sends is handed on until the next purge point.
    if (source) {
        source->noteCloseWhy("idle");
    }
    disableContext(context->bev, unsent != 0);
    pauseDetectRcvCardThread();
    exitMiravo(false);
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
    context->lastRcvTime = tcpReadClockNs();
    if (context->heartBeatEvent != nullptr) {
        // Adding a pending timer again restarts it without waiting for a
        // running callback.
        timeval timeout{kHeartbeatTimeoutSec, 0};
        evtimer_add(context->heartBeatEvent, &timeout);
    }
}

void CLibevent::sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return;
    }
    std::shared_lock<std::shared_mutex> sendLock(m_sendLock);
    if (m_sendOpen) {
        sendToHost(&wrapper, 1);
    }
}

void CLibevent::sendJoined(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
{
    const bool toHosts = std::all_of(wrappers.begin(), wrappers.end(), [](const auto& wrapper) {
        return wrapper &&
               (wrapper->channelType == FrameChannelType_HTA_LAN || wrapper->channelType == FrameChannelType_HTA_USB ||
                wrapper->channelType == FrameChannelType_HTA_RS232);
    });
    if (!toHosts) {
        for (const auto& wrapper : wrappers) {
            sendData(wrapper);
        }
        return;
    }
    std::shared_lock<std::shared_mutex> sendLock(m_sendLock);
    if (!m_sendOpen) {
        return;
    }
    // Runs of frames to one host; a datagram is one frame.
    for (size_t first = 0; first < wrappers.size();) {
        size_t end = first + 1;
        while (end < wrappers.size() && wrappers[end]->channelType == wrappers[first]->channelType &&
               wrappers[end]->fd == wrappers[first]->fd &&
               std::memcmp(wrappers[end]->peer, wrappers[first]->peer, sizeof(wrappers[first]->peer)) == 0 &&
               wrappers[end]->source == wrappers[first]->source) {
            ++end;
        }
        sendToHost(wrappers.data() + first, end - first);
        first = end;
    }
}

void CLibevent::sendToHost(const std::shared_ptr<_stFrameWrapper>* frames, size_t count)
{
    const std::shared_ptr<_stFrameWrapper>& wrapper = frames[0];
    if (m_udpServer != nullptr && m_udpServer->isInChannel(static_cast<int32_t>(wrapper->fd))) {
        for (size_t i = 0; i < count; ++i) {
            m_udpServer->sendDataToHost(frames[i]);
        }
        return;
    }
    std::vector<iovec> pieces;
    pieces.reserve(count);
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        spdlog::debug("tcp-lif sendDataToHost tcp to send: len={}", frames[i]->bufferSize);
        if (frames[i]->data != nullptr && frames[i]->bufferSize > 0) {
            pieces.push_back(iovec{frames[i]->data, static_cast<size_t>(frames[i]->bufferSize)});
            total += static_cast<size_t>(frames[i]->bufferSize);
        }
    }
    bufferevent* bev = nullptr;
    std::memcpy(&bev, wrapper->peer, sizeof(bev));
    bool found = false;
    bool valid = false;
    bool other = false;
    tagSTcpClientContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tcpClientsContext.find(bev);
        if (it != m_tcpClientsContext.end()) {
            found = true;
            context = it->second;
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
        for (size_t i = 0; i < count; ++i) {
            spdlog::warn("tcp-life sendDataToHost interfaceInfo not valid: {} {}", frames[i]->toString(),
                         reinterpret_cast<uintptr_t>(bev));
        }
        return;
    }
    if (!valid) {
        spdlog::error("tcp-lif sendDataToHost context of {} not valid, connection removed",
                      reinterpret_cast<uintptr_t>(bev));
        removeTcpClientContext(bev);
    } else if (total > 0) {
        // The connection is freed only by the loop thread while no sender
        // holds m_sendLock, which the callers hold around this call.
        if (writeBoundedPieces(bev, pieces.data(), pieces.size(), context)) {
            context->framesSent += pieces.size();
        }
    }
    // The idle time restarts as the host takes the bytes (the looks), not
    // when they are sent or queued.
    removeTcpClientContextNoExist();
    for (size_t i = 0; i < count; ++i) {
        spdlog::debug("tcp-lif sendDataToHost tcp sent: len={}", frames[i]->bufferSize);
    }
}
