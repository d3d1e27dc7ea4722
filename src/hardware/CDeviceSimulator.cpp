/*
 * Builds the process-wide model of the simulated chassis and keeps its boards current from
 * board-information records. A record enters through updateSubBoardSimulator, which lets the
 * static helper decide whether the board is new, back again, unchanged or gone, and then passes
 * the record to the board itself. The lookups copy shared pointers out of one list under a reader
 * lock, so callers work on boards without holding it. Creation, record handling and the list each
 * have their own mutex, taken in that kind of nesting: records first, then the list for short
 * steps.
 */
#include "hardware/CDeviceSimulator.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "hardware/HardwareHooks.h"

CDeviceSimulatorHelper CDeviceSimulator::m_helper;
// Read and written only under m_mutex; null until the first getInstance call.
CDeviceSimulator* CDeviceSimulator::m_pInstance = nullptr;
std::mutex CDeviceSimulator::m_mutex;
// Defined last of the statics here, so destroyed first: the model goes
// before the companion it may use.
CDeviceSimulator::CGarbo CDeviceSimulator::garbo;

// The delete runs with the creation mutex held, and std::mutex is not recursive, so nothing
// reached from the model's destructor may call getInstance.
CDeviceSimulator::CGarbo::~CGarbo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

// Creates the model on first use. The mutex is held through the whole creation, so a second thread
// waits until both the model and the link exist.
CDeviceSimulator* CDeviceSimulator::getInstance()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new CDeviceSimulator();
        // The simulated FPGAs and receiving cards answer on the desktop link.
        CFpgaLinkSimulator::getInstance();
    }
    // The caller gets a plain pointer and does not own it; the static garbo deletes the model at
    // exit.
    return m_pInstance;
}

CDeviceSimulator::CDeviceSimulator()
{
    // No getInstance here: the creation mutex is held.
    m_frontPanel = std::make_shared<CFrontPanelSimulator>(248, 248, EBoardSet_FrontBoard, 0);
    // The two fixed boards are in the list as well as in their own members, so the general lookups
    // find them too. The front panel comes first, the main board second.
    m_boards.push_back(m_frontPanel);
    // The board set is the last argument here, but the third one for the front panel.
    m_mainBoard = std::make_shared<CMainBoardSimulator>(240, 240, 0, EBoardSet_MainBoard);
    m_boards.push_back(m_mainBoard);
}

CDeviceSimulator::~CDeviceSimulator()
{
    // Boards still held elsewhere outlive the model; the rest go here, after the lock.
    std::vector<std::shared_ptr<CBaseBoard>> boards;
    // The resets below only drop extra references, since the list still holds these boards. The
    // swap then moves the list into the local vector, which is declared before the lock and
    // therefore destroyed after it is released.
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    m_frontPanel.reset();
    m_mainBoard.reset();
    m_backBoard.reset();
    boards.swap(m_boards);
}

// The steps depend on each other: without a current device nobody is notified, and when
// connectNotice returns false the last hook is not called either.
void CDeviceSimulatorHelper::isOtherSoftWareConnect(bool connected, bool noPush)
{
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        spdlog::info("isOtherSoftWareConnect pDeviceBase = NULL");
        return;
    }
    spdlog::info("other software connect changed, miravo exit:{}", connected);
    device->SetExistOtherSoftwareConnect(connected);
    if (!hardware_hooks::connectNotice(connected, noPush)) {
        return;
    }
    // This hook takes the opposite sense: connected = true reaches it as false.
    hardware_hooks::whenOtherSoftwareConnect(!connected);
}

// Keeps only the three routing fields, so a request's route can be stored without holding on to
// its frame.
tagSFrameRoute tagSFrameRoute::of(const _stFrameWrapper& frame)
{
    tagSFrameRoute route;
    route.fd = frame.fd;
    std::memcpy(route.peer, frame.peer, sizeof(route.peer));
    route.channelType = frame.channelType;
    return route;
}

// Overwrites only the three routing fields; the rest of the frame stays as the caller filled it.
void tagSFrameRoute::applyTo(_stFrameWrapper& frame) const
{
    frame.fd = fd;
    std::memcpy(frame.peer, peer, sizeof(peer));
    frame.channelType = channelType;
}

