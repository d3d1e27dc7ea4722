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
//
// Resets in one write: 322 factory resets (6,440 bytes) sent in one write to
// a fresh service, 20 runs (BEXON_BENCH_RESET_RUNS): the runs in which all
// ran.
//
// Notifications and stop: requests (6,1,7) (receiving-card parameter save,
// about a hundred progress notifications each) sent at once by a desktop
// client that keeps reading, the resident memory before and once every one
// has been answered (also with a small bound of the push queue), then
// SIGINT: the seconds to the exit, its status, what the push thread dropped
// at its stop, and its queue-full warnings and the lines that end them.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <event2/event.h>
#include <event2/listener.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "LoopbackPeers.h"
#include "core/TestRegex.h"
#include "miravo/RequestFrames.h"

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

// That many factory resets back to back, 20 bytes each.
std::vector<uint8_t> factoryResets(size_t count)
{
    // Command u16, sub u8, length u16, then 11 header bytes (0xFFFF at 7),
    // and the four data bytes of the keep flags (none kept).
    std::vector<uint8_t> frame(20, 0);
    frame[0] = 0x51;
    frame[3] = static_cast<uint8_t>(frame.size());
    frame[7] = 0xFF;
    frame[8] = 0xFF;
    std::vector<uint8_t> all;
    for (size_t i = 0; i < count; ++i) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

// The service up to its second stage and a client connected to it; false
// (the benchmark skipped) when either fails.
bool startConnected(benchmark::State& state, const CBenchService& service, int& fd)
{
    fd = -1;
    if (!service.waitReady()) {
        state.SkipWithError("service did not reach its second stage");
        return false;
    }
    fd = loopback::connectSocket(SOCK_STREAM, static_cast<uint16_t>(service.tcpPort()));
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return false;
    }
    return true;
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
        int fd = -1;
        if (!startConnected(state, service, fd)) {
            break;
        }
        const long before = residentKiB(service.pid());
        const std::vector<uint8_t> all = factoryResets(resets);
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

// Factory resets in one write to a fresh service, in each of a number of
// runs (20, or BEXON_BENCH_RESET_RUNS): how many ran (the log's "factory
// restore name" lines, once all came or none more for 10 s); the runs in
// which all ran, the fewest and the most that ran.
void BM_FactoryResetsInOneWrite(benchmark::State& state)
{
    const auto resets = static_cast<size_t>(state.range(0));
    const char* text = std::getenv("BEXON_BENCH_RESET_RUNS");
    const int runs = text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 20;
    for (auto _ : state) {
        size_t allRan = 0;
        size_t fewest = resets;
        size_t most = 0;
        for (int run = 0; run < runs; ++run) {
            CBenchService service("9189");
            int fd = -1;
            if (!startConnected(state, service, fd)) {
                return;
            }
            const std::vector<uint8_t> all = factoryResets(resets);
            size_t ran = 0;
            if (::send(fd, all.data(), all.size(), 0) == static_cast<ssize_t>(all.size())) {
                for (auto last = Clock::now(); ran < resets && Clock::now() - last < std::chrono::seconds(10);) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    const size_t now = CBenchService::count(service.output(), "CHostToArmFrame005100 factory restore name");
                    if (now > ran) {
                        ran = now;
                        last = Clock::now();
                    }
                }
            }
            ::close(fd);
            allRan += ran == resets ? 1 : 0;
            fewest = std::min(fewest, ran);
            most = std::max(most, ran);
        }
        state.counters["bytes_in_the_write"] = static_cast<double>(resets * 20);
        state.counters["runs"] = runs;
        state.counters["runs_all_ran"] = static_cast<double>(allRan);
        state.counters["fewest_ran"] = static_cast<double>(fewest);
        state.counters["most_ran"] = static_cast<double>(most);
    }
}
BENCHMARK(BM_FactoryResetsInOneWrite)->ArgName("resets")->Arg(322)->Iterations(1)->Unit(benchmark::kSecond);

