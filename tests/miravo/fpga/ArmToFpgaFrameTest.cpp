#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/output/OutputFrames.h"
#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The command bytes of a raw-Ethernet frame (after the 32-byte context).
Bytes payloadOf(const std::shared_ptr<_stFrameWrapper>& w, size_t length)
{
    return Bytes(w->data + 32, w->data + 32 + length);
}

// The 16-byte header followed by the data bytes, zero elsewhere.
Bytes expectedPayload(size_t length, uint16_t slot, uint8_t boardType, uint8_t chip, uint8_t code)
{
    Bytes b(length, 0);
    b[0] = 1;
    b[1] = slot & 0xFF;
    b[2] = slot >> 8;
    b[6] = boardType;
    b[8] = chip;
    b[14] = static_cast<uint8_t>((length - 16) & 0xFF);
    b[15] = static_cast<uint8_t>((length - 16) >> 8);
    b[16] = code;
    return b;
}

std::vector<SA2FNetport> ports(std::initializer_list<uint8_t> fpgaIdx)
{
    std::vector<SA2FNetport> out;
    for (uint8_t i : fpgaIdx) {
        SA2FNetport p;
        p.fpgaIdx = i;
        out.push_back(p);
    }
    return out;
}

} // namespace

TEST(ArmToFpgaFrame, WrapperOverEthernetAndSpi)
{
    TestHome::path();
    struct Case {
        uint32_t transport;
        uint16_t length;
        int32_t channel;
        int64_t size;
    };
    const Case cases[] = {
        {1, 22, FrameChannelType_ATF_SPI, 22},
        {0, 22, FrameChannelType_ATF_LAN, 64},
        {0, 280, FrameChannelType_ATF_LAN, 312},
    };
    for (const auto& c : cases) {
        tagSA2FCmdDeal cmd;
        cmd.slot = 0x0102;
        cmd.boardType = 0x20;
        cmd.transport = c.transport;
        cmd.length = c.length;
        for (uint16_t i = 0; i < c.length; ++i) {
            cmd.payload[i] = static_cast<uint8_t>(i + 1);
        }
        auto w = CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, "probe");
        ASSERT_EQ(w->bufferSize, c.size) << c.length;
        EXPECT_EQ(w->channelType, c.channel);
        EXPECT_EQ(w->slot, 0x0102);
        EXPECT_EQ(w->boardType, 0x20);
        EXPECT_EQ(w->priority, 1);
        EXPECT_EQ(w->controlType, FrameControlType_UNKNOWN);
        EXPECT_EQ(w->debug, "probe");
        const size_t at = c.transport == 1 ? 0 : 32;
        EXPECT_EQ(Bytes(w->data + at, w->data + at + c.length), Bytes(cmd.payload, cmd.payload + c.length));
        for (int64_t i = at + c.length; i < w->bufferSize; ++i) {
            EXPECT_EQ(w->data[i], 0) << i;
        }
    }
}

TEST(ArmToFpgaFrame, ScreenFrameToAllBoards)
{
    for (uint8_t black : {0, 1}) {
        auto w = CArmToFpgaFrame::sendSFrameWrapper_ex(CArmToFpgaFrame::screenCmd(black), "A2FDisableScreen");
        ASSERT_EQ(w->bufferSize, 64);
        Bytes want = expectedPayload(18, 0x00F1, 0xF1, 0, 0x81);
        want[17] = black;
        EXPECT_EQ(payloadOf(w, 18), want);
        EXPECT_EQ(w->slot, 0x00F1);
        EXPECT_EQ(w->boardType, 0xF1);
        EXPECT_EQ(w->interval, 0u);
    }
}

