// The service's TCP and UDP servers, run once per test process on the
// loopback interface with port 9999 held by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/AES.h"
#include "core/DeviceLinks.h"
#include "core/RequestSource.h"
#include "service/UdpServer.h"
#include "core/baseFrame.h"
#include "core/frameFactory.h"
#include "core/htaBaseFrame.h"
#include "service/CenterManager.h"
#include "service/libevent.h"
#include "service/libeventParts.h"
#include "core/tcpPacking.h"
#include "core/EventWait.h"
#include "core/net/HeartbeatPumps.h"
#include "core/net/NetTestSupport.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/RequestFrames.h"
#include "core/CurrentInstance.h"
#include "storage/StorageTestSupport.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Records the frames of its command that reach the intake.
using CHostToArmFrame7d7d00 = nettest::CRecordingFrame<1>;
BEXON_REGISTER_FRAME(CHostToArmFrame7d7d00)

namespace {

// The TCP intake's clock while a test installs it: the system's monotonic
// clock moved on by g_clockShiftNs, so a test makes time pass at once.
std::atomic<int64_t> g_clockShiftNs{0};
// How long, on that clock, the handling of one 0x7D7E frame takes.
std::atomic<int64_t> g_handlingNs{0};

int64_t shiftedClock()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec + g_clockShiftNs.load();
}

// The shifted clock as the read clock, for a scope.
class CShiftedReadClock {
public:
    CShiftedReadClock() { CLibevent::setTcpReadClock(shiftedClock); }
    ~CShiftedReadClock() { CLibevent::setTcpReadClock(nullptr); }
    CShiftedReadClock(const CShiftedReadClock&) = delete;
    CShiftedReadClock& operator=(const CShiftedReadClock&) = delete;
};

// The idle timer's clock that many seconds ago.
int64_t idleClockAgo(int seconds) { return libeventparts::tcpReadClockNs() - int64_t{seconds} * 1000000000; }

}  // namespace

// A frame whose handling takes g_handlingNs on the shifted clock.
class CHostToArmFrame7d7e00 : public nettest::CRecordingFrame<2> {
public:
    using nettest::CRecordingFrame<2>::CRecordingFrame;
    FrameList process() override
    {
        g_clockShiftNs += g_handlingNs.load();
        return nettest::CRecordingFrame<2>::process();
    }
};
BEXON_REGISTER_FRAME(CHostToArmFrame7d7e00)

// Takes the frames of its command while it has room, as the request queue
// does; without room it pauses the connection a frame came over, which
// keeps that frame and hands it in again once resumed.
class CHostToArmFrame7f7f00 : public nettest::CRecordingFrame<3> {
public:
    explicit CHostToArmFrame7f7f00(std::string name) : CRecordingFrame(std::move(name)) {}
    FrameList process() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            if (room() == 0) {
                paused() = devicelinks::pauseReading(*getFrameWrapper());
                cond().notify_all();
                return {};
            }
            --room();
        }
        return CRecordingFrame::process();
    }
    // Guarded by mutex().
    static size_t& room()
    {
        static size_t r = 0;
        return r;
    }
    static bufferevent*& paused()
    {
        static bufferevent* p = nullptr;
        return p;
    }
    static std::vector<uint8_t> taken()
    {
        std::vector<uint8_t> firsts;
        for (const auto& frame : received()) {
            firsts.push_back(frame->data[16]);
        }
        return firsts;
    }
};
BEXON_REGISTER_FRAME(CHostToArmFrame7f7f00)

// Charges its connection's window with answers of kChargeBytes as it is
// handed in, as an answer the loop makes at once does; the charges stay
// until a test drops them.
class CHostToArmFrame7d7f00 : public nettest::CRecordingFrame<4> {
public:
    static constexpr uint64_t kChargeBytes = 20000;
    using nettest::CRecordingFrame<4>::CRecordingFrame;
    FrameList process() override
    {
        if (getFrameWrapper()->source) {
            std::lock_guard<std::mutex> lock(mutex());
            charges().push_back(getFrameWrapper()->source->charge(kChargeBytes));
        }
        return nettest::CRecordingFrame<4>::process();
    }
    // Guarded by mutex().
    static std::vector<std::shared_ptr<CAnswerCharge>>& charges()
    {
        static std::vector<std::shared_ptr<CAnswerCharge>> c;
        return c;
    }
};
BEXON_REGISTER_FRAME(CHostToArmFrame7d7f00)

namespace {

// The charging frames' answers handed over, off the loop thread.
void dropCharges()
{
    std::vector<std::shared_ptr<CAnswerCharge>> charges;
    {
        std::lock_guard<std::mutex> lock(CHostToArmFrame7d7f00::mutex());
        charges.swap(CHostToArmFrame7d7f00::charges());
    }
    std::thread([&charges] { charges.clear(); }).join();
}

}  // namespace

// Host command classes for the robustness run, where none is registered.
class CTestHostCommand : public CHostToArmBaseFrame {
public:
    explicit CTestHostCommand(std::string name) : CHostToArmBaseFrame(std::move(name)) {}
};

namespace {

std::string g_stdout;

// Reuses addresses as the service's listener does, so a port left in
// TIME_WAIT by an earlier test process counts as free.
int listenOn(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool tcpPortFree(uint16_t port)
{
    int fd = listenOn(port);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// The send buffer the service is told to ask for each accepted socket.
constexpr size_t kTestSendBufferBytes = 48u << 10;

class CServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char tmpl[] = "/tmp/bexon-net-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home = tmpl;
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("BEXON_AES_KEY", "2718281828459045", 1);
        ::setenv("BEXON_TCP_SEND_BUFFER_BYTES", std::to_string(kTestSendBufferBytes).c_str(), 1);
        CAES::LoadDefaultKey();
        log = std::make_unique<nettest::CLogCapture>();

        blocker = listenOn(9999);
        expectedTcpPort = 9999;
        while (!tcpPortFree(expectedTcpPort)) {
            ++expectedTcpPort;
        }
        udpPort = 0;
        for (uint16_t p = 47000; p < 48000 && udpPort == 0; ++p) {
            int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(p);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
                udpPort = p;
            }
            ::close(fd);
        }

        ::testing::internal::CaptureStdout();
        loop = std::thread([this] { CLibevent::getInstance()->run(9999, udpPort); });
        eventwait::until([] { return CLibevent::getInstance()->getEventBase() != nullptr; });
        g_stdout = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(CLibevent::getInstance()->getEventBase(), nullptr);
        ASSERT_TRUE(eventwait::until([] { return CLibevent::getInstance()->getUdpBoundPort() != 0; }));
    }
    void TearDown() override
    {
        ::kill(::getpid(), SIGINT);
        if (loop.joinable()) {
            loop.join();
        }
        if (blocker >= 0) {
            ::close(blocker);
        }
        // The service's threads log; they end before the capture goes away.
        CCenterManager::stopWorkers();
        log.reset();
        std::filesystem::remove_all(home);
    }

    std::string home;
    std::thread loop;
    int blocker = -1;
    uint16_t expectedTcpPort = 0;
    uint16_t udpPort = 0;
    std::unique_ptr<nettest::CLogCapture> log;
};

CServiceEnvironment* g_env = static_cast<CServiceEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new CServiceEnvironment()));

int connectService()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

void sendAll(int fd, const Bytes& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        sent += static_cast<size_t>(n);
    }
}

using nettest::recvBytes;

const Bytes kHeartbeat{0x99, 0x99, 0x00, 0x08, 0xAB, 0xCD, 0xEF, 0x01};
const Bytes kAnswer{0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};

Bytes frame(size_t total, uint8_t fill = 0x33)
{
    return nettest::hostFrame(0x7D7D, 0, 0, 0xFFFF, 0, Bytes(total - 16, fill));
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

uint16_t localPort(int fd, bool peer)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                 : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return r == 0 && addr.sin_family == AF_INET ? ntohs(addr.sin_port) : 0;
}

// The service's end of the client connection fd (it runs in this process).
int serviceEndOf(int fd)
{
    const uint16_t client = localPort(fd, false);
    const uint16_t service = static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort());
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int candidate = std::atoi(entry.path().filename().c_str());
        if (candidate != fd && localPort(candidate, false) == service && localPort(candidate, true) == client) {
            return candidate;
        }
    }
    return -1;
}

// The service's context of a client connection, found by its port.
tagSTcpClientContext* contextOfClient(int client)
{
    const uint16_t port = localPort(client, false);
    for (const tagEInterfaceSource source : {tagEInterfaceSource{0}, tagEInterfaceSource{255}}) {
        for (bufferevent* bev : CLibevent::getInstance()->getAllTcpClientContextBev(source)) {
            tagSTcpClientContext* c = CLibevent::getInstance()->getTcpClientContext(bev);
            if (c != nullptr && c->port == port) {
                return c;
            }
        }
    }
    return nullptr;
}

// Waits until the service has read every byte sent on fd: the service's
// end has acknowledged them and holds none unread.
bool serviceReadAll(int fd)
{
    return eventwait::until([fd] {
        int unacked = 0;
        int unread = 0;
        const int end = serviceEndOf(fd);
        return ::ioctl(fd, SIOCOUTQ, &unacked) == 0 && unacked == 0 && end >= 0 &&
               ::ioctl(end, SIOCINQ, &unread) == 0 && unread == 0;
    });
}

// The next heartbeat answer on fd. Host frames pushed in between (the
// connection notice every desktop connection gets, in any order with the
// answer, and the notices pushed to the desktop connection meanwhile, as
// many as came) are read whole by their length field and passed over.
Bytes recvHeartbeatAnswer(int fd)
{
    for (;;) {
        Bytes head = recvBytes(fd, 5);
        if (head.size() < 5) {
            return head;
        }
        if (head[0] == 0x99 && head[1] == 0x99) {
            Bytes rest = recvBytes(fd, 3);
            head.insert(head.end(), rest.begin(), rest.end());
            return head;
        }
        const size_t length = head[3] | (head[4] << 8);
        if (length < 5 || recvBytes(fd, length - 5).size() != length - 5) {
            return head;
        }
    }
}

// Reads fd up to and with the next heartbeat answer. Answers to random
// frames that the service took for real ones come before it, in any form,
// so the stream is scanned rather than cut by length fields.
Bytes recvUntilHeartbeatAnswer(int fd)
{
    Bytes seen;
    while (seen.size() < (1u << 20)) {
        const Bytes next = recvBytes(fd, 1);
        if (next.empty()) {
            return seen;
        }
        seen.push_back(next[0]);
        if (seen.size() >= kAnswer.size() && std::equal(kAnswer.begin(), kAnswer.end(), seen.end() - kAnswer.size())) {
            return kAnswer;
        }
    }
    return seen;
}

// A heartbeat round trip: everything sent before it has been handled.
// Bytes that share a read with a bad length field are dropped with it, and
// the service may still hold the start of a frame too short to judge, so
// once it has read what came before, zeros of a frame's minimum size end
// whatever it holds (a length field of 0 drops them with it) in a read of
// their own; the heartbeat comes after them.
void sync(int fd)
{
    ASSERT_TRUE(serviceReadAll(fd)) << "bytes sent left unread";
    sendAll(fd, Bytes(tcppacking::kMinFrame, 0));
    ASSERT_TRUE(serviceReadAll(fd)) << "bytes sent left unread";
    sendAll(fd, kHeartbeat);
    ASSERT_EQ(recvUntilHeartbeatAnswer(fd), kAnswer) << "heartbeat not answered";
}

// Sends bytes and waits until the service has read them and its read
// callback is over, so that what is sent next comes in a read of its own.
void sendInOwnRead(int fd, const Bytes& bytes)
{
    const std::string readDone = "tcpReadCallBack Exit time cost";
    const size_t reads = g_env->log->count(readDone);
    sendAll(fd, bytes);
    ASSERT_TRUE(serviceReadAll(fd));
    ASSERT_TRUE(eventwait::until([&] { return g_env->log->count(readDone) > reads; }));
}

// The push thread, once the delayed start has made it.
CActivePushToHostThread* pushThread()
{
    CActivePushToHostThread* push = nullptr;
    eventwait::until([&push] {
        push = CCenterManager::getInstance()->getThreadManager()->getActivePushToHostThread();
        return push != nullptr;
    });
    return push;
}

// A notification queued at the push thread, and the push frame it makes.
const Bytes kNoteFrame{0xF6, 0, 0, 20, 0, 0, 0, 0, 3, 0x01, 0x0A, 0x01, 0, 0, 1, 0, 0, 0, 0x42,
                       static_cast<uint8_t>(0xF6 + 20 + 3 + 0x01 + 0x0A + 0x01 + 1 + 0x42)};

bool pushNote()
{
    CActivePushToHostThread* push = pushThread();
    if (push == nullptr) {
        return false;
    }
    SPushToHostFrame note;
    note.id = 0x010a01;
    note.data = {0x42};
    return push->setPushParams(note);
}

using CRoomFrame = CHostToArmFrame7f7f00;

// Frames of the stand-in queue's command, each size bytes long and
// numbered by its first payload byte: count of them from 0, modulo 256.
Bytes roomFrames(size_t count, size_t size = 20)
{
    Bytes all;
    for (size_t i = 0; i < count; ++i) {
        const Bytes one = nettest::hostFrame(0x7F7F, 0, 0, 0xFFFF, 0, Bytes(size - 16, static_cast<uint8_t>(i)));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

std::vector<uint8_t> roomNumbers(size_t count)
{
    std::vector<uint8_t> numbers;
    for (size_t i = 0; i < count; ++i) {
        numbers.push_back(static_cast<uint8_t>(i));
    }
    return numbers;
}

// Room for that many frames more in the stand-in queue, no connection
// paused by it; forget taken first empties what it has taken.
void giveRoom(size_t room, bool forgetTaken = false)
{
    std::lock_guard<std::mutex> lock(CRoomFrame::mutex());
    CRoomFrame::room() = room;
    CRoomFrame::paused() = nullptr;
    if (forgetTaken) {
        CRoomFrame::received().clear();
    }
}

// The connection the stand-in queue pauses; null when it pauses none.
bufferevent* waitPaused()
{
    std::unique_lock<std::mutex> lock(CRoomFrame::mutex());
    CRoomFrame::cond().wait_for(lock, eventwait::kTimeout, [] { return CRoomFrame::paused() != nullptr; });
    return CRoomFrame::paused();
}

std::vector<uint8_t> roomTaken()
{
    std::lock_guard<std::mutex> lock(CRoomFrame::mutex());
    return CRoomFrame::taken();
}

// A resume from a thread other than the loop's, as the request worker's.
void resumeFromWorker(bufferevent* paused)
{
    std::thread([paused] { devicelinks::resumeReading(paused); }).join();
}

// The loop has gone round: a heartbeat answered on another connection.
void roundTrip(int other)
{
    sendAll(other, kHeartbeat);
    ASSERT_EQ(recvHeartbeatAnswer(other), kAnswer);
}

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHostToArmFrame7d7d00::take();
        fd = connectService();
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd = -1;
};

TEST_F(TcpServerTest, BoundNextPortWhenTakenAndRecordsIt)
{
    EXPECT_EQ(CLibevent::getInstance()->getTcpPort(), g_env->expectedTcpPort);
    EXPECT_NE(g_stdout.find("tcp port = " + std::to_string(g_env->expectedTcpPort) + "\n"), std::string::npos)
        << g_stdout;
    auto network = CDeviceSimulator::getInstance()->m_helper.getBasicData()->GetDeviceNetWork();
    const uint16_t recorded = network.tcpPort;  // packed record: compare a copy
    EXPECT_EQ(recorded, g_env->expectedTcpPort);
}

TEST_F(TcpServerTest, HeartbeatsAnsweredWithFixedBytes)
{
    sendAll(fd, cat({kHeartbeat, kHeartbeat, kHeartbeat}));
    EXPECT_EQ(recvBytes(fd, 24), cat({kAnswer, kAnswer, kAnswer}));
}

TEST_F(TcpServerTest, TwoHeartbeatsAndFrameInOneWrite)
{
    sendAll(fd, cat({kHeartbeat, kHeartbeat, frame(40)}));
    EXPECT_EQ(recvBytes(fd, 16), cat({kAnswer, kAnswer}));
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    auto got = CHostToArmFrame7d7d00::take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->bufferSize, 40);
    EXPECT_EQ(got[0]->channelType, FrameChannelType_HTA_LAN);
    EXPECT_EQ(got[0]->fd, 0);
    EXPECT_EQ(Bytes(got[0]->data, got[0]->data + 40), frame(40));
}

