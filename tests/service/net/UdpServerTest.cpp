#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <event2/event.h>
#include <event2/thread.h>

#include "service/UdpServer.h"
#include "core/RequestSource.h"
#include "core/baseFrame.h"
#include "core/frameFactory.h"
#include "core/EventWait.h"
#include "core/net/NetTestSupport.h"

using namespace std::chrono_literals;

namespace {
// The thread that took the last frame: the server's loop.
std::atomic<std::thread::id> g_loopThread{};
}  // namespace

// Records the frames of its command that reach the intake.
class CHostToArmFrame7e7e00 : public nettest::CRecordingFrame<2> {
public:
    using nettest::CRecordingFrame<2>::CRecordingFrame;
    FrameList process() override
    {
        g_loopThread = std::this_thread::get_id();
        return nettest::CRecordingFrame<2>::process();
    }
};
BEXON_REGISTER_FRAME(CHostToArmFrame7e7e00)

namespace {

int udpSocket(uint16_t port, uint16_t* bound = nullptr)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    if (bound != nullptr) {
        socklen_t len = sizeof(addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        *bound = ntohs(addr.sin_port);
    }
    return fd;
}

// A port that is free now, with the one above it free too.
uint16_t freePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        uint16_t port = 0;
        int fd = udpSocket(0, &port);
        ::close(fd);
        if (port < 65535) {
            int next = udpSocket(static_cast<uint16_t>(port + 1));
            if (next >= 0) {
                ::close(next);
                return port;
            }
        }
    }
    return 0;
}

void sendTo(int fd, uint16_t port, const std::vector<uint8_t>& bytes)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)),
              static_cast<ssize_t>(bytes.size()));
}

std::vector<uint8_t> datagram(size_t size)
{
    std::vector<uint8_t> d(size);
    for (size_t i = 0; i < size; ++i) {
        d[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    d[0] = 0x7E;
    d[1] = 0x7E;
    d[2] = 0x00;
    return d;
}

// The clock of the server's once-a-second lines (requestsources::now()):
// still (its readings on the server's loop counted), or a second on at
// every reading; far from the clock's start, which marks a request frame
// not yet read.
std::atomic<int64_t> g_lineMs{3600 * 1000};
std::atomic<uint64_t> g_loopReadings{0};
requestsources::Clock::time_point stillClock()
{
    if (std::this_thread::get_id() == g_loopThread.load()) {
        ++g_loopReadings;
    }
    return requestsources::Clock::time_point(std::chrono::milliseconds(g_lineMs.load()));
}
requestsources::Clock::time_point secondEachReading()
{
    return requestsources::Clock::time_point(std::chrono::milliseconds(g_lineMs += 1000));
}

// The lines of a kind ("udpMessageReceived 20 ") and the datagrams they
// count together.
std::pair<size_t, uint64_t> linesAndDatagrams(const nettest::CLogCapture& log, const std::string& kind)
{
    const std::string mark = "(datagrams: ";
    std::pair<size_t, uint64_t> got{0, 0};
    for (const std::string& line : log.lines()) {
        const size_t at = line.find(mark);
        if (line.find(kind) != std::string::npos && at != std::string::npos) {
            ++got.first;
            got.second += std::stoull(line.substr(at + mark.size()));
        }
    }
    return got;
}

// A server that binds on an event base the test runs.
class CCallerBaseServer : public CUdpServer {
public:
    CCallerBaseServer() : CUdpServer(0, false) {}
};

// An event loop of the test's own on a thread, with a server on it.
struct SCallerLoop {
    SCallerLoop()
    {
        server.createUdp(base);
        thread = std::thread([this] { event_base_loop(base, EVLOOP_NO_EXIT_ON_EMPTY); });
    }
    ~SCallerLoop()
    {
        event_active(stop, EV_TIMEOUT, 0);
        thread.join();
        server.destroyUdp();
        event_free(stop);
        event_base_free(base);
    }
    // Locked for the threads that use it: set before it is made.
    event_base* base = (evthread_use_pthreads(), event_base_new());
    // Activated to end the loop; kept until the loop runs.
    event* stop = event_new(
        base, -1, 0, [](evutil_socket_t, short, void* b) { event_base_loopbreak(static_cast<event_base*>(b)); }, base);
    CCallerBaseServer server;
    std::thread thread;
};

class UdpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(CHostToArmFrame7e7e00::mutex());
        CHostToArmFrame7e7e00::received().clear();
    }
    void TearDown() override { requestsources::setClock(nullptr); }
};