TEST(ArmToFpgaFrame, NetportEnableMaskOverAllBoardsSentPerTypeAndChip)
{
    // Two boards of type 0x20 (chips 0 and 1, ports 0-9 and 12), one of type 0x21
    // whose port 16 takes no bit.
    SA2FOutputBoard a{5, 0x20, {{0, ports({0, 1, 2, 3, 4})}, {1, ports({5, 6, 7, 8, 9})}}};
    SA2FOutputBoard b{6, 0x20, {{0, ports({12})}}};
    SA2FOutputBoard c{7, 0x21, {{3, ports({16})}}};
    SA2FNetport missing;
    missing.exists = false;
    missing.fpgaIdx = 13;
    c.chips[0].netports.push_back(missing);
    const std::vector<SA2FOutputBoard> boards{a, b, c};

    struct Case {
        uint8_t flag;
        uint8_t lo, hi;
    };
    for (const Case& k : {Case{1, 0xFF, 0x13}, Case{0, 0, 0}}) {
        auto cmds = CArmToFpgaFrame::netportEnableCmds(boards, k.flag);
        // First board of each type, once per chip entry: a/0, a/1, c/3.
        ASSERT_EQ(cmds.size(), 3u);
        const std::pair<uint8_t, uint8_t> targets[] = {{0x20, 0}, {0x20, 1}, {0x21, 3}};
        for (size_t i = 0; i < cmds.size(); ++i) {
            auto w = CArmToFpgaFrame::sendSFrameWrapper_ex(cmds[i], "A2FDisableNetport");
            Bytes want = expectedPayload(31, 0xFFFF, targets[i].first, targets[i].second, 0x38);
            want[29] = k.lo;
            want[30] = k.hi;
            EXPECT_EQ(payloadOf(w, 31), want) << int(k.flag) << " frame " << i;
            EXPECT_EQ(w->slot, 0xFFFF);
            EXPECT_EQ(w->boardType, targets[i].first);
        }
    }
    EXPECT_TRUE(CArmToFpgaFrame::netportEnableCmds({}, 1).empty());
}

TEST(ArmToFpgaFrame, ProhibitedNetportsPerBoardChip)
{
    auto prohibited = [](std::initializer_list<uint8_t> idx, uint8_t onIdx) {
        auto list = ports(idx);
        for (auto& p : list) {
            p.prohibit = p.fpgaIdx == onIdx ? 1 : 0;
        }
        return list;
    };
    SA2FOutputBoard first{0x11, 0x20, {{0, prohibited({0, 1, 2, 3}, 2)}, {1, prohibited({8, 9}, 9)}}};
    SA2FOutputBoard second{0x12, 0x20, {{0, ports({0, 1})}, {1, ports({8, 9})}}};
    auto cmds = CArmToFpgaFrame::prohibitNetportCmds({first, second});
    ASSERT_EQ(cmds.size(), 4u);
    const struct {
        uint16_t slot;
        uint8_t chip, lo, hi;
    } want[] = {{0x11, 0, 0x04, 0x00}, {0x11, 1, 0x04, 0x02}, {0x12, 0, 0, 0}, {0x12, 1, 0, 0}};
    for (size_t i = 0; i < cmds.size(); ++i) {
        auto w = CArmToFpgaFrame::sendSFrameWrapper_ex(cmds[i], "setProhibitProcNetport");
        Bytes bytes = expectedPayload(31, want[i].slot, 0x20, want[i].chip, 0x38);
        bytes[29] = want[i].lo;
        bytes[30] = want[i].hi;
        EXPECT_EQ(payloadOf(w, 31), bytes) << i;
        EXPECT_EQ(w->slot, want[i].slot);
    }
}

