// The service process, started with its default data (the default wall),
// under a flood of requests, beside a desktop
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
//     second, for 60 s;
//   e_udp_new_ports: two processes sending (3,8,0) datagrams, each from a
//     new socket (a new source port) and as fast as they can, for 15 s;
//     e_udp_new_ports_1000: one such process at 1,000 a second for 20 s.
//     The desktop goes on 5 s after the flood before the SIGINT; its round
//     trips from then on are also reported apart (<kind>_after_...), as
//     are the answers the service logged meanwhile;
//   f_udp_many_senders: 2,500 datagram sockets sending (1,1,0) a round
//     after the other for 10 s, never reading;
//   g_two_pack_behind_saves: one TCP connection writing in one go the
//     first pack of a two-pack (3,8,0), 10,000 one-pack saves and the
//     second pack, reading all answers: the op_result of the two-pack
//     request's answer and the serials of the saves' answers (mode 2;
//     "_mode1" in transfer mode 1);
//   h_500_connections: 500 TCP connections, all connected first, each then
//     writing 20 saves at once and reading;
//   i_fin_after_pause: 20 TCP connections one after another, each flooding
//     (3,8,0) until the service takes no more of its bytes (none for 1 s,
//     10 s at the most), then half-closed without reading; after each a new
//     connection sends one save and its round trip is measured (probe_...);
//   h_500_connections_desktop_unawaited: h, the desktop sending its save
//     without awaiting its answer (told by serial);
//   h_500_connections_heartbeat_first: h, each connection sending a
//     heartbeat right before its saves;
//   j_backlog_beside_loops: one TCP connection writing 1,000 saves at once
//     and reading; 0.3 s later four connections, each keeping one save in
//     flight (the next sent once the last is answered), for 10 s: the
//     answers of each in those 10 s (backlog_answered_within, its share of
//     all in backlog_share_pct, loop_answers_...), the backlog's checked to
//     the end;
//   k_loops_20, k_loops_250: 20 (250) such connections for 20 s: the
//     answers per connection (least, median, most; loop_answers_served:
//     the connections answered at all);
//   l_churn: 300 new TCP connections a second, each sending one save and
//     left open unread, the oldest closed once more than 200 are open, for
//     12 s; 1 s in, a connection opened at the start (a heartbeat answered)
//     writes 200 saves at once: the time until all are answered, the
//     longest gap between them and their serials (known_...);
//   m_stale_pack_busy_connection: on one connection the first pack of a
//     two-pack (5,7,1), then an awaited (3,11,0) every 5 s for 40 s, then
//     the request afresh (both packs): the op_result of its answer (-2: the
//     stale pack was still pending); m_pack2_after_20s: the same for 20 s,
//     then only the second pack;
//   n_slow_reader_300k, n_slow_reader_1m: one TCP connection writing 200
//     receiving-card detections (1,5,0; with the default wall's 24 cards an
//     answer of some 14.6 KB) at once, then reading at a steady 300,000 (1,000,000) bytes a
//     second until all are answered, the connection ends or none more came
//     for 10 s: the answers, their serials, whether the service closed it
//     first and the time until the last answer (slow_...);
//   o_slow_reader_small_buffer: the same with a 64 KiB receive buffer (set
//     before the connect), 130 requests read at 200,000 bytes a second;
//   r_slow_reader_150k, r_slow_reader_50k: the same, 200 (40) requests read
//     at 150,000 (50,000) bytes a second; r_slow_reader_100k_small_buffer:
//     130 with a 64 KiB receive buffer read at 100,000 bytes a second;
//   s_reader_1m_bursts: the same, 200 requests read in bursts of 1,000,000
//     bytes as fast as they come, 15 s apart (a pause of the pace is no
//     silence);
//   s_reader_15k_pause_15s, s_reader_80k_pause_15s: the same, 200 requests,
//     a burst of 15,000 (80,000) bytes read, a pause of 15 s, then all as
//     fast as it comes (a reader that pauses is never closed);
//     s_reader_15k_bursts_15s, s_reader_80k_bursts_15s: 20 requests read
//     in bursts of 15,000 (80,000) bytes, 15 s apart;
//   t_slow_reader_4k, t_slow_reader_12k: the same, 20 requests read at
//     4,000 (12,000) bytes a second for 50 s at the most, one on each side
//     of what the service sees as taking bytes: with a default buffer the
//     reader's kernel takes again only once much of its buffer is free,
//     at 4,000 B/s later than the idle time (closed: "took no byte for
//     20 s", tcp_took_no_byte_closed_logged), at 12,000 B/s sooner (not
//     closed); the reader itself sees the reset only once it has read what
//     its buffer holds (slow_closed, and slow_closed_after_s from its
//     write);
//   u_burst_readers_1000: 1,000 TCP connections, all connected first, each
//     writing 40 (1,5,0) at once and then reading in bursts of 200,000
//     bytes as fast as they come, each followed by a pause of 25 s, for
//     80 s at the most: for those the service closed as idle, the seconds
//     from their kernel's last take to the close line (least, median,
//     most; bursts_close_after_take_...), those closed less than 20 s
//     after it (bursts_closed_before_idle), and the seconds from the last
//     take to the end their client saw (bursts_end_seen_after_take_...);
//   p_nonreaders_500: 500 TCP connections, all connected first, each then
//     writing 200 (1,5,0) at once and never reading; once all have written,
//     a connection writing 50 at once and reading them (beside_...). The
//     non-readers are watched for 60 s at the most: those the service closed
//     and the seconds from their write to the close (least, median, most;
//     nonreaders_...). A close counts once the client's poll sees the end
//     (FIN or reset, nothing read; closed_seen_by_client) or the kernel
//     lists the service's end of the connection as closed: a FIN queued
//     behind answers the client has not taken does not reach it. Once the
//     service's resident set passes 4 GiB the non-readers are closed and the
//     case ends (nonreaders_rss_stopped);
//   q_nonreaders_50, q_nonreaders_200: 50 (200) such connections, 64
//     requests each and none beside, watched for 70 s at the most.
//   t_nonreaders_1000_small_buffer, t_nonreaders_2000_small_buffer: 1,000
//     (2,000) such connections, each with a 4 KiB receive buffer (set before
//     the connect) and 100 requests; 10 s after their writes the
//     connection beside writes 50; watched for 80 s at the most. The
//     service's resident set and its sockets' send queues are read at every
//     look (nonreaders_rss_plus_send_queues_peak_MiB: their peak together
//     above the start), and the resident set 15 s after the last close
//     (nonreaders_rss_settled_above_start_MiB). The descriptor limit is
//     raised to its hard limit for the non-reader cases, the service's too.
//   t_pausing_reader_beside_1000_nonreaders: 1,000 such connections (4 KiB
//     receive buffers, 100 requests each), and 2 s after their writes the
//     connection beside writing 200 and reading as s_reader_15k_pause_15s;
//     t_bursting_reader_beside_1000_nonreaders: the same beside writing 20
//     and reading as s_reader_15k_bursts_15s (beside_answered of 20);
//   w_stream_40s, w_crowd_connecting, w_waves_200: readers among hosts
//     that never read arriving (CArrivals: a stream of 40 a second, a crowd
//     of 2,000 still connecting, waves of 200 every 5 s).
// BEXON_BENCH_FLOOD_SECONDS replaces the time of a, c, d, e and f. In a, c,
// e and f the SIGINT comes at the end of the time (e: 5 s later); b, d, g
// and h wait until every request is answered or its connection has ended
// (or none more came for 10 s), check the serials of the answers (missing,
// duplicate, out of order) and then stop the service; the "_sigint"
// variants of b and d send SIGINT once half the answers have come instead. BEXON_BENCH_FLOOD_REQUESTS
// replaces the requests of each connection of b and h.
// BM_RequestFloodThenStop is flood c beside a connection that only
// sends a heartbeat every 10 ms.
// Reported: the round trips of the desktop's requests by kind (median, 99th
// percentile, largest, lost; those sent in the flood's first 3 s also
// apart, <kind>_first3s_...), the requests sent and answered by the flood,
// with b, c, d and h the connections that did not connect within 10 s
// (flood_connect_failed; not in flood_connections) and the connects made
// afresh, not done within 50 ms (flood_connect_retried: a SYN dropped at
// the service's full listen queue goes again only 1 s later; one after the
// other, the 500 of h would take some 20 s, the first of them idle for the
// service's heartbeat time meanwhile), with b, d and h the
// requests sent and not answered when the bench stopped waiting, in three
// parts: flood_missing, lost by the service (a later one of the connection
// was answered, or the service closed the connection after its host took
// their bytes), flood_undelivered (the service closed the connection before
// its host took their bytes) and flood_gave_up (the connection still open),
// and flood_closed, the connections the service closed before all their
// requests were answered; the answers the output queues refused (summed
// from the service's "frames refused since it was full" lines; "queue full" warnings whose episode did
// not end count one each), the datagrams refused by share, by answer window
// or while the windows of all datagram senders are full,
// and the request frames the request queue refused
// (likewise), with e and f the datagrams the service logged as taken and
// as answered, the connections the service logged past its client limit
// and closed for sending nothing for the heartbeat time, those it logged
// dropped for not reading its answers (tcp_not_reading_dropped_logged) and
// closed for taking no byte for the idle time (tcp_took_no_byte_closed_logged),
// closed for holding the most while all hosts held more than their bound
// (tcp_all_hosts_bound_closed_logged),
// the held starts of frames it dropped as stale (tcp_rcv_overtime_logged) and
// the frames it failed to make (frames_failed_logged), the resident set
// at ready and its peak above ready (VmHWM), and the seconds from SIGINT to the exit and its status. A desktop request
// still awaited when the desktop stops is left out of the round trips; its
// kind (0 heartbeat, 1 detection, 2 save; -1 none) and its wait so far are
// open_kind and open_ms.
#include <benchmark/benchmark.h>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "LoopbackPeers.h"
#include "core/TestRegex.h"
#include "miravo/RequestFrames.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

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

// Round trips in ms and those lost, as <name>_sent, _lost, _p50_ms,
// _p99_ms and _max_ms.
void tripCounters(benchmark::State& state, const std::string& name, const std::vector<double>& trips, size_t lost)
{
    state.counters[name + "_sent"] = static_cast<double>(trips.size() + lost);
    state.counters[name + "_lost"] = static_cast<double>(lost);
    state.counters[name + "_p50_ms"] = percentile(trips, 0.5);
    state.counters[name + "_p99_ms"] = percentile(trips, 0.99);
    state.counters[name + "_max_ms"] = percentile(trips, 1.0);
}

struct SOperation {
    uint8_t main;
    uint8_t sub;
    uint8_t grand;
};
constexpr SOperation kDetect{1, 1, 0};
constexpr SOperation kSave{3, 8, 0};
constexpr SOperation kPackDelete{4, 3, 0};
// The receiving cards' detection: with the default wall an answer of some
// 14.6 KB.
constexpr SOperation kReceivers{1, 5, 0};

// Serials run 1 to 65535, then again.
constexpr uint64_t kSerials = 65535;
uint16_t serialOf(uint64_t index) { return static_cast<uint16_t>(index % kSerials + 1); }

// A one-pack request of 36 bytes (the pack's slice: field 1, "A").
std::vector<uint8_t> request(SOperation op, uint16_t serial, uint16_t mode = 2)
{
    return requestframes::bytes({op.main, op.sub, op.grand, serial, 1, 0, {0x0a, 0x01, 0x41}, mode});
}
constexpr size_t kRequestSize = 36;

bool answers(const loopback::SAnswer& a, SOperation op)
{
    return a.kind == 1 && a.ids[0] == op.main && a.ids[1] == op.sub && a.ids[2] == op.grand;
}

// The requests of every serial once (or of the first count), in order,
// back to back.
std::vector<uint8_t> serialBlock(SOperation op, uint64_t count = kSerials)
{
    std::vector<uint8_t> all;
    all.reserve(count * kRequestSize);
    for (uint64_t i = 0; i < count; ++i) {
        const std::vector<uint8_t> one = request(op, serialOf(i));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// A desktop connection: once a period a heartbeat, and with requests also a
// detection and a project save, each awaited before the next is sent (the
// saves, without awaitSaves, sent and their answers told by serial). The
// heartbeat answers carry nothing to tell them apart: they pay the
// heartbeats in the order sent.
class CDesktop {
public:
    enum EKind { kHeartbeat, kDetection, kProjectSave, kKinds };
    static constexpr const char* kNames[kKinds] = {"hb", "detect", "save"};
    static constexpr auto kTimeout = seconds(10);

    CDesktop(int fd, milliseconds period, bool requests, bool awaitSaves = true)
        : m_fd(fd), m_period(period), m_kinds(requests ? kKinds : 1), m_awaitSaves(awaitSaves),
          m_thread([this] { run(); })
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
    // Also the requests sent in the first 3 s from the flood's start apart
    // (<kind>_first3s_...) and, with a time after, those sent from then on
    // (<kind>_after_...).
    void report(benchmark::State& state, Clock::time_point floodStart,
                Clock::time_point after = Clock::time_point::max()) const
    {
        for (int k = 0; k < m_kinds; ++k) {
            const std::string name = kNames[k];
            tripCounters(state, name, m_trips[k], m_lostAt[k].size());
            window(state, k, name + "_first3s", floodStart, floodStart + seconds(3));
            if (after != Clock::time_point::max()) {
                window(state, k, name + "_after", after, after);
            }
        }
        state.counters["open_kind"] = m_openKind;
        state.counters["open_ms"] = m_openMs;
        if (!m_awaitSaves) {
            state.counters["save_open_unawaited"] = static_cast<double>(m_openSaves);
        }
    }

private:
    // The round trips of the requests sent from from on, before to (to ==
    // from: no end).
    void window(benchmark::State& state, int k, const std::string& name, Clock::time_point from,
                Clock::time_point to) const
    {
        const auto within = [from, to](Clock::time_point at) { return at >= from && (to == from || at < to); };
        std::vector<double> trips;
        for (size_t i = 0; i < m_trips[k].size(); ++i) {
            if (within(m_sentAt[k][i])) {
                trips.push_back(m_trips[k][i]);
            }
        }
        const auto lost = std::count_if(m_lostAt[k].begin(), m_lostAt[k].end(), within);
        tripCounters(state, name, trips, static_cast<size_t>(lost));
    }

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
                if (k == kProjectSave && !m_awaitSaves) {
                    m_unawaited[serial] = sentAt;
                    continue;
                }
                const uint64_t heartbeat = k == kHeartbeat ? ++m_heartbeatsSent : 0;
                const bool answered = await(
                    [&](const loopback::SAnswer& a) {
                        return k == kHeartbeat ? m_heartbeatsAnswered == heartbeat
                                               : answers(a, op) && a.serial == serial && a.last();
                    },
                    sentAt + kTimeout);
                if (answered) {
                    trip(k, sentAt);
                } else if (!m_stop) {
                    m_lostAt[k].push_back(sentAt);
                } else {
                    m_openKind = k;
                    m_openMs = std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count();
                }
            }
            await([](const loopback::SAnswer&) { return false; }, round + m_period);
        }
        for (const auto& open : m_unawaited) {
            if (Clock::now() - open.second >= kTimeout) {
                m_lostAt[kProjectSave].push_back(open.second);
            } else {
                ++m_openSaves;
            }
        }
    }

    void trip(int k, Clock::time_point sentAt)
    {
        m_trips[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count());
        m_sentAt[k].push_back(sentAt);
    }

    // Reads until done holds for a frame, the deadline passes or stop.
    template <typename F>
    bool await(F done, Clock::time_point deadline)
    {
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
                    settle(a);
                    found = found || done(a);
                })) {
                return false;
            }
        }
        return found;
    }

    // An answer to a save not awaited: its round trip, or lost once past
    // the time-out.
    void settle(const loopback::SAnswer& a)
    {
        const auto it = answers(a, kSave) && a.last() ? m_unawaited.find(a.serial) : m_unawaited.end();
        if (it == m_unawaited.end()) {
            return;
        }
        if (Clock::now() - it->second >= kTimeout) {
            m_lostAt[kProjectSave].push_back(it->second);
        } else {
            trip(kProjectSave, it->second);
        }
        m_unawaited.erase(it);
    }

    int m_fd;
    milliseconds m_period;
    int m_kinds;
    bool m_awaitSaves;
    std::atomic<bool> m_stop{false};
    loopback::CAnswerCutter m_cutter;
    uint64_t m_heartbeatsSent = 0;
    uint64_t m_heartbeatsAnswered = 0;
    std::vector<double> m_trips[kKinds];
    std::vector<Clock::time_point> m_sentAt[kKinds];
    std::vector<Clock::time_point> m_lostAt[kKinds];
    std::map<uint16_t, Clock::time_point> m_unawaited;
    size_t m_openSaves = 0;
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
    // Every request answered lies before this one.
    uint64_t through() const { return m_next; }

