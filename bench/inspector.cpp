// The inspector's figures.
// BM_StateFetch/cabinets:<n>: GET /api/state over one loopback connection
// from an inspector of this program, on a device model of n cabinets (0: a
// model as the default project leaves it): ms per fetch (the manual time),
// state_bytes.
// BM_ServiceState: the same against the service process with the default
// project (BEXON_INSPECT_PORT set): fetch_p50_ms, fetch_max_ms.
// BM_LongPollWake: the service process; a GET /api/state?since=<current>
// waits, then a brightness change (5,9,1) goes over the desktop protocol:
// wake_p50_ms and wake_max_ms from the change's send to the answer, over
// 10 changes.
// BM_StateLook/cabinets:<n>: what a look of a waiting GET /api/state costs
// when nothing changed (the models read and compared with the last read),
// on a device model of n cabinets, each with its receiving card: ms a look.
// BM_StateChange/cabinets:<n>: a look that finds a brightness change on
// that model: the new version's document written and its text taken, ms.
// BM_IdlePageCpu/cabinets:<n>: an inspector of this program (the state's,
// the drawing's and the page's routes) on a device model of n cabinets, each
// with its receiving card, and nothing changing, with one page open: a GET
// /api/state?since=<current> parked and /api/frames fetched every second.
// inspector_cpu_pct: the inspector thread's processor time (utime + stime
// of /proc/self/task/<tid>/stat) over 10 s, in percent of one core.
// BM_PageLoad: the service process, with a desktop connection: rounds of
// 1 s taking turns, without a page and with a page fetching /api/state 20
// times a second: the median heartbeat and (1,1,0) round trips of each
// (heartbeat_p50_ms_alone, heartbeat_p50_ms_page, request_p50_ms_alone,
// request_p50_ms_page), their ratios (heartbeat_ratio, request_ratio: page
// over alone) and the service's resident set before the page and at most
// while it fetched (rss_delta_mib). Run in a network namespace of its own,
// as the port tests run.
// BM_NonReaders/cabinets:<n>: an inspector of this program on a model of n
// cabinets; 32 connections pipeline GET /api/state, up to 2,000 each, as
// fast as their sockets take them, and never read, for 5 s: this
// program's resident set at most then, over what it was after one fetch
// (rss_delta_mib), and the requests each connection sent (requests_sent).
// BM_SlowHeads: an inspector of this program, the default model; 32
// connections trickle a head, a byte each every 100 ms, taking a new
// connection when theirs is closed, while 20 requests, one at a time on
// connections of their own, fetch /api/state: answer_p50_ms,
// answer_max_ms, and the slow heads closed meanwhile (heads_closed).
// BM_LogPageLoad: the service process, the activity log on (it always is):
// rounds of 1 s taking turns, in each one heartbeat and one (1,1,0) request
// every 50 ms (20 requests a second logged), without a page and with a page
// long-polling /api/log?since= and /api/state?since=: the medians of each
// (log_heartbeat_p50_ms_alone/_page, log_request_p50_ms_alone/_page) and
// their ratios (log_heartbeat_ratio, log_request_ratio: page over alone).
// BM_LogSinceWake: a GET /api/log?since=<last_seq> waits, then a brightness
// change (5,9,1) goes over the desktop protocol: from its send to the answer
// that holds its entry, over 20 requests (log_wake_p50_ms, log_wake_max_ms).
// BM_LogFullRss: the service's resident set after 5,000 requests (every
// other one refused, with its reason), the log full at 4,096 entries, less
// that before them (log_full_rss_delta_mib: the requests' own working set
// with it), and its growth over a third 5,000 once a second has let the
// service's own growth settle (log_steady_rss_delta_mib);
// BM_LogFullRssWorstCase: this
// program's, for a log of 4,096 entries each holding the most bytes and
// the longest reason an entry keeps (log_worst_rss_delta_mib).
// BM_LogKeepLargeRequest: what the request road pays to log a request of
// <cabinets> cabinets (5,15,12) once it is over 1 KiB: parsed again and
// summarised (the time per request; log_summary_bytes, request_bytes); the
// handler's own work is not in it.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <numeric>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "core/ActivityLog.h"
#include "LoopbackPeers.h"
#include "core/configure.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "miravo/LoggedMessage.h"
#include "miravo/RequestFrames.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "inspector/Inspector.h"
#include "inspector/StateRoutes.h"
#include "inspector/InspectorWall.h"
#include "inspector/HttpProbe.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};
constexpr uint16_t kInspectPort = 9980;

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(static_cast<double>(values.size()) * share))];
}

