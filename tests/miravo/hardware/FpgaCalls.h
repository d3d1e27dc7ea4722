#pragma once
// The FPGA builders' recorded calls, read back.

#include <cstdint>
#include <string>
#include <vector>

#include "frames/fpga/ArmToFpgaFrame.h"

// The masks handed to SetParamToFpga since the last clear, in order.
inline std::vector<uint64_t> pushedMasks()
{
    std::vector<uint64_t> masks;
    for (const auto& call : CArmToFpgaFrame::leastFormCalls()) {
        if (call.name == "SetParamToFpga") {
            masks.push_back(std::stoull(call.args.at(0), nullptr, 16));
        }
    }
    return masks;
}

// The recorded calls of one builder, their arguments each.
inline std::vector<std::vector<std::string>> recordedCalls(const std::string& name)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& call : CArmToFpgaFrame::leastFormCalls()) {
        if (call.name == name) {
            out.push_back(call.args);
        }
    }
    return out;
}