TEST(ArmToFpgaFrame, NetportBackupBitmap)
{
    struct Case {
        size_t ports;
        std::vector<size_t> backups;
        size_t length;
        Bytes map;
    };
    const Case cases[] = {
        {10, {0, 9}, 32, {0x01, 0x02}},
        {8, {7}, 31, {0x80}},
        {9, {}, 32, {0x00, 0x00}},
        {0, {}, 30, {}},
    };
    for (const auto& c : cases) {
        SA2FOutputChip chip{2, {}};
        for (size_t i = 0; i < c.ports; ++i) {
            SA2FNetport p;
            p.fpgaIdx = static_cast<uint8_t>(i);
            for (size_t b : c.backups) {
                p.backup = p.backup || b == i;
            }
            chip.netports.push_back(p);
        }
        auto cmds = CArmToFpgaFrame::netportBackupCmds({SA2FOutputBoard{0x33, 0x22, {chip}}});
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].length, c.length);
        auto w = CArmToFpgaFrame::sendSFrameWrapper_ex(cmds[0], "setNetportBackup");
        Bytes want = expectedPayload(c.length, 0x33, 0x22, 2, 0x36);
        want[20] = 0x3C;
        want[21] = 0x1E;
        want[22] = 0x10;
        want[23] = 0x04;
        want[28] = static_cast<uint8_t>(c.ports);
        std::copy(c.map.begin(), c.map.end(), want.begin() + 30);
        EXPECT_EQ(payloadOf(w, c.length), want) << c.ports;
    }
    // An empty entry counts in the port number but takes no bit.
    SA2FOutputChip chip{0, ports({0, 1})};
    chip.netports[0].exists = false;
    chip.netports[0].backup = 1;
    chip.netports[1].backup = 1;
    auto cmds = CArmToFpgaFrame::netportBackupCmds({SA2FOutputBoard{1, 0x22, {chip, chip}}});
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].payload[28], 2);
    EXPECT_EQ(cmds[0].payload[30], 0x02);
}

TEST(ArmToFpgaFrame, BatchMarkersAndPacing)
{
    LogCapture log;
    for (auto type : {BatchParamType_LayerScale, BatchParamType_NetportAreaAndLayout}) {
        auto start = CArmToFpgaFrame::setBatchStart_ex(type);
        auto end = CArmToFpgaFrame::setBatchEnd_ex(type);
        Bytes want = expectedPayload(24, 0x00F1, 0xF1, 0, 0x48);
        want[18] = type;
        EXPECT_EQ(payloadOf(start, 24), want);
        want[16] = 0x49;
        EXPECT_EQ(payloadOf(end, 24), want);
        EXPECT_EQ(start->debug, "setBatchStart_ex");
        EXPECT_EQ(end->debug, "setBatchEnd_ex");
        EXPECT_EQ(end->interval, 0u); // no sync frequency
    }
    EXPECT_EQ(log.count("setBatchEnd_ex cmdBuf.frameInterval = 0"), 2u);

    const struct {
        float periods, freq;
        uint32_t ms;
    } pacing[] = {{5, 60, 83}, {3, 60, 50}, {5, 50, 100}, {3, 50, 60}, {3, 0, 0}, {5, 1e-7f, 0}};
    for (const auto& p : pacing) {
        EXPECT_EQ(CArmToFpgaFrame::framePeriodsMs(p.periods, p.freq), p.ms) << p.periods << "@" << p.freq;
    }
}

TEST(ArmToFpgaFrame, PowerOnMask)
{
    const uint64_t mask = CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn();
    EXPECT_EQ(mask, 0x1FEF70DE3FBFFFEFULL);
    std::vector<int> want;
    for (int b = 0; b <= 3; ++b) want.push_back(b);
    for (int b = 5; b <= 21; ++b) want.push_back(b);
    for (int b = 23; b <= 29; ++b) want.push_back(b);
    for (int b : {33, 34, 35, 36, 38, 39, 44, 45, 46, 48, 49, 50, 51}) want.push_back(b);
    for (int b = 53; b <= 60; ++b) want.push_back(b);
    std::vector<int> got;
    for (int b = 0; b < 64; ++b) {
        if (mask & (1ULL << b)) {
            got.push_back(b);
        }
    }
    EXPECT_EQ(got, want);
}

