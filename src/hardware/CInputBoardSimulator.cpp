/*
 * Turns the information record of an input board into the state of its ports: signal, HDR and HDCP
 * data per port, plus the board's unique id and lane data. updateVideoInfo is the entry: it checks
 * the header, takes the board-wide values, then copies out the port records one by one and applies
 * them, creating a port first when its index is new. The port list and the lane data have a mutex
 * each, held briefly and not across a whole record, so a reader can see some ports updated and
 * others not yet.
 */
#include "hardware/CInputBoardSimulator.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include <spdlog/spdlog.h>

#include "upgrade/CKestinFwUnpack.h"

#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"

namespace {
constexpr size_t kPortCountAt = 32;
constexpr size_t kLaneCountAt = 35;
constexpr size_t kTxPllAt = 424;
constexpr size_t kIssuedAt = 425;
constexpr size_t kUidEnd = 29;  // 8 bytes at 21

// SDI link speed of the FPGA to the interface code the application is told.
uint8_t sdiSpeed(uint8_t code)
{
    // Code 3 maps to 0, so 0 is a real result and 255 alone means no match. Code 0 has no pair and
    // gives 255.
    static constexpr uint8_t kMap[][2] = {{1, 3}, {2, 4}, {3, 0}, {4, 1}, {5, 2}};
    for (const auto& pair : kMap) {
        if (pair[0] == code) {
            return pair[1];
        }
    }
    return 255;
}
}  // namespace

// Delegates to the default constructor so that the class name is set before the board key.
CInputBoardSimulator::CInputBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
    : CInputBoardSimulator()
{
    SetBoardKey(slot, boardType, boardSet, present);
}

nlohmann::json CInputBoardSimulator::toJson() const
{
    nlohmann::json ports = nlohmann::json::array();
    for (const CInputPortSimulator* port : getInputPortSimulators()) {
        ports.push_back(port->toJson());
    }
    return {{"name", "Input Boards"}, {"input_ports", ports}};
}

// The pointers stay usable after the lock is released: ports are separate heap objects, growth of
// the list moves the unique_ptrs and not the ports, and a port taken off the list goes to
// m_retiredPorts instead of being freed.
std::vector<CInputPortSimulator*> CInputBoardSimulator::getInputPortSimulators() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    std::vector<CInputPortSimulator*> out;
    out.reserve(m_ports.size());
    for (const auto& port : m_ports) {
        out.push_back(port.get());
    }
    return out;
}

CInputPortSimulator* CInputBoardSimulator::getInputPortSimulator(uint8_t portIdx) const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (const auto& port : m_ports) {
        if (port->GetPortIdx() == portIdx) {
            return port.get();
        }
    }
    return nullptr;
}

CInputPortSimulator* CInputBoardSimulator::getInputPortSimulator(uint8_t portIdx, uint8_t chipIdx) const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (const auto& port : m_ports) {
        if (port->GetPortIdx() == portIdx && port->GetChipIdxToFPGA() == chipIdx) {
            return port.get();
        }
    }
    return nullptr;
}

CInputPortSimulator* CInputBoardSimulator::CreateInputPortSimulator(uint8_t portType, uint8_t portIdx,
                                                                    uint16_t chipType, uint8_t chipIdx)
{
    // The lock covers both the size and the push, so two callers cannot give two new ports the
    // same position.
    std::lock_guard<std::mutex> lock(m_portMutex);
    auto position = static_cast<uint8_t>(m_ports.size());
    auto port = std::make_unique<CInputPortSimulator>(portType, portIdx, position, chipType, chipIdx);
    port->SetPortTypeName(TransSignalTypeToString(portType));
    m_ports.push_back(std::move(port));
    return m_ports.back().get();
}

void CInputBoardSimulator::keepOnlyPortsOfType(uint8_t portType)
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    // stable_partition keeps the order of the ports that stay and leaves the others intact behind
    // them, which remove_if would not promise. Those are moved out before the erase, which then
    // destroys only empty pointers.
    auto keep = std::stable_partition(m_ports.begin(), m_ports.end(),
                                      [portType](const auto& port) { return port->GetPortType() == portType; });
    std::move(keep, m_ports.end(), std::back_inserter(m_retiredPorts));
    m_ports.erase(keep, m_ports.end());
}

