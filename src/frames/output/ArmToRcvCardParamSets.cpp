// The receiving cards' parameter sets: card parameters, cabinet and module
// information and the real-time parameters of newly placed cards. The
// inputs are read under the receiving-card frame mutex; no card packet is
// defined for these sets, so the builders return no command.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"

namespace {

constexpr uint16_t kAllSetPorts = CArmToRcvCardFrame::kAllPorts;
constexpr size_t kParamItems = 256;

std::atomic<CArmToRcvCardFrame::OriginalParamLoader> g_originalParamLoader{nullptr};
std::atomic<CArmToRcvCardFrame::CabinetInfoReader> g_cabinetInfoReader{nullptr};

std::unique_lock<std::mutex> setsCardLock()
{
    return std::unique_lock<std::mutex>(CDeviceSimulator::m_helper.rcvCardFrameMutex());
}

bool hasCabinets(CDeviceBase& device, uint16_t port)
{
    std::vector<SCabinetInfo> cabinets;
    device.GetCabinetInfoByPort(TransPortIdx(port), cabinets);
    return !cabinets.empty();
}

// The receiver statuses of a port and card as the device model holds them.
std::map<SOutputMask, std::map<int, SReceiverStatus>> receiversOf(CDeviceBase& device, uint16_t port, uint16_t card)
{
    std::map<SOutputMask, std::map<int, SReceiverStatus>> statuses;
    if (port == kAllSetPorts) {
        device.GetAllReceiversInfo(statuses);
        return statuses;
    }
    if (port >= CArmToRcvCardFrame::kPortCount ||
        CDeviceSimulator::getInstance()->getOutputBoardSimulator(static_cast<uint8_t>(port), 1) == nullptr) {
        return statuses;
    }
    const SOutputMask mask = device.GetOutputPortMask(TransPortIdx(port));
    if (card == kAllSetPorts) {
        device.GetPortReceiversInfo(mask, statuses[mask]);
        return statuses;
    }
    SReceiverStatus status;
    if (device.GetReceiverInfo(mask, card, status)) {
        statuses[mask][card] = status;
    }
    return statuses;
}

// The common course of the cabinet and module builders.
CArmToRcvCardFrame::Wrappers cabinetSet(const char* name, uint16_t port, uint16_t card)
{
    auto lock = setsCardLock();
    CArmToRcvCardFrame::Wrappers frames;
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    std::vector<tagSA2FRcvCardRealParamItem> items(kParamItems);
    const uint16_t portNumber = TransPortIdx(port);
    if (CArmToRcvCardFrame::CabinetInfoReader reader = g_cabinetInfoReader.load()) {
        reader(portNumber, card);
    }
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        return frames;
    }
    size_t modules = 0;
    for (const auto& [mask, cards] : receiversOf(*device, port, card)) {
        for (const auto& [index, status] : cards) {
            modules += status.module_infos.size();
        }
    }
    spdlog::debug("{} port = {},card = {},modules = {},items = {}", name, portOut, cardOut, modules, items.size());
    return frames;
}

} // namespace

void CArmToRcvCardFrame::setOriginalParamLoader(OriginalParamLoader loader) { g_originalParamLoader = loader; }

void CArmToRcvCardFrame::setCabinetInfoReader(CabinetInfoReader reader) { g_cabinetInfoReader = reader; }

