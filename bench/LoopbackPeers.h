#pragma once

// Loopback peers of the benchmarks that drive the service's TCP server: a
// client connection, the cutter of what the service sends it, a minimal
// echo server (the bare anchor) and the service's event loop on a thread of
// its own.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>

#include "service/libevent.h"

namespace loopback {

constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};

// 127.0.0.1:port.
inline sockaddr_in address(uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// A socket of the type (SOCK_STREAM, SOCK_DGRAM) connected to
// 127.0.0.1:port, with a receive buffer of that size set before the
// connect when one is given; -1 when refused.
inline int connectSocket(int type, uint16_t port, int receiveBuffer = 0)
{
    int fd = ::socket(AF_INET, type, 0);
    if (receiveBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    }
    sockaddr_in addr = address(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline int noDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

// A TCP connection to 127.0.0.1:port with Nagle off; -1 when refused.
inline int connectTo(uint16_t port, int receiveBuffer = 0)
{
    const int fd = connectSocket(SOCK_STREAM, port, receiveBuffer);
    return fd < 0 ? -1 : noDelay(fd);
}

// The same, a connect not done within attempt made afresh (a SYN dropped
// at a full listen queue goes again only a second later), until most has
// passed; -1 when refused or not done by then. retried counts the connects
// made afresh. A receive buffer given is set before the connect.
inline int connectAfresh(uint16_t port, std::chrono::milliseconds attempt, std::chrono::milliseconds most,
                         uint64_t& retried, int receiveBuffer = 0)
{
    const auto end = std::chrono::steady_clock::now() + most;
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return -1;
        }
        if (receiveBuffer > 0) {
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        sockaddr_in addr = address(port);
        int error = 0;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            error = errno;
            pollfd p{fd, POLLOUT, 0};
            if (error == EINPROGRESS && ::poll(&p, 1, static_cast<int>(attempt.count())) == 1) {
                socklen_t length = sizeof(error);
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            }
        }
        if (error == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return noDelay(fd);
        }
        ::close(fd);
        if (error != EINPROGRESS || std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        ++retried;
    }
}

// One frame that the service sent a client: a heartbeat answer, or a frame
// to the desktop application (first byte 0xF6: kind 1 answer, 3 push),
// else another host frame (kind 0).
struct SAnswer {
    bool heartbeat = false;
    uint8_t kind = 0;
    uint8_t ids[3] = {};
    uint16_t serial = 0;
    uint16_t count = 0;
    uint16_t index = 0;
    // The whole frame, valid while onAnswer runs.
    const uint8_t* frame = nullptr;
    size_t length = 0;

    bool last() const { return index + 1 == count; }
};

// Cuts the byte stream of a client connection into frames by the 16-bit
// length at byte 3 (8 in a heartbeat answer).
class CAnswerCutter {
public:
    // Calls onAnswer for every whole frame; false once the stream holds a
    // length no frame has.
    template <typename F>
    bool feed(const uint8_t* data, size_t size, F&& onAnswer)
    {
        m_held.insert(m_held.end(), data, data + size);
        size_t at = 0;
        bool ok = true;
        while (m_held.size() - at >= 5) {
            const uint8_t* p = m_held.data() + at;
            const size_t length = static_cast<size_t>(p[3] | (p[4] << 8));
            if (length < 8) {
                ok = false;
                break;
            }
            if (m_held.size() - at < length) {
                break;
            }
            SAnswer a;
            a.frame = p;
            a.length = length;
            a.heartbeat = p[0] == 0x99 && p[1] == 0x99;
            if (p[0] == 0xF6 && length >= 19) {
                a.kind = p[8];
                a.ids[0] = p[9];
                a.ids[1] = p[10];
                a.ids[2] = p[11];
                a.serial = static_cast<uint16_t>(p[12] | (p[13] << 8));
                a.count = static_cast<uint16_t>(p[14] | (p[15] << 8));
                a.index = static_cast<uint16_t>(p[16] | (p[17] << 8));
            }
            onAnswer(a);
            at += length;
        }
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(at));
        return ok;
    }

private:
    std::vector<uint8_t> m_held;
};

// Echoes every byte on every connection (or drops every byte), on the
// event base it is given; its connections take libevent's locks unless
// unlocked (a base whose threading libevent never turned on has none).
class CEchoServer {
public:
    explicit CEchoServer(event_base* base, bool discard = false, bool unlocked = false)
        : m_discard(discard), m_unlocked(unlocked)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const unsigned locks = unlocked ? 0 : LEV_OPT_THREADSAFE;
        m_listener = evconnlistener_new_bind(base, onAccept, this, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE | locks,
                                             16, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        if (m_listener == nullptr) {
            return;
        }
        sockaddr_in bound{};
        socklen_t len = sizeof(bound);
        getsockname(evconnlistener_get_fd(m_listener), reinterpret_cast<sockaddr*>(&bound), &len);
        m_port = ntohs(bound.sin_port);
    }
    ~CEchoServer()
    {
        if (m_listener != nullptr) {
            evconnlistener_free(m_listener);
        }
    }
    CEchoServer(const CEchoServer&) = delete;
    CEchoServer& operator=(const CEchoServer&) = delete;

    // 0 when it could not listen.
    uint16_t port() const { return m_port; }

private:
    // A connection's callbacks get a non-null argument when it discards:
    // they may outlive the server.
    static void onRead(bufferevent* bev, void* discard)
    {
        evbuffer* input = bufferevent_get_input(bev);
        if (discard != nullptr) {
            evbuffer_drain(input, evbuffer_get_length(input));
        } else {
            evbuffer_add_buffer(bufferevent_get_output(bev), input);
        }
    }
    static void onEvent(bufferevent* bev, short, void*) { bufferevent_free(bev); }
    static void onAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void* self)
    {
        const CEchoServer* server = static_cast<CEchoServer*>(self);
        const int locks = server->m_unlocked ? 0 : BEV_OPT_THREADSAFE;
        bufferevent* bev = bufferevent_socket_new(evconnlistener_get_base(listener), fd, BEV_OPT_CLOSE_ON_FREE | locks);
        bufferevent_setcb(bev, onRead, nullptr, onEvent, server->m_discard ? listener : nullptr);
        bufferevent_enable(bev, EV_READ | EV_WRITE);
    }

    evconnlistener* m_listener = nullptr;
    const bool m_discard;
    const bool m_unlocked;
    uint16_t m_port = 0;
};

