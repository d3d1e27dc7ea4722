// A burst of datagrams sent back to back to the host UDP server: the share
// that reaches the frame intake, beside a bare receiver on a socket of the
// same size. The mixed burst sends datagrams of random bytes while random
// bytes arrive over TCP, and times heartbeats on other connections, beside
// the bare receiver and a bare echo server. The service's default logger
// writes as in the service.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "LoopbackPeers.h"
#include "ServiceBenchMain.h"
#include "core/AsyncLog.h"
#include "service/CenterManager.h"
#include "service/UdpServer.h"
#include "service/libevent.h"

namespace {

constexpr int kBurst = 20000;

// The host server with a count of the datagrams handed to the intake.
class CCountingServer : public CUdpServer {
public:
    CCountingServer() : CUdpServer(0, false) { createUdpServer(); }
    ~CCountingServer() override { destroyUdpServer(); }
    void udpMessageReceived(const uint8_t* data, int32_t len, int32_t fd, const sockaddr_in& sender) override
    {
        m_count.fetch_add(1, std::memory_order_relaxed);
        CUdpServer::udpMessageReceived(data, len, fd, sender);
    }
    std::atomic<int64_t> m_count{0};
};

// recvfrom in a loop, nothing else.
class CBareReceiver {
public:
    CBareReceiver()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        int size = static_cast<int>(CUdpServer::kSocketRcvBuffer);
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size));
        timeval tv{0, 100000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            uint8_t buffer[CUdpServer::kRcvBufferSize];
            while (!m_stop.load()) {
                if (::recv(m_fd, buffer, sizeof(buffer), 0) > 0) {
                    m_count.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    }
    ~CBareReceiver()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    uint16_t m_port = 0;
    std::atomic<int64_t> m_count{0};

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A host frame header of the application's request command.
std::vector<uint8_t> datagram()
{
    std::vector<uint8_t> f(32, 0);
    f[0] = 0x02;
    f[3] = static_cast<uint8_t>(f.size());
    return f;
}

// Sends each datagram once, back to back.
void sendAll(uint16_t port, const std::vector<std::vector<uint8_t>>& datagrams)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const auto& bytes : datagrams) {
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    ::close(fd);
}

// Waits until the count stops growing; returns what it grew by since before.
int64_t settle(std::atomic<int64_t>& count, int64_t before)
{
    int64_t last = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int64_t now = count.load();
        if (now == last) {
            break;
        }
        last = now;
    }
    return count.load() - before;
}

// Sends the burst and waits until the count stops growing; returns the
// count taken in.
int64_t burst(uint16_t port, std::atomic<int64_t>& count)
{
    const int64_t before = count.load();
    sendAll(port, std::vector<std::vector<uint8_t>>(kBurst, datagram()));
    return settle(count, before);
}

void BM_UdpBurstTakenIn(benchmark::State& state)
{
    // As in a running service: the managers behind the intake exist.
    CCenterManager::getInstance();
    CCountingServer server;
    CBareReceiver bare;
    const uint16_t port = server.waitForBind(std::chrono::seconds(5));
    if (port == 0) {
        state.SkipWithError("server not bound");
        return;
    }
    int64_t served = 0;
    int64_t anchored = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        served += burst(port, server.m_count);
        anchored += burst(bare.m_port, bare.m_count);
        sent += kBurst;
        CAsyncLog::flush(std::chrono::seconds(30));
    }
    state.counters["service_taken_in"] = static_cast<double>(served) / static_cast<double>(sent);
    state.counters["bare_taken_in"] = static_cast<double>(anchored) / static_cast<double>(sent);
    state.counters["service_to_bare"] = static_cast<double>(served) / static_cast<double>(anchored);
}
BENCHMARK(BM_UdpBurstTakenIn)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr size_t kGarbageBytes = 10u << 20;
constexpr int kProbeConnections = 8;
using Clock = std::chrono::steady_clock;

// The mixed burst's traffic, the same for both servers: datagrams of 1 to
// 1,400 random bytes and the random bytes sent over TCP.
struct SMixedTraffic {
    std::vector<std::vector<uint8_t>> datagrams;
    std::vector<uint8_t> garbage;
};

