#pragma once
// The translator's mask push: through the push hook the service installs
// (where tests watch it), straight to the FPGA builders without one.

#include <cstdint>

void pushParamGroups(uint64_t mask);
