// The inspector's slots and sockets. The cases that run the service bind
// its fixed ports: run them in a network namespace of their own, as the
// port tests run (unshare -rn sh tests/netns-run.sh ip <program>).
// BM_FullHouse/kind:<k>: the service process (the default project); 32
// connections of one kind take every slot of the inspector and are
// replaced as they are closed: 0 silent (nothing sent), 1 pipelining
// GET /api/state and never reading, 2 slow bodies (a whole head of POST
// /api/reset with Content-Length: 1024, then a body byte every 3 s), 3 the
// three kinds in turn. Once they hold the slots, and their answers have
// been unsent past the bound (CInspector::kUnsentBound), 20 requests, one
// at a time 100 ms apart on connections of their own, GET /api/health:
// answer_p50_ms, answer_max_ms (the goal: within 100 ms), answered (of 20,
// with 200), crowd_closed (the crowd's connections closed meanwhile).
// BM_KeptAliveAnswer: an inspector of this program with a route answering
// 20 KB; 50 fetches one after the other on one kept-alive connection:
// fetch_p50_ms, fetch_max_ms (the goal: within 5 ms).
// BM_IdleConnections/cabinets:<n>: the service process with a start project
// of n cabinets (BEXON_START_PROJECT; 0: the default project), a desktop
// connection (a heartbeat each second, so that it stays) whose detection
// (1,1,0) gives them their cards (cards: those
// /api/state lists), and, once the state has been read as a page's first
// load reads it and nothing changes (its version the same for 15 s;
// rss_first_read_mib: the resident set that took), 32 inspector
// connections kept alive, each having fetched /api/health once, idle
// (opened again when the inspector closes them at its idle time-out), for
// 60 s: the service's resident set at most over its value before them
// (rss_delta_mib; the goal: within 8 MiB), its processor time, all
// threads, in percent of one core (cpu_pct), its busiest thread's
// (busiest_thread_pct), and whether the state's version moved meanwhile
// (version_moved).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchProject.h"
#include "BenchService.h"
#include "core/EventWait.h"
#include "inspector/HttpProbe.h"
#include "inspector/Inspector.h"
#include "miravo/RequestFrames.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kInspectPort = 9982;
const SUUID kProject("AAAAAAAA-0000-0000-0000000000000003");

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(static_cast<double>(values.size()) * share))];
}

// The service's resident set in KiB (the second field of statm, in pages).
long residentOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// utime + stime in clock ticks of each thread of pid, by thread id.
std::map<long, long> threadTimes(pid_t pid)
{
    std::map<long, long> times;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec)) {
        std::ifstream in(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // After the name: state is field 3, utime 14, stime 15.
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> rest{std::istream_iterator<std::string>(fields), {}};
        if (rest.size() < 13) {
            continue;
        }
        times[std::stol(entry.path().filename().string())] = std::stol(rest[11]) + std::stol(rest[12]);
    }
    return times;
}

std::string healthRequest() { return httpprobe::get("/api/health", kInspectPort); }

// The service with the inspector on, and a start project when given.
std::unique_ptr<CBenchService> startService(benchmark::State& state, const std::string& startProject = {})
{
    CBenchService::Env env{{"BEXON_INSPECT_PORT", std::to_string(kInspectPort)}};
    if (!startProject.empty()) {
        env.emplace_back("BEXON_START_PROJECT", startProject);
    }
    auto service = std::make_unique<CBenchService>("9188", env, BEXON_SIMULATOR_DATA_DIR);
    if (!service->waitReady() || !service->waitFor("inspector http://127.0.0.1:") ||
        httpprobe::ask(kInspectPort, healthRequest()).status != 200) {
        state.SkipWithError("the service did not get ready");
        return nullptr;
    }
    return service;
}

// One connection of the crowd that holds a slot without being served.
class CCrowdMember {
public:
    enum Kind { Silent, Pipelining, SlowBody };

