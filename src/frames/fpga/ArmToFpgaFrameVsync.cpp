// Low delay (0x33), vertical sync (0x34) and the vsync switch lock (0x74).
#include <cmath>
#include <cstring>
#include <optional>

#include <spdlog/spdlog.h>

#include "calc/SaturatedCast.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSubBoardSimulator.h"
#include "hardware/COutputGroup.h"

namespace {
using payloadbytes::putU16;
using payloadbytes::putU32;
constexpr uint16_t kAllSlots = 0xFFFF;
constexpr size_t kMaxPayload = 1536;

tagSA2FCmdDeal backBoardCmd(uint8_t code, uint16_t length)
{
    tagSA2FCmdDeal cmd;
    cmd.slot = CArmToFpgaFrame::kAllSlot;
    cmd.boardType = CArmToFpgaFrame::kAllBoardType;
    cmd.length = length;
    cmd.payload[0] = 1;
    putU16(&cmd.payload[1], CArmToFpgaFrame::kAllSlot);
    cmd.payload[6] = CArmToFpgaFrame::kAllBoardType;
    putU16(&cmd.payload[14], static_cast<uint16_t>(length - CArmToFpgaFrame::kHeaderSize));
    cmd.payload[16] = code;
    return cmd;
}

void finishLength(tagSA2FCmdDeal& cmd, size_t length)
{
    cmd.length = static_cast<uint16_t>(length);
    putU16(&cmd.payload[14], static_cast<uint16_t>(length - CArmToFpgaFrame::kHeaderSize));
}

// The low-delay command, as the back board gets it.
tagSA2FCmdDeal lowDelayCmd()
{
    tagSA2FCmdDeal cmd = backBoardCmd(A2FCmd_LowDelay, 21);
    size_t at = 21;
    uint8_t count = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        std::vector<CInputPortSimulator*> withSource;
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port != nullptr && port->getVideoSource() != nullptr) {
                withSource.push_back(port);
            }
        }
        if (at + 4 * withSource.size() > kMaxPayload) {
            break;
        }
        for (CInputPortSimulator* port : withSource) {
            putU16(&cmd.payload[at], board->GetSlotToFPGA());
            cmd.payload[at + 2] = port->GetPortIdxToFPGA();
            cmd.payload[at + 3] = port->getVideoSource()->getVideoLowDelay();
            at += 4;
            ++count;
        }
    }
    cmd.payload[20] = count;
    finishLength(cmd, at);
    return cmd;
}

// Sends the chip frames of cmd and hands back the back-board frame, with
// byte 7 the last chip type sent.
tagSA2FCmdDeal sendChipFrames(tagSA2FCmdDeal cmd, const char* debug)
{
    uint8_t lastChipType = 0;
    for (const tagSA2FCmdDeal& copy : CArmToFpgaFrame::inputTypeChipCopies(cmd, lastChipType)) {
        CArmToFpgaFrame::sendSFrameWrapper(copy, debug);
    }
    cmd.payload[7] = lastChipType;
    cmd.payload[8] = 0;
    return cmd;
}