// The route is 28 bytes and cannot be replaced in one machine step. The mutex keeps a reader from
// seeing the descriptor of one request with the peer of another.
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

// Compares one record with the model and returns what changed; 0 means no input or output flag was
// raised. It takes the board lock separately for each lookup, delete and create, so the whole
// sequence is not atomic by itself; updateSubBoardSimulator serialises it for records.
uint32_t CDeviceSimulatorHelper::JudgeAndDealBoardPlug(uint16_t slot, uint8_t boardType, tagEBoardSET boardSet,
                                                       uint8_t present)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    bool pluggedIn = false;
    bool takenOut = false;
    // Only the low byte counts, so 0x0103 addresses slot 3. It also means the lookups' any-slot
    // value 0xFFFF becomes 255 and loses its wildcard meaning.
    const auto slot8 = static_cast<uint8_t>(slot & 0xFF);
    if (present != 0) {
        // Filter 0 also finds a board marked absent earlier, so a board of the same type that
        // comes back reuses its object.
        std::shared_ptr<CBaseBoard> board = model->getSubBoardSimulator(slot8, boardType, 0);
        if (board != nullptr) {
            // A board already marked present is the normal repeated report and must not count as a
            // plug-in.
            if (board->isBoardValid()) {
                return 0;
            }
            board->SetBoardKey(board->GetSlot(), board->GetBoardType(), board->getBoardSet(), 1);
        } else {
            // No board of this type is in the slot, so whatever the delete finds there is of
            // another type. It has to go before the create, which appends without looking for an
            // occupant.
            model->DeleteSubBoardSimulator(slot8, boardType);
            model->createSubBoardSimulator(slot8, boardType, boardSet, 1);
        }
        pluggedIn = true;
    } else {
        // The type is a wildcard here, as only the slot decides which board left. With filter 1 a
        // second absent report finds nothing and returns 0, so a plug-out is counted once.
        std::shared_ptr<CBaseBoard> board = model->getSubBoardSimulator(slot8, 0xFF, 1);
        if (board == nullptr) {
            return 0;
        }
        // Marks the board absent but leaves it in the list, where a later plug-in of the same type
        // picks it up again.
        board->SetBoardKey(board->GetSlot(), board->GetBoardType(), boardSet, 0);
        takenOut = true;
    }
    tagSBoardHotPlug plug;
    // Input boards report both directions. For output boards only a plug-in is reported; taking
    // one out leaves the summary at 0, as does a change in any other set.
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

// Every non-zero filter means present boards only. The three fixed-board getters test for exactly
// 1 instead, so a filter of 2 would hide an absent board here but not there.
bool passes(const CBaseBoard& board, int filter)
{
    return filter == 0 || board.isBoardValid();
}
}  // namespace

namespace {
// The board as that kind, sharing its ownership; null when it is another kind.
template <typename Board>
std::shared_ptr<Board> as(const std::shared_ptr<CBaseBoard>& board)
{
    auto* kind = dynamic_cast<Board*>(board.get());
    return kind != nullptr ? std::shared_ptr<Board>(board, kind) : nullptr;
}

// A port of a held board, sharing the board's ownership.
template <typename Port, typename Board>
std::shared_ptr<Port> portOf(const std::shared_ptr<Board>& board, Port* port)
{
    return port != nullptr ? std::shared_ptr<Port>(board, port) : nullptr;
}
}  // namespace

std::shared_ptr<CFrontPanelSimulator> CDeviceSimulator::getFrontPanelSimulator(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    if (m_frontPanel == nullptr || (filter == 1 && !m_frontPanel->isBoardValid())) {
        return nullptr;
    }
    return m_frontPanel;
}

std::shared_ptr<CMainBoardSimulator> CDeviceSimulator::getMainBoardSimulator(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    if (m_mainBoard == nullptr || (filter == 1 && !m_mainBoard->isBoardValid())) {
        return nullptr;
    }
    return m_mainBoard;
}

std::shared_ptr<CBackBoardSimulator> CDeviceSimulator::getBackBoardSimulator(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    if (m_backBoard == nullptr || (filter == 1 && !m_backBoard->isBoardValid())) {
        return nullptr;
    }
    return m_backBoard;
}