const SMixedTraffic& mixedTraffic()
{
    static const SMixedTraffic t = [] {
        SMixedTraffic r;
        std::mt19937 random(47);
        std::uniform_int_distribution<int> size(1, 1400);
        std::uniform_int_distribution<int> byte(0, 255);
        r.datagrams.resize(kBurst);
        for (auto& d : r.datagrams) {
            d.resize(static_cast<size_t>(size(random)));
            for (auto& b : d) {
                b = static_cast<uint8_t>(byte(random));
            }
        }
        r.garbage.resize(kGarbageBytes);
        for (auto& b : r.garbage) {
            b = static_cast<uint8_t>(byte(random));
        }
        return r;
    }();
    return t;
}

// Sends the bytes over one connection, reading (and dropping) what comes
// back, then closes it.
void sendGarbage(uint16_t port, const std::vector<uint8_t>& bytes)
{
    int fd = loopback::connectTo(port);
    if (fd < 0) {
        return;
    }
    size_t sent = 0;
    uint8_t sink[65536];
    while (sent < bytes.size()) {
        pollfd p{fd, static_cast<short>(POLLIN | POLLOUT), 0};
        if (::poll(&p, 1, 1000) <= 0 || (p.revents & (POLLERR | POLLHUP)) != 0) {
            break;
        }
        if ((p.revents & POLLIN) != 0 && ::recv(fd, sink, sizeof(sink), MSG_DONTWAIT) <= 0) {
            break;
        }
        if ((p.revents & POLLOUT) != 0) {
            const ssize_t n = ::send(fd, bytes.data() + sent, std::min<size_t>(65536, bytes.size() - sent), MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            }
        }
    }
    ::close(fd);
}

