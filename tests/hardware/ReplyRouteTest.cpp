#include <gtest/gtest.h>

#include <cstring>

#include "hardware/CDeviceSimulator.h"

namespace {

TEST(ReplyRoute, ReplacedAndAppliedWhole)
{
    CDeviceSimulatorHelper fresh;
    const tagSFrameRoute zero;
    tagSFrameRoute start = fresh.getTransparentRcvRoute();
    EXPECT_EQ(std::memcmp(&start, &zero, sizeof(zero)), 0);

    _stFrameWrapper request;
    request.fd = 77;
    std::memset(request.peer, 0xAB, sizeof(request.peer));
    request.channelType = FrameChannelType_HTA_LAN;
    request.controlType = FrameControlType_TRANSPARENT_RCV;
    fresh.setTransparentRcvRoute(tagSFrameRoute::of(request));

    _stFrameWrapper answer;
    fresh.getTransparentRcvRoute().applyTo(answer);
    EXPECT_EQ(+answer.fd, 77);
    EXPECT_EQ(+answer.peer[15], 0xAB);
    EXPECT_EQ(answer.channelType, FrameChannelType_HTA_LAN);
    EXPECT_EQ(answer.controlType, FrameControlType_UNKNOWN);  // only the 28 routing bytes
}

} // namespace