std::string CInputBoardSimulator::GetInputPortTypeName(const uint8_t& portIdx)
{
    const CInputPortSimulator* port = getInputPortSimulator(portIdx);
    if (port == nullptr) {
        return "Input Video";
    }
    return port->GetPortTypeName();
}

bool CInputBoardSimulator::isToSendOneChip(uint16_t chipType, uint8_t chipIdx, uint8_t portIdx) const
{
    // With ports 0, 1 and 2 on the chip, only index 2 gives true.
    uint8_t highest = 0;
    for (const CInputPortSimulator* port : getInputPortSimulators()) {
        if (port->GetChipTypeToFpga() == chipType && port->GetChipIdxToFPGA() == chipIdx) {
            highest = std::max(highest, port->GetPortIdx());
        }
    }
    return portIdx == highest;
}

std::vector<tagSFpgaChipType> CInputBoardSimulator::getFpgaChips() const
{
    std::vector<tagSFpgaChipType> out;
    for (const CInputPortSimulator* port : getInputPortSimulators()) {
        tagSFpgaChipType pair{port->GetChipTypeToFpga(), port->GetChipIdxToFPGA()};
        // Several ports can share one chip; the pair goes in once, at the place of its first port.
        // A board without ports yields an empty list.
        if (std::find(out.begin(), out.end(), pair) == out.end()) {
            out.push_back(pair);
        }
    }
    return out;
}

bool CInputBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target)
{
    return checkUpgradeTarget(pack, target, LengthRule::EveryKindZeroPasses, m_className);
}

bool CInputBoardSimulator::IsHDMIPort(uint8_t portType)
{
    // Type 36 is also the ST 2110 port type of the board variants, so the HDR bytes of those ports
    // are read as for HDMI.
    return portType == 17 || portType == 32 || portType == 35 || portType == 36;
}

bool CInputBoardSimulator::IsDPPort(uint8_t portType) { return portType == 33; }

bool CInputBoardSimulator::IsSDIPort(uint8_t portType) { return portType == 18 || portType == 34; }

uint8_t CInputBoardSimulator::TransSDISpeedToSoftwareNeed(uint8_t portType, uint8_t speed)
{
    return IsSDIPort(portType) ? sdiSpeed(speed) : 255;
}

uint8_t CInputBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(uint8_t /*unused*/, uint8_t portType, uint8_t mode)
{
    switch (portType) {
    case 16:
        return 0;
    case 17:
    case 32:
        return mode <= 1 ? mode : 255;
    case 18:
    case 34:
        // Mode 1 becomes code 2 for these two types, not 1; modes above 1 give 255.
        return mode == 0 ? 0 : (mode == 1 ? 2 : 255);
    default:
        return 255;
    }
}

uint8_t CInputBoardSimulator::hdrColorSpaceCode(uint8_t portType, uint8_t encoding, uint8_t colorimetry)
{
    if (IsHDMIPort(portType)) {
        // The low two bits choose the case, and 3 means that bits 2 to 4 index the extended table.
        // For 0x1B the low bits are 3 and the index is 6, so the code is 4. The encoding byte
        // plays no part for HDMI.
        const uint8_t c = colorimetry & 0x03;
        if (c == 3) {
            static constexpr uint8_t kExtended[] = {2, 3, 2, 2, 5, 4, 4, 1};
            return kExtended[(colorimetry >> 2) & 0x07];
        }
        return c == 1 ? 6 : 3;
    }
    if (IsDPPort(portType)) {
        // DP uses the low four bits, and a nonzero encoding switches tables. Value 4 gives 7 with
        // encoding 0 but 2 with encoding 1; values past the end of the table give 0.
        const uint8_t c = colorimetry & 0x0F;
        if (encoding != 0) {
            static constexpr uint8_t kYcc[] = {2, 3, 2, 3, 2, 2, 4, 4};
            return c < 8 ? kYcc[c] : 0;
        }
        static constexpr uint8_t kRgb[] = {3, 0, 0, 5, 7, 0, 4};
        return c < 7 ? kRgb[c] : 0;
    }
    return IsSDIPort(portType) ? 3 : 0;
}

