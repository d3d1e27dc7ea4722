/*
 * Adapts the common input board to boards whose records are laid out differently: 3-in-1, HDMI 2.0
 * ITE, ST 2110 and 6SEL4. The overrides add chips, versions and temperatures found at
 * board-specific offsets, in most cases after the base class has handled the common part, and pass
 * port records to the shared applyPortRecord. The ST 2110 boards also keep two raw information
 * blocks under a mutex; the version strings and the status filled in for the application are
 * decoded from copies of these on request. 6SEL4 builds on ST 2110 with its own offsets and keeps
 * a raw copy of the record.
 */
#include "hardware/CInputBoardVariants.h"

#include <cstring>

#include "device/CInputSignal.h"
#include "hardware/HardwareConversions.h"
#include "core/LittleEndian.h"

namespace {
using littleendian::le16;
constexpr size_t kVariantPortCountAt = 32;
constexpr uint8_t kSt2110Port = 36;

// Chip of a 3-in-1 port type: 1 for HDMI, 2 for DP, 0 for none.
uint8_t chipOf3In1Port(uint8_t portType)
{
    // Both HDMI port types share chip 1, so the chip number follows from the port type and not
    // from the port's position.
    if (portType == 32 || portType == 35) {
        return 1;
    }
    return portType == 33 ? 2 : 0;
}

bool presentRecord(const tagSBoardInfo* info) { return info->boardType() != 0 && info->present(); }

// HDMI 2.0 ITE: the 32-byte block of port chip k.
constexpr size_t chipBlockAt(uint8_t k) { return 476 + 32 * static_cast<size_t>(k); }
bool chipBlockPresent(const tagSBoardInfo* info, uint8_t k)
{
    // A block counts when all its 32 bytes lie in the record and its first byte is 1 or 2. Blocks
    // are 32 bytes apart from 476, so the fourth starts at 572.
    const uint8_t code = info->u8(chipBlockAt(k));
    return info->has(chipBlockAt(k), 32) && (code == 1 || code == 2);
}

// Reads four bytes with the highest first, against the low-first order of the record's other
// words: 01 02 03 04 gives 0x01020304.
uint32_t reversed(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
}  // namespace

// ---- 3-in-1 ----

tagEBoardActualChipType CInputBoard3In1Simulator::getActualChipType(tagEBoardChipType kind, uint8_t idx) const
{
    // Only chips 1 and 2 of kind 1, the ones chipOf3In1Port hands out, have actual type 3; other
    // combinations fall back to 1.
    return tagEBoardActualChipType{static_cast<uint8_t>((kind == 1 && (idx == 1 || idx == 2)) ? 3 : 1)};
}

tagEBoardChipType CInputBoard3In1Simulator::getChipType(tagEBoardActualChipType, uint8_t) const
{
    return tagEBoardChipType{1};
}

void CInputBoard3In1Simulator::updateChips(const tagSBoardInfo* info)
{
    CSubBoardSimulator::updateChips(info);
    // A count above 4 is cut to 4 here, while updateBoardVersion ignores such a count altogether.
    const uint8_t n = std::min<uint8_t>(info->u8(kVariantPortCountAt), 4);
    for (uint8_t i = 0; i < n; ++i) {
        const size_t at = kPortRecordAt + kPortRecordSize * i;
        // Only the type byte of the port record is needed, so a record cut short after it still
        // yields its chip.
        if (!recordFits(info, at + 1, "port chip")) {
            continue;
        }
        const uint8_t chip = chipOf3In1Port(info->u8(at));
        if (chip != 0) {
            addChip({chip, chip, 1, 0, 0});
        }
    }
}

void CInputBoard3In1Simulator::updateBoardVersion(const tagSBoardInfo* info)
{
    if (!presentRecord(info)) {
        return;
    }
    CSubBoardSimulator::updateBoardVersion(info);
    const uint8_t n = info->u8(kVariantPortCountAt);
    if (n < 1 || n > 4) {
        return;
    }
    for (uint8_t i = 0; i < n; ++i) {
        tagSVibPortRecord record;
        if (!readPortRecord(info, kPortRecordAt + kPortRecordSize * i, record)) {
            continue;
        }
        const uint8_t chip = chipOf3In1Port(record.u8(0));
        // Ports of other types have no chip of their own, so they add no version.
        if (chip == 0) {
            continue;
        }
        tagSEachFpgaVersion v;
        v.chipType = 1;
        v.chipIdx = chip;
        // The flag and the PCB version come from the board header and are the same for both chips;
        // the program version and lengths come from the port's own record.
        v.flag = upgradeFlag(info->u8(17));
        v.pcbVersion = static_cast<uint8_t>(info->u8(20) + 1);
        v.mianVer = record.u8(18);
        v.subVer = record.u8(17);
        v.programLenBase = static_cast<uint32_t>(record.u16(19)) << 12;
        v.further = static_cast<uint32_t>(record.u16(21)) << 16;
        // This is programLenBase divided by 1024, cut to 16 bits. A raw word of 0x0100 gives a
        // base of 0x100000 and 0x0400 here; raw words above 0x3FFF lose their top bits.
        v.further2 = static_cast<uint16_t>(record.u16(19) * 4);
        SetChipVersionInfo(v);
    }
}

// ---- HDMI 2.0 ITE ----

tagEBoardActualChipType CInputBoardHdmi2p0x4ITESimulator::getActualChipType(tagEBoardChipType kind,
                                                                           uint8_t idx) const
{
    if (kind == 2 && idx == 5) {
        return tagEBoardActualChipType{2};
    }
    if (kind == 1 && idx >= 1 && idx <= 4) {
        return tagEBoardActualChipType{4};
    }
    return tagEBoardActualChipType{1};
}

tagEBoardChipType CInputBoardHdmi2p0x4ITESimulator::getChipType(tagEBoardActualChipType kind, uint8_t) const
{
    return tagEBoardChipType{static_cast<uint8_t>(kind == 2 ? 2 : 1)};
}

std::vector<uint8_t> CInputBoardHdmi2p0x4ITESimulator::getSameChipTypeIdxs(uint8_t, uint8_t idx) const
{
    return idx == 1 ? std::vector<uint8_t>{1, 1, 1, 1} : std::vector<uint8_t>{idx};
}

void CInputBoardHdmi2p0x4ITESimulator::updateChips(const tagSBoardInfo* info)
{
    CSubBoardSimulator::updateChips(info);
    uint16_t lastType = 0;
    for (uint8_t k = 0; k < 4; ++k) {
        if (chipBlockPresent(info, k)) {
            // The type of the last present block is carried on to chip 5, which is added even when
            // no block is present and then gets type 0.
            lastType = info->u16(chipBlockAt(k) + 13);
            addChip({static_cast<uint8_t>(k + 1), static_cast<uint8_t>(k + 1), 1, lastType, 0});
        }
    }
    addChip({5, 0, 2, lastType, 0});
}

void CInputBoardHdmi2p0x4ITESimulator::updateTemperature(const tagSBoardInfo* info)
{
    if (!presentRecord(info)) {
        return;
    }
    CSubBoardSimulator::updateTemperature(info);
    for (uint8_t k = 0; k < 4; ++k) {
        if (chipBlockPresent(info, k)) {
            calcTemperature(info->u16(chipBlockAt(k) + 10), 1, static_cast<uint8_t>(k + 1));
        }
    }
    // The value takes two bytes at 469, hence the end at 471. The signed cast keeps negative
    // readings: 0xFFF6 becomes -10.
    if (recordFits(info, 471, "second chip temperature")) {
        SetChipTempInfo(temperatureRecordFromValue(static_cast<int16_t>(info->u16(469)), 2, 0));
    }
}

void CInputBoardHdmi2p0x4ITESimulator::updateBoardVersion(const tagSBoardInfo* info)
{
    if (!presentRecord(info)) {
        return;
    }
    CSubBoardSimulator::updateBoardVersion(info);
    for (uint8_t k = 0; k < 4; ++k) {
        if (!chipBlockPresent(info, k)) {
            continue;
        }
        const size_t b = chipBlockAt(k);
        tagSEachFpgaVersion v;
        v.chipType = 1;
        v.chipIdx = static_cast<uint8_t>(k + 1);
        v.flag = upgradeFlag(info->u8(b + 9));
        // Bit 3 of the same byte that upgradeFlag reads is kept apart as the second flag.
        v.flag2 = static_cast<uint8_t>((info->u8(b + 9) >> 3) & 0x01);
        v.pcbVersion = static_cast<uint8_t>(info->u8(b + 12) + 1);
        v.mianVer = info->u8(b + 1);
        v.subVer = info->u8(b + 2);
        v.programLenBase = static_cast<uint32_t>(info->u16(b + 4)) << 16;
        v.programLenAdd = info->u8(b + 6);
        v.further = static_cast<uint32_t>(info->u16(b + 7)) << 16;
        // As on the 3-in-1 board, this is the base divided by 1024: a raw word of 0x0010 gives a
        // base of 0x100000 and 0x0400 here. Only the raw unit differs, 65536 bytes instead of
        // 4096.
        v.further2 = static_cast<uint16_t>(info->u16(b + 4) << 6);
        SetChipVersionInfo(v);
    }
    // The second chip has the same fields as a chip block, but packed into bytes 461 to 468
    // without the unused byte after the sub version. It has no PCB byte, so that version is fixed
    // at 0.
    if (!recordFits(info, 469, "second chip version")) {
        return;
    }
    tagSEachFpgaVersion v;
    v.chipType = 2;
    v.chipIdx = 0;
    v.flag = upgradeFlag(info->u8(468));
    v.flag2 = static_cast<uint8_t>((info->u8(468) >> 3) & 0x01);
    v.pcbVersion = 0;
    v.mianVer = info->u8(461);
    v.subVer = info->u8(462);
    v.programLenBase = static_cast<uint32_t>(info->u16(463)) << 16;
    v.programLenAdd = info->u8(465);
    v.further = static_cast<uint32_t>(info->u16(466)) << 16;
    v.further2 = static_cast<uint16_t>(info->u16(463) << 6);
    SetChipVersionInfo(v);
}

// Replaces the base version instead of extending it, because each port here sits on a chip of its
// own: port record i belongs to chip i + 1 and takes its chip type from block i. The base would
// place them all on chip 0.
void CInputBoardHdmi2p0x4ITESimulator::updateVideoInfo(const tagSBoardInfo* info)
{
    if (!recordFits(info, 36, "video header") || info->u8(kVariantPortCountAt) > m_maxPortCnt) {
        return;
    }
    updateBoardErrorRateInfo(info);
    for (uint8_t i = 0; i < info->u8(kVariantPortCountAt); ++i) {
        tagSVibPortRecord record;
        if (readPortRecord(info, kPortRecordAt + kPortRecordSize * i, record)) {
            applyPortRecord(record, info->u16(chipBlockAt(i) + 13), static_cast<uint8_t>(i + 1), info->boardType());
        }
    }
}

// ---- ST 2110 ----

CInputPortSimulator* CInputBoardST2110Simulator::CreateInputPortSimulator(uint8_t portType, uint8_t portIdx,
                                                                          uint16_t chipType, uint8_t chipIdx)
{
    // A null result is expected by applyPortRecord, whose later steps then find no port and leave
    // the record without effect.
    if (portType != kSt2110Port) {
        return nullptr;
    }
    return CInputBoardSimulator::CreateInputPortSimulator(portType, portIdx, chipType, chipIdx);
}

std::vector<CInputPortSimulator*> CInputBoardST2110Simulator::getInputPortSimulators() const
{
    std::vector<CInputPortSimulator*> out;
    // The qualified call avoids calling this override again. Base methods that list ports through
    // the virtual function, such as getFpgaChips and toJson, see the filtered list too.
    for (CInputPortSimulator* port : CInputBoardSimulator::getInputPortSimulators()) {
        if (port->GetPortType() == kSt2110Port) {
            out.push_back(port);
        }
    }
    return out;
}

void CInputBoardST2110Simulator::takeSubBoardInfo(const tagSBoardInfo* info, size_t uniqueAt, size_t matroxAt)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    // The two blocks are checked separately, so a record that reaches only one of them updates
    // that one and the other keeps its earlier content.
    if (recordFits(info, uniqueAt + sizeof(m_unique.bytes), "ST 2110 unique information")) {
        info->copy(uniqueAt, m_unique.bytes, sizeof(m_unique.bytes));
    }
    if (recordFits(info, matroxAt + sizeof(m_matrox.bytes), "ST 2110 Matrox information")) {
        info->copy(matroxAt, m_matrox.bytes, sizeof(m_matrox.bytes));
    }
}

