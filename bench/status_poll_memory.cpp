// The service's resident set while a desktop application polls it: rounds
// of the status read-backs 0x0001 of blocks 0x60 and 0x61 and of command
// 0x00EB over TCP. Reported in KiB: the resident set after the first 2,000
// rounds and at the end, and the growth between the two.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "LoopbackPeers.h"
#include "BenchService.h"

namespace {

constexpr int64_t kSettleRounds = 2000;

// The resident set of the process in KiB (VmRSS); 0 when it cannot be read.
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

std::vector<uint8_t> hostFrame(uint16_t command, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> f(16 + payload.size(), 0);
    std::copy(payload.begin(), payload.end(), f.begin() + 16);
    f[0] = static_cast<uint8_t>(command);
    f[1] = static_cast<uint8_t>(command >> 8);
    f[7] = 0xFF;  // every target
    f[8] = 0xFF;
    f[3] = static_cast<uint8_t>(f.size());
    f[4] = static_cast<uint8_t>(f.size() >> 8);
    return f;
}

std::vector<uint8_t> statusReadBack(uint8_t block)
{
    std::vector<uint8_t> payload(0x16, 0);
    payload[6] = block;
    return hostFrame(0x0001, payload);
}

bool readExactly(int fd, uint8_t* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) {
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

// One request and its whole answer: a status answer carries its length at
// 3, the 0x00EB answer is 47 bytes.
bool roundTrip(int fd, const std::vector<uint8_t>& request, std::vector<uint8_t>& answer)
{
    if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        return false;
    }
    answer.resize(5);
    if (!readExactly(fd, answer.data(), 5)) {
        return false;
    }
    const size_t size = answer[0] == 0xEA ? 47 : static_cast<size_t>(answer[3] | (answer[4] << 8));
    if (size < 5) {
        return false;
    }
    answer.resize(size);
    return readExactly(fd, answer.data() + 5, size - 5);
}

void BM_StatusPollResidentSet(benchmark::State& state)
{
    const int64_t rounds = state.range(0);
    for (auto _ : state) {
        CBenchService service("9187");
        if (!service.waitReady() || service.tcpPort() <= 0) {
            state.SkipWithError("service did not reach its second stage");
            return;
        }
        const int fd = loopback::connectTo(static_cast<uint16_t>(service.tcpPort()));
        if (fd < 0) {
            state.SkipWithError("cannot connect");
            return;
        }
        const std::vector<uint8_t> requests[] = {statusReadBack(0x60), statusReadBack(0x61),
                                                 hostFrame(0x00EB, {})};
        std::vector<uint8_t> answer;
        const long start = residentKiB(service.pid());
        long settled = 0;
        for (int64_t round = 1; round <= rounds; ++round) {
            for (const auto& request : requests) {
                if (!roundTrip(fd, request, answer)) {
                    ::close(fd);
                    state.SkipWithError("connection lost");
                    return;
                }
            }
            if (round == kSettleRounds) {
                settled = residentKiB(service.pid());
            }
        }
        const long end = residentKiB(service.pid());
        ::close(fd);
        state.counters["start_KiB"] = static_cast<double>(start);
        state.counters["after_2000_KiB"] = static_cast<double>(settled);
        state.counters["end_KiB"] = static_cast<double>(end);
        state.counters["growth_KiB"] = static_cast<double>(end - settled);
    }
    state.SetItemsProcessed(state.iterations() * rounds * 3);
}
BENCHMARK(BM_StatusPollResidentSet)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
