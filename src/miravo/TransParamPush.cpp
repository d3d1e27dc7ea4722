#include "miravo/TransParamPush.h"

#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/HardwareHooks.h"

void pushParamGroups(uint64_t mask)
{
    if (!hardware_hooks::setParamToFpga(mask, false)) {
        CArmToFpgaFrame::SetParamToFpga(mask, false);
    }
}
