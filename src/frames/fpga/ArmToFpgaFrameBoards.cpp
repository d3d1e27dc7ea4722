// Board detection (0x09), input EDID (0x69), output timing (0x68), the
// output clock generator (0x6a) and the output-port backup (0x22).
#include <algorithm>
#include <array>
#include <memory>

#include <spdlog/spdlog.h>

#include "calc/Edid.h"
#include "calc/Si5338Register.h"
#include "calc/VideoTiming.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/InputPortWalk.h"
#include "frames/fpga/PayloadBytes.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputGroup.h"
#include "hardware/CVideoSource.h"
#include "frames/fpga/ModelAccess.h"

namespace {
using fpgamodel::model;
using payloadbytes::putU16;

constexpr uint8_t kBoard3In1 = 0x60;
constexpr uint16_t kEdidBytes = 256;
constexpr uint16_t kClockBlockBytes = kSi5338RegisterCount;
constexpr size_t kBackupBoards = 2;
constexpr size_t kBackupEntries = 4;

// The EDID of the output group, or nothing when the index names none.
bool groupEdid(uint8_t group, tagSOGEDID& edid)
{
    const auto& groups = CDeviceSimulator::m_helper.m_outputGroups;
    if (group >= groups.size() || groups[group] == nullptr) {
        return false;
    }
    edid = groups[group]->GetOGEDID();
    return true;
}
} // namespace

void CArmToFpgaFrame::detectAllBoardInfo(uint8_t value)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_DetectAllBoardInfo, 22);
    cmd.payload[18] = value;
    cmd.transport = 1;
    sendSFrameWrapper(cmd, "detectAllBoardInfo");
}

void CArmToFpgaFrame::setInputVideoEDID(uint16_t slot, uint8_t boardType, uint16_t /*boardIdx*/, uint16_t portIdx,
                                        bool powerOn)
{
    if (slot != inputport::kAllSlots && (boardType == 0 || portIdx >= inputport::kPortsPerBoard)) {
        return;
    }
    inputport::forEach(slot, boardType, static_cast<uint8_t>(portIdx),
                       [&](const CInputBoardSimulator& board, const CInputPortSimulator& port, CVideoSource& source) {
                           // At power-on the 3-in-1 boards keep their EDID.
                           if (powerOn && board.GetBoardType() == kBoard3In1) {
                               return;
                           }
                           const tagSVibVideoEDID edid = source.getVideoEDID();
                           const auto kind =
                               static_cast<uint8_t>(CSubBoardSimulator::getVideoEdidType(port.GetPortType()));
                           tagSA2FCmdDeal cmd = inputPortCmd(board, port, A2FCmd_InputVideoEDID, 24 + kEdidBytes);
                           cmd.payload[18] = port.GetPortIdxToFPGA();
                           putU16(&cmd.payload[22], kEdidBytes);
                           CalEDID(board.GetBoardType(), port.GetPortType(), port.GetPortIdxToFPGA(), kind, &edid,
                                   &cmd.payload[24]);
                           sendSFrameWrapper(cmd, "setInputVideoEDID");
                       });
}

void CArmToFpgaFrame::setOutputVideoTiming(uint8_t group)
{
    tagSOGEDID edid;
    if (!groupEdid(group, edid)) {
        return;
    }
    for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
        auto board = std::dynamic_pointer_cast<COutputBoardSimulator>(model()->getSubBoardSimulator(0xFFFF, type, 1));
        const COutputPortSimulator* port = board != nullptr ? board->getOutputPortSimulators(0) : nullptr;
        if (port == nullptr) {
            continue;
        }
        tagSBlankTiming timing;
        CalVideoTiming(type, port->GetPortType(), 0, 1, &edid, &timing);
        tagSA2FCmdDeal cmd = newCmd(0xFFFF, type, 0, A2FCmd_OutputVideoTiming, 46);
        cmd.payload[18] = 0xFF;
        putU16(&cmd.payload[24], static_cast<uint16_t>(timing.pixelClock / 10000));
        putU16(&cmd.payload[26], timing.hActive);
        putU16(&cmd.payload[28], timing.hBlank);
        putU16(&cmd.payload[30], timing.vActive);
        putU16(&cmd.payload[32], timing.vBlank);
        putU16(&cmd.payload[34], timing.hFrontPorch);
        putU16(&cmd.payload[36], timing.hSync);
        putU16(&cmd.payload[38], timing.vFrontPorch);
        putU16(&cmd.payload[40], timing.vSync);
        sendSFrameWrapper(cmd, "setOutputVideoTiming");
    }
}