TEST_F(TcpServerTest, EveryHeartbeatAnsweredWithOneDot)
{
    // The log lines go to the capture, so standard output carries only the
    // dots. More heartbeats than the server gathers at once, then a frame
    // between heartbeats.
    Bytes stream;
    for (int i = 0; i < 1000; ++i) {
        stream.insert(stream.end(), kHeartbeat.begin(), kHeartbeat.end());
    }
    stream = cat({stream, frame(40), kHeartbeat, kHeartbeat});
    Bytes answers;
    for (int i = 0; i < 1002; ++i) {
        answers.insert(answers.end(), kAnswer.begin(), kAnswer.end());
    }
    const size_t enterBefore = g_env->log->count("tcpReadCallBack heartbeat enter");
    const size_t exitBefore = g_env->log->count("tcpReadCallBack heartbeat exit");
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    sendAll(fd, stream);
    const Bytes got = recvBytes(fd, answers.size());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, answers);
    EXPECT_EQ(out, std::string(1002, '.'));
    // At debug level each heartbeat keeps its two lines.
    EXPECT_EQ(g_env->log->count("tcpReadCallBack heartbeat enter") - enterBefore, 1002u);
    EXPECT_EQ(g_env->log->count("tcpReadCallBack heartbeat exit") - exitBefore, 1002u);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take().size(), 1u);
}

TEST_F(TcpServerTest, LengthBoundsCutOrDiscard)
{
    struct {
        Bytes stream;
        std::vector<int64_t> sizes;
    } cases[] = {
        {frame(16), {16}},
        {frame(16384), {16384}},
        // Bad length fields drop everything held, the good frame after them too.
        {cat({nettest::hostFrame(0x7D7D, 0, 0, 0xFFFF, 0, Bytes(30, 1), 15), frame(20)}), {}},
        {cat({nettest::hostFrame(0x7D7D, 0, 0, 0xFFFF, 0, Bytes(30, 1), 16385), frame(20)}), {}},
    };
    for (const auto& c : cases) {
        sendAll(fd, c.stream);
        sync(fd);
        sendAll(fd, frame(17));  // the stream resynchronises
        ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(c.sizes.size() + 1));
        auto got = CHostToArmFrame7d7d00::take();
        ASSERT_EQ(got.size(), c.sizes.size() + 1);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(got[i]->bufferSize, c.sizes[i]);
        }
        EXPECT_EQ(got.back()->bufferSize, 17);
    }
}

TEST_F(TcpServerTest, SkipBlockOf262)
{
    Bytes block(262, 0x00);
    block[0] = 0xAA;
    block[1] = 0x44;
    sendAll(fd, cat({block, frame(24)}));
    sync(fd);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->bufferSize, 24);

    // 261 such bytes are judged by their length field (0): all dropped.
    block.resize(261);
    sendAll(fd, cat({block, frame(24)}));
    sync(fd);
    EXPECT_FALSE(CHostToArmFrame7d7d00::waitFor(1, 300ms));
}

TEST_F(TcpServerTest, SplitFrameReassembledUnlessStalled)
{
    // Each part in a read of its own: the next is sent once the read of the
    // one before it is over.
    Bytes f = frame(600, 0x44);
    sendInOwnRead(fd, Bytes(f.begin(), f.begin() + 100));
    sendAll(fd, Bytes(f.begin() + 100, f.end()));
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->bufferSize, 600);

    // A pause of more than 1.001 s between the parts loses the first part;
    // the rest begins with a heartbeat and is judged by its own bytes.
    Bytes rest = cat({kHeartbeat, Bytes(30, 0x00)});
    size_t warnings = g_env->log->count("tcp rcv overtime");
    sendInOwnRead(fd, Bytes(f.begin(), f.begin() + 100));
    // The pause itself is what the rule is about: counted from the end of
    // the read.
    std::this_thread::sleep_for(1200ms);
    sendAll(fd, rest);
    EXPECT_EQ(recvBytes(fd, 8), kAnswer);
    sync(fd);
    EXPECT_FALSE(CHostToArmFrame7d7d00::waitFor(1, 300ms));
    EXPECT_EQ(g_env->log->count("tcp rcv overtime"), warnings + 1);
}

// Holds the event loop inside a callback of its own until released, as
// when the service is busy elsewhere: what a host sends meanwhile waits in
// its socket.
class CLoopHold {
public:
    CLoopHold()
    {
        static const timeval now{0, 0};
        event_base_once(CLibevent::getInstance()->getEventBase(), -1, EV_TIMEOUT, &CLoopHold::held, this, &now);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, eventwait::kTimeout, [this] { return m_entered; });
    }
    // Released, and gone only once the loop has left its callback, which
    // reads this object until then.
    ~CLoopHold()
    {
        release();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, eventwait::kTimeout, [this] { return m_left || !m_entered; });
    }
    CLoopHold(const CLoopHold&) = delete;
    CLoopHold& operator=(const CLoopHold&) = delete;
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }

private:
    static void held(evutil_socket_t, short, void* arg)
    {
        auto* self = static_cast<CLoopHold*>(arg);
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_entered = true;
        self->m_cond.notify_all();
        self->m_cond.wait_for(lock, eventwait::kTimeout, [self] { return self->m_released; });
        self->m_left = true;
        self->m_cond.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_entered = false;
    bool m_released = false;
    bool m_left = false;
};

// A read that ends inside a frame, after frames whose handling took a
// while: only the time from the end of that read to the next one is the
// host's pause, only a pause of 1.001 s or more drops the held start, and
// only when the connection's held-bytes timer found nothing more of the
// host waiting then: the rest that waits in the socket, or a read that
// comes late because the service was busy, is no pause of the host.
TEST_F(TcpServerTest, OnlyTheHostsPauseInsideAFrameDropsItsStart)
{
    struct Restore {
        ~Restore()
        {
            CLibevent::setTcpReadClock(nullptr);
            g_handlingNs = 0;
        }
    } restore;
    CLibevent::setTcpReadClock(shiftedClock);
    CHostToArmFrame7d7e00::take();
    const Bytes slow = nettest::hostFrame(0x7D7E, 0, 0, 0xFFFF, 0, Bytes(24, 0x55));
    const Bytes f = frame(600, 0x44);
    const Bytes rest(f.begin() + 100, f.end());
    const int other = connectService();
    ASSERT_GE(other, 0);
    enum class Timer { NotRun, Run, RunWhileRestWaits };
    struct {
        int64_t handlingMs;
        int64_t pauseMs;
        Timer timer;
        bool kept;
    } cases[] = {
        {2000, 0, Timer::Run, true},
        {600, 600, Timer::Run, true},
        {2000, 1100, Timer::Run, false},
        {0, 1100, Timer::Run, false},
        {0, 2000, Timer::NotRun, true},
        {0, 2000, Timer::RunWhileRestWaits, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "handling " << c.handlingMs << " ms, pause " << c.pauseMs << " ms, timer "
                                        << static_cast<int>(c.timer));
        const size_t warnings = g_env->log->count("tcp rcv overtime");
        g_handlingNs = c.handlingMs * 1000000;
        // One write: the slow frame and the start of the next frame.
        sendInOwnRead(fd, cat({slow, Bytes(f.begin(), f.begin() + 100)}));
        ASSERT_TRUE(CHostToArmFrame7d7e00::waitFor(1));
        const std::vector<std::shared_ptr<_stFrameWrapper>> slowOnes = CHostToArmFrame7d7e00::take();
        ASSERT_EQ(slowOnes.size(), 1u);
        bufferevent* bev = nullptr;
        std::memcpy(&bev, slowOnes[0]->peer, sizeof(bev));
        tagSTcpClientContext* context = CLibevent::getInstance()->getTcpClientContext(bev);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->heldEvent, nullptr);
        // The test runs the timer itself, on the shifted clock.
        event_del(context->heldEvent);
        g_clockShiftNs += c.pauseMs * 1000000;
        if (c.timer == Timer::Run) {
            event_active(context->heldEvent, EV_TIMEOUT, 1);
            { const CLoopHold turn; }
            roundTrip(other);
            sendAll(fd, rest);
        } else if (c.timer == Timer::RunWhileRestWaits) {
            CLoopHold hold;
            sendAll(fd, rest);
            const int end = serviceEndOf(fd);
            ASSERT_GE(end, 0);
            ASSERT_TRUE(eventwait::until([&] {
                int unread = 0;
                return ::ioctl(end, SIOCINQ, &unread) == 0 && unread == static_cast<int>(rest.size());
            }));
            event_active(context->heldEvent, EV_TIMEOUT, 1);
        } else {
            sendAll(fd, rest);
        }
        // A dropped start leaves the rest to be judged by its own bytes:
        // their length field (0x4444) drops them too.
        sync(fd);
        sendAll(fd, frame(17));
        // Up to the frame that shows the stream in step again.
        std::vector<int64_t> got;
        ASSERT_TRUE(eventwait::until([&got] {
            for (const auto& w : CHostToArmFrame7d7d00::take()) {
                got.push_back(w->bufferSize);
            }
            return !got.empty() && got.back() == 17;
        }));
        EXPECT_EQ(got, c.kept ? std::vector<int64_t>({600, 17}) : std::vector<int64_t>({17}));
        EXPECT_EQ(g_env->log->count("tcp rcv overtime"), warnings + (c.kept ? 0 : 1));
    }
    ::close(other);
}

// A connection paused while its stream is cut: the frame that found no room
// and those after it wait, another connection is served meanwhile, and a
// resume from another thread hands them all in, once each and in order.
TEST_F(TcpServerTest, PausedConnectionKeepsItsFramesUntilResumed)
{
    using Frame = CRoomFrame;
    giveRoom(5, true);
    const std::vector<uint8_t> order = roomNumbers(20);
    sendAll(fd, cat({roomFrames(20), kHeartbeat}));
    bufferevent* paused = waitPaused();
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(roomTaken(), std::vector<uint8_t>(order.begin(), order.begin() + 5));
    int other = connectService();
    ASSERT_GE(other, 0);
    sendAll(other, kHeartbeat);
    EXPECT_EQ(recvHeartbeatAnswer(other), kAnswer) << "another connection was not served during the pause";
    ::close(other);
    EXPECT_EQ(roomTaken().size(), 5u) << "the paused connection was read";
    giveRoom(100);
    resumeFromWorker(paused);
    EXPECT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    std::unique_lock<std::mutex> lock(Frame::mutex());
    ASSERT_TRUE(Frame::cond().wait_for(lock, eventwait::kTimeout, [] { return Frame::received().size() >= 20; }));
    EXPECT_EQ(Frame::taken(), order);
    EXPECT_EQ(Frame::paused(), nullptr);
}

// A pause longer than held bytes may wait: the host's pause starts afresh
// at the resume, so the frame that found no room and those held with it
// are all handed in.
TEST_F(TcpServerTest, PauseLongerThanTheStaleTimeKeepsTheHeldFrames)
{
    struct Restore {
        ~Restore() { CLibevent::setTcpReadClock(nullptr); }
    } restore;
    CLibevent::setTcpReadClock(shiftedClock);
    giveRoom(5, true);
    sendAll(fd, roomFrames(20));
    bufferevent* paused = waitPaused();
    ASSERT_NE(paused, nullptr);
    const size_t warnings = g_env->log->count("tcp rcv overtime");
    // Two seconds pass, on the read clock, while the connection waits.
    g_clockShiftNs += 2000000000;
    giveRoom(100);
    resumeFromWorker(paused);
    sendAll(fd, kHeartbeat);
    ASSERT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    EXPECT_EQ(roomTaken(), roomNumbers(20));
    EXPECT_EQ(g_env->log->count("tcp rcv overtime"), warnings);
}

// A paused connection is not read: its sender stalls once the socket's
// buffers are full, far short of the stream it would send, instead of the
// service taking the stream into memory; resumed, it is read to its end.
TEST_F(TcpServerTest, SenderOnAPausedConnectionStalls)
{
    constexpr size_t kFrame = tcppacking::kMaxFrame;
    const Bytes all = roomFrames((16u << 20) / kFrame, kFrame);
    const int small = 64 << 10;
    ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)), 0);
    giveRoom(1, true);
    size_t sent = 2 * kFrame;
    sendAll(fd, Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(sent)));
    bufferevent* paused = waitPaused();
    ASSERT_NE(paused, nullptr);
    const int end = serviceEndOf(fd);
    ASSERT_GE(end, 0);
    // What the service has taken off the connection: all sent less what
    // the two ends' socket buffers hold.
    auto takenOff = [&] {
        int unsent = 0;
        int unread = 0;
        EXPECT_EQ(::ioctl(fd, SIOCOUTQ, &unsent), 0);
        EXPECT_EQ(::ioctl(end, SIOCINQ, &unread), 0);
        return static_cast<int64_t>(sent) - unsent - unread;
    };
    // Writes without waiting; false once the socket takes nothing more.
    auto writeOn = [&] {
        const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            EXPECT_EQ(errno, EAGAIN);
            return false;
        }
        sent += static_cast<size_t>(n);
        return true;
    };
    int other = connectService();
    ASSERT_GE(other, 0);
    // Stalled: while the loop goes round twice, the service takes nothing
    // and the socket takes nothing more.
    while (sent < all.size()) {
        if (writeOn()) {
            continue;
        }
        const int64_t before = takenOff();
        roundTrip(other);
        roundTrip(other);
        if (takenOff() == before && !writeOn()) {
            break;
        }
    }
    ::close(other);
    EXPECT_LT(sent, all.size()) << "the service read the paused connection into memory";
    EXPECT_EQ(roomTaken().size(), 1u);
    giveRoom(all.size() / kFrame);
    resumeFromWorker(paused);
    sendAll(fd, cat({Bytes(all.begin() + static_cast<std::ptrdiff_t>(sent), all.end()), kHeartbeat}));
    ASSERT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    EXPECT_EQ(roomTaken(), roomNumbers(all.size() / kFrame));
}

// A paused connection is not idle: past the idle time its timer leaves it
// alone, and once resumed all it sent is handed in, also what still waits
// in its socket.
TEST_F(TcpServerTest, PausedConnectionOutlastsTheIdleTime)
{
    giveRoom(5, true);
    sendAll(fd, roomFrames(100, 1000));
    bufferevent* paused = waitPaused();
    ASSERT_NE(paused, nullptr);
    tagSTcpClientContext* context = CLibevent::getInstance()->getTcpClientContext(paused);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->heartBeatEvent, nullptr);
    const std::string timedOut = "heartbeat package callBack time_out...";
    const size_t timeouts = g_env->log->count(timedOut);
    // The idle time has passed since the last read, and the timer fires.
    context->lastRcvTime = idleClockAgo(CLibevent::kHeartbeatTimeoutSec + 5);
    event_active(context->heartBeatEvent, EV_TIMEOUT, 1);
    int other = connectService();
    ASSERT_GE(other, 0);
    roundTrip(other);
    roundTrip(other);
    ::close(other);
    EXPECT_EQ(g_env->log->count(timedOut), timeouts);
    const std::vector<bufferevent*> valid = CLibevent::getInstance()->getAllTcpClientContextBev(255);
    ASSERT_NE(std::find(valid.begin(), valid.end(), paused), valid.end()) << "dropped as idle while paused";
    giveRoom(100);
    resumeFromWorker(paused);
    sendAll(fd, kHeartbeat);
    ASSERT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    EXPECT_EQ(roomTaken(), roomNumbers(100));
}