uint8_t CInputBoardSimulator::getBoardSetIdx() const
{
    std::shared_ptr<const CBackBoardSimulator> back = CDeviceSimulator::getInstance()->getBackBoardSimulator(1);
    if (back == nullptr) {
        return 0;
    }
    // With input slots starting at 2, slot 5 has index 3. The 0 returned without a back board
    // equals the index of the first input slot.
    return static_cast<uint8_t>(GetSlot() - back->getBoardCntAndSlot().inputSlotStart);
}

void CInputBoardSimulator::SetBoardErrorRateSerdesInfo(const tagSBoardErrorRateEachSerdesInfo* lanes, uint8_t count,
                                                       uint8_t half)
{
    std::lock_guard<std::mutex> lock(m_laneMutex);
    copySerdesHalf(m_lanes, kLanes, lanes, count, half);
}

std::vector<tagSBoardErrorRateEachSerdesInfo> CInputBoardSimulator::GetBoardErrorRateSerdesInfo() const
{
    std::lock_guard<std::mutex> lock(m_laneMutex);
    return {m_lanes, m_lanes + kLanes};
}

std::vector<uint8_t> CInputBoardSimulator::getUid() const
{
    std::lock_guard<std::mutex> lock(m_laneMutex);
    return {m_uid, m_uid + sizeof(m_uid)};
}

void CInputBoardSimulator::updateBoardErrorRateInfo(const tagSBoardInfo* info)
{
    if (!recordFits(info, kUidEnd, "unique id")) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_laneMutex);
    const uint16_t chipType = info->chipType();
    // The id is the chip type, low byte first, followed by eight record bytes. It is stored before
    // the lane count is checked, so a record with an unusable count still updates it.
    m_uid[0] = static_cast<uint8_t>(chipType & 0xFF);
    m_uid[1] = static_cast<uint8_t>(chipType >> 8);
    info->copy(21, m_uid + 2, 8);
    const uint8_t lanes = info->u8(kLaneCountAt);
    if (lanes < 1 || lanes > kLanes) {
        return;
    }
    for (uint8_t j = 0; j < lanes; ++j) {
        // Lanes are four bytes apart, so lane 2 is read at 433. One that lies beyond the record
        // keeps its earlier values, while the PLL bit comes from a single byte shared by the
        // lanes.
        const size_t at = kIssuedAt + 4 * static_cast<size_t>(j);
        if (!recordFits(info, at + 4, "lane")) {
            continue;
        }
        m_lanes[j].bTx_pll = info->u8(kTxPllAt) & 0x01;
        m_lanes[j].iIssuedPack = info->u32(at);
    }
}

bool CInputBoardSimulator::readPortRecord(const tagSBoardInfo* info, size_t at, tagSVibPortRecord& out) const
{
    if (!recordFits(info, at + kPortRecordSize, "port record")) {
        return false;
    }
    info->copy(at, out.bytes, kPortRecordSize);
    return true;
}

void CInputBoardSimulator::applyPortRecord(const tagSVibPortRecord& record, uint16_t chipType, uint8_t chipIdx,
                                           uint8_t boardType)
{
    // Existence is checked by port index alone, but the three steps below look up index and chip
    // together. When no port matches both, or an override declines to create one, they find no
    // source and change nothing.
    if (getInputPortSimulator(record.u8(1)) == nullptr) {
        CreateInputPortSimulator(record.u8(0), record.u8(1), chipType, chipIdx);
    }
    updateEachSignalInfo(boardType, &record, chipIdx);
    updateHdrInfo(&record, chipIdx);
    updateHdcpMessage(&record, chipIdx);
}

void CInputBoardSimulator::updateVideoInfo(const tagSBoardInfo* info)
{
    assert(info != nullptr && "info != nullptr");
    // A port count above the limit drops the whole record, before the id or the lanes are touched.
    if (!recordFits(info, kLaneCountAt + 1, "video header") || info->u8(kPortCountAt) > m_maxPortCnt) {
        return;
    }
    updateBoardErrorRateInfo(info);
    for (uint8_t i = 0; i < info->u8(kPortCountAt); ++i) {
        tagSVibPortRecord record;
        // Port 2, for example, starts at 40 + 2 * 96 = 232. A record that does not fit is skipped
        // without ending the loop.
        if (readPortRecord(info, kPortRecordAt + kPortRecordSize * i, record)) {
            applyPortRecord(record, info->chipType(), 0, info->boardType());
        }
    }
}

