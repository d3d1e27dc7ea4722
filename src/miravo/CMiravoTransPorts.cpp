#include <algorithm>
#include <string>
#include <vector>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"

namespace {
constexpr uint16_t kNoPort = 80;
constexpr uint16_t kLastFlatPort = 79;
constexpr uint32_t kMaxPortsPerBoard = 20;
// Fibre board whose net ports come in main/backup pairs: half of them count.
constexpr uint8_t kPairedFibreBoard = 135;

uint32_t blockSize(const COutputBoardSimulator* board,
                   const std::vector<std::shared_ptr<COutputBoardSimulator>>& boards)
{
    uint32_t size = 0;
    if (board != nullptr) {
        size = static_cast<uint32_t>(board->getNetportSimulators().size());
        if (board->GetBoardType() == kPairedFibreBoard) {
            size /= 2;
        }
    } else {
        size = CDeviceSimulator::m_helper.getOutputPortCntInfo()[5];
        if (!boards.empty() && boards.front()->GetBoardType() == kPairedFibreBoard) {
            size /= 2;
        }
    }
    return std::min(size, kMaxPortsPerBoard);
}
}  // namespace

uint16_t CMiravoTrans::TransPortIdx(uint16_t flatPort)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::shared_ptr<const CBackBoardSimulator> back = model->getBackBoardSimulator(1);
    if (back == nullptr) {
        return flatPort;
    }
    const tagSBoardCntAndSlot slots = back->getBoardCntAndSlot();
    if (flatPort > kLastFlatPort || flatPort >= kMaxPortsPerBoard * slots.outputBoardCnt) {
        return flatPort;
    }
    if (slots.outputBoardCnt == 0) {
        return kNoPort;
    }
    const auto boards = model->getOutputBoardSimulators(1);
    uint32_t first = 0;
    for (uint32_t n = 0; n < slots.outputBoardCnt; ++n) {
        const uint32_t slot = slots.outputSlotStart + n;
        const COutputBoardSimulator* inSlot = nullptr;
        for (const auto& board : boards) {
            if (board->GetSlot() == slot) {
                inSlot = board.get();
                break;
            }
        }
        const uint32_t end = first + blockSize(inSlot, boards);
        if (flatPort < end) {
            if (inSlot == nullptr) {
                return kNoPort;
            }
            for (const COutputPortSimulator* port : inSlot->getNetportSimulators()) {
                if (port != nullptr && port->GetPortIdxToFPGA() == flatPort - first) {
                    return port->GetPortIdx();
                }
            }
            return kNoPort;
        }
        first = end;
    }
    return kNoPort;
}

void CMiravoTrans::SetRcvsPQGain(const int& /*unused*/, const int& useStored)
{
    CArmToFpgaFrame::recordLeastFormCall("SetRcvsPQGain", {std::to_string(useStored)});
}

void CMiravoTrans::DealAllNetportRcvColorInfo(int bright, int colourSpace)
{
    CArmToFpgaFrame::recordLeastFormCall("DealAllNetportRcvColorInfo", {std::to_string(bright), std::to_string(colourSpace)});
}

void CMiravoTrans::setScreenLxy()
{
    CArmToFpgaFrame::recordLeastFormCall("setScreenLxy", {});
}

void CMiravoTrans::setOGCustomTargetColorSpace()
{
    CArmToFpgaFrame::recordLeastFormCall("setOGCustomTargetColorSpace", {});
}
