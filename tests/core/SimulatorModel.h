#pragma once
// The hardware model of the test program.

#include "hardware/CDeviceSimulator.h"

namespace testmodel {

inline CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

}  // namespace testmodel