bool CArmToRcvCardFrame::loadOriginalParam(uint16_t port, uint16_t card)
{
    OriginalParamLoader loader = g_originalParamLoader.load();
    return loader == nullptr || loader(port, card);
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::setSaveRcvParam(uint16_t port, uint16_t card)
{
    auto lock = setsCardLock();
    int portOut = 0;
    int cardOut = 0;
    TransParamToSdkNeed(port, card, portOut, cardOut);
    loadOriginalParam(port, card);
    return {};
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::setCabinetInfo(uint16_t port, uint16_t card)
{
    return cabinetSet("setCabinetInfo", port, card);
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::setModuleInfo(uint16_t port, uint16_t card)
{
    return cabinetSet("setModuleInfo", port, card);
}

std::vector<uint16_t> CArmToRcvCardFrame::whichPortNeedSendRealRcvParam(uint16_t port)
{
    std::vector<uint16_t> ports;
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        return ports;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    if (port != kAllSetPorts) {
        if (port < kPortCount && model->getOutputPortSimulator(static_cast<uint8_t>(port), 1) != nullptr &&
            model->getOutputBoardSimulator(static_cast<uint8_t>(port), 1) != nullptr && hasCabinets(*device, port)) {
            ports.push_back(port);
        }
        return ports;
    }
    for (const auto& board : model->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (COutputPortSimulator* net : board->getNetportSimulators()) {
            const uint16_t index = net->GetPortIdx();
            if (hasCabinets(*device, index) && std::find(ports.begin(), ports.end(), index) == ports.end()) {
                ports.push_back(index);
            }
        }
    }
    return ports;
}

void CArmToRcvCardFrame::setRealRcvParam(uint16_t port, uint16_t card)
{
    auto lock = setsCardLock();
    const std::vector<uint16_t> ports = whichPortNeedSendRealRcvParam(port);
    CDeviceBase* device = currentDevice();
    if (ports.empty() || device == nullptr) {
        return;
    }
    int portOut = 0;
    int cardOut = 0;
    if (port == kAllSetPorts) {
        std::vector<SCabinetInfo> cabinets;
        device->GetAllCabinetInfo(cabinets);
        if (!cabinets.empty() && cabinets.front().uParamType != 0) {
            TransParamToSdkNeed(kAllSetPorts, card, portOut, cardOut);
            loadOriginalParam(kAllSetPorts, card);
        } else {
            spdlog::info("{}: netportIdx = {}type = 0", "setRealRcvParam", port);
        }
        return;
    }
    for (uint16_t p : ports) {
        std::vector<SCabinetInfo> cabinets;
        device->GetCabinetInfoByPort(TransPortIdx(p), cabinets);
        const uint32_t type = cabinets.empty() ? 0 : cabinets.front().uParamType;
        if (type == 0) {
            spdlog::info("{}: netportIdx = {},rcvIdx = {},type = 0", "setRealRcvParam", p, card);
        } else if (CDeviceSimulator::m_helper.getRcvCardSimulator()->IsRcvCardParamSent(p, type)) {
            spdlog::info("{} has sent: netportIdx = {},rcvIdx = {},type = {}", "setRealRcvParam", p, card, type);
        } else {
            TransParamToSdkNeed(p, card, portOut, cardOut);
            loadOriginalParam(p, card);
        }
    }
}

void CArmToRcvCardFrame::SendRcvCardRealParam(const tagSA2FSendRcvCardRealParam& param, uint16_t port)
{
    if (param.data == nullptr || param.lengths == nullptr) {
        return;
    }
    for (int32_t i = 0; i < param.count; ++i) {
        sendToRcv(port, param.data[i], static_cast<uint16_t>(param.lengths[i] & 0xFFFF), 0);
    }
}

void CArmToRcvCardFrame::SendRcvCardRealParam(const tagSA2FSendRcvCardRealParamOverLoad& param, uint16_t port)
{
    for (int32_t i = 0; param.items != nullptr && i < param.count; ++i) {
        const tagSA2FRcvCardRealParamItem& item = param.items[i];
        const auto length = static_cast<uint16_t>(std::clamp<int32_t>(item.length, 0, sizeof(item.data)));
        sendToRcv(port, item.data, length, item.interval);
    }
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::SendRcvCardRealParam_ex(
    const tagSA2FSendRcvCardRealParamOverLoad& param, uint16_t port)
{
    Wrappers wrappers;
    for (int32_t i = 0; param.items != nullptr && i < param.count; ++i) {
        const tagSA2FRcvCardRealParamItem& item = param.items[i];
        const auto length = static_cast<uint16_t>(std::clamp<int32_t>(item.length, 0, sizeof(item.data)));
        auto more = sendToRcv_ex(port, item.data, length, item.interval);
        wrappers.insert(wrappers.end(), more.begin(), more.end());
    }
    return wrappers;
}
