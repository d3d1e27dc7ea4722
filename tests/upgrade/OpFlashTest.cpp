// The front-panel flash frames of the flash operations: the envelope, the
// record bytes each length takes, and the frames' channel and control type.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "upgrade/OpFlash.h"

namespace {

tagSOpFlash sampleRecord(uint8_t step)
{
    tagSOpFlash record;
    record.slot = 0x00F8;
    record.boardType = 0xF8;
    record.kind = 2;
    record.step = step;
    record.address = 0x00300000;
    record.length = 0x1234;
    for (size_t i = 0; i < sizeof(record.data); ++i) {
        record.data[i] = static_cast<uint8_t>(i + 1);
    }
    return record;
}

TEST(OpFlash, FrontPanelFrameHoldsTheRecordUpToItsData)
{
    const struct {
        const char* name;
        uint8_t step;
        uint16_t n;
        size_t frame;  // bytes of the frame
    } cases[] = {
        {"CRC check", SLOW_UPGRADE_CRC_CHECK, 43, 35},
        {"erase", SLOW_UPGRADE_ERASE, 39, 31},
        {"write of 256 bytes", SLOW_UPGRADE_WRITE, 295, 287},
        {"the longest", SLOW_UPGRADE_WRITE, COpFlash::kMaxLength, sizeof(tagSOpFlash) + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder route;
        const tagSOpFlash record = sampleRecord(c.step);
        LogCapture log;
        COpFlash::GetInstance()->OpFrontPanelFlash(c.n, &record, 4);
        const auto sent = route.sent();
        ASSERT_EQ(sent.size(), 1u);
        const _stFrameWrapper& frame = *sent[0];
        ASSERT_EQ(frame.bufferSize, static_cast<int64_t>(c.frame));
        const std::vector<uint8_t> envelope(frame.data, frame.data + 8);
        EXPECT_EQ(envelope, (std::vector<uint8_t>{0x06, 0x00, 0x00, static_cast<uint8_t>(c.frame & 0xFF),
                                                  static_cast<uint8_t>(c.frame >> 8), 0, 0, 0}));
        EXPECT_EQ(std::memcmp(frame.data + 8, &record, c.frame - 8), 0) << "record bytes 0 to " << c.frame - 9;
        EXPECT_EQ(frame.channelType, FrameChannelType_ATFA_RS232);
        EXPECT_EQ(frame.controlType, FrameControlType_UPGRADE_ATFA_RS232);
        EXPECT_EQ(log.count("OpFrontPanelFlash operation: "), 1u);
    }
}

TEST(OpFlash, NothingForANullRecordOrALengthOutOfRange)
{
    FrameRecorder route;
    const tagSOpFlash record = sampleRecord(SLOW_UPGRADE_WRITE);
    LogCapture log;
    COpFlash::GetInstance()->OpFrontPanelFlash(43, nullptr, 4);
    COpFlash::GetInstance()->OpFrontPanelFlash(15, &record, 4);
    COpFlash::GetInstance()->OpFrontPanelFlash(COpFlash::kMaxLength + 1, &record, 4);
    EXPECT_TRUE(route.sent().empty());
    EXPECT_EQ(log.count("out of range, nothing sent"), 2u);
}

TEST(OpFlash, OneFlasherForTheProcess)
{
    COpFlash* first = COpFlash::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(COpFlash::GetInstance(), first);
}

}  // namespace
