/*
 * Checks what the net-port batch builder, the detect interrupt and the batch end command produce,
 * byte by byte or as one letter per command. The fixture installs m_route before a test, so a
 * batch arrives there as one output frame in frames(), and a command sent on its own arrives in
 * wrappers(). Its teardown then compares the target in the header of each command still recorded
 * with the envelope. The roll-over test runs without the fixture and reads the wrapper the builder
 * returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/LogCapture.h"
#include "frames/fpga/NetportBatchSupport.h"

namespace netport_batch_test {

namespace {

using NetportBatch = NetportChassis;

// The 64-bit literal matters: a case below uses bit 57, which a 32-bit shift could not reach.
constexpr uint64_t bit(int n) { return 1ULL << n; }

TEST_F(NetportBatch, MembersByMaskAndSetting)
{
    const std::string areas = "A" + std::string(10, 'F');
    // Without a port list a batch carries 16 layout commands; the list {2, 5} gives one for each
    // port, and the two switches stay.
    const std::string layouts = std::string(16, 'L') + "WW";
    using Ports = std::vector<uint16_t>;
    struct Case {
        const char* what;
        uint64_t mask;
        uint8_t vpMode, layoutBit;
        // A non-empty list wins over this single port: port 3 with the list {4} is recorded as
        // {4}.
        uint16_t port;
        Ports ports;
        std::string letters;  // empty: nothing queued
        // Groups count once here, however many commands they hold: "S", the areas and "E" are 13
        // wrappers but 3 members.
        size_t members;
        // 0 for layout alone, 1 for areas alone, 2 for both or for neither.
        uint32_t word;
        Ports recordPorts;
        size_t sentAtOnce;
        bool reload;
    };
    const Case cases[] = {
        {"areas only", bit(24), 0, 0, 0, {}, "S" + areas + "E", 3, 1, {}, 0, false},
        {"virtual pixels take every layout", bit(24), 2, 0, 0, {}, "S" + layouts + areas + "E", 4, 2, {0xFFFF}, 0, false},
        {"layout only", bit(29), 0, 1, 0xFFFF, {}, "S" + layouts + "E", 3, 0, {0xFFFF}, 0, false},
        {"layout of listed ports", bit(57), 0, 1, 0, {2, 5}, "SLLWW" + areas + "E", 4, 2, {2, 5}, 0, false},
        {"layout unused", bit(29), 0, 0, 0xFFFF, {}, "SE", 2, 2, {0xFFFF}, 2, true},
        {"frame areas only", bit(12), 0, 1, 3, {4}, "S" + areas + "E", 3, 1, {4}, 0, false},
        {"no group", bit(7), 0, 1, 0xFFFF, {}, "", 0, 0, {}, 0, false},
    };
    for (const Case& c : cases) {
        // The rows share one route, so earlier batches must go before the size of frames() is
        // checked against 1.
        m_route.clear();
        setVirtualPixel(c.vpMode, 0, 0, 0);
        basic().EnableLayout(c.layoutBit);
        auto serial = CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(c.mask, c.port, c.ports, 0xFF);
        // Sent at once: the layout switch with enable 0, and with the layout
        // unused the cards' parameter reload (a tunnel command, card data 06).
        size_t switches = 0;
        size_t reloads = 0;
        for (const auto& w : m_route.wrappers()) {
            const Bytes p = payloadOf(w);
            if (p.at(16) == 0xCC) {
                EXPECT_EQ(p.at(23), 0x06) << c.what;
                EXPECT_EQ(p.at(28), 0x77) << c.what;
                ++reloads;
                continue;
            }
            EXPECT_EQ(p.at(16), 0x8A) << c.what;
            EXPECT_EQ(p.at(24), 0) << c.what;
            ++switches;
        }
        EXPECT_EQ(switches, c.sentAtOnce) << c.what;
        EXPECT_EQ(reloads, c.reload ? 1u : 0u) << c.what;
        // No batch is expected here, and going on would dereference the null result.
        if (c.letters.empty()) {
            EXPECT_EQ(serial, nullptr) << c.what;
            EXPECT_TRUE(m_route.frames().empty()) << c.what;
            continue;
        }
        ASSERT_NE(serial, nullptr) << c.what;
        EXPECT_EQ(lettersOf(serial->getFrameWrappers()), c.letters) << c.what;
        EXPECT_EQ(serial->frameCount(), c.members) << c.what;
        const tagSNetportAreaAndLayoutParam param = serial->GetNetportAreaAndLayoutParam();
        EXPECT_EQ(param.word, c.word) << c.what;
        EXPECT_EQ(param.ports, c.recordPorts) << c.what;
        ASSERT_EQ(m_route.frames().size(), 1u) << c.what;
        // Pointer comparison: the caller gets the very object that was queued, not a copy.
        EXPECT_EQ(m_route.frames()[0], serial) << c.what;
        const Bytes first = payloadOf(serial->getFrameWrappers().front());
        EXPECT_EQ(first.at(18), BatchParamType_NetportAreaAndLayout);
    }
}

TEST_F(NetportBatch, AnotherProgramHoldsBackTheLayout)
{
    CArmToFpgaFrame::m_bOtherSoftWareConnect = true;
    basic().EnableLayout(1);
    LogCapture log;
    // The flag does not stop a batch of areas alone; the layout batch that follows is refused with
    // null and one log line.
    EXPECT_NE(CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(bit(24), 0, {}, 0xFF), nullptr);
    EXPECT_EQ(log.count("sendNetportAreaAndLayoutOnceTime send failed,other software exist"), 0u);
    EXPECT_EQ(CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(bit(29), 0xFFFF, {}, 0xFF), nullptr);
    EXPECT_EQ(log.count("sendNetportAreaAndLayoutOnceTime send failed,other software exist"), 1u);
    // Nothing built at all: refused the same way, as the word is then 2.
    EXPECT_EQ(CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(bit(7), 0xFFFF, {}, 0xFF), nullptr);
    EXPECT_EQ(log.count("sendNetportAreaAndLayoutOnceTime send failed,other software exist"), 2u);
    EXPECT_EQ(m_route.frames().size(), 1u);
    EXPECT_TRUE(m_route.wrappers().empty());
}

TEST_F(NetportBatch, DetectInterruptPerBoardTypeAndChip)
{
    CArmToFpgaFrame::setDetectRcvInterrupt();
    const Wrappers sent = m_route.wrappers();
    // Both boards are of one type and slot 0xFFFF names no single board, so two chips give two
    // commands, not four.
    ASSERT_EQ(sent.size(), 2u);
    for (uint8_t chip = 0; chip < 2; ++chip) {
        Bytes want(27, 0);
        want[0] = 1;
        want[1] = want[2] = 0xFF;
        want[6] = kBoardType;
        want[8] = chip;
        want[14] = 11;
        want[16] = 0x51;
        EXPECT_EQ(payloadOf(sent[chip]), want);
        // The 32-byte context and the 27 command bytes make 59; payloadOf cuts off the rest by the
        // length field.
        EXPECT_EQ(sent[chip]->bufferSize, 64);
        EXPECT_EQ(sent[chip]->slot, 0xFFFF);
        EXPECT_EQ(sent[chip]->boardType, kBoardType);
        EXPECT_EQ(sent[chip]->interval, 50u);
        EXPECT_EQ(sent[chip]->priority, 4);
        EXPECT_EQ(sent[chip]->controlType, FrameControlType_INTERRUPT_RCV);
        EXPECT_EQ(sent[chip]->debug, "setDetectRcvInterrupt");
    }
}

TEST(NetportBatchEnd, CounterRollsOver)
{
    // No sync source: no pacing (the pacing itself is tested with the layer batch).
    tagSVsyncInfoCurVsyncSource none;
    none.mode = 3;
    CDeviceSimulator::m_helper.getBasicData()->SetCurVsyncSource(none);
    LogCapture log;
    auto first = CArmToFpgaFrame::setNetPortAreaAndLayputEnd_ex();
    const Bytes p = payloadOf(first);
    ASSERT_EQ(p.size(), 69u);
    Bytes want(69, 0);
    want[0] = 1;
    want[1] = 0xF1;
    want[6] = 0xF1;
    want[14] = 53;
    want[16] = 0x73;
    want[17] = 1;
    // The counter's start depends on earlier calls in the same program, so it is taken from the
    // command itself.
    want[22] = p[22];
    EXPECT_EQ(p, want);
    EXPECT_EQ(first->debug, "setNetPortAreaAndLayputEnd_ex");
    EXPECT_EQ(first->interval, 0u);
    EXPECT_EQ(log.count("setNetPortAreaAndLayputEnd_ex cmdBuf.frameInterval = 0"), 1u);
    uint8_t previous = p[22];
    bool wrapped = false;
    // 256 steps pass through 255 to 0 from any start: from 200, the 56th call returns 0.
    for (int i = 0; i < 256; ++i) {
        const uint8_t next = payloadOf(CArmToFpgaFrame::setNetPortAreaAndLayputEnd_ex())[22];
        // The cast is needed because previous + 1 is an int: after 255 it would be 256, not 0.
        EXPECT_EQ(next, static_cast<uint8_t>(previous + 1));
        wrapped = wrapped || (previous == 255 && next == 0);
        previous = next;
    }
    EXPECT_TRUE(wrapped);
}

}  // namespace

}  // namespace netport_batch_test
