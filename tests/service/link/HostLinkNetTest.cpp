// The network query and the interface source over the service's own servers,
// run once per test program on the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"
#include "core/net/NetTestSupport.h"
#include "hardware/CDeviceSimulator.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

// Takes the port in host byte order and converts it here.
sockaddr_in loopback(uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Finds a port by binding to each from 47300 to 47999 and closing the socket again, so that the
// service can bind it itself. Returns 0 when none could be bound.
uint16_t freeUdpPort()
{
    for (uint16_t p = 47300; p < 48000; ++p) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr = loopback(p);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        ::close(fd);
        if (bound) {
            return p;
        }
    }
    return 0;
}

// Runs the service's event loop on one thread for the whole test program. SetUp returns once the
// thread manager exists and the UDP port is bound, so tests can send straight away.
class CLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/bexon-host-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        ::setenv("HOME", home.c_str(), 1);
        udpPort = freeUdpPort();
        ASSERT_NE(udpPort, 0);
        ::testing::internal::CaptureStdout();
        // The tests ask getTcpPort for the port instead of relying on 9999.
        loop = std::thread([this] { CLibevent::getInstance()->run(9999, udpPort); });
        // The delayed initialisation starts the output threads that send answers.
        eventwait::until([] { return CCenterManager::getInstance()->getThreadManager() != nullptr; });
        eventwait::until([] { return CLibevent::getInstance()->getUdpBoundPort() != 0; });
        ::testing::internal::GetCapturedStdout();
        // The waits above may end by timeout and their results are not used, so both conditions
        // are asserted here.
        ASSERT_NE(CCenterManager::getInstance()->getThreadManager(), nullptr);
        ASSERT_NE(CLibevent::getInstance()->getUdpBoundPort(), 0);
    }
    void TearDown() override
    {
        ::kill(::getpid(), SIGINT);
        // The thread is not joinable when SetUp failed before starting it. Joining comes before
        // the removal, so the loop is no longer running when its home goes.
        if (loop.joinable()) {
            loop.join();
        }
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing.
        std::filesystem::remove_all(home, ec);
    }
    std::string home;
    std::thread loop;
    uint16_t udpPort = 0;
};

// Kept so that udpExchange can read the port; GoogleTest owns and deletes the object.
CLoopEnvironment* g_env =
    static_cast<CLoopEnvironment*>(::testing::AddGlobalTestEnvironment(new CLoopEnvironment()));

// Returns a connected socket that the caller must close, or -1.
int connectService()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

using nettest::recvBytes;

// Sends the frames from one socket and reads the answer bytes expected.
Bytes udpExchange(const std::vector<Bytes>& frames, size_t expected)
{
    // One socket sends the frames and reads the answer, because the answer goes back to the
    // address the datagrams came from.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr = loopback(g_env->udpPort);
    for (const Bytes& frame : frames) {
        ::sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    }
    Bytes got = recvBytes(fd, expected);
    ::close(fd);
    return got;
}

Bytes udpExchange(const Bytes& frame, size_t expected) { return udpExchange(std::vector<Bytes>{frame}, expected); }

Bytes query() { return nettest::hostFrame(0x00EB, 0, 0, 0, 0, {}); }

void expectNetworkAnswer(const Bytes& got)
{
    // Ends this helper before the indexing below when the answer is short; the calling test still
    // goes on.
    ASSERT_EQ(got.size(), 47u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 6), (Bytes{0xEA, 0x00, 0x2F, 0x00, 0x01, 0x01}));
    // The port is sent low byte first: 9999 is 0x270F, so byte 7 would be 0x0F and byte 8 0x27.
    // The length in the bytes above works the same way, 0x2F being 47.
    EXPECT_EQ(got[7] | (got[8] << 8), CLibevent::getInstance()->getTcpPort());
    EXPECT_EQ(Bytes(got.begin() + 21, got.begin() + 24), (Bytes{0x01, 0x02, 0x0C}));
    EXPECT_EQ(Bytes(got.begin() + 24, got.end()), Bytes(23, 0));
}

TEST(HostLink, NetworkQueryOverTcpAndUdpCarriesTheBoundPort)
{
    int fd = connectService();
    ASSERT_GE(fd, 0);
    const Bytes frame = query();
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    expectNetworkAnswer(recvBytes(fd, 47));
    expectNetworkAnswer(udpExchange(frame, 47));

    // A factory reset keeps the port the server bound.
    CDeviceSimulator::m_helper.getBasicData()->BasicDataInit(0);
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    // Read from the connection opened before the reset, so it must also have survived it.
    expectNetworkAnswer(recvBytes(fd, 47));
    ::close(fd);
}

TEST(HostLink, StatusReadBackByDatagramIsAnsweredToTheSender)
{
    CDeviceSimulator::m_helper.SetDeviceParamReady(1);
    Bytes data(0x16, 0);
    // This value must come back as byte 12 of the answer.
    data[6] = 0x05;
    const Bytes got = udpExchange(nettest::hostFrame(0x0001, 0, 0, 0, 0, data), 40);
    // Put back before the checks, so a failed one does not leave the flag set for later tests.
    CDeviceSimulator::m_helper.SetDeviceParamReady(0);
    ASSERT_EQ(got.size(), 40u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), (Bytes{0xF1, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(got[12], 0x05);
    EXPECT_EQ(got[14], 32u);
}

TEST(HostLink, InterfaceSourceChangesOnlyTheSendersTcpConnection)
{
    CLibevent* loop = CLibevent::getInstance();
    int fd = connectService();
    ASSERT_GE(fd, 0);
    // The network query's answer shows the connection is served.
    const Bytes probe = query();
    ::send(fd, probe.data(), probe.size(), MSG_NOSIGNAL);
    ASSERT_EQ(recvBytes(fd, 47).size(), 47u);
    const size_t desktop = loop->getAllTcpClientContextBev(255).size();
    // At least one, not exactly one, since connections of earlier tests may still be counted. The
    // checks below therefore compare with the counts taken here.
    ASSERT_GE(desktop, 1u);
    const size_t upgrade = loop->getAllTcpClientContextBev(3).size();

    // The single data byte, 3, is the source the connection is to move to, from 255.
    const Bytes source = nettest::hostFrame(0x0082, 0, 0, 0, 0, {3});
    // Unanswered: the answer to a network query sent after it comes first.
    expectNetworkAnswer(udpExchange({source, probe}, 47));
    EXPECT_EQ(loop->getAllTcpClientContextBev(255).size(), desktop);
    EXPECT_EQ(loop->getAllTcpClientContextBev(3).size(), upgrade);

    ::send(fd, source.data(), source.size(), MSG_NOSIGNAL);
    // The frame has no answer to read, so the change in the count is what shows it was handled.
    eventwait::until([&] { return loop->getAllTcpClientContextBev(3).size() != upgrade; });
    EXPECT_EQ(loop->getAllTcpClientContextBev(3).size(), upgrade + 1);
    EXPECT_EQ(loop->getAllTcpClientContextBev(255).size(), desktop - 1);
    ::close(fd);
}

}  // namespace
