// Heartbeat round trips per second over loopback, pipelined over 1, 8 and 64
// connections, up to 32 in flight on each: the service's TCP server against
// a minimal echo server on the same libevent base.
//
// BM_HeartbeatSharedCpus: the same load against the service process
// (BEXON_SERVICE_EXE, or BEXON_BENCH_SERVICE_EXE; a HOME of its own) and a
// bare libevent echo server process (this program, "--bare-echo-server"),
// the client, both servers and all their threads sharing the processors
// this program may run on: run it as `taskset -c 0-3 bench_tcp_heartbeat
// --benchmark_filter=Shared` (in a network namespace of its own, as the
// port tests run). 32 heartbeats in flight on each of 1, 8 and 64
// connections from 4 client threads (one per connection below 4); after a
// round each not counted, 5 rounds of 1 s each, service and bare server
// taking turns. The bare server is one thread without libevent's locks.
// Reported: the median of the rounds' ratios (service_to_echo; the lowest
// and highest in ratio_min, ratio_max), the mean rates, each server's share
// of a core while it served (summed over its threads, from
// /proc/<pid>/task/*/schedstat), the median ratio of the round trips per
// second of processor time (per_core_service_to_echo: the work per round
// trip, whatever share each got), of each server's busiest thread (the
// event loop) the switches it did not ask for, a second
// (loop_involuntary_per_s, echo_involuntary_per_s) and the service's loop
// share of a core (loop_core_pct), and the switches of the service's other
// threads, a second (others_switches_per_s). foreign_core_pct: the
// processor time of all other processes on those processors while the
// rounds ran, in percent of a core (their busy time in /proc/stat, less
// the three programs' user and system time; to the clock tick): what the
// machine took from them.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <iostream>
#include <thread>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <spdlog/spdlog.h>

#include "BenchService.h"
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

SServers g_servers;
bool g_serversStarted = false;

SServers& servers()
{
    SServers& s = g_servers;
    if (g_serversStarted) {
        return s;
    }
    g_serversStarted = true;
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

// What the kernel counted for each thread of a process so far.
struct STask {
    uint64_t runNanos = 0;
    uint64_t voluntary = 0;
    uint64_t involuntary = 0;
};

uint64_t statusField(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name);
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + name.size(), nullptr, 10);
}

std::map<int, STask> tasksOf(pid_t pid)
{
    std::map<int, STask> tasks;
    const std::filesystem::path proc = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(proc, ec)) {
        STask& t = tasks[std::atoi(task.path().filename().c_str())];
        std::ifstream(task.path() / "schedstat") >> t.runNanos;
        std::ifstream in(task.path() / "status");
        const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        t.voluntary = statusField(status, "\nvoluntary_ctxt_switches:");
        t.involuntary = statusField(status, "nonvoluntary_ctxt_switches:");
    }
    return tasks;
}

constexpr std::chrono::milliseconds kSharedRound{1000};

uint64_t ticksToNanos(uint64_t ticks) { return ticks * 1000000000ull / static_cast<uint64_t>(::sysconf(_SC_CLK_TCK)); }

// User and system time of a process, its ended threads included.
uint64_t processNanos(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    uint64_t ticks = 0;
    for (int i = 0; i < 13 && rest >> field; ++i) {
        if (i >= 11) {
            ticks += std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return ticksToNanos(ticks);
}

// Busy time of the processors this program may use (/proc/stat).
uint64_t ourCpusNanos()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof(cpus), &cpus);
    std::ifstream in("/proc/stat");
    uint64_t ticks = 0;
    for (std::string line; std::getline(in, line);) {
        int cpu = -1;
        uint64_t t[8] = {};
        if (std::sscanf(line.c_str(), "cpu%d %lu %lu %lu %lu %lu %lu %lu %lu", &cpu, &t[0], &t[1], &t[2], &t[3], &t[4],
                        &t[5], &t[6], &t[7]) == 9 &&
            cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &cpus)) {
            // All but idle and iowait.
            ticks += t[0] + t[1] + t[2] + t[5] + t[6] + t[7];
        }
    }
    return ticksToNanos(ticks);
}

