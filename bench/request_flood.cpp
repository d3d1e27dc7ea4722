// The service process under a flood of requests, beside a desktop
// connection that once a second sends a heartbeat, a detection request
// (1,1,0) and a project save (3,8,0) and awaits each answer in turn (10 s at
// the most; one not answered by then counts as lost). The floods, one a
// case (BM_DesktopBeside/<name>):
//   a_udp_saves: two datagram senders of (3,8,0) to the UDP port, as fast as
//     they can, for 12 s;
//   b_pack_burst: four TCP connections, each 20,000 one-pack cabinet-pack
//     deletions (4,3,0) at once (BEXON_BENCH_FLOOD_REQUESTS), reading all the
//     while;
//   c_tcp_saves: four TCP connections sending (3,8,0) as fast as their
//     sockets take them, for 10 s;
//   d_pack_steady: one TCP connection sending (4,3,0) at a steady 5,000 a
//     second, for 60 s.
// BEXON_BENCH_FLOOD_SECONDS replaces the time of a, c and d. In a and c the
// SIGINT comes at the end of the time while the flood still runs; b and d
// wait until every request is answered (or none more came for 10 s), check
// the serials of the answers (missing, duplicate, out of order) and then
// stop the service; their "_sigint" variants send SIGINT once half the
// answers have come instead.
// BM_RequestFloodThenStop is flood c beside a connection that only
// sends a heartbeat every 10 ms.
// Reported: the round trips of the desktop's requests by kind (median, 99th
// percentile, largest, lost), the requests sent and answered by the flood,
// the answers the output queues refused (summed from the service's "frames
// refused since it was full" lines; "queue full" warnings whose episode did
// not end count one each), the datagrams refused by share or answer window,
// and the request frames the request queue refused
// (likewise), the resident set at ready and its peak above ready (VmHWM),
// and the seconds from SIGINT to the exit and its status. A desktop request
// still awaited when the flood ends is left out of the round trips; its
// kind (0 heartbeat, 1 detection, 2 save; -1 none) and its wait so far are
// open_kind and open_ms.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "LoopbackPeers.h"
#include "miravo/RequestFrames.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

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

int envNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

struct SOperation {
    uint8_t main;
    uint8_t sub;
    uint8_t grand;
};
constexpr SOperation kDetect{1, 1, 0};
constexpr SOperation kSave{3, 8, 0};
constexpr SOperation kPackDelete{4, 3, 0};

// Serials run 1 to 65535, then again.
constexpr uint64_t kSerials = 65535;
uint16_t serialOf(uint64_t index) { return static_cast<uint16_t>(index % kSerials + 1); }

// A one-pack request of 36 bytes (the pack's slice: field 1, "A").
std::vector<uint8_t> request(SOperation op, uint16_t serial)
{
    return requestframes::bytes({op.main, op.sub, op.grand, serial, 1, 0, {0x0a, 0x01, 0x41}, 2});
}
constexpr size_t kRequestSize = 36;

bool answers(const loopback::SAnswer& a, SOperation op)
{
    return a.kind == 1 && a.ids[0] == op.main && a.ids[1] == op.sub && a.ids[2] == op.grand;
}