private:
    std::vector<uint8_t> m_seen;
    uint64_t m_next = 0;
    uint64_t m_distinct = 0;
    uint64_t m_duplicates = 0;
    uint64_t m_outOfOrder = 0;
};

// One flooding TCP connection: a writer that sends the requests of a block
// in turn (a number of them, or until stop; as fast as the socket takes
// them, or at a steady rate; with heartbeatFirst after a heartbeat) and a
// reader that counts their answers and, with a number, checks their
// serials.
class CFlooder {
public:
    // Its requests not answered when the bench stops waiting: undelivered
    // (the service closed the connection before its host took their bytes),
    // lost (a later one was answered, or the service closed the connection
    // after taking them) or given up (the connection still open).
    struct STally {
        uint64_t sent = 0;
        uint64_t answered = 0;
        uint64_t distinct = 0;
        uint64_t duplicates = 0;
        uint64_t outOfOrder = 0;
        uint64_t undelivered = 0;
        uint64_t lost = 0;
        uint64_t gaveUp = 0;
        bool closed = false;
    };

    CFlooder(int fd, const std::vector<uint8_t>& block, SOperation op, uint64_t requests, double perSecond,
             const std::atomic<bool>& stop, bool heartbeatFirst = false)
        : m_fd(fd), m_op(op), m_requests(requests), m_check(requests),
          m_writer([this, &block, perSecond, &stop, heartbeatFirst] {
              write(block, perSecond, stop, heartbeatFirst);
          }),
          m_reader([this] { read(); })
    {
    }
    ~CFlooder()
    {
        m_writer.join();
        m_closing = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_reader.join();
        ::close(m_fd);
    }
    uint64_t sent() const { return m_sentBytes.load() / kRequestSize; }
    uint64_t answered() const { return m_answered.load(); }
    bool written() const { return m_written.load(); }
    // All written, and every request answered or the connection ended.
    bool settled() const { return m_written.load() && (m_ended.load() || m_answered.load() >= m_requests); }
    STally tally()
    {
        std::lock_guard<std::mutex> lock(m_checkMutex);
        STally t;
        t.sent = sent();
        t.answered = answered();
        t.distinct = m_check.distinct();
        t.duplicates = m_check.duplicates();
        t.outOfOrder = m_check.outOfOrder();
        t.closed = m_ended.load();
        const uint64_t through = std::min(t.sent, m_check.through());
        const uint64_t tail = t.sent - through;
        if (t.closed) {
            // A reset empties the send queue: the count at the end then holds.
            const uint64_t queued = std::max(m_unackedAtEnd.load(), unacked());
            t.undelivered = std::min(tail, (queued + kRequestSize - 1) / kRequestSize);
        }
        t.lost = through - std::min(through, t.distinct) + (t.closed ? tail - t.undelivered : 0);
        t.gaveUp = t.closed ? 0 : tail;
        return t;
    }

private:
    // Bytes written and not acknowledged by the service's host.
    uint64_t unacked() const
    {
        int bytes = 0;
        return ::ioctl(m_fd, SIOCOUTQ, &bytes) == 0 && bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
    }
    void write(const std::vector<uint8_t>& block, double perSecond, const std::atomic<bool>& stop, bool heartbeatFirst)
    {
        constexpr ssize_t kBeat = sizeof(loopback::kHeartbeat);
        if (heartbeatFirst && ::send(m_fd, loopback::kHeartbeat, kBeat, MSG_NOSIGNAL) != kBeat) {
            m_written = true;
            return;
        }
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
                            std::lock_guard<std::mutex> lock(m_checkMutex);
                            m_check.answered(a.serial, m_offeredBytes.load() / kRequestSize);
                        }
                        ++m_answered;
                    }
                })) {
                if (!m_closing.load()) {
                    m_unackedAtEnd = unacked();
                    m_ended = true;
                }
                return;
            }
        }
    }

    int m_fd;
    SOperation m_op;
    uint64_t m_requests;
    std::mutex m_checkMutex;
    CSerialCheck m_check;
    std::atomic<uint64_t> m_sentBytes{0};
    // Sent, or handed to a send that has not returned: no answer can be to
    // a later request.
    std::atomic<uint64_t> m_offeredBytes{0};
    std::atomic<uint64_t> m_answered{0};
    std::atomic<bool> m_written{false};
    // The connection ended before the bench closed it, and the bytes not
    // acknowledged then.
    std::atomic<bool> m_ended{false};
    std::atomic<uint64_t> m_unackedAtEnd{0};
    std::atomic<bool> m_closing{false};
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

// The service's log of its UDP port: datagrams taken (summed from its
// once-a-second lines) and answers sent (sendto gave a length) and not sent.
struct SLoggedDatagrams {
    size_t received = 0;
    size_t answered = 0;
    size_t unsent = 0;

    explicit SLoggedDatagrams(const std::string& out)
        : unsent(CBenchService::count(out, "CUdpServer/sendDataToHost sendto res -"))
    {
        const std::regex line("CUdpServer/udpMessageReceived \\d+ \\(datagrams: (\\d+)\\)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
            received += std::stoull((*it)[1]);
        }
        const size_t all = CBenchService::count(out, "CUdpServer/sendDataToHost sendto res ");
        answered = all - std::min(all, unsent);
    }
    void report(benchmark::State& state) const
    {
        state.counters["udp_received_logged"] = static_cast<double>(received);
        state.counters["udp_answered_logged"] = static_cast<double>(answered);
        state.counters["udp_unsent_logged"] = static_cast<double>(unsent);
    }
};

// A flood that drives itself: run() returns once it is over (in bounded
// time), end() lets go of what it still holds once the service is
// interrupted, report() gives its counters.
class CFlood {
public:
    virtual ~CFlood() = default;
    virtual void run() = 0;
    virtual void end() {}
    virtual void report(benchmark::State& state, const std::string& out) const = 0;
};

// Datagram senders, a process each, every datagram from a socket of its
// own (so from a new source port), the socket closed right after: as fast
// as they can or at a steady rate, for a time. Their answers go to closed
// ports; the service's log tells what it answered.
class CNewPortSenders : public CFlood {
public:
    CNewPortSenders(uint16_t port, const std::vector<uint8_t>& block, int senders, double perSecond, int forSeconds)
        : m_forSeconds(forSeconds)
    {
        void* shared = ::mmap(nullptr, sizeof(SShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) {
            return;
        }
        m_shared = new (shared) SShared;
        const sockaddr_in to = loopback::address(port);
        for (int i = 0; i < senders; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                send(to, block, perSecond, seconds(forSeconds + 5));
                ::_exit(0);
            }
            if (pid > 0) {
                m_pids.push_back(pid);
            }
        }
        m_senders = m_pids.size();
    }
    ~CNewPortSenders() override
    {
        end();
        if (m_shared != nullptr) {
            ::munmap(m_shared, sizeof(SShared));
        }
    }
    void run() override
    {
        std::this_thread::sleep_for(seconds(m_forSeconds));
        end();
    }
    void end() override
    {
        if (m_shared != nullptr) {
            m_shared->stop = true;
        }
        for (const pid_t pid : m_pids) {
            ::waitpid(pid, nullptr, 0);
        }
        m_pids.clear();
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        state.counters["flood_senders"] = static_cast<double>(m_senders);
        state.counters["flood_sent"] = m_shared != nullptr ? static_cast<double>(m_shared->sent.load()) : 0;
        state.counters["flood_no_socket"] = m_shared != nullptr ? static_cast<double>(m_shared->noSocket.load()) : 0;
    }

private:
    struct SShared {
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> sent{0};
        std::atomic<uint64_t> noSocket{0};
    };

    // In the child: system calls only.
    void send(const sockaddr_in& to, const std::vector<uint8_t>& block, double perSecond, seconds most)
    {
        const auto start = Clock::now();
        for (uint64_t i = 0; !m_shared->stop.load() && Clock::now() - start < most;) {
            if (perSecond > 0 &&
                static_cast<double>(i) >= std::chrono::duration<double>(Clock::now() - start).count() * perSecond) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            if (fd < 0) {
                ++m_shared->noSocket;
                continue;
            }
            if (::sendto(fd, block.data() + (i % kSerials) * kRequestSize, kRequestSize, 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof(to)) > 0) {
                ++m_shared->sent;
            }
            ::close(fd);
            ++i;
        }
    }

    int m_forSeconds;
    size_t m_senders = 0;
    SShared* m_shared = nullptr;
    std::vector<pid_t> m_pids;
};

// The descriptor limit raised to its hard limit while it lives (a process
// started meanwhile inherits it).
class CFileLimit {
public:
    CFileLimit()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        rlimit raised = m_limit;
        raised.rlim_cur = raised.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
    ~CFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_limit); }
    CFileLimit(const CFileLimit&) = delete;
    CFileLimit& operator=(const CFileLimit&) = delete;

private:
    rlimit m_limit{};
};

// Many datagram senders, a socket each, all sending one request a round,
// rounds back to back for a time; none ever reads. The descriptor limit
// is raised to its hard limit meanwhile.
class CManySenders : public CFlood {
public:
    CManySenders(uint16_t port, const std::vector<uint8_t>& block, int senders, int forSeconds)
        : m_block(block), m_forSeconds(forSeconds), m_limit(std::in_place)
    {
        for (int i = 0; i < senders; ++i) {
            if (const int fd = loopback::connectSocket(SOCK_DGRAM, port); fd >= 0) {
                m_fds.push_back(fd);
            }
        }
        m_senders = m_fds.size();
    }
    ~CManySenders() override { end(); }
    void run() override
    {
        const auto start = Clock::now();
        while (Clock::now() - start < seconds(m_forSeconds)) {
            const uint8_t* frame = m_block.data() + (m_rounds % kSerials) * kRequestSize;
            for (const int fd : m_fds) {
                if (::send(fd, frame, kRequestSize, MSG_DONTWAIT) > 0) {
                    ++m_sent;
                } else {
                    ++m_unsent;
                }
            }
            ++m_rounds;
        }
    }
    void end() override
    {
        for (const int fd : m_fds) {
            ::close(fd);
        }
        m_fds.clear();
        m_limit.reset();
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        state.counters["flood_senders"] = static_cast<double>(m_senders);
        state.counters["flood_rounds"] = static_cast<double>(m_rounds);
        state.counters["flood_sent"] = static_cast<double>(m_sent);
        state.counters["flood_unsent"] = static_cast<double>(m_unsent);
    }

private:
    const std::vector<uint8_t>& m_block;
    int m_forSeconds;
    std::optional<CFileLimit> m_limit;
    std::vector<int> m_fds;
    size_t m_senders = 0;
    uint64_t m_rounds = 0;
    uint64_t m_sent = 0;
    uint64_t m_unsent = 0;
};

// A steady read rate in bytes a second, from the first call of room() on.
class CReadPace {
public:
    // A steady rate, or (burst bytes given) bursts of that many bytes read
    // as fast as they come, each followed by a pause; after that many pauses
    // (0: no end) all as fast as it comes.
    explicit CReadPace(double bytesPerSecond, uint64_t burstBytes = 0, seconds pause = seconds(0), int pauses = 0)
        : m_rate(bytesPerSecond), m_burst(burstBytes), m_pause(pause), m_pausesLeft(pauses > 0 ? pauses : -1)
    {
    }
    // The bytes that may be read now, up to most; 0 below a piece of 4 KiB
    // (or most), so that reads are not a few bytes each.
    size_t room(size_t most)
    {
        const auto now = Clock::now();
        if (m_burst > 0 && m_pausesLeft == 0) {
            return most;
        }
        if (m_burst > 0) {
            if (m_inBurst >= m_burst) {
                if (m_pauseUntil == Clock::time_point()) {
                    m_pauseUntil = now + m_pause;
                }
                if (now < m_pauseUntil) {
                    return 0;
                }
                m_inBurst = 0;
                m_pauseUntil = Clock::time_point();
                if (m_pausesLeft > 0) {
                    --m_pausesLeft;
                }
            }
            return static_cast<size_t>(std::min<uint64_t>(most, m_burst - m_inBurst));
        }
        if (m_start == Clock::time_point()) {
            m_start = now;
        }
        const double due = std::chrono::duration<double>(now - m_start).count() * m_rate;
        const auto allowed = static_cast<uint64_t>(std::max(0.0, due - static_cast<double>(m_taken)));
        return allowed >= std::min<uint64_t>(4096, most) ? static_cast<size_t>(std::min<uint64_t>(allowed, most)) : 0;
    }
    void took(size_t bytes)
    {
        m_taken += bytes;
        m_inBurst += bytes;
    }

private:
    double m_rate;
    uint64_t m_burst;
    seconds m_pause;
    int m_pausesLeft;
    Clock::time_point m_start{};
    uint64_t m_taken = 0;
    uint64_t m_inBurst = 0;
    Clock::time_point m_pauseUntil{};
};

