#include <mutex>

#include <spdlog/spdlog.h>

#include "core/LeastFormCalls.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"

void CArmToRcvCardFrame::loadRcvCardParam() { leastformcalls::record("loadRcvCardParam", {}); }

namespace {
// One Glowmetry switch of the device model for the cards, with the indices
// as the cards' interface takes them.
void readGlowmetrySwitch(const char* name, uint16_t port, uint16_t card, bool SGlowmetry::*field)
{
    std::lock_guard<std::mutex> lock(CDeviceSimulator::m_helper.rcvCardFrameMutex());
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    CDeviceBase* device = currentDevice();
    const bool on = device != nullptr && device->GetGlowmetry().*field;
    spdlog::debug("{} port = {},card = {},on = {}", name, portOut, cardOut, on);
}
} // namespace

void CArmToRcvCardFrame::setPemraBitSwitch(uint16_t port, uint16_t card)
{
    readGlowmetrySwitch("setPemraBitSwitch", port, card, &SGlowmetry::bPEMRA_Bit);
}

void CArmToRcvCardFrame::setGammaCaliSwitch(uint16_t port, uint16_t card)
{
    readGlowmetrySwitch("setGammaCaliSwitch", port, card, &SGlowmetry::bGrayscaleRefinement);
}
