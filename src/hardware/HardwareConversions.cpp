/*
 * Translates codes, wildcards and port numbers between the hardware model and the application. The
 * small functions depend on their arguments alone and have a fallback result for values they do
 * not list. TransPortIdx and TransFlatPortIdx read the current state of CDeviceSimulator: both
 * walk the output slots in ascending order and add up each slot's share of net ports, one to
 * number a given port, the other to find the port behind a number. An empty slot is counted too,
 * so pulling a board does not close the gap in front of later boards.
 */
#include "hardware/HardwareConversions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "hardware/CDeviceSimulator.h"

namespace {
// Output board whose fibres and net ports have fixed backups: half of its
// net ports count.
constexpr uint8_t kBackupFibreBoard = 135;
// Net ports counted per output board before a device port id is taken as is.
constexpr uint32_t kNetportsPerBoard = 20;
// One above kLastFlatPort, so TransFlatPortIdx hands this marker back unchanged when it is given
// it.
constexpr uint16_t kNoPort = 80;
constexpr uint16_t kLastFlatPort = 79;

// Size of the board's net-port list, counted without building it.
uint32_t netportCount(const COutputBoardSimulator& board)
{
    uint32_t count = 0;
    for (const COutputPortSimulator* port : board.getOutputPortSimulators()) {
        // A port that reports 0 still counts as one: ports reporting 0, 0 and 8 give 1 + 1 + 8 =
        // 10.
        const uint32_t next = port->getOutputPortSimulatorCnt();
        count += next > 0 ? next : 1;
    }
    return count;
}

// How many flat numbers a slot takes up in TransFlatPortIdx, at most 20. For an empty slot (null
// board) the helper's port count stands in, halved when the first board in the list is of the
// backup type. A backup board with 20 net ports gives 10.
uint32_t blockSize(const COutputBoardSimulator* board,
                   const std::vector<std::shared_ptr<COutputBoardSimulator>>& boards)
{
    uint32_t size = 0;
    if (board != nullptr) {
        size = static_cast<uint32_t>(board->getNetportSimulators().size());
        if (board->GetBoardType() == kBackupFibreBoard) {
            size /= 2;
        }
    } else {
        size = CDeviceSimulator::m_helper.getOutputPortCntInfo()[5];
        if (!boards.empty() && boards.front()->GetBoardType() == kBackupFibreBoard) {
            size /= 2;
        }
    }
    return std::min(size, kNetportsPerBoard);
}
}  // namespace

int TransSignalType(uint8_t portType)
{
    switch (portType) {
    case 17:
    case 32:
    case 35:
        return 1;
    case 33:
        return 2;
    case 36:
        return 3;
    default:
        return 0;
    }
}

SSignalMask signalMaskOf(const CInputBoardSimulator& board, const CInputPortSimulator& port)
{
    SSignalMask mask;
    mask.slotNum = board.GetSlot();
    mask.boardType = board.GetBoardType();
    mask.sameBoardIndex = 0;
    mask.sourceIndex = port.GetPortIdx();
    mask.eSignalType = TransSignalType(port.GetPortType());
    return mask;
}

// Also names types 16, 18 and 34, which TransSignalType folds into 0; an unlisted type gives a
// text too, not an empty string.
std::string TransSignalTypeToString(const tagEVideoPortType& type)
{
    switch (type) {
    case 16:
        return "DVI";
    case 17:
    case 32:
    case 35:
        return "HDMI";
    case 18:
    case 34:
        return "SDI";
    case 33:
        return "DP";
    case 36:
        return "ST2110";
    default:
        return "ErrorType";
    }
}

uint32_t TransShutterPosition(const int32_t& position)
{
    static const std::map<int32_t, uint32_t> kCodes{{0, 1}, {1, 0}};
    // An unknown position gives the same code as position 1, so the result cannot tell the two
    // apart.
    const auto it = kCodes.find(position);
    return it != kCodes.end() ? it->second : 0;
}

bool TransThermalRemoval(const int32_t& source) { return source == 1; }

void TransParamToSdkNeed(uint16_t port, uint16_t card, int& portOut, int& cardOut)
{
    // The port wildcard covers the card as well: port 0xFFFF with card 3 still gives -1 and -1.
    if (port == 0xFFFF) {
        portOut = -1;
        cardOut = -1;
        return;
    }
    portOut = port;
    cardOut = card == 0xFFFF ? -1 : card;
}

uint32_t TransSFPSelected(const uint8_t& selected)
{
    return selected <= 1 ? selected + 1U : 0U;
}

uint16_t TransPortIdx(uint16_t portId)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::shared_ptr<const CBackBoardSimulator> back = model->getBackBoardSimulator(1);
    if (back == nullptr) {
        return portId;
    }
    const tagSBoardCntAndSlot slots = back->getBoardCntAndSlot();
    // With two output boards the limit is 40: id 39 is translated, id 40 comes back as it is. With
    // no output board every id does.
    if (static_cast<uint32_t>(slots.outputBoardCnt) * kNetportsPerBoard <= portId) {
        return portId;
    }
    const auto low = static_cast<uint8_t>(portId & 0xFF);
    std::shared_ptr<const COutputBoardSimulator> owner = model->getOutputBoardSimulator(low, 1);
    std::shared_ptr<const COutputPortSimulator> port = model->getOutputPortSimulator(low, 1);
    if (owner == nullptr || port == nullptr) {
        return kNoPort;
    }
    const auto boards = model->getOutputBoardSimulators(1);
    uint32_t sum = 0;
    // Sums the slots in front of the owner's only; the owner's own share comes from the port's
    // index at the end.
    for (uint32_t slot = slots.outputSlotStart; slot < slots.outputSlotEnd && slot < owner->GetSlot(); ++slot) {
        const COutputBoardSimulator* inSlot = nullptr;
        for (const auto& board : boards) {
            if (board != nullptr && board->GetSlot() == slot) {
                inSlot = board.get();
                break;
            }
        }
        if (inSlot != nullptr) {
            uint32_t count = netportCount(*inSlot);
            sum += inSlot->GetBoardType() == kBackupFibreBoard ? count / 2 : count;
        } else {
            uint32_t count = CDeviceSimulator::m_helper.getOutputPortCntInfo()[5];
            const bool halved = !boards.empty() && boards.front() != nullptr &&
                                boards.front()->GetBoardType() == kBackupFibreBoard;
            sum += halved ? count / 2 : count;
        }
    }
    // With 16 net ports in each of two earlier slots, index 3 on the third board gives 16 + 16 + 3
    // = 35.
    return static_cast<uint16_t>(sum + port->GetPortIdxToFPGA());
}

uint16_t TransFlatPortIdx(uint16_t flatPort)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::shared_ptr<const CBackBoardSimulator> back = model->getBackBoardSimulator(1);
    if (back == nullptr) {
        return flatPort;
    }
    const tagSBoardCntAndSlot slots = back->getBoardCntAndSlot();
    if (flatPort > kLastFlatPort || flatPort >= kNetportsPerBoard * slots.outputBoardCnt) {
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
        // The first block that ends past the number holds it. With blocks of 16, number 20 skips 0
        // to 15 and lands in 16 to 31, as index 4 of the second board.
        if (flatPort < end) {
            // The number falls in the share of an empty slot, so no port can answer to it.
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
    // The blocks together may hold fewer numbers than 20 a board; what lies past the last one ends
    // here.
    return kNoPort;
}