// Writes the stream on the connection while reading what comes back (with
// a pace, no faster than it allows), each frame handed to onAnswer, until
// done() holds, the connection ends, or for 10 s nothing was taken and
// nothing came (the pace holding back is no silence). Whether done() held.
// The cutter holds what came of a frame not yet whole.
template <typename F, typename D>
bool exchange(int fd, const std::vector<uint8_t>& stream, F&& onAnswer, D&& done, loopback::CAnswerCutter& cutter,
              CReadPace* pace = nullptr, Clock::time_point* firstByte = nullptr)
{
    uint8_t chunk[65536];
    size_t sent = 0;
    auto moved = Clock::now();
    while (!done() && Clock::now() - moved < seconds(10)) {
        const size_t room = pace != nullptr ? pace->room(sizeof(chunk)) : sizeof(chunk);
        if (room == 0) {
            moved = Clock::now();
        }
        const auto events = static_cast<short>((room > 0 ? POLLIN : 0) | (sent < stream.size() ? POLLOUT : 0));
        if (events == 0) {
            std::this_thread::sleep_for(milliseconds(1));
            continue;
        }
        pollfd p{fd, events, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        if ((p.revents & POLLOUT) != 0) {
            const ssize_t n = ::send(fd, stream.data() + sent, stream.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                moved = Clock::now();
            }
        }
        if (room > 0 && (p.revents & ~POLLOUT) != 0) {
            const ssize_t n = ::recv(fd, chunk, room, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                break;
            }
            if (n > 0) {
                moved = Clock::now();
                if (firstByte != nullptr && *firstByte == Clock::time_point()) {
                    *firstByte = moved;
                }
                if (pace != nullptr) {
                    pace->took(static_cast<size_t>(n));
                }
                if (!cutter.feed(chunk, static_cast<size_t>(n), onAnswer)) {
                    break;
                }
            }
        }
    }
    return done();
}

template <typename F, typename D>
bool exchange(int fd, const std::vector<uint8_t>& stream, F&& onAnswer, D&& done)
{
    loopback::CAnswerCutter cutter;
    return exchange(fd, stream, onAnswer, done, cutter);
}

// The op_result of a sync answer; -99 when it does not parse.
int opResult(const loopback::SAnswer& a)
{
    ResponseFrame::CSyncResponse sync;
    if (a.length < 19 || !sync.ParseFromArray(a.frame + 18, static_cast<int>(a.length) - 19)) {
        return -99;
    }
    return sync.op_result();
}

// Connections made one after the other, a connect not done within 50 ms
// made afresh (connectAfresh): those made, those not made within 10 s and
// the connects made afresh.
struct SConnections {
    std::vector<int> fds;
    uint64_t failed = 0;
    uint64_t retried = 0;

    // As <name>_connect_failed and _connect_retried.
    void report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name + "_connect_failed"] = static_cast<double>(failed);
        state.counters[name + "_connect_retried"] = static_cast<double>(retried);
    }
};

SConnections connectAll(uint16_t port, int count, int receiveBuffer = 0)
{
    SConnections made;
    for (int i = 0; i < count; ++i) {
        if (const int fd = loopback::connectAfresh(port, milliseconds(50), seconds(10), made.retried, receiveBuffer);
            fd >= 0) {
            made.fds.push_back(fd);
        } else {
            ++made.failed;
        }
    }
    return made;
}

// The local port of a connection.
uint16_t ownPort(int fd)
{
    sockaddr_in own{};
    socklen_t length = sizeof(own);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length);
    return ntohs(own.sin_port);
}

// Writes the first requests of a block at once; whether all were written.
bool writeRequests(int fd, const std::vector<uint8_t>& block, size_t requests)
{
    const size_t bytes = requests * kRequestSize;
    return ::send(fd, block.data(), bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes);
}

// A poll of each host's connection for its end.
template <typename Host>
std::vector<pollfd> hangUpPolls(const std::vector<Host>& hosts)
{
    std::vector<pollfd> polls;
    polls.reserve(hosts.size());
    for (const Host& h : hosts) {
        polls.push_back({h.fd, POLLRDHUP, 0});
    }
    return polls;
}

// Closes the connections of hosts still open.
template <typename Host>
void closeHosts(std::vector<Host>& hosts)
{
    for (Host& h : hosts) {
        if (h.fd >= 0) {
            ::close(h.fd);
            h.fd = -1;
        }
    }
}

// One connection writing in one go the first pack of a two-pack save,
// the one-pack saves (serials 1 on) and then its second pack, in one
// transfer mode, and reading every answer.
class CTwoPackBehindSaves : public CFlood {
public:
    static constexpr uint16_t kTwoPackSerial = 40000;

    CTwoPackBehindSaves(uint16_t port, uint16_t mode, int saves)
        : m_fd(loopback::connectTo(port)), m_mode(mode), m_saves(static_cast<uint64_t>(saves)), m_check(m_saves)
    {
        // Its message, field 1 = "ABCD", cut in two.
        const auto pack = [mode](uint16_t index, std::vector<uint8_t> slice) {
            return requestframes::bytes(
                {kSave.main, kSave.sub, kSave.grand, kTwoPackSerial, 2, index, std::move(slice), mode});
        };
        const std::vector<uint8_t> first = pack(0, {0x0a, 0x04, 0x41});
        m_stream.insert(m_stream.end(), first.begin(), first.end());
        for (uint64_t i = 0; i < m_saves; ++i) {
            const std::vector<uint8_t> one = request(kSave, serialOf(i), mode);
            m_stream.insert(m_stream.end(), one.begin(), one.end());
        }
        const std::vector<uint8_t> second = pack(1, {0x42, 0x43, 0x44});
        m_stream.insert(m_stream.end(), second.begin(), second.end());
    }
    ~CTwoPackBehindSaves() override { end(); }
    void run() override
    {
        if (m_fd < 0) {
            return;
        }
        exchange(
            m_fd, m_stream,
            [this](const loopback::SAnswer& a) {
                if (!answers(a, kSave)) {
                    return;
                }
                if (a.serial == kTwoPackSerial) {
                    m_twoPackResults.push_back(opResult(a));
                } else {
                    m_check.answered(a.serial, m_saves);
                    m_saveResults[opResult(a) == 1 ? 1 : 0]++;
                }
            },
            [this] { return m_check.distinct() >= m_saves && m_twoPackResults.size() >= (m_mode == 1 ? 2u : 1u); });
    }
    void end() override
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    void report(benchmark::State& state, const std::string& out) const override
    {
        // Requests the worker dropped while their packs were still coming:
        // none came for a while, or too many were pending.
        state.counters["pending_dropped_idle"] = static_cast<double>(CBenchService::count(out, "/dropIdle request"));
        state.counters["pending_dropped_full"] =
            static_cast<double>(CBenchService::count(out, "/dropIdlest request"));
        // The last answer to the two-pack request is its result; in mode 1
        // an acknowledgement of the first pack comes before.
        state.counters["twopack_answers"] = static_cast<double>(m_twoPackResults.size());
        state.counters["twopack_op_result"] = m_twoPackResults.empty() ? -100 : m_twoPackResults.back();
        state.counters["twopack_first_op_result"] = m_twoPackResults.empty() ? -100 : m_twoPackResults.front();
        state.counters["flood_sent"] = static_cast<double>(m_saves);
        state.counters["flood_answered"] = static_cast<double>(m_saveResults[0] + m_saveResults[1]);
        state.counters["flood_answered_not_1"] = static_cast<double>(m_saveResults[0]);
        state.counters["flood_missing"] = static_cast<double>(m_saves - std::min(m_saves, m_check.distinct()));
        state.counters["flood_duplicate"] = static_cast<double>(m_check.duplicates());
        state.counters["flood_out_of_order"] = static_cast<double>(m_check.outOfOrder());
    }

private:
    int m_fd;
    uint16_t m_mode;
    uint64_t m_saves;
    CSerialCheck m_check;
    std::vector<uint8_t> m_stream;
    std::vector<int> m_twoPackResults;
    uint64_t m_saveResults[2] = {};
};

// Connections one after another, each flooding saves until the service
// stops taking its bytes (nothing taken for 1 s, 10 s at the most) and
// then half-closed (FIN) without reading; after each, a new connection
// sends one save and its round trip is measured (10 s: lost). The
// half-closed ones stay open until the end.
class CFinAfterPause : public CFlood {
public:
    static constexpr auto kStill = seconds(1);
    static constexpr auto kMost = seconds(10);

