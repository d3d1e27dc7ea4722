/*
 * Keeps an output board's ports and lane counters up to date from board records. updateVideoInfo()
 * is the entry: it checks the record, stores the lanes, and passes the ports to updateFibrePorts()
 * or updateNetports() with the board's offset among the output slots, because port indexes run on
 * from board to board. A port is created when a record first needs it and found by index after
 * that, so later records refresh the same object. The port list and the lanes have a mutex each;
 * the port mutex covers the list, not the use of a port that a getter has returned.
 */
#include "hardware/COutputBoardSimulator.h"

#include <spdlog/spdlog.h>

#include "upgrade/CKestinFwUnpack.h"

#include "hardware/CDeviceSimulator.h"

namespace {
constexpr uint8_t kFibrePort = 129;
constexpr uint8_t kNetport = 130;
constexpr size_t kOutputLaneCountAt = 62;
constexpr size_t kLaneAt = 63;
constexpr size_t kOutputLaneSize = 9;
constexpr size_t kFibreHeaderEnd = 39;  // up to the u8 connected mask at 38
constexpr size_t kNetHeaderEnd = 42;    // up to the u32 connected mask at 38
}  // namespace

COutputBoardSimulator::COutputBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
{
    m_className = "COutputBoardSimulator";
    SetBoardKey(slot, boardType, boardSet, present);
}

nlohmann::json COutputBoardSimulator::toJson() const
{
    nlohmann::json ports = nlohmann::json::array();
    for (const COutputPortSimulator* port : getOutputPortSimulators()) {
        ports.push_back(port->toJson());
    }
    return {{"name", "Output Boards"}, {"output_ports", ports}};
}

// 255 stands for a combination with no known speed. The FPGA's value counts only for port types
// 160 and 161 and for net ports of board type 134; elsewhere the board type decides. A net port on
// type 134 turns 2 into 2 and 3 into 255, while on type 131 it gives 1 whatever the FPGA says.
uint8_t COutputBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(uint8_t boardType, uint8_t portType,
                                                               uint8_t fpgaSpeed)
{
    if (portType == 160 || portType == 161) {
        return fpgaSpeed <= 1 ? fpgaSpeed : 255;
    }
    if (portType == kFibrePort) {
        return (boardType == 128 || boardType == 134 || boardType == 135) ? 0 : 255;
    }
    if (portType != kNetport) {
        return 255;
    }
    switch (boardType) {
    case 128:
    case 129:
    case 130:
    case 135:
        return 0;
    case 131:
    case 133:
        return 1;
    case 134:
        return (fpgaSpeed == 1 || fpgaSpeed == 2) ? fpgaSpeed : 255;
    default:
        return 255;
    }
}

// Tells fibre boards from net port boards for the count getters. It looks at the ports created so
// far, so it is false until a fibre port has its first net port.
bool COutputBoardSimulator::isWithNextLevelPort() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (const auto& port : m_ports) {
        if (port->getOutputPortSimulatorCnt() > 0) {
            return true;
        }
    }
    return false;
}

bool COutputBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target)
{
    return checkUpgradeTarget(pack, target, LengthRule::EveryKind, m_className);
}

uint8_t COutputBoardSimulator::getOutputPortSimulatorCnt() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return static_cast<uint8_t>(m_ports.size());
}

COutputPortSimulator* COutputBoardSimulator::getOutputPortSimulator(uint8_t portIdx) const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (const auto& port : m_ports) {
        if (port->equal(portIdx)) {
            return port.get();
        }
    }
    return nullptr;
}

// Copies the pointers under the lock so that callers can walk the list without holding it. The
// board still owns the ports.
std::vector<COutputPortSimulator*> COutputBoardSimulator::getOutputPortSimulators() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    std::vector<COutputPortSimulator*> out;
    out.reserve(m_ports.size());
    for (const auto& port : m_ports) {
        out.push_back(port.get());
    }
    return out;
}

// Takes the place in the list, not the port index that getOutputPortSimulator() matches. On the
// second board of a four-port fibre type, place 0 normally holds port index 4.
COutputPortSimulator* COutputBoardSimulator::getOutputPortSimulators(uint8_t position) const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return position < m_ports.size() ? m_ports[position].get() : nullptr;
}

std::vector<COutputPortSimulator*> COutputBoardSimulator::getNetportSimulators() const
{
    std::vector<COutputPortSimulator*> out;
    for (COutputPortSimulator* port : getOutputPortSimulators()) {
        std::vector<COutputPortSimulator*> next = port->getOutputPortSimulators();
        // A port with no next level counts as a net port itself; a fibre port is replaced by the
        // net ports below it.
        if (next.empty()) {
            out.push_back(port);
        } else {
            out.insert(out.end(), next.begin(), next.end());
        }
    }
    return out;
}

std::vector<COutputPortSimulator*> COutputBoardSimulator::getNetportSimulators(uint8_t& /*unused*/) const
{
    return getNetportSimulators();
}

