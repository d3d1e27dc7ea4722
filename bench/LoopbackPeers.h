#pragma once

// Loopback peers of the benchmarks that drive the service's TCP server: a
// client connection, a minimal echo server (the bare anchor) and the
// service's event loop on a thread of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>

#include "service/libevent.h"

namespace loopback {

constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};

// A TCP connection to 127.0.0.1:port with Nagle off; -1 when refused.
inline int connectTo(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

// Echoes every byte on every connection (or drops every byte), on the
// event base it is given.
class CEchoServer {
public:
    explicit CEchoServer(event_base* base, bool discard = false)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listener = evconnlistener_new_bind(base, onAccept, discard ? this : nullptr,
                                             LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE | LEV_OPT_THREADSAFE, 16,
                                             reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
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
    static void onAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void* discard)
    {
        bufferevent* bev = bufferevent_socket_new(evconnlistener_get_base(listener), fd,
                                                  BEV_OPT_CLOSE_ON_FREE | BEV_OPT_THREADSAFE);
        bufferevent_setcb(bev, onRead, nullptr, onEvent, discard);
        bufferevent_enable(bev, EV_READ | EV_WRITE);
    }

    evconnlistener* m_listener = nullptr;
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