    CFinAfterPause(uint16_t port, const std::vector<uint8_t>& block, int connections)
        : m_port(port), m_block(block), m_connections(connections)
    {
    }
    ~CFinAfterPause() override { end(); }
    void run() override
    {
        for (int i = 0; i < m_connections; ++i) {
            const int fd = loopback::connectTo(m_port);
            if (fd < 0) {
                continue;
            }
            m_fds.push_back(fd);
            flood(fd);
            ::shutdown(fd, SHUT_WR);
            probe(static_cast<uint16_t>(i + 1));
        }
    }
    void end() override
    {
        for (const int fd : m_fds) {
            ::close(fd);
        }
        m_fds.clear();
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        state.counters["flood_connections"] = static_cast<double>(m_pauseSeconds.size() + m_neverPaused);
        state.counters["flood_paused"] = static_cast<double>(m_pauseSeconds.size());
        state.counters["flood_never_paused"] = static_cast<double>(m_neverPaused);
        state.counters["flood_sent"] = static_cast<double>(m_sentBytes / kRequestSize);
        state.counters["flood_pause_p50_s"] = percentile(m_pauseSeconds, 0.5);
        state.counters["flood_pause_max_s"] = percentile(m_pauseSeconds, 1.0);
        tripCounters(state, "probe", m_probeTrips, m_probeLost);
    }

private:
    void flood(int fd)
    {
        int small = 16384;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        const auto start = Clock::now();
        auto taken = start;
        uint64_t sent = 0;
        while (Clock::now() - start < kMost) {
            if (Clock::now() - taken >= kStill) {
                m_pauseSeconds.push_back(std::chrono::duration<double>(taken - start).count());
                m_sentBytes += sent;
                return;
            }
            const size_t at = sent % m_block.size();
            const ssize_t n = ::send(fd, m_block.data() + at, m_block.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<uint64_t>(n);
                taken = Clock::now();
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                break;
            } else {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
            }
        }
        m_sentBytes += sent;
        ++m_neverPaused;
    }
    void probe(uint16_t serial)
    {
        const auto start = Clock::now();
        const int fd = loopback::connectTo(m_port);
        bool found = false;
        if (fd >= 0) {
            exchange(
                fd, request(kSave, serial),
                [&](const loopback::SAnswer& a) { found = found || (answers(a, kSave) && a.serial == serial); },
                [&] { return found || Clock::now() - start >= CDesktop::kTimeout; });
            ::close(fd);
        }
        if (found) {
            m_probeTrips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else {
            ++m_probeLost;
        }
    }

    uint16_t m_port;
    const std::vector<uint8_t>& m_block;
    int m_connections;
    std::vector<int> m_fds;
    std::vector<double> m_pauseSeconds;
    size_t m_neverPaused = 0;
    uint64_t m_sentBytes = 0;
    std::vector<double> m_probeTrips;
    size_t m_probeLost = 0;
};

// Answers per connection as <name>_min, _median, _max and
// _min_median_ratio, and the connections answered at all (_served).
void spread(benchmark::State& state, const std::string& name, const std::vector<double>& counts)
{
    const double median = percentile(counts, 0.5);
    state.counters[name + "_served"] =
        static_cast<double>(std::count_if(counts.begin(), counts.end(), [](double n) { return n > 0; }));
    state.counters[name + "_min"] = percentile(counts, 0.0);
    state.counters[name + "_median"] = median;
    state.counters[name + "_max"] = percentile(counts, 1.0);
    state.counters[name + "_min_median_ratio"] = median > 0 ? percentile(counts, 0.0) / median : -1;
}

// Whether the connection is still open, only nothing came.
bool quiet(int fd)
{
    uint8_t byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

size_t countWithin(const std::vector<Clock::time_point>& times, Clock::time_point from, Clock::time_point to)
{
    return static_cast<size_t>(
        std::count_if(times.begin(), times.end(), [&](Clock::time_point at) { return at >= from && at < to; }));
}

// A connection keeping one save in flight: the next sent as soon as the
// last is answered, until stop or the connection ends. The times of the
// answers, once joined.
class CLoop {
public:
    CLoop(int fd, const std::atomic<bool>& stop) : m_fd(fd), m_thread([this, &stop] { run(stop); }) {}
    ~CLoop()
    {
        join();
        ::close(m_fd);
    }
    void join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    const std::vector<Clock::time_point>& answeredAt() const { return m_answeredAt; }

private:
    void run(const std::atomic<bool>& stop)
    {
        loopback::CAnswerCutter cutter;
        for (uint64_t i = 0; !stop.load(); ++i) {
            const uint16_t serial = serialOf(i);
            bool found = false;
            std::vector<uint8_t> frame = request(kSave, serial);
            const auto onAnswer = [&](const loopback::SAnswer& a) {
                found = found || (answers(a, kSave) && a.serial == serial);
            };
            while (!exchange(m_fd, frame, onAnswer, [&] { return found || stop.load(); }, cutter)) {
                if (!quiet(m_fd)) {
                    return;
                }
                frame.clear();
            }
            if (found) {
                m_answeredAt.push_back(Clock::now());
            }
        }
    }

    int m_fd;
    std::vector<Clock::time_point> m_answeredAt;
    std::thread m_thread;
};

// Connections keeping a save in flight each (CLoop), all connected first,
// for a time from then (from on): the answers of each within it.
std::vector<double> loopAnswers(uint16_t port, int connections, int forSeconds, Clock::time_point& from)
{
    std::vector<int> fds;
    for (int i = 0; i < connections; ++i) {
        if (const int fd = loopback::connectTo(port); fd >= 0) {
            fds.push_back(fd);
        }
    }
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<CLoop>> loops;
    from = Clock::now();
    for (const int fd : fds) {
        loops.push_back(std::make_unique<CLoop>(fd, stop));
    }
    const auto to = from + seconds(forSeconds);
    std::this_thread::sleep_until(to);
    stop = true;
    std::vector<double> answers;
    for (const auto& loop : loops) {
        loop->join();
        answers.push_back(static_cast<double>(countWithin(loop->answeredAt(), from, to)));
    }
    return answers;
}

class CLoops : public CFlood {
public:
    CLoops(uint16_t port, int connections, int forSeconds)
        : m_port(port), m_connections(connections), m_for(forSeconds)
    {
    }
    void run() override
    {
        Clock::time_point from;
        m_answers = loopAnswers(m_port, m_connections, m_for, from);
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        state.counters["flood_connections"] = static_cast<double>(m_answers.size());
        spread(state, "loop_answers", m_answers);
    }

private:
    uint16_t m_port;
    int m_connections;
    int m_for;
    std::vector<double> m_answers;
};

// One connection writing a number of requests (saves, or of another
// operation) at once and reading, as fast as it can or at a steady rate in
// bytes a second, until all are answered, the connection ends, none more
// came for 10 s (while hold is set, silence does not end it) or the watch
// time (if any) from the write has passed; once joined, the time of the
// write, those of the answers (of one in several frames, its last) and
// their serials checked.
class CBurst {
public:
    CBurst(int fd, uint64_t count, const std::atomic<bool>* hold = nullptr, SOperation op = kSave,
           double readPerSecond = 0, uint64_t burstBytes = 0, seconds burstPause = seconds(0),
           seconds watch = seconds(0), int pauses = 0)
        : m_fd(fd), m_op(op), m_count(count), m_check(count), m_hold(hold), m_readPerSecond(readPerSecond),
          m_burstBytes(burstBytes), m_burstPause(burstPause), m_pauses(pauses), m_watch(watch),
          m_writtenAt(Clock::now()),
          m_thread([this] { run(); })
    {
    }
    ~CBurst()
    {
        join();
        ::close(m_fd);
    }
    void join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // As <name>_answered, _missing, _duplicate, _out_of_order, _all_answered_ms
    // (-1: not all), _first_answer_ms and _first_byte_ms (from the write to
    // the first answer, to its first byte; -1: none), _max_wait_ms,
    // _max_gap_ms (between answers, from the write on), _closed (the
    // connection ended before all were answered) and _closed_after_s (when
    // it was seen to end, from the write; -1: not).
    void report(benchmark::State& state, const std::string& name) const
    {
        double gap = 0;
        for (size_t i = 0; i < m_answeredAt.size(); ++i) {
            gap = std::max(gap, ms(m_answeredAt[i] - (i == 0 ? m_writtenAt : m_answeredAt[i - 1])));
        }
        const double last = m_answeredAt.empty() ? -1 : ms(m_answeredAt.back() - m_writtenAt);
        state.counters[name + "_answered"] = static_cast<double>(m_answeredAt.size());
        state.counters[name + "_missing"] = static_cast<double>(m_count - std::min(m_count, m_check.distinct()));
        state.counters[name + "_duplicate"] = static_cast<double>(m_check.duplicates());
        state.counters[name + "_out_of_order"] = static_cast<double>(m_check.outOfOrder());
        state.counters[name + "_all_answered_ms"] = m_check.distinct() >= m_count ? last : -1;
        state.counters[name + "_first_answer_ms"] = firstAnswerMs();
        state.counters[name + "_first_byte_ms"] = firstByteMs();
        state.counters[name + "_max_wait_ms"] = last;
        state.counters[name + "_max_gap_ms"] = gap;
        state.counters[name + "_closed"] = m_closed ? 1 : 0;
        state.counters[name + "_closed_after_s"] =
            m_closed ? std::chrono::duration<double>(m_closedAt - m_writtenAt).count() : -1;
    }
    const std::vector<Clock::time_point>& answeredAt() const { return m_answeredAt; }
    // Every request answered, none twice nor out of order.
    bool allInOrder() const
    {
        return m_check.distinct() >= m_count && m_check.duplicates() == 0 && m_check.outOfOrder() == 0;
    }
    bool closed() const { return m_closed; }
    uint64_t outOfOrder() const { return m_check.outOfOrder(); }
    Clock::time_point writtenAt() const { return m_writtenAt; }
    // From the write to the first answer; -1: none came.
    double firstAnswerMs() const { return m_answeredAt.empty() ? -1 : ms(m_answeredAt.front() - m_writtenAt); }
    // From the write to the first byte of an answer, which a slow reader
    // reads long before the answer's last; -1: none came.
    double firstByteMs() const
    {
        return m_firstByteAt == Clock::time_point() ? -1 : ms(m_firstByteAt - m_writtenAt);
    }
    // The longest wait between two answers, not counting the first.
    double longestGapAfterFirstMs() const
    {
        double gap = 0;
        for (size_t i = 1; i < m_answeredAt.size(); ++i) {
            gap = std::max(gap, ms(m_answeredAt[i] - m_answeredAt[i - 1]));
        }
        return gap;
    }

private:
    static double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    void run()
    {
        loopback::CAnswerCutter cutter;
        CReadPace pace(m_readPerSecond, m_burstBytes, m_burstPause, m_pauses);
        std::vector<uint8_t> stream = serialBlock(m_op, m_count);
        const auto onAnswer = [this](const loopback::SAnswer& a) {
            if (answers(a, m_op) && a.last()) {
                m_check.answered(a.serial, m_count);
                m_answeredAt.push_back(Clock::now());
            }
        };
        const auto done = [this] {
            return m_check.distinct() >= m_count || (m_watch > seconds(0) && Clock::now() - m_writtenAt >= m_watch);
        };
        // Silence from before hold ended does not count.
        for (bool held = true; held && quiet(m_fd); stream.clear()) {
            held = m_hold != nullptr && m_hold->load();
            if (exchange(m_fd, stream, onAnswer, done, cutter,
                         m_readPerSecond > 0 || m_burstBytes > 0 ? &pace : nullptr, &m_firstByteAt)) {
                return;
            }
        }
        m_closed = !quiet(m_fd);
        m_closedAt = Clock::now();
    }

    int m_fd;
    SOperation m_op;
    uint64_t m_count;
    CSerialCheck m_check;
    const std::atomic<bool>* m_hold;
    double m_readPerSecond;
    uint64_t m_burstBytes;
    seconds m_burstPause;
    int m_pauses;
    seconds m_watch;
    bool m_closed = false;
    Clock::time_point m_closedAt{};
    Clock::time_point m_writtenAt;
    Clock::time_point m_firstByteAt{};
    std::vector<Clock::time_point> m_answeredAt;
    std::thread m_thread;
};

// A connection writing a backlog of saves at once and reading; 0.3 s
// later closed-loop connections (loopAnswers) for a time. The answers of
// each within that time, and the backlog's checked to the end.
class CBacklogBesideLoops : public CFlood {
public:
    CBacklogBesideLoops(uint16_t port, int backlog, int connections, int forSeconds)
        : m_port(port), m_backlog(static_cast<uint64_t>(backlog)), m_connections(connections), m_for(forSeconds)
    {
    }
    void run() override
    {
        const int fd = loopback::connectTo(m_port);
        if (fd < 0) {
            return;
        }
        std::atomic<bool> hold{true};
        m_burst = std::make_unique<CBurst>(fd, m_backlog, &hold);
        std::this_thread::sleep_for(milliseconds(300));
        Clock::time_point from;
        m_loopAnswers = loopAnswers(m_port, m_connections, m_for, from);
        hold = false;
        m_burst->join();
        m_backlogWithin = countWithin(m_burst->answeredAt(), from, from + seconds(m_for));
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        if (!m_burst) {
            return;
        }
        double all = static_cast<double>(m_backlogWithin);
        for (const double n : m_loopAnswers) {
            all += n;
        }
        state.counters["backlog_answered_within"] = static_cast<double>(m_backlogWithin);
        state.counters["backlog_share_pct"] = all > 0 ? 100.0 * static_cast<double>(m_backlogWithin) / all : -1;
        m_burst->report(state, "backlog");
        spread(state, "loop_answers", m_loopAnswers);
    }

private:
    uint16_t m_port;
    uint64_t m_backlog;
    int m_connections;
    int m_for;
    std::unique_ptr<CBurst> m_burst;
    size_t m_backlogWithin = 0;
    std::vector<double> m_loopAnswers;
};

// New connections at a steady rate, each sending one save and staying open
// unread, the oldest closed once more than a number are open; 1 s in, a
// connection opened at the start (a heartbeat answered) writes a burst of
// saves at once (CBurst).
class CChurn : public CFlood {
public:
    static constexpr double kPerSecond = 300;
    static constexpr size_t kMostOpen = 200;

    CChurn(uint16_t port, int burst, int forSeconds)
        : m_port(port), m_burstSaves(static_cast<uint64_t>(burst)), m_for(forSeconds)
    {
    }
    ~CChurn() override { end(); }
    void run() override
    {
        const int known = loopback::connectTo(m_port);
        if (known < 0) {
            return;
        }
        bool beat = false;
        exchange(
            known, std::vector<uint8_t>(loopback::kHeartbeat, loopback::kHeartbeat + 8),
            [&](const loopback::SAnswer& a) { beat = beat || a.heartbeat; }, [&] { return beat; });
        std::atomic<bool> hold{true};
        const auto start = Clock::now();
        for (auto now = start; now - start < seconds(m_for); now = Clock::now()) {
            if (!m_burst && now - start >= seconds(1)) {
                m_burst = std::make_unique<CBurst>(known, m_burstSaves, &hold);
            }
            if (static_cast<double>(m_opened + m_unopened) >=
                std::chrono::duration<double>(now - start).count() * kPerSecond) {
                std::this_thread::sleep_for(milliseconds(1));
                continue;
            }
            const int fd = loopback::connectTo(m_port);
            if (fd < 0) {
                ++m_unopened;
                continue;
            }
            const std::vector<uint8_t> one = request(kSave, serialOf(m_opened++));
            ::send(fd, one.data(), one.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            m_open.push_back(fd);
            if (m_open.size() > kMostOpen) {
                closeOldest();
            }
        }
        hold = false;
        if (m_burst) {
            m_burst->join();
        } else {
            ::close(known);
        }
    }
    void end() override
    {
        while (!m_open.empty()) {
            closeOldest();
        }
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        state.counters["churn_opened"] = static_cast<double>(m_opened);
        state.counters["churn_unopened"] = static_cast<double>(m_unopened);
        state.counters["churn_answered_before_close"] = static_cast<double>(m_answeredBeforeClose);
        if (m_burst) {
            m_burst->report(state, "known");
        }
    }

private:
    // Counts the save's answer if it came, then closes.
    void closeOldest()
    {
        const int fd = m_open.front();
        m_open.pop_front();
        loopback::CAnswerCutter cutter;
        uint8_t chunk[4096];
        bool answered = false;
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT)) > 0;) {
            cutter.feed(chunk, static_cast<size_t>(n),
                        [&](const loopback::SAnswer& a) { answered = answered || answers(a, kSave); });
        }
        m_answeredBeforeClose += answered ? 1 : 0;
        ::close(fd);
    }

    uint16_t m_port;
    uint64_t m_burstSaves;
    int m_for;
    std::deque<int> m_open;
    uint64_t m_opened = 0;
    uint64_t m_unopened = 0;
    uint64_t m_answeredBeforeClose = 0;
    std::unique_ptr<CBurst> m_burst;
};

// On one connection the first pack of a two-pack request, then for a time
// one awaited (3,11,0) every 5 s, then the second pack alone, or with
// resend the request afresh (both packs): the op_result of its answer.
class CStalePack : public CFlood {
public:
    static constexpr uint16_t kTwoPackSerial = 40000;
    static constexpr SOperation kTwoPack{5, 7, 1};
    static constexpr SOperation kUnknown{3, 11, 0};

    CStalePack(uint16_t port, int forSeconds, bool resend) : m_port(port), m_for(forSeconds), m_resend(resend) {}
    void run() override
    {
        const int fd = loopback::connectTo(m_port);
        if (fd < 0) {
            return;
        }
        const std::vector<requestframes::SPack> packs = requestframes::twoPackRequest(kTwoPackSerial);
        const std::vector<uint8_t> first = requestframes::bytes(packs[0]);
        const std::vector<uint8_t> second = requestframes::bytes(packs[1]);
        loopback::CAnswerCutter cutter;
        const auto start = Clock::now();
        ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
        for (int at = 0; at < m_for; at += 5) {
            std::this_thread::sleep_until(start + seconds(at));
            const auto serial = static_cast<uint16_t>(++m_busySent);
            bool found = false;
            exchange(
                fd, request(kUnknown, serial),
                [&](const loopback::SAnswer& a) { found = found || (answers(a, kUnknown) && a.serial == serial); },
                [&] { return found; }, cutter);
            m_busyAnswered += found ? 1 : 0;
        }
        std::this_thread::sleep_until(start + seconds(m_for));
        std::vector<uint8_t> last = m_resend ? first : std::vector<uint8_t>();
        last.insert(last.end(), second.begin(), second.end());
        exchange(
            fd, last,
            [&](const loopback::SAnswer& a) {
                if (answers(a, kTwoPack) && a.serial == kTwoPackSerial && a.last()) {
                    m_result = opResult(a);
                }
            },
            [&] { return m_result != -100; }, cutter);
        ::close(fd);
    }
    void report(benchmark::State& state, const std::string& out) const override
    {
        state.counters["busy_sent"] = m_busySent;
        state.counters["busy_answered"] = m_busyAnswered;
        state.counters["twopack_op_result"] = m_result;
        state.counters["pending_dropped_idle"] = static_cast<double>(CBenchService::count(out, "/dropIdle request"));
    }

private:
    uint16_t m_port;
    int m_for;
    bool m_resend;
    int m_busySent = 0;
    int m_busyAnswered = 0;
    int m_result = -100;
};

// One connection writing a number of requests at once, with a receive
// buffer of its own size when one is given, and reading their answers at
// a steady rate (CBurst), for the watch time at the most when one is given.
class CSlowReader : public CFlood {
public:
    CSlowReader(uint16_t port, SOperation op, int requests, double readPerSecond, int receiveBuffer,
                uint64_t burstBytes, seconds burstPause, seconds watch, int pauses)
        : m_port(port), m_op(op), m_requests(static_cast<uint64_t>(requests)), m_readPerSecond(readPerSecond),
          m_receiveBuffer(receiveBuffer), m_burstBytes(burstBytes), m_burstPause(burstPause), m_watch(watch),
          m_pauses(pauses)
    {
    }
    void run() override
    {
        const int fd = loopback::connectTo(m_port, m_receiveBuffer);
        if (fd < 0) {
            return;
        }
        m_burst = std::make_unique<CBurst>(fd, m_requests, nullptr, m_op, m_readPerSecond, m_burstBytes, m_burstPause,
                                           m_watch, m_pauses);
        m_burst->join();
    }
    void report(benchmark::State& state, const std::string&) const override
    {
        state.counters["slow_requests"] = static_cast<double>(m_requests);
        if (m_burst) {
            m_burst->report(state, "slow");
        }
    }

private:
    uint16_t m_port;
    SOperation m_op;
    uint64_t m_requests;
    double m_readPerSecond;
    int m_receiveBuffer;
    uint64_t m_burstBytes;
    seconds m_burstPause;
    seconds m_watch;
    int m_pauses;
    std::unique_ptr<CBurst> m_burst;
};

// The service's ends of its connections on port as the kernel lists them
// (/proc/net/tcp), by the peer's port: whether one is still open
// (established, or closed by the peer only); and the bytes in their send
// queues together (tx_queue: sent and not acknowledged by the host).
struct SServiceEnds {
    std::map<uint16_t, bool> open;
    uint64_t sendQueued = 0;
};

SServiceEnds serviceEnds(uint16_t port)
{
    SServiceEnds ends;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        unsigned local = 0;
        unsigned remote = 0;
        unsigned st = 0;
        unsigned long tx = 0;
        if (std::sscanf(line.c_str(), " %*u: %*x:%x %*x:%x %x %lx", &local, &remote, &st, &tx) == 4 &&
            local == port) {
            bool& open = ends.open[static_cast<uint16_t>(remote)];
            open = open || st == 0x01 || st == 0x08;
            ends.sendQueued += st == 0x0A ? 0 : tx;
        }
    }
    return ends;
}