void CArmToFpgaFrame::setPLLConfig(uint8_t group)
{
    tagSOGEDID edid;
    if (!groupEdid(group, edid)) {
        return;
    }
    const auto boards = model()->getOutputBoardSimulators(1);
    const COutputPortSimulator* port = boards.empty() ? nullptr : boards.front()->getOutputPortSimulators(0);
    if (port == nullptr) {
        return;
    }
    tagSBlankTiming timing;
    CalVideoTiming(boards.front()->GetBoardType(), port->GetPortType(), 0, 1, &edid, &timing);
    for (uint8_t output = 0; output < 2; ++output) {
        tagSA2FCmdDeal cmd = newCmd(0, 0, 0, A2FCmd_PLLConfig, 26 + kClockBlockBytes);
        cmd.payload[18] = 1;
        cmd.payload[19] = output;
        putU16(&cmd.payload[24], kClockBlockBytes);
        // A failed search leaves the register template, which is sent as it is.
        GetSi5338Register(&cmd.payload[26], output, timing.pixelClock);
        sendSFrameWrapper(cmd, "setPLLConfig");
    }
}

void CArmToFpgaFrame::setOutputportBackup(uint8_t group)
{
    const auto& groups = CDeviceSimulator::m_helper.m_outputGroups;
    if (group >= groups.size() || groups[group] == nullptr) {
        return;
    }
    const COutputGroup& og = *groups[group];
    struct SRecord {
        uint16_t slot = 0;
        uint8_t boardType = 0;
        uint8_t boardIdx = 0; // kept, not sent
        uint8_t portCount = 0;
        std::array<tagSOGOutputPortBackUp, kBackupEntries> entries{};
    };
    std::array<SRecord, kBackupBoards> records{};
    size_t highest = 0;
    for (uint8_t i = 0; i < og.GetOutputPortCnt(); ++i) {
        tagSVideoPortIdx where;
        tagSOGOutputPortBackUp backup;
        if (og.GetOutputPortIdx(i, where) == 0 || og.GetOGOutputPortBackUp(i, backup) == 0 ||
            where.videoIdx >= kBackupEntries) {
            continue;
        }
        auto board = model()->getOutputBoardSimulator(where.slot, where.boardType, 1);
        if (board == nullptr || board->getBoardSetIdx() >= kBackupBoards) {
            continue;
        }
        const uint8_t idx = board->getBoardSetIdx();
        SRecord& record = records[idx];
        record.slot = where.slot;
        record.boardType = where.boardType;
        record.boardIdx = where.boardIdx;
        record.portCount = board->getOutputPortSimulatorCnt();
        record.entries[where.videoIdx] = backup;
        highest = std::max<size_t>(highest, idx);
    }
    for (size_t idx = 0; idx <= highest; ++idx) {
        const SRecord& record = records[idx];
        auto board = model()->getOutputBoardSimulator(record.slot, record.boardType, 1);
        if (board == nullptr) {
            spdlog::warn("cant find OutputBoard:slot {} type {}", record.slot, record.boardType);
            continue;
        }
        const uint8_t n = record.portCount;
        tagSA2FCmdDeal cmd = newCmd(board->GetSlotToFPGA(), record.boardType, 0, A2FCmd_OutputPortBackup,
                                    static_cast<uint16_t>(22 + 4 * n));
        cmd.payload[20] = n;
        for (size_t j = 0; j < std::min<size_t>(n, kBackupEntries); ++j) {
            cmd.payload[22 + 4 * j] = record.entries[j].flag;
            cmd.payload[23 + 4 * j] = record.entries[j].fromVideoIdx;
        }
        sendSFrameWrapper(cmd, "setOutputportBackup");
    }
}
