#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "upgrade/FwUpgradeBase.h"
#include "upgrade/OpFlash.h"

// Base of the jobs that write a data file into the front panel's flash:
// erase, 256-byte writes and a CRC-32 check, as front-panel flash frames,
// polling the panel's upgrade flags (chip type 2, index 0) between the
// steps; the panel's keys are locked meanwhile. The flags are cleared just
// before each erase and check frame, so that flags of an earlier upgrade
// pass nothing while a report that comes at once is kept. Its jobs report for the front panel (slot and board type 0xF8,
// program type 2).
class CFrontPanelFlashUpgrade : public CFwUpgradeBase {
public:
    static constexpr uint16_t kSlot = 0xF8;
    static constexpr uint8_t kBoardType = 0xF8;
    static constexpr uint8_t kChipType = 2;
    static constexpr uint8_t kChipIndex = 0;
    // The target the reports of a file job name.
    static SRkUpgradeProcessor frontPanelTarget() { return {kSlot, kBoardType, 0, kChipType, kChipIndex}; }

    CFrontPanelFlashUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                            const tagSInterface& iface, CEventCreator* creator);
    // A job writing the file at path.
    CFrontPanelFlashUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator);
    ~CFrontPanelFlashUpgrade() override = default;

    bool isFrontPanelUpgrading() override { return false; }
    // The front panel's key lock frame.
    void lockIO(bool lock) override;

    // Erase of the budget's blocks from address; result 1 when the panel
    // does not confirm it.
    void logoOrFontLibFlashClean(uint32_t address);
    // length bytes from address, 256 a frame, the last padded with zeros.
    void logoOrFontLibFlashWrite(uint32_t address, const uint8_t* data, uint32_t length);
    // The check of length bytes against crc; sets percent 10000 and the
    // final result (0 checked and passed, else 2) and reports it.
    void logoOrFontLibFlashCrcCheck(uint32_t address, uint32_t length, uint32_t crc);
    // Builds and sends the record of one step: data holds the 256 bytes of
    // a write, extra the CRC of a check.
    void doUpgradeSlow(enumSlowUpgradeChildFrame step, uint32_t address, uint32_t length, const uint8_t* data,
                       uint32_t extra);

    const std::string& filePath() const { return m_filePath; }

protected:
    bool frontPanelPresent() const;
    void clearPanelFlags();

    std::string m_filePath;
};

// Writes a font library file, unchanged, into the front panel's flash at
// 0x100000.
class CFrontPanelFontUpgrade : public CFrontPanelFlashUpgrade {
public:
    static constexpr uint32_t kAddress = 0x100000;

    CFrontPanelFontUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator);
    // Event type 4.
    CFrontPanelFontUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                           const tagSInterface& iface, CEventCreator* creator);

    void upgrade() override;
    bool isFrontPanelUpgrading() override { return true; }
    // The whole file; false when it is empty or cannot be sized or read.
    bool getFontData(std::vector<uint8_t>& data) const;
};

// Writes a BMP picture into the front panel's flash at 0x300000 as its logo:
// a 16-byte header (width and height as u16 at 4 and 6) and RGB565 pixels,
// top row first. A file over 2,880,000 bytes, or one the bitmap reader
// refuses, ends with result 2 before anything is erased.
class CFrontPanelLogoUpgrade : public CFrontPanelFlashUpgrade {
public:
    static constexpr uint32_t kAddress = 0x300000;
    static constexpr uint64_t kMaxFileSize = 2880000;
    static constexpr size_t kImageHeader = 16;

    CFrontPanelLogoUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator);
    // Event type 3.
    CFrontPanelLogoUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                           const tagSInterface& iface, CEventCreator* creator);

    void upgrade() override;
    bool isFrontPanelUpgrading() override { return true; }
    // False, with an error line, when the file is larger than the limit.
    bool isLogoValid() const;
    // Loads the picture, gives its |width| and |height| and writes its RGB565
    // pixels into out when they fit outLength; false when the file does not
    // load, out is null or too short.
    bool getFrontPanelLogoData(uint8_t* out, uint32_t outLength, uint16_t& width, uint16_t& height) const;
};
