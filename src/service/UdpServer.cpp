#include "service/UdpServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <event2/event.h>
#include <event2/thread.h>
#include <spdlog/spdlog.h>

#include "core/RequestSource.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"

namespace {

void udpReadCallback(evutil_socket_t fd, short, void* arg)
{
    if (arg != nullptr) {
        static_cast<CUdpServer*>(arg)->onReadable(static_cast<int>(fd));
    }
}

void udpStopCallback(evutil_socket_t, short, void* arg) { event_base_loopbreak(static_cast<event_base*>(arg)); }

constexpr std::chrono::seconds kLineInterval{1};

void readLine(int64_t length, uint64_t datagrams)
{
    spdlog::info("CUdpServer udpReadCallback  rcv: len={} (datagrams: {})", length, datagrams);
}

void receivedLine(const std::string& name, int64_t length, uint64_t datagrams)
{
    spdlog::info("{}/{} {} (datagrams: {})", name, "udpMessageReceived", length, datagrams);
}

// Room for a burst of datagrams while the server thread is busy. Beyond the
// system's limit for SO_RCVBUF only a privileged process gets it.
void setReceiveBuffer(int fd, const std::string& name)
{
    int size = static_cast<int>(CUdpServer::kSocketRcvBuffer);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    int granted = 0;
    socklen_t len = sizeof(granted);
    // The kernel reports twice the size it was given.
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) == 0 && granted / 2 < size) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size));
        len = sizeof(granted);
        if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) == 0 && granted / 2 < size) {
            spdlog::warn("{}/{} receive buffer {} bytes of {} asked (limited by net.core.rmem_max)", name,
                         "createUdpSocket", granted / 2, size);
        }
    }
}

}  // namespace

uint64_t CUdpServer::SLineTally::count(int64_t length)
{
    ++unwritten;
    lastLength = length;
    return take(requestsources::now());
}

uint64_t CUdpServer::SLineTally::take(requestsources::Clock::time_point now)
{
    if (unwritten == 0 || (written && now - writtenAt < kLineInterval)) {
        return 0;
    }
    written = true;
    writtenAt = now;
    return std::exchange(unwritten, 0);
}

void CUdpServer::writeLines(uint64_t read, uint64_t received)
{
    if (read > 0) {
        readLine(m_readTally.lastLength, read);
    }
    if (received > 0) {
        receivedLine(m_name, m_receivedTally.lastLength, received);
    }
}

void CUdpServer::writeTallies()
{
    writeLines(std::exchange(m_readTally.unwritten, 0), std::exchange(m_receivedTally.unwritten, 0));
}

void CUdpServer::armLineTimer()
{
    if (m_lineTimer == nullptr || evtimer_pending(m_lineTimer, nullptr)) {
        return;
    }
    const SLineTally* first = nullptr;
    for (const SLineTally* tally : {&m_readTally, &m_receivedTally}) {
        if (tally->unwritten > 0 && (first == nullptr || tally->writtenAt < first->writtenAt)) {
            first = tally;
        }
    }
    if (first == nullptr) {
        return;
    }
    using Duration = requestsources::Clock::duration;
    const Duration rest = first->writtenAt + kLineInterval - requestsources::now();
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::max<Duration>(rest, kTimerFloor));
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(micros.count() / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(micros.count() % 1000000);
    evtimer_add(m_lineTimer, &tv);
}

void CUdpServer::onLineTimer()
{
    const requestsources::Clock::time_point now = requestsources::now();
    writeLines(m_readTally.take(now), m_receivedTally.take(now));
    armLineTimer();
}

void CUdpServer::lineTimerCallback(int, short, void* arg) { static_cast<CUdpServer*>(arg)->onLineTimer(); }

CUdpServer::CUdpServer(int32_t port) : CUdpServer(port, true) {}

CUdpServer::CUdpServer(int32_t port, bool start) : m_port(static_cast<uint16_t>(port)), m_name("CUdpServer")
{
    if (start) {
        createUdpServer();
    }
}

CUdpServer::~CUdpServer() { stopThread(); }

void CUdpServer::createUdpServer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_base == nullptr) {
        evthread_use_pthreads();
        m_base = event_base_new();
        if (m_base == nullptr) {
            spdlog::error("{} event_base_new error", m_name);
        } else {
            evthread_make_base_notifiable(m_base);
            // Activated from other threads to end the loop; an activation
            // before the loop runs is kept until it does.
            m_stopEvent = event_new(m_base, -1, 0, udpStopCallback, m_base);
        }
    }
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
    }
}

void CUdpServer::run()
{
    if (m_base == nullptr) {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        m_bindTried = true;
        m_bindCond.notify_all();
        return;
    }
    spdlog::debug("{}/{} enter loop", m_name, "run");
    openSocket(m_base);
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        m_bindTried = true;
        m_bindCond.notify_all();
    }
    event_base_dispatch(m_base);
    closeSocket();
    spdlog::debug("{}/{} exit loop", m_name, "run");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopEvent != nullptr) {
        event_free(m_stopEvent);
        m_stopEvent = nullptr;
    }
    event_base_free(m_base);
    m_base = nullptr;
}

int CUdpServer::createUdpSocket(uint16_t port)
{
    uint16_t bound = 0;
    int fd = bindLoopback(port, m_name, &bound);
    m_boundPort = bound;
    return fd;
}

