/*
 * Checks how card data is packed into tunnel commands, both in the bytes of the built frame and in
 * the fields of its wrapper. The plain calls are followed through the output road to the link,
 * while the _ex calls hand their frames back to be read directly. The payload starts at byte 32
 * and the card data at byte 55, and the offsets in the checks count from the start of the frame.
 * The interrupt hook and the published detection thread live outside the fixture, so it installs
 * them before each test and takes them back afterwards.
 */
#include <gtest/gtest.h>

#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"
#include "core/SimulatorModel.h"

using outputroad::COutputRoad;
using Bytes = std::vector<uint8_t>;

namespace {

using testmodel::model;

// A detection thread whose outstanding detect command the test sets.
class CTestDetect : public CDetectRcvThread {
public:
    void setDetecting(bool detecting) { m_detecting = detecting; }
};

// Kept at namespace scope because the hook is a plain function with no object to count in. The
// value outlasts a test, so SetUp brings it back to zero.
std::atomic<int> g_interrupts{0};
void countInterrupt() { ++g_interrupts; }

// The chassis, the road with a running output manager, a published
// detection thread and a counted interrupt.
class ReceivingCardTunnel : public ::testing::Test {
protected:
    void SetUp() override
    {
        currentinstance::publish<CDetectRcvThread>(&detect);
        CArmToRcvCardFrame::setDetectInterruptSender(&countInterrupt);
        g_interrupts = 0;
    }
    void TearDown() override
    {
        CArmToRcvCardFrame::setDetectInterruptSender(nullptr);
        // Comes before the members are destroyed, so the published pointer is gone before detect
        // is. One test withdraws detect itself, so this call also has to bear a thread already
        // withdrawn.
        currentinstance::withdraw<CDetectRcvThread>(&detect);
    }
    static uint16_t presentPort() { return CTunnelChassis::presentPort(); }
    static uint16_t absentPort() { return CTunnelChassis::absentPort(); }

    CTunnelChassis chassis;
    CTestDetect detect;
    COutputRoad road;
};

// Low byte first. The at() calls throw on a frame that is too short, so the test fails instead of
// reading past the end.
uint16_t u16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }

Bytes bytesOf(const _stFrameWrapper& w) { return Bytes(w.data, w.data + w.bufferSize); }

} // namespace

TEST_F(ReceivingCardTunnel, PortFormBuildsOneCommandForThePortsBoard)
{
    const uint16_t port = presentPort();
    // presentPort gives 0xFFFF when it finds none, which as an argument means all ports. Stopping
    // here also keeps the casts to uint8_t below from losing bits.
    ASSERT_LT(port, 80);
    auto board = model()->getOutputBoardSimulator(static_cast<uint8_t>(port), 1);
    auto outputPort = model()->getOutputPortSimulator(static_cast<uint8_t>(port), 1);
    const Bytes card{0x5A, 0xA5};
    CArmToRcvCardFrame::sendToRcv(port, card.data(), 2, 0x1F4);
    ASSERT_TRUE(road.links.waitFor(1));
    const auto sent = road.links.sent();
    ASSERT_EQ(sent.size(), 1u);
    const _stFrameWrapper& w = *sent[0].wrapper;
    const Bytes b = bytesOf(w);
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 14),
              (Bytes{0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22, 0x33, 0x44, 0x55, 0x66, 0x0A, 0x00}));
    EXPECT_EQ(b[32], 1);
    EXPECT_EQ(u16(b, 33), board->GetSlotToFPGA());
    EXPECT_EQ(b[35], 0xF4);
    EXPECT_EQ(b[38], board->GetBoardType());
    // Counts the bytes from 48 on: seven of tunnel head (48 to 54) and the two of card data.
    EXPECT_EQ(u16(b, 46), 9);
    EXPECT_EQ(b[48], 0xCC);
    EXPECT_EQ(u16(b, 49), outputPort->GetPortIdxToFPGA());
    EXPECT_EQ(u16(b, 53), 2);
    EXPECT_EQ(b[55], 0x5A);
    EXPECT_EQ(b[56], 0xA5);
    EXPECT_EQ(std::count(b.begin() + 57, b.end(), 0), 64 - 57);
    EXPECT_EQ(w.interval, 500u);
    EXPECT_EQ(w.channelType, FrameChannelType_ATF_LAN);
    EXPECT_EQ(w.controlType, FrameControlType_TRANSPARENT_RCV);
    EXPECT_EQ(w.flag, 1);
    EXPECT_EQ(w.slot, board->GetSlotToFPGA());
}

