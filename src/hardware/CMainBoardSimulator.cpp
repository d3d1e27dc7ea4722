/*
 * Sets up the main board's two chips and version record, keeps its temperature record current, and
 * checks firmware packs against the board. Temperature readings all go through
 * readRkChipTemperature(), which parses the thermal zone's text and remembers the last outcome in
 * m_zone, shared by the public getter and the record refresh.
 */
#include "hardware/CMainBoardSimulator.h"

#include <cctype>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"
#include "upgrade/CKestinFwUnpack.h"

CMainBoardSimulator::CMainBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t /*unused*/, uint8_t boardSet)
{
    SetBoardKey(slot, boardType, boardSet, 1);
    addChip({0, 0, 3, 0, 0});
    addChip({1, 1, 3, 0, 0});
    // Stores a first record for chip type 3, index 0, whether or not the zone can be read.
    refreshTemperature();
    tagSEachFpgaVersion version;
    version.chipType = 3;
    version.chipIdx = 0;
    version.pcbVersion = 1;
    version.mianVer = 2;
    version.subVer = 0;
    version.svn = 1663;
    version.further = 5120;
    SetChipVersionInfo(version);
}

int16_t CMainBoardSimulator::GetRkChipTemperature() const
{
    int16_t value = 0;
    return readRkChipTemperature(value) ? value : 0;
}

bool CMainBoardSimulator::readRkChipTemperature(int16_t& value) const
{
    char text[11] = {};
    const int n = platform::ReadSocThermalZone(text, 10);
    const EZone zone = n < 0 ? EZone::NotOpened : n == 0 ? EZone::NothingRead : EZone::Read;
    // True only when the outcome differs from the previous look. m_zone starts as Read, so the
    // first failure warns; a change from NotOpened to NothingRead warns again, and so does a
    // failure after a good reading.
    const bool begins = m_zone.exchange(zone) != zone;
    if (zone != EZone::Read) {
        // The desktop has no thermal zone: a warning at the first look, not every report.
        const char* line = zone == EZone::NotOpened ? "GetRkChipTemperature open file fail"
                                                    : "GetRkChipTemperature read file fail";
        spdlog::log(begins ? spdlog::level::warn : spdlog::level::debug, line);
        value = 0;
        return false;
    }
    // Leading decimal integer, optionally signed, in millidegrees.
    long parsed = 0;
    int i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    // Stops at the first character that is not a digit, such as a trailing newline, and never
    // looks past the n characters read.
    for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        parsed = parsed * 10 + (text[i] - '0');
    }
    if (negative) {
        parsed = -parsed;
    }
    // Millidegrees to hundredths, cut toward zero: "45678" gives 4567, that is 45.67 degrees.
    value = static_cast<int16_t>(parsed / 10);
    return true;
}

void CMainBoardSimulator::refreshTemperature()
{
    int16_t value = 0;
    if (readRkChipTemperature(value)) {
        SetChipTempInfo(temperatureRecordFromValue(value, 3, 0));
        return;
    }
    tagSBoardTempChipInfo unread;
    unread.chipType = 3;
    unread.chipIdx = 0;
    unread.flags = 0;
    unread.magnitude = 0;
    SetChipTempInfo(unread);
}

tagSBoardTempChipInfo* CMainBoardSimulator::GetChipTempInfo(uint8_t position)
{
    refreshTemperature();
    return CSubBoardSimulator::GetChipTempInfo(position);
}

// Returns 13 when no version record matches the pack, 10 when the PCB versions differ and 1 when
// they agree. Only the last case marks the chip valid.
int CMainBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack)
{
    uint8_t kind = 0;
    const tagSEachFpgaVersion* record = versionForPack(pack, kind);
    if (record == nullptr) {
        spdlog::error("fpgaVersion is nullptr");
        return 13;
    }
    const uint8_t pcb = record->pcbVersion;
    spdlog::info("{}/{} fpgaVersion->pcbVersion :{} firmwarePack Pcb:{}", m_ownClassName, "isValidFirmwarePack", pcb,
                 pack->PCBHVersion);
    if (pcb != pack->PCBHVersion) {
        return 10;
    }
    markChipValid(pack->chipIndex);
    return 1;
}

bool CMainBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target)
{
    return checkUpgradeTarget(pack, target, LengthRule::None, m_ownClassName);
}