// The request queue itself behind the intake, at its least bound: a
// stream of requests far past it pauses the connection, is resumed, and
// every request is answered once, in order, on the connection.
TEST_F(TcpServerTest, RequestStreamThroughTheRequestQueueIsAnsweredInOrder)
{
    // Requests are taken once the device is ready, which no board reports
    // here; the delayed start has made the service's own queue, which this
    // one stands in for.
    struct SReady {
        SReady() { CDeviceSimulator::m_helper.SetDeviceParamReady(1); }
        ~SReady() { CDeviceSimulator::m_helper.SetDeviceParamReady(0); }
    } ready;
    CDealHtaFrame0002Thread* own = nullptr;
    ASSERT_TRUE(eventwait::until([&own] {
        own = CCenterManager::getInstance()->getThreadManager()->getDealHtaFrame0002Thread();
        return own != nullptr;
    }));
    storage_test::CScopedEnv bound("BEXON_REQUEST_QUEUE_MAX_BYTES", std::to_string(64u << 10));
    CDealHtaFrame0002Thread queue;
    ASSERT_EQ(queue.maxQueuedBytes(), 64u << 10);
    struct SInstalled {
        CDealHtaFrame0002Thread* queue;
        CDealHtaFrame0002Thread* own;
        ~SInstalled()
        {
            currentinstance::withdraw(queue);
            currentinstance::publish(own);
        }
    } installed{&queue, own};
    currentinstance::publish(&queue);

    constexpr uint16_t kRequests = 1000;
    Bytes stream;
    for (uint16_t serial = 1; serial <= kRequests; ++serial) {
        for (const auto& pack : requestframes::twoPackRequest(serial)) {
            const Bytes frame = requestframes::bytes(pack);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
    }
    ASSERT_GT(stream.size(), 8 * queue.maxQueuedBytes());
    const std::string pausedLine = "queue full: connection";
    const size_t pauses = g_env->log->count(pausedLine);
    std::thread sender([this, &stream] { sendAll(fd, stream); });
    struct SJoin {
        std::thread& thread;
        int fd;
        ~SJoin()
        {
            // A sender still blocked when the test fails is woken.
            ::shutdown(fd, SHUT_RDWR);
            thread.join();
        }
    } join{sender, fd};
    // The worker starts once the stream has paused the connection.
    ASSERT_TRUE(eventwait::until([&] { return g_env->log->count(pausedLine) > pauses; }));
    queue.Start();

    // The serials of the answers up to a heartbeat answer or the count,
    // each frame read whole; frames pushed to the connection meanwhile are
    // passed over.
    std::vector<uint16_t> serials;
    auto readAnswers = [&](size_t count) {
        while (serials.size() < count) {
            Bytes frame = recvBytes(fd, kAnswer.size());
            ASSERT_EQ(frame.size(), kAnswer.size()) << serials.size() << " answers came";
            if (frame == kAnswer) {
                return;
            }
            ASSERT_EQ(frame[0], 0xF6);
            const size_t length = frame[3] | (frame[4] << 8);
            ASSERT_GE(length, 19u);
            const Bytes rest = recvBytes(fd, length - frame.size());
            ASSERT_EQ(rest.size(), length - frame.size());
            frame.insert(frame.end(), rest.begin(), rest.end());
            if (frame[8] != 1) {
                continue;
            }
            ASSERT_EQ(Bytes(frame.begin() + 9, frame.begin() + 12), Bytes({5, 7, 1}));
            ResponseFrame::CSyncResponse sync;
            ASSERT_TRUE(sync.ParseFromArray(frame.data() + 18, static_cast<int>(length) - 19));
            ASSERT_EQ(sync.op_result(), 1) << "answer " << serials.size();
            serials.push_back(static_cast<uint16_t>(frame[12] | (frame[13] << 8)));
        }
    };
    readAnswers(kRequests);
    ASSERT_EQ(serials.size(), kRequests);
    for (size_t i = 0; i < serials.size(); ++i) {
        ASSERT_EQ(serials[i], i + 1) << "answer " << i;
    }
    EXPECT_GT(g_env->log->count(pausedLine), pauses);
    EXPECT_TRUE(eventwait::until([&] { return queue.queuedBytes() == 0; }));
    // No answer more before that of a heartbeat sent now.
    sendAll(fd, kHeartbeat);
    readAnswers(kRequests + 1);
    EXPECT_EQ(serials.size(), kRequests);
}

// A frame from each connection, in turn, as the service hands them on.
auto oneFrameEach(int first, int second)
{
    sendAll(first, frame(20, 1));
    const bool one = CHostToArmFrame7d7d00::waitFor(1);
    sendAll(second, frame(20, 2));
    const bool two = one && CHostToArmFrame7d7d00::waitFor(2);
    auto got = CHostToArmFrame7d7d00::take();
    if (!two) {
        got.clear();
    }
    return got;
}

// Sends bytes back to the connection a frame came from.
void answerFrame(const _stFrameWrapper& from, const Bytes& reply)
{
    auto answer = std::make_shared<_stFrameWrapper>();
    std::memcpy(answer->peer, from.peer, sizeof(answer->peer));
    answer->channelType = from.channelType;
    answer->setData(reply.data(), static_cast<int64_t>(reply.size()));
    CLibevent::getInstance()->sendData(answer);
}

TEST_F(TcpServerTest, AnswersGoToTheirOwnConnection)
{
    int other = connectService();
    ASSERT_GE(other, 0);
    const auto got = oneFrameEach(fd, other);
    ASSERT_EQ(got.size(), 2u);
    const Bytes reply{1, 2, 3, 4, 5, 6, 7};
    answerFrame(*got[1], reply);
    EXPECT_EQ(recvBytes(other, reply.size()), reply);
    // Sent after the answer: on fd nothing may come before its own answer.
    sendAll(fd, kHeartbeat);
    EXPECT_EQ(recvBytes(fd, kAnswer.size()), kAnswer) << "the answer went to the other connection too";
    ::close(other);
}

// A send frees the connections marked invalid, not only its own: one
// merely marked (not closed) is closed by an answer to another host.
TEST_F(TcpServerTest, ASendFreesAnotherConnectionMarkedInvalid)
{
    int other = connectService();
    ASSERT_GE(other, 0);
    const auto got = oneFrameEach(fd, other);
    ASSERT_EQ(got.size(), 2u);
    bufferevent* otherBev = nullptr;
    std::memcpy(&otherBev, got[1]->peer, sizeof(otherBev));
    CLibevent::getInstance()->disableTcpClientContext(otherBev);

    const Bytes reply{4, 5, 6};
    answerFrame(*got[0], reply);
    EXPECT_EQ(recvBytes(fd, reply.size()), reply);
    pollfd end{other, POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, eventwait::kTimeoutMs), 1)
        << "the connection marked invalid was not freed";
    uint8_t byte = 0;
    EXPECT_EQ(::recv(other, &byte, 1, 0), 0) << "not closed";
    ::close(other);
}

TEST_F(TcpServerTest, UnknownConnectionIsNotSentTo)
{
    auto answer = std::make_shared<_stFrameWrapper>();
    answer->channelType = FrameChannelType_HTA_LAN;
    uintptr_t bogus = 0x1234;
    std::memcpy(answer->peer, &bogus, sizeof(bogus));
    const uint8_t byte = 7;
    answer->setData(&byte, 1);
    size_t before = g_env->log->count("tcp-life sendDataToHost interfaceInfo not valid");
    CLibevent::getInstance()->sendData(answer);
    EXPECT_EQ(g_env->log->count("tcp-life sendDataToHost interfaceInfo not valid"), before + 1);
}

