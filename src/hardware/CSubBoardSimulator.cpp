#include "hardware/CSubBoardSimulator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "upgrade/CKestinFwUnpack.h"

tagEBoardSET CSubBoardSimulator::getBoardSetFromBoardType(uint8_t boardType)
{
    switch (boardType) {
    case 16:  // Board_DVIx4In
    case 17:  // Board_HDMIx4In
    case 19:  // Board_12GSDIx4In
    case 20:  // Board_HDMI2p1
    case 21:  // Board_DP1p4x4In
    case 22:  // Board_3GSDIx4In
    case 23:  // Board_DP1p4x2In
    case 27:  // Board_HDMIx2In
    case 28:  // Board_12GSDIx2In
    case 45:  // ST 2110 input
    case 46:  // Board_HDMI2p0x4_ITE_IN
    case 47:  // Board_DP1p4x4_ITE_IN
    case 48:  // 6SEL4 input
    case 96:  // Board_3IN1In
        return EBoardSet_VideoInputBoard;
    case 128:  // Board_10GFiber
    case 129:  // Board_RJ45x10Netport
    case 130:  // Board_RJ45x8Netport
    case 131:  // Board_5GNetport
    case 133:  // Board_5GFiberx4
    case 134:  // Board_10GFiberToNetx8Orx4
    case 135:  // Board_10GFiberx4
    case 160:  // Board_DVIx4Out
    case 161:  // Board_HDMIx4Out
        return EBoardSet_VideoOutputBoard;
    case 192:  // Board_PreViewOut
        return EBoardSet_PreviewOutBoard;
    case 240:  // Board_Main
        return EBoardSet_MainBoard;
    case 241:  // Board_Back
        return EBoardSet_BackBoard;
    case 248:  // Board_FrontPanel
        return EBoardSet_FrontBoard;
    default:
        return EBoardSet_Invalid;
    }
}

int CSubBoardSimulator::getVideoEdidType(uint8_t portType)
{
    switch (portType) {
    case 16:
        return 1;
    case 17:
        return 2;
    case 32:
    case 36:
        return 3;
    case 33:
        return 6;
    case 35:
        return 4;
    default:
        return 0;
    }
}

tagEBoardActualChipType CSubBoardSimulator::getActualChipType(tagEBoardChipType kind, uint8_t /*idx*/) const
{
    switch (static_cast<uint8_t>(kind)) {
    case 1:
        return tagEBoardActualChipType{1};
    case 3:
        return tagEBoardActualChipType{5};
    default:
        return tagEBoardActualChipType{2};
    }
}

tagEBoardChipType CSubBoardSimulator::getChipType(tagEBoardActualChipType kind, uint8_t /*idx*/) const
{
    switch (static_cast<uint8_t>(kind)) {
    case 1:
        return tagEBoardChipType{1};
    case 5:
        return tagEBoardChipType{3};
    default:
        return tagEBoardChipType{2};
    }
}

bool CSubBoardSimulator::addChip(const tagSBoardAndSlotChip& chip)
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    for (const auto& entry : m_chips) {
        if (entry.sameChip(chip)) {
            return false;
        }
    }
    m_chips.push_back(chip);
    return true;
}

std::vector<tagSBoardAndSlotChip> CSubBoardSimulator::getChips() const
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    return m_chips;
}

uint16_t CSubBoardSimulator::getFPGAChipType(uint8_t kind, uint8_t idx) const
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    for (const auto& entry : m_chips) {
        if (entry.chipType == kind && entry.matchIdx == idx) {
            return entry.fpgaChipType;
        }
    }
    return 0xFFFF;
}

std::vector<uint8_t> CSubBoardSimulator::getSameChipTypeIdxs(uint8_t kind, uint8_t idx) const
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    std::vector<uint8_t> out;
    for (const auto& entry : m_chips) {
        if (entry.chipType == kind && entry.matchIdx == idx) {
            out.push_back(idx);
        }
    }
    return out;
}

std::vector<tagSFpgaChipType> CSubBoardSimulator::getFpgaChips() const
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    std::vector<tagSFpgaChipType> out;
    for (const auto& entry : m_chips) {
        tagSFpgaChipType pair{entry.fpgaChipType, entry.chipIdx};
        if (entry.chipType == 1 && std::find(out.begin(), out.end(), pair) == out.end()) {
            out.push_back(pair);
        }
    }
    return out;
}