COutputPortSimulator* COutputBoardSimulator::createOutputPortSimulator(uint8_t portType, uint8_t portIdx,
                                                                       uint8_t upLevelPortIdx, uint8_t chipIdx)
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    // The new port's position is the list size before it is added, read under the same lock so
    // that no two ports share one. Duplicate indexes are not checked here; topLevelPort() looks
    // first.
    auto position = static_cast<uint8_t>(m_ports.size());
    m_ports.push_back(std::make_unique<COutputPortSimulator>(portType, portIdx, position, upLevelPortIdx, chipIdx));
    return m_ports.back().get();
}

uint8_t COutputBoardSimulator::getFiberCntOfFiberBoard() const
{
    return isWithNextLevelPort() ? getOutputPortSimulatorCnt() : 0;
}

uint8_t COutputBoardSimulator::getNetportCntOfFiberPort() const
{
    if (!isWithNextLevelPort()) {
        return 0;
    }
    // The first fibre port speaks for the whole board, since updateFibrePorts() uses one net port
    // count for all the ports of a record.
    COutputPortSimulator* first = getOutputPortSimulators(0);
    return first != nullptr ? first->getOutputPortSimulatorCnt() : 0;
}

uint8_t COutputBoardSimulator::getNetportCntOfNetportBoard() const
{
    return isWithNextLevelPort() ? 0 : getOutputPortSimulatorCnt();
}

uint8_t COutputBoardSimulator::getBoardSetIdx() const
{
    std::shared_ptr<const CBackBoardSimulator> back = CDeviceSimulator::getInstance()->getBackBoardSimulator(1);
    if (back == nullptr) {
        return 0;
    }
    // Offset from the first output slot: slot 12 with outputs starting at 10 gives 2. A missing
    // back board gives 0, the same as the first output board.
    return static_cast<uint8_t>(GetSlot() - back->getBoardCntAndSlot().outputSlotStart);
}

void COutputBoardSimulator::SetBoardErrorRateSerdesInfo(const tagSBoardErrorRateEachSerdesInfo* lanes, uint8_t count,
                                                        uint8_t half)
{
    std::lock_guard<std::mutex> lock(m_laneMutex);
    copySerdesHalf(m_lanes, kLanes, lanes, count, half);
}

std::vector<tagSBoardErrorRateEachSerdesInfo> COutputBoardSimulator::GetBoardErrorRateSerdesInfo() const
{
    std::lock_guard<std::mutex> lock(m_laneMutex);
    return {m_lanes, m_lanes + kLanes};
}

void COutputBoardSimulator::updateLanes(const tagSBoardInfo* info)
{
    if (!recordFits(info, kOutputLaneCountAt + 1, "lane count")) {
        return;
    }
    // The cut to kLanes keeps the writes inside m_lanes, whatever count the record claims. Lanes
    // beyond the count keep their earlier values.
    const uint8_t count = std::min<uint8_t>(info->u8(kOutputLaneCountAt), kLanes);
    std::lock_guard<std::mutex> lock(m_laneMutex);
    for (uint8_t i = 0; i < count; ++i) {
        // Lane 2 starts at 63 + 9 * 2 = 81 and needs a record of at least 90 bytes. A lane that
        // does not fit is skipped and keeps its old counters.
        const size_t at = kLaneAt + kOutputLaneSize * i;
        if (!recordFits(info, at + kOutputLaneSize, "lane")) {
            continue;
        }
        m_lanes[i].statue = info->u8(at) & 0x01;
        m_lanes[i].rxPackCnt = info->u32(at + 1);
        m_lanes[i].FEErrorPackCnt = info->u16(at + 5);
        m_lanes[i].checkAndErroPackCnt = info->u16(at + 7);
    }
}

// The search goes by index alone; the type matters only for a new port. Call it without
// m_portMutex held, because the lookup and the creation each lock it.
COutputPortSimulator* COutputBoardSimulator::topLevelPort(uint8_t portType, uint8_t portIdx)
{
    COutputPortSimulator* port = getOutputPortSimulator(portIdx);
    return port != nullptr ? port : createOutputPortSimulator(portType, portIdx, 0, 0);
}

void COutputBoardSimulator::updateVideoInfo(const tagSBoardInfo* info)
{
    const uint8_t type = info->boardType();
    if (info->chipIdx() != 0) {
        return;
    }
    const bool fibre = type == 128 || type == 134;
    const bool fibreBackup = type == 135;
    const bool net = type == 131 || type == 133;
    if (!fibre && !fibreBackup && !net) {
        return;
    }
    // Must come before the reads below, which take the count at 32 and the masks from the header.
    if (!recordFits(info, (fibre || fibreBackup) ? kFibreHeaderEnd : kNetHeaderEnd, "port header")) {
        return;
    }
    const uint8_t count = info->u8(32);
    // A count over the limit rejects the record before its lanes are stored.
    if (((fibre || fibreBackup) && count > kMaxFibrePorts) || (net && count > kMaxNetports)) {
        return;
    }
    // Lanes do not need the slot ranges, so they are stored even when a missing back board stops
    // the port update.
    updateLanes(info);
    std::shared_ptr<const CBackBoardSimulator> back = CDeviceSimulator::getInstance()->getBackBoardSimulator(1);
    if (back == nullptr) {
        return;
    }
    const tagSBoardCntAndSlot ranges = back->getBoardCntAndSlot();
    const auto d = static_cast<uint8_t>(GetSlot() - ranges.outputSlotStart);
    const auto o = static_cast<uint8_t>(ranges.outputBoardCnt);
    if (net) {
        updateNetports(info, d);
    } else {
        updateFibrePorts(info, d, o, fibreBackup);
    }
}

