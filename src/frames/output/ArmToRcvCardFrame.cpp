#include "frames/output/ArmToRcvCardFrame.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/Frame07.h"
#include "frames/output/FpgaLanOutputThread.h"
#include "frames/output/OutputManager.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr size_t kRawContextSize = sizeof(taSRawContextMac::bytes);
constexpr int kPresentOnly = 1;

std::atomic<CArmToRcvCardFrame::DetectInterruptSender> g_detectInterrupt{nullptr};

void putU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

tagSA2FCmdDeal tunnelCmd(uint16_t slot, uint8_t boardType, uint16_t portIdx, const uint8_t* data, uint16_t length,
                         uint32_t interval)
{
    tagSA2FCmdDeal cmd;
    cmd.slot = slot;
    cmd.boardType = boardType;
    cmd.interval = interval;
    cmd.transport = 0;
    cmd.priority = 1;
    cmd.controlType = FrameControlType_UNKNOWN;
    cmd.flag = 1;
    cmd.length = static_cast<uint16_t>(CArmToRcvCardFrame::kTunnelHeaderSize + length);
    uint8_t* p = cmd.payload;
    p[0] = 1;
    putU16(p + 1, slot);
    p[3] = static_cast<uint8_t>(interval & 0xFF);
    p[6] = boardType;
    putU16(p + 14, static_cast<uint16_t>(length + 7));
    p[16] = CArmToRcvCardFrame::kTunnelCommand;
    putU16(p + 17, portIdx);
    p[19] = 0;
    p[20] = 0;
    putU16(p + 21, length);
    if (length > 0) {
        std::memcpy(p + CArmToRcvCardFrame::kTunnelHeaderSize, data, length);
    }
    return cmd;
}

} // namespace

CFpgaLanOutputThread* CArmToRcvCardFrame::fpgaLanThread()
{
    COutputManager* manager = currentinstance::get<COutputManager>();
    if (manager == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CFpgaLanOutputThread*>(manager->getOutputThread(FrameChannelType_ATF_LAN));
}

void CArmToRcvCardFrame::setDetectInterruptSender(DetectInterruptSender sender) { g_detectInterrupt = sender; }

tagSA2FCmdDeal CArmToRcvCardFrame::tunnelCommand(uint16_t slot, uint8_t boardType, uint16_t portIdx,
                                                 const uint8_t* data, uint16_t length, uint32_t interval)
{
    return tunnelCmd(slot, boardType, portIdx, data, length, interval);
}

std::vector<tagSA2FCmdDeal> CArmToRcvCardFrame::commandsForSlot(uint16_t slot, uint8_t boardType, uint16_t port,
                                                                const uint8_t* data, uint16_t length)
{
    std::vector<tagSA2FCmdDeal> cmds;
    if (data == nullptr || length > kMaxLength) {
        return cmds;
    }
    if (slot == kAllPorts) {
        for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
            cmds.push_back(tunnelCmd(kAllPorts, type, port, data, length, 0));
        }
        return cmds;
    }
    auto board = CDeviceSimulator::getInstance()->getOutputBoardSimulator(slot, boardType, kPresentOnly);
    if (!board) {
        spdlog::error("can't not find slot {} board {} portIdx {}!", slot, boardType, port);
        return cmds;
    }
    cmds.push_back(tunnelCmd(board->GetSlotToFPGA(), board->GetBoardType(), port, data, length, 0));
    return cmds;
}

std::vector<tagSA2FCmdDeal> CArmToRcvCardFrame::commandsFor(uint16_t port, const uint8_t* data, uint16_t length,
                                                            uint32_t interval)
{
    std::vector<tagSA2FCmdDeal> cmds;
    if ((port >= kPortCount && port != kAllPorts) || data == nullptr || length > kMaxLength) {
        return cmds;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    if (port == kAllPorts) {
        for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
            cmds.push_back(tunnelCmd(kAllPorts, type, kAllPorts, data, length, interval));
        }
        return cmds;
    }
    const auto portIdx = static_cast<uint8_t>(port & 0xFF);
    auto outputPort = model->getOutputPortSimulator(portIdx, kPresentOnly);
    auto board = model->getOutputBoardSimulator(portIdx, kPresentOnly);
    if (outputPort && board) {
        cmds.push_back(tunnelCmd(board->GetSlotToFPGA(), board->GetBoardType(), outputPort->GetPortIdxToFPGA(), data,
                                 length, interval));
    }
    return cmds;
}

void CArmToRcvCardFrame::sendToRcv(uint16_t port, const uint8_t* data, uint16_t length, uint32_t interval)
{
    for (const auto& cmd : commandsFor(port, data, length, interval)) {
        SendFrameTransParentToRcv(cmd);
    }
}

std::vector<std::shared_ptr<_stFrameWrapper>> CArmToRcvCardFrame::sendToRcv_ex(uint16_t port, const uint8_t* data,
                                                                               uint16_t length, uint32_t interval)
{
    std::vector<std::shared_ptr<_stFrameWrapper>> wrappers;
    for (const auto& cmd : commandsFor(port, data, length, interval)) {
        wrappers.push_back(SendFrameTransParentToRcv_ex(cmd));
    }
    return wrappers;
}

void CArmToRcvCardFrame::switchMode(const tagSA2FCmdDeal& cmd)
{
    if (cmd.payload[16] != kTunnelCommand) {
        return;
    }
    CFpgaLanOutputThread* lan = fpgaLanThread();
    if (lan == nullptr) {
        return;
    }
    CDetectRcvThread* detect = currentinstance::get<CDetectRcvThread>();
    const bool paused = detect != nullptr && detect->isPauseStatus();
    if (lan->getOthToRcvMode() != OTH_AUTODETECT_RCV || paused) {
        return;
    }
    const bool detecting = detect != nullptr && detect->isDetecting();
    lan->setOthToRcvMode(OTH_INCOMPATIBLE_AUTODETECT_RCV);
    if (detecting) {
        if (DetectInterruptSender sender = g_detectInterrupt.load()) {
            sender();
        }
    }
    lan->setDelayToAutoDetectTimer();
}