// The requests of every serial once, in order, back to back.
std::vector<uint8_t> serialBlock(SOperation op)
{
    std::vector<uint8_t> all;
    all.reserve(kSerials * kRequestSize);
    for (uint64_t i = 0; i < kSerials; ++i) {
        const std::vector<uint8_t> one = request(op, serialOf(i));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// A desktop connection: once a period a heartbeat, and with requests also a
// detection and a project save, each awaited before the next is sent. The
// heartbeat answers carry nothing to tell them apart: they pay the
// heartbeats in the order sent.
class CDesktop {
public:
    enum EKind { kHeartbeat, kDetection, kProjectSave, kKinds };
    static constexpr const char* kNames[kKinds] = {"hb", "detect", "save"};
    static constexpr auto kTimeout = seconds(10);

    CDesktop(int fd, milliseconds period, bool requests)
        : m_fd(fd), m_period(period), m_kinds(requests ? kKinds : 1), m_thread([this] { run(); })
    {
    }
    ~CDesktop()
    {
        stop();
        ::close(m_fd);
    }
    // Ends the rounds; a request still awaited is left out of the round
    // trips and its wait so far reported apart.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    void report(benchmark::State& state) const
    {
        for (int k = 0; k < m_kinds; ++k) {
            const std::string name = kNames[k];
            state.counters[name + "_sent"] = static_cast<double>(m_trips[k].size() + m_lost[k]);
            state.counters[name + "_lost"] = static_cast<double>(m_lost[k]);
            state.counters[name + "_p50_ms"] = percentile(m_trips[k], 0.5);
            state.counters[name + "_p99_ms"] = percentile(m_trips[k], 0.99);
            state.counters[name + "_max_ms"] = percentile(m_trips[k], 1.0);
        }
        state.counters["open_kind"] = m_openKind;
        state.counters["open_ms"] = m_openMs;
    }

private:
    void run()
    {
        uint16_t serial = 0;
        while (!m_stop) {
            const auto round = Clock::now();
            for (int k = 0; k < m_kinds && !m_stop; ++k) {
                const SOperation op = k == kDetection ? kDetect : kSave;
                const std::vector<uint8_t> frame =
                    k == kHeartbeat ? std::vector<uint8_t>(loopback::kHeartbeat, loopback::kHeartbeat + 8)
                                    : request(op, ++serial);
                const auto sentAt = Clock::now();
                if (::send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
                    return;
                }
                const uint64_t heartbeat = k == kHeartbeat ? ++m_heartbeatsSent : 0;
                const bool answered = await([&](const loopback::SAnswer& a) {
                    return k == kHeartbeat ? m_heartbeatsAnswered == heartbeat
                                           : answers(a, op) && a.serial == serial && a.last();
                });
                if (answered) {
                    m_trips[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count());
                } else if (!m_stop) {
                    ++m_lost[k];
                } else {
                    m_openKind = k;
                    m_openMs = std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count();
                }
            }
            while (!m_stop && Clock::now() < round + m_period) {
                std::this_thread::sleep_for(milliseconds(1));
            }
        }
    }

    // Reads until done holds for a frame, the time-out passes or stop.
    template <typename F>
    bool await(F done)
    {
        const auto deadline = Clock::now() + kTimeout;
        bool found = false;
        while (!found && !m_stop && Clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            uint8_t chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0 || !m_cutter.feed(chunk, static_cast<size_t>(n), [&](const loopback::SAnswer& a) {
                    m_heartbeatsAnswered += a.heartbeat ? 1 : 0;
                    found = found || done(a);
                })) {
                return false;
            }
        }
        return found;
    }

    int m_fd;
    milliseconds m_period;
    int m_kinds;
    std::atomic<bool> m_stop{false};
    loopback::CAnswerCutter m_cutter;
    uint64_t m_heartbeatsSent = 0;
    uint64_t m_heartbeatsAnswered = 0;
    std::vector<double> m_trips[kKinds];
    size_t m_lost[kKinds] = {};
    int m_openKind = -1;
    double m_openMs = 0;
    std::thread m_thread;
};

// The answers to the requests of one connection, told apart by serial:
// those answered, more than once, or after a later one. A serial stands
// for every 65535th request: an answer is taken for the first of them from
// the one after the latest answered on, if that one has been sent, else
// for the nearest one before.
class CSerialCheck {
public:
    explicit CSerialCheck(uint64_t requests) : m_seen(requests, 0) {}
    void answered(uint16_t serial, uint64_t sent)
    {
        const uint64_t ahead = (serial + kSerials - serialOf(m_next)) % kSerials;
        if (m_next + ahead < std::min<uint64_t>(sent, m_seen.size())) {
            m_seen[m_next + ahead] = 1;
            m_next += ahead + 1;
            ++m_distinct;
            return;
        }
        if (m_next + ahead < kSerials || m_seen[m_next + ahead - kSerials] != 0) {
            ++m_duplicates;
            return;
        }
        m_seen[m_next + ahead - kSerials] = 1;
        ++m_distinct;
        ++m_outOfOrder;
    }
    uint64_t distinct() const { return m_distinct; }
    uint64_t duplicates() const { return m_duplicates; }
    uint64_t outOfOrder() const { return m_outOfOrder; }

private:
    std::vector<uint8_t> m_seen;
    uint64_t m_next = 0;
    uint64_t m_distinct = 0;
    uint64_t m_duplicates = 0;
    uint64_t m_outOfOrder = 0;
};

// One flooding TCP connection: a writer that sends the requests of a block
// in turn (a number of them, or until stop; as fast as the socket takes
// them, or at a steady rate) and a reader that counts their answers and,
// with a number, checks their serials.
class CFlooder {
public:
    CFlooder(int fd, const std::vector<uint8_t>& block, SOperation op, uint64_t requests, double perSecond,
             const std::atomic<bool>& stop)
        : m_fd(fd), m_op(op), m_requests(requests), m_check(requests),
          m_writer([this, &block, perSecond, &stop] { write(block, perSecond, stop); }), m_reader([this] { read(); })
    {
    }
    ~CFlooder()
    {
        m_writer.join();
        ::shutdown(m_fd, SHUT_RDWR);
        m_reader.join();
        ::close(m_fd);
    }
    uint64_t sent() const { return m_sentBytes.load() / kRequestSize; }
    uint64_t answered() const { return m_answered.load(); }
    bool written() const { return m_written.load(); }
    const CSerialCheck& check() const { return m_check; }

private:
    void write(const std::vector<uint8_t>& block, double perSecond, const std::atomic<bool>& stop)
    {
        const uint64_t all = m_requests > 0 ? m_requests * kRequestSize : UINT64_MAX;
        const auto start = Clock::now();
        uint64_t sent = 0;
        while (!stop.load() && sent < all) {
            uint64_t allowed = all;
            if (perSecond > 0) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                allowed = std::min(all, static_cast<uint64_t>(elapsed * perSecond) * kRequestSize);
            }
            if (sent >= allowed) {
                std::this_thread::sleep_for(milliseconds(1));
                continue;
            }
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const size_t at = sent % block.size();
            const size_t n = static_cast<size_t>(std::min<uint64_t>(allowed - sent, block.size() - at));
            m_offeredBytes = sent + n;
            const ssize_t done = ::send(m_fd, block.data() + at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (done < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                break;
            }
            sent += done > 0 ? static_cast<uint64_t>(done) : 0;
            m_sentBytes = sent;
        }
        m_written = true;
    }
    void read()
    {
        loopback::CAnswerCutter cutter;
        uint8_t chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0 || !cutter.feed(chunk, static_cast<size_t>(n), [this](const loopback::SAnswer& a) {
                    if (answers(a, m_op)) {
                        if (m_requests > 0) {
                            m_check.answered(a.serial, m_offeredBytes.load() / kRequestSize);
                        }
                        ++m_answered;
                    }
                })) {
                return;
            }
        }
    }

    int m_fd;
    SOperation m_op;
    uint64_t m_requests;
    CSerialCheck m_check;
    std::atomic<uint64_t> m_sentBytes{0};
    // Sent, or handed to a send that has not returned: no answer can be to
    // a later request.
    std::atomic<uint64_t> m_offeredBytes{0};
    std::atomic<uint64_t> m_answered{0};
    std::atomic<bool> m_written{false};
    std::thread m_writer;
    std::thread m_reader;
};