TEST_F(ReceivingCardTunnel, RefusedPortsAndLengths)
{
    const uint16_t port = presentPort();
    Bytes data(1514, 0x11);
    struct SCase {
        const char* what;
        uint16_t port;
        const uint8_t* data;
        uint16_t length;
        size_t commands;
        size_t bufferSize;
    };
    // 55 bytes come before the data, so 1513 bytes make a frame of 1568, which is 32 + 1536; one
    // byte more is refused. Zero bytes with a valid pointer still build a command, filled up from
    // 55 to 64, while a null pointer builds none.
    const SCase cases[] = {
        {"port 80", 80, data.data(), 1, 0, 0},
        {"port 0xFFFE", 0xFFFE, data.data(), 1, 0, 0},
        {"absent port", absentPort(), data.data(), 1, 0, 0},
        {"no data", port, nullptr, 1, 0, 0},
        {"1514 bytes", port, data.data(), 1514, 0, 0},
        {"1513 bytes", port, data.data(), 1513, 1, 32 + 1536},
        {"no bytes", port, data.data(), 0, 1, 64},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wrappers = CArmToRcvCardFrame::sendToRcv_ex(c.port, c.data, c.length, 0);
        ASSERT_EQ(wrappers.size(), c.commands);
        if (c.commands == 1) {
            const Bytes b = bytesOf(*wrappers[0]);
            EXPECT_EQ(b.size(), c.bufferSize);
            EXPECT_EQ(u16(b, 46), c.length + 7);
            EXPECT_EQ(u16(b, 53), c.length);
        }
    }
    // The plain form sends the same: only the two that build reach the link, in order.
    for (const SCase& c : cases) {
        CArmToRcvCardFrame::sendToRcv(c.port, c.data, c.length, 0);
    }
    // Exactly two also shows that the _ex calls above only returned their frames and sent nothing.
    ASSERT_TRUE(road.links.waitFor(2));
    const auto sent = road.links.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].wrapper->bufferSize, 32 + 1536);
    EXPECT_EQ(sent[1].wrapper->bufferSize, 64);
}

TEST_F(ReceivingCardTunnel, AllPortsGoOncePerBoardTypeInBoardOrder)
{
    const Bytes card{1, 2, 3};
    const auto wrappers = CArmToRcvCardFrame::sendToRcv_ex(0xFFFF, card.data(), 3, 0);
    ASSERT_EQ(wrappers.size(), 2u);
    // Slots 7, 8 and 9 hold types 131, 130 and 131: the first board of a type fixes its place, and
    // slot 9 adds no third command.
    const uint8_t types[] = {131, 130};
    for (size_t i = 0; i < 2; ++i) {
        const Bytes b = bytesOf(*wrappers[i]);
        EXPECT_EQ(b[38], types[i]);
        EXPECT_EQ(u16(b, 33), 0xFFFF);
        EXPECT_EQ(u16(b, 49), 0xFFFF);
        EXPECT_EQ(wrappers[i]->slot, 0xFFFF);
        EXPECT_EQ(wrappers[i]->boardType, types[i]);
        EXPECT_EQ(Bytes(b.begin() + 55, b.begin() + 58), card);
    }
}

TEST_F(ReceivingCardTunnel, BatchMarkersAreEqualAndKeepTheMode)
{
    const auto start = CArmToRcvCardFrame::setBatchStart_ex();
    const auto end = CArmToRcvCardFrame::setBatchEnd_ex();
    // Slot 0xFFFE stands low byte first at 1, board type 0xFE at 6 and the length 8 at 14. The
    // eight bytes it counts are zero and end the payload at 16 + 8 = 24.
    Bytes payload{0x01, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00};
    payload.resize(24, 0);
    const Bytes b = bytesOf(*start);
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 56), payload);
    EXPECT_EQ(bytesOf(*end), b);
    EXPECT_EQ(start->flag, 0);
    EXPECT_EQ(start->slot, 0xFFFE);
    EXPECT_EQ(start->boardType, 0xFE);
    EXPECT_EQ(start->controlType, FrameControlType_TRANSPARENT_RCV);
    EXPECT_EQ(road.lan()->getOthToRcvMode(), OTH_AUTODETECT_RCV);
}

TEST_F(ReceivingCardTunnel, FirstTunnelCommandSwitchesTheModeAndInterruptsOnlyADetection)
{
    const uint16_t port = presentPort();
    const uint8_t byte = 0;
    struct SCase {
        const char* what;
        bool detecting;
        bool paused;
        int interrupts;
        int mode;
    };
    const SCase cases[] = {
        {"detecting", true, false, 1, OTH_INCOMPATIBLE_AUTODETECT_RCV},
        {"idle", false, false, 0, OTH_INCOMPATIBLE_AUTODETECT_RCV},
        {"paused", true, true, 0, OTH_AUTODETECT_RCV},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have switched the mode: without this reset the paused case would
        // start in the incompatible mode left by the idle one.
        road.lan()->setOthToRcvMode(OTH_AUTODETECT_RCV);
        g_interrupts = 0;
        detect.setDetecting(c.detecting);
        detect.pause(c.paused);
        CArmToRcvCardFrame::sendToRcv_ex(port, &byte, 1, 0);
        EXPECT_EQ(g_interrupts.load(), c.interrupts);
        EXPECT_EQ(road.lan()->getOthToRcvMode(), c.mode);
        // A second command in mode 1 interrupts nothing more.
        CArmToRcvCardFrame::sendToRcv_ex(port, &byte, 1, 0);
        EXPECT_EQ(g_interrupts.load(), c.interrupts);
    }
    // The last case left the thread detecting. Once it is no longer paused, a command that still
    // found it would raise the count to 1, so the final zero shows that a withdrawn thread is not
    // consulted.
    detect.pause(false);
    // Without a detection thread: neither paused nor detecting.
    currentinstance::withdraw<CDetectRcvThread>(&detect);
    road.lan()->setOthToRcvMode(OTH_AUTODETECT_RCV);
    g_interrupts = 0;
    CArmToRcvCardFrame::sendToRcv_ex(port, &byte, 1, 0);
    EXPECT_EQ(road.lan()->getOthToRcvMode(), OTH_INCOMPATIBLE_AUTODETECT_RCV);
    EXPECT_EQ(g_interrupts.load(), 0);
}
