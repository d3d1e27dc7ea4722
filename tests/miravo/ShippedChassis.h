#pragma once
// The board report replayed at start, applied to the hardware model the
// way the service applies it: the simulated processor's chassis.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/fpgaTestFile.h"
#include "core/frameWrapper.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/FpgaToArmFrame0a.h"

namespace shippedchassis {

// Report frames applied as the service applies them.
inline void applyReport(const fpgatestfile::Frames& frames)
{
    for (const auto& frame : frames) {
        auto packet = std::make_shared<_stFrameWrapper>();
        packet->channelType = FrameChannelType_FTA_SPI;
        packet->setData(frame.data(), static_cast<int64_t>(frame.size()));
        ASSERT_TRUE(CFpgaToArmFrame0a::isFrameValid(packet));
        tagSBoardHotPlug plug;
        CFpgaBoardInfoProcessor::parseFrame(packet, plug);
    }
}

inline void applyShippedReport()
{
    fpgatestfile::Frames frames;
    ASSERT_TRUE(fpgatestfile::read(std::string(BEXON_BINARY_DIR) + "/test/fpgainfo", frames));
    ASSERT_FALSE(frames.empty());
    applyReport(frames);
}

}  // namespace shippedchassis
