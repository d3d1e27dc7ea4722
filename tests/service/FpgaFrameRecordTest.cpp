#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/EventWait.h"
#include "core/TestHome.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "hardware/CDeviceSimulator.h"
#include "platform/FpgaLink.h"
#include "service/CenterManager.h"

namespace {

bool endsTheBatch(const platform::SFpgaLinkFrame& frame)
{
    return frame.link == platform::EFpgaLink::Lan && frame.bytes.size() > 50 && frame.bytes[48] == 0x49 &&
           frame.bytes[50] == BatchParamType_NetportAreaAndLayout;
}

// The commands of the net-port batch and its builders, the service's way
// to the FPGA link: each frame there names its target in the header as in
// its envelope.
TEST(FpgaFrameRecord, HeaderTargetsMatchTheEnvelopes)
{
    TestHome::path();
    CCenterManager::getInstance();
    buildNetportChassis();
    CDeviceSimulator::m_helper.getBasicData()->EnableLayout(1);
    platform::desktop::ClearFpgaLinkFrames();

    CArmToFpgaFrame::setDetectRcvInterrupt();
    CArmToFpgaFrame::setLayout(6, 0, nullptr, 0, 1);
    uint64_t mask = CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn();
    ASSERT_NE(CArmToFpgaFrame::SetParamToFpga(mask, true), nullptr);
    // The interrupts, one layout, and the batch with layouts per board and
    // chip entry, switches and areas.
    const size_t expected = 2u + 1u + 2u + 16u + 2u + 11u;
    std::vector<platform::SFpgaLinkFrame> frames;
    ASSERT_TRUE(eventwait::until([&frames, expected] {
        frames = platform::desktop::FpgaLinkFrames();
        size_t lan = 0;
        bool ended = false;
        for (const auto& frame : frames) {
            lan += frame.link == platform::EFpgaLink::Lan ? 1 : 0;
            ended = ended || endsTheBatch(frame);
        }
        return ended && lan >= expected;
    }));
    size_t checked = 0;
    std::vector<uint8_t> codes;
    for (const auto& frame : frames) {
        if (frame.link == platform::EFpgaLink::FrontPanel) {
            continue;
        }
        const size_t at = frame.link == platform::EFpgaLink::Lan ? 32 : 0;
        ASSERT_GE(frame.bytes.size(), at + 17);
        EXPECT_EQ(frame.bytes[at + 1] | (frame.bytes[at + 2] << 8), frame.slot) << +frame.bytes[at + 16];
        EXPECT_EQ(frame.bytes[at + 6], frame.boardType) << +frame.bytes[at + 16];
        codes.push_back(frame.bytes[at + 16]);
        ++checked;
    }
    EXPECT_GE(checked, expected);
    for (uint8_t code : {0x51, 0x8A, 0x48, 0x21, 0x37, 0x49}) {
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << +code;
    }
    CDeviceSimulator::m_helper.getBasicData()->EnableLayout(0);
}

}  // namespace
