// The detect request: card data by detect type and the frame on the link.
#include <gtest/gtest.h>

#include "core/LogCapture.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/Frame07.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes cardData(int detectType, int subCmd)
{
    CFrame07 frame;
    frame.subFrame = CFrame07::subFrameFor(detectType, subCmd);
    Bytes out;
    const int n = frame.serialze(out);
    EXPECT_EQ(static_cast<size_t>(n), out.size());
    return out;
}

TEST(DetectRequest, CardDataByDetectType)
{
    const Bytes head{0x07, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00};
    const Bytes tag{0x43, 0x57, 0x83, 0x97};
    auto with = [&](Bytes tail) {
        Bytes b = head;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    auto sub = [&](Bytes fields) {
        Bytes b = tag;
        b.insert(b.end(), fields.begin(), fields.end());
        b.insert(b.end(), {0, 0, 0, 0});
        return with(b);
    };
    const struct {
        int type;
        int subCmd;
        Bytes expected;
        bool unrecognised;
    } cases[] = {
        {0xFF, 0, with({0, 0, 0, 0}), false},
        {0x09, 5, sub({0x09, 0x05, 0x00}), false},
        {0x0A, 7, sub({0x0A, 0x01, 0, 0, 0, 0}), false},
        {0x0D, 3, sub({0x0D}), false},
        {0x0B, 0, sub({0x0B, 0, 0, 0, 0, 0, 0}), false},
        {0x0F, 2, sub({0x0F, 2, 0, 0, 0, 0, 0}), false},
        {0x0E, 9, sub({0x0E, 0, 0, 0, 0, 0, 0}), false},
        {0x0C, 0, with({0, 0, 0, 0}), true},
        {0x08, 0, with({0, 0, 0, 0}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LogCapture log;
        const Bytes got = cardData(c.type, c.subCmd);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(log.count("detectRcvCard header byte unrecognize! " + std::to_string(c.type)), c.unrecognised ? 1u : 0u);
    }
    // The example of the 0x0B request, byte for byte.
    EXPECT_EQ(cardData(0x0B, 0), (Bytes{0x07, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x43, 0x57, 0x83, 0x97, 0x0B,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(DetectRequest, OneAutomaticDetectionFrameForTheFirstBoardType)
{
    CTunnelChassis chassis;  // board types 131, 130, 131
    outputroad::COutputRoad road;
    const struct {
        int type;
        uint8_t length;
    } cases[] = {{0xFF, 12}, {0x09, 19}, {0x0C, 12}, {0x0D, 17}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CArmToRcvCardFrame::detectRcvCard(c.type, 0);
        ASSERT_TRUE(road.links.waitFor(++sent));
        const auto all = road.links.sent();
        ASSERT_EQ(all.size(), sent);
        const _stFrameWrapper& w = *all.back().wrapper;
        const Bytes b(w.data, w.data + w.bufferSize);
        ASSERT_EQ(b.size(), 304u);
        EXPECT_EQ(w.channelType, FrameChannelType_ATF_LAN);
        EXPECT_EQ(w.controlType, FrameControlType_DETECTRCV_AUTOMATIC);
        EXPECT_EQ(w.slot, 0xFFFF);
        EXPECT_EQ(w.boardType, 131);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), (Bytes{0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22, 0x33, 0x44,
                                                          0x55, 0x66, 0x0A, 0x00}));
        const size_t p = 32;
        EXPECT_EQ(Bytes(b.begin() + p, b.begin() + p + 7), (Bytes{1, 0xFF, 0xFF, 0, 0, 0, 131}));
        EXPECT_EQ(Bytes(b.begin() + p + 14, b.begin() + p + 23), (Bytes{0x00, 0x01, 0xCC, 0xFF, 0x00, 0x03, 0xFF, c.length, 0}));
        EXPECT_EQ(Bytes(b.begin() + p + 23, b.begin() + p + 23 + c.length), cardData(c.type, 0));
        EXPECT_EQ(std::count(b.begin() + p + 23 + c.length, b.end(), 0), 272 - 23 - c.length);
    }
}

TEST(DetectRequest, NothingWithoutOutputBoards)
{
    outputroad::COutputRoad road;
    LogCapture log;
    CArmToRcvCardFrame::detectRcvCard(0xFF, 0);
    EXPECT_EQ(log.count("CArmToRcvCardFrame/detectRcvCard: output board empty, discard frame"), 1u);
    EXPECT_EQ(road.links.count(), 0u);
}

} // namespace
