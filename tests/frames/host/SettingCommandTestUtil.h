#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frames/fpga/FrameRecorder.h"

#include "core/htaBaseFrame.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostFrameTestUtil.h"

namespace settingtest {

using hosttest::Bytes;

// Runs a frame straight through a fresh command object's handler, past the
// intake's address and encryption checks.
inline FrameList handle(uint16_t command, uint8_t sub, const Bytes& data, int64_t fd = 0)
{
    auto w = hosttest::frame(command, sub, data, fd);
    std::shared_ptr<CBaseFrame> object = CBaseFrameFactory::createFrame(w);
    auto* host = dynamic_cast<CHostToArmBaseFrame*>(object.get());
    if (host == nullptr) {
        ADD_FAILURE() << "no command class for " << command << "/" << int(sub);
        return {};
    }
    host->setFrameWrapper(w);
    return host->localProcess();
}

// The FPGA frames the builders queue while the object lives.
using SentFrames = FrameRecorder;

// Captured lines without their line ends and without the factory's own
// line for a new command object.
inline std::vector<std::string> handlerLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (std::string line : lines) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.rfind("CBaseFrameFactory/", 0) != 0) {
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace settingtest