void COutputBoardSimulator::updateFibrePorts(const tagSBoardInfo* info, uint8_t d, uint8_t o, bool withBackup)
{
    const uint8_t f = info->u8(32);
    // A net port count of 0 in the record is read as 10.
    const uint8_t n = info->u8(33) == 0 ? uint8_t{10} : info->u8(33);
    const uint8_t type = info->boardType();
    const uint8_t connected = info->u8(38);
    for (uint8_t p = 0; p < f; ++p) {
        // Each fibre port has a 16-bit mask for its net ports: port 3's is at 46 and needs 48
        // bytes. A port whose mask does not fit is skipped, and the others are still updated.
        const size_t maskAt = 40 + 2 * static_cast<size_t>(p);
        if (!recordFits(info, maskAt + 2, "fibre port")) {
            continue;
        }
        const uint16_t netMask = info->u16(maskAt);
        const bool backupPort = withBackup && p >= 2;
        // Backup boards number the main ports of all boards first and the backup ports after them.
        // With 3 output boards, the board at offset 1 gives port 1 index 3 and port 2 index 2 * 3
        // + 2 * 1 + 0 = 8. Without backup, four ports at offset 1 give port 2 index 6.
        uint8_t fibreIdx = 0;
        if (!withBackup) {
            fibreIdx = static_cast<uint8_t>(f * d + p);
        } else {
            fibreIdx = p < 2 ? static_cast<uint8_t>(2 * d + p) : static_cast<uint8_t>(2 * o + 2 * d + (p - 2));
        }
        COutputPortSimulator* fibrePort = topLevelPort(kFibrePort, fibreIdx);
        tagSFobNetportOrNobInfoData fibreInfo;
        fibreInfo.nextLevelType = kNetport;
        fibreInfo.nextLevelCnt = n;
        fibreInfo.speed = withBackup ? 0 : TransFpgaPortSpeedToSoftwareNeed(type, kFibrePort, 0);
        fibreInfo.connected = static_cast<uint8_t>((connected >> p) & 0x01);
        fibrePort->SetPortInfo(fibreInfo);
        for (uint8_t k = 0; k < n; ++k) {
            // Net ports follow the same order as their fibre ports. Without backup, n = 10, f = 4,
            // d = 1, p = 2 and k = 3 give 40 + 20 + 3 = 63. With backup, 3 boards, d = 1, p = 3
            // and k = 3 give 60 + 20 + 10 + 3 = 93.
            uint8_t netIdx = 0;
            if (!withBackup) {
                netIdx = static_cast<uint8_t>(n * f * d + n * p + k);
            } else {
                netIdx = p < 2 ? static_cast<uint8_t>(20 * d + n * p + k)
                               : static_cast<uint8_t>(20 * o + 20 * d + n * (p - 2) + k);
            }
            COutputPortSimulator* netPort = fibrePort->getOutputPortSimulator(netIdx);
            if (netPort == nullptr) {
                netPort = fibrePort->createOutputPortSimulator(kNetport, netIdx, static_cast<uint8_t>(n * p),
                                                               fibreIdx, 0);
            }
            if (backupPort) {
                netPort->SetOutputPortBackup({1});
            }
            tagSFobNetportOrNobInfoData netInfo;
            // Only the low three bits of byte 35 are the speed, one value for all net ports of the
            // record.
            netInfo.speed = withBackup ? 0 : TransFpgaPortSpeedToSoftwareNeed(type, kNetport, info->u8(35) & 0x07);
            // Net ports past the sixteenth have no bit in the mask: not connected.
            netInfo.connected = k < 16 ? static_cast<uint8_t>((netMask >> k) & 0x01) : 0;
            netPort->SetPortInfo(netInfo);
        }
    }
}

// Relies on updateVideoInfo() having checked the header length and the port count; it makes no
// checks of its own.
void COutputBoardSimulator::updateNetports(const tagSBoardInfo* info, uint8_t d)
{
    const uint8_t p = info->u8(32);
    const uint32_t connected = info->u32(38);
    for (uint8_t k = 0; k < p; ++k) {
        // With 16 ports per board, port 5 of the board at offset 2 gets index 16 * 2 + 5 = 37.
        COutputPortSimulator* port = topLevelPort(kNetport, static_cast<uint8_t>(p * d + k));
        tagSFobNetportOrNobInfoData netInfo;
        netInfo.speed = 1;
        // Net ports 32 to 39 have no bit in the 32-bit mask: not connected.
        netInfo.connected = k < 32 ? static_cast<uint8_t>((connected >> k) & 0x01) : 0;
        port->SetPortInfo(netInfo);
    }
}
