// The service process under a flood of requests: four desktop connections
// send one-pack project-save requests (3,8,0) of 36 bytes as fast as their
// sockets take them for 10 s (BEXON_BENCH_FLOOD_SECONDS), each reading its
// answers, while a fifth connection sends a heartbeat every 10 ms and times
// its answer. Reported: the resident set at ready, its peak above ready
// (VmHWM), the bytes sent, the heartbeat round trips of the bystander
// (median, 99th percentile, largest), and after the flood, SIGINT: the
// seconds to the exit and its status.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "LoopbackPeers.h"
#include "miravo/RequestFrames.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFlooders = 4;

long residentKiB(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return 0;
}

int floodSeconds()
{
    const char* text = std::getenv("BEXON_BENCH_FLOOD_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}

// Many (3,8,0) requests back to back, 36 bytes each.
std::vector<uint8_t> floodBlock()
{
    std::vector<uint8_t> all;
    for (uint16_t serial = 1; serial <= 4096; ++serial) {
        const std::vector<uint8_t> one = requestframes::bytes({3, 8, 0, serial, 1, 0, {0x0a, 0x01, 0x41}, 2});
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// One flooding connection: a writer as fast as the socket takes it and a
// reader that drops what comes back.
class CFlooder {
public:
    CFlooder(int fd, const std::vector<uint8_t>& block, const std::atomic<bool>& stop)
        : m_fd(fd), m_writer([this, &block, &stop] { write(block, stop); }), m_reader([this] { read(); })
    {
    }
    ~CFlooder()
    {
        m_writer.join();
        ::shutdown(m_fd, SHUT_RDWR);
        m_reader.join();
        ::close(m_fd);
    }
    uint64_t sent() const { return m_sent.load(); }

private:
    void write(const std::vector<uint8_t>& block, const std::atomic<bool>& stop)
    {
        while (!stop.load()) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = ::send(m_fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return;
            }
            if (n > 0) {
                // Whole frames only from here on: the rest of a cut frame first.
                size_t at = static_cast<size_t>(n);
                while (at % 36 != 0 && !stop.load()) {
                    const ssize_t m = ::send(m_fd, block.data() + at, 36 - at % 36, MSG_NOSIGNAL);
                    if (m <= 0) {
                        return;
                    }
                    at += static_cast<size_t>(m);
                }
                m_sent += at;
            }
        }
    }
    void read()
    {
        uint8_t chunk[65536];
        while (::recv(m_fd, chunk, sizeof(chunk), 0) > 0) {
        }
    }

    int m_fd;
    std::atomic<uint64_t> m_sent{0};
    std::thread m_writer;
    std::thread m_reader;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void BM_RequestFloodThenStop(benchmark::State& state)
{
    for (auto _ : state) {
        CBenchService service("9193");
        if (!service.waitReady() || service.tcpPort() <= 0) {
            state.SkipWithError("service did not reach its second stage");
            break;
        }
        const auto port = static_cast<uint16_t>(service.tcpPort());
        const int bystander = loopback::connectTo(port);
        if (bystander < 0) {
            state.SkipWithError("cannot connect");
            break;
        }
        const long ready = residentKiB(service.pid(), "VmRSS:");
        const std::vector<uint8_t> block = floodBlock();
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<CFlooder>> flooders;
        for (int i = 0; i < kFlooders; ++i) {
            const int fd = loopback::connectTo(port);
            if (fd >= 0) {
                flooders.push_back(std::make_unique<CFlooder>(fd, block, stop));
            }
        }
        std::vector<double> latencies;
        size_t lost = 0;
        const auto end = Clock::now() + std::chrono::seconds(floodSeconds());
        while (Clock::now() < end) {
            const auto sentAt = Clock::now();
            uint8_t answer[8];
            size_t got = 0;
            if (::send(bystander, loopback::kHeartbeat, sizeof(loopback::kHeartbeat), MSG_NOSIGNAL) == 8) {
                while (got < sizeof(answer)) {
                    pollfd p{bystander, POLLIN, 0};
                    if (::poll(&p, 1, 5000) <= 0) {
                        break;
                    }
                    const ssize_t n = ::recv(bystander, answer + got, sizeof(answer) - got, 0);
                    if (n <= 0) {
                        break;
                    }
                    got += static_cast<size_t>(n);
                }
            }
            if (got == sizeof(answer)) {
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count());
            } else {
                ++lost;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop = true;
        const long flooded = residentKiB(service.pid(), "VmRSS:");
        const long peak = residentKiB(service.pid(), "VmHWM:");
        uint64_t sent = 0;
        for (const auto& f : flooders) {
            sent += f->sent();
        }
        double seconds = 0;
        const int status = service.interruptAndWait(seconds);
        flooders.clear();
        ::close(bystander);
        state.SetIterationTime(seconds);
        state.counters["sent_MiB"] = static_cast<double>(sent) / 1048576.0;
        state.counters["rss_ready_MiB"] = static_cast<double>(ready) / 1024.0;
        state.counters["rss_end_above_ready_MiB"] = static_cast<double>(flooded - ready) / 1024.0;
        state.counters["rss_peak_above_ready_MiB"] = static_cast<double>(peak - ready) / 1024.0;
        state.counters["hb_p50_ms"] = percentile(latencies, 0.5);
        state.counters["hb_p99_ms"] = percentile(latencies, 0.99);
        state.counters["hb_max_ms"] = percentile(latencies, 1.0);
        state.counters["hb_lost"] = static_cast<double>(lost);
        state.counters["exit_s"] = seconds;
        state.counters["exit_status"] = status;
    }
}
BENCHMARK(BM_RequestFloodThenStop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
