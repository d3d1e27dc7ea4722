#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hardware/HardwareConversions.h"
#include "hardware/VsyncInfo.h"


// Run-log lines for the desktop application, written on the relay logger.
class CPushLog2Host {
public:
    void PushProcessorNameLog();
    // An input signal that locks or is lost.
    void PushSignalChangedLog(const uint16_t& slot, const uint16_t& boardType, const uint16_t& videoType,
                              const uint16_t& portIdx);
    // The genlock source that was left (state 0) or taken (state 1).
    void PushGenlockChangedLog(const tagSVsyncInfoVsyncSource& source, const tagEVsync& vsync, const int& state);

    // The processor-name line from the device name and the LAN address.
    static std::string processorNameLine();
    // The lines of the two changes; nothing when the board or port is missing
    // (or the genlock state is neither 0 nor 1).
    static std::optional<std::string> signalChangedLine(uint16_t slot, uint16_t boardType, uint16_t videoType,
                                                        uint16_t portIdx);
    static std::optional<std::string> genlockChangedLine(const tagSVsyncInfoVsyncSource& source, int state);
};