// Returns a copy of the list, so callers can walk it and call into boards after the lock is
// released, while other threads add or remove boards.
std::vector<std::shared_ptr<CBaseBoard>> CDeviceSimulator::getSubBoardSimulators(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<std::shared_ptr<CBaseBoard>> out;
    for (const auto& board : m_boards) {
        if (passes(*board, filter)) {
            out.push_back(board);
        }
    }
    return out;
}

// Takes no lock itself, so the caller must hold m_boardLock.
std::shared_ptr<CBaseBoard> CDeviceSimulator::findBoard(uint16_t slot, uint8_t boardType, int filter) const
{
    for (const auto& board : m_boards) {
        if (!passes(*board, filter)) {
            continue;
        }
        bool slotMatch = board->GetSlot() == slot;
        bool typeMatch = board->GetBoardType() == boardType;
        // Slot 3 with type 0xFF gives the first board in slot 3, and slot 0xFFFF with type 45 the
        // first board of type 45. With both wildcards neither of the last two cases applies to an
        // ordinary board, so the result is normally null.
        if ((slotMatch && typeMatch) || (slot == kAnySlot && typeMatch) || (boardType == kAnyType && slotMatch)) {
            return board;
        }
    }
    return nullptr;
}

std::shared_ptr<CBaseBoard> CDeviceSimulator::getSubBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    return findBoard(slot, boardType, filter);
}

std::vector<std::shared_ptr<CInputBoardSimulator>> CDeviceSimulator::getInputBoardSimulators(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<std::shared_ptr<CInputBoardSimulator>> out;
    for (const auto& board : m_boards) {
        auto input = as<CInputBoardSimulator>(board);
        // Both the class and the board set must match, so an object of the class that carries
        // another set is left out.
        if (input != nullptr && input->getBoardSet() == EBoardSet_VideoInputBoard && passes(*input, filter)) {
            out.push_back(std::move(input));
        }
    }
    return out;
}

// Only the type has a wildcard here; the slot is compared as given. The search runs on a copied
// list, so moving the pointer out of it leaves the model's own list intact.
std::shared_ptr<CInputBoardSimulator> CDeviceSimulator::getInputBoardSimulator(uint16_t slot, uint8_t boardType,
                                                                               int filter) const
{
    for (auto& board : getInputBoardSimulators(filter)) {
        if (board->GetSlot() == slot && (boardType == kAnyType || board->GetBoardType() == boardType)) {
            return std::move(board);
        }
    }
    return nullptr;
}

std::shared_ptr<CInputPortSimulator> CDeviceSimulator::getInputPortSimulator(uint16_t slot, uint8_t boardType,
                                                                             uint8_t portIdx, int filter) const
{
    // Goes through the general lookup, so the slot wildcard works here. The first match decides:
    // if that board is not an input board the answer is null, and later boards are not tried.
    auto board = as<CInputBoardSimulator>(getSubBoardSimulator(slot, boardType, filter));
    return board != nullptr ? portOf(board, board->getInputPortSimulator(portIdx)) : nullptr;
}

std::vector<std::shared_ptr<CBaseBoard>> CDeviceSimulator::getSubBoardSimulatorByBoardType(uint8_t boardType,
                                                                                          int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<std::shared_ptr<CBaseBoard>> out;
    for (const auto& board : m_boards) {
        if (passes(*board, filter) && (boardType == kAnyType || board->GetBoardType() == boardType)) {
            out.push_back(board);
        }
    }
    return out;
}

std::vector<std::shared_ptr<CInputBoardSimulator>> CDeviceSimulator::getInputBoardSimulators(uint16_t slot,
                                                                                             uint8_t boardType,
                                                                                             int filter) const
{
    // The any-slot value returns before the type is looked at: slot 0xFFFF with type 96 gives
    // every input board that passes the filter, not just those of type 96.
    if (slot == kAnySlot) {
        return getInputBoardSimulators(filter);
    }
    auto board = getInputBoardSimulator(slot, boardType, filter);
    return board != nullptr ? std::vector<std::shared_ptr<CInputBoardSimulator>>{std::move(board)}
                            : std::vector<std::shared_ptr<CInputBoardSimulator>>{};
}