CDeviceBase& benchDevice()
{
    static CDeviceBase* const device = [] {
        auto* d = new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true);
        setCurrentDevice(d);
        return d;
    }();
    return *device;
}

// A wall of n cabinets on 64 ports, 128 pixels each, in rows of 100.
void makeWall(CDeviceBase& device, int cabinets)
{
    device.DeleteAllCabinet(false);
    for (int n = 0; n < cabinets; ++n) {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(n + 1) * 2654435761u;
        c.id.data2 = static_cast<uint16_t>(n);
        c.iPortIndex = n % 64;
        c.iStringIndex = n / 64;
        c.uParamType = 1;
        c.position = SPoint{(n % 100) * 128, (n / 100) * 128};
        device.AddNewCabinet(c);
    }
}

// An inspector with the state's routes on a model of cabinets cabinets,
// from port up; false, the benchmark skipped, when no port is free.
bool startStateInspector(benchmark::State& state, CInspector& inspector, int cabinets, uint16_t port)
{
    makeWall(benchDevice(), cabinets);
    addStateRoutes(inspector);
    if (!inspector.start(port)) {
        state.SkipWithError("no port");
        return false;
    }
    return true;
}

void BM_StateFetch(benchmark::State& state)
{
    CInspector inspector;
    if (!startStateInspector(state, inspector, static_cast<int>(state.range(0)), 39700)) {
        return;
    }
    httpprobe::Socket socket(inspector.port());
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        socket.send(httpprobe::get("/api/state", inspector.port()));
        const httpprobe::Answer answer = socket.read();
        if (answer.status != 200) {
            state.SkipWithError("no state");
            break;
        }
        bytes = answer.body.size();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["state_bytes"] = static_cast<double>(bytes);
    inspector.stop();
    benchDevice().DeleteAllCabinet(false);
}
BENCHMARK(BM_StateFetch)->ArgName("cabinets")->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The service with the default project and the inspector on.
std::unique_ptr<CBenchService> startService(benchmark::State& state)
{
    auto service = std::make_unique<CBenchService>("9185", CBenchService::Env{{"BEXON_INSPECT_PORT", std::to_string(kInspectPort)}},
                                                  BEXON_SIMULATOR_DATA_DIR);
    if (!service->waitReady() || !service->waitFor("inspector http://127.0.0.1:")) {
        state.SkipWithError("service did not reach its second stage");
        return nullptr;
    }
    return service;
}

// The desktop's connection to the service; -1, the benchmark skipped, when none.
int desktopConnection(benchmark::State& state)
{
    const int tcp = loopback::connectTo(9999);
    if (tcp < 0) {
        state.SkipWithError("cannot connect");
    }
    return tcp;
}

// Reads fd until an answer to ids (or a heartbeat answer, ids null) is whole.
bool awaitAnswer(int fd, loopback::CAnswerCutter& cutter, const uint8_t* ids)
{
    uint8_t buffer[65536];
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    bool done = false;
    while (!done) {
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
            if (ids == nullptr ? a.heartbeat : (!a.heartbeat && a.kind == 1 && std::equal(ids, ids + 3, a.ids) && a.last())) {
                done = true;
            }
        });
    }
    return true;
}