    explicit CCrowdMember(Kind kind) : m_kind(kind), m_socket(kInspectPort, 4096)
    {
        if (kind == Pipelining) {
            std::string pipeline;
            for (int i = 0; i < 2000; ++i) {
                pipeline += httpprobe::get("/api/state", kInspectPort);
            }
            m_pending = pipeline;
        } else if (kind == SlowBody) {
            m_pending = "POST /api/reset HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(kInspectPort) +
                        "\r\nContent-Length: 1024\r\n\r\n";
        }
        step(Clock::now());
    }

    // Sends what is due; false once the inspector closed it.
    bool step(Clock::time_point now)
    {
        // Seen closed without reading: a pipeline's answers stay untaken.
        pollfd p{m_socket.fd(), POLLRDHUP, 0};
        if (!m_socket.ok() || (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)) {
            return false;
        }
        if (m_kind == SlowBody && m_pending.empty() && now >= m_nextByte) {
            m_pending = "x";
            m_nextByte = now + std::chrono::seconds(3);
        }
        while (!m_pending.empty()) {
            const ssize_t n = ::send(m_socket.fd(), m_pending.data(), m_pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN) {
                return false;
            }
            if (n <= 0) {
                break;
            }
            m_pending.erase(0, static_cast<size_t>(n));
        }
        return true;
    }

private:
    Kind m_kind;
    httpprobe::Socket m_socket;
    std::string m_pending;
    Clock::time_point m_nextByte = Clock::now() + std::chrono::seconds(3);
};

