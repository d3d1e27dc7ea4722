// Receiving-card order display of a net port and its backup partner, or of
// every port: switched off everywhere first, the stale layouts redone, and a
// port switched on without cabinets given a one-cabinet layout first.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/TransPortPairs.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::kAll;
using transshared::kAreaBit;
using transshared::kLayoutBit;

bool hasCabinets(CDeviceBase& device, int port)
{
    std::vector<SCabinetInfo> cabinets;
    device.GetCabinetInfoByPort(port, cabinets);
    return !cabinets.empty();
}

// Ports with receiving cards recorded but no cabinet in the layout.
std::vector<uint16_t> staleLayoutPorts(CDeviceBase& device)
{
    std::vector<SOutputMask> masks;
    device.GetOutputPortMasks(masks);
    std::vector<uint16_t> ports;
    for (const SOutputMask& mask : masks) {
        if (hasCabinets(device, mask.global_port_index)) {
            continue;
        }
        std::map<int, SReceiverStatus> cards;
        device.GetPortReceiversInfo(mask, cards);
        if (!cards.empty()) {
            ports.push_back(static_cast<uint16_t>(mask.global_port_index));
        }
    }
    return ports;
}

}  // namespace

bool CMiravoTrans::SetNetworkPortOrder(int port, bool enable)
{
    CArmToRcvCardFrame::A2FSetRcvCardOrder(kAll, 0, kAll, 0);
    if (m_pDeviceBase == nullptr) {
        return true;
    }
    CDeviceBase& device = *m_pDeviceBase;
    // Made also for no port: every request resends the cards' colour data.
    (void)DeleteCabinet(staleLayoutPorts(device));

    if (enable && !hasCabinets(device, port)) {
        (void)SetGlobalBrightness(device.GetBrightness(), true);
        SReceiverStatus card;
        if (!device.GetReceiverInfo(port, 0, card)) {
            spdlog::warn("GetReceiverInfo failed");
            return false;
        }
        const uint32_t paramId = card.GetCabinetParamId();
        spdlog::debug("get info success! rcvInfo.GetParamID:{}", paramId);
        const SSize size = device.GetCabinetParamSize(paramId);
        spdlog::info("rcvCard width:{}, rcvCard height:{}", size.width, size.height);
        setNetPortArea(static_cast<uint16_t>(port), size.width, size.height);
        const std::vector<uint16_t> layouts = setCabinetLayout(port, size.width, size.height);
        CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kAreaBit | kLayoutBit, 0, layouts, 0xFF);
    }
    spdlog::debug("SetNetworkPortOrder portIdx={}, enable={}", port, enable);
    const int on = enable ? 1 : 0;
    if (port == -1) {
        CArmToRcvCardFrame::A2FSetRcvCardOrder(kAll, 0, kAll, on);
        return true;
    }
    if (port < 0 || port > 0xFFFF) {
        return true;
    }
    const auto flat = static_cast<uint16_t>(port);
    const std::optional<transpairs::SNetPort> own = transpairs::netPortOf(flat);
    if (!own) {
        return true;
    }
    const uint8_t type = own->board->GetBoardType();
    CArmToRcvCardFrame::A2FSetRcvCardOrder(own->board->GetSlot(), type, own->port->GetPortIdxToFPGA(), on);
    if (own->port->GetBackup() != 0) {
        return true;
    }
    int partner = 0;
    if (type == transpairs::kFixedPairBoard) {
        partner = own->index + transpairs::kFixedPairOffset;
    } else {
        uint16_t backup = 0;
        if (transpairs::markedBackup(device, flat) || GetBackupPort(flat, backup) == 0) {
            return true;
        }
        partner = TransFlatPortIdx(backup);
    }
    // The partner is addressed on its own board, which a backup elsewhere
    // than at the fixed offset need not share.
    const transpairs::NetPort other = transpairs::presentPort(partner);
    const auto board = other != nullptr ? transpairs::model()->getOutputBoardSimulator(static_cast<uint8_t>(partner), 1)
                                        : nullptr;
    if (board != nullptr && other->GetBackup() != own->port->GetBackup()) {
        CArmToRcvCardFrame::A2FSetRcvCardOrder(board->GetSlot(), board->GetBoardType(), other->GetPortIdxToFPGA(), on);
    }
    return true;
}
