// The service process at rest and at its stop, beside a bare libevent server
// in the same run.
//
// Idle: context switches a second (voluntary and involuntary, summed over
// /proc/<pid>/task/*/status) and the share of one core (the run time of
// /proc/<pid>/task/*/schedstat; and utime + stime of /proc/<pid>/stat, in
// clock ticks) over a window after the ready marker, no client; the same
// for a bare libevent server that only listens. The window is 60 s, or
// BEXON_BENCH_IDLE_SECONDS.
//
// Flood and stop: host commands 0x0051 (factory reset; each queues its
// whole parameter push) sent at once over TCP, the resident memory before
// and once every one has been handled (also with a small bound of the
// output queues), then SIGINT: the seconds to the exit, its status, the
// frames the output threads dropped at their stop and those still dropped
// on the link after the service said it exited.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <event2/event.h>
#include <event2/listener.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// What the kernel counted for a process so far.
struct SLoad {
    uint64_t switches = 0;
    uint64_t cpuTicks = 0;   // utime + stime, in clock ticks
    uint64_t runNanos = 0;   // time on a CPU, summed over the threads
    int threads = 0;
};

uint64_t statusField(const fs::path& status, const std::string& name)
{
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::strtoull(line.c_str() + name.size(), nullptr, 10);
        }
    }
    return 0;
}

SLoad loadOf(pid_t pid)
{
    SLoad load;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
        load.switches += statusField(task.path() / "status", "voluntary_ctxt_switches:");
        load.switches += statusField(task.path() / "status", "nonvoluntary_ctxt_switches:");
        std::ifstream schedstat(task.path() / "schedstat");
        uint64_t run = 0;
        schedstat >> run;
        load.runNanos += run;
        ++load.threads;
    }
    std::ifstream stat(proc / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which ends with the last ')'.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) {
        fields.push_back(f);
    }
    if (fields.size() > 12) {
        load.cpuTicks = std::strtoull(fields[11].c_str(), nullptr, 10) + std::strtoull(fields[12].c_str(), nullptr, 10);
    }
    return load;
}

long residentKiB(pid_t pid, const char* field = "VmRSS:")
{
    return static_cast<long>(statusField(fs::path("/proc") / std::to_string(pid) / "status", field));
}

int windowSeconds()
{
    const char* text = std::getenv("BEXON_BENCH_IDLE_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

// Measures the process over the window into the benchmark's counters.
void measureIdle(benchmark::State& state, pid_t pid)
{
    const int seconds = windowSeconds();
    const SLoad before = loadOf(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const SLoad after = loadOf(pid);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    state.counters["switches_per_s"] = static_cast<double>(after.switches - before.switches) / elapsed;
    state.counters["core_percent"] = 100.0 * static_cast<double>(after.runNanos - before.runNanos) / 1e9 / elapsed;
    state.counters["core_percent_ticks"] =
        100.0 * static_cast<double>(after.cpuTicks - before.cpuTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK)) /
        elapsed;
    state.counters["threads"] = after.threads;
}

void BM_IdleBareLibevent(benchmark::State& state)
{
    int ready[2];
    if (::pipe(ready) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        event_base* base = event_base_new();
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        evconnlistener* listener = evconnlistener_new_bind(
            base, [](evconnlistener*, evutil_socket_t fd, sockaddr*, int, void*) { evutil_closesocket(fd); }, nullptr,
            LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, -1, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        const char byte = listener != nullptr ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1 || listener == nullptr) {
            ::_exit(1);
        }
        event_base_dispatch(base);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool up = ::read(ready[0], &byte, 1) == 1 && byte == 1;
    ::close(ready[0]);
    for (auto _ : state) {
        if (!up) {
            state.SkipWithError("the bare server did not come up");
            break;
        }
        measureIdle(state, pid);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_IdleBareLibevent)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_IdleService(benchmark::State& state)
{
    CBenchService service("9189");
    const bool up = service.waitReady();
    for (auto _ : state) {
        if (!up) {
            state.SkipWithError("service did not reach its second stage");
            break;
        }
        measureIdle(state, service.pid());
    }
}
BENCHMARK(BM_IdleService)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

std::vector<uint8_t> factoryReset()
{
    // Command u16, sub u8, length u16, then 11 header bytes (0xFFFF at 7),
    // and the four data bytes of the keep flags (none kept).
    std::vector<uint8_t> frame(20, 0);
    frame[0] = 0x51;
    frame[3] = static_cast<uint8_t>(frame.size());
    frame[7] = 0xFF;
    frame[8] = 0xFF;
    return frame;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The frames the output threads counted as dropped at their stop.
size_t droppedAtStop(const std::string& out)
{
    size_t total = 0;
    const std::regex line("/run stopped: (\\d+) frames not sent");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        total += std::stoul((*it)[1]);
    }
    return total;
}

// A number of factory resets sent at once, then SIGINT once all have been
// handled; with the default bound of the output queues or a bound in MiB.
void BM_FactoryResetFloodThenStop(benchmark::State& state)
{
    const auto resets = static_cast<size_t>(state.range(0));
    CBenchService::Env env;
    if (state.range(1) > 0) {
        env.emplace_back("BEXON_OUTPUT_QUEUE_MAX_BYTES", std::to_string(state.range(1) << 20));
    }
    for (auto _ : state) {
        CBenchService service("9189", env);
        if (!service.waitReady()) {
            state.SkipWithError("service did not reach its second stage");
            break;
        }
        const int fd = connectTo(service.tcpPort());
        if (fd < 0) {
            state.SkipWithError("cannot connect");
            break;
        }
        const long before = residentKiB(service.pid());
        std::vector<uint8_t> all;
        const std::vector<uint8_t> one = factoryReset();
        for (size_t i = 0; i < resets; ++i) {
            all.insert(all.end(), one.begin(), one.end());
        }
        if (::send(fd, all.data(), all.size(), 0) != static_cast<ssize_t>(all.size()) ||
            !service.waitFor("CHostToArmFrame005100 factory restore name", resets)) {
            ::close(fd);
            state.SkipWithError("the resets were not handled");
            break;
        }
        const long flooded = residentKiB(service.pid());
        const long peak = residentKiB(service.pid(), "VmHWM:");
        double seconds = 0;
        const int status = service.interruptAndWait(seconds);
        ::close(fd);
        const std::string out = service.output();
        const size_t exited = out.find("BexonService exited!");
        state.SetIterationTime(seconds);
        state.counters["exit_s"] = seconds;
        state.counters["exit_status"] = status;
        state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024.0;
        state.counters["rss_flood_MiB"] = static_cast<double>(flooded) / 1024.0;
        state.counters["rss_peak_MiB"] = static_cast<double>(peak) / 1024.0;
        state.counters["dropped_after_exit"] = static_cast<double>(
            exited == std::string::npos ? 0 : CBenchService::count(out.substr(exited), "loop not running, frame dropped"));
        state.counters["refusals"] = static_cast<double>(CBenchService::count(out, "queue full"));
        state.counters["stop_dropped"] = static_cast<double>(droppedAtStop(out));
    }
}
BENCHMARK(BM_FactoryResetFloodThenStop)
    ->ArgNames({"resets", "bound_MiB"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