// Reads what the service sends to a desktop client and counts the answer
// frames (kind 1) and push frames (kind 3), until the connection ends;
// it closes the connection.
class CDesktopReader {
public:
    explicit CDesktopReader(int fd) : m_fd(fd), m_thread([this] { read(); }) {}
    ~CDesktopReader()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    size_t answers() const { return m_answers.load(); }
    size_t pushes() const { return m_pushes.load(); }

private:
    void read()
    {
        loopback::CAnswerCutter cutter;
        uint8_t chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0 || !cutter.feed(chunk, static_cast<size_t>(n), [this](const loopback::SAnswer& a) {
                    m_answers += a.kind == 1 ? 1 : 0;
                    m_pushes += a.kind == 3 ? 1 : 0;
                })) {
                return;
            }
        }
    }

    int m_fd;
    std::atomic<size_t> m_answers{0};
    std::atomic<size_t> m_pushes{0};
    std::thread m_thread;
};

// The notifications the push thread counted as dropped at its stop.
size_t pushDroppedAtStop(const std::string& out)
{
    std::smatch m;
    const std::regex line("ActivePushToHost stopped: (\\d+) push frames and (\\d+) notifications");
    return std::regex_search(out, m, line) ? std::stoul(m[1]) + std::stoul(m[2]) : 0;
}

// A number of requests (6,1,7) sent at once, then SIGINT once all have been
// answered, while most of their notifications still wait to be pushed; with
// the default bound of the push queue or a bound in KiB.
void BM_SaveParamRequestsThenStop(benchmark::State& state)
{
    const auto requests = static_cast<size_t>(state.range(0));
    CBenchService::Env env;
    if (state.range(1) > 0) {
        env.emplace_back("BEXON_PUSH_QUEUE_MAX_BYTES", std::to_string(state.range(1) * 1024));
    }
    for (auto _ : state) {
        CBenchService service("9189", env);
        int fd = -1;
        if (!startConnected(state, service, fd)) {
            break;
        }
        CDesktopReader reader(fd);
        const long before = residentKiB(service.pid());
        std::vector<uint8_t> all;
        for (size_t i = 0; i < requests; ++i) {
            const std::vector<uint8_t> one = requestframes::bytes({6, 1, 7, static_cast<uint16_t>(i + 1), 1, 0, {}, 2});
            all.insert(all.end(), one.begin(), one.end());
        }
        const auto deadline = Clock::now() + CBenchService::kWait;
        if (::send(fd, all.data(), all.size(), 0) != static_cast<ssize_t>(all.size())) {
            state.SkipWithError("the requests were not sent");
            break;
        }
        while (reader.answers() < requests && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (reader.answers() < requests) {
            state.SkipWithError("the requests were not answered");
            break;
        }
        const long queued = residentKiB(service.pid());
        const long peak = residentKiB(service.pid(), "VmHWM:");
        const size_t pushedBefore = reader.pushes();
        double seconds = 0;
        const int status = service.interruptAndWait(seconds);
        const std::string out = service.output();
        state.SetIterationTime(seconds);
        state.counters["exit_s"] = seconds;
        state.counters["exit_status"] = status;
        state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024.0;
        state.counters["rss_queued_MiB"] = static_cast<double>(queued) / 1024.0;
        state.counters["rss_growth_MiB"] = static_cast<double>(queued - before) / 1024.0;
        state.counters["rss_peak_MiB"] = static_cast<double>(peak) / 1024.0;
        state.counters["pushed_before_stop"] = static_cast<double>(pushedBefore);
        state.counters["pushed_in_all"] = static_cast<double>(reader.pushes());
        state.counters["push_dropped"] = static_cast<double>(pushDroppedAtStop(out));
        state.counters["refusals"] = static_cast<double>(CBenchService::count(out, "queue full"));
        state.counters["refusals_ended"] = static_cast<double>(CBenchService::count(out, "queue drained"));
    }
}
BENCHMARK(BM_SaveParamRequestsThenStop)
    ->ArgNames({"requests", "bound_KiB"})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({300, 64})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