int CUdpServer::bindLoopback(uint16_t port, const std::string& name, uint16_t* bound)
{
    uint32_t current = port;
    for (;;) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            spdlog::error("udp bind error:{}, {}", std::strerror(errno), errno);
            return -1;
        }
        setReceiveBuffer(fd, name);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(current));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            spdlog::info("createUdpSocket with port: {}", current);
            socklen_t len = sizeof(addr);
            if (bound != nullptr && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
                *bound = ntohs(addr.sin_port);
            }
            return fd;
        }
        spdlog::error("udp bind error:{}, {}", std::strerror(errno), errno);
        ::close(fd);
        if (current >= 65535) {
            spdlog::error("{}/{} no free udp port from {} to 65535", name, "createUdpSocket", port);
            return -1;
        }
        ++current;
    }
}

void CUdpServer::onReadable(int fd)
{
    // Takes what is waiting, up to a bound so the loop's other events get
    // their turn: one wake-up serves a burst of datagrams.
    for (size_t taken = 0; taken < kDatagramsPerWake; ++taken) {
        sockaddr_in sender{};
        socklen_t senderLen = sizeof(sender);
        // The buffer is all zero before each receive; only what the last one
        // wrote needs clearing.
        std::memset(m_rcvBuffer, 0, m_rcvUsed);
        m_rcvUsed = 0;
        ssize_t count = ::recvfrom(fd, m_rcvBuffer, sizeof(m_rcvBuffer), taken == 0 ? 0 : MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&sender), &senderLen);
        if (count > 0) {
            m_rcvUsed = static_cast<size_t>(count);
            if (const uint64_t datagrams = m_readTally.count(count)) {
                readLine(count, datagrams);
            }
            udpMessageReceived(m_rcvBuffer, static_cast<int32_t>(count), fd, sender);
            continue;
        }
        if (taken == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            spdlog::error("CUdpServer udpReadCallback error:{},{}\n", std::strerror(errno), errno);
        }
        break;
    }
    armLineTimer();
}

void CUdpServer::udpMessageReceived(const uint8_t* data, int32_t len, int32_t fd, const sockaddr_in& sender)
{
    if (!isInChannel(fd) || data == nullptr || len <= 0) {
        return;
    }
    if (const uint64_t datagrams = m_receivedTally.count(len)) {
        receivedLine(m_name, len, datagrams);
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(data, len);
    wrapper->fd = fd;
    static_assert(sizeof(sender) == sizeof(wrapper->peer), "peer holds an IPv4 socket address");
    std::memcpy(wrapper->peer, &sender, sizeof(wrapper->peer));
    wrapper->channelType = FrameChannelType_HTA_LAN;
    // The answers of all senders fill their windows: every datagram is
    // refused until they have room, whatever port it comes from.
    if (requestsources::datagramWindowsFull()) {
        if (requestsources::refuseForDatagramWindows()) {
            spdlog::warn("{}/{} answer windows of the datagram senders full ({} bytes held): datagrams refused "
                         "until they have room",
                         m_name, "udpMessageReceived", requestsources::datagramWindowsBytes());
        }
        return;
    }
    // Its sender's answers fill their window: refused until it has room.
    wrapper->source = requestsources::of(*wrapper);
    if (wrapper->source->windowFull()) {
        if (wrapper->source->refuseForWindow()) {
            spdlog::warn("{}/{} answer window of {} full: its datagrams refused until it has room", m_name,
                         "udpMessageReceived", wrapper->source->name());
        }
        return;
    }
    CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
}

void CUdpServer::sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return;
    }
    sockaddr_in peer{};
    std::memcpy(&peer, wrapper->peer, sizeof(peer));
    ssize_t res = -1;
    if (wrapper->data != nullptr && wrapper->bufferSize > 0) {
        res = ::sendto(static_cast<int>(wrapper->fd), wrapper->data, static_cast<size_t>(wrapper->bufferSize), 0,
                       reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));
    }
    spdlog::info("{}/{} sendto res {}", m_name, "sendDataToHost", res);
}

bool CUdpServer::isInChannel(int32_t fd) const
{
    int32_t socket = m_socket.load();
    return socket >= 0 && fd == socket;
}

uint16_t CUdpServer::waitForBind(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_bindMutex);
    m_bindCond.wait_for(lock, timeout, [this] { return m_bindTried; });
    return m_boundPort.load();
}

void CUdpServer::destroyUdpServer() { stopThread(); }

void CUdpServer::stopThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) {
            return;
        }
        if (m_base != nullptr && m_stopEvent != nullptr) {
            event_active(m_stopEvent, EV_TIMEOUT, 0);
        }
    }
    m_thread.join();
}

void CUdpServer::createUdp(event_base* base)
{
    if (base != nullptr) {
        openSocket(base);
    }
}

void CUdpServer::destroyUdp() { closeSocket(); }

void CUdpServer::openSocket(event_base* base)
{
    int fd = createUdpSocket(m_port);
    m_socket = fd;
    if (fd < 0) {
        return;
    }
    m_readEvent = event_new(base, fd, EV_READ | EV_PERSIST, udpReadCallback, this);
    if (m_readEvent != nullptr) {
        event_add(m_readEvent, nullptr);
    }
    m_lineTimer = evtimer_new(base, lineTimerCallback, this);
}

void CUdpServer::closeSocket()
{
    writeTallies();
    for (event** ev : {&m_readEvent, &m_lineTimer}) {
        if (*ev != nullptr) {
            event_free(*ev);
            *ev = nullptr;
        }
    }
    int old = m_socket.exchange(-1);
    if (old >= 0) {
        ::close(old);
    }
}
