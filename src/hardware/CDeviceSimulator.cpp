#include "hardware/CDeviceSimulator.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/CenterManager.h"
#include "core/ThreadManager.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CInputBoardVariants.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/miravoToHost.h"

CDeviceSimulatorHelper CDeviceSimulator::m_helper;
CDeviceSimulator* CDeviceSimulator::m_pInstance = nullptr;
std::mutex CDeviceSimulator::m_mutex;
// Defined last of the statics here, so destroyed first: the model goes
// before the companion it may use.
CDeviceSimulator::CGarbo CDeviceSimulator::garbo;

CDeviceSimulator::CGarbo::~CGarbo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

CDeviceSimulator* CDeviceSimulator::getInstance()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new CDeviceSimulator();
    }
    return m_pInstance;
}

CDeviceSimulator::CDeviceSimulator()
{
    // No getInstance here: the creation mutex is held.
    auto front = std::make_unique<CFrontPanelSimulator>(248, 248, EBoardSet_FrontBoard, 0);
    m_frontPanel = front.get();
    m_boards.push_back(std::move(front));
    auto main = std::make_unique<CMainBoardSimulator>(240, 240, 0, EBoardSet_MainBoard);
    m_mainBoard = main.get();
    m_boards.push_back(std::move(main));
}

CDeviceSimulator::~CDeviceSimulator()
{
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    m_frontPanel = nullptr;
    m_mainBoard = nullptr;
    m_backBoard = nullptr;
    m_boards.clear();
    m_removedBoards.clear();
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
    CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
    CActivePushToHostThread* push = threads != nullptr ? threads->getActivePushToHostThread() : nullptr;
    if (push == nullptr) {
        return;
    }
    SPushToHostFrame note = miravoToHost::getPrcConnectInfo(connected);
    if (!noPush) {
        push->setPushParams(note);
    }
    CArmToFpgaFrame::WhenOtherSoftWareConnect(!connected);
}

tagSFrameRoute tagSFrameRoute::of(const _stFrameWrapper& frame)
{
    tagSFrameRoute route;
    route.fd = frame.fd;
    std::memcpy(route.peer, frame.peer, sizeof(route.peer));
    route.channelType = frame.channelType;
    return route;
}

void tagSFrameRoute::applyTo(_stFrameWrapper& frame) const
{
    frame.fd = fd;
    std::memcpy(frame.peer, peer, sizeof(peer));
    frame.channelType = channelType;
}

void CDeviceSimulatorHelper::setTransparentRcvRoute(const tagSFrameRoute& route)
{
    std::lock_guard<std::mutex> lock(m_routeMutex);
    m_transparentRcvRoute = route;
}

tagSFrameRoute CDeviceSimulatorHelper::getTransparentRcvRoute() const
{
    std::lock_guard<std::mutex> lock(m_routeMutex);
    return m_transparentRcvRoute;
}

uint32_t CDeviceSimulatorHelper::JudgeAndDealBoardPlug(uint16_t slot, uint8_t boardType, tagEBoardSET boardSet,
                                                       uint8_t present)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    bool pluggedIn = false;
    bool takenOut = false;
    const auto slot8 = static_cast<uint8_t>(slot & 0xFF);
    if (present != 0) {
        CBaseBoard* board = model->getSubBoardSimulator(slot8, boardType, 0);
        if (board != nullptr) {
            if (board->isBoardValid()) {
                return 0;
            }
            board->SetBoardKey(board->GetSlot(), board->GetBoardType(), board->getBoardSet(), 1);
        } else {
            model->DeleteSubBoardSimulator(slot8, boardType);
            model->createSubBoardSimulator(slot8, boardType, boardSet, 1);
        }
        pluggedIn = true;
    } else {
        CBaseBoard* board = model->getSubBoardSimulator(slot8, 0xFF, 1);
        if (board == nullptr) {
            return 0;
        }
        board->SetBoardKey(board->GetSlot(), board->GetBoardType(), boardSet, 0);
        takenOut = true;
    }
    tagSBoardHotPlug plug;
    if (boardSet == EBoardSet_VideoInputBoard) {
        plug.inputBoardChanged = 1;
        plug.inputBoardPlugIn = pluggedIn ? 1 : 0;
        plug.inputBoardPlugOut = takenOut ? 1 : 0;
    } else if (boardSet == EBoardSet_VideoOutputBoard && pluggedIn) {
        plug.outputBoardPlugIn = 1;
    }
    return plug.value();
}

