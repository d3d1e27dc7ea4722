#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "upgrade/FwUpgradeBase.h"
#include "upgrade/OpFlash.h"

// Writes one program block into the flash of the chip it is meant for, on
// one board or on several boards of one kind at once: erase, 256-byte page
// writes and a CRC-32 check, each step one FPGA slow-upgrade command (the
// front panel's own program: front-panel flash frames). The job polls the
// chips' upgrade flags in the hardware model and keeps one result per
// target slot: 0 verified, 1 erase not confirmed, 2 failed.
class CFlashBoardFwUpgrade : public CFwUpgradeBase {
public:
    static constexpr uint8_t kFrontPanelType = 248;

    CFlashBoardFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets, tagSFirmwarePack* block,
                         const tagSInterface& iface, CEventCreator* creator);
    ~CFlashBoardFwUpgrade() override = default;

    void upgrade() override;
    bool isFrontPanelUpgrading() override { return m_frontPanelUpgrading.load(); }
    // One report per target, with the shared percent and the slot's result.
    void sendStatusMiravo() override;
    // Locks or unlocks the front panel's keys when the first target is the
    // front panel; nothing for other boards.
    void lockIO(bool lock) override;
    using CFwUpgradeBase::sendStatusMiravo;
    using CFwUpgradeBase::setUpgradeResult;
    // Stores the result of a target slot (low byte of its slot number).
    virtual bool setUpgradeResult(unsigned char result, unsigned char slot);

    void flashBoardClean(uint32_t address);
    void flashBoardWrite(uint32_t address, const uint8_t* data, uint32_t length);
    void flashBoardCrcCheck(uint32_t address, uint32_t length, uint32_t crc);
    // Sends one step: data holds the 256 bytes of a write, extra the CRC of
    // a check.
    void doUpgradeSlow(enumSlowUpgradeChildFrame step, uint32_t address, uint32_t length, const uint8_t* data,
                       uint32_t extra);
    // Addressing of the steps: several slots give slot 0xFFFF and board
    // index 0xFF; one slot, several chips (or a board whose chips of one
    // type take one program) chip index 0xFF.
    void getUpgradeBoardInfo(uint16_t& slot, uint8_t& boardIndex, uint8_t& chipIndex, uint16_t& fpgaChipType) const;
    // The flash start address of the chip on the present board at (slot,
    // board type); false when there is no such board or chip record.
    bool getBoardVersionAddress(uint16_t slot, uint8_t boardType, uint8_t chipType, uint8_t chipIndex,
                                uint32_t& address) const;
    // True when at least one target slot was erased (a result other than 1).
    bool isEraseSuccess() const;
    // Sends the record through the FPGA path, its step mapped to the FPGA
    // operation (written back into the record).
    void opFPGAFlash(tagSOpFlash* record, uint16_t fpgaChipType);

    std::map<uint8_t, uint8_t> slotResults() const { return m_slotResults; }

private:
    bool isFrontPanelPath() const;
    // Clears the upgrade flags of every target chip, just before an erase or
    // a check frame: flags of an earlier upgrade pass nothing, while a
    // report that comes at once is kept.
    void clearTargetFlags();

    std::recursive_mutex m_flashMutex;
    std::atomic<bool> m_frontPanelUpgrading{false};
    std::map<uint8_t, uint8_t> m_slotResults;
};