void CInputBoardST2110Simulator::updateVideoInfo(const tagSBoardInfo* info)
{
    // The base step must come first: it creates the ports and writes their signal flags from the
    // record, which would overwrite the flags that the second step clears.
    CInputBoardSimulator::updateVideoInfo(info);
    UpdateSubClassInfo(0, info->chipIdx(), info);
}

void CInputBoardST2110Simulator::UpdateSubClassInfo(uint8_t, uint8_t chipIdx, const tagSBoardInfo* info)
{
    if (chipIdx != 0) {
        return;
    }
    takeSubBoardInfo(info, 461, 328);
    // Bits 0 and 1 are the connected flags of the two SFPs. The getter takes m_infoMutex itself,
    // so it has to be called after takeSubBoardInfo has released it.
    const bool anySfp = (GetSt2110BoardUniqueInfo().bytes[6] & 0x03) != 0;
    for (CInputPortSimulator* port : getInputPortSimulators()) {
        CVideoSource* source = port->getVideoSource();
        if (source == nullptr) {
            continue;
        }
        tagSVibEachSignalInfo signal = source->GetSignalInfo();
        if (!anySfp) {
            // With neither SFP connected the port is shown without a signal, whatever its port
            // record said; the other signal values stay.
            signal.signal = static_cast<uint8_t>(signal.signal & ~0x01);
        }
        source->SetSignalInfo(signal);
    }
}