// The vsync command for the back board; nothing when it is not sent.
std::optional<tagSA2FCmdDeal> vsyncCmd()
{
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    std::shared_ptr<COutputGroup> inUse = helper.currentOutputGroup();
    if (inUse == nullptr || (inUse->GetOG0Delay() & 0xFF) == 1) {
        return std::nullopt;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    const tagSVsyncInfo vsync = helper.getBasicData()->GetVsyncInfo();
    tagSA2FCmdDeal cmd = backBoardCmd(A2FCmd_Vsync, 30);
    cmd.payload[20] = vsync.mode;
    const uint32_t period =
        vsync.frameInterval == 0.0f ? 0U : SaturatedUnsigned<uint32_t>(125000000.0f / vsync.frameInterval);
    putU32(&cmd.payload[21], period);
    size_t at = 30;
    uint8_t count = 0;
    bool matched = false;
    if (vsync.mode == 0 || vsync.mode == 2) {
        for (size_t g = 0; g < helper.m_outputGroups.size(); ++g) {
            if (helper.m_outputGroups[g] == nullptr) {
                continue;
            }
            for (const tagSOGLayerInfoData& layer : helper.GetLayerInfosToFpga(static_cast<uint8_t>(g))) {
                const tagSOGLayerVideo& v = layer.video;
                std::shared_ptr<CBaseBoard> board = model->getSubBoardSimulator(v.slot, v.boardType, 1);
                std::shared_ptr<CInputPortSimulator> port =
                    model->getInputPortSimulator(v.slot, v.boardType, v.videoIdx, 1);
                if (board == nullptr || port == nullptr || port->getVideoSource() == nullptr) {
                    continue;
                }
                const CVideoSource* source = port->getVideoSource();
                if (source->getVideoLowDelay() == 0 || (source->GetSignalInfo().signal & 0x01) == 0) {
                    continue;
                }
                if (at >= 1533) {
                    break;
                }
                putU16(&cmd.payload[at], board->GetSlotToFPGA());
                cmd.payload[at + 2] = port->GetPortIdxToFPGA();
                cmd.payload[at + 3] = 0;
                at += 4;
                ++count;
                cmd.payload[20] = 0;
                matched = matched || (v.slot == vsync.source.slot && v.boardType == vsync.source.boardType &&
                                      v.videoType == vsync.source.signalType && v.videoIdx == vsync.source.portIdx);
            }
        }
    }
    if (vsync.mode == 0 && !matched && at <= 1531) {
        std::shared_ptr<CBaseBoard> board = model->getSubBoardSimulator(vsync.source.slot, vsync.source.boardType, 1);
        if (board == nullptr) {
            return std::nullopt;
        }
        putU16(&cmd.payload[at], board->GetSlotToFPGA());
        cmd.payload[at + 2] = vsync.source.portIdx;
        cmd.payload[at + 3] = 0;
        at += 4;
        ++count;
        spdlog::debug("vsyncCnt = {}", count);
    }
    float rate = 0.0f;
    if (vsync.mode == 1) {
        rate = vsync.genlock.frameRate;
    } else if (count > 0) {
        const uint16_t slot = static_cast<uint16_t>(cmd.payload[30] | (cmd.payload[31] << 8));
        std::shared_ptr<CInputPortSimulator> port = model->getInputPortSimulator(slot, 0xFF, cmd.payload[32], 1);
        if (port != nullptr && port->getVideoSource() != nullptr) {
            rate = port->getVideoSource()->GetSignalInfo().frameRate;
        }
    } else if (vsync.mode == 2) {
        rate = vsync.frameInterval;
    }
    putU32(&cmd.payload[25], static_cast<uint32_t>(CArmToFpgaFrame::CalcPhaseOffset(rate)));
    cmd.payload[29] = count;
    finishLength(cmd, at);
    return cmd;
}
}  // namespace

int64_t CArmToFpgaFrame::CalcPhaseOffset(float frameRate)
{
    CDeviceBase* device = currentDevice();
    if (device == nullptr || std::fabs(frameRate) < 1e-6f) {
        return 0;
    }
    const SPhaseOffset phase = device->GetPhaseOffset();
    if (phase.offset == 2) {
        return SaturatedSigned<int64_t>((1.0 / frameRate) * (phase.fractionPercent / 100.0) * 125000000.0);
    }
    if (phase.offset == 1 && std::fabs(phase.angleDegree) >= 1e-15) {
        const float product = static_cast<float>(frameRate * (360.0 / phase.angleDegree));
        return SaturatedSigned<int64_t>(1.0 / product * 125000000.0);
    }
    return 0;
}

void CArmToFpgaFrame::setLowDelay()
{
    sendSFrameWrapper(sendChipFrames(lowDelayCmd(), "setLowDelay"), "setLowDelay");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setLowDelay_ex()
{
    return {sendSFrameWrapper_ex(sendChipFrames(lowDelayCmd(), "setLowDelay_ex"), "setLowDelay_ex")};
}

void CArmToFpgaFrame::setVsync()
{
    if (std::optional<tagSA2FCmdDeal> cmd = vsyncCmd()) {
        // The back board first, then every chip.
        sendSFrameWrapper(*cmd, "setVsync");
        uint8_t lastChipType = 0;
        for (const tagSA2FCmdDeal& copy : CArmToFpgaFrame::inputTypeChipCopies(*cmd, lastChipType)) {
            sendSFrameWrapper(copy, "setVsync");
        }
    }
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setVsync_ex()
{
    Wrappers out;
    if (std::optional<tagSA2FCmdDeal> cmd = vsyncCmd()) {
        uint8_t lastChipType = 0;
        for (const tagSA2FCmdDeal& copy : CArmToFpgaFrame::inputTypeChipCopies(*cmd, lastChipType)) {
            sendSFrameWrapper(copy, "setVsync_ex");
        }
        out.push_back(sendSFrameWrapper_ex(*cmd, "setVsync_ex"));
    }
    return out;
}

void CArmToFpgaFrame::setProhibitVsyncSwitch()
{
    tagSA2FCmdDeal cmd = backBoardCmd(A2FCmd_ProhibitVsyncSwitch, 26);
    cmd.payload[17] = 1;
    CDeviceBase* device = currentDevice();
    cmd.payload[25] = device != nullptr && device->GetForbiddenVSyncSwitch() ? 1 : 0;
    sendSFrameWrapper(cmd, "setProhibitVsyncSwitch");
    uint8_t lastChipType = 0;
    for (const tagSA2FCmdDeal& copy : CArmToFpgaFrame::inputTypeChipCopies(cmd, lastChipType)) {
        sendSFrameWrapper(copy, "setProhibitVsyncSwitch");
    }
}