TEST(ArmToFpgaFrame, SetParamToFpgaEndsWithTheNetportBatchAndClearsTheMask)
{
    TestHome::path();
    LogCapture log;
    // A batch that no route takes is a failed push: one takes it here.
    FrameRecorder route;
    uint64_t mask = CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn();
    auto frame = CArmToFpgaFrame::SetParamToFpga(mask, true);
    EXPECT_EQ(mask, 0u);
    auto* serial = dynamic_cast<COutputSerialFrame*>(frame.get());
    ASSERT_NE(serial, nullptr);
    auto wrappers = serial->getFrameWrappers();
    // Markers around the port areas and the ten frame-multiplication areas.
    std::vector<uint8_t> codes;
    for (const auto& w : wrappers) {
        codes.push_back(w->data[32 + 16]);
    }
    std::vector<uint8_t> want{0x48, 0x21};
    want.insert(want.end(), 10, 0x37);
    want.push_back(0x49);
    EXPECT_EQ(codes, want);
    EXPECT_EQ(wrappers[0]->data[32 + 18], BatchParamType_NetportAreaAndLayout);
    EXPECT_EQ(serial->channelType(), FrameChannelType_ATF_LAN);
    // The batch carries its area and layout record: areas only (the layout
    // is not in use), all ports.
    EXPECT_EQ(serial->getCpFrameType(), FrameCompositeType_NetportAreaAndLayout);
    const tagSNetportAreaAndLayoutParam param = serial->GetNetportAreaAndLayoutParam();
    EXPECT_EQ(param.word, 1u);
    EXPECT_EQ(param.ports, (std::vector<uint16_t>{0xFFFF}));

    // Nothing selected: no batch at all.
    uint64_t none = 0;
    EXPECT_EQ(CArmToFpgaFrame::SetParamToFpga(none, false), nullptr);

    // Another control program holds the link: with the layout unused the
    // areas still go; a batch of the layout alone is refused.
    CArmToFpgaFrame::m_bOtherSoftWareConnect = true;
    uint64_t again = CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn();
    EXPECT_NE(CArmToFpgaFrame::SetParamToFpga(again, true), nullptr);
    EXPECT_EQ(log.count("sendNetportAreaAndLayoutOnceTime send failed,other software exist"), 0u);
    again = 1ULL << 29;
    EXPECT_EQ(CArmToFpgaFrame::SetParamToFpga(again, true), nullptr);
    EXPECT_EQ(again, 0u);
    CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
    EXPECT_EQ(log.count("sendNetportAreaAndLayoutOnceTime send failed,other software exist"), 1u);
}

TEST(OutputSerialFrame, AnswersForItsFirstFrameAndClampsProgress)
{
    auto a = std::make_shared<_stFrameWrapper>();
    a->channelType = FrameChannelType_ATF_LAN;
    a->slot = 9;
    a->interval = 5;
    auto b = std::make_shared<_stFrameWrapper>();
    COutputSerialFrame serial(std::vector<std::shared_ptr<_stFrameWrapper>>{a, nullptr, b});
    EXPECT_EQ(serial.getName(), "COutputSerialFrame");
    EXPECT_EQ(serial.frameCount(), 2u);
    EXPECT_EQ(serial.channelType(), FrameChannelType_ATF_LAN);
    EXPECT_EQ(serial.slot(), 9);
    EXPECT_EQ(serial.interval(), 5);
    EXPECT_EQ(serial.frameKey(), a->info);
    EXPECT_EQ(serial.getFrameWrappers(), (std::vector<std::shared_ptr<_stFrameWrapper>>{a, b}));
    EXPECT_EQ(serial.getSendProgress(), 0u);
    serial.calProgress(2.5f);
    EXPECT_EQ(serial.getSendProgress(), 100u);

    COutputSerialFrame empty(std::vector<std::shared_ptr<COutputBaseFrame>>{});
    EXPECT_EQ(empty.channelType(), FrameChannelType_UNKNOW);
    EXPECT_TRUE(empty.getFrameWrappers().empty());
}