TEST_F(TcpServerTest, NotificationsGoToOneDesktopConnection)
{
    int other = connectService();
    ASSERT_GE(other, 0);
    sync(fd);
    sync(other);
    eventwait::until([] { return CLibevent::getInstance()->getAllTcpClientContextBev(255).size() == 2; });
    ASSERT_EQ(CLibevent::getInstance()->getAllTcpClientContextBev(255).size(), 2u);
    ASSERT_TRUE(pushNote());
    const Bytes& expected = kNoteFrame;
    // Whichever connection it reaches, the other then answers a heartbeat
    // with nothing before the answer.
    pollfd both[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
    ASSERT_GT(::poll(both, 2, eventwait::kTimeoutMs), 0) << "no connection receives it";
    const bool toFirst = (both[0].revents & POLLIN) != 0;
    const int receiver = toFirst ? fd : other;
    const int bystander = toFirst ? other : fd;
    Bytes got = recvBytes(receiver, expected.size());
    sendAll(bystander, kHeartbeat);
    Bytes after = recvBytes(bystander, kAnswer.size());
    EXPECT_EQ(after, kAnswer) << "exactly one connection receives it";
    EXPECT_EQ(got, expected);
    ::close(other);
}

TEST_F(TcpServerTest, PushFramesLeaveAtLeastFiveMillisecondsApart)
{
    sync(fd);
    CActivePushToHostThread* push = pushThread();
    ASSERT_NE(push, nullptr);
    // The fifth frame is handed on no sooner than four pauses after the first.
    const auto start = std::chrono::steady_clock::now();
    for (uint8_t i = 0; i < 5; ++i) {
        SPushToHostFrame note;
        note.id = 0x010601;
        note.data = {i};
        push->setPushParams(note);
    }
    for (uint8_t i = 0; i < 5; ++i) {
        Bytes got = recvBytes(fd, 20);
        ASSERT_EQ(got.size(), 20u);
        EXPECT_EQ(got[18], i);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST_F(TcpServerTest, OtherSoftwareCheckedOnConnect)
{
    // Every loopback peer is 127.0.0.1: never other software.
    int fd = connectService();
    ASSERT_GE(fd, 0);
    eventwait::until([] { return g_env->log->count("other software connect changed, miravo exit:false") != 0; });
    ::close(fd);
    EXPECT_GE(g_env->log->count("other software connect changed, miravo exit:false"), 1u);
    EXPECT_EQ(g_env->log->count("other software connect changed, miravo exit:true"), 0u);
}

TEST_F(TcpServerTest, SilentConnectionTimesOutAndItsAnswerIsDropped)
{
    size_t timeouts = g_env->log->count("heartbeat package callBack time_out...");
    eventwait::until([&] { return g_env->log->count("heartbeat package callBack time_out...") > timeouts; },
                     std::chrono::seconds(CLibevent::kHeartbeatTimeoutSec) + eventwait::kTimeout);
    EXPECT_EQ(g_env->log->count("heartbeat package callBack time_out..."), timeouts + 1);

    // The request is still framed and handed on ...
    sendAll(fd, frame(20));
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    auto got = CHostToArmFrame7d7d00::take();
    // ... but its answer finds the connection invalid and frees it.
    auto answer = std::make_shared<_stFrameWrapper>();
    std::memcpy(answer->peer, got[0]->peer, sizeof(answer->peer));
    answer->channelType = FrameChannelType_HTA_LAN;
    const uint8_t reply = 9;
    answer->setData(&reply, 1);
    CLibevent::getInstance()->sendData(answer);
    Bytes rest = recvBytes(fd, 1);
    EXPECT_TRUE(rest.empty()) << "answer sent to a timed-out connection";
    EXPECT_GE(g_env->log->count("not valid, connection removed"), 1u);
}

// A connection whose answers fill their window is read no further, its
// heartbeats included, while another is served; once the window has room
// the frames it held come in order.
TEST_F(TcpServerTest, FullAnswerWindowStopsReadingThatConnectionAlone)
{
    sendAll(fd, frame(20, 0));
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    std::shared_ptr<CRequestSource> source = requestsources::find(*CHostToArmFrame7d7d00::take()[0]);
    ASSERT_NE(source, nullptr);
    std::shared_ptr<CAnswerCharge> waiting = source->charge(CRequestSource::kAnswerWindowBytes);
    Bytes held;
    for (uint8_t i = 1; i <= 6; ++i) {
        const Bytes one = frame(20, i);
        held.insert(held.end(), one.begin(), one.end());
    }
    sendAll(fd, cat({held, kHeartbeat}));
    int other = connectService();
    ASSERT_GE(other, 0);
    sendAll(other, kHeartbeat);
    EXPECT_EQ(recvHeartbeatAnswer(other), kAnswer) << "another connection was not served";
    ::close(other);
    ASSERT_TRUE(serviceReadAll(fd));
    EXPECT_TRUE(CHostToArmFrame7d7d00::take().empty()) << "a connection with a full window was read";

    std::thread([&waiting] { waiting.reset(); }).join();
    EXPECT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(6));
    std::vector<uint8_t> fills;
    for (const auto& got : CHostToArmFrame7d7d00::take()) {
        fills.push_back(got->data[16]);
    }
    EXPECT_EQ(fills, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

// Reads that wait together: a light connection's comes before the busy
// connections' that wait beside it, after at most one look's worth of
// them. Busy are connections new to the service and those whose answer
// window is half full.
TEST_F(TcpServerTest, LightConnectionIsReadBeforeTheBusyOnesBesideIt)
{
    for (const bool windowHalfFull : {false, true}) {
        SCOPED_TRACE(windowHalfFull ? "window half full" : "new connections");
        sendAll(fd, kHeartbeat);
        ASSERT_EQ(recvHeartbeatAnswer(fd), kAnswer);
        std::vector<int> busy;
        std::vector<std::shared_ptr<CAnswerCharge>> charges;
        for (int i = 0; i < 3 * libeventparts::kBusyTurnsPerLook; ++i) {
            const int other = connectService();
            ASSERT_GE(other, 0);
            busy.push_back(other);
            ASSERT_TRUE(eventwait::until([other] { return serviceEndOf(other) >= 0; }));
            if (windowHalfFull) {
                sendAll(other, frame(20, 0));
                ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
                std::shared_ptr<CRequestSource> source = requestsources::find(*CHostToArmFrame7d7d00::take()[0]);
                ASSERT_NE(source, nullptr);
                charges.push_back(source->charge(CRequestSource::kAnswerWindowBytes / 2));
                sendAll(other, kHeartbeat);
                ASSERT_EQ(recvHeartbeatAnswer(other), kAnswer);
            }
        }
        size_t linesBefore = 0;
        {
            CLoopHold hold;
            for (const int one : busy) {
                sendAll(one, kHeartbeat);
            }
            sendAll(fd, kHeartbeat);
            for (const int one : busy) {
                ASSERT_TRUE(eventwait::until([one] {
                    int unread = 0;
                    return ::ioctl(serviceEndOf(one), SIOCINQ, &unread) == 0 && unread > 0;
                }));
            }
            linesBefore = g_env->log->lines().size();
        }
        for (const int one : busy) {
            EXPECT_EQ(recvHeartbeatAnswer(one), kAnswer);
        }
        EXPECT_EQ(recvHeartbeatAnswer(fd), kAnswer);
        const auto readLine = [](int client) {
            return "tcpReadCallBack ip: 127.0.0.1 port: " + std::to_string(localPort(client, false));
        };
        const std::vector<std::string> lines = g_env->log->lines();
        size_t busyBefore = 0;
        bool lightRead = false;
        for (size_t i = linesBefore; i < lines.size() && !lightRead; ++i) {
            lightRead = lines[i].ends_with(readLine(fd));
            busyBefore += std::any_of(busy.begin(), busy.end(),
                                      [&](int one) { return lines[i].ends_with(readLine(one)); });
        }
        EXPECT_TRUE(lightRead);
        EXPECT_LE(busyBefore, static_cast<size_t>(libeventparts::kBusyTurnsPerLook));
        std::thread([&charges] { charges.clear(); }).join();
        for (const int one : busy) {
            ::close(one);
        }
    }
}

// The loop's own events go before light connections that are ready
// beside them: a new connection, ready after many light ones, is accepted
// before any of them is read.
TEST_F(TcpServerTest, ANewConnectionIsAcceptedBeforeTheLightReadsBesideIt)
{
    std::vector<int> light;
    for (int i = 0; i < 16; ++i) {
        const int one = connectService();
        ASSERT_GE(one, 0);
        light.push_back(one);
        // One read of it, answered: light from then on.
        roundTrip(one);
    }
    const std::string accepted = "CLibevent::addTcpClientContext bev addr";
    const auto readLine = [](int client) {
        return "tcpReadCallBack ip: 127.0.0.1 port: " + std::to_string(localPort(client, false));
    };
    int fresh = -1;
    size_t linesBefore = 0;
    {
        CLoopHold hold;
        for (const int one : light) {
            sendAll(one, kHeartbeat);
        }
        for (const int one : light) {
            ASSERT_TRUE(eventwait::until([one] {
                int unread = 0;
                return ::ioctl(serviceEndOf(one), SIOCINQ, &unread) == 0 && unread > 0;
            }));
        }
        // Ready last: connected once the light ones wait in their sockets.
        fresh = connectService();
        ASSERT_GE(fresh, 0);
        linesBefore = g_env->log->lines().size();
    }
    for (const int one : light) {
        EXPECT_EQ(recvHeartbeatAnswer(one), kAnswer);
    }
    ASSERT_TRUE(eventwait::until([&] { return contextOfClient(fresh) != nullptr; }));
    const std::vector<std::string> lines = g_env->log->lines();
    size_t lightReads = 0;
    bool acceptSeen = false;
    for (size_t i = linesBefore; i < lines.size() && !acceptSeen; ++i) {
        acceptSeen = lines[i].find(accepted) != std::string::npos;
        lightReads += std::any_of(light.begin(), light.end(),
                                  [&](int one) { return lines[i].ends_with(readLine(one)); });
    }
    EXPECT_TRUE(acceptSeen);
    EXPECT_EQ(lightReads, 0u) << "light reads ran before the accept";
    ::close(fresh);
    for (const int one : light) {
        ::close(one);
    }
}

// A zero-time event at a level of the loop, made on the loop's base; it
// records that it ran. Freed only once it has run.
class CPostedEvent {
public:
    explicit CPostedEvent(int priority)
        : m_state(std::make_shared<SState>()),
          m_event(event_new(CLibevent::getInstance()->getEventBase(), -1, 0, &CPostedEvent::ran, m_state.get()))
    {
        if (m_event != nullptr) {
            event_priority_set(m_event, priority);
            event_active(m_event, EV_TIMEOUT, 0);
        }
    }
    ~CPostedEvent()
    {
        // One never run is left to the end of the process, not freed under the loop.
        if (m_event != nullptr && eventwait::until([this] { return hasRun(); })) {
            event_free(m_event);
        }
    }
    CPostedEvent(const CPostedEvent&) = delete;
    CPostedEvent& operator=(const CPostedEvent&) = delete;
    bool hasRun() const { return m_state->ran.load(); }
    bool runsWithin(std::chrono::milliseconds bound) const
    {
        return m_event != nullptr && eventwait::until([this] { return hasRun(); }, bound);
    }

private:
    struct SState {
        std::atomic<bool> ran{false};
    };
    static void ran(evutil_socket_t, short, void* arg) { static_cast<SState*>(arg)->ran = true; }
    std::shared_ptr<SState> m_state;
    event* m_event;
};

// Light connections that keep heartbeats coming hold back neither the
// loop's own events, nor the busy level, nor a new connection: each is
// served within a second however many pump.
TEST_F(TcpServerTest, LightConnectionsKeepingTheLoopReadingHoldBackNothingElse)
{
    constexpr auto kBound = std::chrono::milliseconds(1000);
    const auto port = static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort());
    for (const int pumped : {4, 32}) {
        SCOPED_TRACE(std::to_string(pumped) + " pumping connections");
        nettest::CHeartbeatPumps pumps(port, pumped, 32);
        ASSERT_TRUE(pumps.started());
        // Pumping: many answers came since the pumps began.
        ASSERT_TRUE(eventwait::until([&] { return pumps.answers() > 100u * static_cast<uint64_t>(pumped); }));
        {
            const CPostedEvent own(libeventparts::kOwnPriority);
            EXPECT_TRUE(own.runsWithin(kBound)) << "an event of the loop's own level waited";
            const CPostedEvent busy(libeventparts::kBusyPriority);
            EXPECT_TRUE(busy.runsWithin(kBound)) << "an event of the busy level waited";
            const uint64_t before = pumps.answers();
            const int fresh = connectService();
            ASSERT_GE(fresh, 0);
            sendAll(fresh, kHeartbeat);
            pollfd answered{fresh, POLLIN, 0};
            EXPECT_EQ(::poll(&answered, 1, static_cast<int>(kBound.count())), 1) << "a new connection waited";
            ::close(fresh);
            // The pumps are still served beside it.
            EXPECT_TRUE(eventwait::until([&] { return pumps.answers() > before; }));
            // Not pumping, the loop runs them, if they waited, before they go.
            pumps.stop();
        }
    }
}

// A heartbeat marks its connection known: the first frame after one finds
// its source known, the first frame of a connection that sent nothing
// before it finds it new.
TEST_F(TcpServerTest, HeartbeatMarksItsConnectionKnown)
{
    const int greeted = connectService();
    ASSERT_GE(greeted, 0);
    sendAll(greeted, kHeartbeat);
    ASSERT_EQ(recvHeartbeatAnswer(greeted), kAnswer);
    for (const int client : {fd, greeted}) {
        SCOPED_TRACE(client == greeted ? "after a heartbeat" : "first");
        sendAll(client, frame(20));
        ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
        std::shared_ptr<CRequestSource> source = requestsources::find(*CHostToArmFrame7d7d00::take()[0]);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->known(), client == greeted);
    }
    ::close(greeted);
}

// A connection the service owes answers is not idle: while the request
// queue holds its frames (queued or in work), or, its frames done, while
// their answer waits at the output, charged to its window, its timer
// leaves it alone past the idle time. Once the frames are done, or the
// answer is written to it, the idle time counts again: a host that does
// not read is dropped at its time-out.
TEST_F(TcpServerTest, ConnectionOwedAnswersOutlastsTheIdleTime)
{
    const std::string timedOut = "heartbeat package callBack time_out...";
    int other = connectService();
    ASSERT_GE(other, 0);
    for (const bool answerWaits : {false, true}) {
        SCOPED_TRACE(answerWaits ? "its answer waits at the output" : "its frames are queued");
        const int client = connectService();
        ASSERT_GE(client, 0);
        sendAll(client, frame(20));
        ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
        const std::shared_ptr<_stFrameWrapper> got = CHostToArmFrame7d7d00::take()[0];
        bufferevent* bev = nullptr;
        std::memcpy(&bev, got->peer, sizeof(bev));
        tagSTcpClientContext* context = CLibevent::getInstance()->getTcpClientContext(bev);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->heartBeatEvent, nullptr);
        std::shared_ptr<CRequestSource> source = requestsources::find(*got);
        ASSERT_NE(source, nullptr);
        const size_t timeouts = g_env->log->count(timedOut);
        const int end = serviceEndOf(client);
        ASSERT_GE(end, 0);
        // The idle time has passed since the last read, and the timer fires,
        // after a look once its host has taken all it was sent.
        const auto idleTimeOut = [&] {
            ASSERT_TRUE(eventwait::until([&] {
                int inSocket = 0;
                return ::ioctl(end, SIOCOUTQ, &inSocket) == 0 && inSocket == 0;
            }));
            // A turn of the loop at the timer's level follows its callback;
            // another connection's read may come before it.
            context->lastRcvTime = idleClockAgo(0);
            event_active(context->heartBeatEvent, EV_TIMEOUT, 1);
            { const CLoopHold turn; }
            context->lastRcvTime = idleClockAgo(CLibevent::kHeartbeatTimeoutSec + 5);
            event_active(context->heartBeatEvent, EV_TIMEOUT, 1);
            { const CLoopHold turn; }
            roundTrip(other);
        };
        auto answer = std::make_shared<_stFrameWrapper>();
        std::memcpy(answer->peer, got->peer, sizeof(answer->peer));
        answer->channelType = FrameChannelType_HTA_LAN;
        answer->source = source;
        const Bytes reply = {0x5A, 0xA5, 0x01};
        answer->setData(reply.data(), static_cast<int64_t>(reply.size()));
        std::shared_ptr<CAnswerCharge> charge;
        if (answerWaits) {
            charge = source->charge(reply.size());
            ASSERT_FALSE(source->queued());
        } else {
            source->markQueued();
        }
        idleTimeOut();
        EXPECT_EQ(g_env->log->count(timedOut), timeouts) << "dropped as idle while it was owed answers";
        // Judged again within a look's second, not a whole idle time later.
        timeval due{};
        ASSERT_TRUE(event_pending(context->heartBeatEvent, EV_TIMEOUT, &due));
        timeval now{};
        ::gettimeofday(&now, nullptr);
        EXPECT_LE(due.tv_sec - now.tv_sec, 2) << "its timer waits an idle time again";
        if (answerWaits) {
            // The output thread hands it over, then releases its charge.
            CLibevent::getInstance()->sendData(answer);
            charge.reset();
            EXPECT_EQ(recvBytes(client, reply.size()), reply) << "the answer owed was not written";
        } else {
            source->markIdle(requestsources::now());
        }
        idleTimeOut();
        EXPECT_EQ(g_env->log->count(timedOut), timeouts + 1);
        ::close(client);
    }
    ::close(other);
}

// A client connection and the service's side of it: its connection, its
// context and its source, found by a frame it sends. The service's socket
// takes little, so what the service writes to it soon waits in its output;
// or (windowFirst) the client's receive window is small from the connect
// on and the service's socket takes much, so what the service writes waits
// in the socket.
struct SServedClient {
    int fd = -1;
    bufferevent* bev = nullptr;
    tagSTcpClientContext* context = nullptr;
    std::shared_ptr<CRequestSource> source;
    // Answer bytes written to it through the service's send path.
    size_t written = 0;

    void open(int small = 4096, bool windowFirst = false)
    {
        // What an earlier client left is not this one's.
        CHostToArmFrame7d7d00::take();
        if (windowFirst) {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort()));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        } else {
            fd = connectService();
            ASSERT_GE(fd, 0);
            ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
        }
        sendAll(fd, frame(20));
        ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
        const int end = serviceEndOf(fd);
        ASSERT_GE(end, 0);
        const int sendBuffer = windowFirst ? 256 << 10 : small;
        ASSERT_EQ(setsockopt(end, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer)), 0);
        const std::shared_ptr<_stFrameWrapper> got = CHostToArmFrame7d7d00::take()[0];
        std::memcpy(&bev, got->peer, sizeof(bev));
        context = CLibevent::getInstance()->getTcpClientContext(bev);
        ASSERT_NE(context, nullptr);
        source = requestsources::find(*got);
        ASSERT_NE(source, nullptr);
    }
    size_t queued() const
    {
        bufferevent_lock(bev);
        const size_t n = evbuffer_get_length(bufferevent_get_output(bev));
        bufferevent_unlock(bev);
        return n;
    }
    // An answer as the output thread sends it: charged, handed to the
    // connection, released.
    void answer(size_t size)
    {
        auto wrapper = std::make_shared<_stFrameWrapper>();
        std::memcpy(wrapper->peer, &bev, sizeof(bev));
        wrapper->channelType = FrameChannelType_HTA_LAN;
        wrapper->source = source;
        const Bytes reply(size, static_cast<uint8_t>(written));
        wrapper->setData(reply.data(), static_cast<int64_t>(reply.size()));
        std::shared_ptr<CAnswerCharge> charge = source->charge(reply.size());
        CLibevent::getInstance()->sendData(wrapper);
        charge.reset();
        written += reply.size();
    }
    // Its idle timer fired once its kernel has taken what it takes without
    // a read, with its idle time running: the timer's look at what it took
    // counts that, and only what it takes from here on is new. The loop
    // goes round on other before and after.
    void look(int other) const
    {
        roundTrip(other);
        event_active(context->heartBeatEvent, EV_TIMEOUT, 1);
        { const CLoopHold turn; }
        roundTrip(other);
    }
    // Answers until more than a window's bytes wait unsent.
    void fillOutput()
    {
        for (int i = 0; i < 1000 && queued() <= CRequestSource::kAnswerWindowBytes; ++i) {
            answer(16000);
        }
        ASSERT_GT(queued(), CRequestSource::kAnswerWindowBytes);
    }
    // Answers until more than a window waits in the service's socket, none
    // in the connection's output (opened with windowFirst).
    void fillSocket()
    {
        const int end = serviceEndOf(fd);
        ASSERT_GE(end, 0);
        int inSocket = 0;
        for (int i = 0; i < 64 && inSocket <= static_cast<int>(CRequestSource::kAnswerWindowBytes); ++i) {
            answer(16000);
            ASSERT_EQ(::ioctl(end, SIOCOUTQ, &inSocket), 0);
        }
        ASSERT_EQ(queued(), 0u);
        ASSERT_GT(inSocket, static_cast<int>(CRequestSource::kAnswerWindowBytes));
    }
};

// Every accepted socket sends what is written at once, without waiting for
// the host to acknowledge what went before (an answer of several writes
// would wait on the host's delayed acknowledgement), and the kernel holds
// about a window for it (the kernel doubles what is asked).
TEST_F(TcpServerTest, AcceptedSocketSendsAtOnceAndHoldsAboutAWindow)
{
    // Answered: the service has taken the connection.
    roundTrip(fd);
    const int end = serviceEndOf(fd);
    ASSERT_GE(end, 0);
    int noDelay = 0;
    socklen_t length = sizeof(noDelay);
    ASSERT_EQ(::getsockopt(end, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_NE(noDelay, 0);
    int sendBuffer = 0;
    length = sizeof(sendBuffer);
    ASSERT_EQ(::getsockopt(end, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &length), 0);
    // As BEXON_TCP_SEND_BUFFER_BYTES says (the environment sets it).
    static_assert(kTestSendBufferBytes != CLibevent::kSocketSendBufferBytes);
    EXPECT_EQ(static_cast<size_t>(sendBuffer), 2 * kTestSendBufferBytes);
}

// Frames handed over together leave in order, those of one connection in
// one write: also when the socket takes only part of them and the rest
// waits in the output behind what waited there before.
TEST_F(TcpServerTest, FramesHandedOverTogetherLeaveInOrder)
{
    SServedClient client;
    ASSERT_NO_FATAL_FAILURE(client.open(64 << 10));
    const auto joined = [&client](uint8_t first) {
        std::vector<std::shared_ptr<_stFrameWrapper>> frames;
        for (uint8_t i = 0; i < 3; ++i) {
            auto wrapper = std::make_shared<_stFrameWrapper>();
            std::memcpy(wrapper->peer, &client.bev, sizeof(client.bev));
            wrapper->channelType = FrameChannelType_HTA_LAN;
            wrapper->source = client.source;
            const Bytes bytes(100000, static_cast<uint8_t>(first + i));
            wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
            frames.push_back(wrapper);
        }
        CLibevent::getInstance()->sendJoined(frames);
    };
    joined(1);
    ASSERT_GT(client.queued(), 0u) << "the socket took all of it";
    joined(4);
    const Bytes got = recvBytes(client.fd, 600000);
    ASSERT_EQ(got.size(), 600000u);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], 1 + i / 100000) << "at " << i;
    }
    ::close(client.fd);
}