CVideoSource* CInputBoardSimulator::sourceOf(const tagSVibPortRecord* param, uint8_t chipIdx) const
{
    if (param == nullptr) {
        return nullptr;
    }
    CInputPortSimulator* port = getInputPortSimulator(param->u8(1), chipIdx);
    return port != nullptr ? port->getVideoSource() : nullptr;
}

void CInputBoardSimulator::updateEachSignalInfo(uint8_t /*boardType*/, const tagSVibPortRecord* param,
                                                uint8_t chipIdx)
{
    assert(param != nullptr && "param != nullptr");
    CVideoSource* source = sourceOf(param, chipIdx);
    if (source == nullptr) {
        return;
    }
    const uint8_t type = param->u8(0);
    // Byte 2 packs the signal flag in bit 0 and the mode in bits 1 and 2: 0x03 means signal
    // present, mode 1.
    const uint8_t mode = (param->u8(2) >> 1) & 0x03;
    tagSVibEachSignalInfo signal;
    signal.signal = param->u8(2) & 0x01;
    if (IsSDIPort(type)) {
        // The speed straddles two bytes: bits 6 and 7 of byte 15 and bit 0 of byte 16. Byte 15 =
        // 0x80 with byte 16 = 0 gives speed 2, reported as code 4. The low five bits of byte 15
        // are the format, read below.
        signal.interfaceCode = sdiSpeed(static_cast<uint8_t>((param->u16(15) >> 6) & 0x07));
    } else if (type == 16) {
        signal.interfaceCode = 0;
    } else if (type == 17 || type == 32) {
        signal.interfaceCode = mode <= 1 ? mode : 255;
    } else {
        signal.interfaceCode = 255;
    }
    signal.width = param->u16(13);
    signal.height = param->u16(11);
    const uint32_t ticks = param->u32(3);
    // The record holds the frame period in ticks, 125 million to the second: 2083333 ticks give
    // about 60 frames per second. Zero ticks would divide by zero and is reported as rate 0.
    signal.frameRate = ticks == 0 ? 0.0F : 125000000.0F / static_cast<float>(ticks);
    signal.format = param->u8(15) & 0x1F;
    source->SetSignalInfo(signal);
}

void CInputBoardSimulator::updateHdrInfo(const tagSVibPortRecord* param, uint8_t chipIdx)
{
    CVideoSource* source = sourceOf(param, chipIdx);
    if (source == nullptr) {
        return;
    }
    const uint8_t type = param->u8(0);
    tagSVibVideoHDRInfo hdr;
    // Other port types keep the defaults of the fresh structure and get just the colour space, so
    // nothing from an earlier record is carried over into what is set here.
    if (IsHDMIPort(type) || IsDPPort(type)) {
        hdr.hdrFlag = param->u8(32);
        hdr.eotf = param->u8(43);
        std::memcpy(hdr.primaries, param->bytes + 44, sizeof(hdr.primaries));
        hdr.maxMasteringLuminance = param->u16(60);
        hdr.minMasteringLuminance = param->u16(62);
        hdr.maxCLL = param->u16(64);
        hdr.maxFALL = param->u16(66);
        hdr.hdrFlag2 = param->u8(32);
    }
    hdr.colorSpace = hdrColorSpaceCode(type, param->u8(33), param->u8(34));
    source->SetHdrInfo(hdr);
}

void CInputBoardSimulator::updateHdcpMessage(const tagSVibPortRecord* param, uint8_t chipIdx)
{
    CVideoSource* source = sourceOf(param, chipIdx);
    // SDI is left out because byte 16 of its record carries the top bit of the link speed.
    if (source == nullptr || IsSDIPort(param->u8(0))) {
        return;
    }
    source->SetHdcpMessage(param->u8(16));
}