SST2110BoardUniqueInfo CInputBoardST2110Simulator::GetSt2110BoardUniqueInfo() const
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return m_unique;
}

void CInputBoardST2110Simulator::SetSt2110BoardUniqueInfo(const SST2110BoardUniqueInfo& info)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_unique = info;
}

SF2AST2110InBoardMatroxInfo CInputBoardST2110Simulator::GetSt2110BoardMatroxInfo() const
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return m_matrox;
}

void CInputBoardST2110Simulator::SetSt2110BoardMatroxInfo(const SF2AST2110InBoardMatroxInfo& info)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_matrox = info;
}

std::string CInputBoardST2110Simulator::GetSubFpgaVersionStr() const
{
    const auto u = GetSt2110BoardUniqueInfo();
    const auto m = GetSt2110BoardMatroxInfo();
    // Unique bytes 4 and 5 with Matrox byte 0: 1, 12 and 3 give "1.12.3".
    return std::to_string(u.bytes[4]) + "." + std::to_string(u.bytes[5]) + "." + std::to_string(m.bytes[0]);
}

std::string CInputBoardST2110Simulator::GetSubPcbVersionStr() const
{
    const auto u = GetSt2110BoardUniqueInfo();
    // The middle number has its high byte first, unlike the words read with le16: bytes 3, 1, 2, 4
    // give "3.258.4".
    const int second = (u.bytes[1] << 8) | u.bytes[2];
    return std::to_string(u.bytes[0]) + "." + std::to_string(second) + "." + std::to_string(u.bytes[3]);
}