// Answers handed to a connection count in its window until its socket
// takes them: while they wait unsent, the host's frames and heartbeats are
// not read, and once it has read them, what it sent meanwhile is handed in
// and answered.
TEST_F(TcpServerTest, UnsentAnswersHoldTheWindowUntilTheSocketTakesThem)
{
    SServedClient client;
    ASSERT_NO_FATAL_FAILURE(client.open());
    ASSERT_NO_FATAL_FAILURE(client.fillOutput());
    EXPECT_TRUE(client.source->windowFull());
    EXPECT_EQ(client.source->owedBytes(), 0u);
    EXPECT_GE(client.source->windowBytes(), client.queued());
    sendAll(client.fd, cat({frame(20, 7), kHeartbeat}));
    const int other = connectService();
    ASSERT_GE(other, 0);
    roundTrip(other);
    roundTrip(other);
    ::close(other);
    EXPECT_TRUE(CHostToArmFrame7d7d00::take().empty()) << "read while its answers waited unsent";
    // It reads every answer, then the heartbeat's answer comes.
    EXPECT_EQ(recvBytes(client.fd, client.written).size(), client.written);
    EXPECT_EQ(recvBytes(client.fd, kAnswer.size()), kAnswer);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], 7);
    EXPECT_EQ(client.source->windowBytes(), 0u);
    ::close(client.fd);
}

// A host that sends heartbeats and never reads: their answers are held to
// its window, and the service stops reading it instead of queueing them up
// to its output bound; once it reads, every heartbeat is answered.
TEST_F(TcpServerTest, HeartbeatAnswersOfAHostThatDoesNotReadAreHeldToItsWindow)
{
    SServedClient client;
    const int small = 64 << 10;
    ASSERT_NO_FATAL_FAILURE(client.open(small));
    const size_t dropped = g_env->log->count("does not read");
    ASSERT_EQ(setsockopt(client.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)), 0);
    Bytes beats;
    for (size_t i = 0; i < (4u << 20) / kHeartbeat.size(); ++i) {
        beats.insert(beats.end(), kHeartbeat.begin(), kHeartbeat.end());
    }
    const int other = connectService();
    ASSERT_GE(other, 0);
    size_t sent = 0;
    size_t peak = 0;
    // Writes until the service takes nothing more while the loop goes round.
    while (sent < beats.size()) {
        const ssize_t n = ::send(client.fd, beats.data() + sent, beats.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        ASSERT_EQ(errno, EAGAIN);
        roundTrip(other);
        roundTrip(other);
        peak = std::max(peak, client.queued());
        if (::send(client.fd, beats.data() + sent, 1, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
            break;
        }
        ++sent;
    }
    ::close(other);
    EXPECT_LT(sent, beats.size()) << "the service answered heartbeats without bound";
    EXPECT_LE(peak, CRequestSource::kAnswerWindowBytes + (64u << 10));
    EXPECT_EQ(g_env->log->count("does not read"), dropped);
    // It reads: every heartbeat it sent is answered, the rest sent too.
    std::thread writer([&] { sendAll(client.fd, Bytes(beats.begin() + static_cast<std::ptrdiff_t>(sent), beats.end())); });
    size_t answered = 0;
    while (answered < beats.size() / kHeartbeat.size() && recvHeartbeatAnswer(client.fd) == kAnswer) {
        ++answered;
    }
    writer.join();
    EXPECT_EQ(answered, beats.size() / kHeartbeat.size());
    ::close(client.fd);
}

// Reads fd to its end: the bytes read, and the error that ended it (0 for
// the end of the stream).
std::pair<size_t, int> readToEnd(int fd)
{
    size_t total = 0;
    for (;;) {
        pollfd one{fd, POLLIN, 0};
        if (::poll(&one, 1, eventwait::kTimeoutMs) != 1) {
            return {total, ETIMEDOUT};
        }
        uint8_t buf[65536];
        const ssize_t got = ::recv(fd, buf, sizeof(buf), 0);
        if (got <= 0) {
            return {total, got == 0 ? 0 : errno};
        }
        total += static_cast<size_t>(got);
    }
}

// The counts of the idle close line of the connection peer (its context's
// toString()): answers not sent and requests not read; -1 while there is
// none.
std::pair<long long, long long> idleCloseCounts(const std::string& peer)
{
    const std::string head = "tcp-lif connection " + peer + " took no byte for " +
                             std::to_string(CLibevent::kHeartbeatTimeoutSec) + " s: ";
    std::pair<long long, long long> counts{-1, -1};
    for (const std::string& text : g_env->log->lines()) {
        long long unsent = 0;
        long long unread = 0;
        int length = 0;
        if (text.rfind(head, 0) == 0 &&
            std::sscanf(text.c_str() + head.size(),
                        "%lld bytes of answers not sent, %lld bytes of requests not read; connection closed%n",
                        &unsent, &unread, &length) == 2 &&
            head.size() + static_cast<size_t>(length) == text.size()) {
            counts = {unsent, unread};
        }
    }
    return counts;
}

// A host whose socket takes no byte for the idle time is closed and reset,
// also while answers wait for it, with a line that counts them and what it
// sent unread, also while its requests or its reading wait for the room it
// does not make, and also when answers are queued for it or sent into its
// socket since, or its socket takes what waits in the output (neither is a
// take of the host); one that
// takes bytes, however slowly, from the output or from the socket's queue,
// is busy and stays, and none is closed before the idle time has passed.
TEST_F(TcpServerTest, HostThatTakesNoByteForTheIdleTimeIsClosed)
{
    const std::string timedOut = "heartbeat package callBack time_out...";
    const std::string closedLine = "bytes of requests not read; connection closed";
    // kSocketGrows: its host takes nothing, but its socket's send buffer
    // grows and takes what waited in the output.
    enum class EReads { kNot, kFromOutput, kFromSocket, kSocketGrows };
    const struct {
        const char* name;
        bool inSocket;
        EReads reads;
        bool requestsWait;
        // Bytes of requests it sends once its window is full: the first
        // frame holds its reading, the rest wait behind it unread.
        size_t sends;
        bool answerSince;
        int idleSec;
        bool closed;
    } cases[] = {
        {"it reads slowly", false, EReads::kFromOutput, false, 0, false, 25, false},
        {"it does not read", false, EReads::kNot, false, 0, false, 25, true},
        {"its requests wait", false, EReads::kNot, true, 0, false, 25, true},
        {"what waits is in the socket", true, EReads::kNot, false, 0, false, 25, true},
        {"its reading waits for room", false, EReads::kNot, false, 20 + 3 * 10000, false, 25, true},
        {"an answer was queued for it since", false, EReads::kNot, false, 0, true, 25, true},
        {"an answer went into its socket since", true, EReads::kNot, false, 0, true, 25, true},
        {"its socket takes from the output, its host nothing", false, EReads::kSocketGrows, false, 0, false, 25, true},
        {"it reads from the socket's queue", true, EReads::kFromSocket, false, 0, false, 25, false},
        {"the timer fires 10 s after its last byte", false, EReads::kNot, false, 0, false, 10, false},
    };
    const int bystander = connectService();
    ASSERT_GE(bystander, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SServedClient client;
        ASSERT_NO_FATAL_FAILURE(client.open(4096, c.inSocket));
        if (c.inSocket) {
            ASSERT_NO_FATAL_FAILURE(client.fillSocket());
        } else {
            ASSERT_NO_FATAL_FAILURE(client.fillOutput());
        }
        const int end = serviceEndOf(client.fd);
        ASSERT_GE(end, 0);
        client.look(bystander);
        if (c.requestsWait) {
            client.source->markQueued();
        }
        if (c.sends != 0) {
            sendAll(client.fd, cat({frame(20, 9), frame(10000), frame(10000), frame(10000)}));
            ASSERT_TRUE(eventwait::until([&] { return client.context->readPaused.load(); }));
            // All of it has reached the service's end.
            ASSERT_TRUE(eventwait::until([&] {
                int unacked = 0;
                return ::ioctl(client.fd, SIOCOUTQ, &unacked) == 0 && unacked == 0;
            }));
        }
        const size_t timeouts = g_env->log->count(timedOut);
        const size_t closes = g_env->log->count(closedLine);
        const int64_t longAgo = idleClockAgo(c.idleSec);
        client.context->lastRcvTime = longAgo;
        if (c.answerSince) {
            // Queued behind what waits, or taken by the service's socket:
            // its host takes none of it.
            client.answer(100);
        }
        if (c.reads == EReads::kFromOutput) {
            // Some of what waits: the socket takes more, which is the host's.
            ASSERT_EQ(recvBytes(client.fd, 32768).size(), 32768u);
            ASSERT_TRUE(eventwait::until([&] { return client.context->lastRcvTime.load() != longAgo; }));
            client.context->lastRcvTime = idleClockAgo(0);
        } else if (c.reads == EReads::kSocketGrows) {
            const size_t before = client.queued();
            const int larger = 64 << 10;
            ASSERT_EQ(setsockopt(end, SOL_SOCKET, SO_SNDBUF, &larger, sizeof(larger)), 0);
            ASSERT_TRUE(eventwait::until([&] { return client.queued() < before; }));
        } else if (c.reads == EReads::kFromSocket) {
            // After the look, the host reads what it was sent and its
            // kernel takes more from the socket's queue.
            int before = 0;
            ASSERT_EQ(::ioctl(end, SIOCOUTQ, &before), 0);
            ASSERT_TRUE(eventwait::until([&] {
                uint8_t buf[4096];
                while (::recv(client.fd, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
                }
                int inSocket = 0;
                return ::ioctl(end, SIOCOUTQ, &inSocket) == 0 && inSocket < before;
            }));
        }
        // What waits for it: in its output and in the service's socket.
        int inSocket = 0;
        ASSERT_EQ(::ioctl(end, SIOCOUTQ, &inSocket), 0);
        const auto waiting = static_cast<long long>(client.queued()) + inSocket;
        const std::string peer = client.context->toString();
        event_active(client.context->heartBeatEvent, EV_TIMEOUT, 1);
        { const CLoopHold turn; }
        roundTrip(bystander);
        roundTrip(bystander);
        if (!c.closed) {
            EXPECT_EQ(g_env->log->count(timedOut), timeouts) << "timed out while it took bytes, or early";
            const std::vector<bufferevent*> valid = CLibevent::getInstance()->getAllTcpClientContextBev(255);
            EXPECT_NE(std::find(valid.begin(), valid.end(), client.bev), valid.end());
            EXPECT_TRUE(event_pending(client.context->heartBeatEvent, EV_TIMEOUT, nullptr));
        } else {
            EXPECT_EQ(g_env->log->count(timedOut), timeouts + 1);
            EXPECT_EQ(g_env->log->count(closedLine), closes + 1);
            // Any connection may be the desktop's, and a notification may
            // have been queued for it besides its answers.
            constexpr long long kNotices = 1024;
            const auto [unsent, unread] = idleCloseCounts(peer);
            EXPECT_GE(unsent, waiting);
            EXPECT_LE(unsent, waiting + kNotices);
            EXPECT_EQ(unread, static_cast<long long>(c.sends));
            // Freed within the purge timer's second, and reset: a close
            // would wait behind what it does not take.
            const auto [got, error] = readToEnd(client.fd);
            EXPECT_LE(got, client.written + kNotices);
            EXPECT_EQ(error, ECONNRESET) << "its stream ended without a reset";
        }
        ::close(client.fd);
    }
    ::close(bystander);
}

// Past the bound of all hosts together, the hosts shown not to take bytes
// (bytes wait in their socket, their kernel took none for the idle time)
// are closed until the rest hold no more than the bound: the one that
// holds the most first, then the next, the notifications' target last,
// though it holds the most. A host that takes bytes is never closed for
// it, though it holds more than those closed and the rest still hold more
// than the bound. Each close is reset and has a line with what the host
// held.
TEST_F(TcpServerTest, PastTheBoundOfAllHostsTheBiggestHostNotTakingBytesIsClosedFirst)
{
    const std::string closedLine = "bytes of requests not read; connection closed";
    CLibevent* service = CLibevent::getInstance();
    // The default again however the test ends.
    struct SDefaultBound {
        ~SDefaultBound() { CLibevent::getInstance()->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes); }
    } defaultBound;
    // Every host but the last opened here is no notifications' target.
    const auto sourceOfOthers = [&](tagEInterfaceSource source, const std::vector<bufferevent*>& ours) {
        for (bufferevent* bev : service->getAllTcpClientContextBev(source == 0 ? 255 : 0)) {
            if (std::find(ours.begin(), ours.end(), bev) == ours.end()) {
                service->setTcpClientSource(bev, source);
            }
        }
    };
    const int bystander = connectService();
    ASSERT_GE(bystander, 0);
    // Closed in this order: the biggest not taking bytes, the smaller one,
    // the desktop; the one taking bytes (the biggest but the desktop) never.
    enum { kBig, kSmall, kTaking, kDesktop, kHosts };
    const int order[] = {kBig, kSmall, kDesktop};
    for (int closes = 1; closes <= 3; ++closes) {
        SCOPED_TRACE(closes);
        SServedClient hosts[kHosts];
        for (SServedClient& h : hosts) {
            ASSERT_NO_FATAL_FAILURE(h.open());
        }
        sourceOfOthers(0, {hosts[kDesktop].bev, nullptr});
        ASSERT_EQ(service->getTcpClientContextBev(255), hosts[kDesktop].bev);
        // Each holds two answers more than the one before.
        for (int i = 0; i < kHosts; ++i) {
            ASSERT_NO_FATAL_FAILURE(hosts[i].fillOutput());
            for (int more = 0; more < 2 * (i == kSmall ? 0 : i + 1); ++more) {
                hosts[i].answer(16000);
            }
        }
        uint64_t held[kHosts] = {};
        uint64_t total = 0;
        for (int i = 0; i < kHosts; ++i) {
            // What its kernel took so far is seen; it takes no more.
            hosts[i].look(bystander);
            const int end = serviceEndOf(hosts[i].fd);
            ASSERT_GE(end, 0);
            int inSocket = 0;
            ASSERT_EQ(::ioctl(end, SIOCOUTQ, &inSocket), 0);
            ASSERT_GT(inSocket, 0);
            held[i] = hosts[i].source->windowBytes() + static_cast<uint64_t>(inSocket);
            total += held[i];
            hosts[i].context->lastTakeTime = idleClockAgo(25);
        }
        ASSERT_GT(held[kTaking], held[kBig]);
        ASSERT_GT(held[kDesktop], held[kTaking]);
        ASSERT_GT(held[kBig], held[kSmall]);
        // Closing the ones before it is not enough, closing it is.
        uint64_t before = 0;
        for (int i = 0; i < closes - 1; ++i) {
            before += held[order[i]];
        }
        const uint64_t bound = total - before - held[order[closes - 1]] / 2;
        const size_t lines = g_env->log->count(closedLine);
        // It takes bytes: what its socket holds reaches its kernel.
        hosts[kTaking].context->lastTakeTime = idleClockAgo(0);
        ASSERT_EQ(recvBytes(hosts[kTaking].fd, 4096).size(), 4096u);
        service->setAllHostsMaxBytes(bound);
        EXPECT_TRUE(eventwait::until([&] { return g_env->log->count(closedLine) >= lines + closes; }));
        // The look is over once the loop has gone round. Other hosts that
        // hold a byte may be closed before the desktop too.
        roundTrip(bystander);
        for (int i = 0; i < kHosts; ++i) {
            SCOPED_TRACE(i);
            const std::string line = "port: " + std::to_string(localPort(hosts[i].fd, false)) + " holds " +
                                     std::to_string(held[i]) + " bytes of answers not taken";
            const bool closed = std::find(order, order + closes, i) != order + closes;
            if (closed) {
                EXPECT_EQ(g_env->log->count(line), 1u);
                const auto [got, error] = readToEnd(hosts[i].fd);
                EXPECT_LE(got, hosts[i].written);
                EXPECT_EQ(error, ECONNRESET) << "its stream ended without a reset";
            } else {
                EXPECT_EQ(g_env->log->count("port: " + std::to_string(localPort(hosts[i].fd, false)) + " holds "),
                          0u);
                const tagSTcpClientContext* context = service->getTcpClientContext(hosts[i].bev);
                ASSERT_NE(context, nullptr);
                EXPECT_TRUE(context->bValid);
            }
        }
        service->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes);
        for (SServedClient& h : hosts) {
            ::close(h.fd);
        }
        sourceOfOthers(255, {});
    }
    ::close(bystander);
}

