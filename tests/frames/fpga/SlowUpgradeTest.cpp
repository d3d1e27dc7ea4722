// The flash packets: the slow upgrade's step command 0x06 (each operation's
// payload, the envelope, the steps that send nothing), the fast-upgrade
// packet 0x9f and the pacing of the paced packets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/FrameRecorder.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/ChassisSupport.h"

namespace slow_upgrade_test {

namespace {

// Calls the flash functions of CArmToFpgaFrame directly and compares the wrappers caught by a
// FrameRecorder with packets spelled out byte by byte. Offsets into a payload start after the
// 32-byte raw header, which payloadOf() skips. The slow steps take their interval from the call,
// while the fast packets draw theirs from the static list m_flashIntervals, so there the order of
// calls decides which packet gets which value. Refused calls are checked by their log text and an
// empty recorder.
constexpr size_t kRaw = 32;  // raw-Ethernet header before the payload

std::vector<uint8_t> payloadOf(const _stFrameWrapper& frame, size_t count)
{
    // The copy goes through raw pointers without a bounds check, so the frame must hold at least
    // 32 + count bytes.
    return std::vector<uint8_t>(frame.data + kRaw, frame.data + kRaw + count);
}

TEST(SlowUpgrade, PayloadOfEachOperation)
{
    applyChassis();
    RecordBuilder input(622, 3, 16);
    input.u16(6, 1);
    applyBoardRecord(input);
    auto board = CDeviceSimulator::getInstance()->getSubBoardSimulator(3, 16, 1);
    ASSERT_NE(board, nullptr);
    // The packet carries the board's FPGA slot rather than the 3 passed in, so the expected bytes
    // are taken from the board itself.
    const uint16_t fpgaSlot = board->GetSlotToFPGA();
    const uint8_t lo = static_cast<uint8_t>(fpgaSlot & 0xFF);
    const uint8_t hi = static_cast<uint8_t>(fpgaSlot >> 8);

    std::vector<uint8_t> page(256);
    for (size_t i = 0; i < page.size(); ++i) {
        // Runs from 255 down to 0, so no value repeats and a shifted or reordered page shows up.
        page[i] = static_cast<uint8_t>(0xFF - i);
    }
    const uint8_t crc[4] = {0x05, 0xD9, 0xD8, 0xDC};
    // The count covers six bytes for code, operation and address plus the tail: erase 6 + 13 = 19,
    // write 6 + 256 = 262, CRC check 6 + 8 = 14.
    const struct {
        const char* name;
        uint8_t op;
        uint32_t interval;
        const uint8_t* data;
        uint16_t count;  // payload bytes after byte 15
        std::vector<uint8_t> tail;  // payload from byte 22 on
    } cases[] = {
        {"erase", 0x32, 0, nullptr, 19, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x02, 0x00}},
        {"write", 0x86, 5, page.data(), 262, page},
        {"CRC check", 0x87, 5, crc, 14, {0x70, 0x11, 0x01, 0x00, 0x05, 0xD9, 0xD8, 0xDC}},
        {"other", 0x00, 0, nullptr, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder route;
        // The size shows in two tails, low byte first: 131072 is 00 00 02 00 at the end of the
        // erase, 70000 is 70 11 01 00 at the start of the CRC check. The write gets 131072 too,
        // but its tail is just the page.
        CArmToFpgaFrame::sLowUpgrade(3, 16, 0x2A, 7, c.op, 0x00120300, c.op == 0x87 ? 70000 : 131072, c.data,
                                     c.interval);
        const auto sent = route.sent();
        ASSERT_EQ(sent.size(), 1u);
        const _stFrameWrapper& frame = *sent[0];
        EXPECT_EQ(frame.channelType, FrameChannelType_ATF_LAN);
        EXPECT_EQ(frame.controlType, FrameControlType_UNKNOWN);
        EXPECT_EQ(frame.interval, c.interval);
        EXPECT_EQ(frame.slot, fpgaSlot);
        EXPECT_EQ(frame.boardType, 16);
        EXPECT_EQ(frame.debug, "sLowUpgrade");
        // Must stop the case here, since payloadOf() below would otherwise read past a short
        // buffer.
        ASSERT_GE(frame.bufferSize, static_cast<int64_t>(kRaw + 16 + c.count));
        // Numbers go low byte first: a count of 262 (0x0106) gives 06 01 in bytes 14-15, and the
        // address 0x00120300 gives 00 03 12 00 in bytes 18-21.
        std::vector<uint8_t> head = {0x01, lo, hi, static_cast<uint8_t>(c.interval), 0, 0, 16, 0x2A,
                                     0, 0, 0, 0, 0, 0, static_cast<uint8_t>(c.count & 0xFF),
                                     static_cast<uint8_t>(c.count >> 8), 0x06, c.op, 0x00, 0x03, 0x12, 0x00};
        head.insert(head.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(payloadOf(frame, 16 + c.count), head) << "the chip index is not carried";
    }

    FrameRecorder route;
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, 16, 1, 0, 0x32, 0, 65536, nullptr, 0);
    ASSERT_EQ(route.sent().size(), 1u);
    EXPECT_EQ(payloadOf(*route.sent()[0], 3), (std::vector<uint8_t>{0x01, 0xFF, 0xFF})) << "all boards";
}

TEST(SlowUpgrade, NothingWithoutBoardOrData)
{
    applyChassis();
    FrameRecorder route;
    LogCapture log;
    CArmToFpgaFrame::sLowUpgrade(9, 16, 1, 0, 0x32, 0, 65536, nullptr, 0);
    // This text has two blanks before the 9, while the fast upgrade's message further down has
    // one.
    EXPECT_EQ(log.count("Not find SubBoard:slot  9 type 16"), 1u);
    // Write and CRC check need data even when sent to all boards; the erase in the test above goes
    // out with a null pointer.
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, 16, 1, 0, 0x86, 0, 256, nullptr, 5);
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, 16, 1, 0, 0x87, 0, 256, nullptr, 5);
    EXPECT_EQ(log.count("without data, nothing sent"), 2u);
    EXPECT_TRUE(route.sent().empty());
}