namespace {
constexpr uint16_t kAnySlot = 0xFFFF;
constexpr uint8_t kAnyType = 0xFF;

bool passes(const CBaseBoard& board, int filter)
{
    return filter == 0 || board.isBoardValid();
}
}  // namespace

CFrontPanelSimulator* CDeviceSimulator::getFrontPanelSimulator(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    if (m_frontPanel == nullptr || (filter == 1 && !m_frontPanel->isBoardValid())) {
        return nullptr;
    }
    return m_frontPanel;
}

CMainBoardSimulator* CDeviceSimulator::getMainBoardSimulator(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    if (m_mainBoard == nullptr || (filter == 1 && !m_mainBoard->isBoardValid())) {
        return nullptr;
    }
    return m_mainBoard;
}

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

std::vector<CBaseBoard*> CDeviceSimulator::getSubBoardSimulatorByBoardType(uint8_t boardType, int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<CBaseBoard*> out;
    for (const auto& board : m_boards) {
        if (passes(*board, filter) && (boardType == kAnyType || board->GetBoardType() == boardType)) {
            out.push_back(board.get());
        }
    }
    return out;
}

std::vector<CInputBoardSimulator*> CDeviceSimulator::getInputBoardSimulators(uint16_t slot, uint8_t boardType,
                                                                             int filter) const
{
    if (slot == kAnySlot) {
        return getInputBoardSimulators(filter);
    }
    CInputBoardSimulator* board = getInputBoardSimulator(slot, boardType, filter);
    return board != nullptr ? std::vector<CInputBoardSimulator*>{board} : std::vector<CInputBoardSimulator*>{};
}

std::vector<COutputBoardSimulator*> CDeviceSimulator::getOutputBoardSimulators(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<COutputBoardSimulator*> out;
    for (const auto& board : m_boards) {
        auto* output = dynamic_cast<COutputBoardSimulator*>(board.get());
        if (output != nullptr && output->getBoardSet() == EBoardSet_VideoOutputBoard && passes(*output, filter)) {
            out.push_back(output);
        }
    }
    return out;
}

std::vector<COutputBoardSimulator*> CDeviceSimulator::getOutputBoardSimulators(uint16_t slot, uint8_t boardType,
                                                                               int filter) const
{
    if (slot == kAnySlot) {
        return getOutputBoardSimulators(filter);
    }
    COutputBoardSimulator* board = getOutputBoardSimulator(slot, boardType, filter);
    return board != nullptr ? std::vector<COutputBoardSimulator*>{board} : std::vector<COutputBoardSimulator*>{};
}

COutputBoardSimulator* CDeviceSimulator::getOutputBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const
{
    for (COutputBoardSimulator* board : getOutputBoardSimulators(filter)) {
        if (board->GetSlot() == slot && (boardType == kAnyType || board->GetBoardType() == boardType)) {
            return board;
        }
    }
    return nullptr;
}

COutputPortSimulator* CDeviceSimulator::getOutputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx,
                                                               int filter) const
{
    auto* board = dynamic_cast<COutputBoardSimulator*>(getSubBoardSimulator(slot, boardType, filter));
    return board != nullptr ? board->getOutputPortSimulator(portIdx) : nullptr;
}

COutputPortSimulator* CDeviceSimulator::findOutputPort(uint8_t portIdx, int filter,
                                                       COutputBoardSimulator** found) const
{
    for (COutputBoardSimulator* board : getOutputBoardSimulators(filter)) {
        COutputPortSimulator* hit = nullptr;
        if (board->isWithNextLevelPort()) {
            for (COutputPortSimulator* port : board->getOutputPortSimulators()) {
                hit = port->getOutputPortSimulator(portIdx);
                if (hit != nullptr) {
                    break;
                }
            }
        } else {
            hit = board->getOutputPortSimulator(portIdx);
        }
        if (hit != nullptr) {
            if (found != nullptr) {
                *found = board;
            }
            return hit;
        }
    }
    return nullptr;
}

COutputPortSimulator* CDeviceSimulator::getOutputPortSimulator(uint8_t portIdx, int filter) const
{
    return findOutputPort(portIdx, filter, nullptr);
}

COutputBoardSimulator* CDeviceSimulator::getOutputBoardSimulator(uint8_t portIdx, int filter) const
{
    COutputBoardSimulator* board = nullptr;
    findOutputPort(portIdx, filter, &board);
    return board;
}

