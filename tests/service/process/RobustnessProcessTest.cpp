// The service process under hostile use: out of descriptors, a client that
// never reads, a replay file too large, a ready marker left by a killed run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include "core/TestRegex.h"
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "miravo/RequestFrames.h"
#include "service/process/ServiceLink.h"
#include "service/process/ServiceRun.h"

namespace fs = std::filesystem;
using namespace proctest;
using namespace std::chrono_literals;

namespace {

// A blocking connection with a small receive window, so answers left
// unread pile up at the service; sends give up after sendTimeoutSec.
int connectSmallWindow(uint16_t port, int sendTimeoutSec)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    timeval sendTimeout{sendTimeoutSec, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Starts the service and waits until its worker threads run.
void startAndSettle(ServiceRun& run, const std::vector<std::string>& args, const ServiceRun::Options& options = {})
{
    run.start(args, options);
    ASSERT_TRUE(run.waitFor("main thread enter: 0")) << run.output();
    ASSERT_TRUE(run.waitFor("CMiravoHelper/InitFinished stage 1")) << run.output();
}

// Starts the service, settles it and connects a desktop client (fd, -1
// when the connection failed); with the board report, once the second stage
// is reached, from which requests are answered.
void startConnected(ServiceRun& run, int& fd, bool secondStage = false, const ServiceRun::Options& options = {})
{
    fd = -1;
    if (secondStage) {
        fs::create_directories(run.dir() / "test");
        fs::copy_file(BEXON_SHIPPED_FPGAINFO, run.dir() / "test/fpgainfo");
    }
    startAndSettle(run, {"9100"}, options);
    if (secondStage) {
        ASSERT_TRUE(run.waitFor("CMiravoHelper/InitFinished ready marker")) << run.output();
    }
    const uint16_t port = tcpPortOf(run);
    ASSERT_NE(port, 0) << run.output();
    fd = connectTo(port, 2000);
    ASSERT_GE(fd, 0);
}

// The FPGA capture as a pipe of one page: while it is not read, the link
// stalls once the page is full, and every frame after that stays queued.
class StalledFpgaLink {
public:
    explicit StalledFpgaLink(const fs::path& path) : m_path(path)
    {
        if (::mkfifo(path.c_str(), 0600) != 0) {
            return;
        }
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (m_fd >= 0) {
            m_size = ::fcntl(m_fd, F_SETPIPE_SZ, 4096);
        }
    }
    ~StalledFpgaLink()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_cond.notify_all();
        if (m_reader.joinable()) {
            m_reader.join();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    StalledFpgaLink(const StalledFpgaLink&) = delete;
    StalledFpgaLink& operator=(const StalledFpgaLink&) = delete;

    bool ready() const { return m_fd >= 0 && m_size > 0; }
    std::string path() const { return m_path.string(); }
    int size() const { return m_size; }

    // Starts or stops reading what the service writes.
    void read(bool on)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_reading = on;
        }
        m_cond.notify_all();
        if (!m_reader.joinable()) {
            m_reader = std::thread([this] { drain(); });
        }
    }

    // Bytes the pipe holds, unread.
    int held() const
    {
        int n = 0;
        return ::ioctl(m_fd, FIONREAD, &n) == 0 ? n : -1;
    }

private:
    void drain()
    {
        char buf[4096];
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait(lock, [this] { return m_reading || m_quit; });
                if (m_quit) {
                    return;
                }
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) < 0) {
                return;
            }
            if ((p.revents & POLLIN) != 0) {
                (void)::read(m_fd, buf, sizeof(buf));
            } else if ((p.revents & POLLHUP) != 0) {
                return;  // the service closed it
            }
        }
    }

    fs::path m_path;
    int m_fd = -1;
    int m_size = 0;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_reading = false;
    bool m_quit = false;
    std::thread m_reader;
};

}  // namespace