// One datagram sender to the UDP port: a request after the other until
// stop, the answers that come back counted.
class CDatagramSender {
public:
    CDatagramSender(uint16_t port, const std::vector<uint8_t>& block, const std::atomic<bool>& stop)
        : m_thread([this, port, &block, &stop] { run(port, block, stop); })
    {
    }
    ~CDatagramSender() { m_thread.join(); }
    uint64_t sent() const { return m_sent.load(); }
    uint64_t answered() const { return m_answered.load(); }

private:
    void run(uint16_t port, const std::vector<uint8_t>& block, const std::atomic<bool>& stop)
    {
        const int fd = loopback::connectSocket(SOCK_DGRAM, port);
        if (fd < 0) {
            return;
        }
        uint8_t answer[65536];
        for (uint64_t i = 0; !stop.load(); ++i) {
            if (::send(fd, block.data() + (i % kSerials) * kRequestSize, kRequestSize, 0) > 0) {
                ++m_sent;
            }
            while (::recv(fd, answer, sizeof(answer), MSG_DONTWAIT) > 0) {
                ++m_answered;
            }
        }
        ::close(fd);
    }

    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_answered{0};
    std::thread m_thread;
};

// The refusals of a queue in the service's log: the counts of the lines
// that end an episode, and a warning for each episode that did not end (its
// count is not logged: the total is then a lower bound).
void refusals(benchmark::State& state, const std::string& name, const std::string& out, const std::string& warning,
              const std::string& ended)
{
    uint64_t total = 0;
    uint64_t endings = 0;
    const std::regex line("(\\d+) " + ended);
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        total += std::stoull((*it)[1]);
        ++endings;
    }
    const size_t warnings = CBenchService::count(out, warning);
    const uint64_t open = warnings > endings ? warnings - endings : 0;
    state.counters[name] = static_cast<double>(total + open);
    state.counters[name + "_open_episodes"] = static_cast<double>(open);
}