// The bound passed by a writer's write while the loop has been busy for
// seconds, so that no look of the loop saw the hosts' latest takes: a
// reader whose kernel took bytes meanwhile is not closed, though it holds
// the most; a host that never read is, by the loop, with a line that counts
// every byte of requests it sent and the service did not read, those the
// loop holds of a cut frame too, and that says how long ago it took its
// last byte.
TEST_F(TcpServerTest, BoundPassedByAWriteWhileTheLoopIsBusyClosesTheHostThatDoesNotRead)
{
    CLibevent* service = CLibevent::getInstance();
    struct SDefaultBound {
        ~SDefaultBound() { CLibevent::getInstance()->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes); }
    } defaultBound;
    const int bystander = connectService();
    ASSERT_GE(bystander, 0);
    SServedClient reader;
    SServedClient neverReader;
    ASSERT_NO_FATAL_FAILURE(reader.open());
    ASSERT_NO_FATAL_FAILURE(neverReader.open());
    ASSERT_NO_FATAL_FAILURE(reader.fillOutput());
    for (int i = 0; i < 8; ++i) {
        reader.answer(16000);
    }
    ASSERT_NO_FATAL_FAILURE(neverReader.fillOutput());
    // Requests it sends once its window is full: the first frame holds its
    // reading and stays with the loop, the rest wait behind it unread.
    const Bytes asks = cat({frame(20, 9), frame(10000), frame(10000), frame(10000)});
    sendAll(neverReader.fd, asks);
    ASSERT_TRUE(eventwait::until([&] { return neverReader.context->readPaused.load(); }));
    ASSERT_TRUE(eventwait::until([&] {
        int unacked = 0;
        return ::ioctl(neverReader.fd, SIOCOUTQ, &unacked) == 0 && unacked == 0;
    }));
    {
        // What the loop holds, read while it waits.
        const CLoopHold turn;
        ASSERT_GT(neverReader.context->pRcvEnd - neverReader.context->rcvBuffer, 0);
    }
    reader.look(bystander);
    neverReader.look(bystander);
    // The loop's last look at the reader's takes was 3 s ago; the other one
    // took its last byte 25 s ago.
    reader.context->lastTakeTime = idleClockAgo(3);
    neverReader.context->lastTakeTime = idleClockAgo(25);
    const auto heldBy = [](const SServedClient& c) {
        int inSocket = 0;
        ::ioctl(serviceEndOf(c.fd), SIOCOUTQ, &inSocket);
        return c.source->windowBytes() + static_cast<uint64_t>(inSocket);
    };
    const uint64_t total = heldBy(reader) + heldBy(neverReader);
    ASSERT_GT(heldBy(reader), heldBy(neverReader));
    // Within the bound until the writes below; past it then, even without
    // the host that is closed.
    service->setAllHostsMaxBytes(total + 32768);
    { const CLoopHold turn; }
    ASSERT_FALSE(service->pastAllHostsBound());
    const std::string neverPort = "port: " + std::to_string(localPort(neverReader.fd, false)) + " holds ";
    const std::string readerPort = "port: " + std::to_string(localPort(reader.fd, false)) + " holds ";
    {
        const CLoopHold busy;
        // The reader reads throughout: its kernel takes more.
        const uint64_t ackedBefore = libeventparts::bytesAckedOf(reader.bev);
        ASSERT_TRUE(eventwait::until([&] {
            uint8_t buf[4096];
            while (::recv(reader.fd, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
            }
            return libeventparts::bytesAckedOf(reader.bev) > ackedBefore;
        }));
        // Writes until one of them looks and finds the bound passed (or
        // closes a host).
        ASSERT_TRUE(eventwait::until([&] {
            neverReader.answer(16000);
            return service->pastAllHostsBound() || g_env->log->count(neverPort) != 0;
        }));
        // Nobody is closed on the writer's thread.
        EXPECT_EQ(g_env->log->count(readerPort), 0u);
        EXPECT_EQ(g_env->log->count(neverPort), 0u);
    }
    ASSERT_TRUE(eventwait::until([&] { return g_env->log->count(neverPort) == 1; }));
    roundTrip(bystander);
    EXPECT_EQ(g_env->log->count(readerPort), 0u) << "a reader was closed for the bound";
    const tagSTcpClientContext* context = service->getTcpClientContext(reader.bev);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->bValid);
    const std::vector<std::string> lines = g_env->log->lines();
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.find(neverPort) != std::string::npos; });
    ASSERT_NE(line, lines.end());
    EXPECT_NE(line->find("took its last byte at least 2"), std::string::npos) << *line;
    EXPECT_NE(line->find(": " + std::to_string(asks.size()) + " bytes of requests not read; connection closed"),
              std::string::npos)
        << *line;
    const auto [got, error] = readToEnd(neverReader.fd);
    EXPECT_LE(got, neverReader.written);
    EXPECT_EQ(error, ECONNRESET);
    service->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes);
    ::close(reader.fd);
    ::close(neverReader.fd);
    ::close(bystander);
}

// Past the bound and its reserve, no new answer is made for a host: its
// frames and heartbeats stay unread, and it is not closed, whether it
// holds nothing or not; once the hosts hold less than the bound, all of
// them are handled, in the order they were held. The notifications'
// target is served meanwhile.
TEST_F(TcpServerTest, PastTheBoundAHostWaitsAndGetsEveryAnswerInOrderOnceTheTotalFalls)
{
    CLibevent* service = CLibevent::getInstance();
    struct SDefaultBound {
        ~SDefaultBound() { CLibevent::getInstance()->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes); }
    } defaultBound;
    // A host that reads what it is sent.
    roundTrip(fd);
    // What it holds waits in its socket: its window has room.
    SServedClient holder;
    ASSERT_NO_FATAL_FAILURE(holder.open(4096, true));
    // The holder is the notifications' target.
    std::vector<bufferevent*> others;
    for (bufferevent* bev : service->getAllTcpClientContextBev(255)) {
        if (bev != holder.bev) {
            others.push_back(bev);
            service->setTcpClientSource(bev, 0);
        }
    }
    ASSERT_EQ(service->getTcpClientContextBev(255), holder.bev);
    ASSERT_NO_FATAL_FAILURE(holder.fillSocket());
    service->setAllHostsMaxBytes(32768);
    ASSERT_TRUE(eventwait::until([&] { return service->pastAllHostsBound(); }));
    const size_t closes = g_env->log->count("bytes of requests not read; connection closed");
    const int waiting = connectService();
    ASSERT_GE(waiting, 0);
    const size_t kFrames = 10;
    Bytes asks = kHeartbeat;
    for (size_t i = 0; i < kFrames; ++i) {
        const Bytes one = frame(20, static_cast<uint8_t>(i));
        asks.insert(asks.end(), one.begin(), one.end());
    }
    asks.insert(asks.end(), kHeartbeat.begin(), kHeartbeat.end());
    // It is no notifications' target either, by the time it sends.
    const uint16_t port = localPort(waiting, false);
    tagSTcpClientContext* context = nullptr;
    ASSERT_TRUE(eventwait::until([&] {
        for (bufferevent* bev : service->getAllTcpClientContextBev(255)) {
            tagSTcpClientContext* c = service->getTcpClientContext(bev);
            if (c != nullptr && c->port == port) {
                context = c;
            }
        }
        return context != nullptr;
    }));
    service->setTcpClientSource(context->bev, 0);
    others.push_back(context->bev);
    service->setAllHostsMaxBytes(32768);
    { const CLoopHold turn; }
    ASSERT_TRUE(service->pastAllHostsBound());
    sendAll(waiting, asks);
    // Held at its first heartbeat.
    ASSERT_TRUE(eventwait::until([&] { return context->heldForBound.load(); }));
    // Served meanwhile: the target, though it holds bytes.
    sendAll(holder.fd, frame(20, 0x55));
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], 0x55);
    // A reader that holds nothing waits too, held after the other.
    tagSTcpClientContext* reader = contextOfClient(fd);
    ASSERT_NE(reader, nullptr);
    sendAll(fd, cat({kHeartbeat, frame(20, 0x77)}));
    ASSERT_TRUE(eventwait::until([&] { return reader->heldForBound.load(); }));
    EXPECT_EQ(service->heldForBoundCount(), 2u);
    EXPECT_TRUE(context->readPaused.load());
    uint8_t byte = 0;
    EXPECT_EQ(::recv(waiting, &byte, 1, MSG_DONTWAIT), -1) << "answered past the bound";
    EXPECT_TRUE(CHostToArmFrame7d7d00::take().empty()) << "a frame handed in past the bound";
    // The holder reads all it was sent: the hosts hold less than the bound.
    const int holderEnd = serviceEndOf(holder.fd);
    ASSERT_TRUE(eventwait::until([&] {
        uint8_t buf[65536];
        while (::recv(holder.fd, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
        }
        int inSocket = 0;
        return holder.queued() == 0 && ::ioctl(holderEnd, SIOCOUTQ, &inSocket) == 0 && inSocket == 0;
    }));
    EXPECT_EQ(recvHeartbeatAnswer(waiting), kAnswer);
    EXPECT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    // The first held is read first.
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(kFrames + 1));
    std::vector<uint8_t> numbers;
    for (const auto& got : CHostToArmFrame7d7d00::take()) {
        numbers.push_back(got->data[16]);
    }
    std::vector<uint8_t> expected = roomNumbers(kFrames);
    expected.push_back(0x77);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(recvHeartbeatAnswer(waiting), kAnswer);
    EXPECT_EQ(service->heldForBoundCount(), 0u);
    EXPECT_FALSE(service->pastAllHostsBound());
    EXPECT_EQ(g_env->log->count("bytes of requests not read; connection closed"), closes);
    service->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes);
    for (bufferevent* bev : others) {
        service->setTcpClientSource(bev, 255);
    }
    ::close(waiting);
    ::close(holder.fd);
}

// A holder of bytes that is the notifications' target, so that it is
// served past the bound: more than minBytes of answers wait in its socket.
// The other connections are no target meanwhile.
struct SBoundHolder {
    SServedClient client;
    std::vector<bufferevent*> others;

    void open(uint64_t minBytes)
    {
        CLibevent* service = CLibevent::getInstance();
        ASSERT_NO_FATAL_FAILURE(client.open(4096, true));
        for (bufferevent* bev : service->getAllTcpClientContextBev(255)) {
            if (bev != client.bev) {
                others.push_back(bev);
                service->setTcpClientSource(bev, 0);
            }
        }
        ASSERT_EQ(service->getTcpClientContextBev(255), client.bev);
        const int end = serviceEndOf(client.fd);
        ASSERT_GE(end, 0);
        int inSocket = 0;
        for (int i = 0; i < 200 && static_cast<uint64_t>(inSocket) <= minBytes; ++i) {
            client.answer(16000);
            ASSERT_EQ(::ioctl(end, SIOCOUTQ, &inSocket), 0);
        }
        ASSERT_GT(static_cast<uint64_t>(inSocket), minBytes);
    }
    // What all hosts hold: what waits in its socket (the others hold nothing).
    uint64_t held() const
    {
        int inSocket = 0;
        ::ioctl(serviceEndOf(client.fd), SIOCOUTQ, &inSocket);
        return client.source->windowBytes() + static_cast<uint64_t>(inSocket);
    }
    // A look at the bound now, and a turn of the loop after it.
    static void look(size_t bound)
    {
        CLibevent::getInstance()->setAllHostsMaxBytes(bound);
        { const CLoopHold turn; }
    }
    ~SBoundHolder()
    {
        CLibevent* service = CLibevent::getInstance();
        service->setAllHostsMaxBytes(CLibevent::kDefaultAllHostsMaxBytes);
        for (bufferevent* bev : others) {
            service->setTcpClientSource(bev, 255);
        }
        if (client.fd >= 0) {
            ::close(client.fd);
        }
    }
};

// Answers made at once as the loop hands frames in count toward the bound
// before any look: once they pass it, the next frames of the same read
// wait, though no look has come between.
TEST_F(TcpServerTest, AnswersTheLoopMakesPastTheBoundHoldTheNextFramesBeforeALook)
{
    using CCharging = CHostToArmFrame7d7f00;
    CLibevent* service = CLibevent::getInstance();
    SBoundHolder holder;
    ASSERT_NO_FATAL_FAILURE(holder.open(330000));
    SServedClient host;
    ASSERT_NO_FATAL_FAILURE(host.open(4096, true));
    service->setTcpClientSource(host.bev, 0);
    holder.others.push_back(host.bev);
    CCharging::take();
    // Room for two answers and a half past what all hold now.
    SBoundHolder::look(holder.held() + CCharging::kChargeBytes * 5 / 2);
    ASSERT_FALSE(service->pastAllHostsBound());
    constexpr size_t kFrames = 10;
    Bytes frames;
    for (size_t i = 0; i < kFrames; ++i) {
        const Bytes one = nettest::hostFrame(0x7D7F, 0, 0, 0xFFFF, 0, Bytes(4, static_cast<uint8_t>(i)));
        frames.insert(frames.end(), one.begin(), one.end());
    }
    sendAll(host.fd, frames);
    ASSERT_TRUE(eventwait::until([&] { return host.context->heldForBound.load(); }));
    // A new host that holds nothing is served from the reserve meanwhile.
    roundTrip(fd);
    EXPECT_EQ(CCharging::take().size(), 3u) << "frames handed in past the bound";
    // Within the bound again: the next frame goes in.
    dropCharges();
    SBoundHolder::look(CLibevent::kDefaultAllHostsMaxBytes);
    ASSERT_TRUE(CCharging::waitFor(1));
    EXPECT_EQ(CCharging::take()[0]->data[16], 3);
    dropCharges();
    ::close(host.fd);
}

// Past the bound, a host that holds nothing is served at once from the
// bound's reserve while it has room: a reader that took all it was sent,
// and a new host, whose kernel took no byte yet, one frame at a time until
// it takes its first answer. Past the reserve too, both wait.
TEST_F(TcpServerTest, PastTheBoundAHostThatHoldsNothingIsServedFromTheReserve)
{
    CLibevent* service = CLibevent::getInstance();
    roundTrip(fd);
    SBoundHolder holder;
    ASSERT_NO_FATAL_FAILURE(holder.open(320000));
    const uint64_t held = holder.held();
    // Past the bound, within its reserve with a window to spare.
    SBoundHolder::look(held - 1024);
    ASSERT_TRUE(service->pastAllHostsBound());
    ASSERT_GE(held - 1024 + service->allHostsReserveBytes(), held + CRequestSource::kAnswerWindowBytes);
    roundTrip(fd);
    const int fresh = connectService();
    ASSERT_GE(fresh, 0);
    ASSERT_TRUE(eventwait::until([&] { return contextOfClient(fresh) != nullptr; }));
    tagSTcpClientContext* freshContext = contextOfClient(fresh);
    service->setTcpClientSource(freshContext->bev, 0);
    holder.others.push_back(freshContext->bev);
    sendAll(fresh, cat({frame(20, 1), frame(20, 2)}));
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    ASSERT_TRUE(eventwait::until([&] { return freshContext->heldForBound.load(); }));
    EXPECT_EQ(CHostToArmFrame7d7d00::take().size(), 1u) << "more than its first frame past the bound";
    // Past the reserve: the reader waits as well.
    SBoundHolder::look(held / 2);
    ASSERT_TRUE(service->pastAllHostsBound());
    tagSTcpClientContext* reader = contextOfClient(fd);
    ASSERT_NE(reader, nullptr);
    sendAll(fd, kHeartbeat);
    ASSERT_TRUE(eventwait::until([&] { return reader->heldForBound.load(); }));
    uint8_t byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), -1) << "answered past the reserve";
    // Within the bound: both read again.
    SBoundHolder::look(CLibevent::kDefaultAllHostsMaxBytes);
    EXPECT_EQ(recvHeartbeatAnswer(fd), kAnswer);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], 2);
    ::close(fresh);
}