TEST_F(UdpServerTest, TakenPortStepsUpAndKeepsBoundPort)
{
    uint16_t port = freePortPair();
    ASSERT_NE(port, 0);
    int blocker = udpSocket(port);
    ASSERT_GE(blocker, 0);
    nettest::CLogCapture log;
    {
        CUdpServer server(port);
        EXPECT_EQ(server.waitForBind(eventwait::kTimeout), port + 1);
        EXPECT_EQ(log.count("udp bind error:"), 1u);
        EXPECT_EQ(log.count("createUdpSocket with port: " + std::to_string(port + 1)), 1u);
    }
    ::close(blocker);
}

TEST_F(UdpServerTest, SocketsAskForABurstReceiveBuffer)
{
    size_t limit = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> limit;
    uint16_t bound = 0;
    int fd = CUdpServer::bindLoopback(0, "test", &bound);
    ASSERT_GE(fd, 0);
    int granted = 0;
    socklen_t len = sizeof(granted);
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len), 0);
    ::close(fd);
    // The kernel reports twice what it grants; without privilege it grants
    // no more than its limit.
    const size_t wanted = CUdpServer::kSocketRcvBuffer;
    EXPECT_GE(static_cast<size_t>(granted) / 2, limit != 0 ? std::min(wanted, limit) : wanted) << granted;
}

TEST_F(UdpServerTest, NoFreePortAtTopStopsWithoutSocket)
{
    int blocker = udpSocket(65535);
    if (blocker < 0) {
        GTEST_SKIP() << "port 65535 in use";
    }
    nettest::CLogCapture log;
    {
        CUdpServer server(65535);
        EXPECT_EQ(server.waitForBind(eventwait::kTimeout), 0);
        EXPECT_EQ(log.count("no free udp port"), 1u);
        EXPECT_EQ(log.count("createUdpSocket with port: 0"), 0u);
        EXPECT_FALSE(server.isInChannel(-1));
    }
    ::close(blocker);
}

TEST_F(UdpServerTest, DatagramsBecomeFramesAndAnswersReachSender)
{
    CUdpServer server(freePortPair());
    uint16_t port = server.waitForBind(eventwait::kTimeout);
    ASSERT_NE(port, 0);
    uint16_t clientPort = 0;
    int client = udpSocket(0, &clientPort);
    ASSERT_GE(client, 0);

    sendTo(client, port, datagram(20));
    sendTo(client, port, datagram(20000));
    sendTo(client, port, datagram(3));
    ASSERT_TRUE(CHostToArmFrame7e7e00::waitFor(3));

    std::vector<FrameWrapperPtr> got;
    {
        std::lock_guard<std::mutex> lock(CHostToArmFrame7e7e00::mutex());
        got = CHostToArmFrame7e7e00::received();
    }
    ASSERT_EQ(got.size(), 3u);
    const size_t sizes[] = {20, 16384, 3};
    for (size_t i = 0; i < got.size(); ++i) {
        const auto& w = got[i];
        EXPECT_EQ(w->bufferSize, static_cast<int64_t>(sizes[i]));
        EXPECT_EQ(w->channelType, FrameChannelType_HTA_LAN);
        EXPECT_TRUE(server.isInChannel(static_cast<int32_t>(w->fd)));
        auto expected = datagram(i == 1 ? 20000 : sizes[i]);
        EXPECT_EQ(0, std::memcmp(w->data, expected.data(), sizes[i]));
        sockaddr_in peer{};
        std::memcpy(&peer, w->peer, sizeof(peer));
        EXPECT_EQ(peer.sin_family, AF_INET);
        EXPECT_EQ(ntohs(peer.sin_port), clientPort);
        EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    }

    // An answer carrying the request's fd and peer goes back to the sender.
    auto answer = std::make_shared<_stFrameWrapper>();
    answer->fd = got[0]->fd;
    std::memcpy(answer->peer, got[0]->peer, sizeof(answer->peer));
    const uint8_t reply[] = {1, 2, 3, 4, 5};
    answer->setData(reply, sizeof(reply));
    server.sendDataToHost(answer);
    pollfd pfd{client, POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, eventwait::kTimeoutMs), 1);
    uint8_t buffer[64];
    ASSERT_EQ(::recv(client, buffer, sizeof(buffer), 0), 5);
    EXPECT_EQ(0, std::memcmp(buffer, reply, 5));
    ::close(client);
}