TEST(ServiceRobustness, AnswersAgainOnceDescriptorsAreFree)
{
    ServiceRun run;
    ServiceRun::Options options;
    options.fileLimit = 256;
    startAndSettle(run, {"9100"}, options);
    const uint16_t port = tcpPortOf(run);
    ASSERT_NE(port, 0) << run.output();

    // Connections, each one served, until the service has no descriptor
    // left for the next; then a backlog's worth more. A connection counts
    // as unserved once the service reports it could not take one; one the
    // kernel never completes ends the series.
    const auto outOfDescriptors = [&run] { return run.output().find("Too many open files") != std::string::npos; };
    std::vector<int> clients;
    int unserved = 0;
    for (int i = 0; i < 400 && unserved < 30; ++i) {
        int fd = connectTo(port, 10000);
        if (fd < 0) {
            break;
        }
        clients.push_back(fd);
        const auto deadline = std::chrono::steady_clock::now() + eventwait::kTimeout;
        if (unserved > 0 || !heartbeatOn(fd, deadline, outOfDescriptors)) {
            ++unserved;
        }
    }
    ASSERT_GT(unserved, 0) << clients.size() << " connections all served";
    const auto outputEnd = [&run] {
        const std::string all = run.output();
        return all.substr(all.size() > 16000 ? all.size() - 16000 : 0);
    };
    ASSERT_TRUE(run.waitFor("Too many open files"))
        << clients.size() << " connections, " << unserved << " unserved; output ends:\n" << outputEnd();
    std::this_thread::sleep_for(1500ms);

    // Every client resets its connection.
    for (int fd : clients) {
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        ::close(fd);
    }
    EXPECT_TRUE(answersAgain(port)) << outputEnd();

    // One line a second at most, nothing in bulk.
    std::this_thread::sleep_for(1s);
    EXPECT_LT(run.outputSize(), 512u * 1024u);
    EXPECT_LE(ServiceRun::occurrences(run.output(), "Too many open files"), 12u);
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
}

// A client that sends heartbeats and never reads: their answers are held to
// its answer window, so the service stops reading it long before its
// output bound, and once its socket has taken no byte for the idle time it
// is closed with a line counting what was not sent.
TEST(ServiceRobustness, ClientThatNeverReadsIsHeldToItsWindowAndClosed)
{
    constexpr size_t kLimit = 1u << 20;
    ServiceRun run;
    ServiceRun::Options options;
    options.env.push_back({"BEXON_TCP_MAX_QUEUED_BYTES", std::to_string(kLimit)});
    startAndSettle(run, {"9100"}, options);
    const uint16_t port = tcpPortOf(run);
    ASSERT_NE(port, 0);
    std::this_thread::sleep_for(1s);
    const long baseline = run.residentKiB();
    ASSERT_GT(baseline, 0);

    int fd = connectSmallWindow(port, 5);
    ASSERT_GE(fd, 0);

    // Heartbeats only, never reading an answer, until a send waits 5 s in
    // vain: 32 MiB of them at most.
    std::vector<uint8_t> chunk;
    for (int i = 0; i < 8192; ++i) {
        chunk.insert(chunk.end(), kHeartbeat, kHeartbeat + sizeof(kHeartbeat));
    }
    size_t sent = 0;
    long peak = baseline;
    bool stalled = false;
    bool dropped = false;
    while (sent < (32u << 20) && !stalled && !dropped) {
        ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else {
            stalled = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            dropped = !stalled;
        }
        peak = std::max(peak, run.residentKiB());
    }
    EXPECT_TRUE(stalled) << sent << " bytes sent";
    EXPECT_FALSE(dropped) << sent << " bytes sent";
    RecordProperty("sentBytes", std::to_string(sent));
    RecordProperty("rssGrowthKiB", std::to_string(peak - baseline));
    EXPECT_LT(peak - baseline, 16L * 1024) << "KiB more while the client sent " << sent << " bytes";
    EXPECT_TRUE(run.waitFor("bytes of requests not read; connection closed")) << run.output();
    // The end of its stream comes after what its socket holds.
    bool ended = false;
    std::vector<uint8_t> sink(1 << 16);
    while (!ended) {
        pollfd one{fd, POLLIN, 0};
        if (::poll(&one, 1, eventwait::kTimeoutMs) <= 0) {
            break;
        }
        const ssize_t n = ::recv(fd, sink.data(), sink.size(), 0);
        ended = n <= 0;
    }
    EXPECT_TRUE(ended) << "the connection was not closed";
    ::close(fd);
    EXPECT_EQ(ServiceRun::occurrences(run.output(), "does not read"), 0u);
    // Others are still served.
    EXPECT_TRUE(answersAgain(port));
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
}