std::string CInputBoardST2110Simulator::GetSubSwMatroxVersionStr() const
{
    const auto m = GetSt2110BoardMatroxInfo();
    return std::to_string(m.bytes[1]) + "." + std::to_string(m.bytes[2]) + "." + std::to_string(m.bytes[3]) + "." +
           std::to_string(le16(m.bytes + 4));
}

std::vector<uint16_t> CInputBoardST2110Simulator::GetSubFpgaVersionNumber() const
{
    const SST2110BoardUniqueInfo unique = GetSt2110BoardUniqueInfo();
    // The same bytes 4 and 5 as in the version string, as one word with the first part in the low
    // byte: 1 and 12 give 0x0C01.
    return {le16(unique.bytes + 4)};
}

int CInputBoardST2110Simulator::UpdateSt2110Info2Miravo(SCnntSignalStatus& status) const
{
    // Works on copies, so neither mutex hold lasts while the status is filled in.
    const SST2110BoardUniqueInfo unique = GetSt2110BoardUniqueInfo();
    const SF2AST2110InBoardMatroxInfo matrox = GetSt2110BoardMatroxInfo();
    const uint8_t* u = unique.bytes;
    const uint8_t* m = matrox.bytes;
    SST2110Status& st = status.st2110Status;
    const uint8_t selected = u[7] & 0x01;
    // The selection bit counts only while at least one SFP is connected; otherwise the current SFP
    // is 0.
    st.iCurrentSFP = (u[6] & 0x03) != 0 ? static_cast<int32_t>(TransSFPSelected(selected)) : 0;
    st.bRJ45Connected = (m[6] & 0x01) != 0;
    st.iNetworkProtocol = (m[6] >> 7) & 0x01;
    st.sfp[0].bConnected = (u[6] & 0x01) != 0;
    st.sfp[0].bHasVideo = (u[7] & 0x02) != 0;
    st.sfp[0].bHasAudio = (u[7] & 0x04) != 0;
    st.sfp[0].iVideoAddress = static_cast<int32_t>(reversed(u + 13));
    st.sfp[0].iVideoPort = le16(u + 29);
    st.sfp[1].bConnected = (u[6] & 0x02) != 0;
    st.sfp[1].bHasVideo = (u[7] & 0x08) != 0;
    st.sfp[1].bHasAudio = (u[7] & 0x10) != 0;
    // The second SFP's address and port lie 18 bytes after the first one's. The address has its
    // high byte first, the port its low byte first.
    st.sfp[1].iVideoAddress = static_cast<int32_t>(reversed(u + 31));
    st.sfp[1].iVideoPort = le16(u + 47);
    st.bPTPOnline = (u[8] & 0x01) != 0;
    st.bPTPSync = (u[8] & 0x02) != 0;
    return 1;
}

