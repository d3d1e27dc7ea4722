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
    char text[11] = {};
    int n = platform::ReadSocThermalZone(text, 10);
    if (n < 0) {
        spdlog::warn("GetRkChipTemperature open file fail");
        return 0;
    }
    if (n == 0) {
        spdlog::warn("GetRkChipTemperature read file fail");
        return 0;
    }
    // Leading decimal integer, optionally signed, in millidegrees.
    long value = 0;
    int i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int16_t>(value / 10);
}

void CMainBoardSimulator::refreshTemperature()
{
    SetChipTempInfo(temperatureRecordFromValue(GetRkChipTemperature(), 3, 0));
}

tagSBoardTempChipInfo* CMainBoardSimulator::GetChipTempInfo(uint8_t position)
{
    refreshTemperature();
    return CSubBoardSimulator::GetChipTempInfo(position);
}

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