TEST(ServiceRobustness, LargeReplayFileRefused)
{
    ServiceRun run;
    fs::create_directories(run.dir() / "test");
    const fs::path file = run.dir() / "test/fpgainfo";
    { std::ofstream(file).put('{'); }
    fs::resize_file(file, 100u << 20);  // sparse: no 100 MB written
    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("replay file of 104857600 bytes is over the limit of 4194304 bytes, replay off"))
        << run.output();
    const uint16_t port = tcpPortOf(run);
    EXPECT_TRUE(answersAgain(port));
    // The replay stays off: no frame, no second error a second later.
    std::this_thread::sleep_for(2s);
    std::string out = run.output();
    EXPECT_EQ(ServiceRun::occurrences(out, "over the limit"), 1u);
    EXPECT_EQ(out.find("Failed to create frame"), std::string::npos);
    EXPECT_EQ(out.find("SetDeviceParamReady ready"), std::string::npos);
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
}

TEST(ServiceRobustness, MarkerOfKilledRunGoneAtNextStart)
{
    ServiceRun run;
    fs::create_directories(run.dir() / "test");
    fs::copy_file(BEXON_SHIPPED_FPGAINFO, run.dir() / "test/fpgainfo");
    const fs::path marker = run.readyMarker(9100);

    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("CMiravoHelper/InitFinished ready marker")) << run.output();
    ASSERT_TRUE(fs::exists(marker));
    run.kill();
    ASSERT_TRUE(fs::exists(marker));

    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("main thread enter: 0")) << run.output();
    EXPECT_FALSE(fs::exists(marker)) << "the killed run's marker is still there";
    EXPECT_NE(run.output().find("ready marker of an earlier run removed"), std::string::npos) << run.output();
    ASSERT_TRUE(run.waitFor("CMiravoHelper/InitFinished ready marker")) << run.output();
    EXPECT_TRUE(fs::exists(marker));

    // A clean exit keeps it.
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
    EXPECT_TRUE(fs::exists(marker));
}

TEST(ServiceRobustness, InterruptBeforeTheLoopStillEndsTheRunCleanly)
{
    ServiceRun run;
    ServiceRun::Options options;
    options.interruptBeforeStart = true;
    run.start({"9100"}, options);
    EXPECT_EQ(run.waitExit(), 0) << run.output();
    std::string out = run.output();
    const size_t loop = out.find("main thread enter: 0");
    const size_t caught = out.find("Caught an interrupt signal; exiting cleanly in two seconds.");
    EXPECT_NE(loop, std::string::npos) << out;
    EXPECT_NE(caught, std::string::npos) << out;
    EXPECT_NE(out.find("BexonService exited!"), std::string::npos) << out;
}