enum class EFlood { Datagrams, TcpRequests };

constexpr uint16_t kUdpPort = 9193;

struct SCase {
    EFlood flood = EFlood::TcpRequests;
    SOperation op = kSave;
    int senders = 4;
    // Requests of each connection, 0: until the time ends.
    int requests = 0;
    // Requests a second of each connection, 0: as fast as it takes them.
    double perSecond = 0;
    // The flood's time in seconds (BEXON_BENCH_FLOOD_SECONDS replaces it);
    // at a steady rate, the requests of that time.
    int forSeconds = 10;
    // With a number of requests (or a rate): SIGINT once half are answered.
    bool interruptMidway = false;
    // The desktop: its period and whether it sends requests besides the
    // heartbeat.
    milliseconds period = milliseconds(1000);
    bool requestsToo = true;
};

// Until every flooder has written all and its requests are answered, or
// no answer more came for 10 s; with midway, until half are answered.
void awaitAnswers(const std::vector<std::unique_ptr<CFlooder>>& flooders, uint64_t expected, bool midway)
{
    uint64_t last = 0;
    for (auto quiet = Clock::now(); Clock::now() - quiet < seconds(10);) {
        uint64_t answered = 0;
        bool written = true;
        for (const auto& f : flooders) {
            answered += f->answered();
            written = written && f->written();
        }
        if (midway ? answered * 2 >= expected : written && answered >= expected) {
            return;
        }
        if (answered != last || !written) {
            last = answered;
            quiet = Clock::now();
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
}

void BM_DesktopBeside(benchmark::State& state, const SCase& c)
{
    const int floodSeconds = envNumber("BEXON_BENCH_FLOOD_SECONDS", c.forSeconds);
    const auto requests = static_cast<uint64_t>(c.perSecond > 0   ? c.perSecond * floodSeconds
                                                : c.requests > 0 ? envNumber("BEXON_BENCH_FLOOD_REQUESTS", c.requests)
                                                                 : 0);
    const std::vector<uint8_t> block = serialBlock(c.op);
    for (auto _ : state) {
        CBenchService service(std::to_string(kUdpPort));
        if (!service.waitReady() || service.tcpPort() <= 0) {
            state.SkipWithError("service did not reach its second stage");
            break;
        }
        const auto port = static_cast<uint16_t>(service.tcpPort());
        const int fd = loopback::connectTo(port);
        if (fd < 0) {
            state.SkipWithError("cannot connect");
            break;
        }
        const long ready = residentKiB(service.pid(), "VmRSS:");
        CDesktop desktop(fd, c.period, c.requestsToo);
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<CFlooder>> flooders;
        std::vector<std::unique_ptr<CDatagramSender>> senders;
        for (int i = 0; i < c.senders; ++i) {
            if (c.flood == EFlood::Datagrams) {
                senders.push_back(std::make_unique<CDatagramSender>(kUdpPort, block, stop));
            } else if (const int f = loopback::connectTo(port); f >= 0) {
                flooders.push_back(std::make_unique<CFlooder>(f, block, c.op, requests, c.perSecond, stop));
            }
        }
        if (requests > 0) {
            awaitAnswers(flooders, requests * flooders.size(), c.interruptMidway);
        } else {
            std::this_thread::sleep_for(seconds(floodSeconds));
        }
        desktop.stop();
        const long peak = residentKiB(service.pid(), "VmHWM:");
        uint64_t sent = 0;
        uint64_t answered = 0;
        uint64_t distinct = 0;
        uint64_t duplicates = 0;
        uint64_t outOfOrder = 0;
        for (const auto& f : flooders) {
            sent += f->sent();
            answered += f->answered();
            distinct += f->check().distinct();
            duplicates += f->check().duplicates();
            outOfOrder += f->check().outOfOrder();
        }
        for (const auto& s : senders) {
            sent += s->sent();
            answered += s->answered();
        }
        double exitSeconds = 0;
        const int status = service.interruptAndWait(exitSeconds);
        stop = true;
        flooders.clear();
        senders.clear();
        const std::string out = service.output();
        state.SetIterationTime(exitSeconds);
        desktop.report(state);
        state.counters["flood_sent"] = static_cast<double>(sent);
        state.counters["flood_answered"] = static_cast<double>(answered);
        if (requests > 0 && !c.interruptMidway) {
            state.counters["flood_missing"] = static_cast<double>(sent - std::min(sent, distinct));
            state.counters["flood_duplicate"] = static_cast<double>(duplicates);
            state.counters["flood_out_of_order"] = static_cast<double>(outOfOrder);
        }
        refusals(state, "answers_refused", out, "frames refused until it drains, first:",
                 "frames refused since it was full");
        refusals(state, "requests_refused", out, "request frames of no TCP connection refused until it drains",
                 "request frames refused since it was full");
        // Datagrams refused past their sender's share, past the shares of all
        // senders together, or for a full answer window.
        refusals(state, "datagrams_refused_share", out, "its request frames refused until it drains",
                 "request frames refused since its share was full");
        refusals(state, "datagrams_refused_all", out, "their request frames refused until they drain",
                 "request frames refused since their shares were full");
        refusals(state, "datagrams_refused_window", out, "its datagrams refused until it has room",
                 "datagrams refused since it was full");
        state.counters["rss_ready_MiB"] = static_cast<double>(ready) / 1024.0;
        state.counters["rss_peak_above_ready_MiB"] = static_cast<double>(peak - ready) / 1024.0;
        state.counters["exit_s"] = exitSeconds;
        state.counters["exit_status"] = status;
    }
}

#define DESKTOP_CASE(name, ...)                                                                                       \
    BENCHMARK_CAPTURE(BM_DesktopBeside, name, SCase{__VA_ARGS__})                                                     \
        ->Iterations(1)                                                                                               \
        ->UseManualTime()                                                                                             \
        ->Unit(benchmark::kSecond)

DESKTOP_CASE(a_udp_saves, .flood = EFlood::Datagrams, .senders = 2, .forSeconds = 12);
DESKTOP_CASE(b_pack_burst, .op = kPackDelete, .requests = 20000);
DESKTOP_CASE(b_pack_burst_sigint, .op = kPackDelete, .requests = 20000, .interruptMidway = true);
DESKTOP_CASE(c_tcp_saves);
DESKTOP_CASE(d_pack_steady, .op = kPackDelete, .senders = 1, .perSecond = 5000, .forSeconds = 60);
DESKTOP_CASE(d_pack_steady_sigint, .op = kPackDelete, .senders = 1, .perSecond = 5000, .forSeconds = 60,
             .interruptMidway = true);

// Flood c beside a connection that only sends a heartbeat every 10 ms.
void BM_RequestFloodThenStop(benchmark::State& state)
{
    BM_DesktopBeside(state, SCase{.period = milliseconds(10), .requestsToo = false});
}
BENCHMARK(BM_RequestFloodThenStop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