CBaseBoard* CDeviceSimulator::createSubBoardSimulator(uint8_t slot, uint8_t boardType, tagEBoardSET boardSet,
                                                      uint8_t present)
{
    std::unique_ptr<CBaseBoard> board;
    switch (boardSet) {
    case EBoardSet_BackBoard:
        board = std::make_unique<CBackBoardSimulator>(slot, boardType, boardSet, present);
        break;
    case EBoardSet_VideoInputBoard:
        switch (boardType) {
        case 96:
            board = std::make_unique<CInputBoard3In1Simulator>(slot, boardType, boardSet, present);
            break;
        case 48:
            board = std::make_unique<CInputBoard6SEL4Simulator>(slot, boardType, boardSet, present);
            break;
        case 45:
            board = std::make_unique<CInputBoardST2110Simulator>(slot, boardType, boardSet, present);
            break;
        case 46:
        case 47:
            board = std::make_unique<CInputBoardHdmi2p0x4ITESimulator>(slot, boardType, boardSet, present);
            break;
        default:
            board = std::make_unique<CInputBoardSimulator>(slot, boardType, boardSet, present);
            break;
        }
        break;
    case EBoardSet_VideoOutputBoard:
        board = std::make_unique<COutputBoardSimulator>(slot, boardType, boardSet, present);
        break;
    case EBoardSet_PreviewOutBoard:
        board = std::make_unique<CPreviewOutBoardSimulator>(slot, boardType, boardSet, present);
        break;
    default:
        return nullptr;
    }
    CBaseBoard* created = board.get();
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    if (boardSet == EBoardSet_BackBoard) {
        m_backBoard = static_cast<CBackBoardSimulator*>(created);
    }
    m_boards.push_back(std::move(board));
    return created;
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
    const CBaseBoard* board = it->get();
    if (board == m_backBoard) {
        m_backBoard = nullptr;
    }
    if (board == m_frontPanel) {
        m_frontPanel = nullptr;
    }
    if (board == m_mainBoard) {
        m_mainBoard = nullptr;
    }
    m_removedBoards.push_back(std::move(*it));
    m_boards.erase(it);
    return 1;
}

void CDeviceSimulator::updateSubBoardSimulator(const tagSBoardInfo* info, tagSBoardHotPlug& plug)
{
    assert(info != nullptr && "info != nullptr");
    if (info == nullptr) {
        return;
    }
    if (info->size() < kBoardInfoMinSize) {
        spdlog::warn("{} board record of {} bytes (length {}) is too short, ignored", m_className, info->size(),
                     info->length());
        return;
    }
    const uint16_t slot = static_cast<uint16_t>(info->slot() & 0xFF);
    const uint8_t type = info->boardType();
    // 0xFF is the lookups' "any type": a present board of that type would be
    // taken for whatever board sits in the slot.
    if (type == 0xFF && info->present()) {
        spdlog::warn("{} board record slot {} has board type 0xff, ignored", m_className, slot);
        return;
    }
    std::lock_guard<std::mutex> serial(m_updateMutex);
    const tagEBoardSET set = CSubBoardSimulator::getBoardSetFromBoardType(type);
    const uint32_t result = m_helper.JudgeAndDealBoardPlug(slot, type, set, info->present() ? 1 : 0);
    // A frame's summary keeps every record's change, so an earlier plug-out survives.
    plug = tagSBoardHotPlug::fromValue(plug.value() | result);
    if (!info->present()) {
        return;
    }
    auto* board = dynamic_cast<CSubBoardSimulator*>(getSubBoardSimulator(slot, type, 1));
    if (board != nullptr && board->GetBoardType() == type) {
        board->update(info);
    }
}

nlohmann::json CDeviceSimulator::toJson() const
{
    nlohmann::json out;
    const CFrontPanelSimulator* front = getFrontPanelSimulator(0);
    out["front_panel"] = front != nullptr ? front->toJson() : nlohmann::json();
    nlohmann::json boards = nlohmann::json::array();
    for (const CBaseBoard* board : getSubBoardSimulators(0)) {
        nlohmann::json value = board->toJson();
        if (value.is_null()) {
            spdlog::info("SubBoard {} Json Empty", board->name());
        }
        boards.push_back(value);
    }
    out["sub_boards"] = boards;
    return out;
}