void BM_FullHouse(benchmark::State& state)
{
    constexpr size_t kCrowd = CInspector::kMaxConnections;
    const int kind = static_cast<int>(state.range(0));
    auto service = startService(state);
    if (!service) {
        return;
    }
    const auto kindOf = [kind](size_t i) {
        return static_cast<CCrowdMember::Kind>(kind < 3 ? kind : static_cast<int>(i % 3));
    };
    std::vector<std::unique_ptr<CCrowdMember>> crowd;
    for (size_t i = 0; i < kCrowd; ++i) {
        crowd.push_back(std::make_unique<CCrowdMember>(kindOf(i)));
    }
    int closed = 0;
    const auto keepCrowd = [&] {
        for (size_t i = 0; i < kCrowd; ++i) {
            if (!crowd[i]->step(Clock::now())) {
                ++closed;
                crowd[i] = std::make_unique<CCrowdMember>(kindOf(i));
            }
        }
    };
    // The crowd settles: pipelines held, their answers unsent past the bound.
    const auto settled = Clock::now() + CInspector::kUnsentBound + std::chrono::milliseconds(500);
    while (Clock::now() < settled) {
        keepCrowd();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    closed = 0;
    for (auto _ : state) {
        std::vector<double> answers;
        int answered = 0;
        for (int i = 0; i < 20; ++i) {
            keepCrowd();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto start = Clock::now();
            const httpprobe::Answer answer = httpprobe::ask(kInspectPort, healthRequest());
            answers.push_back(msSince(start));
            answered += answer.status == 200 ? 1 : 0;
        }
        state.counters["answer_p50_ms"] = percentile(answers, 0.5);
        state.counters["answer_max_ms"] = percentile(answers, 1.0);
        state.counters["answered"] = answered;
        state.counters["crowd_closed"] = closed;
    }
}
BENCHMARK(BM_FullHouse)->ArgName("kind")->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeptAliveAnswer(benchmark::State& state)
{
    CInspector inspector;
    inspector.addRoute({"/api/twenty", {"GET"}, 0, [](const inspector::Request&) {
                            return inspector::Response{200, "text/plain", std::string(20 * 1000, 't'), {}};
                        }});
    if (!inspector.start(39730)) {
        state.SkipWithError("no port");
        return;
    }
    const uint16_t port = inspector.port();
    for (auto _ : state) {
        httpprobe::Socket socket(port);
        std::vector<double> fetches;
        for (int i = 0; i < 50; ++i) {
            const auto start = Clock::now();
            socket.send(httpprobe::get("/api/twenty", port));
            if (socket.read().body.size() != 20 * 1000) {
                state.SkipWithError("no answer");
                break;
            }
            fetches.push_back(msSince(start));
        }
        state.counters["fetch_p50_ms"] = percentile(fetches, 0.5);
        state.counters["fetch_max_ms"] = percentile(fetches, 1.0);
    }
    inspector.stop();
}
BENCHMARK(BM_KeptAliveAnswer)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleConnections(benchmark::State& state)
{
    constexpr size_t kIdle = CInspector::kMaxConnections;
    const int cabinets = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("bexon-bench-idle-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string archive = (folder / "start.prjz").string();
    if (cabinets > 0 && !writeBenchProject(archive, cabinets, kProject)) {
        state.SkipWithError("the start project was not written");
        fs::remove_all(folder);
        return;
    }
    {
        auto service = startService(state, cabinets > 0 ? archive : std::string());
        if (!service) {
            fs::remove_all(folder);
            return;
        }
        CDesktop desktop(service->tcpPort());
        desktop.send(requestframes::bytes({1, 1, 0, 0x10}));
        const long started = residentOf(service->pid());
        // The cards are found at the next passes of the detection.
        size_t cards = 0;
        const auto found = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < found && (cabinets == 0 || cards < static_cast<size_t>(cabinets))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            desktop.heartbeat();
            cards = CBenchService::count(httpprobe::ask(kInspectPort, httpprobe::get("/api/state", kInspectPort)).body,
                                         "\"error_frames\"");
        }
        // Nothing changing: the state's version the same for 15 s.
        const auto versionNow = [] {
            const std::string body = httpprobe::ask(kInspectPort, healthRequest()).body;
            const size_t at = body.find("\"version\":");
            return at == std::string::npos ? std::string() : body.substr(at);
        };
        std::string version = versionNow();
        auto same = Clock::now();
        const auto settled = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < settled && Clock::now() - same < std::chrono::seconds(15)) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            desktop.heartbeat();
            if (const std::string now = versionNow(); now != version) {
                version = now;
                same = Clock::now();
            }
        }
        state.counters["cards"] = static_cast<double>(cards);
        state.counters["rss_first_read_mib"] = static_cast<double>(residentOf(service->pid()) - started) / 1024.0;
        std::vector<std::unique_ptr<httpprobe::Socket>> idle(kIdle);
        const auto keepIdle = [&] {
            for (auto& socket : idle) {
                if (socket && !socket->closedWithin(0)) {
                    continue;
                }
                socket = std::make_unique<httpprobe::Socket>(kInspectPort);
                socket->send(healthRequest());
                socket->read();
            }
        };
        for (auto _ : state) {
            const long before = residentOf(service->pid());
            long most = before;
            const std::map<long, long> ticksBefore = threadTimes(service->pid());
            const auto start = Clock::now();
            keepIdle();
            for (int tick = 1; Clock::now() - start < std::chrono::seconds(60); ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                keepIdle();
                if (tick % 5 == 0) {
                    desktop.heartbeat();
                }
                most = std::max(most, residentOf(service->pid()));
            }
            const std::map<long, long> ticksAfter = threadTimes(service->pid());
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double tick = 100.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
            long all = 0, busiest = 0;
            for (const auto& [tid, after] : ticksAfter) {
                const auto found = ticksBefore.find(tid);
                const long used = after - (found == ticksBefore.end() ? 0 : found->second);
                all += used;
                busiest = std::max(busiest, used);
            }
            state.counters["rss_delta_mib"] = static_cast<double>(most - before) / 1024.0;
            // Asked once the idle connections have left their slots.
            idle.clear();
            state.counters["version_moved"] = eventwait::until([&] { return !versionNow().empty(); }) && versionNow() != version ? 1 : 0;
            state.counters["cpu_pct"] = static_cast<double>(all) * tick;
            state.counters["busiest_thread_pct"] = static_cast<double>(busiest) * tick;
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_IdleConnections)->ArgName("cabinets")->Arg(0)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