// A reader held past the bound and read again, round after round, each
// round a look of the loop (a second's worth is ten): it is held at most
// once at any time, so the list of held hosts does not grow.
TEST_F(TcpServerTest, AReaderHeldAndReadAgainIsHeldOnce)
{
    CLibevent* service = CLibevent::getInstance();
    SBoundHolder holder;
    ASSERT_NO_FATAL_FAILURE(holder.open(330000));
    SServedClient reader;
    ASSERT_NO_FATAL_FAILURE(reader.open(4096, true));
    service->setTcpClientSource(reader.bev, 0);
    // Past the bound by the holder alone, within the reserve with a window
    // to spare.
    const auto bound = [&holder] { return holder.held() - 8192; };
    SBoundHolder::look(bound());
    ASSERT_TRUE(service->pastAllHostsBound());
    ASSERT_GE(bound() + service->allHostsReserveBytes(), holder.held() + CRequestSource::kAnswerWindowBytes);
    const int readerEnd = serviceEndOf(reader.fd);
    // 30 s of looks.
    constexpr int kRounds = 300;
    size_t most = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // It holds an answer it has not read: its next frame is held.
        reader.answer(16000);
        sendAll(reader.fd, frame(20, static_cast<uint8_t>(round)));
        ASSERT_TRUE(eventwait::until([&] { return reader.context->heldForBound.load(); }));
        most = std::max(most, service->heldForBoundCount());
        // It reads it all; the next look reads it again.
        ASSERT_EQ(recvBytes(reader.fd, 16000).size(), 16000u);
        ASSERT_TRUE(eventwait::until([&] {
            int inSocket = 0;
            return reader.source->windowBytes() == 0 && ::ioctl(readerEnd, SIOCOUTQ, &inSocket) == 0 &&
                   inSocket == 0;
        }));
        SBoundHolder::look(bound());
        ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
        ASSERT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], static_cast<uint8_t>(round));
        most = std::max(most, service->heldForBoundCount());
    }
    EXPECT_LE(most, 1u);
    ::close(reader.fd);
}

// Past the bound, a first answer that comes free goes to the newest
// connection that holds nothing and never took a byte, wherever it stands
// in the list of held hosts: an older one held after it does not go first,
// and more newer hosts whose requests wait, held after it, do not hide it.
// Until then, the hosts given the allowance hold it while they hold their
// answers.
TEST_F(TcpServerTest, PastTheBoundAFreedFirstAnswerGoesToTheNewestHostThatHoldsNothing)
{
    CLibevent* service = CLibevent::getInstance();
    SBoundHolder holder;
    ASSERT_NO_FATAL_FAILURE(holder.open(330000));
    const auto bound = [&holder] { return holder.held() - 8192; };
    SBoundHolder::look(bound());
    ASSERT_TRUE(service->pastAllHostsBound());
    // New hosts that are no notification target.
    const auto fresh = [&] {
        const int client = connectService();
        tagSTcpClientContext* context = nullptr;
        EXPECT_TRUE(eventwait::until([&] { return (context = contextOfClient(client)) != nullptr; }));
        if (context != nullptr) {
            service->setTcpClientSource(context->bev, 0);
            holder.others.push_back(context->bev);
        }
        return std::pair{client, context};
    };
    // The first answers allowed at once go to new hosts that then hold a
    // window each and never take it.
    std::vector<int> sinks;
    std::vector<std::shared_ptr<CAnswerCharge>> sinkCharges;
    ASSERT_GE(service->firstAnswersAtOnce(), 1u);
    for (uint64_t i = 0; i < service->firstAnswersAtOnce(); ++i) {
        const auto [client, context] = fresh();
        ASSERT_NE(context, nullptr);
        sinks.push_back(client);
        sendAll(client, frame(20, static_cast<uint8_t>(i)));
        ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
        CHostToArmFrame7d7d00::take();
        sinkCharges.push_back(context->source->charge(CRequestSource::kAnswerWindowBytes));
    }
    const auto [older, olderContext] = fresh();
    ASSERT_NE(olderContext, nullptr);
    const auto [reader, readerContext] = fresh();
    ASSERT_NE(readerContext, nullptr);
    ASSERT_LT(olderContext->connectTime, readerContext->connectTime);
    sendAll(reader, frame(20, 100));
    ASSERT_TRUE(eventwait::until([&] { return readerContext->heldForBound.load(); }));
    sendAll(older, frame(20, 101));
    ASSERT_TRUE(eventwait::until([&] { return olderContext->heldForBound.load(); }));
    // Newer hosts whose requests wait, held after it: more than the look
    // after a serve asks about.
    std::vector<int> waiting;
    for (int i = 0; i < 70; ++i) {
        const auto [client, context] = fresh();
        ASSERT_NE(context, nullptr);
        waiting.push_back(client);
        context->source->markQueued();
        sendAll(client, frame(20, 200));
        ASSERT_TRUE(eventwait::until([&] { return context->heldForBound.load(); }));
    }
    // Looks come and go: the sinks hold what they were allowed.
    SBoundHolder::look(bound());
    SBoundHolder::look(bound());
    EXPECT_TRUE(CHostToArmFrame7d7d00::take().empty()) << "a first answer past the allowance";
    // The first sink takes its answer: what it held of the allowance comes
    // free.
    std::thread([&sinkCharges] { sinkCharges[0].reset(); }).join();
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1)) << "the reader got no first answer";
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], 100);
    std::thread([&sinkCharges] { sinkCharges.clear(); }).join();
    for (const int client : sinks) {
        ::close(client);
    }
    for (const int client : waiting) {
        ::close(client);
    }
    ::close(reader);
    ::close(older);
}

// Past the bound, when the reserve has room for one more frame, a new host
// that holds nothing is read again before a reader that took all it was
// sent; the reader gets its frame once the total is within the bound.
TEST_F(TcpServerTest, PastTheBoundANewcomerIsReadBeforeAReaderInTurn)
{
    CLibevent* service = CLibevent::getInstance();
    SBoundHolder holder;
    ASSERT_NO_FATAL_FAILURE(holder.open(330000));
    SServedClient reader;
    ASSERT_NO_FATAL_FAILURE(reader.open(4096, true));
    service->setTcpClientSource(reader.bev, 0);
    holder.others.push_back(reader.bev);
    reader.answer(16000);
    ASSERT_EQ(recvBytes(reader.fd, 16000).size(), 16000u);
    const int readerEnd = serviceEndOf(reader.fd);
    ASSERT_TRUE(eventwait::until([&] {
        int inSocket = 0;
        return reader.source->windowBytes() == 0 && ::ioctl(readerEnd, SIOCOUTQ, &inSocket) == 0 && inSocket == 0;
    }));
    // Past the bound and its reserve: both wait.
    SBoundHolder::look(holder.held() / 2);
    ASSERT_TRUE(service->pastAllHostsBound());
    const int fresh = connectService();
    ASSERT_GE(fresh, 0);
    tagSTcpClientContext* freshContext = nullptr;
    ASSERT_TRUE(eventwait::until([&] { return (freshContext = contextOfClient(fresh)) != nullptr; }));
    service->setTcpClientSource(freshContext->bev, 0);
    holder.others.push_back(freshContext->bev);
    sendAll(reader.fd, frame(20, 2));
    ASSERT_TRUE(eventwait::until([&] { return reader.context->heldForBound.load(); }));
    sendAll(fresh, frame(20, 1));
    ASSERT_TRUE(eventwait::until([&] { return freshContext->heldForBound.load(); }));
    // Room for one frame past what all hold (a frame counts a window).
    const uint64_t window = CRequestSource::kAnswerWindowBytes;
    const uint64_t bound = (holder.held() + window * 3 / 2) * CLibevent::kReserveShare / (CLibevent::kReserveShare + 1);
    ASSERT_LT(bound, holder.held());
    SBoundHolder::look(bound);
    ASSERT_TRUE(service->pastAllHostsBound());
    ASSERT_GE(bound + service->allHostsReserveBytes(), holder.held() + window);
    ASSERT_LT(bound + service->allHostsReserveBytes(), holder.held() + 2 * window);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], 1) << "the reader went before the newcomer";
    EXPECT_TRUE(reader.context->heldForBound.load());
    SBoundHolder::look(CLibevent::kDefaultAllHostsMaxBytes);
    ASSERT_TRUE(CHostToArmFrame7d7d00::waitFor(1));
    EXPECT_EQ(CHostToArmFrame7d7d00::take()[0]->data[16], 2);
    ::close(fresh);
    ::close(reader.fd);
}

// Who is read again past the bound: new hosts while the allowance lasts,
// those whose kernel takes the most of an answer first, then the newest,
// then the others by the time they were held, each while
// a window of room is left (two for a new host whose kernel takes less than
// a window); the allowance a window a first answer, given
// back by what its host does not hold of it, refilled by half the reserve
// per idle time.
TEST(TcpServerBoundChooser, OrderRoomAndAllowance)
{
    using libeventparts::CBoundChooser;
    using libeventparts::SBoundCandidate;
    constexpr uint64_t kWindow = 1000;
    constexpr int64_t kIdle = 20'000'000'000;
    constexpr int64_t t0 = 1'000'000'000;
    // Reader 0 held at 30, reader 1 at 10; new hosts whose kernels take a
    // window, 2 (connected at 5), 3 (at 7) and 4 (at 6), and 5 (at 9), whose
    // kernel takes a quarter of one.
    const std::vector<SBoundCandidate> hosts = {
        {0, true, 0, 1, 30}, {1, true, 0, 2, 10}, {2, false, kWindow, 5, 40}, {3, false, kWindow, 7, 41},
        {4, false, kWindow, 6, 42}, {5, false, kWindow / 4, 9, 43}};
    const struct {
        const char* name;
        uint64_t reserve;
        uint64_t room;
        std::vector<size_t> chosen;
    } cases[] = {
        {"room for all", 100 * kWindow, 10 * kWindow, {3, 4, 2, 5, 1, 0}},
        {"room for two: the newest new hosts", 100 * kWindow, 2 * kWindow + 999, {3, 4}},
        // The last window is kept for hosts whose kernel takes a whole one.
        {"room for five: the last window not to the host taking a quarter", 100 * kWindow, 5 * kWindow - 1,
         {3, 4, 2, 1}},
        {"room for five and the last window", 100 * kWindow, 5 * kWindow, {3, 4, 2, 5, 1}},
        {"no room", 100 * kWindow, kWindow - 1, {}},
        // Half the reserve: two windows, the second taken while above 0.
        {"allowance of two, then readers", 4 * kWindow, 10 * kWindow, {3, 4, 1, 0}},
        {"allowance of one and a half", 3 * kWindow, 10 * kWindow, {3, 4, 1, 0}},
        {"allowance below a window", kWindow, 10 * kWindow, {3, 1, 0}},
        {"no allowance", 0, 10 * kWindow, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBoundChooser chooser;
        chooser.configure(c.reserve, kIdle, kWindow);
        EXPECT_EQ(chooser.choose(hosts, c.room, t0), c.chosen);
    }
    {
        SCOPED_TRACE("given back and refilled");
        CBoundChooser chooser;
        chooser.configure(4 * kWindow, kIdle, kWindow);
        EXPECT_EQ(chooser.allowance(t0), 2 * static_cast<int64_t>(kWindow));
        EXPECT_TRUE(chooser.takeFirst(t0));
        EXPECT_TRUE(chooser.takeFirst(t0));
        EXPECT_FALSE(chooser.takeFirst(t0)) << "past the allowance";
        // The first host holds 300 bytes of its answer: 700 back.
        chooser.giveBack(700);
        EXPECT_EQ(chooser.allowance(t0), 700);
        EXPECT_TRUE(chooser.takeFirst(t0));
        EXPECT_EQ(chooser.allowance(t0), -300);
        // Half the reserve (2,000 bytes) per idle time: 300 in 3 s.
        EXPECT_EQ(chooser.allowance(t0 + kIdle * 3 / 20), 0);
        EXPECT_FALSE(chooser.takeFirst(t0 + kIdle * 3 / 20));
        EXPECT_EQ(chooser.allowance(t0 + kIdle * 3 / 20 + kIdle / 2000), 1);
        // Never more than half the reserve, however long or much comes back.
        chooser.giveBack(100 * kWindow);
        EXPECT_EQ(chooser.allowance(t0 + 100 * kIdle), 2 * static_cast<int64_t>(kWindow));
    }
}

// The bound of all hosts together and the socket send buffer as set: a
// whole number of bytes within their bounds, else the default with an
// error line that names the setting.
TEST(TcpServerSettings, BoundOfAllHostsAndSendBufferWithinTheirBounds)
{
    const struct {
        size_t (*setting)(const char*);
        const char* name;
        const char* text;
        size_t expected;
    } cases[] = {
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", nullptr,
         CLibevent::kDefaultAllHostsMaxBytes},
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", "", CLibevent::kDefaultAllHostsMaxBytes},
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", "32768", 32768},
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", "1099511627776", 1ull << 40},
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", "32767",
         CLibevent::kDefaultAllHostsMaxBytes},
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", "1099511627777",
         CLibevent::kDefaultAllHostsMaxBytes},
        {CLibevent::allHostsMaxBytesSetting, "BEXON_TCP_ALL_HOSTS_MAX_BYTES", "64M",
         CLibevent::kDefaultAllHostsMaxBytes},
        {CLibevent::sendBufferSetting, "BEXON_TCP_SEND_BUFFER_BYTES", nullptr, CLibevent::kSocketSendBufferBytes},
        {CLibevent::sendBufferSetting, "BEXON_TCP_SEND_BUFFER_BYTES", "4096", 4096},
        {CLibevent::sendBufferSetting, "BEXON_TCP_SEND_BUFFER_BYTES", "67108864", 64u << 20},
        {CLibevent::sendBufferSetting, "BEXON_TCP_SEND_BUFFER_BYTES", "4095", CLibevent::kSocketSendBufferBytes},
        {CLibevent::sendBufferSetting, "BEXON_TCP_SEND_BUFFER_BYTES", "67108865", CLibevent::kSocketSendBufferBytes},
        {CLibevent::sendBufferSetting, "BEXON_TCP_SEND_BUFFER_BYTES", "-1", CLibevent::kSocketSendBufferBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "unset");
        const std::string error = std::string(c.name) + " \"" + (c.text != nullptr ? c.text : "") + "\" is not";
        const size_t errors = g_env->log->count(error);
        EXPECT_EQ(c.setting(c.text), c.expected);
        const bool bad = c.text != nullptr && *c.text != '\0' && c.expected != std::strtoull(c.text, nullptr, 10);
        EXPECT_EQ(g_env->log->count(error), errors + (bad ? 1 : 0));
    }
}