// An echo server and a discard server with one event loop on a thread of
// their own.
class CBareEchoServer {
public:
    CBareEchoServer()
    {
        evthread_use_pthreads();
        m_base = event_base_new();
        evthread_make_base_notifiable(m_base);
        m_echo = new CEchoServer(m_base);
        m_discard = new CEchoServer(m_base, true);
        m_thread = std::thread([this] { event_base_loop(m_base, EVLOOP_NO_EXIT_ON_EMPTY); });
    }
    ~CBareEchoServer()
    {
        event_base_loopbreak(m_base);
        m_thread.join();
        delete m_echo;
        delete m_discard;
        event_base_free(m_base);
    }
    CBareEchoServer(const CBareEchoServer&) = delete;
    CBareEchoServer& operator=(const CBareEchoServer&) = delete;

    uint16_t port() const { return m_echo->port(); }
    uint16_t discardPort() const { return m_discard->port(); }

private:
    event_base* m_base = nullptr;
    CEchoServer* m_echo = nullptr;
    CEchoServer* m_discard = nullptr;
    std::thread m_thread;
};

// Runs the service's event loop (TCP server, UDP server and timers) on a
// thread; null when its event base did not come up.
inline event_base* startServiceLoop(std::thread& loop)
{
    CLibevent* service = CLibevent::getInstance();
    loop = std::thread([service] { service->run(9999, 9099); });
    for (int i = 0; i < 500 && service->getEventBase() == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return service->getEventBase();
}

// Ends the loop started by startServiceLoop as an interrupt would.
inline void stopServiceLoop(std::thread& loop)
{
    if (loop.joinable()) {
        ::kill(::getpid(), SIGINT);
        loop.join();
    }
}

}  // namespace loopback
