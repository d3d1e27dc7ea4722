/*
 * Runs host commands that concern the connection itself or the receiving cards, and checks the
 * answers, the log lines and the frames that reach the output links. Requests go through
 * hosttest::run, and in the last test also through the parser, which logs an error for a command
 * the factory cannot create. The tunnel tests need a chassis and an output road in place before
 * the command, then wait on the road's links before they read what was sent. Address, port and
 * route live in the shared device helper, so what one command stores is still there for the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/parser.h"
#include "frames/host/HostFrameDump.h"
#include "frames/host/HostFrameTestUtil.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"
#include "frames/output/DetectRcvThread.h"
#include "hardware/CDeviceSimulator.h"
#include "platform/Platform.h"

using hosttest::Bytes;
using hosttest::datagram;

namespace {

// The initialiser calls TestHome::path() before the test bodies run and so before the simulator is
// first asked for.
const auto& g_linkCommandsHome = TestHome::path();

// Checks the 47-byte answer for an interface that is up, down or missing; the last two both give
// the address 0.0.0.0. The port comes from the basic data and the address from the interface state
// at the time of the request.
TEST(NetworkQuery, FixedBytesStoredPortAndLiveAddress)
{
    (void)g_linkCommandsHome;
    CDeviceSimulator::getInstance();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    basic->SetBoundTcpPort(10003);
    basic->BasicDataInit(0);

    platform::SInterfaceQuery up;
    up.flags = platform::kIfUp | platform::kIfRunning;
    up.ipv4 = {192, 168, 7, 21};
    struct {
        const char* name;
        bool present;
        platform::SInterfaceQuery state;
        Bytes address;
    } cases[] = {
        {"up", true, up, {192, 168, 7, 21}},
        {"down", true, platform::SInterfaceQuery{}, {0, 0, 0, 0}},
        {"missing", false, {}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present) {
            platform::desktop::SetInterface("eth0", c.state);
        } else {
            platform::desktop::RemoveInterface("eth0");
        }
        // Asks over TCP and by datagram, since the answer must carry the socket and peer of its
        // own request in both cases.
        for (const auto& request : {hosttest::frame(0x00EB, 0, {}), datagram(0x00EB, 0, {})}) {
            FrameList answers = hosttest::run(request);
            ASSERT_EQ(answers.size(), 1u);
            const Bytes got = hosttest::bytesOf(*answers[0]);
            ASSERT_EQ(got.size(), 47u);
            // Bytes 2 and 3 hold the length, low byte first: 0x002F is 47, the size checked above.
            EXPECT_EQ(Bytes(got.begin(), got.begin() + 6), (Bytes{0xEA, 0x00, 0x2F, 0x00, 0x01, 0x01}));
            // 10003 is 0x2713, so byte 7 is 0x13 and byte 8 is 0x27.
            EXPECT_EQ(hosttest::u16(got, 7), 10003u);
            EXPECT_EQ(Bytes(got.begin() + 9, got.begin() + 13), c.address);
            EXPECT_EQ(Bytes(got.begin() + 13, got.begin() + 21), Bytes(8, 0));
            EXPECT_EQ(Bytes(got.begin() + 21, got.begin() + 24), (Bytes{0x01, 0x02, 0x0C}));
            EXPECT_EQ(Bytes(got.begin() + 24, got.end()), Bytes(23, 0));
            EXPECT_EQ(answers[0]->fd, request->fd);
            EXPECT_EQ(0, std::memcmp(answers[0]->peer, request->peer, sizeof(request->peer)));
        }
    }
    // The interface table is shared by the whole process, so eth0 is taken out for later tests.
    platform::desktop::RemoveInterface("eth0");
}

TEST(Heartbeat, EightByteFrameIsEchoed)
{
    const Bytes answer{0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
    // The second beat differs in its last four bytes but gets the same answer with zeros there, so
    // those bytes are not copied back.
    for (const Bytes& beat : {answer, Bytes{0x99, 0x99, 0x00, 0x08, 0xAB, 0xCD, 0xEF, 0x01}}) {
        auto request = hosttest::raw(beat, 5);
        FrameList answers = hosttest::run(request);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(hosttest::bytesOf(*answers[0]), answer);
        EXPECT_EQ(answers[0]->fd, 5);
    }
    // Fewer than its 8 bytes: nothing.
    EXPECT_TRUE(hosttest::run(hosttest::raw({0x99, 0x99, 0x00, 0x08, 0x00})).empty());
}

TEST(InterfaceSource, DatagramChangesNoConnectionAndEmptyDataIsRefused)
{
    {
        LogCapture log;
        EXPECT_TRUE(hosttest::run(datagram(0x0082, 0, {3})).empty());
        EXPECT_EQ(log.count("CHostToArmFrame008200::localProcess object=3"), 1u);
        EXPECT_EQ(log.count("size:"), 0u) << "no connection was changed";
    }
    LogCapture log;
    EXPECT_TRUE(hosttest::run(hosttest::frame(0x0082, 0, {})).empty());
    EXPECT_EQ(log.count("CHostToArmFrame008200 bufferSize is over"), 1u);
    EXPECT_EQ(log.count("object="), 0u);
}

TEST(FrameDump, SixteenBytesToARowNumberedFromZero)
{
    // The level is raised to debug so that the dump's lines reach the capture, and the old one is
    // put back before the checks.
    spdlog::level::level_enum level = spdlog::default_logger()->level();
    spdlog::set_level(spdlog::level::debug);
    LogCapture log;
    Bytes bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    dumpHostFrame(*hosttest::raw(bytes));
    spdlog::set_level(level);
    EXPECT_EQ(log.count(" 0x00:  00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"), 1u);
    // 20 bytes fill row 0 with 16 and leave 4 for row 1; the number in front counts rows, not
    // bytes.
    EXPECT_EQ(log.count(" 0x01:  10 11 12 13"), 1u);
}

TEST(ReceivingCardTunnel, StoresRouteAndSendsWithinBounds)
{
    CTunnelChassis chassis;
    outputroad::COutputRoad road;
    const uint16_t port = CTunnelChassis::presentPort();
    // Ports end at 79, and 80 serves below as the first one out of range.
    ASSERT_LT(port, 80);
    // Builds port, two zero bytes and length, then the card bytes; port and length go low byte
    // first. lengthDelta makes the stated length differ from the real one: three bytes with a
    // delta of 1 claim 4.
    auto tunnel = [](uint16_t port, const Bytes& cardBytes, int lengthDelta = 0) {
        Bytes data{static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 0, 0};
        const auto length = static_cast<uint16_t>(cardBytes.size() + lengthDelta);
        data.push_back(static_cast<uint8_t>(length));
        data.push_back(static_cast<uint8_t>(length >> 8));
        data.insert(data.end(), cardBytes.begin(), cardBytes.end());
        return data;
    };

    auto first = datagram(0x00CD, 0, tunnel(port, {0xA1, 0xA2, 0xA3}));
    {
        LogCapture log;
        EXPECT_TRUE(hosttest::run(first).empty());
        EXPECT_EQ(log.count("CHostToArmFrame00cd00 portIdx=" + std::to_string(port)), 1u);
    }
    // The links are read only after the frame has arrived, because it need not be there yet when
    // run returns.
    ASSERT_TRUE(road.links.waitFor(1));
    auto sent = road.links.sent();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes bytes = hosttest::bytesOf(*sent[0].wrapper);
    EXPECT_EQ(bytes.at(48), 0xCC);
    // The host's port number is replaced by the one the model gives that output port towards the
    // FPGA.
    EXPECT_EQ(bytes.at(49), CTunnelChassis::model()->getOutputPortSimulator(static_cast<uint8_t>(port), 1)
                                ->GetPortIdxToFPGA());
    EXPECT_EQ(Bytes(bytes.begin() + 55, bytes.begin() + 58), (Bytes{0xA1, 0xA2, 0xA3}));
    tagSFrameRoute route = CDeviceSimulator::m_helper.getTransparentRcvRoute();
    EXPECT_EQ(route.fd, 5);
    EXPECT_EQ(0, std::memcmp(route.peer, first->peer, sizeof(route.peer)));

    // Port 80: the route of the second host is kept, nothing goes to the cards.
    auto second = hosttest::frame(0x00CD, 0, tunnel(80, {1, 2}));
    second->peer[0] = 0x77;
    EXPECT_TRUE(hosttest::run(second).empty());
    route = CDeviceSimulator::m_helper.getTransparentRcvRoute();
    // This request came over TCP with fd 0, so the 5 of the first host has been replaced even
    // though its port was refused.
    EXPECT_EQ(route.fd, 0);
    EXPECT_EQ(route.peer[0], 0x77);

    // Shorter than 6 + length: no line, the route stays, nothing is sent.
    for (const Bytes& data : {tunnel(3, {1, 2, 3}, 1), Bytes{3, 0, 0, 0, 1}}) {
        LogCapture log;
        EXPECT_TRUE(hosttest::run(datagram(0x00CD, 0, data)).empty());
        EXPECT_EQ(log.count("CHostToArmFrame00cd00 portIdx="), 0u);
        // These datagrams carry a peer that begins with 2, so 0x77 shows that the route of the
        // request before them was not touched.
        EXPECT_EQ(CDeviceSimulator::m_helper.getTransparentRcvRoute().peer[0], 0x77);
    }
    // Anchored on a later command: nothing else reached the link.
    EXPECT_TRUE(hosttest::run(datagram(0x00CD, 0, tunnel(port, {9}))).empty());
    ASSERT_TRUE(road.links.waitFor(2));
    sent = road.links.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hosttest::bytesOf(*sent[1].wrapper).at(55), 9);
}

TEST(ReceivingCardTunnel, DetectInterruptIsSentOnlyWhileDetecting)
{
    class CTestDetect : public CDetectRcvThread {
    public:
        // Gives the test access to the thread's detecting state without starting a detection.
        void setDetecting(bool detecting) { m_detecting = detecting; }
    };
    CTunnelChassis chassis;
    outputroad::COutputRoad road;
    CTestDetect detect;
    // Makes this object the current instance that the sending code finds; it is withdrawn at the
    // end, before it goes out of scope.
    currentinstance::publish<CDetectRcvThread>(&detect);
    const uint16_t port = CTunnelChassis::presentPort();
    const uint8_t byte = 1;
    // One interrupt per chip entry of the first board of each output board type.
    size_t perInterrupt = 0;
    for (const auto& board : CDeviceSimulator::m_helper.getOutputBoardTypesSimulators()) {
        perInterrupt += board->getChips().size();
    }
    ASSERT_GT(perInterrupt, 0u);
    auto interrupts = [&road] {
        size_t n = 0;
        for (const auto& sent : road.links.sent()) {
            // The length is tested first, so byte 48 is read only where it exists.
            n += sent.wrapper->bufferSize > 48 && sent.wrapper->data[48] == 0x51 ? 1 : 0;
        }
        return n;
    };
    for (bool detecting : {false, true}) {
        SCOPED_TRACE(detecting);
        // The send leaves the other mode behind, as checked below, so both rounds have to start
        // from this one.
        road.lan()->setOthToRcvMode(OTH_AUTODETECT_RCV);
        detect.setDetecting(detecting);
        road.links.clear();
        CArmToRcvCardFrame::sendToRcv(port, &byte, 1, 0);
        EXPECT_EQ(road.lan()->getOthToRcvMode(), OTH_INCOMPATIBLE_AUTODETECT_RCV);
        // The interrupts are queued before the tunnel command.
        ASSERT_TRUE(road.links.waitFor(1 + (detecting ? perInterrupt : 0)));
        EXPECT_EQ(interrupts(), detecting ? perInterrupt : 0u);
    }
    currentinstance::withdraw<CDetectRcvThread>(&detect);
}

TEST(ReceivingCardsChanged, FlagRaisedOnceAndLineWithoutThread)
{
    CDetectRcvThread detect;
    // The call raises the flag and returns whether it was up already: false the first time, true
    // the second.
    EXPECT_FALSE(detect.rcvCardChanged());
    EXPECT_TRUE(detect.rcvCardChanged());
    LogCapture log;
    EXPECT_TRUE(hosttest::run(hosttest::frame(0x0085, 0, {})).empty());
    EXPECT_EQ(log.count("CHostToArmFrame008500::localProcess"), 1u);
}

TEST(AcceptedCommands, RegisteredOnesAreSilentOthersFailAtTheIntake)
{
    struct {
        uint16_t command;
        uint8_t sub;
        bool known;
    } cases[] = {
        {0x0006, 0x00, true},  {0x0007, 0x00, true},  {0x0015, 0x01, true},  {0x0015, 0x05, true},
        {0x0015, 0x0a, true},  {0x0019, 0x00, true},  {0x001a, 0x00, true},  {0x0040, 0x00, true},
        {0x004C, 0x02, true},  {0x005F, 0x04, true},  {0x0081, 0x01, true},  {0x0081, 0x0C, true},
        {0x0081, 0x40, true},  {0x00A2, 0x04, true},  {0x00A9, 0x02, true},  {0x00EE, 0x00, true},
        {0x0015, 0x00, false}, {0x0015, 0x0b, false}, {0x0081, 0x0D, false}, {0x0044, 0x00, false},
    };
    for (const auto& c : cases) {
        char name[32];
        // Four hex digits of the command and two of the sub-command in lower case, so 0x004C with
        // 0x02 becomes CHostToArmFrame004c02.
        std::snprintf(name, sizeof(name), "CHostToArmFrame%04x%02x", c.command, c.sub);
        SCOPED_TRACE(name);
        LogCapture log;
        // The parser is the path that logs a failed creation; hosttest::run below would just
        // return an empty list for it.
        CHtaParser::getInstance()->setInputFrame(hosttest::frame(c.command, c.sub, {1, 2, 3}));
        EXPECT_EQ(log.count(std::string("Failed to create frame: ") + name), c.known ? 0u : 1u);
        if (c.known) {
            EXPECT_TRUE(hosttest::run(hosttest::frame(c.command, c.sub, {1, 2, 3})).empty());
            for (const auto& line : log.lines()) {
                // Only the factory's own debug line; nothing of the handler.
                EXPECT_EQ(line.rfind("CBaseFrameFactory/createFrame", 0), 0u) << line;
            }
        }
    }
}

}  // namespace