// One server's round: the rate, and what its threads did meanwhile.
struct SRound {
    double rate = -1;
    double seconds = 0;
    uint64_t runNanos = 0;
    // Processor time of all other processes on the same processors.
    int64_t foreignNanos = 0;
    STask busiest;
    uint64_t othersSwitches = 0;
};

SRound measuredRound(CPipelinedClient& client, pid_t server, const std::vector<pid_t>& ours, int depth)
{
    const auto usedByOthers = [&ours] {
        int64_t n = static_cast<int64_t>(ourCpusNanos());
        for (pid_t pid : ours) {
            n -= static_cast<int64_t>(processNanos(pid));
        }
        return n;
    };
    const int64_t othersBefore = usedByOthers();
    const auto before = tasksOf(server);
    const auto start = std::chrono::steady_clock::now();
    SRound r;
    r.rate = client.run(depth, kSharedRound);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.foreignNanos = usedByOthers() - othersBefore;
    std::vector<STask> deltas;
    for (const auto& [tid, after] : tasksOf(server)) {
        const auto was = before.find(tid);
        const STask b = was == before.end() ? STask{} : was->second;
        deltas.push_back({after.runNanos - b.runNanos, after.voluntary - b.voluntary,
                          after.involuntary - b.involuntary});
        r.runNanos += deltas.back().runNanos;
    }
    std::sort(deltas.begin(), deltas.end(), [](const STask& a, const STask& b) { return a.runNanos > b.runNanos; });
    if (!deltas.empty()) {
        r.busiest = deltas.front();
        for (size_t i = 1; i < deltas.size(); ++i) {
            r.othersSwitches += deltas[i].voluntary + deltas[i].involuntary;
        }
    }
    return r;
}