bool sendAll(int fd, const std::vector<uint8_t>& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

uint64_t versionOf(const std::string& body)
{
    std::smatch m;
    return std::regex_search(body, m, std::regex("\"version\":(\\d+)")) ? std::stoull(m[1]) : 0;
}

void BM_ServiceState(benchmark::State& state)
{
    auto service = startService(state);
    if (!service) {
        return;
    }
    for (auto _ : state) {
        httpprobe::Socket socket(kInspectPort);
        std::vector<double> fetches;
        for (int i = 0; i < 60; ++i) {
            const auto start = Clock::now();
            socket.send(httpprobe::get("/api/state", kInspectPort));
            if (socket.read().status != 200) {
                state.SkipWithError("no state");
                return;
            }
            if (i >= 10) {
                fetches.push_back(msSince(start));
            }
        }
        state.counters["fetch_p50_ms"] = percentile(fetches, 0.5);
        state.counters["fetch_max_ms"] = percentile(fetches, 1.0);
    }
}
BENCHMARK(BM_ServiceState)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongPollWake(benchmark::State& state)
{
    auto service = startService(state);
    if (!service) {
        return;
    }
    const int tcp = desktopConnection(state);
    if (tcp < 0) {
        return;
    }
    loopback::CAnswerCutter cutter;
    const uint8_t detect[3] = {1, 1, 0};
    const uint8_t brightness[3] = {5, 9, 1};
    uint16_t serial = 0;
    sendAll(tcp, requestframes::bytes({1, 1, 0, ++serial}));
    awaitAnswer(tcp, cutter, detect);
    for (auto _ : state) {
        std::vector<double> wakes;
        for (int i = 0; i < 10; ++i) {
            const httpprobe::Answer now = httpprobe::ask(kInspectPort, httpprobe::get("/api/state", kInspectPort));
            const uint64_t version = versionOf(now.body);
            httpprobe::Socket waiter(kInspectPort);
            waiter.send(httpprobe::get("/api/state?since=" + std::to_string(version), kInspectPort));
            // Let the request reach the server and wait there; the change
            // then comes at another point of the looks' 100 ms each time.
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + (i * 37) % 100));
            const auto sent = Clock::now();
            sendAll(tcp, requestframes::bytes({5, 9, 1, ++serial, 1, 0, {0x08, static_cast<uint8_t>(20 + i)}}));
            const httpprobe::Answer woken = waiter.read();
            const double ms = msSince(sent);
            awaitAnswer(tcp, cutter, brightness);
            if (woken.status != 200 || versionOf(woken.body) <= version) {
                state.SkipWithError("the waiting request did not wake on the change");
                ::close(tcp);
                return;
            }
            wakes.push_back(ms);
        }
        state.counters["wake_p50_ms"] = percentile(wakes, 0.5);
        state.counters["wake_max_ms"] = percentile(wakes, 1.0);
    }
    ::close(tcp);
}
BENCHMARK(BM_LongPollWake)->Iterations(1)->Unit(benchmark::kMillisecond);

// A receiving card behind each of makeWall's cabinets.
void addCards(CDeviceBase& device, int cabinets)
{
    std::map<SOutputMask, std::map<int, SReceiverStatus>> cards;
    for (int n = 0; n < cabinets; ++n) {
        const SOutputMask port{1 + n % 64 / 16, 131, 0, n % 64};
        SReceiverStatus card;
        card.mask = port;
        card.rcv_index = n / 64;
        card.serial_number = "S" + std::to_string(n);
        cards[port][n / 64] = card;
    }
    for (auto& [port, list] : cards) {
        device.SetPortReceiversInfo(port, list);
    }
}

// A tracker over a model of n cabinets, each with its receiving card, read
// once; the model emptied again when it goes.
struct TrackedWall {
    explicit TrackedWall(int cabinets) : device(benchDevice())
    {
        makeWall(device, cabinets);
        addCards(device, cabinets);
        tracker.refresh();
        version = tracker.version();
    }
    ~TrackedWall()
    {
        device.ClearReceiverInfos();
        device.DeleteAllCabinet(false);
    }
    double versionsSince() const { return static_cast<double>(tracker.version() - version); }
    CDeviceBase& device;
    inspector::CStateTracker tracker;
    uint64_t version = 0;
};

// One look of a waiting request when nothing changed: the read and its comparison.
void BM_StateLook(benchmark::State& state)
{
    TrackedWall wall(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        wall.tracker.refresh();
    }
    state.counters["version_moved"] = wall.versionsSince();
}
BENCHMARK(BM_StateLook)->ArgName("cabinets")->Arg(10000)->Unit(benchmark::kMillisecond);