double wallSeconds(std::chrono::system_clock::time_point at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// The wall-clock seconds of each idle close line, by the peer's port.
std::map<uint16_t, double> idleCloseLines(const std::string& out)
{
    std::map<uint16_t, double> lines;
    size_t start = 0;
    for (size_t at = out.find("took no byte for"); at != std::string::npos;
         at = out.find("took no byte for", at + 1)) {
        start = out.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        std::tm when{};
        int ms = 0;
        unsigned port = 0;
        const size_t portAt = out.find(" port: ", start);
        if (std::sscanf(out.c_str() + start, "[%d-%d-%d %d:%d:%d.%d]", &when.tm_year, &when.tm_mon,
                        &when.tm_mday, &when.tm_hour, &when.tm_min, &when.tm_sec, &ms) != 7 ||
            portAt == std::string::npos || portAt > at || std::sscanf(out.c_str() + portAt, " port: %u", &port) != 1) {
            continue;
        }
        when.tm_year -= 1900;
        when.tm_mon -= 1;
        when.tm_isdst = -1;
        lines[static_cast<uint16_t>(port)] = static_cast<double>(std::mktime(&when)) + ms / 1000.0;
    }
    return lines;
}

// The client kernel's last take of a connection, in wall-clock seconds:
// now less the time since it last received bytes (TCP_INFO); 0 when unknown.
double lastTakeOf(int fd, double wallNow)
{
    tcp_info info{};
    socklen_t length = sizeof(info);
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return 0;
    }
    return wallNow - static_cast<double>(info.tcpi_last_data_recv) / 1000.0;
}

// Connections, all connected first (with a receive buffer of a size, set
// before the connect, when one is given), each then writing a number of
// requests at once and never reading; once all have written (or a time
// after their writes), with a number of its own, a connection writing that
// many at once and reading them (CBurst). The non-readers are watched until
// the service has closed them all, for a time at the most, or until its
// resident set passes kMostRssKiB (then they are closed at once). One
// counts as closed once its client sees the end (FIN or reset, by poll,
// nothing read) or the kernel lists the service's end as closed: the
// service's FIN waits behind the answers the client has not taken, and may
// never reach it. At every look the service's resident set and the send
// queues of its sockets are read: their peak together above the resident
// set at the start (nonreaders_rss_plus_send_queues_peak_MiB), and each
// one's peak. With a settle time, once all are closed the resident set is
// read that many seconds later (nonreaders_rss_settled_above_start_MiB).
class CNonReaders : public CFlood {
public:
    static constexpr long kMostRssKiB = 4L << 20;
    static constexpr auto kTick = milliseconds(100);

    struct SShape {
        int connections = 0;
        int requests = 0;
        int receiveBuffer = 0;
        int besideRequests = 0;
        int besideAfterSeconds = 0;
        int forSeconds = 0;
        int settleSeconds = 0;
        // The reader beside reads in bursts of that many bytes (0: all as it
        // comes), each followed by a pause, that many pauses.
        uint64_t besideBurstBytes = 0;
        int besidePauseSeconds = 0;
        int besidePauses = 0;
    };

    CNonReaders(uint16_t port, pid_t service, const std::vector<uint8_t>& block, SOperation op, const SShape& shape)
        : m_port(port), m_service(service), m_block(block), m_op(op), m_shape(shape),
          m_requests(static_cast<size_t>(shape.requests)), m_beside(static_cast<uint64_t>(shape.besideRequests)),
          m_startKiB(residentKiB(service, "VmRSS:"))
    {
    }
    ~CNonReaders() override { end(); }
    // Called once all have written.
    void afterWrites(std::function<void()> then) { m_afterWrites = std::move(then); }
    void run() override
    {
        m_connects = connectAll(m_port, m_shape.connections, m_shape.receiveBuffer);
        for (const int fd : m_connects.fds) {
            m_hosts.push_back({fd, ownPort(fd)});
        }
        for (SHost& h : m_hosts) {
            h.writtenAt = Clock::now();
            h.written = writeRequests(h.fd, m_block, m_requests);
        }
        if (m_afterWrites) {
            m_afterWrites();
        }
        if (m_shape.besideAfterSeconds == 0) {
            startBeside();
        }
        watch();
        if (m_burst) {
            m_burst->join();
        }
        settle();
    }
    void end() override { closeHosts(m_hosts); }
    void report(benchmark::State& state, const std::string& out) const override
    {
        // Each idle close line set against its host's last take.
        const std::map<uint16_t, double> lines = idleCloseLines(out);
        std::vector<double> afterTake;
        for (const SHost& h : m_hosts) {
            const auto it = lines.find(h.port);
            if (it != lines.end() && h.lastTake > 0) {
                afterTake.push_back(it->second - h.lastTake);
            }
        }
        state.counters["nonreaders_idle_closed_logged"] = static_cast<double>(afterTake.size());
        state.counters["nonreaders_idle_close_after_take_min_s"] = percentile(afterTake, 0.0);
        state.counters["nonreaders_idle_close_after_take_max_s"] = percentile(afterTake, 1.0);
        state.counters["nonreaders_idle_close_after_take_over_21s"] = static_cast<double>(
            std::count_if(afterTake.begin(), afterTake.end(), [](double s) { return s > 21.0; }));
        state.counters["nonreaders_idle_close_after_take_over_21_5s"] = static_cast<double>(
            std::count_if(afterTake.begin(), afterTake.end(), [](double s) { return s > 21.5; }));
        std::vector<double> closeSeconds;
        size_t seen = 0;
        size_t written = 0;
        for (const SHost& h : m_hosts) {
            written += h.written ? 1 : 0;
            if (h.closedAt != Clock::time_point()) {
                closeSeconds.push_back(std::chrono::duration<double>(h.closedAt - h.writtenAt).count());
                seen += h.seenByClient ? 1 : 0;
            }
        }
        constexpr double kMiB = 1024.0 * 1024.0;
        state.counters["nonreaders_connections"] = static_cast<double>(m_hosts.size());
        state.counters["nonreaders_written"] = static_cast<double>(written);
        m_connects.report(state, "nonreaders");
        state.counters["nonreaders_closed"] = static_cast<double>(closeSeconds.size());
        state.counters["nonreaders_closed_seen_by_client"] = static_cast<double>(seen);
        state.counters["nonreaders_close_min_s"] = percentile(closeSeconds, 0.0);
        state.counters["nonreaders_close_median_s"] = percentile(closeSeconds, 0.5);
        state.counters["nonreaders_close_max_s"] = percentile(closeSeconds, 1.0);
        state.counters["nonreaders_watched_s"] = m_watchedSeconds;
        state.counters["nonreaders_rss_end_MiB"] = static_cast<double>(m_rssEndKiB) / 1024.0;
        state.counters["nonreaders_rss_stopped"] = m_rssStopped ? 1 : 0;
        state.counters["nonreaders_rss_plus_send_queues_peak_MiB"] = m_peakTogether / kMiB;
        state.counters["nonreaders_rss_peak_above_start_MiB"] = static_cast<double>(m_peakRssKiB - m_startKiB) / 1024.0;
        state.counters["nonreaders_send_queues_peak_MiB"] = static_cast<double>(m_peakQueued) / kMiB;
        if (m_shape.settleSeconds > 0) {
            state.counters["nonreaders_rss_settled_above_start_MiB"] =
                m_settledKiB > 0 ? static_cast<double>(m_settledKiB - m_startKiB) / 1024.0 : -1;
        }
        if (m_burst) {
            m_burst->report(state, "beside");
        }
    }

private:
    struct SHost {
        int fd = -1;
        uint16_t port = 0;
        Clock::time_point writtenAt{};
        bool written = false;
        Clock::time_point closedAt{};
        bool seenByClient = false;
        // Wall-clock seconds of its kernel's last take.
        double lastTake = 0;
    };

    void startBeside()
    {
        if (m_beside > 0 && !m_burst) {
            if (const int fd = loopback::connectTo(m_port); fd >= 0) {
                m_burst = std::make_unique<CBurst>(fd, m_beside, nullptr, m_op, 0, m_shape.besideBurstBytes,
                                                   seconds(m_shape.besidePauseSeconds), seconds(0),
                                                   m_shape.besidePauses);
            }
        }
    }

