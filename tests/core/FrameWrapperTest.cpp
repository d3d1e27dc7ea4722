#include <string>

#include <gtest/gtest.h>

#include "core/frameWrapper.h"

TEST(FrameWrapper, NewEnvelopePrintsDefaults)
{
    _stFrameWrapper w;
    EXPECT_EQ(w.channelType, -1);
    EXPECT_EQ(w.controlType, -1);
    EXPECT_EQ(w.priority, 1);
    EXPECT_EQ(w.info.size(), 36u);
    std::string text = w.toString();
    EXPECT_EQ(text, "info : " + w.info +
                        " bufferSize 0 channelType FrameChannelType_UNKNOW controlType FrameControlType_UNKNOWN tm 0 "
                        "time 0  interval 0 boardType Board_Invalid slot 0  debug: ");
}

TEST(FrameWrapper, FreshIdEachEnvelope)
{
    _stFrameWrapper a;
    _stFrameWrapper b;
    EXPECT_NE(a.info, b.info);
}

TEST(FrameWrapper, PrintedNames)
{
    _stFrameWrapper w;
    const std::pair<int, const char*> channels[] = {
        {-1, "FrameChannelType_UNKNOW"},   {0, "FrameChannelType_FTA_SPI"},
        {7, "FrameChannelType_ATF_LAN"},   {11, "FrameChannelType_ATFA_RS232"},
        {12, "FrameChannelType_COUNT"},    {255, "FrameChannelType_COMPOSITE"},
        {13, "channelType_XXXXXXXXXXXXXXXX"}, {-2, "channelType_XXXXXXXXXXXXXXXX"},
    };
    for (auto [value, name] : channels) {
        EXPECT_EQ(w.channelTypeToString(value), name) << value;
    }
    const std::pair<int, const char*> boards[] = {
        {248, "Board_FrontPanel"}, {0, "Board_Invalid"}, {240, "Board_Main"}, {255, "Board_broadcast"},
        {45, "boardType_XXXXXXXXXXXXXXXX"}, {48, "boardType_XXXXXXXXXXXXXXXX"},
        {132, "boardType_XXXXXXXXXXXXXXXX"}, {300, "boardType_XXXXXXXXXXXXXXXX"},
    };
    for (auto [value, name] : boards) {
        EXPECT_EQ(CDictUtils::boardType(value), name) << value;
    }
    w.controlType = 4;
    EXPECT_NE(w.toString().find("controlType FrameControlType_XXXXX tm"), std::string::npos);
    w.controlType = 2;
    w.slot = 0xF1;
    w.boardType = 248;
    w.debug = "lockFrontPanel";
    std::string text = w.toString();
    EXPECT_NE(text.find("FrameControlType_TRANSPARENT_RCV"), std::string::npos);
    EXPECT_NE(text.find("boardType Board_FrontPanel slot 241  debug: lockFrontPanel"), std::string::npos) << text;
}

TEST(FrameWrapper, OwnsACopyOfItsBytes)
{
    uint8_t bytes[16] = {1, 2, 3};
    auto w = std::make_shared<_stFrameWrapper>();
    w->setData(bytes, sizeof(bytes));
    bytes[0] = 9;
    ASSERT_EQ(w->bufferSize, 16);
    EXPECT_EQ(w->data[0], 1);
    w->setData(nullptr, 0);
    EXPECT_EQ(w->data, nullptr);
    EXPECT_EQ(w->bufferSize, 0);
}
