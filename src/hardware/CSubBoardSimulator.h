#pragma once

#include <mutex>
#include <vector>

#include "hardware/CBaseBoard.h"

struct tagSFirmwarePack;
struct SRkUpgradeProcessor;

// Base of every board object of the chassis: the chip list, the firmware-pack
// checks and the steps that apply a board-information record.
class CSubBoardSimulator : public CBaseBoard {
public:
    CSubBoardSimulator() { m_className = "CSubBoardSimulator"; }
    ~CSubBoardSimulator() override = default;

    virtual bool isWithNextLevelPort() const { return false; }
    // The block checked against an upgrade target; no flag is set.
    virtual bool isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target);
    // 1: the block belongs to this board, 13: not this board, else a mismatch.
    virtual int isValidFirmwarePack(const tagSFirmwarePack* pack);
    virtual bool isAllChipFirmwarePackValid() const;
    virtual void SetAllChipsFirmwarePackValid(bool valid);
    virtual bool isHasSameChipType() const { return false; }
    virtual tagEBoardActualChipType getActualChipType(tagEBoardChipType kind, uint8_t idx) const;
    virtual tagEBoardChipType getChipType(tagEBoardActualChipType kind, uint8_t idx) const;
    virtual std::vector<uint8_t> getSameChipTypeIdxs(uint8_t kind, uint8_t idx) const;
    virtual std::vector<tagSFpgaChipType> getFpgaChips() const;
    virtual void updateChips(const tagSBoardInfo* info);
    virtual void updateTemperature(const tagSBoardInfo* info);
    virtual void updateBoardVersion(const tagSBoardInfo* info);
    virtual void updateVideoInfo(const tagSBoardInfo* info);

    static tagEBoardSET getBoardSetFromBoardType(uint8_t boardType);
    // EDID kind of an input-port type.
    static int getVideoEdidType(uint8_t portType);

    // Board set from the record's type, then chips, temperature, version, video.
    void update(const tagSBoardInfo* info);
    uint16_t getFPGAChipType(uint8_t kind, uint8_t idx) const;
    // Converts a temperature word and stores it for (kind, index); sensor
    // kinds 2 and 3 have no conversion and store nothing.
    void calcTemperature(uint16_t word, uint8_t kind, uint8_t idx);
    // The board's chip entries, copied.
    std::vector<tagSBoardAndSlotChip> getChips() const;

protected:
    // Appends the entry unless one with the same first four fields exists; true when appended.
    bool addChip(const tagSBoardAndSlotChip& chip);
    // Version record of the chip a package block names; null when none.
    const tagSEachFpgaVersion* versionForPack(const tagSFirmwarePack* pack, uint8_t& kind);
    // Sets the firmware-pack flag of the first chip entry with that index.
    void markChipValid(uint8_t chipIdx);
    // True when [0, end) of the record was received; else logs the skipped step.
    bool recordFits(const tagSBoardInfo* info, size_t end, const char* step) const;
    // Version record of a board-info record as every board builds it.
    static tagSEachFpgaVersion versionFromRecord(const tagSBoardInfo* info);
    // Flag byte of a version record: bits 0-2, with bit 4 as bit 3.
    static uint8_t upgradeFlag(uint8_t flags) { return static_cast<uint8_t>((flags & 0x07) | ((flags >> 1) & 0x08)); }

    enum class LengthRule { FpgaOnly, EveryKind, EveryKindZeroPasses, None };
    bool checkUpgradeTarget(const tagSFirmwarePack* pack, const SRkUpgradeProcessor& target, LengthRule rule,
                            const std::string& cls);

private:
    mutable std::mutex m_chipMutex;
    std::vector<tagSBoardAndSlotChip> m_chips;
};

// Temperature record of a word: flags and magnitude in hundredths; false for
// sensor kinds without a conversion.
bool temperatureRecordFromWord(uint16_t word, uint8_t kind, uint8_t idx, tagSBoardTempChipInfo& out);
// Record of a plain temperature value (hundredths or whole units), marked valid.
tagSBoardTempChipInfo temperatureRecordFromValue(int value, uint8_t kind, uint8_t idx);
