// Output-port pairs, backup and prohibit bytes, net-port areas and the
// receiving-card layout blocks of the output ports.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/TransPortPairs.h"

using namespace transpairs;

namespace {

constexpr size_t kEntrySize = 10;
constexpr size_t kCoordinateBytes = 8;  // xStart, yStart, xEnd, yEnd

using Block = std::array<uint8_t, kComplexLayoutBytes>;

tagSFobOrNobOutputPortArea areaOf(const SDRect& rect)
{
    tagSFobOrNobOutputPortArea area;
    area.x = static_cast<uint32_t>(rect.x);
    area.y = static_cast<uint32_t>(rect.y);
    area.width = static_cast<uint32_t>(rect.width);
    area.height = static_cast<uint32_t>(rect.height);
    area.flag = 0;
    return area;
}

// Copies the area between a port and its partner, in the pair's direction.
bool copyAreaWithPartner(COutputPortSimulator& own, const SPartner& partner)
{
    if (partner.fromPartner) {
        return own.SetFobOrNobOutputPortArea(partner.port->GetFobOrNobOutputPortArea()) != 0;
    }
    return partner.port->SetFobOrNobOutputPortArea(own.GetFobOrNobOutputPortArea()) != 0;
}

// ---- layout blocks ----

void putU16BigEndian(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

// Entries from count to 127 repeat entry 0's coordinates.
void fillFromEntry0(Block& block, size_t count)
{
    for (size_t i = count; i < kComplexLayoutCards; ++i) {
        std::memcpy(block.data() + i * kEntrySize, block.data(), kCoordinateBytes);
    }
}

bool storeBlock(COutputPortSimulator& port, const Block& block)
{
    return port.SetComplexLayout(kComplexLayoutCards, block.data(), kComplexLayoutBytes) != 0;
}

// The target's block from the source's, its cards in reverse order; the
// target starts from zero or from its own present block.
bool reverseCopy(const COutputPortSimulator& source, COutputPortSimulator& target, bool startZero)
{
    const tagSComplexLayout from = source.getComplexLayout();
    const size_t available = std::min<size_t>(source.GetAvailabRcvSize(), kComplexLayoutCards);
    Block block{};
    if (!startZero) {
        const tagSComplexLayout own = target.getComplexLayout();
        std::memcpy(block.data(), own.data, kComplexLayoutBytes);
    }
    for (size_t k = 0; k < available; ++k) {
        std::memcpy(block.data() + k * kEntrySize, from.data + (available - 1 - k) * kEntrySize, kCoordinateBytes);
    }
    fillFromEntry0(block, available);
    target.SetAvailabRcvNum(static_cast<uint16_t>(available));
    return storeBlock(target, block);
}

// Derives the block of the pair's target; the target's index when it changed.
std::optional<uint8_t> copyBlockWithPartner(const SNetPort& own, const SPartner& partner)
{
    if (partner.fromPartner) {
        if (reverseCopy(*partner.port, *own.port, false)) {
            return own.index;
        }
        return std::nullopt;
    }
    if (reverseCopy(*own.port, *partner.port, true)) {
        return partner.index;
    }
    return std::nullopt;
}

}  // namespace

// ---- Output-port numbering and backup pairs ----

bool CMiravoTrans::IsMainPort(uint16_t port)
{
    return m_pDeviceBase == nullptr || !markedBackup(*m_pDeviceBase, port);
}

namespace {
// The first backup record of the device model, in key order, that match
// accepts; its own flat number and its main's.
bool findBackupRecord(CDeviceBase* device, const std::function<bool(int own, int main)>& match, int& own, int& main)
{
    if (device == nullptr) {
        return false;
    }
    std::map<SOutputMask, SOutputPort> ports;
    device->GetAllPortInfo(ports);
    for (const auto& [mask, port] : ports) {
        if (port.bBackup && match(port.mask.global_port_index, port.primaryMask.global_port_index)) {
            own = port.mask.global_port_index;
            main = port.primaryMask.global_port_index;
            return true;
        }
    }
    return false;
}
}  // namespace

int CMiravoTrans::GetBackupPort(uint16_t main, uint16_t& backup)
{
    int own = 0;
    int primary = 0;
    if (!findBackupRecord(m_pDeviceBase, [main](int, int m) { return m == main; }, own, primary)) {
        return 0;
    }
    backup = static_cast<uint16_t>(own);
    return 1;
}

int CMiravoTrans::GetMainPort(uint16_t backup, uint16_t& main)
{
    int own = 0;
    int primary = 0;
    if (!findBackupRecord(m_pDeviceBase, [backup](int o, int) { return o == backup; }, own, primary)) {
        return 0;
    }
    main = static_cast<uint16_t>(primary);
    return 1;
}

namespace {
// What the fail-over settings make of one net port: the prohibit byte
// (-1: left as it is) and the backup byte. setting: the device model marks
// the port as a backup port.
struct SPortBytes {
    int prohibit = -1;
    uint8_t backup = 0;
};

SPortBytes failoverBytes(int role, int behaviour, bool fixedPairBoard, bool setting)
{
    const uint8_t own = setting ? 1 : 0;
    switch (role) {
    case 2:  // every port is a backup port
        return {behaviour == 1 ? 1 : (behaviour == 0 || behaviour == 2) ? 0 : -1, 1};
    case 1:  // none is
        return {(behaviour == 0 || behaviour == 1) ? 0 : behaviour == 2 ? 1 : -1, 0};
    case 0:  // each port as the device model records it
        if (fixedPairBoard) {
            return {0, 0};
        }
        switch (behaviour) {
        case 0:
            return {0, own};
        case 1:  // silence the backups
            return {own, own};
        case 2:  // silence the mains
            return {own == 0 ? 1 : 0, own};
        default:
            return {-1, own};
        }
    default:
        return {-1, fixedPairBoard ? uint8_t{0} : own};
    }
}
}  // namespace

bool CMiravoTrans::CalcNetportBackup()
{
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    const int role = m_pDeviceBase->GetFailOverRole();
    const int behaviour = m_pDeviceBase->GetFailOverBehavior();
    bool changed = false;
    for (const auto& board : model()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const bool fixedPair = board->GetBoardType() == kFixedPairBoard;
        for (COutputPortSimulator* port : board->getNetportSimulators()) {
            if (port == nullptr) {
                continue;
            }
            const uint16_t flat = TransPortIdx(port->GetPortIdx());
            bool setting = false;
            if (fixedPair) {
                if (port->GetPortIdx() >= kFixedPairOffset) {
                    continue;
                }
            } else {
                setting = markedBackup(*m_pDeviceBase, flat);
            }
            const SPortBytes bytes = failoverBytes(role, behaviour, fixedPair, setting);
            if (bytes.prohibit >= 0) {
                changed = port->SetProhibit(static_cast<uint8_t>(bytes.prohibit)) != 0 || changed;
            }
            tagSSFobOrNobOutputPortBackup backup;
            backup.backup = bytes.backup;
            changed = port->SetOutputPortBackup(backup) != 0 || changed;
        }
    }
    return changed;
}

// ---- Net-port areas ----

bool CMiravoTrans::CalcNetportArea(const uint16_t& port)
{
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const int role = device.GetFailOverRole();
    bool changed = false;
    for (const uint16_t p : portList(device, port)) {
        const std::optional<SNetPort> own = netPortOf(p);
        if (!own) {
            continue;
        }
        changed = own->port->SetFobOrNobOutputPortArea(areaOf(device.GetAreaByPort(p))) != 0 || changed;
        if (const std::optional<SPartner> partner = partnerOf(*this, device, p, *own, role, false)) {
            changed = copyAreaWithPartner(*own->port, *partner) || changed;
        }
    }
    if (role == 0) {
        // Ports that feed no cabinet carry nothing, up to the first port the hardware lacks.
        for (const int q : modelPortNumbers(device)) {
            const std::optional<SNetPort> net = netPortOf(static_cast<uint16_t>(q));
            if (!net) {
                break;
            }
            std::vector<SCabinetInfo> cabinets;
            device.GetCabinetInfoByPort(q, cabinets);
            if (net->port->GetBackup() == 0 && cabinets.empty()) {
                changed = net->port->SetFobOrNobOutputPortArea(tagSFobOrNobOutputPortArea{}) != 0 || changed;
            }
        }
    }
    return changed;
}

void CMiravoTrans::setNetPortArea(uint16_t port, int width, int height)
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    const std::optional<SNetPort> own = netPortOf(port);
    if (!own) {
        return;
    }
    own->port->SetFobOrNobOutputPortArea(areaOf(SDRect{0, 0, width, height}));
    const int role = m_pDeviceBase->GetFailOverRole();
    if (const std::optional<SPartner> partner = partnerOf(*this, *m_pDeviceBase, port, *own, role, false)) {
        copyAreaWithPartner(*own->port, *partner);
    }
}

