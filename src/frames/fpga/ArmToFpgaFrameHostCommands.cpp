// FPGA builders reached by the host setting commands, and the step command
// of the slow flash upgrade.
#include <cstring>
#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputGroup.h"

namespace {
using payloadbytes::putU16;
using payloadbytes::putU32;
// Flash operation 1 to 7 as the FPGA numbers it; 0 for any other.
uint8_t flashOperationCode(uint8_t op)
{
    static const uint8_t kCodes[] = {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x09};
    return op >= 1 && op <= 7 ? kCodes[op - 1] : 0;
}

// The FPGA slot of a flash target: 0xFFFF for every board of the type,
// else the present board's; none (warned with the message, given slot and
// type) without such a board.
std::optional<uint16_t> flashTargetSlot(uint16_t slot, uint8_t boardType,
                                        fmt::format_string<uint16_t&, uint8_t&> missing)
{
    if (slot == 0xFFFF) {
        return slot;
    }
    std::shared_ptr<CBaseBoard> board = CDeviceSimulator::getInstance()->getSubBoardSimulator(slot, boardType, 1);
    if (board == nullptr) {
        spdlog::warn(missing, slot, boardType);
        return std::nullopt;
    }
    return board->GetSlotToFPGA();
}
} // namespace

std::optional<tagSA2FCmdDeal> CArmToFpgaFrame::opFlashCmd(uint16_t slot, uint8_t boardType, uint8_t op,
                                                          uint8_t param, uint32_t a, uint32_t b, uint32_t c,
                                                          uint16_t n, const uint8_t* data)
{
    if (n > kMaxFlashPacket || (n > 0 && data == nullptr)) {
        return std::nullopt;
    }
    const std::optional<uint16_t> target = flashTargetSlot(slot, boardType, "can't find SubBoard:slot {} type {}");
    if (!target) {
        return std::nullopt;
    }
    const uint16_t fpgaSlot = *target;
    tagSA2FCmdDeal cmd;
    cmd.slot = fpgaSlot;
    cmd.boardType = boardType;
    cmd.length = static_cast<uint16_t>(60 + n);
    cmd.payload[0] = 0x01;
    putU16(&cmd.payload[1], fpgaSlot);
    cmd.payload[6] = boardType;
    putU16(&cmd.payload[14], static_cast<uint16_t>(n + 44));
    cmd.payload[16] = 0x9E;
    cmd.payload[17] = flashOperationCode(op);
    cmd.payload[18] = param;
    putU32(&cmd.payload[22], a);
    putU32(&cmd.payload[30], b);
    putU32(&cmd.payload[38], c);
    putU16(&cmd.payload[58], n);
    if (n > 0) {
        std::memcpy(&cmd.payload[60], data, n);
    }
    return cmd;
}

void CArmToFpgaFrame::A2FOpFlashAllSpeed(uint16_t slot, uint8_t boardType, uint8_t op, uint8_t param, uint32_t a,
                                         uint32_t b, uint32_t c, uint16_t n, const uint8_t* data)
{
    if (auto cmd = opFlashCmd(slot, boardType, op, param, a, b, c, n, data)) {
        const uint16_t interval = CDeviceSimulator::m_helper.takeFlashInterval();
        cmd->interval = interval;
        cmd->payload[3] = static_cast<uint8_t>(interval & 0xFF);
        sendSFrameWrapper(*cmd, "A2FOpFlashAllSpeed");
    }
}

void CArmToFpgaFrame::A2FFastUpgrade(uint16_t slot, uint8_t boardType, uint8_t /*unused1*/, uint8_t /*unused2*/,
                                     uint8_t packet, uint16_t n, const uint8_t* data)
{
    if (n > kMaxFastUpgradePacket || (n > 0 && data == nullptr)) {
        spdlog::warn("A2FFastUpgrade: {} data bytes do not fit one packet, nothing sent", n);
        return;
    }
    const std::optional<uint16_t> target = flashTargetSlot(slot, boardType, "Not find SubBoard:slot {} type {}");
    if (!target) {
        return;
    }
    const uint16_t fpgaSlot = *target;
    const uint16_t interval = CDeviceSimulator::m_helper.takeFlashInterval();
    tagSA2FCmdDeal cmd;
    cmd.slot = fpgaSlot;
    cmd.boardType = boardType;
    cmd.interval = interval;
    cmd.length = static_cast<uint16_t>(22 + n);
    cmd.payload[0] = 0x01;
    putU16(&cmd.payload[1], fpgaSlot);
    cmd.payload[3] = static_cast<uint8_t>(interval & 0xFF);
    cmd.payload[6] = boardType;
    putU16(&cmd.payload[14], static_cast<uint16_t>(n + 6));
    cmd.payload[16] = A2FCmd_FastUpgrade;
    putU16(&cmd.payload[19], static_cast<uint16_t>(n + 1));
    cmd.payload[21] = packet;
    if (n > 0) {
        std::memcpy(&cmd.payload[22], data, n);
    }
    sendSFrameWrapper(cmd, "A2FFastUpgrade");
}

