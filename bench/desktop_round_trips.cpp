// The desktop application's way with the running service: one TCP
// connection, one request at a time (the next sent once the last is
// answered), for the detection requests (1,1,0) to (1,9,0) and a set
// request answered in sync (5,8,1). Beside it, per request: the time each
// takes when 40 are written at once on that connection, and the round trip
// of the same request by datagram, one at a time.
// Reported per request (<name>_...): tcp_p50_ms (the median of 40 round
// trips after 10 to warm up), each_of_40_ms (the median of three runs of 40
// at once: the time until all are answered, over 40), udp_p50_ms (as
// tcp_p50_ms), answer_bytes; -1 where the service gave no answer within
// 2 s.
// BM_CurrentProjectReads/warm_up:<n>/trips:<n>: (1,6,0) alone, one at a
// time on one connection: p50_ms and p90_ms of the trips after the warm-up
// and answer_bytes. With 0 trips it only starts the service, so a count of
// system calls of the whole run (strace -f -c) less that of trips:0 is what
// the reads cost (the first detection installs the default data). The service's folder is below BEXON_BENCH_DIR when set (a
// folder on tmpfs against one on a disk), else below /tmp.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchService.h"
#include "LoopbackPeers.h"
#include "miravo/RequestFrames.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request by its name in the counters and its operation id.
struct SDesktopOp {
    const char* name;
    uint8_t id[3];
};

constexpr SDesktopOp kDesktopOps[] = {
    {"d1_1", {1, 1, 0}}, {"d1_2", {1, 2, 0}}, {"d1_3", {1, 3, 0}}, {"d1_4", {1, 4, 0}}, {"d1_5", {1, 5, 0}},
    {"d1_6", {1, 6, 0}}, {"d1_7", {1, 7, 0}}, {"d1_8", {1, 8, 0}}, {"d1_9", {1, 9, 0}}, {"s5_8_1", {5, 8, 1}},
};
constexpr int kWarmUp = 10;
constexpr int kTrips = 40;
constexpr int kAtOnce = 40;
constexpr auto kAnswerWait = std::chrono::seconds(2);

std::vector<uint8_t> desktopRequest(const SDesktopOp& op, uint16_t serial)
{
    return requestframes::bytes({op.id[0], op.id[1], op.id[2], serial, 1, 0, {0x0a, 0x01, 0x41}, 2});
}

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The value below which the share of the values lies (0.5: the median); -1
// for none.
double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(static_cast<double>(values.size()) * share)];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// Reads fd until count answers of op are whole (their last frame come);
// bytes counts what they carried. False when the connection ends or none
// comes in time.
bool awaitDesktopAnswers(int fd, loopback::CAnswerCutter& cutter, const SDesktopOp& op, int count, size_t& bytes)
{
    int done = 0;
    uint8_t buffer[65536];
    const auto deadline = Clock::now() + kAnswerWait;
    while (done < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return false;
        }
        cutter.feed(buffer, static_cast<size_t>(n), [&](const loopback::SAnswer& a) {
            if (!a.heartbeat && a.kind == 1 && std::equal(op.id, op.id + 3, a.ids)) {
                bytes += a.length;
                done += a.last() ? 1 : 0;
            }
        });
    }
    return true;
}

