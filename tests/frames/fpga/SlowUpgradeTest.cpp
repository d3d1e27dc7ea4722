// The slow flash upgrade's step command 0x06: each operation's payload, the
// envelope, and the steps that send nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/FrameRecorder.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/ChassisSupport.h"

namespace {

constexpr size_t kRaw = 32;  // raw-Ethernet header before the payload

std::vector<uint8_t> payloadOf(const _stFrameWrapper& frame, size_t count)
{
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
    const uint16_t fpgaSlot = board->GetSlotToFPGA();
    const uint8_t lo = static_cast<uint8_t>(fpgaSlot & 0xFF);
    const uint8_t hi = static_cast<uint8_t>(fpgaSlot >> 8);

    std::vector<uint8_t> page(256);
    for (size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<uint8_t>(0xFF - i);
    }
    const uint8_t crc[4] = {0x05, 0xD9, 0xD8, 0xDC};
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
        ASSERT_GE(frame.bufferSize, static_cast<int64_t>(kRaw + 16 + c.count));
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
    EXPECT_EQ(log.count("Not find SubBoard:slot  9 type 16"), 1u);
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, 16, 1, 0, 0x86, 0, 256, nullptr, 5);
    CArmToFpgaFrame::sLowUpgrade(0xFFFF, 16, 1, 0, 0x87, 0, 256, nullptr, 5);
    EXPECT_EQ(log.count("without data, nothing sent"), 2u);
    EXPECT_TRUE(route.sent().empty());
}

}  // namespace