// A host that takes bytes between two looks while the service refills its
// socket's queue, so that the queue is no shorter than at the last look,
// has taken bytes: its idle time starts again and it stays.
TEST_F(TcpServerTest, TakeHiddenByARefillIsSeen)
{
    const CShiftedReadClock shifted;
    const int bystander = connectService();
    ASSERT_GE(bystander, 0);
    SServedClient client;
    ASSERT_NO_FATAL_FAILURE(client.open(4096, true));
    ASSERT_NO_FATAL_FAILURE(client.fillSocket());
    const int end = serviceEndOf(client.fd);
    ASSERT_GE(end, 0);
    client.look(bystander);
    const std::string peer = client.context->toString();
    {
        // No look until the timer's.
        CLoopHold hold;
        int seen = 0;
        ASSERT_EQ(::ioctl(end, SIOCOUTQ, &seen), 0);
        // It reads a little, and its kernel takes from the socket's queue ...
        int inSocket = seen;
        for (size_t read = 0; inSocket >= seen - 8192 && read < 64 * 4096;) {
            const Bytes got = recvBytes(client.fd, 4096);
            ASSERT_EQ(got.size(), 4096u);
            read += got.size();
            ASSERT_EQ(::ioctl(end, SIOCOUTQ, &inSocket), 0);
        }
        ASSERT_LT(inSocket, seen - 8192);
        // ... which the service refills past where it was.
        for (int i = 0; i < 3; ++i) {
            client.answer(16000);
        }
        EXPECT_EQ(client.queued(), 0u);
        int refilled = 0;
        ASSERT_EQ(::ioctl(end, SIOCOUTQ, &refilled), 0);
        ASSERT_GE(refilled, seen);
        // The idle time has passed since the refill, and the timer fires.
        g_clockShiftNs += (CLibevent::kHeartbeatTimeoutSec + 5) * int64_t{1000000000};
        event_active(client.context->heartBeatEvent, EV_TIMEOUT, 1);
    }
    { const CLoopHold turn; }
    roundTrip(bystander);
    roundTrip(bystander);
    EXPECT_EQ(idleCloseCounts(peer).first, -1) << "closed though it took bytes since the last look";
    const std::vector<bufferevent*> valid = CLibevent::getInstance()->getAllTcpClientContextBev(255);
    EXPECT_NE(std::find(valid.begin(), valid.end(), client.bev), valid.end());
    EXPECT_TRUE(tookBytesWithin(client.context, libeventparts::tcpReadClockNs(), 1000000000));
    EXPECT_GT(client.context->lastRcvTime.load(), libeventparts::tcpReadClockNs() - 1000000000);
    ::close(client.fd);
    ::close(bystander);
}

// Bytes the service reads late, because it held the connection's reading,
// restart its idle time from when they came, not from the read: they are
// no new sign of the host.
TEST_F(TcpServerTest, BytesReadLateCountFromWhenTheyCame)
{
    giveRoom(1, true);
    sendAll(fd, roomFrames(3));
    bufferevent* paused = waitPaused();
    ASSERT_NE(paused, nullptr);
    tagSTcpClientContext* context = CLibevent::getInstance()->getTcpClientContext(paused);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(eventwait::until([&] {
        int unacked = 0;
        return ::ioctl(fd, SIOCOUTQ, &unacked) == 0 && unacked == 0;
    }));
    const int64_t came = libeventparts::tcpReadClockNs();
    // The wait is what the rule is about: the bytes wait in the service,
    // past a look at what the host took.
    std::this_thread::sleep_for(1200ms);
    context->lastRcvTime = idleClockAgo(100);
    const int64_t resumed = libeventparts::tcpReadClockNs();
    giveRoom(100);
    resumeFromWorker(paused);
    ASSERT_TRUE(eventwait::until([] { return roomTaken().size() == 3; }));
    EXPECT_LT(context->lastRcvTime.load(), resumed - 250000000) << "restarted from the late read";
    EXPECT_GT(context->lastRcvTime.load(), came - 250000000) << "not restarted from when the bytes came";
}

// A take restarts the idle time from when the host's kernel acknowledged
// it, not from the look that saw it later.
TEST_F(TcpServerTest, IdleTimeCountsFromTheTakeNotFromTheLook)
{
    const int bystander = connectService();
    ASSERT_GE(bystander, 0);
    SServedClient client;
    ASSERT_NO_FATAL_FAILURE(client.open());
    const int end = serviceEndOf(client.fd);
    ASSERT_GE(end, 0);
    client.look(bystander);
    int64_t taken = 0;
    {
        // No look until the timer's.
        CLoopHold hold;
        client.answer(1000);
        ASSERT_EQ(recvBytes(client.fd, 1000).size(), 1000u);
        ASSERT_TRUE(eventwait::until([&] {
            int inSocket = 0;
            return ::ioctl(end, SIOCOUTQ, &inSocket) == 0 && inSocket == 0;
        }));
        taken = libeventparts::tcpReadClockNs();
        // The wait is what the rule is about: the look comes late.
        std::this_thread::sleep_for(600ms);
        event_active(client.context->heartBeatEvent, EV_TIMEOUT, 1);
    }
    { const CLoopHold turn; }
    roundTrip(bystander);
    roundTrip(bystander);
    EXPECT_LE(client.context->lastRcvTime.load(), taken + 50000000) << "counted from the look";
    EXPECT_TRUE(tookBytesWithin(client.context, taken + 50000000, 100000000));
    ::close(client.fd);
    ::close(bystander);
}

// The idle time is judged on the read clock, whatever the wall clock says:
// a timer that fires before the idle time has passed since the host's last
// byte waits just the rest of it, then closes the host, and one that fires
// after closes it at once.
TEST_F(TcpServerTest, IdleTimeIsJudgedOnTheReadClock)
{
    const CShiftedReadClock shifted;
    const int bystander = connectService();
    ASSERT_GE(bystander, 0);
    const struct {
        int64_t sinceLastMs;
        bool closed;
    } cases[] = {{0, false}, {19000, false}, {25000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fired " << c.sinceLastMs << " ms after its last byte");
        SServedClient client;
        ASSERT_NO_FATAL_FAILURE(client.open());
        ASSERT_NO_FATAL_FAILURE(client.fillOutput());
        // From here on nothing restarts its idle time.
        client.look(bystander);
        const std::string peer = client.context->toString();
        const int64_t last = client.context->lastRcvTime.load();
        g_clockShiftNs += last + c.sinceLastMs * 1000000 - shiftedClock();
        if (c.sinceLastMs != 0) {
            EXPECT_FALSE(tookBytesWithin(client.context, libeventparts::tcpReadClockNs(), 2000000000));
        }
        event_active(client.context->heartBeatEvent, EV_TIMEOUT, 1);
        { const CLoopHold turn; }
        roundTrip(bystander);
        roundTrip(bystander);
        if (c.closed) {
            EXPECT_NE(idleCloseCounts(peer).first, -1) << "not closed past the idle time";
        } else {
            EXPECT_EQ(idleCloseCounts(peer).first, -1) << "closed before the idle time had passed";
            // It waits the rest of the idle time on its own timer, no more.
            timeval due{};
            ASSERT_TRUE(event_pending(client.context->heartBeatEvent, EV_TIMEOUT, &due));
            timeval now{};
            ::gettimeofday(&now, nullptr);
            const int64_t waitMs = (due.tv_sec - now.tv_sec) * 1000 + (due.tv_usec - now.tv_usec) / 1000;
            EXPECT_LE(waitMs, CLibevent::kHeartbeatTimeoutSec * 1000 - c.sinceLastMs + 100);
            EXPECT_GT(waitMs, 0);
            if (c.sinceLastMs != 0) {
                // Then it is closed by that timer.
                EXPECT_TRUE(eventwait::until([&] { return idleCloseCounts(peer).first != -1; }));
            }
        }
        ::close(client.fd);
    }
    ::close(bystander);
}

// Notifications to a desktop connection whose window is full wait in the
// push thread's queue until it has room.
TEST_F(TcpServerTest, NotificationsWaitForTheirConnectionsWindow)
{
    ASSERT_TRUE(eventwait::until([] { return CLibevent::getInstance()->getAllTcpClientContextBev(255).size() == 1; }));
    bufferevent* desktop = devicelinks::clientOf(255);
    ASSERT_NE(desktop, nullptr);
    std::shared_ptr<CRequestSource> source = requestsources::findConnection(desktop);
    ASSERT_NE(source, nullptr);
    std::shared_ptr<CAnswerCharge> full = source->charge(CRequestSource::kAnswerWindowBytes);
    ASSERT_TRUE(pushNote());
    pollfd one{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&one, 1, 300), 0) << "sent while its window was full";
    EXPECT_GT(pushThread()->heldBytes(), 0u);
    std::thread([&full] { full.reset(); }).join();
    EXPECT_EQ(recvBytes(fd, kNoteFrame.size()), kNoteFrame);
}

// A paused connection that is no longer valid when it is resumed hands
// nothing in: its held frames go nowhere, without a line for datagrams.
TEST_F(TcpServerTest, InvalidConnectionResumedHandsNothingIn)
{
    giveRoom(1, true);
    sendAll(fd, roomFrames(4));
    bufferevent* paused = waitPaused();
    ASSERT_NE(paused, nullptr);
    giveRoom(100);
    CLibevent::getInstance()->disableTcpClientContext(paused);
    resumeFromWorker(paused);
    // The resume is carried out on the loop before another connection's
    // heartbeat sent after it.
    int other = connectService();
    ASSERT_GE(other, 0);
    roundTrip(other);
    ::close(other);
    EXPECT_EQ(roomTaken(), std::vector<uint8_t>{0}) << "an invalid connection handed in its held frames";
}

// The rest of the idle time from the last restart, to the nanosecond; a
// restart whose clock reading came after the timer's (on another thread)
// counts from itself, and is no time-out.
TEST(TcpServerHeartbeat, RemainingTimeRule)
{
    constexpr int64_t kSec = 1000000000;
    struct {
        int64_t elapsed;
        int64_t remaining;
    } cases[] = {{0, 20 * kSec},           {1, 20 * kSec - 1},       {3 * kSec, 17 * kSec},
                 {19 * kSec + kSec / 2, kSec / 2}, {20 * kSec - 1, 1},     {20 * kSec, 0},
                 {25 * kSec, 0},          {-1, 20 * kSec + 1},      {-5 * kSec, 25 * kSec}};
    const int64_t last = int64_t{1} << 40;
    for (const auto& c : cases) {
        EXPECT_EQ(CLibevent::heartbeatRemaining(last + c.elapsed, last), c.remaining) << c.elapsed;
    }
}

TEST(TcpServerLinks, RawHeaderAndDatagramFilter)
{
    taSRawContextMac mac;
    CLibevent::getInstance()->getRawSocketRkMac(mac);
    Bytes expected{0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22, 0x33, 0x44, 0x55, 0x66, 0x0A, 0x00};
    expected.resize(32, 0);
    EXPECT_EQ(Bytes(mac.bytes, mac.bytes + 32), expected);

    uint8_t peer[16] = {1, 2, 3};
    Bytes toMain(33, 0x5C);
    std::memcpy(toMain.data(), expected.data() + 6, 6);
    auto w = CLibevent::getInstance()->rawDatagramToFrame(toMain.data(), 33, peer);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bufferSize, 1);
    EXPECT_EQ(w->data[0], 0x5C);
    EXPECT_EQ(w->channelType, FrameChannelType_FTA_LAN);
    EXPECT_EQ(0, std::memcmp(w->peer, peer, 16));
    EXPECT_EQ(CLibevent::getInstance()->rawDatagramToFrame(toMain.data(), 32, peer), nullptr);
    Bytes toFpga = toMain;
    std::memcpy(toFpga.data(), expected.data(), 6);
    EXPECT_EQ(CLibevent::getInstance()->rawDatagramToFrame(toFpga.data(), 33, peer), nullptr);
}

TEST(TcpServerUdp, CommandLinePortAndDatagramFrames)
{
    EXPECT_EQ(CLibevent::getInstance()->getUDPPort(), g_env->udpPort);
    EXPECT_EQ(CLibevent::getInstance()->getUdpBoundPort(), g_env->udpPort);
    EXPECT_GE(g_env->log->count("createUdpSocket with port: " + std::to_string(g_env->udpPort)), 1u);
}

// Random, truncated and lying frames over TCP and UDP; the servers keep
// answering heartbeats afterwards.
TEST(TcpServerRobustness, RandomFramesThenHeartbeats)
{
    for (const char* name : {"CHostToArmFrame001200", "CHostToArmFrame001300", "CHostToArmFrame001400",
                             "CHostToArmFrame001600", "CHostToArmFrame00eb00"}) {
        if (void* existing = CObjectFactory::CreateObject(name)) {
            delete static_cast<CBaseFrame*>(existing);
        } else {
            CObjectFactory::RegisterClass(name, [](std::string n) -> void* {
                return static_cast<CBaseFrame*>(new CTestHostCommand(std::move(n)));
            });
        }
    }
    std::mt19937 rng(20240611);
    auto byte = [&rng] { return static_cast<uint8_t>(rng() & 0xFF); };
    const uint16_t commands[] = {0x0012, 0x0013, 0x0014, 0x0016, 0x00EB, 0x7D7D};
    auto randomFrame = [&]() {
        size_t size = 1 + rng() % 700;
        Bytes f(size);
        for (auto& b : f) {
            b = byte();
        }
        if (size >= 3 && rng() % 4 != 0) {
            uint16_t cmd = commands[rng() % 6];
            f[0] = cmd & 0xFF;
            f[1] = cmd >> 8;
            f[2] = 0;
        }
        if (size >= 10) {
            f[9] = static_cast<uint8_t>((rng() % 2) | ((rng() % 2) << 3));
        }
        if (size >= 5) {
            // Mostly honest lengths, sometimes lying ones.
            uint16_t length = rng() % 3 == 0 ? static_cast<uint16_t>(rng()) : static_cast<uint16_t>(size);
            f[3] = length & 0xFF;
            f[4] = length >> 8;
        }
        if (size > 20 && rng() % 5 == 0) {
            f.resize(rng() % size);
        }
        return f;
    };

    int tcp = connectService();
    ASSERT_GE(tcp, 0);
    int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(CLibevent::getInstance()->getUdpBoundPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 3000; ++i) {
        Bytes f = randomFrame();
        if (f.empty()) {
            continue;
        }
        ::sendto(udp, f.data(), f.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        sendAll(tcp, f);
        if (i % 100 == 0) {
            // Zeros complete any frame a lying length left pending and are
            // then dropped by the length rule; the heartbeat after them
            // shows the stream is in step again.
            sendAll(tcp, Bytes(tcppacking::kMaxFrame + 16, 0));
            sync(tcp);
            std::this_thread::sleep_for(2ms);
        }
    }
    ::close(udp);
    ::close(tcp);
    int fresh = connectService();
    ASSERT_GE(fresh, 0);
    sendAll(fresh, kHeartbeat);
    EXPECT_EQ(recvHeartbeatAnswer(fresh), kAnswer);
    ::close(fresh);
}

// The table holds up to the limit; the connection past it logs the limit
// line and is served, and every earlier one still answers heartbeats.
TEST(TcpServerLimit, ConnectionsPastTheLimitAreServed)
{
    const size_t limit = CLibevent::kClientLimit;
    // Each connection takes two descriptors in this process (both ends).
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlim_t wanted = 4 * (limit + 16) + 64;
    if (files.rlim_cur < wanted) {
        files.rlim_cur = std::min<rlim_t>(wanted, files.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    ASSERT_GE(files.rlim_cur, wanted);

    // Connections of earlier tests in this process are gone first.
    eventwait::until([] { return CLibevent::getInstance()->getAllTcpClientContextBev(255).empty(); });
    ASSERT_TRUE(CLibevent::getInstance()->getAllTcpClientContextBev(255).empty());

    const std::string line = "The connection has reached the upper limit";
    const size_t before = g_env->log->count(line);
    std::vector<int> fds;
    for (size_t n = 1; n <= limit + 2; ++n) {
        int fd = connectService();
        ASSERT_GE(fd, 0) << n;
        fds.push_back(fd);
        // Answered: the connection has been accepted and entered.
        sendAll(fd, kHeartbeat);
        ASSERT_EQ(recvHeartbeatAnswer(fd), kAnswer) << "connection " << n;
        EXPECT_EQ(g_env->log->count(line) - before, n > limit ? n - limit : 0) << "connection " << n;
    }
    EXPECT_EQ(CLibevent::getInstance()->getAllTcpClientContextBev(255).size(), limit + 2);
    for (size_t i = 0; i < fds.size(); ++i) {
        sendAll(fds[i], kHeartbeat);
        EXPECT_EQ(recvHeartbeatAnswer(fds[i]), kAnswer) << "connection " << i + 1;
    }
    for (int fd : fds) {
        ::close(fd);
    }
}

}  // namespace
