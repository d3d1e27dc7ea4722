#pragma once
// The hardware model as the FPGA frame builders read it.

#include <memory>

#include "hardware/CDeviceSimulator.h"

namespace fpgamodel {

inline CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }
inline CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
inline std::shared_ptr<COutputGroup> groupInUse() { return CDeviceSimulator::m_helper.currentOutputGroup(); }

}  // namespace fpgamodel