// This program as a bare echo server, a process of its own: it prints its
// port and ends when its standard input does.
class CEchoProcess {
public:
    CEchoProcess()
    {
        int out[2];
        int in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(in[0], STDIN_FILENO);
            ::close(out[0]);
            ::close(in[1]);
            char self[] = "/proc/self/exe";
            char flag[] = "--bare-echo-server";
            char* argv[] = {self, flag, nullptr};
            ::execv(self, argv);
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        m_stdin = in[1];
        std::string text;
        char c = 0;
        while (c != '\n' && ::read(out[0], &c, 1) == 1) {
            text += c;
        }
        ::close(out[0]);
        m_port = static_cast<uint16_t>(std::atoi(text.c_str()));
    }
    ~CEchoProcess()
    {
        if (m_stdin >= 0) {
            ::close(m_stdin);
        }
        if (m_pid > 0) {
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CEchoProcess(const CEchoProcess&) = delete;
    CEchoProcess& operator=(const CEchoProcess&) = delete;

    pid_t pid() const { return m_pid; }
    uint16_t port() const { return m_port; }

    // One thread, no locks: libevent's threading is never turned on here.
    static int serve()
    {
        event_base* base = event_base_new();
        auto* echo = new loopback::CEchoServer(base, false, true);
        std::printf("%u\n", echo->port());
        std::fflush(stdout);
        event* end = event_new(
            base, STDIN_FILENO, EV_READ | EV_PERSIST,
            [](evutil_socket_t fd, short, void* arg) {
                char c;
                if (::read(fd, &c, 1) <= 0) {
                    event_base_loopbreak(static_cast<event_base*>(arg));
                }
            },
            base);
        event_add(end, nullptr);
        event_base_dispatch(base);
        return 0;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    uint16_t m_port = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct SServerProcesses {
    std::unique_ptr<CBenchService> service;
    std::unique_ptr<CEchoProcess> echo;
    int servicePort = -1;
};

SServerProcesses g_processes;

SServerProcesses& serverProcesses()
{
    SServerProcesses& s = g_processes;
    if (!s.service) {
        s.service = std::make_unique<CBenchService>("9193");
        s.echo = std::make_unique<CEchoProcess>();
        s.servicePort = s.service->waitReady() ? s.service->tcpPort() : -1;
    }
    return s;
}

// args: connections, heartbeats in flight per connection.
void BM_HeartbeatSharedCpus(benchmark::State& state)
{
    SServerProcesses& s = serverProcesses();
    if (s.servicePort <= 0 || s.echo->port() == 0) {
        state.SkipWithError("servers not started");
        return;
    }
    const int connections = static_cast<int>(state.range(0));
    const int depth = static_cast<int>(state.range(1));
    const int threads = std::min(connections, 4);
    CPipelinedClient serviceClient(static_cast<uint16_t>(s.servicePort), connections, threads);
    CPipelinedClient echoClient(s.echo->port(), connections, threads);
    if (!serviceClient.ok() || !echoClient.ok()) {
        state.SkipWithError("connect failed");
        return;
    }
    // A round each first, not counted: what the service does for new
    // connections (their notifications) is over by then.
    if (serviceClient.run(depth, kSharedRound) < 0 || echoClient.run(depth, kSharedRound) < 0) {
        state.SkipWithError("not answered");
        return;
    }
    const std::vector<pid_t> ours = {::getpid(), s.service->pid(), s.echo->pid()};
    std::vector<double> ratios;
    std::vector<double> perCore;
    std::vector<SRound> serviceRounds;
    std::vector<SRound> echoRounds;
    for (auto _ : state) {
        serviceRounds.push_back(measuredRound(serviceClient, s.service->pid(), ours, depth));
        echoRounds.push_back(measuredRound(echoClient, s.echo->pid(), ours, depth));
        if (serviceRounds.back().rate < 0 || echoRounds.back().rate < 0) {
            state.SkipWithError(serviceRounds.back().rate < 0 ? "heartbeat not answered" : "echo not answered");
            return;
        }
        const SRound& a = serviceRounds.back();
        const SRound& b = echoRounds.back();
        ratios.push_back(a.rate / b.rate);
        perCore.push_back((a.rate / static_cast<double>(a.runNanos)) / (b.rate / static_cast<double>(b.runNanos)));
    }
    const auto mean = [](const std::vector<SRound>& rounds, auto of) {
        double sum = 0;
        double seconds = 0;
        for (const SRound& r : rounds) {
            sum += of(r) * r.seconds;
            seconds += r.seconds;
        }
        return sum / seconds;
    };
    const auto corePct = [](const SRound& r) { return 100.0 * static_cast<double>(r.runNanos) / 1e9 / r.seconds; };
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof(cpus), &cpus);
    state.counters["cpus"] = CPU_COUNT(&cpus);
    state.counters["service_to_echo"] = median(ratios);
    state.counters["per_core_service_to_echo"] = median(perCore);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["service_rt_per_s"] = mean(serviceRounds, [](const SRound& r) { return r.rate; });
    state.counters["echo_rt_per_s"] = mean(echoRounds, [](const SRound& r) { return r.rate; });
    state.counters["service_core_pct"] = mean(serviceRounds, corePct);
    state.counters["echo_core_pct"] = mean(echoRounds, corePct);
    const auto foreignPct = [](const SRound& r) {
        return 100.0 * static_cast<double>(r.foreignNanos) / 1e9 / r.seconds;
    };
    state.counters["foreign_core_pct"] = (mean(serviceRounds, foreignPct) + mean(echoRounds, foreignPct)) / 2;
    state.counters["loop_core_pct"] = mean(serviceRounds, [](const SRound& r) {
        return 100.0 * static_cast<double>(r.busiest.runNanos) / 1e9 / r.seconds;
    });
    state.counters["loop_involuntary_per_s"] = mean(serviceRounds, [](const SRound& r) {
        return static_cast<double>(r.busiest.involuntary) / r.seconds;
    });
    state.counters["echo_involuntary_per_s"] = mean(echoRounds, [](const SRound& r) {
        return static_cast<double>(r.busiest.involuntary) / r.seconds;
    });
    state.counters["others_switches_per_s"] = mean(serviceRounds, [](const SRound& r) {
        return static_cast<double>(r.othersSwitches) / r.seconds;
    });
}
BENCHMARK(BM_HeartbeatSharedCpus)
    ->ArgNames({"conns", "depth"})
    ->Args({1, 32})
    ->Args({8, 32})
    ->Args({64, 32})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-echo-server") == 0) {
        return CEchoProcess::serve();
    }
    return runServiceBenchmarks(argc, argv, [] {
        g_processes.service.reset();
        g_processes.echo.reset();
        if (g_serversStarted) {
            delete g_servers.echo;
            loopback::stopServiceLoop(g_servers.loop);
        }
    });
}