void CArmToFpgaFrame::sLowUpgrade(uint16_t slot, uint8_t boardType, uint8_t fpgaChipType, uint8_t /*chipIdx*/,
                                  uint8_t op, uint32_t address, uint32_t length, const uint8_t* data,
                                  uint32_t interval)
{
    constexpr uint8_t kErase = 0x32;
    constexpr uint8_t kWrite = 0x86;
    constexpr uint8_t kCheck = 0x87;
    constexpr uint16_t kPage = 256;
    if ((op == kWrite || op == kCheck) && data == nullptr) {
        spdlog::warn("sLowUpgrade op 0x{:02x} without data, nothing sent", op);
        return;
    }
    const std::optional<uint16_t> target = flashTargetSlot(slot, boardType, "Not find SubBoard:slot  {} type {}");
    if (!target) {
        return;
    }
    const uint16_t fpgaSlot = *target;
    tagSA2FCmdDeal cmd;
    cmd.slot = fpgaSlot;
    cmd.boardType = boardType;
    cmd.interval = interval;
    cmd.transport = 0;
    cmd.priority = 1;
    cmd.controlType = FrameControlType_UNKNOWN;
    cmd.payload[0] = 0x01;
    putU16(&cmd.payload[1], fpgaSlot);
    cmd.payload[3] = static_cast<uint8_t>(interval & 0xFF);
    cmd.payload[6] = boardType;
    cmd.payload[7] = fpgaChipType;
    cmd.payload[16] = A2FCmd_SlowUpgrade;
    cmd.payload[17] = op;
    putU32(&cmd.payload[18], address);
    uint16_t count = 6;
    switch (op) {
    case kWrite:
        std::memcpy(&cmd.payload[22], data, kPage);
        count = 6 + kPage;
        break;
    case kErase:
        putU32(&cmd.payload[31], length);
        count = 19;
        break;
    case kCheck:
        putU32(&cmd.payload[22], length);
        std::memcpy(&cmd.payload[26], data, 4);
        count = 14;
        break;
    default:
        break;
    }
    putU16(&cmd.payload[14], count);
    cmd.length = static_cast<uint16_t>(kHeaderSize + count);
    sendSFrameWrapper(cmd, "sLowUpgrade");
}

namespace {
// The record to all boards, then to each chip of every output board type,
// then (withInputs) to each FPGA chip of every input board type.
std::vector<tagSA2FCmdDeal> allThenChips(const tagSA2FCmdDeal& cmd, bool withInputs)
{
    std::vector<tagSA2FCmdDeal> cmds{cmd};
    const std::vector<tagSA2FCmdDeal> outputs = CArmToFpgaFrame::outputTypeChipCopies(cmd);
    cmds.insert(cmds.end(), outputs.begin(), outputs.end());
    if (withInputs) {
        uint8_t lastChipType = 0;
        const std::vector<tagSA2FCmdDeal> inputs = CArmToFpgaFrame::inputTypeChipCopies(cmd, lastChipType);
        cmds.insert(cmds.end(), inputs.begin(), inputs.end());
    }
    return cmds;
}
} // namespace

void CArmToFpgaFrame::setRcvFrameInterval(uint16_t interval)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_RcvFrameInterval, 23);
    putU16(&cmd.payload[21], interval);
    sendAll(outputTypeChipCopies(cmd), "setRcvFrameInterval");
}

void CArmToFpgaFrame::setResetErrorRate()
{
    sendAll(allThenChips(newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_ResetErrorRate, 21), true), "setResetErrorRate");
}

void CArmToFpgaFrame::setFreqMultParam()
{
    const CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    if (helper.m_curOutputGroupIdx >= helper.m_outputGroups.size() ||
        helper.m_outputGroups[helper.m_curOutputGroupIdx] == nullptr) {
        return;
    }
    const uint8_t enable3D = helper.m_outputGroups[helper.m_curOutputGroupIdx]->GetOG3DInfo().enable;
    const tagSFreqMultInfo info = CDeviceSimulator::m_helper.getBasicData()->GetFreqMultInfo();
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_FreqMultParam, 32);
    if (info.frameRemapping3DEnable != 0 && enable3D != 0) {
        cmd.payload[24] = enable3D == 2 ? 3 : 1;
        cmd.payload[25] = 0x81;
        cmd.payload[26] = 1;
    } else if (info.enable != 0) {
        cmd.payload[24] = info.multiple;
        cmd.payload[25] = static_cast<uint8_t>(((info.enable << 7) & 0xFF) | (info.mode & 1));
        cmd.payload[26] = 0;
    } else {
        cmd.payload[24] = info.frameRemappingMultiple;
        cmd.payload[25] = static_cast<uint8_t>(((info.frameRemappingEnable << 7) & 0xFF) | 1);
        cmd.payload[26] = 1;
    }
    sendSFrameWrapper(cmd, "setFreqMultParam");
}

void CArmToFpgaFrame::setAutoBright()
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_AutoBright, 31);
    putU16(&cmd.payload[21], CDeviceSimulator::m_helper.getBasicData()->GetAutoBright());
    sendSFrameWrapper(cmd, "setAutoBright");
}

void CArmToFpgaFrame::setOutputBitWidth(uint8_t flag)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_OutputBitWidth, 21);
    cmd.payload[19] = flag;
    cmd.payload[20] = static_cast<uint8_t>(CDeviceSimulator::m_helper.getBasicData()->GetVpMiscellaneous() >> 8);
    sendAll(allThenChips(cmd, true), "setOutputBitWidth");
}