TEST(ServiceRobustness, ClientResettingWithAnswersPendingDoesNotEndTheService)
{
    ServiceRun run;
    startAndSettle(run, {"9100"});
    const uint16_t port = tcpPortOf(run);
    ASSERT_NE(port, 0);
    std::vector<uint8_t> burst;
    for (int i = 0; i < 8192; ++i) {
        burst.insert(burst.end(), kHeartbeat, kHeartbeat + sizeof(kHeartbeat));
    }
    // Each client sends heartbeats without reading the answers, then resets:
    // the service still has answers queued for a connection already gone.
    for (int round = 0; round < 5; ++round) {
        int fd = connectSmallWindow(port, 2);
        ASSERT_GE(fd, 0) << "round " << round;
        for (int i = 0; i < 16; ++i) {
            ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(300ms);
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        ::close(fd);
        std::this_thread::sleep_for(100ms);
    }
    // Which write meets the reset is a matter of timing; the signal such a
    // write raises is sent here directly.
    ASSERT_EQ(::kill(run.pid(), SIGPIPE), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(answersAgain(port));
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
}

// Factory resets queue whole parameter pushes; an interrupt while they
// wait for a stalled link ends the output threads with the loop, so nothing
// is still paced out to a link that refuses it.
TEST(ServiceRobustness, InterruptWithPushesQueuedDropsThemAtOnce)
{
    constexpr size_t kResets = 20;
    ServiceRun run;
    StalledFpgaLink link(run.dir() / "fpga.pcapng");
    ASSERT_TRUE(link.ready()) << std::strerror(errno);
    link.read(true);
    ServiceRun::Options options;
    options.env.emplace_back("BEXON_FPGA_CAPTURE", link.path());
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(startConnected(run, fd, false, options));
    link.read(false);
    // Command u16, sub u8, length u16, 11 header bytes (0xFFFF at 7), then
    // the keep flags (none kept).
    std::vector<uint8_t> reset(20, 0);
    reset[0] = 0x51;
    reset[3] = static_cast<uint8_t>(reset.size());
    reset[7] = 0xFF;
    reset[8] = 0xFF;
    std::vector<uint8_t> burst;
    for (size_t i = 0; i < kResets; ++i) {
        burst.insert(burst.end(), reset.begin(), reset.end());
    }
    ASSERT_TRUE(sendAll(fd, burst.data(), burst.size(), std::chrono::steady_clock::now() + 5s));
    ASSERT_TRUE(run.waitFor("CHostToArmFrame005100 factory restore name", kResets)) << run.output();
    // Each reset sends more than a page of frames to the FPGAs: the link is
    // stalled with frames still queued.
    ASSERT_TRUE(eventwait::until([&] { return link.held() > link.size() / 2; })) << link.held();
    run.interrupt();
    // The link stays stalled until the interrupt hook runs; read before it,
    // a slow machine could drain the queue first.
    ASSERT_TRUE(run.waitFor("Caught an interrupt signal")) << run.output();
    link.read(true);
    EXPECT_EQ(run.waitExit(), 0);
    ::close(fd);
    const std::string out = run.output();
    EXPECT_NE(out.find("BexonService exited!"), std::string::npos) << out;
    EXPECT_NE(out.find("CFpgaLanOutputThread/run stopped: "), std::string::npos) << out;
    EXPECT_EQ(ServiceRun::occurrences(out, "loop not running, frame dropped"), 0u) << out;
}

// Each receiving-card parameter save (6,1,7) pushes about a hundred
// progress notifications, paced 5 ms apart; an interrupt once the requests
// are answered ends the push at once and counts what it drops.
TEST(ServiceRobustness, InterruptWithNotificationsQueuedDropsThemAtOnce)
{
    constexpr uint16_t kRequests = 30;
    ServiceRun run;
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(startConnected(run, fd, true));
    std::vector<uint8_t> burst;
    for (uint16_t serial = 1; serial <= kRequests; ++serial) {
        const std::vector<uint8_t> one = requestframes::bytes({6, 1, 7, serial, 1, 0, {}, 2});
        burst.insert(burst.end(), one.begin(), one.end());
    }
    const auto deadline = std::chrono::steady_clock::now() + eventwait::kTimeout;
    ASSERT_TRUE(sendAll(fd, burst.data(), burst.size(), deadline));
    size_t answers = 0;
    size_t pushes = 0;
    std::vector<uint8_t> frame;
    while (answers < kRequests && nextFrame(fd, frame, deadline)) {
        answers += frame.size() > 8 && frame[0] == 0xF6 && frame[8] == 1 ? 1 : 0;
        pushes += frame.size() > 8 && frame[0] == 0xF6 && frame[8] == 3 ? 1 : 0;
    }
    ASSERT_EQ(answers, kRequests) << run.output();
    // The connection notice and 101 notifications a request, less those read.
    const size_t backlog = 1 + 101u * kRequests - pushes;
    const auto interrupted = std::chrono::steady_clock::now();
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
    const auto exited = std::chrono::steady_clock::now() - interrupted;
    ::close(fd);
    const std::string out = run.output();
    EXPECT_NE(out.find("BexonService exited!"), std::string::npos) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("ActivePushToHost stopped: (\\d+) push frames and (\\d+) notifications")))
        << out;
    const size_t dropped = std::stoul(m[1]) + std::stoul(m[2]);
    // All but what the pacing sends in 0.25 s (50 frames 5 ms apart); some
    // other notification may be queued as well.
    EXPECT_GE(dropped + 50, backlog) << "backlog " << backlog;
    EXPECT_LE(dropped, backlog + 50) << "backlog " << backlog;
    // Far sooner than the backlog would take to drain.
    EXPECT_LT(exited, backlog * std::chrono::milliseconds(5) / 3) << "backlog " << backlog;
    EXPECT_EQ(ServiceRun::occurrences(out, "loop not running, frame dropped"), 0u) << out;
}
