// Receiving-card switches: beacon, order display, test pattern, error
// counters and the reload of stored parameters; and the card settings that
// read the device model under the receiving-card frame mutex.
#include <mutex>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"

namespace {

constexpr size_t kBeaconPacket = 263;
constexpr size_t kTestModePacket = 262;
constexpr size_t kLoadParamPacket = 132;
constexpr uint8_t kSwitchPacket = 0x33;
constexpr uint8_t kBeacon = 2;
constexpr uint8_t kOrder = 1;
constexpr uint8_t kTestMode = 0x09;

void putBe16(uint8_t* at, uint16_t value) { CArmToRcvCardFrame::putBe16(at, value); }

std::vector<uint8_t> switchPacket(size_t size, uint16_t card, uint8_t function)
{
    std::vector<uint8_t> packet(size, 0);
    packet[0] = kSwitchPacket;
    putBe16(packet.data() + 3, card);
    packet[5] = function;
    return packet;
}

std::unique_lock<std::mutex> rcvCardLock()
{
    return std::unique_lock<std::mutex>(CDeviceSimulator::m_helper.rcvCardFrameMutex());
}

// One Glowmetry switch of the device model for the cards, with the indices
// as the cards' interface takes them.
void readGlowmetrySwitch(const char* name, uint16_t port, uint16_t card, bool SGlowmetry::*field)
{
    auto lock = rcvCardLock();
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    CDeviceBase* device = currentDevice();
    const bool on = device != nullptr && device->GetGlowmetry().*field;
    spdlog::debug("{} port = {},card = {},on = {}", name, portOut, cardOut, on);
}

} // namespace

void CArmToRcvCardFrame::A2FSetRcvCardBeaconAndOrder(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card,
                                                     int function, int value)
{
    std::vector<uint8_t> packet = switchPacket(kBeaconPacket, card, function == 0 ? kOrder : kBeacon);
    packet[6] = static_cast<uint8_t>(value & 0xFF);
    for (const auto& cmd :
         commandsForSlot(slot, boardType, port, packet.data(), static_cast<uint16_t>(packet.size()))) {
        SendFrameTransParentToRcv(cmd);
    }
}

void CArmToRcvCardFrame::A2FSetRcvCardBeacon(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card, int on)
{
    CDeviceBase* device = currentDevice();
    const bool rearOnly = device != nullptr && device->GetOnlyRearIndicator();
    A2FSetRcvCardBeaconAndOrder(slot, boardType, port, card, 1, rearOnly ? 0 : on);
}

void CArmToRcvCardFrame::A2FSetRcvCardOrder(uint16_t slot, uint8_t boardType, uint16_t port, int on)
{
    A2FSetRcvCardBeaconAndOrder(slot, boardType, port, kAllPorts, 0, on);
}

void CArmToRcvCardFrame::A2FSetRcvCardTestMode(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card,
                                               int pattern)
{
    std::vector<uint8_t> packet = switchPacket(kTestModePacket, card, kTestMode);
    if (pattern != -1) {
        packet[6] = 1;
        packet[11] = static_cast<uint8_t>(pattern & 0xFF);
    }
    for (const auto& cmd :
         commandsForSlot(slot, boardType, port, packet.data(), static_cast<uint16_t>(packet.size()))) {
        SendFrameTransParentToRcv(cmd);
    }
}

void CArmToRcvCardFrame::ClearNetWorkErrors(uint16_t slot, uint8_t boardType, uint16_t port)
{
    static const uint8_t kClear[5] = {0x09, 0x00, 0x00, 0x00, 0x00};
    for (const auto& cmd : commandsForSlot(slot, boardType, port, kClear, sizeof(kClear))) {
        SendFrameTransParentToRcv(cmd);
    }
}

void CArmToRcvCardFrame::loadRcvCardParam()
{
    std::vector<uint8_t> packet(kLoadParamPacket, 0);
    packet[0] = 0x06;
    putBe16(packet.data() + 3, kAllPorts);
    packet[5] = 0x77;
    packet[10] = 1;
    packet[11] = 1;
    sendToRcv(kAllPorts, packet.data(), static_cast<uint16_t>(packet.size()), 0);
}

void CArmToRcvCardFrame::setCaliSwitch(uint16_t port, uint16_t card, uint8_t caliType)
{
    auto lock = rcvCardLock();
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    const bool enable = caliType != 0;
    const bool chroma = caliType == 2 || caliType == 4;
    const bool module = caliType == 3 || caliType == 4;
    spdlog::info("setCaliSwitch CArmToRcvCardFrame::setCaliSwitch bEnable = {},bChroma = {},bModule = {}", enable,
                 chroma, module);
}

void CArmToRcvCardFrame::setPemraBitSwitch(uint16_t port, uint16_t card)
{
    readGlowmetrySwitch("setPemraBitSwitch", port, card, &SGlowmetry::bPEMRA_Bit);
}

void CArmToRcvCardFrame::setGammaCaliSwitch(uint16_t port, uint16_t card)
{
    readGlowmetrySwitch("setGammaCaliSwitch", port, card, &SGlowmetry::bGrayscaleRefinement);
}

void CArmToRcvCardFrame::setThermalEffectRemoval(uint16_t port, uint16_t card)
{
    auto lock = rcvCardLock();
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        return;
    }
    const SThermalRemoval removal = device->GetThermalEffectRemoval();
    const ERcvCaliMode calibration = device->GetGlobalCalibration();
    const bool cardSource = TransThermalRemoval(removal.iSource);
    spdlog::debug("setThermalEffectRemoval port = {},card = {},on = {},cardSource = {},calibration = {}", portOut,
                  cardOut, removal.bThermalRemoval, cardSource, calibration);
}

void CArmToRcvCardFrame::setTrimmingSwitch(uint16_t port, uint16_t card, int on)
{
    auto lock = rcvCardLock();
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    spdlog::debug("setTrimmingSwitch port = {},card = {},on = {}", portOut, cardOut, on);
}

void CArmToRcvCardFrame::setShutterSyncClose()
{
    auto lock = rcvCardLock();
    std::vector<std::vector<uint8_t>> blocks(1024, std::vector<uint8_t>(1024, 0));
    spdlog::debug("setShutterSyncClose {} blocks prepared", blocks.size());
}