bool CSubBoardSimulator::isAllChipFirmwarePackValid() const
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    return std::all_of(m_chips.begin(), m_chips.end(),
                       [](const tagSBoardAndSlotChip& chip) { return chip.firmwarePackValid != 0; });
}

void CSubBoardSimulator::SetAllChipsFirmwarePackValid(bool valid)
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    for (auto& chip : m_chips) {
        chip.firmwarePackValid = valid ? 1 : 0;
    }
}

bool CSubBoardSimulator::recordFits(const tagSBoardInfo* info, size_t end, const char* step) const
{
    if (info->has(0, end)) {
        return true;
    }
    spdlog::warn("{} board record slot {} type {} length {}: {} does not fit, skipped", m_className, info->slot(),
                 info->boardType(), info->size(), step);
    return false;
}

void CSubBoardSimulator::update(const tagSBoardInfo* info)
{
    assert(info != nullptr && "info != nullptr");
    if (info == nullptr) {
        return;
    }
    SetBoardSet(getBoardSetFromBoardType(info->boardType()));
    updateChips(info);
    updateTemperature(info);
    updateBoardVersion(info);
    updateVideoInfo(info);
}

void CSubBoardSimulator::updateChips(const tagSBoardInfo* info)
{
    if (!recordFits(info, kBoardInfoChipEnd, "chip")) {
        return;
    }
    tagSBoardAndSlotChip chip{info->chipIdx(), info->chipIdx(), 1, info->chipType(), 0};
    if (addChip(chip)) {
        spdlog::info("CSubBoardSimulator updateChips slot: 0x{:02x} boardType: 0x{:02x} chipIdx: {} chips: {}",
                     info->slot(), info->boardType(), info->chipIdx(), getChips().size());
    }
}

bool temperatureRecordFromWord(uint16_t word, uint8_t kind, uint8_t idx, tagSBoardTempChipInfo& out)
{
    float t = 0.0F;
    switch ((word >> 13) & 0x03) {
    case 1:
        t = static_cast<float>(word & 0xFFF) * 503.975F / 4096.0F - 273.15F;
        break;
    case 0:
        t = static_cast<float>(word & 0x3FF) * 693.0F / 1024.0F - 265.0F;
        break;
    default:
        return false;
    }
    auto n = static_cast<int>(t * 100.0F + 0.5F);
    out = tagSBoardTempChipInfo{};
    out.chipType = kind;
    out.chipIdx = idx;
    out.flags = static_cast<uint8_t>(((word >> 15) & 0x01) | (n <= 0 ? 0x02 : 0x00));
    out.magnitude = static_cast<uint16_t>(std::abs(n));
    return true;
}

tagSBoardTempChipInfo temperatureRecordFromValue(int value, uint8_t kind, uint8_t idx)
{
    tagSBoardTempChipInfo out;
    out.chipType = kind;
    out.chipIdx = idx;
    out.flags = static_cast<uint8_t>(0x01 | (value <= 0 ? 0x02 : 0x00));
    out.magnitude = static_cast<uint16_t>(std::abs(value));
    return out;
}

void CSubBoardSimulator::calcTemperature(uint16_t word, uint8_t kind, uint8_t idx)
{
    tagSBoardTempChipInfo record;
    if (temperatureRecordFromWord(word, kind, idx, record)) {
        SetChipTempInfo(record);
    }
}

void CSubBoardSimulator::updateTemperature(const tagSBoardInfo* info)
{
    if (info->boardType() == 0 || !info->present() || !recordFits(info, kBoardInfoTemperatureEnd, "temperature")) {
        return;
    }
    calcTemperature(info->u16(18), 1, info->chipIdx());
}

tagSEachFpgaVersion CSubBoardSimulator::versionFromRecord(const tagSBoardInfo* info)
{
    tagSEachFpgaVersion v;
    v.chipType = 1;
    v.chipIdx = info->chipIdx();
    v.flag = upgradeFlag(info->u8(17));
    v.flag2 = static_cast<uint8_t>((info->u8(17) >> 3) & 0x01);
    v.pcbVersion = static_cast<uint8_t>(info->u8(20) + 1);
    v.mianVer = info->u8(11);
    v.subVer = info->u8(10);
    v.programLenBase = static_cast<uint32_t>(info->u16(12)) << 16;
    v.programLenAdd = info->u8(14);
    v.further = static_cast<uint32_t>(info->u16(15)) << 16;
    v.further2 = static_cast<uint16_t>(info->u16(12) << 6);
    return v;
}