// A flood of datagrams is no flood of log lines: the lines of the datagrams
// taken come at most once a second, each with the datagrams it stands for,
// written by the first datagram of a new second or, when none comes, by the
// timer once the second has passed; those of the last second as the server
// stops.
TEST_F(UdpServerTest, DatagramLinesComeOnceASecondWithTheirCount)
{
    requestsources::setClock(stillClock);
    nettest::CLogCapture log;
    auto server = std::make_unique<CUdpServer>(freePortPair());
    uint16_t port = server->waitForBind(eventwait::kTimeout);
    ASSERT_NE(port, 0);
    const int client = udpSocket(0);
    ASSERT_GE(client, 0);
    // Milliseconds the clock goes on, the datagrams then sent, and the count
    // of the one line that follows (0: none, not even once the timer has
    // gone off). A step that makes unwritten datagrams due sends none, so
    // the timer's line races no datagram.
    struct {
        int64_t later;
        size_t datagrams;
        uint64_t logged;
    } steps[] = {{0, 5, 1}, {999, 3, 0}, {1, 0, 7}, {1000, 1, 1}, {500, 4, 0}};
    size_t sent = 0;
    std::pair<size_t, uint64_t> lines{0, 0};
    for (const auto& step : steps) {
        SCOPED_TRACE(sent);
        g_lineMs += step.later;
        for (size_t i = 0; i < step.datagrams; ++i) {
            sendTo(client, port, datagram(20));
        }
        sent += step.datagrams;
        ASSERT_TRUE(CHostToArmFrame7e7e00::waitFor(sent));
        if (step.logged > 0) {
            lines = {lines.first + 1, lines.second + step.logged};
        } else {
            // The timer reads the clock twice as it goes off; the wake-up
            // that took the datagrams, once at most from here.
            const uint64_t readings = g_loopReadings.load();
            ASSERT_TRUE(eventwait::until([&] {
                return g_loopReadings.load() >= readings + 3 || linesAndDatagrams(log, "rcv: len=20 ") != lines;
            }));
        }
        for (const std::string kind : {"udpMessageReceived 20 ", "rcv: len=20 "}) {
            ASSERT_TRUE(eventwait::until([&] { return linesAndDatagrams(log, kind) == lines; })) << kind;
        }
    }
    server.reset();
    EXPECT_EQ(log.count("udpMessageReceived 20 (datagrams: 4)"), 1u);
    EXPECT_EQ(log.count("rcv: len=20 (datagrams: 4)"), 1u);
    ::close(client);
}

// The lines of a burst do not wait for another datagram: once its second
// has passed they count the rest of it, on the server's own loop and on a
// caller's.
TEST_F(UdpServerTest, BurstIsCountedWithoutAnotherDatagram)
{
    constexpr size_t kBurst = 5 * CUdpServer::kDatagramsPerWake;
    for (const bool callerBase : {false, true}) {
        SCOPED_TRACE(callerBase);
        CHostToArmFrame7e7e00::take();
        nettest::CLogCapture log;
        std::unique_ptr<SCallerLoop> caller;
        std::unique_ptr<CUdpServer> own;
        if (callerBase) {
            caller = std::make_unique<SCallerLoop>();
        } else {
            own = std::make_unique<CUdpServer>(freePortPair());
            own->waitForBind(eventwait::kTimeout);
        }
        const uint16_t port = callerBase ? caller->server.getBoundPort() : own->getBoundPort();
        ASSERT_NE(port, 0);
        const int client = udpSocket(0);
        ASSERT_GE(client, 0);
        // A wake-up's worth at a time, so that none is lost to a small
        // receive buffer.
        for (size_t sent = 0; sent < kBurst;) {
            for (size_t i = 0; i < CUdpServer::kDatagramsPerWake; ++i, ++sent) {
                sendTo(client, port, datagram(30));
            }
            ASSERT_TRUE(CHostToArmFrame7e7e00::waitFor(sent));
        }
        for (const std::string kind : {"udpMessageReceived 30 ", "rcv: len=30 "}) {
            ASSERT_TRUE(eventwait::until([&] { return linesAndDatagrams(log, kind).second == kBurst; }))
                << kind << linesAndDatagrams(log, kind).second << " counted";
        }
        ::close(client);
    }
}