    void watch()
    {
        const auto start = Clock::now();
        std::vector<pollfd> polls = hangUpPolls(m_hosts);
        size_t open = m_hosts.size();
        // Until all are closed and the reader beside has come (its time
        // counts from the writes).
        while ((open > 0 || (m_beside > 0 && !m_burst)) && Clock::now() - start < seconds(m_shape.forSeconds)) {
            if (m_shape.besideAfterSeconds > 0 && Clock::now() - start >= seconds(m_shape.besideAfterSeconds)) {
                startBeside();
            }
            m_rssEndKiB = residentKiB(m_service, "VmRSS:");
            if (m_rssEndKiB > kMostRssKiB) {
                m_rssStopped = true;
                end();
                break;
            }
            ::poll(polls.data(), polls.size(), 0);
            const SServiceEnds ends = serviceEnds(m_port);
            m_peakRssKiB = std::max(m_peakRssKiB, m_rssEndKiB);
            m_peakQueued = std::max(m_peakQueued, ends.sendQueued);
            m_peakTogether = std::max(m_peakTogether, static_cast<double>(m_rssEndKiB - m_startKiB) * 1024.0 +
                                                          static_cast<double>(ends.sendQueued));
            const auto now = Clock::now();
            const double wall = wallSeconds(std::chrono::system_clock::now());
            for (size_t i = 0; i < m_hosts.size(); ++i) {
                SHost& h = m_hosts[i];
                if (h.closedAt != Clock::time_point()) {
                    continue;
                }
                h.lastTake = std::max(h.lastTake, lastTakeOf(h.fd, wall));
                h.seenByClient = (polls[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
                const auto it = ends.open.find(h.port);
                if (h.seenByClient || it == ends.open.end() || !it->second) {
                    h.closedAt = now;
                    polls[i].fd = -1;
                    --open;
                }
            }
            if (open == 0 && m_allClosedAt == Clock::time_point()) {
                m_allClosedAt = now;
            }
            std::this_thread::sleep_for(kTick);
        }
        m_watchedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The resident set the settle time after the last close.
    void settle()
    {
        if (m_shape.settleSeconds == 0 || m_allClosedAt == Clock::time_point() || m_rssStopped) {
            return;
        }
        std::this_thread::sleep_until(m_allClosedAt + seconds(m_shape.settleSeconds));
        m_settledKiB = residentKiB(m_service, "VmRSS:");
    }

    uint16_t m_port;
    pid_t m_service;
    const std::vector<uint8_t>& m_block;
    SOperation m_op;
    SShape m_shape;
    size_t m_requests;
    uint64_t m_beside;
    long m_startKiB;
    std::vector<SHost> m_hosts;
    SConnections m_connects;
    double m_watchedSeconds = 0;
    long m_rssEndKiB = 0;
    bool m_rssStopped = false;
    long m_peakRssKiB = 0;
    uint64_t m_peakQueued = 0;
    double m_peakTogether = 0;
    Clock::time_point m_allClosedAt{};
    long m_settledKiB = 0;
    std::unique_ptr<CBurst> m_burst;
    std::function<void()> m_afterWrites;
};

// Readers beside non-readers (CNonReaders, 4 KiB receive buffers, 100
// requests each; none: the readers alone), started once the non-readers
// have written, each writing its requests at once and reading them: 20 at
// 50,000 B/s (slow_), 10 in bursts of 1,000,000 bytes 15 s apart (bursty_),
// 20 as fast as the answers come (fast_; alone: fastReaders of them, or
// paced_ at readPerSecond), and
// one connected last at 50,000 B/s (last_). A reader waits however long
// the non-readers are watched. For each kind: the readers that got every
// answer in order (<kind>_all_in_order), those the service closed
// (<kind>_closed), the answers out of order, the seconds from the
// start to the last answer of any of them (<kind>_done_max_s), the
// slowest first answer from a reader's write (<kind>_first_answer_max_ms),
// the readers whose first answer took more than 1 s or never came
// (<kind>_first_answer_over_1s), the same for the first byte of an answer
// (<kind>_first_byte_...: at 50,000 B/s an answer of 14.6 KB takes 0.3 s
// to read), and the longest wait between two answers
// after the first (<kind>_gap_after_first_max_ms). The service's resident set and its
// sockets' send queues together, at their peak above the start, read
// every 100 ms until all readers are done (readers_rss_plus_send_queues_peak_MiB).
class CReadersBeside : public CFlood {
public:
    CReadersBeside(uint16_t port, pid_t service, const std::vector<uint8_t>& block, SOperation op, int nonReaders,
                   int fastReaders, int requests, int forSeconds, double alonePerSecond = 0)
        : m_port(port), m_service(service), m_op(op), m_fastReaders(fastReaders), m_requests(requests),
          m_alonePerSecond(alonePerSecond)
    {
        if (nonReaders > 0) {
            m_nonReaders = std::make_unique<CNonReaders>(
                port, service, block, op, CNonReaders::SShape{nonReaders, 100, 4096, 0, 0, forSeconds, 0});
        }
    }
    void run() override
    {
        const long startKiB = residentKiB(m_service, "VmRSS:");
        std::atomic<bool> done{false};
        std::thread sampler([&] {
            while (!done) {
                const long rss = residentKiB(m_service, "VmRSS:");
                m_peak = std::max(m_peak, static_cast<double>(rss - startKiB) * 1024.0 +
                                              static_cast<double>(serviceEnds(m_port).sendQueued));
                std::this_thread::sleep_for(milliseconds(100));
            }
        });
        const auto start = Clock::now();
        if (m_nonReaders) {
            m_nonReaders->afterWrites([this] { startReaders(); });
            m_nonReaders->run();
        } else {
            startReaders();
        }
        m_waiting = false;
        for (SKind& k : m_kinds) {
            for (auto& r : k.readers) {
                r->join();
                if (!r->answeredAt().empty()) {
                    k.doneMax =
                        std::max(k.doneMax, std::chrono::duration<double>(r->answeredAt().back() - start).count());
                }
            }
        }
        done = true;
        sampler.join();
    }
    void end() override
    {
        if (m_nonReaders) {
            m_nonReaders->end();
        }
    }
    void report(benchmark::State& state, const std::string& out) const override
    {
        if (m_nonReaders) {
            m_nonReaders->report(state, out);
        }
        for (const SKind& k : m_kinds) {
            size_t inOrder = 0;
            size_t closed = 0;
            uint64_t outOfOrder = 0;
            double firstMax = 0;
            size_t firstLate = 0;
            double gapMax = 0;
            double frameMax = 0;
            size_t frameLate = 0;
            for (const auto& r : k.readers) {
                const double frame = r->firstByteMs();
                frameLate += frame < 0 || frame > 1000 ? 1 : 0;
                frameMax = frame < 0 || frameMax < 0 ? -1 : std::max(frameMax, frame);
                inOrder += r->allInOrder() ? 1 : 0;
                closed += r->closed() ? 1 : 0;
                outOfOrder += r->outOfOrder();
                const double first = r->firstAnswerMs();
                firstLate += first < 0 || first > 1000 ? 1 : 0;
                firstMax = first < 0 || firstMax < 0 ? -1 : std::max(firstMax, first);
                gapMax = std::max(gapMax, r->longestGapAfterFirstMs());
            }
            state.counters[k.name + "_first_answer_max_ms"] = firstMax;
            state.counters[k.name + "_first_answer_over_1s"] = static_cast<double>(firstLate);
            state.counters[k.name + "_first_byte_max_ms"] = frameMax;
            state.counters[k.name + "_first_byte_over_1s"] = static_cast<double>(frameLate);
            state.counters[k.name + "_gap_after_first_max_ms"] = gapMax;
            state.counters[k.name + "_readers"] = static_cast<double>(k.readers.size());
            state.counters[k.name + "_all_in_order"] = static_cast<double>(inOrder);
            state.counters[k.name + "_closed"] = static_cast<double>(closed);
            state.counters[k.name + "_out_of_order"] = static_cast<double>(outOfOrder);
            state.counters[k.name + "_done_max_s"] = k.doneMax;
        }
        state.counters["readers_rss_plus_send_queues_peak_MiB"] = m_peak / (1024.0 * 1024.0);
    }

private:
    struct SKind {
        std::string name;
        std::vector<std::unique_ptr<CBurst>> readers;
        double doneMax = 0;
    };

    void add(const std::string& name, int count, int requests, double perSecond, uint64_t burst = 0,
             seconds pause = seconds(0))
    {
        SKind& kind = m_kinds.emplace_back(SKind{name, {}, 0});
        for (int i = 0; i < count; ++i) {
            if (const int fd = loopback::connectTo(m_port); fd >= 0) {
                kind.readers.push_back(std::make_unique<CBurst>(fd, static_cast<uint64_t>(requests), &m_waiting, m_op,
                                                                perSecond, burst, pause));
            }
        }
    }
    void startReaders()
    {
        if (m_fastReaders > 0) {
            add(m_alonePerSecond > 0 ? "paced" : "fast", m_fastReaders, m_requests, m_alonePerSecond);
            return;
        }
        add("slow", 20, m_requests, 50e3);
        add("bursty", 10, m_requests, 0, 1000000, seconds(15));
        add("fast", 20, m_requests, 0);
        add("last", 1, 2 * m_requests, 50e3);
    }

    uint16_t m_port;
    pid_t m_service;
    SOperation m_op;
    int m_fastReaders;
    int m_requests;
    double m_alonePerSecond;
    std::unique_ptr<CNonReaders> m_nonReaders;
    std::vector<SKind> m_kinds;
    std::atomic<bool> m_waiting{true};
    double m_peak = 0;
};

// Hosts that never read arriving while readers connect. Each non-reader
// (a 4 KiB receive buffer) writes 100 requests at its connect and never
// reads; each reader writes 20 and reads all as fast as it comes. The
// arrivals, one a shape:
//   Stream: 40 non-readers a second for 10 s; readers 5 before the stream
//     (at its start, before any non-reader), one each second into it (1 to
//     9 s) and 5 after it (at 11 s);
//   Crowd: 2,000 non-readers connecting one after the other as fast as the
//     service accepts them; 50 readers at 2 s, while the crowd still
//     connects;
//   Waves: waves of 200 non-readers every 5 s for 30 s (at 0, 5, ... 25 s);
//     a reader every second from 0.5 s to 30.5 s.
// Reported for each group of readers (arrive_<group>_...): the readers,
// the slowest first answer from its write (-1: one had none) and when, from
// the start, that reader wrote, those later than 1 s or than their promise
// or with none, those the service closed, those with every answer in
// order; and the non-readers connected and closed. A reader whose first answer came later than its
// promise (arrive_<group>_promised_ms) or never fails the case: new
// readers take their first answers from the allowance, which is never more
// than a window below 0 and gets a window back in 2 x 20 s x 64 KiB /
// reserve (the reserve half of BEXON_TCP_ALL_HOSTS_MAX_BYTES: 0.625 s at
// 8 MiB), a look comes every 100 ms, and readers that write at one moment
// take their turns an answer each 10 ms (the look after a served frame);
// the last window of room is theirs. The promise is that, and at least 1 s.
class CArrivals : public CFlood {
public:
    enum class EShape { Stream, Crowd, Waves };

    CArrivals(uint16_t port, const std::vector<uint8_t>& block, SOperation op, EShape shape)
        : m_port(port), m_block(block), m_op(op), m_shape(shape)
    {
    }
    ~CArrivals() override { end(); }
    void run() override
    {
        std::vector<double> crowdAt;
        std::vector<std::pair<double, std::string>> readersAt;
        switch (m_shape) {
        case EShape::Stream:
            for (int i = 0; i < 400; ++i) {
                crowdAt.push_back(0.1 + i / 40.0);
            }
            for (int i = 0; i < 5; ++i) {
                readersAt.emplace_back(0, "before");
                readersAt.emplace_back(11.1, "after");
            }
            for (int s = 1; s <= 9; ++s) {
                readersAt.emplace_back(s + 0.05, "into");
            }
            break;
        case EShape::Crowd:
            crowdAt.assign(2000, 0);
            readersAt.assign(50, {2, "readers"});
            break;
        case EShape::Waves:
            for (int wave = 0; wave < 6; ++wave) {
                crowdAt.insert(crowdAt.end(), 200, wave * 5.0);
            }
            for (int s = 0; s <= 30; ++s) {
                readersAt.emplace_back(s + 0.5, "readers");
            }
            break;
        }
        const auto start = Clock::now();
        m_start = start;
        const auto at = [start](double s) {
            return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        };
        std::thread crowd([&] {
            uint64_t retried = 0;
            for (const double s : crowdAt) {
                std::this_thread::sleep_until(at(s));
                const int fd = loopback::connectAfresh(m_port, milliseconds(50), seconds(10), retried, 4096);
                if (fd >= 0 && writeRequests(fd, m_block, 100)) {
                    m_hosts.push_back({fd});
                } else if (fd >= 0) {
                    ::close(fd);
                }
            }
        });
        std::map<double, size_t> atOnce;
        for (const auto& [s, group] : readersAt) {
            std::this_thread::sleep_until(at(s));
            SGroup* g = nullptr;
            for (SGroup& known : m_groups) {
                g = known.name == group ? &known : g;
            }
            if (g == nullptr) {
                g = &m_groups.emplace_back(SGroup{group, {}, 0});
            }
            g->together = std::max(g->together, ++atOnce[s]);
            if (const int fd = loopback::connectTo(m_port); fd >= 0) {
                g->readers.push_back(
                    std::make_unique<CBurst>(fd, 20, nullptr, m_op, 0, 0, seconds(0), seconds(kWatchSeconds)));
            }
        }
        crowd.join();
        for (SGroup& g : m_groups) {
            for (auto& r : g.readers) {
                r->join();
            }
        }
        // The non-readers the service closed meanwhile.
        for (SHost& h : m_hosts) {
            pollfd p{h.fd, POLLRDHUP, 0};
            m_closed += ::poll(&p, 1, 0) == 1 ? 1 : 0;
        }
    }
    void end() override { closeHosts(m_hosts); }
    void report(benchmark::State& state, const std::string&) const override
    {
        std::string failed;
        for (const SGroup& g : m_groups) {
            double firstMax = 0;
            double slowestWrittenS = 0;
            size_t late = 0;
            size_t closed = 0;
            size_t inOrder = 0;
            const double promised = promisedMs(g.together);
            size_t overSecond = 0;
            for (const auto& r : g.readers) {
                const double first = r->firstAnswerMs();
                late += first < 0 || first > promised ? 1 : 0;
                overSecond += first < 0 || first > 1000 ? 1 : 0;
                if (firstMax >= 0 && (first < 0 || first > firstMax)) {
                    slowestWrittenS = std::chrono::duration<double>(r->writtenAt() - m_start).count();
                }
                firstMax = first < 0 || firstMax < 0 ? -1 : std::max(firstMax, first);
                closed += r->closed() ? 1 : 0;
                inOrder += r->allInOrder() ? 1 : 0;
            }
            const std::string name = "arrive_" + g.name;
            state.counters[name + "_readers"] = static_cast<double>(g.readers.size());
            state.counters[name + "_first_answer_max_ms"] = firstMax;
            state.counters[name + "_slowest_written_s"] = slowestWrittenS;
            state.counters[name + "_first_answer_over_1s"] = static_cast<double>(overSecond);
            state.counters[name + "_first_answer_over_promise"] = static_cast<double>(late);
            state.counters[name + "_promised_ms"] = promised;
            if (late > 0) {
                char line[200];
                std::snprintf(line, sizeof(line),
                              "%s: %zu of %zu readers without a first answer within %.0f ms (slowest %.0f ms, "
                              "written at %.1f s); ",
                              g.name.c_str(), late, g.readers.size(), promised, firstMax, slowestWrittenS);
                failed += line;
            }
            state.counters[name + "_closed"] = static_cast<double>(closed);
            state.counters[name + "_all_in_order"] = static_cast<double>(inOrder);
        }
        state.counters["arrive_nonreaders"] = static_cast<double>(m_hosts.size());
        state.counters["arrive_nonreaders_closed"] = static_cast<double>(m_closed);
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
        }
    }

private:
    // A reader stops waiting for its answers this long after its write.
    static constexpr int kWatchSeconds = 70;
    struct SHost {
        int fd = -1;
    };
    struct SGroup {
        std::string name;
        std::vector<std::unique_ptr<CBurst>> readers;
        // The most readers of it that write at one moment.
        size_t together = 0;
    };

    // The latest first answer promised to a reader (see the class).
    static double promisedMs(size_t together)
    {
        const double reserve = envNumber("BEXON_TCP_ALL_HOSTS_MAX_BYTES", 48 << 20) / 2.0;
        const double refillMs = 2 * 20e3 * 65536 / reserve;
        return std::max(1000.0, refillMs + 100 + 10.0 * static_cast<double>(together > 0 ? together - 1 : 0));
    }

    uint16_t m_port;
    std::vector<uint8_t> m_block;
    SOperation m_op;
    EShape m_shape;
    std::vector<SHost> m_hosts;
    std::deque<SGroup> m_groups;
    size_t m_closed = 0;
    Clock::time_point m_start{};
};

// Connections, all connected first, each writing a number of requests at
// once and then reading in bursts: a burst of that many bytes as fast as
// they come, then a pause, again and again, for a time at the most. When
// each one's kernel last took bytes (TCP_INFO's last data received, looked
// at every few milliseconds) is set against the service's idle close of
// it: the time of its close line (found by its port; the log's times are
// in milliseconds) and the time its client saw the end.
class CBurstReaders : public CFlood {
public:
    static constexpr auto kTick = milliseconds(5);

    CBurstReaders(uint16_t port, const std::vector<uint8_t>& block, int connections, int requests,
                  uint64_t burstBytes, seconds pause, int forSeconds)
        : m_port(port), m_block(block), m_connections(connections), m_requests(static_cast<size_t>(requests)),
          m_burstBytes(burstBytes), m_pause(pause), m_for(forSeconds)
    {
    }
    ~CBurstReaders() override { end(); }
    void run() override
    {
        m_connects = connectAll(m_port, m_connections);
        for (const int fd : m_connects.fds) {
            m_hosts.push_back({fd, ownPort(fd)});
        }
        for (SHost& h : m_hosts) {
            h.ended = !writeRequests(h.fd, m_block, m_requests);
        }
        watch();
    }
    void end() override { closeHosts(m_hosts); }
    void report(benchmark::State& state, const std::string& out) const override
    {
        const std::map<uint16_t, double> closeLines = idleCloseLines(out);
        std::vector<double> lineAfterTake;
        std::vector<double> seenAfterTake;
        size_t early = 0;
        size_t seen = 0;
        for (const SHost& h : m_hosts) {
            const auto it = closeLines.find(h.port);
            if (it != closeLines.end() && h.lastTake > 0) {
                lineAfterTake.push_back(it->second - h.lastTake);
                early += it->second - h.lastTake < kIdleSeconds ? 1 : 0;
            }
            if (h.endSeen > 0) {
                ++seen;
                if (h.lastTake > 0) {
                    seenAfterTake.push_back(h.endSeen - h.lastTake);
                }
            }
        }
        state.counters["bursts_connections"] = static_cast<double>(m_hosts.size());
        m_connects.report(state, "bursts");
        state.counters["bursts_closed_logged"] = static_cast<double>(lineAfterTake.size());
        state.counters["bursts_closed_before_idle"] = static_cast<double>(early);
        state.counters["bursts_close_after_take_min_s"] = percentile(lineAfterTake, 0.0);
        state.counters["bursts_close_after_take_median_s"] = percentile(lineAfterTake, 0.5);
        state.counters["bursts_close_after_take_max_s"] = percentile(lineAfterTake, 1.0);
        state.counters["bursts_end_seen"] = static_cast<double>(seen);
        state.counters["bursts_end_seen_after_take_min_s"] = percentile(seenAfterTake, 0.0);
        state.counters["bursts_end_seen_after_take_max_s"] = percentile(seenAfterTake, 1.0);
        state.counters["bursts_watched_s"] = m_watchedSeconds;
    }

private:
    // The service's idle time, in seconds.
    static constexpr double kIdleSeconds = 20;
    struct SHost {
        int fd = -1;
        uint16_t port = 0;
        bool ended = false;
        bool pausing = false;
        uint64_t inBurst = 0;
        Clock::time_point pauseUntil{};
        // Wall-clock seconds: of its kernel's last take, of the end seen.
        double lastTake = 0;
        double endSeen = 0;
    };


    void watch()
    {
        const auto start = Clock::now();
        std::vector<pollfd> polls = hangUpPolls(m_hosts);
        size_t open = m_hosts.size();
        uint8_t chunk[65536];
        while (open > 0 && Clock::now() - start < seconds(m_for)) {
            const auto now = Clock::now();
            const auto wall = std::chrono::system_clock::now();
            ::poll(polls.data(), polls.size(), 0);
            for (size_t i = 0; i < m_hosts.size(); ++i) {
                SHost& h = m_hosts[i];
                if (h.endSeen > 0) {
                    continue;
                }
                tcp_info info{};
                socklen_t length = sizeof(info);
                // Before any data, the time since the connect.
                if (::getsockopt(h.fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) {
                    h.lastTake = std::max(h.lastTake,
                                          wallSeconds(wall) - static_cast<double>(info.tcpi_last_data_recv) / 1000.0);
                }
                if (!h.ended && h.pausing && now >= h.pauseUntil) {
                    h.pausing = false;
                    h.inBurst = 0;
                }
                while (!h.ended && !h.pausing) {
                    const size_t room = static_cast<size_t>(std::min<uint64_t>(sizeof(chunk), m_burstBytes - h.inBurst));
                    const ssize_t n = ::recv(h.fd, chunk, room, MSG_DONTWAIT);
                    if (n <= 0) {
                        h.ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                        break;
                    }
                    h.inBurst += static_cast<uint64_t>(n);
                    if (h.inBurst >= m_burstBytes) {
                        h.pausing = true;
                        h.pauseUntil = now + m_pause;
                    }
                }
                if (h.ended || (polls[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                    h.ended = true;
                    h.endSeen = wallSeconds(wall);
                    polls[i].fd = -1;
                    --open;
                }
            }
            std::this_thread::sleep_for(kTick);
        }
        m_watchedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }

    uint16_t m_port;
    const std::vector<uint8_t>& m_block;
    int m_connections;
    size_t m_requests;
    uint64_t m_burstBytes;
    seconds m_pause;
    int m_for;
    std::vector<SHost> m_hosts;
    SConnections m_connects;
    double m_watchedSeconds = 0;
};

// Hosts that keep the loop reading beside hosts it must close, and a
// newcomer that connects, sends a heartbeat and closes every 0.2 s, timed
// from its connect to the answer:
// - light hosts, each sending a heartbeat every 10 ms and reading at once;
// - pumps, each keeping a number of heartbeats in flight, a thread each;
// - heartbeat floods, sending heartbeats as fast as they are taken, never
//   reading, and non-readers writing a number of requests at once: the
//   service's idle close line of each is set against its kernel's last take.
// The light hosts and pumps go on until the end, after the interrupt.
class CLightCrowd : public CFlood {
public:
    struct SShape {
        int light = 0;
        int pumps = 0;
        int inFlight = 32;
        int floods = 0;
        int nonReaders = 0;
        int requests = 0;
        int forSeconds = 0;
    };
    static constexpr auto kLightPeriod = milliseconds(10);
    static constexpr auto kNewcomerPeriod = milliseconds(200);
    static constexpr auto kNewcomerMost = seconds(5);
    static constexpr int kLightThreads = 4;

    CLightCrowd(uint16_t port, const std::vector<uint8_t>& block, const SShape& shape)
        : m_port(port), m_block(block), m_shape(shape)
    {
    }
    ~CLightCrowd() override { end(); }
    void run() override
    {
        m_light = connectAll(m_port, m_shape.light);
        m_lightCount = m_light.fds.size();
        for (int t = 0; t < kLightThreads && !m_light.fds.empty(); ++t) {
            m_threads.emplace_back([this, t] { lightHosts(t); });
        }
        for (int i = 0; i < m_shape.pumps; ++i) {
            if (const int fd = loopback::connectTo(m_port); fd >= 0) {
                m_pumpFds.push_back(fd);
                m_threads.emplace_back([this, fd] { pump(fd); });
            }
        }
        for (int i = 0; i < m_shape.floods + m_shape.nonReaders; ++i) {
            if (const int fd = loopback::connectTo(m_port); fd >= 0) {
                m_closed.push_back({fd, ownPort(fd), i < m_shape.floods});
            }
        }
        for (SClosed& c : m_closed) {
            if (!c.flood) {
                writeRequests(c.fd, m_block, static_cast<size_t>(m_shape.requests));
            }
        }
        std::thread floods([this] { floodAndWatch(); });
        const auto start = Clock::now();
        for (auto next = start; Clock::now() - start < seconds(m_shape.forSeconds); next += kNewcomerPeriod) {
            std::this_thread::sleep_until(next);
            newcomer();
        }
        m_floodStop = true;
        floods.join();
    }
    void end() override
    {
        m_stop = true;
        for (std::thread& t : m_threads) {
            t.join();
        }
        m_threads.clear();
        for (const int fd : m_light.fds) {
            ::close(fd);
        }
        m_light.fds.clear();
        for (const int fd : m_pumpFds) {
            ::close(fd);
        }
        m_pumpFds.clear();
        for (SClosed& c : m_closed) {
            if (c.fd >= 0) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
    }
    void report(benchmark::State& state, const std::string& out) const override
    {
        state.counters["light_connections"] = static_cast<double>(m_lightCount);
        m_light.report(state, "light");
        state.counters["light_sent"] = static_cast<double>(m_lightSent.load());
        state.counters["light_answered"] = static_cast<double>(m_lightAnswered.load());
        state.counters["pumps"] = static_cast<double>(m_pumpCount);
        state.counters["pump_answered"] = static_cast<double>(m_pumpAnswered.load());
        state.counters["newcomer_tries"] = static_cast<double>(m_newcomer.size() + m_newcomerLost);
        state.counters["newcomer_unanswered"] = static_cast<double>(m_newcomerLost);
        state.counters["newcomer_heartbeat_p50_ms"] = percentile(m_newcomer, 0.5);
        state.counters["newcomer_heartbeat_p99_ms"] = percentile(m_newcomer, 0.99);
        state.counters["newcomer_heartbeat_max_ms"] = percentile(m_newcomer, 1.0);
        const std::map<uint16_t, double> lines = idleCloseLines(out);
        std::vector<double> afterTake;
        for (const SClosed& c : m_closed) {
            const auto it = lines.find(c.port);
            if (it != lines.end() && c.lastTake > 0) {
                afterTake.push_back(it->second - c.lastTake);
            }
        }
        state.counters["closed_hosts"] = static_cast<double>(m_closed.size());
        state.counters["closed_hosts_idle_logged"] = static_cast<double>(afterTake.size());
        state.counters["idle_close_after_take_min_s"] = percentile(afterTake, 0.0);
        state.counters["idle_close_after_take_max_s"] = percentile(afterTake, 1.0);
    }

private:
    struct SClosed {
        int fd = -1;
        uint16_t port = 0;
        bool flood = false;
        double lastTake = 0;
    };

    // Every kLightThreads-th light host from first.
    void lightHosts(int first)
    {
        std::vector<int> fds;
        for (size_t i = static_cast<size_t>(first); i < m_light.fds.size(); i += kLightThreads) {
            fds.push_back(m_light.fds[i]);
        }
        std::vector<loopback::CAnswerCutter> cutters(fds.size());
        std::vector<pollfd> polls;
        for (const int fd : fds) {
            polls.push_back({fd, POLLIN, 0});
        }
        uint8_t chunk[4096];
        auto next = Clock::now();
        while (!m_stop) {
            if (Clock::now() >= next) {
                for (const pollfd& p : polls) {
                    if (p.fd >= 0 && ::send(p.fd, loopback::kHeartbeat, 8, MSG_DONTWAIT | MSG_NOSIGNAL) == 8) {
                        ++m_lightSent;
                    }
                }
                next += kLightPeriod;
            }
            const auto wait = std::chrono::duration_cast<milliseconds>(next - Clock::now()).count();
            if (::poll(polls.data(), polls.size(), static_cast<int>(std::max<int64_t>(wait, 0))) <= 0) {
                continue;
            }
            for (size_t i = 0; i < polls.size(); ++i) {
                if ((polls[i].revents & POLLIN) == 0) {
                    continue;
                }
                const ssize_t n = ::recv(polls[i].fd, chunk, sizeof(chunk), MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN)) {
                    polls[i].fd = -1;
                    continue;
                }
                if (n > 0) {
                    cutters[i].feed(chunk, static_cast<size_t>(n), [&](const loopback::SAnswer& a) {
                        m_lightAnswered += a.heartbeat ? 1 : 0;
                    });
                }
            }
        }
    }

    void pump(int fd)
    {
        ++m_pumpCount;
        std::vector<uint8_t> beats(static_cast<size_t>(m_shape.inFlight) * 8);
        for (size_t i = 0; i < beats.size(); i += 8) {
            std::memcpy(beats.data() + i, loopback::kHeartbeat, 8);
        }
        ::send(fd, beats.data(), beats.size(), MSG_NOSIGNAL);
        loopback::CAnswerCutter cutter;
        uint8_t chunk[4096];
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) {
                continue;
            }
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                return;
            }
            size_t beat = 0;
            if (n > 0) {
                cutter.feed(chunk, static_cast<size_t>(n), [&](const loopback::SAnswer& a) { beat += a.heartbeat; });
            }
            m_pumpAnswered += beat;
            if (beat != 0) {
                ::send(fd, beats.data(), beat * 8, MSG_NOSIGNAL);
            }
        }
    }

    // The floods write; every host to be closed has its last take looked
    // at, until all are closed or the time is over.
    void floodAndWatch()
    {
        std::vector<uint8_t> beats(8192 * 8);
        for (size_t i = 0; i < beats.size(); i += 8) {
            std::memcpy(beats.data() + i, loopback::kHeartbeat, 8);
        }
        std::vector<size_t> partial(m_closed.size(), 0);
        while (!m_floodStop) {
            const double wall = wallSeconds(std::chrono::system_clock::now());
            for (size_t i = 0; i < m_closed.size(); ++i) {
                SClosed& c = m_closed[i];
                if (c.fd < 0) {
                    continue;
                }
                c.lastTake = std::max(c.lastTake, lastTakeOf(c.fd, wall));
                if (c.flood) {
                    // Whole heartbeats only: a cut one is finished first.
                    const size_t from = partial[i];
                    const ssize_t n =
                        ::send(c.fd, beats.data() + from, beats.size() - from, MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (n > 0) {
                        partial[i] = (from + static_cast<size_t>(n)) % 8;
                    }
                }
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    void newcomer()
    {
        const auto start = Clock::now();
        const int fd = loopback::connectTo(m_port);
        if (fd < 0) {
            ++m_newcomerLost;
            return;
        }
        ::send(fd, loopback::kHeartbeat, 8, MSG_NOSIGNAL);
        loopback::CAnswerCutter cutter;
        bool beat = false;
        uint8_t chunk[4096];
        while (!beat && Clock::now() - start < kNewcomerMost) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) {
                continue;
            }
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                break;
            }
            cutter.feed(chunk, static_cast<size_t>(n), [&](const loopback::SAnswer& a) { beat = beat || a.heartbeat; });
        }
        ::close(fd);
        if (beat) {
            m_newcomer.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else {
            ++m_newcomerLost;
        }
    }

    uint16_t m_port;
    const std::vector<uint8_t>& m_block;
    SShape m_shape;
    SConnections m_light;
    size_t m_lightCount = 0;
    std::vector<int> m_pumpFds;
    std::vector<std::thread> m_threads;
    std::vector<SClosed> m_closed;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_floodStop{false};
    std::atomic<uint64_t> m_lightSent{0};
    std::atomic<uint64_t> m_lightAnswered{0};
    std::atomic<size_t> m_pumpCount{0};
    std::atomic<uint64_t> m_pumpAnswered{0};
    std::vector<double> m_newcomer;
    size_t m_newcomerLost = 0;
};

enum class EFlood {
    Datagrams,
    TcpRequests,
    NewPortDatagrams,
    ManySenders,
    TwoPackBehindSaves,
    FinAfterPause,
    BacklogBesideLoops,
    Loops,
    Churn,
    StalePack,
    SlowReader,
    NonReaders,
    BurstReaders,
    ReadersBeside,
    LightCrowd,
    Arrivals
};

constexpr uint16_t kUdpPort = 9193;

struct SCase {
    EFlood flood = EFlood::TcpRequests;
    SOperation op = kSave;
    // How the hosts that never read arrive (EFlood::Arrivals).
    CArrivals::EShape arrivals = CArrivals::EShape::Stream;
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
    // Seconds the desktop goes on after the flood before the SIGINT.
    int afterSeconds = 0;
    // Transfer mode of the two-pack case.
    uint16_t mode = 2;
    // Whether the desktop awaits the answer of each save.
    bool awaitSaves = true;
    // The stale-pack case: the request sent afresh after the time, else
    // its second pack.
    bool resend = false;
    // Each flooding connection sends a heartbeat before its requests.
    bool heartbeatFirst = false;
    // The slow reader: bytes a second it reads, and its receive buffer (0:
    // the system's).
    double readPerSecond = 0;
    int receiveBuffer = 0;
    // Or it reads in bursts of that many bytes, as fast as they come, with
    // a pause of that many seconds after each; after that many pauses (0:
    // no end) all as fast as they come.
    uint64_t burstBytes = 0;
    int burstPauseSeconds = 0;
    int pauses = 0;
    // It stops reading that many seconds after its write (0: once all are
    // answered).
    int watchSeconds = 0;
    // The non-readers: the requests of the connection beside them that
    // reads (0: none), and its start in seconds after their writes (0: once
    // all have written); the seconds after the last close at which the
    // resident set is read again (0: not).
    int besideRequests = 0;
    int besideAfterSeconds = 0;
    int settleSeconds = 0;
    // Readers beside the non-readers: with a number, that many fast
    // readers and no other kind (with readPerSecond, readers at that pace:
    // paced_...).
    int fastReaders = 0;
    // The light crowd: its pumps and their heartbeats in flight, and its
    // heartbeat floods (senders: its light hosts; requests: those of each
    // non-reader).
    int pumps = 0;
    int floods = 0;
    int nonReaders = 0;
};

std::unique_ptr<CFlood> ownFlood(const SCase& c, uint16_t tcpPort, pid_t service, const std::vector<uint8_t>& block,
                                 int seconds)
{
    switch (c.flood) {
    case EFlood::NewPortDatagrams:
        return std::make_unique<CNewPortSenders>(kUdpPort, block, c.senders, c.perSecond, seconds);
    case EFlood::ManySenders:
        return std::make_unique<CManySenders>(kUdpPort, block, c.senders, seconds);
    case EFlood::TwoPackBehindSaves:
        return std::make_unique<CTwoPackBehindSaves>(tcpPort, c.mode, c.requests);
    case EFlood::FinAfterPause:
        return std::make_unique<CFinAfterPause>(tcpPort, block, c.senders);
    case EFlood::BacklogBesideLoops:
        return std::make_unique<CBacklogBesideLoops>(tcpPort, c.requests, c.senders, c.forSeconds);
    case EFlood::Loops:
        return std::make_unique<CLoops>(tcpPort, c.senders, c.forSeconds);
    case EFlood::Churn:
        return std::make_unique<CChurn>(tcpPort, c.requests, c.forSeconds);
    case EFlood::StalePack:
        return std::make_unique<CStalePack>(tcpPort, c.forSeconds, c.resend);
    case EFlood::SlowReader:
        return std::make_unique<CSlowReader>(tcpPort, c.op, c.requests, c.readPerSecond, c.receiveBuffer, c.burstBytes,
                                             std::chrono::seconds(c.burstPauseSeconds),
                                             std::chrono::seconds(c.watchSeconds), c.pauses);
    case EFlood::NonReaders:
        return std::make_unique<CNonReaders>(
            tcpPort, service, block, c.op,
            CNonReaders::SShape{c.senders, c.requests, c.receiveBuffer, c.besideRequests, c.besideAfterSeconds,
                                c.forSeconds, c.settleSeconds, c.burstBytes, c.burstPauseSeconds, c.pauses});
    case EFlood::ReadersBeside:
        return std::make_unique<CReadersBeside>(tcpPort, service, block, c.op, c.senders, c.fastReaders, c.requests,
                                                c.forSeconds, c.readPerSecond);
    case EFlood::LightCrowd:
        return std::make_unique<CLightCrowd>(tcpPort, block,
                                             CLightCrowd::SShape{c.senders, c.pumps, 32, c.floods, c.nonReaders,
                                                                 c.requests, c.forSeconds});
    case EFlood::Arrivals:
        return std::make_unique<CArrivals>(tcpPort, block, c.op, c.arrivals);
    case EFlood::BurstReaders:
        return std::make_unique<CBurstReaders>(tcpPort, block, c.senders, c.requests, c.burstBytes,
                                               std::chrono::seconds(c.burstPauseSeconds), c.forSeconds);
    default:
        return nullptr;
    }
}

// Until every flooder has settled (CFlooder::settled), or no answer more
// came for 10 s; with midway, until half are answered.
void awaitAnswers(const std::vector<std::unique_ptr<CFlooder>>& flooders, uint64_t expected, bool midway)
{
    uint64_t last = 0;
    for (auto quiet = Clock::now(); Clock::now() - quiet < seconds(10);) {
        uint64_t answered = 0;
        bool written = true;
        bool settled = true;
        for (const auto& f : flooders) {
            answered += f->answered();
            written = written && f->written();
            settled = settled && f->settled();
        }
        if (midway ? answered * 2 >= expected : settled) {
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
        // The service inherits it: a descriptor for each of many hosts.
        std::optional<CFileLimit> limit;
        if (c.flood == EFlood::NonReaders || c.flood == EFlood::ReadersBeside || c.flood == EFlood::Arrivals) {
            limit.emplace();
        }
        CBenchService service(std::to_string(kUdpPort), {}, BEXON_SIMULATOR_DATA_DIR);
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
        CDesktop desktop(fd, c.period, c.requestsToo, c.awaitSaves);
        const auto floodStart = Clock::now();
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<CFlooder>> flooders;
        std::vector<std::unique_ptr<CDatagramSender>> senders;
        std::unique_ptr<CFlood> own = ownFlood(c, port, service.pid(), block, floodSeconds);
        SConnections connects;
        if (c.flood == EFlood::Datagrams) {
            for (int i = 0; i < c.senders; ++i) {
                senders.push_back(std::make_unique<CDatagramSender>(kUdpPort, block, stop));
            }
        } else if (c.flood == EFlood::TcpRequests) {
            // All connected first, so that they write together.
            connects = connectAll(port, c.senders);
            for (const int f : connects.fds) {
                flooders.push_back(
                    std::make_unique<CFlooder>(f, block, c.op, requests, c.perSecond, stop, c.heartbeatFirst));
            }
        }
        if (own) {
            own->run();
        } else if (requests > 0) {
            awaitAnswers(flooders, requests * flooders.size(), c.interruptMidway);
        } else {
            std::this_thread::sleep_for(seconds(floodSeconds));
        }
        const auto floodEnd = Clock::now();
        CFlooder::STally all;
        uint64_t closed = 0;
        for (const auto& f : flooders) {
            const CFlooder::STally t = f->tally();
            all.sent += t.sent;
            all.answered += t.answered;
            all.duplicates += t.duplicates;
            all.outOfOrder += t.outOfOrder;
            all.undelivered += t.undelivered;
            all.lost += t.lost;
            all.gaveUp += t.gaveUp;
            closed += t.closed && t.distinct < t.sent ? 1 : 0;
        }
        const SLoggedDatagrams loggedAtEnd(c.afterSeconds > 0 ? service.output() : std::string());
        std::this_thread::sleep_for(seconds(c.afterSeconds));
        desktop.stop();
        const long peak = residentKiB(service.pid(), "VmHWM:");
        uint64_t sent = all.sent;
        uint64_t answered = all.answered;
        for (const auto& s : senders) {
            sent += s->sent();
            answered += s->answered();
        }
        const size_t connections = flooders.size() + senders.size();
        double exitSeconds = 0;
        const int status = service.interruptAndWait(exitSeconds);
        stop = true;
        flooders.clear();
        senders.clear();
        if (own) {
            own->end();
        }
        const std::string out = service.output();
        state.SetIterationTime(exitSeconds);
        desktop.report(state, floodStart, c.afterSeconds > 0 ? floodEnd : Clock::time_point::max());
        if (own) {
            own->report(state, out);
        } else {
            state.counters["flood_connections"] = static_cast<double>(connections);
            state.counters["flood_sent"] = static_cast<double>(sent);
            state.counters["flood_answered"] = static_cast<double>(answered);
        }
        if (c.flood == EFlood::TcpRequests) {
            connects.report(state, "flood");
        }
        if (!own && requests > 0 && !c.interruptMidway) {
            state.counters["flood_missing"] = static_cast<double>(all.lost);
            state.counters["flood_undelivered"] = static_cast<double>(all.undelivered);
            state.counters["flood_gave_up"] = static_cast<double>(all.gaveUp);
            state.counters["flood_closed"] = static_cast<double>(closed);
            state.counters["flood_duplicate"] = static_cast<double>(all.duplicates);
            state.counters["flood_out_of_order"] = static_cast<double>(all.outOfOrder);
        }
        if (c.flood == EFlood::NewPortDatagrams || c.flood == EFlood::ManySenders) {
            const SLoggedDatagrams logged(out);
            logged.report(state);
            if (c.afterSeconds > 0) {
                state.counters["udp_answered_logged_after"] =
                    static_cast<double>(logged.answered - std::min(logged.answered, loggedAtEnd.answered));
            }
        }
        refusals(state, "answers_refused", out, "frames refused until it drains, first:",
                 "frames refused since it was full");
        refusals(state, "requests_refused", out, "request frames of no TCP connection refused until it drains",
                 "request frames refused since it was full");
        // Datagrams refused past their sender's share, past the shares of all
        // senders together, for a full answer window, or while the windows
        // of all senders together are full.
        refusals(state, "datagrams_refused_share", out, "its request frames refused until it drains",
                 "request frames refused since its share was full");
        refusals(state, "datagrams_refused_all", out, "their request frames refused until they drain",
                 "request frames refused since their shares were full");
        refusals(state, "datagrams_refused_window", out, "its datagrams refused until it has room",
                 "datagrams refused since it was full");
        refusals(state, "datagrams_refused_windows_all", out, "answer windows of the datagram senders full",
                 "datagrams refused since they were full");
        // Connections past the service's client limit, as it logs them.
        state.counters["tcp_over_limit_logged"] =
            static_cast<double>(CBenchService::count(out, "The connection has reached the upper limit"));
        // Connections the service closed for sending nothing for the heartbeat time.
        state.counters["tcp_heartbeat_timeouts_logged"] =
            static_cast<double>(CBenchService::count(out, "heartbeat package callBack time_out"));
        // Connections the service dropped for not reading its answers.
        state.counters["tcp_not_reading_dropped_logged"] =
            static_cast<double>(CBenchService::count(out, " does not read: "));
        // Connections closed for taking no byte for the idle time.
        state.counters["tcp_took_no_byte_closed_logged"] =
            static_cast<double>(CBenchService::count(out, "took no byte for"));
        // Connections closed for holding the most while all hosts together
        // held more than their bound.
        state.counters["tcp_all_hosts_bound_closed_logged"] =
            static_cast<double>(CBenchService::count(out, "for all hosts past their bound"));
        // Held starts of frames dropped as stale, and frames that failed
        // to be made (a stream cut inside a frame).
        state.counters["tcp_rcv_overtime_logged"] = static_cast<double>(CBenchService::count(out, "tcp rcv overtime"));
        state.counters["frames_failed_logged"] = static_cast<double>(CBenchService::count(out, "Failed to create frame"));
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
DESKTOP_CASE(e_udp_new_ports, .flood = EFlood::NewPortDatagrams, .senders = 2, .forSeconds = 15, .afterSeconds = 5);
DESKTOP_CASE(e_udp_new_ports_1000, .flood = EFlood::NewPortDatagrams, .senders = 1, .perSecond = 1000,
             .forSeconds = 20, .afterSeconds = 5);
DESKTOP_CASE(f_udp_many_senders, .flood = EFlood::ManySenders, .op = kDetect, .senders = 2500);
DESKTOP_CASE(g_two_pack_behind_saves, .flood = EFlood::TwoPackBehindSaves, .requests = 10000);
DESKTOP_CASE(g_two_pack_behind_saves_mode1, .flood = EFlood::TwoPackBehindSaves, .requests = 10000, .mode = 1);
DESKTOP_CASE(h_500_connections, .senders = 500, .requests = 20);
DESKTOP_CASE(i_fin_after_pause, .flood = EFlood::FinAfterPause, .senders = 20);
DESKTOP_CASE(h_500_connections_desktop_unawaited, .senders = 500, .requests = 20, .awaitSaves = false);
DESKTOP_CASE(h_500_connections_heartbeat_first, .senders = 500, .requests = 20, .heartbeatFirst = true);
DESKTOP_CASE(j_backlog_beside_loops, .flood = EFlood::BacklogBesideLoops, .requests = 1000);
DESKTOP_CASE(k_loops_20, .flood = EFlood::Loops, .senders = 20, .forSeconds = 20);
DESKTOP_CASE(k_loops_250, .flood = EFlood::Loops, .senders = 250, .forSeconds = 20);
DESKTOP_CASE(l_churn, .flood = EFlood::Churn, .requests = 200, .forSeconds = 12);
DESKTOP_CASE(m_stale_pack_busy_connection, .flood = EFlood::StalePack, .forSeconds = 40, .resend = true);
DESKTOP_CASE(m_pack2_after_20s, .flood = EFlood::StalePack, .forSeconds = 20);
DESKTOP_CASE(n_slow_reader_300k, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 200,
             .readPerSecond = 300e3);
DESKTOP_CASE(n_slow_reader_1m, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 200, .readPerSecond = 1e6);
DESKTOP_CASE(o_slow_reader_small_buffer, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 130,
             .readPerSecond = 200e3, .receiveBuffer = 64 << 10);
DESKTOP_CASE(r_slow_reader_150k, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 200,
             .readPerSecond = 150e3);
DESKTOP_CASE(r_slow_reader_100k_small_buffer, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 130,
             .readPerSecond = 100e3, .receiveBuffer = 64 << 10);
DESKTOP_CASE(r_slow_reader_50k, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 40, .readPerSecond = 50e3);
DESKTOP_CASE(s_reader_1m_bursts, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 200,
             .burstBytes = 1000000, .burstPauseSeconds = 15);
DESKTOP_CASE(s_reader_15k_pause_15s, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 200,
             .burstBytes = 15000, .burstPauseSeconds = 15, .pauses = 1);
DESKTOP_CASE(s_reader_80k_pause_15s, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 200,
             .burstBytes = 80000, .burstPauseSeconds = 15, .pauses = 1);
DESKTOP_CASE(s_reader_15k_bursts_15s, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 20,
             .burstBytes = 15000, .burstPauseSeconds = 15);
DESKTOP_CASE(s_reader_80k_bursts_15s, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 20,
             .burstBytes = 80000, .burstPauseSeconds = 15);
DESKTOP_CASE(t_slow_reader_4k, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 20, .readPerSecond = 4000,
             .watchSeconds = 50);
DESKTOP_CASE(t_slow_reader_12k, .flood = EFlood::SlowReader, .op = kReceivers, .requests = 20,
             .readPerSecond = 12000, .watchSeconds = 50);
DESKTOP_CASE(u_burst_readers_1000, .flood = EFlood::BurstReaders, .op = kReceivers, .senders = 1000, .requests = 40,
             .forSeconds = 80, .burstBytes = 200000, .burstPauseSeconds = 25);
DESKTOP_CASE(p_nonreaders_500, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 500, .requests = 200,
             .forSeconds = 60, .besideRequests = 50);
DESKTOP_CASE(t_nonreaders_1000_small_buffer, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 1000,
             .requests = 100, .forSeconds = 80, .receiveBuffer = 4096, .besideRequests = 50, .besideAfterSeconds = 10,
             .settleSeconds = 15);
DESKTOP_CASE(t_pausing_reader_beside_1000_nonreaders, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 1000,
             .requests = 100, .forSeconds = 80, .receiveBuffer = 4096, .burstBytes = 15000, .burstPauseSeconds = 15,
             .pauses = 1, .besideRequests = 200, .besideAfterSeconds = 2);
DESKTOP_CASE(t_bursting_reader_beside_1000_nonreaders, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 1000,
             .requests = 100, .forSeconds = 80, .receiveBuffer = 4096, .burstBytes = 15000, .burstPauseSeconds = 15,
             .besideRequests = 20, .besideAfterSeconds = 2);
DESKTOP_CASE(t_nonreaders_2000_small_buffer, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 2000,
             .requests = 100, .forSeconds = 80, .receiveBuffer = 4096, .besideRequests = 50, .besideAfterSeconds = 10,
             .settleSeconds = 15);
DESKTOP_CASE(v_readers_beside_1000_nonreaders, .flood = EFlood::ReadersBeside, .op = kReceivers, .senders = 1000,
             .requests = 20, .forSeconds = 80);
DESKTOP_CASE(v_readers_beside_2000_nonreaders, .flood = EFlood::ReadersBeside, .op = kReceivers, .senders = 2000,
             .requests = 20, .forSeconds = 80);
DESKTOP_CASE(v_readers_200_alone, .flood = EFlood::ReadersBeside, .op = kReceivers, .senders = 0, .requests = 200,
             .fastReaders = 200);
DESKTOP_CASE(v_readers_200_alone_50k, .flood = EFlood::ReadersBeside, .op = kReceivers, .senders = 0,
             .requests = 40, .readPerSecond = 50e3, .fastReaders = 200);
DESKTOP_CASE(w_stream_40s, .flood = EFlood::Arrivals, .op = kReceivers, .arrivals = CArrivals::EShape::Stream);
DESKTOP_CASE(w_crowd_connecting, .flood = EFlood::Arrivals, .op = kReceivers, .arrivals = CArrivals::EShape::Crowd);
DESKTOP_CASE(w_waves_200, .flood = EFlood::Arrivals, .op = kReceivers, .arrivals = CArrivals::EShape::Waves);
DESKTOP_CASE(v_light_500_beside_floods, .flood = EFlood::LightCrowd, .op = kReceivers, .senders = 500, .requests = 200,
             .forSeconds = 30, .floods = 20, .nonReaders = 1);
DESKTOP_CASE(v_pumps_4, .flood = EFlood::LightCrowd, .senders = 0, .forSeconds = 10, .pumps = 4);
DESKTOP_CASE(v_pumps_32, .flood = EFlood::LightCrowd, .senders = 0, .forSeconds = 10, .pumps = 32);
DESKTOP_CASE(q_nonreaders_50, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 50, .requests = 64,
             .forSeconds = 70);
DESKTOP_CASE(q_nonreaders_200, .flood = EFlood::NonReaders, .op = kReceivers, .senders = 200, .requests = 64,
             .forSeconds = 70);

// Flood c beside a connection that only sends a heartbeat every 10 ms.
void BM_RequestFloodThenStop(benchmark::State& state)
{
    BM_DesktopBeside(state, SCase{.period = milliseconds(10), .requestsToo = false});
}
BENCHMARK(BM_RequestFloodThenStop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