void CSubBoardSimulator::updateBoardVersion(const tagSBoardInfo* info)
{
    if (info->boardType() == 0 || !info->present() || !recordFits(info, kBoardInfoVersionEnd, "version")) {
        return;
    }
    SetChipVersionInfo(versionFromRecord(info));
}

void CSubBoardSimulator::updateVideoInfo(const tagSBoardInfo* info)
{
    const char* set = nullptr;
    switch (getBoardSetFromBoardType(info->boardType())) {
    case EBoardSet_BackBoard:
        set = "EBoardSet_BackBoard";
        break;
    case EBoardSet_FrontBoard:
        set = "EBoardSet_FrontBoard";
        break;
    case EBoardSet_VideoInputBoard:
        set = "EBoardSet_VideoInputBoard";
        break;
    case EBoardSet_VideoOutputBoard:
        set = "EBoardSet_VideoOutputBoard";
        break;
    default:
        return;
    }
    spdlog::error("{} :Should not be here", set);
}

const tagSEachFpgaVersion* CSubBoardSimulator::versionForPack(const tagSFirmwarePack* pack, uint8_t& kind)
{
    if (pack == nullptr) {
        return nullptr;
    }
    kind = CKestinFwUnpack::programTypeParse(pack->chipType);
    return GetChipVersionInfo(kind, pack->chipIndex);
}

int CSubBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack)
{
    uint8_t kind = 0;
    const tagSEachFpgaVersion* record = versionForPack(pack, kind);
    if (record == nullptr) {
        spdlog::error("{}/{} fpgaVersion is nullptr", m_className, "isValidFirmwarePack");
        return 13;
    }
    const tagSEachFpgaVersion v = *record;
    const uint32_t packLength = pack->programLength;
    spdlog::info("{}/{} fpgaVersion program leng :{} {}", m_className, "isValidFirmwarePack", v.programLength(),
                 packLength);
    if (GetBoardType() != pack->boardType) {
        return 13;
    }
    if (v.pcbVersion != pack->PCBHVersion) {
        return 10;
    }
    if (kind == 1 && v.programLength() != 0 && v.programLength() != packLength) {
        return 9;
    }
    markChipValid(pack->chipIndex);
    return 1;
}

void CSubBoardSimulator::markChipValid(uint8_t chipIdx)
{
    std::lock_guard<std::mutex> lock(m_chipMutex);
    for (auto& chip : m_chips) {
        if (chip.chipIdx == chipIdx) {
            chip.firmwarePackValid = 1;
            return;
        }
    }
}

bool CSubBoardSimulator::checkUpgradeTarget(const tagSFirmwarePack* pack, const SRkUpgradeProcessor& target,
                                            LengthRule rule, const std::string& cls)
{
    uint8_t kind = 0;
    const tagSEachFpgaVersion* record = versionForPack(pack, kind);
    if (record == nullptr) {
        spdlog::error("fpgaVersion is nullptr");
        return false;
    }
    const tagSEachFpgaVersion v = *record;
    const uint32_t packLength = pack->programLength;
    spdlog::info("{} fpgaVersion program leng :{} {}", cls, v.programLength(), packLength);
    bool lengthOk = true;
    switch (rule) {
    case LengthRule::FpgaOnly:
        lengthOk = kind != 1 || v.programLength() == packLength;
        break;
    case LengthRule::EveryKind:
        lengthOk = v.programLength() == packLength;
        break;
    case LengthRule::EveryKindZeroPasses:
        lengthOk = v.programLength() == 0 || v.programLength() == packLength;
        break;
    case LengthRule::None:
        break;
    }
    return target.programType == kind && target.boardType == pack->boardType &&
           target.programIndex == pack->chipIndex && v.pcbVersion == pack->PCBHVersion && lengthOk;
}

bool CSubBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target)
{
    return checkUpgradeTarget(pack, target, LengthRule::FpgaOnly, m_className);
}
