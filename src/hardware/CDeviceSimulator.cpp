#include "hardware/CDeviceSimulator.h"

#include <algorithm>
#include <mutex>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"

CDeviceSimulatorHelper CDeviceSimulator::m_helper;

namespace {
std::mutex g_simulatorMutex;
}

CDeviceSimulator* CDeviceSimulator::getInstance()
{
    static CDeviceSimulator* instance = nullptr;
    std::lock_guard<std::mutex> lock(g_simulatorMutex);
    if (instance == nullptr) {
        instance = new CDeviceSimulator();
    }
    return instance;
}

void CDeviceSimulatorHelper::isOtherSoftWareConnect(bool connected, bool noPush)
{
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    if (device == nullptr) {
        spdlog::info("isOtherSoftWareConnect pDeviceBase = NULL");
        return;
    }
    spdlog::info("other software connect changed, miravo exit:{}", connected);
    device->SetExistOtherSoftwareConnect(connected);
    // The processor-connection notification and the FPGA side follow once
    // their builders exist.
    (void)noPush;
}

tagSBoardCntAndSlot CDeviceSimulatorHelper::getBoardCntAndSlot() const
{
    const CBackBoardSimulator* back = CDeviceSimulator::getInstance()->getBackBoardSimulator(1);
    return back != nullptr ? back->getBoardCntAndSlot() : tagSBoardCntAndSlot{};
}

namespace {
constexpr uint16_t kAnySlot = 0xFFFF;
constexpr uint8_t kAnyType = 0xFF;

bool passes(const CBaseBoard& board, int filter)
{
    return filter == 0 || board.isBoardValid();
}
}  // namespace

CBackBoardSimulator* CDeviceSimulator::getBackBoardSimulator(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    if (m_backBoard == nullptr || (filter == 1 && !m_backBoard->isBoardValid())) {
        return nullptr;
    }
    return m_backBoard;
}

std::vector<CBaseBoard*> CDeviceSimulator::getSubBoardSimulators(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<CBaseBoard*> out;
    for (const auto& board : m_boards) {
        if (passes(*board, filter)) {
            out.push_back(board.get());
        }
    }
    return out;
}

CBaseBoard* CDeviceSimulator::findBoard(uint16_t slot, uint8_t boardType, int filter) const
{
    for (const auto& board : m_boards) {
        if (!passes(*board, filter)) {
            continue;
        }
        bool slotMatch = board->GetSlot() == slot;
        bool typeMatch = board->GetBoardType() == boardType;
        if ((slotMatch && typeMatch) || (slot == kAnySlot && typeMatch) || (boardType == kAnyType && slotMatch)) {
            return board.get();
        }
    }
    return nullptr;
}

CBaseBoard* CDeviceSimulator::getSubBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    return findBoard(slot, boardType, filter);
}

std::vector<CInputBoardSimulator*> CDeviceSimulator::getInputBoardSimulators(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<CInputBoardSimulator*> out;
    for (const auto& board : m_boards) {
        auto* input = dynamic_cast<CInputBoardSimulator*>(board.get());
        if (input != nullptr && input->getBoardSet() == EBoardSet_VideoInputBoard && passes(*input, filter)) {
            out.push_back(input);
        }
    }
    return out;
}

CInputBoardSimulator* CDeviceSimulator::getInputBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const
{
    for (CInputBoardSimulator* board : getInputBoardSimulators(filter)) {
        if (board->GetSlot() == slot && (boardType == kAnyType || board->GetBoardType() == boardType)) {
            return board;
        }
    }
    return nullptr;
}

CInputPortSimulator* CDeviceSimulator::getInputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx,
                                                             int filter) const
{
    auto* board = dynamic_cast<CInputBoardSimulator*>(getSubBoardSimulator(slot, boardType, filter));
    if (board == nullptr) {
        return nullptr;
    }
    return board->getInputPortSimulator(portIdx);
}

CBaseBoard* CDeviceSimulator::createSubBoardSimulator(uint8_t slot, uint8_t boardType, tagEBoardSET boardSet,
                                                      uint8_t present)
{
    std::unique_ptr<CBaseBoard> board;
    CBackBoardSimulator* back = nullptr;
    switch (boardSet) {
    case EBoardSet_BackBoard: {
        auto created = std::make_unique<CBackBoardSimulator>(slot, boardType, boardSet, present);
        back = created.get();
        board = std::move(created);
        break;
    }
    case EBoardSet_VideoInputBoard:
        board = std::make_unique<CInputBoardSimulator>(slot, boardType, boardSet, present);
        break;
    default:
        // Output and preview-output boards have no model of their own yet.
        return nullptr;
    }
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    if (back != nullptr) {
        m_backBoard = back;
    }
    m_boards.push_back(std::move(board));
    return m_boards.back().get();
}

int CDeviceSimulator::DeleteSubBoardSimulator(uint8_t slot, uint8_t boardType)
{
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    auto it = std::find_if(m_boards.begin(), m_boards.end(), [&](const std::unique_ptr<CBaseBoard>& board) {
        return board->GetSlot() == slot && board->GetBoardType() != boardType;
    });
    if (it == m_boards.end()) {
        return 0;
    }
    if (it->get() == m_backBoard) {
        m_backBoard = nullptr;
    }
    m_removedBoards.push_back(std::move(*it));
    m_boards.erase(it);
    return 1;
}