TEST(FastUpgrade, PacketAndPacing)
{
    applyChassis();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    // Two intervals for three packets: the first takes 7, the second 300, and the third finds the
    // list empty. The list is static, so the test also checks that nothing is left in it.
    helper.m_flashIntervals = {7, 300};
    const std::vector<uint8_t> data = {0xDE, 0xAD, 0xBE};
    FrameRecorder route;
    CArmToFpgaFrame::A2FFastUpgrade(0xFFFF, 16, 1, 2, 0x5A, 3, data.data());
    CArmToFpgaFrame::A2FOpFlashAllSpeed(0xFFFF, 16, 1, 0, 0, 0, 0, 3, data.data());
    CArmToFpgaFrame::A2FFastUpgrade(0xFFFF, 16, 0, 0, 1, 3, data.data());
    const auto sent = route.sent();
    ASSERT_EQ(sent.size(), 3u);
    // Bytes 14-15 hold 9, which is six bytes from the code 0x9F up to byte 21 plus three data
    // bytes.
    EXPECT_EQ(payloadOf(*sent[0], 25), (std::vector<uint8_t>{0x01, 0xFF, 0xFF, 7, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 9,
                                                             0, 0x9F, 0, 0, 4, 0, 0x5A, 0xDE, 0xAD, 0xBE}));
    EXPECT_EQ(sent[0]->interval, 7u);
    EXPECT_EQ(sent[0]->slot, 0xFFFF);
    EXPECT_EQ(sent[0]->boardType, 16);
    EXPECT_EQ(sent[0]->debug, "A2FFastUpgrade");
    EXPECT_EQ(sent[1]->interval, 300u);
    // 300 does not fit in one byte, so the payload shows 300 - 256 = 44 while the wrapper keeps
    // the full 300.
    EXPECT_EQ(payloadOf(*sent[1], 4)[3], 300 & 0xFF) << "the low byte in the payload";
    EXPECT_EQ(sent[2]->interval, 0u) << "an empty list paces with 0";
    EXPECT_EQ(payloadOf(*sent[2], 4)[3], 0);
    EXPECT_TRUE(helper.m_flashIntervals.empty());
}

TEST(FastUpgrade, NothingSent)
{
    applyChassis();
    FrameRecorder route;
    LogCapture log;
    const std::vector<uint8_t> data(1515, 1);
    CArmToFpgaFrame::A2FFastUpgrade(0xFFFF, 16, 0, 0, 0, 1515, data.data());
    EXPECT_EQ(log.count("A2FFastUpgrade: 1515 data bytes"), 1u);
    CArmToFpgaFrame::A2FFastUpgrade(9, 16, 0, 0, 0, 4, data.data());
    EXPECT_EQ(log.count("Not find SubBoard:slot 9 type 16"), 1u);
    EXPECT_TRUE(route.sent().empty());
    // Data starts at byte 22, so 1514 bytes fill a payload of exactly 1536 and 1515 would need
    // 1537. This call comes last because the checks above expect an empty recorder.
    CArmToFpgaFrame::A2FFastUpgrade(0xFFFF, 16, 0, 0, 0, 1514, data.data());
    ASSERT_EQ(route.sent().size(), 1u);
    EXPECT_EQ(route.sent()[0]->bufferSize, static_cast<int64_t>(kRaw + 1536)) << "the largest packet fits";
}

}  // namespace

}  // namespace slow_upgrade_test