std::vector<std::shared_ptr<COutputBoardSimulator>> CDeviceSimulator::getOutputBoardSimulators(int filter) const
{
    std::shared_lock<std::shared_mutex> lock(m_boardLock);
    std::vector<std::shared_ptr<COutputBoardSimulator>> out;
    for (const auto& board : m_boards) {
        auto output = as<COutputBoardSimulator>(board);
        if (output != nullptr && output->getBoardSet() == EBoardSet_VideoOutputBoard && passes(*output, filter)) {
            out.push_back(std::move(output));
        }
    }
    return out;
}

std::vector<std::shared_ptr<COutputBoardSimulator>> CDeviceSimulator::getOutputBoardSimulators(uint16_t slot,
                                                                                               uint8_t boardType,
                                                                                               int filter) const
{
    if (slot == kAnySlot) {
        return getOutputBoardSimulators(filter);
    }
    auto board = getOutputBoardSimulator(slot, boardType, filter);
    return board != nullptr ? std::vector<std::shared_ptr<COutputBoardSimulator>>{std::move(board)}
                            : std::vector<std::shared_ptr<COutputBoardSimulator>>{};
}

std::shared_ptr<COutputBoardSimulator> CDeviceSimulator::getOutputBoardSimulator(uint16_t slot, uint8_t boardType,
                                                                                 int filter) const
{
    for (auto& board : getOutputBoardSimulators(filter)) {
        if (board->GetSlot() == slot && (boardType == kAnyType || board->GetBoardType() == boardType)) {
            return std::move(board);
        }
    }
    return nullptr;
}

std::shared_ptr<COutputPortSimulator> CDeviceSimulator::getOutputPortSimulator(uint16_t slot, uint8_t boardType,
                                                                               uint8_t portIdx, int filter) const
{
    auto board = as<COutputBoardSimulator>(getSubBoardSimulator(slot, boardType, filter));
    return board != nullptr ? portOf(board, board->getOutputPortSimulator(portIdx)) : nullptr;
}

// Searches the output boards in list order and stops at the first port found. Boards with a next
// level of ports are searched one level down, through each of their ports; the others are asked
// directly.
std::pair<std::shared_ptr<COutputPortSimulator>, std::shared_ptr<COutputBoardSimulator>>
CDeviceSimulator::findOutputPort(uint8_t portIdx, int filter) const
{
    for (auto& board : getOutputBoardSimulators(filter)) {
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
            // The port pointer takes its share in the board's ownership before the board itself is
            // moved into the pair.
            return {portOf(board, hit), std::move(board)};
        }
    }
    return {};
}

std::shared_ptr<COutputPortSimulator> CDeviceSimulator::getOutputPortSimulator(uint8_t portIdx, int filter) const
{
    // Dropping the pair's board is fine, because the port pointer shares its ownership.
    return findOutputPort(portIdx, filter).first;
}

std::shared_ptr<COutputBoardSimulator> CDeviceSimulator::getOutputBoardSimulator(uint8_t portIdx, int filter) const
{
    return findOutputPort(portIdx, filter).second;
}

std::shared_ptr<CBaseBoard> CDeviceSimulator::createSubBoardSimulator(uint8_t slot, uint8_t boardType,
                                                                      tagEBoardSET boardSet, uint8_t present)
{
    std::shared_ptr<CBaseBoard> board;
    // The object is built before the board lock is taken, so no board constructor runs under it.
    // Input boards choose their class by type, with the plain input board for types not listed.
    switch (boardSet) {
    case EBoardSet_BackBoard:
        board = std::make_shared<CBackBoardSimulator>(slot, boardType, boardSet, present);
        break;
    case EBoardSet_VideoInputBoard:
        switch (boardType) {
        case 96:
            board = std::make_shared<CInputBoard3In1Simulator>(slot, boardType, boardSet, present);
            break;
        case 48:
            board = std::make_shared<CInputBoard6SEL4Simulator>(slot, boardType, boardSet, present);
            break;
        case 45:
            board = std::make_shared<CInputBoardST2110Simulator>(slot, boardType, boardSet, present);
            break;
        case 46:
        case 47:
            board = std::make_shared<CInputBoardHdmi2p0x4ITESimulator>(slot, boardType, boardSet, present);
            break;
        default:
            board = std::make_shared<CInputBoardSimulator>(slot, boardType, boardSet, present);
            break;
        }
        break;
    case EBoardSet_VideoOutputBoard:
        board = std::make_shared<COutputBoardSimulator>(slot, boardType, boardSet, present);
        break;
    case EBoardSet_PreviewOutBoard:
        board = std::make_shared<CPreviewOutBoardSimulator>(slot, boardType, boardSet, present);
        break;
    default:
        return nullptr;
    }
    // Declared before the lock, so that a replaced back board whose last reference is here is
    // freed only after the list is unlocked.
    std::shared_ptr<CBackBoardSimulator> previousBack;
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    // The member and the list change under one write lock, so readers never see a back board that
    // is missing from the list. The cast needs no check, since this board set built exactly that
    // class above.
    if (boardSet == EBoardSet_BackBoard) {
        previousBack = std::exchange(m_backBoard, std::static_pointer_cast<CBackBoardSimulator>(board));
    }
    m_boards.push_back(board);
    lock.unlock();
    return board;
}