std::shared_ptr<_stFrameWrapper> CArmToRcvCardFrame::wrap(const tagSA2FCmdDeal& cmd)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = FrameChannelType_ATF_LAN;
    wrapper->controlType = FrameControlType_TRANSPARENT_RCV;
    wrapper->interval = cmd.interval;
    wrapper->slot = cmd.slot;
    wrapper->boardType = cmd.boardType;
    wrapper->flag = static_cast<int>(cmd.flag);
    const size_t length = std::min<size_t>(cmd.length, kPayloadSize);
    std::vector<uint8_t> bytes(std::max<size_t>(length, kRawContextSize) + kRawContextSize, 0);
    taSRawContextMac mac;
    devicelinks::rawEthernetHeader(mac);
    std::memcpy(bytes.data(), mac.bytes, kRawContextSize);
    std::memcpy(bytes.data() + kRawContextSize, cmd.payload, length);
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return wrapper;
}

void CArmToRcvCardFrame::SendFrameTransParentToRcv(const tagSA2FCmdDeal& cmd)
{
    frameroute::sendFrame(SendFrameTransParentToRcv_ex(cmd));
}

std::shared_ptr<_stFrameWrapper> CArmToRcvCardFrame::SendFrameTransParentToRcv_ex(const tagSA2FCmdDeal& cmd)
{
    switchMode(cmd);
    return wrap(cmd);
}

std::shared_ptr<_stFrameWrapper> CArmToRcvCardFrame::batchMarker()
{
    tagSA2FCmdDeal cmd;
    cmd.slot = 0xFFFE;
    cmd.boardType = 0xFE;
    cmd.interval = 0;
    cmd.flag = 0;
    cmd.length = 24;
    static const uint8_t head[16] = {0x01, 0xFE, 0xFF, 0, 0, 0, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00};
    std::memcpy(cmd.payload, head, sizeof(head));
    return SendFrameTransParentToRcv_ex(cmd);
}

std::shared_ptr<_stFrameWrapper> CArmToRcvCardFrame::setBatchStart_ex() { return batchMarker(); }

std::shared_ptr<_stFrameWrapper> CArmToRcvCardFrame::setBatchEnd_ex() { return batchMarker(); }

bool CArmToRcvCardFrame::detectRcvCard(int detectType, int subCmd)
{
    const std::vector<uint8_t> types = CDeviceSimulator::m_helper.getOutputBoardTypes();
    if (types.empty()) {
        spdlog::warn("CArmToRcvCardFrame/{}: output board empty, discard frame", "detectRcvCard");
        return false;
    }
    tagSA2RDetectRcvCard request;
    uint8_t* p = request.header;
    p[0] = 1;
    putU16(p + 1, 0xFFFF);
    p[6] = types.front();
    p[16] = kTunnelCommand;
    putU16(p + 17, 0x00FF);
    p[19] = 3;
    p[20] = 0xFF;

    CFrame07 frame;
    frame.subFrame = CFrame07::subFrameFor(detectType, subCmd);
    std::vector<uint8_t> out;
    const int written = frame.serialze(out);
    putU16(p + 21, static_cast<uint16_t>(written));
    request.cardData.assign(out.begin(), out.begin() + written);
    putU16(p + 14, 256);
    spdlog::info("tagSA2FSendToRcv cmdType: {}  portIdx: {}  back: {} ethPortCnt: {}", p[16], p[17] | (p[18] << 8),
                 p[19], p[20]);
    sendFrameAutoDetectRcv(request);
    return true;
}

void CArmToRcvCardFrame::sendFrameAutoDetectRcv(const tagSA2RDetectRcvCard& request)
{
    std::vector<uint8_t> payload(kDetectPayloadSize, 0);
    std::memcpy(payload.data(), request.header, kTunnelHeaderSize);
    const size_t cardBytes = std::min(request.cardData.size(), kDetectPayloadSize - kTunnelHeaderSize);
    std::copy_n(request.cardData.begin(), cardBytes, payload.begin() + kTunnelHeaderSize);

    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = FrameChannelType_ATF_LAN;
    wrapper->controlType = FrameControlType_DETECTRCV_AUTOMATIC;
    wrapper->slot = static_cast<uint16_t>(payload[1] | (payload[2] << 8));
    wrapper->boardType = payload[6];
    wrapper->interval = 0;
    wrapper->debug = "sendFrameAutoDetectRcv";
    std::vector<uint8_t> bytes(kRawContextSize + kDetectPayloadSize, 0);
    static const uint8_t mac[14] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22,
                                    0x33, 0x44, 0x55, 0x66, 0x0A, 0x00};
    std::memcpy(bytes.data(), mac, sizeof(mac));
    std::memcpy(bytes.data() + kRawContextSize, payload.data(), payload.size());
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    if (spdlog::should_log(spdlog::level::debug)) {
        for (size_t row = 0; row * 16 < bytes.size(); ++row) {
            std::string text;
            for (size_t i = row * 16; i < std::min(bytes.size(), row * 16 + 16); ++i) {
                text += fmt::format(" {:02x}", bytes[i]);
            }
            spdlog::debug(" 0x{:02x}: {}", row, text);
        }
    }
    frameroute::sendFrame(wrapper);
}
