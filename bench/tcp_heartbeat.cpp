// Heartbeat round trips per second over loopback, pipelined over 1, 8 and 64
// connections: the service's TCP server against a minimal echo server on
// the same libevent base.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <iostream>
#include <thread>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <spdlog/spdlog.h>

#include "ServiceBenchMain.h"
#include "core/libevent.h"

namespace {

constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};

void echoRead(bufferevent* bev, void*)
{
    evbuffer_add_buffer(bufferevent_get_output(bev), bufferevent_get_input(bev));
}

void echoEvent(bufferevent* bev, short, void*) { bufferevent_free(bev); }

void echoAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void*)
{
    bufferevent* bev = bufferevent_socket_new(evconnlistener_get_base(listener), fd,
                                              BEV_OPT_CLOSE_ON_FREE | BEV_OPT_THREADSAFE);
    bufferevent_setcb(bev, echoRead, nullptr, echoEvent, nullptr);
    bufferevent_enable(bev, EV_READ | EV_WRITE);
}

int connectTo(uint16_t port)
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

struct SServers {
    std::thread loop;
    evconnlistener* echo = nullptr;
    uint16_t servicePort = 0;
    uint16_t echoPort = 0;
    bool ok = false;
};

SServers& servers()
{
    static SServers s;
    static bool started = false;
    if (started) {
        return s;
    }
    started = true;
    CLibevent* service = CLibevent::getInstance();
    s.loop = std::thread([service] { service->run(9999, 9099); });
    for (int i = 0; i < 500 && service->getEventBase() == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    event_base* base = service->getEventBase();
    if (base == nullptr) {
        return s;
    }
    s.servicePort = static_cast<uint16_t>(service->getTcpPort());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s.echo = evconnlistener_new_bind(base, echoAccept, nullptr, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE | LEV_OPT_THREADSAFE,
                                     16, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (s.echo == nullptr) {
        return s;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof(bound);
    getsockname(evconnlistener_get_fd(s.echo), reinterpret_cast<sockaddr*>(&bound), &len);
    s.echoPort = ntohs(bound.sin_port);
    s.ok = true;
    return s;
}

// Round trips per second with depth heartbeats in flight on each of the
// connections, answers read and new heartbeats sent as answers arrive.
// threads client threads share the connections.
class CPipelinedClient {
public:
    CPipelinedClient(uint16_t port, int connections, int threads) : m_threads(threads)
    {
        for (int i = 0; i < connections; ++i) {
            int fd = connectTo(port);
            if (fd < 0) {
                return;
            }
            m_fds.push_back(fd);
        }
        m_ok = true;
    }
    ~CPipelinedClient()
    {
        for (int fd : m_fds) {
            ::close(fd);
        }
    }
    bool ok() const { return m_ok; }

    // Runs for the given time; returns round trips per second, or a
    // negative value when a connection failed.
    double run(int depth, std::chrono::milliseconds duration)
    {
        std::atomic<int64_t> trips{0};
        std::atomic<bool> failed{false};
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + duration;
        std::vector<std::thread> workers;
        for (int t = 0; t < m_threads; ++t) {
            workers.emplace_back([&, t] {
                std::vector<pollfd> polls;
                for (size_t i = static_cast<size_t>(t); i < m_fds.size(); i += static_cast<size_t>(m_threads)) {
                    polls.push_back(pollfd{m_fds[i], POLLIN, 0});
                }
                int64_t done = 0;
                if (!work(polls, depth, deadline, done)) {
                    failed = true;
                }
                trips += done;
            });
        }
        for (auto& w : workers) {
            w.join();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return failed ? -1.0 : static_cast<double>(trips.load()) / seconds;
    }

private:
    static bool sendHeartbeats(int fd, int count)
    {
        uint8_t out[64 * sizeof(kHeartbeat)];
        while (count > 0) {
            const int n = std::min(count, 64);
            for (int i = 0; i < n; ++i) {
                std::memcpy(out + i * sizeof(kHeartbeat), kHeartbeat, sizeof(kHeartbeat));
            }
            const size_t bytes = static_cast<size_t>(n) * sizeof(kHeartbeat);
            if (::send(fd, out, bytes, 0) != static_cast<ssize_t>(bytes)) {
                return false;
            }
            count -= n;
        }
        return true;
    }

    // Keeps depth heartbeats in flight per connection until the deadline,
    // then collects the answers still owed.
    static bool work(std::vector<pollfd>& polls, int depth, std::chrono::steady_clock::time_point deadline,
                     int64_t& done)
    {
        std::vector<size_t> carry(polls.size(), 0);
        std::vector<int> owed(polls.size(), depth);
        for (auto& p : polls) {
            if (!sendHeartbeats(p.fd, depth)) {
                return false;
            }
        }
        bool sending = true;
        int64_t outstanding = static_cast<int64_t>(polls.size()) * depth;
        const auto hardStop = deadline + std::chrono::seconds(5);
        uint8_t in[16384];
        while (outstanding > 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= hardStop) {
                return false;
            }
            if (sending && now >= deadline) {
                sending = false;
            }
            if (::poll(polls.data(), polls.size(), 100) < 0) {
                return false;
            }
            for (size_t i = 0; i < polls.size(); ++i) {
                if ((polls[i].revents & (POLLERR | POLLHUP)) != 0) {
                    return false;
                }
                if ((polls[i].revents & POLLIN) == 0) {
                    continue;
                }
                ssize_t n = ::recv(polls[i].fd, in, sizeof(in), MSG_DONTWAIT);
                if (n <= 0) {
                    return false;
                }
                const size_t bytes = carry[i] + static_cast<size_t>(n);
                const int answers = static_cast<int>(bytes / sizeof(kHeartbeat));
                carry[i] = bytes % sizeof(kHeartbeat);
                owed[i] -= answers;
                outstanding -= answers;
                if (sending) {
                    done += answers;
                    if (!sendHeartbeats(polls[i].fd, answers)) {
                        return false;
                    }
                    owed[i] += answers;
                    outstanding += answers;
                }
            }
        }
        return true;
    }

    std::vector<int> m_fds;
    int m_threads = 1;
    bool m_ok = false;
};

// args: connections, heartbeats in flight per connection. The service and
// the echo server take turns, three rounds each.
void BM_HeartbeatVsEcho(benchmark::State& state)
{
    SServers& s = servers();
    if (!s.ok) {
        state.SkipWithError("servers not started");
        return;
    }
    const int connections = static_cast<int>(state.range(0));
    const int depth = static_cast<int>(state.range(1));
    const int threads = std::min(connections, 4);
    CPipelinedClient service(s.servicePort, connections, threads);
    CPipelinedClient echo(s.echoPort, connections, threads);
    if (!service.ok() || !echo.ok()) {
        state.SkipWithError("connect failed");
        return;
    }
    double serviceRate = 0;
    double echoRate = 0;
    for (auto _ : state) {
        const double a = service.run(depth, std::chrono::milliseconds(500));
        const double b = echo.run(depth, std::chrono::milliseconds(500));
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "heartbeat not answered" : "echo not answered");
            break;
        }
        serviceRate += a;
        echoRate += b;
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["service_rt_per_s"] = serviceRate / rounds;
    state.counters["echo_rt_per_s"] = echoRate / rounds;
    state.counters["service_to_echo"] = serviceRate / echoRate;
}
BENCHMARK(BM_HeartbeatVsEcho)
    ->ArgNames({"conns", "depth"})
    ->Args({1, 1})
    ->Args({1, 16})
    ->Args({8, 16})
    ->Args({64, 16})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runServiceBenchmarks(argc, argv, [] {
        SServers& s = servers();
        if (s.echo != nullptr) {
            evconnlistener_free(s.echo);
        }
        if (s.loop.joinable()) {
            ::kill(::getpid(), SIGINT);
            s.loop.join();
        }
    });
}