int CInputBoardST2110Simulator::UpdateSt2110Info2Miravo(SInputSignal& signal) const
{
    // Signals of other board types are left unchanged, and the result is 1 in either case.
    if (signal.mask.boardType == 45) {
        UpdateSt2110Info2Miravo(signal.status);
    }
    return 1;
}

int CInputBoardST2110Simulator::FilterST2110HDMInfo(std::vector<SInputSignal>& signals)
{
    std::vector<SInputSignal> kept;
    for (const auto& signal : signals) {
        // Drops the signals of board type 45 unless their signal type is 3; those of other boards
        // stay, and the order is kept.
        if (signal.mask.boardType != 45 || signal.mask.eSignalType == 3) {
            kept.push_back(signal);
        }
    }
    signals = std::move(kept);
    return 1;
}

// ---- 6SEL4 ----

CInputBoard6SEL4Simulator::CInputBoard6SEL4Simulator(uint16_t slot, uint8_t boardType, uint8_t boardSet,
                                                     uint8_t present)
    : CInputBoardST2110Simulator(slot, boardType, boardSet, present)
{
    // Matches the seven port offsets in updateVideoInfo; the base limit of 4 would reject a record
    // that reports more ports.
    m_maxPortCnt = 7;
}

std::vector<uint8_t> CInputBoard6SEL4Simulator::getRecordCopy() const
{
    std::lock_guard<std::mutex> lock(m_copyMutex);
    return {m_record, m_record + sizeof(m_record)};
}

void CInputBoard6SEL4Simulator::updateVideoInfo(const tagSBoardInfo* info)
{
    // Records of another chip or board type are dropped before anything is stored, so the copy and
    // the information blocks come from chip 0 of type 48.
    if (info->chipIdx() != 0 || info->boardType() != 48) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        // A short record is kept as far as it was received, the rest zero.
        (void)recordFits(info, 32 + sizeof(m_record), "6SEL4 record copy");
        info->copy(32, m_record, sizeof(m_record));
    }
    // Taken before the port count is checked, so a record with too many ports still refreshes the
    // raw copy and both blocks.
    takeSubBoardInfo(info, 973, 877);
    if (info->u8(kVariantPortCountAt) > m_maxPortCnt) {
        return;
    }
    updateBoardErrorRateInfo(info);
    // The spacing is not even: four records fill bytes 40 to 423, the PLL byte and the lanes
    // follow from 424 to 456, and the other three records start at 493.
    static constexpr size_t kPortAt[] = {40, 136, 232, 328, 493, 589, 685};
    // The port count serves only as the limit check above; all seven places are tried, and those
    // beyond the end of the record are skipped.
    for (size_t at : kPortAt) {
        tagSVibPortRecord record;
        if (readPortRecord(info, at, record)) {
            applyPortRecord(record, info->chipType(), 0, 48);
        }
    }
}