// ---- Cabinet layout blocks ----

std::vector<uint16_t> CMiravoTrans::CalcCabinetLayout(int port)
{
    std::vector<uint16_t> changed;
    if (m_pDeviceBase == nullptr) {
        return changed;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const std::vector<uint16_t> ports = portList(device, port);
    spdlog::debug("CalcCabinetLayout ports.size = {}", ports.size());
    const int role = device.GetFailOverRole();
    for (const uint16_t p : ports) {
        std::vector<SCabinetInfo> cabinets;
        device.GetCabinetInfoByPort(p, cabinets);
        const std::optional<SNetPort> own = netPortOf(p);
        if (!own) {
            continue;
        }
        Block block{};
        const SDRect origin = device.GetAreaByPort(p);
        size_t handled = 0;
        for (size_t c = 0; c < cabinets.size() && c < kComplexLayoutCards; ++c) {
            const SCabinetInfo& cabinet = cabinets[c];
            if (cabinet.iStringIndex < 0) {
                continue;  // not placed in the port's chain
            }
            const int position = device.GetRcvIndexByCabinet(p, cabinet.iStringIndex);
            if (position < 0) {
                continue;
            }
            const size_t i = std::min<size_t>(static_cast<size_t>(position), kComplexLayoutCards - 1);
            const auto xStart = static_cast<uint32_t>(cabinet.position.x - origin.x);
            const auto yStart = static_cast<uint32_t>(cabinet.position.y - origin.y);
            const uint32_t xEnd = xStart + static_cast<uint32_t>(cabinet.size.width);
            const uint32_t yEnd = yStart + static_cast<uint32_t>(cabinet.size.height);
            uint8_t* entry = block.data() + i * kEntrySize;
            putU16BigEndian(entry, xStart);
            putU16BigEndian(entry + 2, yStart);
            putU16BigEndian(entry + 4, xEnd);
            putU16BigEndian(entry + 6, yEnd);
            spdlog::info("CalcCabinetLayout GetCabinetInfoByPort rcvIdx = {},xStart = {},xEnd = {},yStart = {},yEnd = {}",
                         i, xStart & 0xFFFF, xEnd & 0xFFFF, yStart & 0xFFFF, yEnd & 0xFFFF);
            ++handled;
        }
        own->port->SetAvailabRcvNum(static_cast<uint16_t>(handled));
        spdlog::debug("CalcCabinetLayout GetCabinetInfoByPort complexLayout.rcvCardCnt = {}", handled);
        fillFromEntry0(block, handled);
        const bool blockChanged = storeBlock(*own->port, block);
        if (blockChanged) {
            appendOnce(changed, own->index);
        }
        spdlog::debug("CalcCabinetLayout GetCabinetInfoByPort bLayoutChange = {}", blockChanged);
        if (const std::optional<SPartner> partner = partnerOf(*this, device, p, *own, role, true)) {
            if (const std::optional<uint8_t> target = copyBlockWithPartner(*own, *partner)) {
                appendOnce(changed, *target);
            }
        }
    }
    if (role != 0) {
        return changed;
    }
    // Ports that feed no cabinet get an empty block, up to the first port the hardware lacks.
    for (const int q : modelPortNumbers(device)) {
        const std::optional<SNetPort> net = netPortOf(static_cast<uint16_t>(q));
        if (!net) {
            break;
        }
        std::vector<SCabinetInfo> cabinets;
        device.GetCabinetInfoByPort(q, cabinets);
        if (net->port->GetBackup() == 0 && cabinets.empty() && storeBlock(*net->port, Block{})) {
            appendOnce(changed, net->index);
        }
    }
    return changed;
}

std::vector<uint16_t> CMiravoTrans::setCabinetLayout(int port, int width, int height)
{
    std::vector<uint16_t> listed;
    if (m_pDeviceBase == nullptr) {
        return listed;
    }
    Block block{};
    for (size_t i = 0; i < kComplexLayoutCards; ++i) {
        putU16BigEndian(block.data() + i * kEntrySize + 4, static_cast<uint32_t>(width));
        putU16BigEndian(block.data() + i * kEntrySize + 6, static_cast<uint32_t>(height));
    }
    const std::optional<SNetPort> own = netPortOf(static_cast<uint16_t>(port));
    if (!own) {
        return listed;
    }
    storeBlock(*own->port, block);
    listed.push_back(own->index);
    const int role = m_pDeviceBase->GetFailOverRole();
    if (const std::optional<SPartner> partner =
            partnerOf(*this, *m_pDeviceBase, static_cast<uint16_t>(port), *own, role, false)) {
        copyBlockWithPartner(*own, *partner);
        listed.push_back(partner->index);
    }
    return listed;
}