int CDeviceSimulator::DeleteSubBoardSimulator(uint8_t slot, uint8_t boardType)
{
    // Declared before the lock: the board's last reference may go here, and
    // it is let go only after the lock is.
    std::shared_ptr<CBaseBoard> removed;
    std::unique_lock<std::shared_mutex> lock(m_boardLock);
    auto it = std::find_if(m_boards.begin(), m_boards.end(), [&](const std::shared_ptr<CBaseBoard>& board) {
        // The type given is the one to keep. With a type 45 board in slot 3, a call for slot 3 and
        // type 96 removes it, while a call for type 45 removes nothing and returns 0.
        return board->GetSlot() == slot && board->GetBoardType() != boardType;
    });
    if (it == m_boards.end()) {
        return 0;
    }
    removed = std::move(*it);
    m_boards.erase(it);
    // The members hold references of their own. Without these resets a removed board would stay
    // reachable through its getter and would not be freed.
    if (removed == m_backBoard) {
        m_backBoard.reset();
    }
    if (removed == m_frontPanel) {
        m_frontPanel.reset();
    }
    if (removed == m_mainBoard) {
        m_mainBoard.reset();
    }
    return 1;
}

void CDeviceSimulator::updateSubBoardSimulator(const tagSBoardInfo* info, tagSBoardHotPlug& plug)
{
    assert(info != nullptr && "info != nullptr");
    // Builds with NDEBUG drop the assert, so this check is what stops a null record there.
    if (info == nullptr) {
        return;
    }
    // The size is checked before slot, type and present flag are read from the record.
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
    // Held to the end, so the lookup, delete and create steps of one record cannot mix with those
    // of another, and the board's update belongs to the same record.
    std::lock_guard<std::mutex> serial(m_updateMutex);
    // The board set is derived from the type alone.
    const tagEBoardSET set = CSubBoardSimulator::getBoardSetFromBoardType(type);
    const uint32_t result = m_helper.JudgeAndDealBoardPlug(slot, type, set, info->present() ? 1 : 0);
    // A frame's summary keeps every record's change, so an earlier plug-out survives.
    plug = tagSBoardHotPlug::fromValue(plug.value() | result);
    if (!info->present()) {
        return;
    }
    // Looked up afresh, because the board may just have been created. It stays null when no board
    // object was built for this set, and the record's details are then not applied.
    auto board = as<CSubBoardSimulator>(getSubBoardSimulator(slot, type, 1));
    if (board != nullptr && board->GetBoardType() == type) {
        // Runs without the board lock; the shared pointer keeps the board alive meanwhile.
        board->update(info);
    }
}

// The front panel appears twice, under its own key and in sub_boards, because it is also in the
// board list. Absent boards are included.
nlohmann::json CDeviceSimulator::toJson() const
{
    nlohmann::json out;
    const auto front = getFrontPanelSimulator(0);
    out["front_panel"] = front != nullptr ? front->toJson() : nlohmann::json();
    nlohmann::json boards = nlohmann::json::array();
    for (const auto& board : getSubBoardSimulators(0)) {
        nlohmann::json value = board->toJson();
        if (value.is_null()) {
            spdlog::info("SubBoard {} Json Empty", board->name());
        }
        // A null value is logged but still appended, so the array keeps one entry per board in
        // list order.
        boards.push_back(value);
    }
    out["sub_boards"] = boards;
    return out;
}
