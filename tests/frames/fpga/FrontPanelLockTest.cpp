// The key-lock frame of the front panel: its bytes, its envelope and its
// log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "frames/fpga/FrameRecorder.h"

namespace {

TEST(FrontPanelLock, FrameEnvelopeAndLogLineBothWays)
{
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock);
        FrameRecorder route;
        LogCapture log;
        CArmToFrontFrame0040::lockFrontPanel(lock);
        const auto sent = route.sent();
        ASSERT_EQ(sent.size(), 1u);
        const _stFrameWrapper& frame = *sent[0];
        EXPECT_EQ(std::vector<uint8_t>(frame.data, frame.data + frame.bufferSize),
                  (std::vector<uint8_t>{0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, lock ? uint8_t(1) : uint8_t(0)}));
        EXPECT_EQ(frame.channelType, FrameChannelType_ATFA_RS232);
        EXPECT_EQ(frame.controlType, FrameControlType_UPGRADE_ATFA_RS232);
        EXPECT_EQ(frame.debug, "lockFrontPanel");
        const std::string head = std::string("CArmToFrontFrame0040: lock/unlock front panel: ") + (lock ? "true" : "false");
        ASSERT_EQ(log.count(head), 1u);
        for (std::string line : log.lines()) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            if (line.find(head) != std::string::npos) {
                const std::string tail = " debug: lockFrontPanel";
                ASSERT_GE(line.size(), tail.size());
                EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
            }
        }
    }
}

}  // namespace