// One heartbeat at a time on each of its connections, each round trip
// timed, until stopped.
class CHeartbeatProbe {
public:
    explicit CHeartbeatProbe(uint16_t port)
    {
        for (int i = 0; i < kProbeConnections; ++i) {
            const int fd = loopback::connectTo(port);
            if (fd >= 0) {
                m_fds.push_back(fd);
            }
        }
        if (ok()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    ~CHeartbeatProbe()
    {
        stop();
        for (int fd : m_fds) {
            ::close(fd);
        }
    }
    bool ok() const { return m_fds.size() == kProbeConnections; }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // The 99th percentile in microseconds of the round trips sent in [from, to).
    double p99(Clock::time_point from, Clock::time_point to)
    {
        std::vector<double> us;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& s : m_samples) {
            if (s.sent >= from && s.sent < to) {
                us.push_back(s.micros);
            }
        }
        if (us.empty()) {
            return 0;
        }
        const size_t at = std::min(us.size() - 1, us.size() * 99 / 100);
        std::nth_element(us.begin(), us.begin() + static_cast<ptrdiff_t>(at), us.end());
        return us[at];
    }

private:
    struct SSample {
        Clock::time_point sent;
        double micros;
    };
    void run()
    {
        std::vector<pollfd> polls;
        for (int fd : m_fds) {
            polls.push_back(pollfd{fd, POLLIN, 0});
        }
        std::vector<Clock::time_point> sent(m_fds.size());
        std::vector<size_t> got(m_fds.size(), 0);
        uint8_t in[4096];
        while (!m_stop.load()) {
            for (size_t i = 0; i < m_fds.size(); ++i) {
                sent[i] = Clock::now();
                got[i] = 0;
                if (::send(m_fds[i], loopback::kHeartbeat, sizeof(loopback::kHeartbeat), 0) !=
                    static_cast<ssize_t>(sizeof(loopback::kHeartbeat))) {
                    return;
                }
            }
            size_t left = m_fds.size();
            const auto giveUp = Clock::now() + std::chrono::seconds(5);
            while (left > 0 && Clock::now() < giveUp) {
                if (::poll(polls.data(), polls.size(), 100) < 0) {
                    return;
                }
                for (size_t i = 0; i < polls.size(); ++i) {
                    if ((polls[i].revents & POLLIN) == 0 || got[i] >= sizeof(loopback::kHeartbeat)) {
                        continue;
                    }
                    const ssize_t n = ::recv(m_fds[i], in, sizeof(in), MSG_DONTWAIT);
                    if (n <= 0) {
                        return;
                    }
                    got[i] += static_cast<size_t>(n);
                    if (got[i] >= sizeof(loopback::kHeartbeat)) {
                        const double us = std::chrono::duration<double, std::micro>(Clock::now() - sent[i]).count();
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_samples.push_back({sent[i], us});
                        --left;
                    }
                }
            }
            if (left > 0) {
                return;
            }
        }
    }

    std::vector<int> m_fds;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<SSample> m_samples;
};

struct SMixedResult {
    int64_t takenIn = 0;
    double p99Before = 0;
    double p99During = 0;
};

// Heartbeats on their own connections for a while, then the burst: the
// datagrams from this thread while the TCP bytes go from another (to
// garbagePort).
SMixedResult mixedBurst(uint16_t udpPort, uint16_t tcpPort, uint16_t garbagePort, std::atomic<int64_t>& count)
{
    const SMixedTraffic& traffic = mixedTraffic();
    CHeartbeatProbe probe(tcpPort);
    SMixedResult r;
    if (!probe.ok()) {
        return r;
    }
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int64_t before = count.load();
    const auto burstStart = Clock::now();
    std::thread tcp([&] { sendGarbage(garbagePort, traffic.garbage); });
    sendAll(udpPort, traffic.datagrams);
    tcp.join();
    r.takenIn = settle(count, before);
    const auto end = Clock::now();
    probe.stop();
    r.p99Before = probe.p99(start, burstStart);
    r.p99During = probe.p99(burstStart, end);
    return r;
}

// The service: the host UDP server and the TCP server of the event loop.
// The bare anchor: the bare receiver, and an echo server for the heartbeats
// and a discard server for the TCP bytes on a loop of their own. They take
// turns, three rounds each.
void BM_UdpMixedBurst(benchmark::State& state)
{
    CCenterManager::getInstance();
    std::thread loop;
    if (loopback::startServiceLoop(loop) == nullptr) {
        state.SkipWithError("service loop not started");
        return;
    }
    {
        CCountingServer server;
        CBareReceiver bare;
        loopback::CBareEchoServer echo;
        const uint16_t port = server.waitForBind(std::chrono::seconds(5));
        const auto tcpPort = static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort());
        if (port == 0 || echo.port() == 0) {
            state.SkipWithError("servers not bound");
        } else {
            mixedTraffic();
            SMixedResult service;
            SMixedResult anchor;
            int64_t sent = 0;
            size_t peak = 0;
            for (auto _ : state) {
                CAsyncLog::takePeakDepth();
                const SMixedResult a = mixedBurst(port, tcpPort, tcpPort, server.m_count);
                peak = std::max(peak, CAsyncLog::takePeakDepth());
                CAsyncLog::flush(std::chrono::seconds(30));
                const SMixedResult b = mixedBurst(bare.m_port, echo.port(), echo.discardPort(), bare.m_count);
                service.takenIn += a.takenIn;
                service.p99Before += a.p99Before;
                service.p99During += a.p99During;
                anchor.takenIn += b.takenIn;
                anchor.p99Before += b.p99Before;
                anchor.p99During += b.p99During;
                sent += kBurst;
            }
            const double rounds = static_cast<double>(state.iterations());
            state.counters["service_taken_in"] = static_cast<double>(service.takenIn) / static_cast<double>(sent);
            state.counters["bare_taken_in"] = static_cast<double>(anchor.takenIn) / static_cast<double>(sent);
            state.counters["service_to_bare"] =
                static_cast<double>(service.takenIn) / static_cast<double>(std::max<int64_t>(anchor.takenIn, 1));
            state.counters["service_hb_p99_before_us"] = service.p99Before / rounds;
            state.counters["service_hb_p99_during_us"] = service.p99During / rounds;
            state.counters["bare_hb_p99_before_us"] = anchor.p99Before / rounds;
            state.counters["bare_hb_p99_during_us"] = anchor.p99During / rounds;
            state.counters["log_queue_peak_lines"] = static_cast<double>(peak);
            state.counters["hb_p99_during_to_bare"] = service.p99During / std::max(anchor.p99During, 1e-9);
        }
    }
    loopback::stopServiceLoop(loop);
}
BENCHMARK(BM_UdpMixedBurst)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runServiceBenchmarks(argc, argv); }
