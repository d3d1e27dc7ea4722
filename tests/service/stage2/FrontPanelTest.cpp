#include <gtest/gtest.h>

#include <vector>

#include "frames/fpga/ArmToFrontFrame.h"

namespace {
std::shared_ptr<_stFrameWrapper> emptyBuffer()
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    std::vector<uint8_t> zero(CArmToFrontFrame0001::kRoom, 0);
    wrapper->setData(zero.data(), static_cast<int64_t>(zero.size()));
    return wrapper;
}
}  // namespace

TEST(FrontPanelStatus, HeaderAndBlocksInKeyOrder)
{
    CArmToFrontFrame0001 frame("CArmToFrontFrame0001");
    frame.table().clear();
    auto wrapper = emptyBuffer();
    EXPECT_EQ(frame.WriteData2FrontPanleBuffer(wrapper), 8u);
    EXPECT_EQ(wrapper->data[0], 0xF1);
    EXPECT_EQ(wrapper->data[3], 8);
    EXPECT_EQ(wrapper->bufferSize, 8);
    EXPECT_EQ(wrapper->channelType, FrameChannelType_ATFA_RS232);

    auto writer = [](uint8_t code, uint32_t len) {
        return [code, len](uint8_t* at) {
            at[0] = code;
            return len;
        };
    };
    frame.table()[1] = {"one", writer(0x62, 3000)};
    frame.table()[2] = {"two", writer(0x63, 3000)};
    frame.table()[5] = {"five", writer(0x60, 3000)};
    frame.table()[45] = {"end", writer(0x99, 1)};
    auto second = emptyBuffer();
    uint32_t len = frame.WriteData2FrontPanleBuffer(second);
    EXPECT_EQ(len, 8u + 3000u + 3000u + 3000u);
    EXPECT_EQ(second->data[8], 0x62);
    EXPECT_EQ(second->data[3008], 0x63);
    EXPECT_EQ(second->data[6008], 0x60);
    EXPECT_EQ(second->data[3] | (second->data[4] << 8), static_cast<int>(len));

    frame.table()[6] = {"six", writer(0x67, 10)};
    auto third = emptyBuffer();
    EXPECT_EQ(frame.WriteData2FrontPanleBuffer(third), 9008u);  // 1232 bytes of room left: walk stops

    CArmToFrontFrame0001 noFirst("CArmToFrontFrame0001");
    noFirst.table().erase(1);
    noFirst.table()[2] = {"two", writer(0x63, 10)};
    auto fourth = emptyBuffer();
    EXPECT_EQ(noFirst.WriteData2FrontPanleBuffer(fourth), 8u);
}