// A look that finds a brightness change: the new version's document
// written and taken as an answer takes it.
void BM_StateChange(benchmark::State& state)
{
    TrackedWall wall(static_cast<int>(state.range(0)));
    int brightness = 500;
    for (auto _ : state) {
        brightness = brightness == 500 ? 501 : 500;
        wall.device.SetBrightness(brightness);
        wall.tracker.refresh();
        benchmark::DoNotOptimize(wall.tracker.text().size());
    }
    state.counters["versions"] = wall.versionsSince();
}
BENCHMARK(BM_StateChange)->ArgName("cabinets")->Arg(10000)->Unit(benchmark::kMillisecond);

std::set<long> threadIds()
{
    std::set<long> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(std::stol(entry.path().filename().string()));
    }
    return ids;
}

// utime + stime of one thread of this process, in clock ticks.
long threadTicks(long tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) {
            utime = std::stol(field);
        } else if (n == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

void BM_IdlePageCpu(benchmark::State& state)
{
    CDeviceBase& device = benchDevice();
    const int cabinets = static_cast<int>(state.range(0));
    makeWall(device, cabinets);
    addCards(device, cabinets);
    CInspector inspector;
    const auto tracker = addStateRoutes(inspector);
    addWallRoutes(inspector, tracker);
    const std::set<long> before = threadIds();
    if (!inspector.start(39710)) {
        state.SkipWithError("no port");
        return;
    }
    std::vector<long> started;
    for (long id : threadIds()) {
        if (before.count(id) == 0) {
            started.push_back(id);
        }
    }
    if (started.size() != 1) {
        state.SkipWithError("the inspector's thread not found");
        inspector.stop();
        return;
    }
    const uint16_t port = inspector.port();
    // The page's first load: the state and the drawing.
    const uint64_t version = versionOf(httpprobe::ask(port, httpprobe::get("/api/state", port)).body);
    httpprobe::ask(port, httpprobe::get("/wall.svg", port));
    for (auto _ : state) {
        httpprobe::Socket poll(port);
        poll.send(httpprobe::get("/api/state?since=" + std::to_string(version), port));
        httpprobe::Socket frames(port);
        const long ticksBefore = threadTicks(started[0]);
        const auto start = Clock::now();
        for (int second = 0; second < 10; ++second) {
            std::this_thread::sleep_until(start + std::chrono::seconds(second + 1));
            frames.send(httpprobe::get("/api/frames", port));
            frames.read();
            // The card intake's pass, every few seconds, finds the same cards.
            if (second % 2 == 1) {
                addCards(device, cabinets);
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long ticks = threadTicks(started[0]) - ticksBefore;
        state.counters["inspector_cpu_pct"] = 100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
        state.counters["version_moved"] = static_cast<double>(tracker->version() - version);
    }
    inspector.stop();
    device.ClearReceiverInfos();
    device.DeleteAllCabinet(false);
}
BENCHMARK(BM_IdlePageCpu)->ArgName("cabinets")->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

long residentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// Round trips for a second on fd, one at a time: the heartbeat's and the
// (1,1,0) request's, taking turns; with a pace, one pair each pace.
bool measureRound(int fd, loopback::CAnswerCutter& cutter, uint16_t& serial, std::vector<double>& heartbeats,
                  std::vector<double>& requests, std::chrono::milliseconds pace = std::chrono::milliseconds(0))
{
    const uint8_t detect[3] = {1, 1, 0};
    auto next = Clock::now();
    const auto end = next + std::chrono::seconds(1);
    while (Clock::now() < end) {
        auto start = Clock::now();
        if (!sendAll(fd, std::vector<uint8_t>(kHeartbeat, kHeartbeat + sizeof(kHeartbeat))) || !awaitAnswer(fd, cutter, nullptr)) {
            return false;
        }
        heartbeats.push_back(msSince(start));
        start = Clock::now();
        if (!sendAll(fd, requestframes::bytes({1, 1, 0, ++serial})) || !awaitAnswer(fd, cutter, detect)) {
            return false;
        }
        requests.push_back(msSince(start));
        next += pace;
        std::this_thread::sleep_until(next);
    }
    return true;
}

// The medians without and with a page, and their ratios (page over alone).
void reportRatios(benchmark::State& state, const std::string& prefix, const std::vector<double>& heartbeatAlone,
                  const std::vector<double>& heartbeatPage, const std::vector<double>& requestAlone,
                  const std::vector<double>& requestPage)
{
    const double hA = percentile(heartbeatAlone, 0.5), hP = percentile(heartbeatPage, 0.5);
    const double rA = percentile(requestAlone, 0.5), rP = percentile(requestPage, 0.5);
    state.counters[prefix + "heartbeat_p50_ms_alone"] = hA;
    state.counters[prefix + "heartbeat_p50_ms_page"] = hP;
    state.counters[prefix + "heartbeat_ratio"] = hP / hA;
    state.counters[prefix + "request_p50_ms_alone"] = rA;
    state.counters[prefix + "request_p50_ms_page"] = rP;
    state.counters[prefix + "request_ratio"] = rP / rA;
}

void BM_PageLoad(benchmark::State& state)
{
    auto service = startService(state);
    if (!service) {
        return;
    }
    const int tcp = desktopConnection(state);
    if (tcp < 0) {
        return;
    }
    loopback::CAnswerCutter cutter;
    uint16_t serial = 0;
    std::vector<double> warm;
    measureRound(tcp, cutter, serial, warm, warm);
    for (auto _ : state) {
        std::vector<double> heartbeatAlone, heartbeatPage, requestAlone, requestPage;
        const long rssBefore = residentKiB(service->pid());
        long rssMost = rssBefore;
        for (int round = 0; round < 5; ++round) {
            if (!measureRound(tcp, cutter, serial, heartbeatAlone, requestAlone)) {
                state.SkipWithError("a round trip failed");
                ::close(tcp);
                return;
            }
            std::atomic<bool> stop{false};
            std::thread page([&] {
                httpprobe::Socket socket(kInspectPort);
                auto next = Clock::now();
                while (!stop.load()) {
                    socket.send(httpprobe::get("/api/state", kInspectPort));
                    socket.read();
                    next += std::chrono::milliseconds(50);
                    std::this_thread::sleep_until(next);
                }
            });
            const bool ok = measureRound(tcp, cutter, serial, heartbeatPage, requestPage);
            rssMost = std::max(rssMost, residentKiB(service->pid()));
            stop = true;
            page.join();
            if (!ok) {
                state.SkipWithError("a round trip failed");
                ::close(tcp);
                return;
            }
        }
        reportRatios(state, "", heartbeatAlone, heartbeatPage, requestAlone, requestPage);
        state.counters["rss_delta_mib"] = static_cast<double>(rssMost - rssBefore) / 1024.0;
    }
    ::close(tcp);
}
BENCHMARK(BM_PageLoad)->Iterations(1)->Unit(benchmark::kSecond);

void BM_NonReaders(benchmark::State& state)
{
    constexpr size_t kClients = CInspector::kMaxConnections;
    constexpr int kRequests = 2000;
    CInspector inspector;
    if (!startStateInspector(state, inspector, static_cast<int>(state.range(0)), 39710)) {
        return;
    }
    const uint16_t port = inspector.port();
    const std::string request = httpprobe::get("/api/state", port);
    // A page's first fetches: the documents' building at its working set.
    for (int i = 0; i < 3; ++i) {
        if (httpprobe::ask(port, request).status != 200) {
            state.SkipWithError("no state");
            return;
        }
    }
    for (auto _ : state) {
        const long before = residentKiB(::getpid());
        long most = before;
        std::vector<std::unique_ptr<httpprobe::Socket>> clients;
        std::vector<int> sent(kClients, 0);
        std::vector<size_t> offset(kClients, 0);  // into the request being sent
        for (size_t i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<httpprobe::Socket>(port));
        }
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            for (size_t i = 0; i < kClients; ++i) {
                while (sent[i] < kRequests) {
                    const ssize_t n = ::send(clients[i]->fd(), request.data() + offset[i], request.size() - offset[i],
                                             MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (n <= 0) {
                        break;
                    }
                    offset[i] += static_cast<size_t>(n);
                    if (offset[i] == request.size()) {
                        offset[i] = 0;
                        ++sent[i];
                    }
                }
            }
            most = std::max(most, residentKiB(::getpid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        state.counters["rss_delta_mib"] = static_cast<double>(most - before) / 1024.0;
        state.counters["requests_sent"] = std::accumulate(sent.begin(), sent.end(), 0.0) / kClients;
    }
    inspector.stop();
    benchDevice().DeleteAllCabinet(false);
}
BENCHMARK(BM_NonReaders)->ArgName("cabinets")->Arg(0)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SlowHeads(benchmark::State& state)
{
    constexpr size_t kSlow = CInspector::kMaxConnections;
    CInspector inspector;
    if (!startStateInspector(state, inspector, 0, 39720)) {
        return;
    }
    const uint16_t port = inspector.port();
    const std::string opening = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: ";
    std::atomic<bool> stop{false};
    std::atomic<int> closed{0};
    std::thread trickle([&] {
        std::vector<std::unique_ptr<httpprobe::Socket>> slow(kSlow);
        while (!stop.load()) {
            for (auto& socket : slow) {
                if (socket && (socket->closedWithin(0) || !socket->send("a"))) {
                    ++closed;
                    socket.reset();
                }
                if (!socket) {
                    socket = std::make_unique<httpprobe::Socket>(port);
                    socket->send(opening);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto full = Clock::now() + std::chrono::seconds(5);
    while (inspector.connectionCount() < kSlow && Clock::now() < full) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto _ : state) {
        std::vector<double> answers;
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto start = Clock::now();
            if (httpprobe::ask(port, httpprobe::get("/api/state", port)).status != 200) {
                state.SkipWithError("a request got no state");
                break;
            }
            answers.push_back(msSince(start));
        }
        state.counters["answer_p50_ms"] = percentile(answers, 0.5);
        state.counters["answer_max_ms"] = percentile(answers, 1.0);
        state.counters["heads_closed"] = closed.load();
    }
    stop = true;
    trickle.join();
    inspector.stop();
}
BENCHMARK(BM_SlowHeads)->Iterations(1)->Unit(benchmark::kMillisecond);
uint64_t lastSeqOf(const std::string& body)
{
    std::smatch m;
    return std::regex_search(body, m, std::regex("\"last_seq\":(\\d+)")) ? std::stoull(m[1]) : 0;
}

std::vector<uint8_t> brightnessRequest(uint16_t serial, uint8_t value)
{
    return requestframes::bytes({5, 9, 1, serial, 1, 0, {0x08, value}});
}

constexpr std::chrono::milliseconds kLoggedPace{50};

// A page following the log and the state by their long polls until stop.
void followLogAndState(const std::atomic<bool>& stop)
{
    std::thread state([&stop] {
        httpprobe::Socket socket(kInspectPort);
        uint64_t version = 0;
        while (!stop.load()) {
            socket.send(httpprobe::get("/api/state?since=" + std::to_string(version), kInspectPort));
            const httpprobe::Answer answer = socket.read();
            if (answer.status == 0) {
                return;
            }
            version = answer.status == 200 ? versionOf(answer.body) : version;
        }
    });
    httpprobe::Socket socket(kInspectPort);
    uint64_t seq = 0;
    while (!stop.load()) {
        socket.send(httpprobe::get("/api/log?since=" + std::to_string(seq), kInspectPort));
        const httpprobe::Answer answer = socket.read();
        if (answer.status == 0) {
            break;
        }
        seq = answer.status == 200 ? lastSeqOf(answer.body) : seq;
    }
    state.join();
}

// The service with the inspector on and the desktop's connection to it.
struct SDesktopRun {
    explicit SDesktopRun(benchmark::State& state) : service(startService(state))
    {
        if (service) {
            tcp = desktopConnection(state);
        }
    }
    ~SDesktopRun()
    {
        if (tcp >= 0) {
            ::close(tcp);
        }
    }
    SDesktopRun(const SDesktopRun&) = delete;
    SDesktopRun& operator=(const SDesktopRun&) = delete;
    bool ok() const { return tcp >= 0; }

    std::unique_ptr<CBenchService> service;
    int tcp = -1;
    loopback::CAnswerCutter cutter;
    uint16_t serial = 0;
};

void BM_LogPageLoad(benchmark::State& state)
{
    SDesktopRun run(state);
    if (!run.ok()) {
        return;
    }
    const int tcp = run.tcp;
    loopback::CAnswerCutter& cutter = run.cutter;
    const uint8_t brightness[3] = {5, 9, 1};
    uint16_t& serial = run.serial;
    std::vector<double> warm;
    measureRound(tcp, cutter, serial, warm, warm, kLoggedPace);
    for (auto _ : state) {
        std::vector<double> heartbeatAlone, heartbeatPage, requestAlone, requestPage;
        for (int round = 0; round < 8; ++round) {
            if (!measureRound(tcp, cutter, serial, heartbeatAlone, requestAlone, kLoggedPace)) {
                state.SkipWithError("a round trip failed");
                return;
            }
            std::atomic<bool> stop{false};
            std::thread page([&stop] { followLogAndState(stop); });
            const bool ok = measureRound(tcp, cutter, serial, heartbeatPage, requestPage, kLoggedPace);
            stop = true;
            // A change ends the state's wait; its entry the log's.
            sendAll(tcp, brightnessRequest(++serial, static_cast<uint8_t>(30 + round)));
            awaitAnswer(tcp, cutter, brightness);
            page.join();
            if (!ok) {
                state.SkipWithError("a round trip failed");
                return;
            }
        }
        reportRatios(state, "log_", heartbeatAlone, heartbeatPage, requestAlone, requestPage);
    }
}
BENCHMARK(BM_LogPageLoad)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LogSinceWake(benchmark::State& state)
{
    SDesktopRun run(state);
    if (!run.ok()) {
        return;
    }
    const int tcp = run.tcp;
    loopback::CAnswerCutter& cutter = run.cutter;
    const uint8_t brightness[3] = {5, 9, 1};
    uint16_t& serial = run.serial;
    for (auto _ : state) {
        std::vector<double> wakes;
        for (int i = 0; i < 20; ++i) {
            uint64_t seq = lastSeqOf(httpprobe::ask(kInspectPort, httpprobe::get("/api/log", kInspectPort)).body);
            httpprobe::Socket waiter(kInspectPort);
            waiter.send(httpprobe::get("/api/log?since=" + std::to_string(seq), kInspectPort));
            // The change comes at another point of the looks' 100 ms each time.
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + (i * 37) % 100));
            const uint16_t sent = ++serial;
            const auto at = Clock::now();
            sendAll(tcp, brightnessRequest(sent, static_cast<uint8_t>(20 + i)));
            const std::string entry = "\"serial\":" + std::to_string(sent) + ",";
            double ms = -1;
            for (int polls = 0; polls < 10 && ms < 0; ++polls) {
                const httpprobe::Answer answer = waiter.read();
                if (answer.status == 200 && answer.body.find(entry) != std::string::npos &&
                    answer.body.find("\"kind\":\"request\"") != std::string::npos) {
                    ms = msSince(at);
                    break;
                }
                seq = answer.status == 200 ? lastSeqOf(answer.body) : seq;
                waiter.send(httpprobe::get("/api/log?since=" + std::to_string(seq), kInspectPort));
            }
            awaitAnswer(tcp, cutter, brightness);
            if (ms < 0) {
                state.SkipWithError("the waiting request did not answer the request's entry");
                return;
            }
            wakes.push_back(ms);
        }
        state.counters["log_wake_p50_ms"] = percentile(wakes, 0.5);
        state.counters["log_wake_max_ms"] = percentile(wakes, 1.0);
    }
}
BENCHMARK(BM_LogSinceWake)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LogFullRss(benchmark::State& state)
{
    SDesktopRun run(state);
    if (!run.ok()) {
        return;
    }
    const int tcp = run.tcp;
    loopback::CAnswerCutter& cutter = run.cutter;
    const uint8_t brightness[3] = {5, 9, 1};
    const uint8_t cabinet[3] = {5, 15, 1};
    // (5,15,1) of a cabinet type in no pack: type_id 0x00010203 (field 7).
    const std::vector<uint8_t> noPack = {0x38, 0x83, 0x84, 0x04};
    uint16_t& serial = run.serial;
    const auto requests = [&] {
        for (int i = 0; i < 5000; ++i) {
            const bool refused = i % 2 == 1;
            sendAll(tcp, refused ? requestframes::bytes({5, 15, 1, ++serial, 1, 0, noPack})
                                 : brightnessRequest(++serial, static_cast<uint8_t>(i % 100)));
            if (!awaitAnswer(tcp, cutter, refused ? cabinet : brightness)) {
                return false;
            }
        }
        return true;
    };
    for (auto _ : state) {
        const long before = residentKiB(run.service->pid());
        const bool ok = requests();
        const long full = residentKiB(run.service->pid());
        const httpprobe::Answer log = httpprobe::ask(kInspectPort, httpprobe::get("/api/log", kInspectPort));
        // A second round lets the service's own growth settle (the autosave's
        // archive among it); the third shows what a full log still adds.
        if (!ok || log.body.find("\"dropped\":0,") != std::string::npos || !requests()) {
            state.SkipWithError("a request was not answered, or the log is not full");
            break;
        }
        const long settled = residentKiB(run.service->pid());
        if (!requests()) {
            state.SkipWithError("a request was not answered");
            break;
        }
        state.counters["log_full_rss_delta_mib"] = static_cast<double>(full - before) / 1024.0;
        state.counters["log_steady_rss_delta_mib"] = static_cast<double>(residentKiB(run.service->pid()) - settled) / 1024.0;
    }
}
BENCHMARK(BM_LogFullRss)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LogFullRssWorstCase(benchmark::State& state)
{
    CActivityLog& log = CActivityLog::instance();
    // A message's bytes or its summary, never both, are the most an entry
    // keeps: the texts of the other kinds are cut shorter.
    static_assert(CActivityLog::kMaxText * 3 <= CActivityLog::kMaxBytes);
    const std::string longest(std::max(CActivityLog::kMaxBytes, CActivityLog::kMaxSummary), 'x');
    for (auto _ : state) {
        log.clear();
        const long before = residentKiB(::getpid());
        for (size_t i = 0; i < CActivityLog::kKept; ++i) {
            CActivityLog::SEntry entry;
            entry.kind = CActivityLog::EKind::Notification;
            entry.summary = longest;
            log.append(std::move(entry));
        }
        state.counters["log_worst_rss_delta_mib"] = static_cast<double>(residentKiB(::getpid()) - before) / 1024.0;
    }
    log.clear();
}
BENCHMARK(BM_LogFullRssWorstCase)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LogKeepLargeRequest(benchmark::State& state)
{
    ProjectOperate::CabinetLayout::CAddMultiCabinet request;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* cabinet = request.add_cabinets_infos();
        cabinet->set_cabinet_id("0123ABCD-0000-1111-2222" + std::to_string(100000000000 + i));
        cabinet->set_type_id(0x6BED0201);
        cabinet->set_port_index(static_cast<int>(i % 8));
        cabinet->set_string_index(static_cast<int>(i / 8));
        cabinet->set_position_x(static_cast<int>(128 * (i % 100)));
        cabinet->set_position_y(static_cast<int>(128 * (i / 100)));
        cabinet->set_width(128);
        cabinet->set_height(128);
    }
    const std::string bytes = request.SerializeAsString();
    size_t summary = 0;
    for (auto _ : state) {
        CActivityLog::SEntry entry;
        entry.typeName = &request.GetDescriptor()->full_name();
        loggedmessage::keep(entry, bytes.data(), bytes.size());
        summary = entry.summary.size();
        benchmark::DoNotOptimize(entry);
    }
    state.counters["log_summary_bytes"] = static_cast<double>(summary);
    state.counters["request_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LogKeepLargeRequest)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
