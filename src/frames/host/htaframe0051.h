#pragma once

#include <cstdint>
#include <string>

#include "core/htaFrame.h"

// Factory reset 0x0051: hardware model, device model, the desktop
// application's view of them, and every FPGA parameter group.
class CHostToArmFrame005100 : public CHostToArmFrame00 {
public:
    // What the device model is told to keep, from the reset flags.
    struct SKeep {
        bool address = false;  // bit 0
        bool edid = false;     // bit 2
        bool layout = false;   // bit 1
    };
    static SKeep keepFlags(uint16_t flags);

    explicit CHostToArmFrame005100(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList localProcess() override;
};
