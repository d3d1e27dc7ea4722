// Heartbeat round trips per second over loopback, pipelined over 1, 8 and 64
// connections, up to 32 in flight on each: the service's TCP server against
// a minimal echo server on the same libevent base.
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

#include "LoopbackPeers.h"
#include "ServiceBenchMain.h"
#include "service/libevent.h"

namespace {

using loopback::connectTo;
using loopback::kHeartbeat;

struct SServers {
    std::thread loop;
    loopback::CEchoServer* echo = nullptr;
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
    event_base* base = loopback::startServiceLoop(s.loop);
    if (base == nullptr) {
        return s;
    }
    s.servicePort = static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort());
    s.echo = new loopback::CEchoServer(base);
    s.echoPort = s.echo->port();
    s.ok = s.echoPort != 0;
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
    ->Args({8, 32})
    ->Args({64, 32})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runServiceBenchmarks(argc, argv, [] {
        SServers& s = servers();
        delete s.echo;
        loopback::stopServiceLoop(s.loop);
    });
}