namespace {

// A still clock read to the nanosecond.
std::atomic<int64_t> g_lineNs{7200LL * 1000 * 1000 * 1000};
requestsources::Clock::time_point stillNsClock()
{
    return requestsources::Clock::time_point(std::chrono::nanoseconds(g_lineNs.load()));
}

// A server on an event loop that only the test turns: nothing on it runs,
// the lines' timer included, but while the test runs the loop.
struct STurnedLoop {
    STurnedLoop()
    {
        server.createUdp(base);
        // The server's socket, to see that a datagram has reached it.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const int fd = std::atoi(entry.path().filename().c_str());
            if (server.isInChannel(fd)) {
                socket = fd;
            }
        }
    }
    ~STurnedLoop()
    {
        server.destroyUdp();
        event_base_free(base);
    }
    // Runs what a datagram waiting at the socket makes due, and what else
    // is due by now, without waiting.
    bool takeWaiting()
    {
        pollfd pfd{socket, POLLIN, 0};
        if (::poll(&pfd, 1, eventwait::kTimeoutMs) != 1) {
            return false;
        }
        return event_base_loop(base, EVLOOP_NONBLOCK) == 0;
    }
    // Waits for the next event on the loop (here only the timer) and runs it.
    bool runNext() { return event_base_loop(base, EVLOOP_ONCE) == 0; }

    event_base* base = (evthread_use_pthreads(), event_base_new());
    CCallerBaseServer server;
    int socket = -1;
};

}  // namespace

// On a loop the test turns, the datagram and the timer never race: a
// datagram that comes once its second has passed writes the line, with
// those counted before it; one that comes before waits for the timer,
// which on a clock that stands still goes off no sooner than its floor.
TEST_F(UdpServerTest, DatagramLinesOnALoopTheTestTurns)
{
    using std::chrono::nanoseconds;
    requestsources::setClock(stillNsClock);
    nettest::CLogCapture log;
    STurnedLoop loop;
    const uint16_t port = loop.server.getBoundPort();
    ASSERT_NE(port, 0);
    ASSERT_GE(loop.socket, 0);
    const int client = udpSocket(0);
    ASSERT_GE(client, 0);
    // The clock moved on, the datagrams then sent, the count of the one
    // line they write (0: none).
    struct {
        nanoseconds later;
        size_t datagrams;
        uint64_t logged;
    } steps[] = {
        {nanoseconds(0), 1, 1},
        {500ms, 4, 0},
        // Its second passed: the datagram's own line counts the four before it.
        {500ms, 1, 5},
        {999ms, 2, 0},
        {nanoseconds(999999), 1, 0},
    };
    size_t sent = 0;
    std::pair<size_t, uint64_t> lines{0, 0};
    for (const auto& step : steps) {
        SCOPED_TRACE(sent);
        g_lineNs += step.later.count();
        for (size_t i = 0; i < step.datagrams; ++i) {
            sendTo(client, port, datagram(20));
            ASSERT_TRUE(loop.takeWaiting());
        }
        sent += step.datagrams;
        ASSERT_TRUE(CHostToArmFrame7e7e00::waitFor(sent));
        if (step.logged > 0) {
            lines = {lines.first + 1, lines.second + step.logged};
        }
        for (const std::string kind : {"udpMessageReceived 20 ", "rcv: len=20 "}) {
            EXPECT_EQ(linesAndDatagrams(log, kind), lines) << kind;
        }
    }
    // A nanosecond short of the second: however often the timer goes off,
    // it writes nothing and waits at least 100 ms again (the first wait may
    // be one armed before, for longer). Four waits are timed together, less
    // two for whatever delays the test between the timer's arming and its
    // own reading of the time.
    constexpr auto kLeastWait = 100ms;
    EXPECT_GE(CUdpServer::kTimerFloor, kLeastWait);
    ASSERT_TRUE(loop.runNext());
    constexpr int kWaits = 4;
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < kWaits; ++i) {
        ASSERT_TRUE(loop.runNext());
        EXPECT_EQ(linesAndDatagrams(log, "rcv: len=20 "), lines) << i;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - before, kLeastWait * (kWaits - 2));
    // The second passed: the timer's line counts the three.
    g_lineNs += 1;
    ASSERT_TRUE(loop.runNext());
    lines = {lines.first + 1, lines.second + 3};
    for (const std::string kind : {"udpMessageReceived 20 ", "rcv: len=20 "}) {
        EXPECT_EQ(linesAndDatagrams(log, kind), lines) << kind;
    }
    ::close(client);
}

