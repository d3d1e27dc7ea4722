#pragma once

#include "hardware/HardwareHooks.h"

// Gives the hardware model its FPGA commands, notices to the desktop
// application and the translator's follow-ups, and the board notices their
// port and signal intakes. Called at start-up before the first frame; a
// second call changes nothing.
void installHardwareHooks();

// The hooks installHardwareHooks gives the hardware model.
SHardwareHooks serviceHardwareHooks();
