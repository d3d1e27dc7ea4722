// A burst of datagrams sent back to back to the host UDP server: the share
// that reaches the frame intake, beside a bare receiver on a socket of the
// same size. The service's default logger writes as in the service.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "ServiceBenchMain.h"
#include "core/AsyncLog.h"
#include "core/CenterManager.h"
#include "core/UdpServer.h"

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

// Sends the burst and waits until the count stops growing; returns the
// count taken in.
int64_t burst(uint16_t port, std::atomic<int64_t>& count)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<uint8_t> bytes = datagram();
    const int64_t before = count.load();
    for (int i = 0; i < kBurst; ++i) {
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    ::close(fd);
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

}  // namespace

int main(int argc, char** argv) { return runServiceBenchmarks(argc, argv); }
