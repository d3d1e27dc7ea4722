// The service process under hostile use: out of descriptors, a client that
// never reads, a replay file too large, a ready marker left by a killed run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventWait.h"
#include "service/process/ServiceRun.h"

namespace fs = std::filesystem;
using proctest::ServiceRun;
using namespace std::chrono_literals;

namespace {

const uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};
const uint8_t kAnswer[8] = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};

uint16_t tcpPortOf(const ServiceRun& run)
{
    std::smatch m;
    std::string out = run.output();
    if (!std::regex_search(out, m, std::regex("tcp port = (\\d+)"))) {
        return 0;
    }
    return static_cast<uint16_t>(std::stoi(m[1].str()));
}

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// A connection to the service, or -1 when none is made within timeoutMs.
int connectTo(uint16_t port, int timeoutMs)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        return fd;
    }
    pollfd pfd{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof(err);
    if (errno == EINPROGRESS && ::poll(&pfd, 1, timeoutMs) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
        return fd;
    }
    ::close(fd);
    return -1;
}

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

// Sends a heartbeat on the connection and waits for its answer; false
// when none comes by the deadline, or once stop() holds without one.
// Reads exactly n bytes into out, until the deadline or stop().
bool recvExact(int fd, uint8_t* out, size_t n, std::chrono::steady_clock::time_point deadline,
               const std::function<bool()>& stop)
{
    size_t have = 0;
    pollfd pfd{fd, POLLIN, 0};
    while (have < n && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&pfd, 1, 100) != 1) {
            if (stop()) {
                return false;
            }
            continue;
        }
        ssize_t got = ::recv(fd, out + have, n - have, 0);
        if (got <= 0) {
            return false;
        }
        have += static_cast<size_t>(got);
    }
    return have == n;
}

// A heartbeat answered on fd. Host frames pushed before the answer (the
// connection notice of the desktop connection, and whatever is pushed to it
// meanwhile) are read whole by their length field and passed over.
bool heartbeatOn(int fd, std::chrono::steady_clock::time_point deadline,
                 const std::function<bool()>& stop = [] { return false; })
{
    if (::send(fd, kHeartbeat, sizeof(kHeartbeat), MSG_NOSIGNAL) != sizeof(kHeartbeat)) {
        return false;
    }
    for (;;) {
        uint8_t head[5] = {};
        if (!recvExact(fd, head, sizeof(head), deadline, stop)) {
            return false;
        }
        if (head[0] == kAnswer[0] && head[1] == kAnswer[1]) {
            uint8_t got[8] = {};
            std::memcpy(got, head, sizeof(head));
            return recvExact(fd, got + 5, 3, deadline, stop) && std::memcmp(got, kAnswer, sizeof(got)) == 0;
        }
        const size_t length = head[3] | (head[4] << 8);
        if (length < 5) {
            return false;
        }
        std::vector<uint8_t> rest(length - 5);
        if (!rest.empty() && !recvExact(fd, rest.data(), rest.size(), deadline, stop)) {
            return false;
        }
    }
}

int msUntil(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

// A heartbeat round trip on a new connection, retried (the service may
// refuse or drop connections meanwhile) until one is answered or the
// time-out passes.
bool answersAgain(uint16_t port)
{
    const auto deadline = std::chrono::steady_clock::now() + eventwait::kTimeout;
    do {
        int fd = connectTo(port, msUntil(deadline));
        bool ok = fd >= 0 && heartbeatOn(fd, deadline);
        if (fd >= 0) {
            ::close(fd);
        }
        if (ok) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Starts the service and waits until its worker threads run.
void startAndSettle(ServiceRun& run, const std::vector<std::string>& args, const ServiceRun::Options& options = {})
{
    run.start(args, options);
    ASSERT_TRUE(run.waitFor("main thread enter: 0")) << run.output();
    ASSERT_TRUE(run.waitFor("CMiravoHelper/InitFinished stage 1")) << run.output();
}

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
    EXPECT_TRUE(answersAgain(port));

    // One line a second at most, nothing in bulk.
    std::this_thread::sleep_for(1s);
    EXPECT_LT(run.outputSize(), 512u * 1024u);
    EXPECT_LE(ServiceRun::occurrences(run.output(), "Too many open files"), 12u);
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
}

TEST(ServiceRobustness, ClientThatNeverReadsIsDropped)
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

    // Heartbeats only, never reading an answer: 32 MiB of them at most.
    std::vector<uint8_t> chunk;
    for (int i = 0; i < 8192; ++i) {
        chunk.insert(chunk.end(), kHeartbeat, kHeartbeat + sizeof(kHeartbeat));
    }
    size_t sent = 0;
    long peak = baseline;
    bool dropped = false;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (sent < (32u << 20) && std::chrono::steady_clock::now() < deadline) {
        ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            dropped = true;
            break;
        }
        if (n > 0) {
            sent += static_cast<size_t>(n);
        }
        peak = std::max(peak, run.residentKiB());
    }
    ::close(fd);

    EXPECT_TRUE(dropped) << sent << " bytes sent";
    RecordProperty("sentBytes", std::to_string(sent));
    RecordProperty("rssGrowthKiB", std::to_string(peak - baseline));
    EXPECT_LT(peak - baseline, 16L * 1024) << "KiB more while the client sent " << sent << " bytes";
    EXPECT_TRUE(run.waitFor("does not read"));
    EXPECT_EQ(ServiceRun::occurrences(run.output(), "does not read"), 1u);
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