// The round trips of one request at a time on fd after the warm-up; false
// when one was not answered.
bool roundTrips(int fd, const SDesktopOp& op, int warmUp, int count, uint16_t& serial, size_t& answerBytes,
                std::vector<double>& trips)
{
    loopback::CAnswerCutter cutter;
    for (int i = 0; i < warmUp + count; ++i) {
        const std::vector<uint8_t> one = desktopRequest(op, ++serial);
        const auto sent = Clock::now();
        size_t bytes = 0;
        if (::send(fd, one.data(), one.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(one.size()) ||
            !awaitDesktopAnswers(fd, cutter, op, 1, bytes)) {
            return false;
        }
        if (i >= warmUp) {
            trips.push_back(msSince(sent));
        }
        answerBytes = bytes;
    }
    return true;
}

// The median round trip of one request at a time on fd; -1 when one was
// not answered.
double oneAtATime(int fd, const SDesktopOp& op, uint16_t& serial, size_t& answerBytes)
{
    std::vector<double> trips;
    return roundTrips(fd, op, kWarmUp, kTrips, serial, answerBytes, trips) ? median(trips) : -1;
}

// The median over three runs of the time until 40 written at once are all
// answered, over 40.
double fortyAtOnce(int fd, const SDesktopOp& op, uint16_t& serial)
{
    loopback::CAnswerCutter cutter;
    std::vector<double> each;
    for (int run = 0; run < 3; ++run) {
        std::vector<uint8_t> all;
        for (int i = 0; i < kAtOnce; ++i) {
            const std::vector<uint8_t> one = desktopRequest(op, ++serial);
            all.insert(all.end(), one.begin(), one.end());
        }
        const auto sent = Clock::now();
        size_t bytes = 0;
        if (::send(fd, all.data(), all.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(all.size()) ||
            !awaitDesktopAnswers(fd, cutter, op, kAtOnce, bytes)) {
            return -1;
        }
        each.push_back(msSince(sent) / kAtOnce);
    }
    return median(each);
}

// With the default project open, (1,6,0) answers the whole archive. False,
// the benchmark skipped, when the service does not reach its second stage.
bool readyWithDefaultProject(CBenchService& service, benchmark::State& state)
{
    if (service.waitReady()) {
        return true;
    }
    state.SkipWithError("service did not reach its second stage");
    return false;
}

void BM_DesktopRoundTrips(benchmark::State& state)
{
    const std::string udpPort = "9185";
    CBenchService service(udpPort, {}, BEXON_SIMULATOR_DATA_DIR);
    if (!readyWithDefaultProject(service, state)) {
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        uint16_t serial = 0;
        for (const SDesktopOp& op : kDesktopOps) {
            const std::string name = op.name;
            const int tcp = loopback::connectTo(9999);
            const int udp = loopback::connectSocket(SOCK_DGRAM, static_cast<uint16_t>(std::stoi(udpPort)));
            if (tcp < 0 || udp < 0) {
                state.SkipWithError("cannot connect");
                return;
            }
            size_t answerBytes = 0;
            const double tcpP50 = oneAtATime(tcp, op, serial, answerBytes);
            state.counters[name + "_tcp_p50_ms"] = tcpP50;
            state.counters[name + "_answer_bytes"] = static_cast<double>(answerBytes);
            state.counters[name + "_each_of_40_ms"] = tcpP50 < 0 ? -1 : fortyAtOnce(tcp, op, serial);
            size_t udpBytes = 0;
            state.counters[name + "_udp_p50_ms"] = oneAtATime(udp, op, serial, udpBytes);
            ::close(tcp);
            ::close(udp);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_DesktopRoundTrips)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CurrentProjectReads(benchmark::State& state)
{
    CBenchService service("9185", {}, BEXON_SIMULATOR_DATA_DIR);
    if (!readyWithDefaultProject(service, state)) {
        return;
    }
    const SDesktopOp& read = kDesktopOps[5];
    for (auto _ : state) {
        const auto start = Clock::now();
        if (state.range(1) > 0) {
            const int tcp = loopback::connectTo(9999);
            if (tcp < 0) {
                state.SkipWithError("cannot connect");
                return;
            }
            uint16_t serial = 0;
            size_t answerBytes = 0;
            std::vector<double> trips;
            const bool answered = roundTrips(tcp, read, static_cast<int>(state.range(0)),
                                             static_cast<int>(state.range(1)), serial, answerBytes, trips);
            ::close(tcp);
            if (!answered) {
                state.SkipWithError("a read was not answered");
                return;
            }
            state.counters["p50_ms"] = percentile(trips, 0.5);
            state.counters["p90_ms"] = percentile(trips, 0.9);
            state.counters["answer_bytes"] = static_cast<double>(answerBytes);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_CurrentProjectReads)
    ->ArgNames({"warm_up", "trips"})
    ->Args({0, 0})
    ->Args({0, 10})
    ->Args({10, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
