#pragma once

#include <cstdint>
#include <string>

// Video port type as reported by the hardware model.
using tagEVideoPortType = int32_t;

class CMiravoTransDataConverter {
public:
    // Display name of an input-port type.
    static std::string TransSignalTypeToString(const tagEVideoPortType& type);
};

// Run-log lines for the desktop application, written on the relay logger.
class CPushLog2Host {
public:
    void PushProcessorNameLog();
    // The processor-name line from the device name and the LAN address.
    static std::string processorNameLine();
};
