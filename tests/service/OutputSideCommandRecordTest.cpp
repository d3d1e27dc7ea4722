// The output-side host commands on the service's way to the FPGA link: the
// frames of the error-rate reset, output bit width, receiving-card frame
// interval, auto brightness and frame multiplication, read from the link's
// record, each to its targets once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/EventWait.h"
#include "core/TestHome.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "hardware/CDeviceSimulator.h"
#include "platform/FpgaLink.h"
#include "service/CenterManager.h"

namespace {

constexpr size_t kContext = 32;

using Target = std::tuple<uint16_t, uint8_t, uint8_t, uint8_t>;  // slot, board type, chip type, chip index

// The raw-Ethernet frames of that command code on the link, in send order.
std::vector<platform::SFpgaLinkFrame> framesOf(uint8_t code)
{
    std::vector<platform::SFpgaLinkFrame> out;
    for (const auto& frame : platform::desktop::FpgaLinkFrames()) {
        if (frame.link == platform::EFpgaLink::Lan && frame.bytes.size() > kContext + 16 &&
            frame.bytes[kContext + 16] == code) {
            out.push_back(frame);
        }
    }
    return out;
}

// The targets of the frames, sorted: the output thread sends frames to
// different targets in rounds of its own.
std::vector<Target> targetsOf(const std::vector<platform::SFpgaLinkFrame>& frames)
{
    std::vector<Target> out;
    for (const auto& f : frames) {
        const uint8_t* p = f.bytes.data() + kContext;
        out.emplace_back(static_cast<uint16_t>(p[1] | (p[2] << 8)), p[6], p[7], p[8]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<platform::SFpgaLinkFrame> waitFor(uint8_t code, size_t count)
{
    std::vector<platform::SFpgaLinkFrame> frames;
    EXPECT_TRUE(eventwait::until([&] {
        frames = framesOf(code);
        return frames.size() >= count;
    })) << "code " << +code;
    return frames;
}

TEST(OutputSideCommandRecord, FramesReachTheLinkOncePerTarget)
{
    TestHome::path();
    CCenterManager::getInstance();
    // Two net-port boards of type 131 with chip entries 0 and 1, and one
    // input board of type 17 with one FPGA chip of type 0x0101.
    buildNetportChassis();
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto input = std::static_pointer_cast<CInputBoardSimulator>(
        model->createSubBoardSimulator(1, 17, EBoardSet_VideoInputBoard, 1));
    input->CreateInputPortSimulator(17, 0, 0x0101, 0);
    input->CreateInputPortSimulator(17, 1, 0x0101, 0);
    CBasicData& basic = *CDeviceSimulator::m_helper.getBasicData();
    basic.EnableFreqMult(0);
    platform::desktop::ClearFpgaLinkFrames();

    // Sorted: all boards, the input board type's chip, the output board type's two chips.
    const std::vector<Target> chips = {
        {0x00F1, 0xF1, 0, 0}, {0xFFFF, 17, 0x01, 0}, {0xFFFF, 131, 0, 0}, {0xFFFF, 131, 0, 1}};

    settingtest::handle(0x005e, 0, {});
    auto frames = waitFor(0x3c, chips.size());
    EXPECT_EQ(targetsOf(frames), chips);
    for (const auto& f : frames) {
        EXPECT_EQ(f.bytes.size(), 64u);
        EXPECT_EQ(f.bytes[kContext + 14], 5);
    }

    const auto width = static_cast<uint8_t>(basic.GetVpMiscellaneous() >> 8);
    settingtest::handle(0x005c, 0, {static_cast<uint8_t>(width == 2 ? 1 : 2)});
    frames = waitFor(0x2c, chips.size());
    EXPECT_EQ(targetsOf(frames), chips);
    for (const auto& f : frames) {
        EXPECT_EQ(f.bytes[kContext + 19], 0);
        EXPECT_EQ(f.bytes[kContext + 20], width == 2 ? 1 : 2);
    }

    settingtest::handle(0x005d, 0, {0x60, 0x00});
    frames = waitFor(0x3b, 2);
    EXPECT_EQ(targetsOf(frames), std::vector<Target>(chips.begin() + 2, chips.end()));
    for (const auto& f : frames) {
        EXPECT_EQ(f.bytes[kContext + 21], 0x60);
        EXPECT_EQ(f.bytes[kContext + 22], 0);
    }

    settingtest::handle(0x0056, 0, {1, 80});
    frames = waitFor(0x58, 1);
    EXPECT_EQ(targetsOf(frames), std::vector<Target>(chips.begin(), chips.begin() + 1));
    EXPECT_EQ(frames.at(0).bytes[kContext + 21], 0x01);
    EXPECT_EQ(frames.at(0).bytes[kContext + 22], 0x50);

    // Frame multiplication on, mode 0, multiple as stored.
    settingtest::handle(0x0034, 0x01, {1});
    frames = waitFor(0x35, 1);
    EXPECT_EQ(targetsOf(frames), std::vector<Target>(chips.begin(), chips.begin() + 1));
    EXPECT_EQ(frames.at(0).bytes[kContext + 25] & 0x80, 0x80);
    EXPECT_EQ(frames.at(0).bytes[kContext + 26], 0);

    // Nothing more of them came after their own.
    EXPECT_EQ(framesOf(0x3c).size(), chips.size());
    EXPECT_EQ(framesOf(0x2c).size(), chips.size());
    EXPECT_EQ(framesOf(0x3b).size(), 2u);
    EXPECT_EQ(framesOf(0x58).size(), 1u);
    basic.EnableFreqMult(0);
}

}  // namespace
