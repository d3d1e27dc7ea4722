// What bounds all hosts together: the bytes of answers that wait for them in
// the service (their answer windows) and in their sockets' send queues.
//
// - boundAllHosts looks at every live connection once a second (the purge
//   timer) and, on the writer's thread, as soon as what was held at the last
//   look and what was written since may pass BEXON_TCP_ALL_HOSTS_MAX_BYTES
//   (noteWritten; at most one look at a time, 20 ms apart from writers):
//   the loop thread may be busy for a while, the writers go on. Past the bound it
//   closes hosts until the rest hold no more than the bound: first those
//   that take no bytes, then those that do, the desktop's connection (the
//   notifications' target) last, and within each the one that holds the
//   most first. A host that holds nothing is not closed. Each close has a
//   line with its counts; what waits in its output is dropped and its
//   connection reset at once (connect to AF_UNSPEC), so the kernel frees its
//   queue without waiting for the loop to free the connection.
// - Once hosts have been freed and a second passed without more, what the
//   allocator keeps of them goes back to the system.
#include "service/libevent.h"

#include <malloc.h>
#include <sys/socket.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <thread>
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

// Hosts freed since the allocator was last trimmed before a trim is worth it.
constexpr uint64_t kTrimAfterHosts = 16;

struct SHostHeld {
    tagSTcpClientContext* context = nullptr;
    uint64_t queued = 0;
    uint64_t inSocket = 0;
    int64_t sinceTaken = 0;
    bool taking = false;
    bool desktop = false;

    uint64_t held() const { return queued + inSocket; }
};

void boundLookCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onBoundLook(); }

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
    if (boundAllHosts() != 0 && m_boundEvent != nullptr) {
        // The loop thread frees them.
        event_active(m_boundEvent, EV_TIMEOUT, 0);
    }
}

int64_t CLibevent::secondsSinceTaken(const tagSTcpClientContext* context, int64_t nowNs) const
{
    const int64_t taken = context->lastTakeTime.load(std::memory_order_relaxed);
    return taken == 0 ? -1 : std::max<int64_t>(0, (nowNs - taken) / 1000000000);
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
    bufferevent* desktop = getTcpClientContextBev(kNotificationSource);
    // Only the loop thread frees contexts: those taken here live through
    // this call.
    std::vector<SHostHeld> hosts;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hosts.reserve(m_tcpClientsContext.size());
        for (const auto& [bev, context] : m_tcpClientsContext) {
            if (context->bValid && !context->bClosed) {
                hosts.push_back({context});
            }
        }
    }
    uint64_t total = 0;
    for (SHostHeld& h : hosts) {
        if (h.context->source) {
            h.queued = h.context->source->windowBytes();
        } else {
            CBevLock bevLock(h.context->bev);
            h.queued = evbuffer_get_length(bufferevent_get_output(h.context->bev));
        }
        h.inSocket = sendQueueBytes(h.context->bev);
        h.sinceTaken = secondsSinceTaken(h.context, nowNs);
        h.taking = tookBytesWithin(h.context, nowNs, kTakingSec * 1000000000);
        h.desktop = h.context->bev == desktop;
        total += h.held();
    }
    const uint64_t bound = m_allHostsMaxBytes.load(std::memory_order_relaxed);
    m_heldAtLook.store(total, std::memory_order_relaxed);
    if (total <= bound) {
        m_looking = false;
        return 0;
    }
    std::sort(hosts.begin(), hosts.end(), [](const SHostHeld& a, const SHostHeld& b) {
        if (a.desktop != b.desktop) {
            return b.desktop;
        }
        if (a.taking != b.taking) {
            return b.taking;
        }
        return a.held() > b.held();
    });
    size_t closed = 0;
    for (const SHostHeld& h : hosts) {
        if (total <= bound) {
            break;
        }
        if (h.held() == 0) {
            continue;
        }
        const std::string taken =
            h.sinceTaken < 0 ? std::string("took no byte") : fmt::format("took its last byte {} s ago", h.sinceTaken);
        spdlog::error("tcp-lif connection {} holds {} bytes of answers not taken ({} queued, {} in its socket), "
                      "{}, with {} bytes for all hosts past their bound of {}: {} bytes of requests not read; "
                      "connection closed",
                      h.context->toString(), h.held(), h.queued, h.inSocket, taken, total, bound,
                      requestBytesNotRead(h.context, onLoop));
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
    m_heldAtLook.store(total, std::memory_order_relaxed);
    m_closedForBound = m_closedForBound || closed != 0;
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