// The answer windows of all datagram senders together full: every
// datagram is refused, whatever port it comes from, one warning for the
// episode; once they have room a line counts the refused, and datagrams
// come in again.
TEST_F(UdpServerTest, DatagramsRefusedWhileTheSendersWindowsAreFull)
{
    // Before the server's thread logs; a line for every datagram.
    requestsources::setClock(secondEachReading);
    nettest::CLogCapture log;
    CUdpServer server(freePortPair());
    uint16_t port = server.waitForBind(eventwait::kTimeout);
    ASSERT_NE(port, 0);
    // Senders at made-up ports, none of them full alone.
    std::vector<std::shared_ptr<CAnswerCharge>> waiting;
    for (uint16_t sender = 1; sender <= 5; ++sender) {
        auto frame = std::make_shared<_stFrameWrapper>();
        frame->fd = 7;
        frame->peer[0] = AF_INET;
        frame->peer[2] = static_cast<uint8_t>(sender);
        std::shared_ptr<CRequestSource> source = requestsources::of(*frame);
        waiting.push_back(source->charge(CRequestSource::kDatagramWindowsBytes / 5 + 1));
        ASSERT_FALSE(source->windowFull());
    }
    ASSERT_TRUE(requestsources::datagramWindowsFull());
    for (int i = 0; i < 3; ++i) {
        const int client = udpSocket(0);
        ASSERT_GE(client, 0);
        sendTo(client, port, datagram(20));
        ::close(client);
    }
    ASSERT_TRUE(eventwait::until([&] { return log.count("udpMessageReceived 20 (datagrams: 1)") == 3; }));
    EXPECT_EQ(log.count("answer windows of the datagram senders full"), 1u);
    waiting.clear();
    EXPECT_FALSE(requestsources::datagramWindowsFull());
    const std::string held = std::to_string(2 * (CRequestSource::kDatagramWindowsBytes / 5 + 1));
    EXPECT_EQ(log.count("have room (" + held + " bytes held): 3 datagrams refused since they were full"), 1u);
    const int client = udpSocket(0);
    sendTo(client, port, datagram(20));
    ASSERT_TRUE(CHostToArmFrame7e7e00::waitFor(1));
    std::lock_guard<std::mutex> lock(CHostToArmFrame7e7e00::mutex());
    EXPECT_EQ(CHostToArmFrame7e7e00::received().size(), 1u);
    ::close(client);
}

TEST_F(UdpServerTest, DestroyEndsLoopAndClosesSocket)
{
    auto server = std::make_unique<CUdpServer>(freePortPair());
    uint16_t port = server->waitForBind(eventwait::kTimeout);
    ASSERT_NE(port, 0);
    server->destroyUdpServer();
    int again = udpSocket(port);
    EXPECT_GE(again, 0) << "socket still bound after destroy";
    ::close(again);
    server.reset();
}

TEST_F(UdpServerTest, DestroyRightAfterConstructionEndsTheLoopAndFreesThePort)
{
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const uint16_t port = freePortPair();
        ASSERT_NE(port, 0);
        auto server = std::make_unique<CUdpServer>(port);
        ASSERT_TRUE(eventwait::returns([server = std::move(server)]() mutable { server.reset(); }))
            << "the destructor did not return";
        // Whichever of the two ports it may have bound is free again.
        for (const uint16_t p : {port, static_cast<uint16_t>(port + 1)}) {
            const int fd = udpSocket(p);
            EXPECT_GE(fd, 0) << "port " << p << " still bound";
            ::close(fd);
        }
    }
}

}  // namespace
