#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/frameWrapper.h"
#include "upgrade/CKestinFwUnpack.h"
#include "upgrade/UpgradeBase.h"

// The connection of the request that started an upgrade.
struct tagSInterface {
    int64_t fd = 0;
    uint8_t peer[16] = {};
    // The host that asked; what is sent to it goes to it alone.
    std::shared_ptr<CRequestSource> source;

    // The wrapper's connection; zeros without one.
    static tagSInterface of(const _stFrameWrapper* wrapper);
};

// Time budget of a job, in estimated milliseconds.
struct tagSUpgradeTime {
    int doneTime = 0;
    int totalTime = 0;
    uint32_t blockCount = 0;  // 64 KiB erase blocks
    int blockTime = 0;
    uint32_t writeCount = 0;  // 256-byte page writes
    int writeTime = 0;
    int checkTime = 0;
};

// Base of the firmware, front-panel and image jobs: their targets, the block
// they write, the result and percentage, the time budget, the chips' upgrade
// flags and the upgrade-progress report to the desktop application.
class CFwUpgradeBase : public CUpgradeBase, public CJobSleep {
public:

    CFwUpgradeBase(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* pack, const tagSInterface& iface,
                   CEventCreator* creator);
    ~CFwUpgradeBase() override = default;

    bool isFrontPanelUpgrading() override { return false; }
    bool setUpgradePercent(unsigned int percent) override;
    bool setUpgradeResult(unsigned char result) override;
    // The report of the first target (zeros without one).
    void sendStatusMiravo() override;
    void updateUpgradeTime(unsigned int length) override;

    uint8_t getUpgradeResult() const;
    uint16_t getUpgradePercent() const;
    // Status for the application of a whole percent and a result.
    static int TranUpgradeResult(unsigned char percent, unsigned char result);
    // One report for one target, percent in hundredths.
    void sendStatusMiravo(const SRkUpgradeProcessor& target, int percent, unsigned char result);
    // Adds finished work; the progress in hundredths of a percent.
    int addProgress(int ms);
    // One upgrade flag of a chip: which 0 erase done, 1 check finished, 2
    // check passed, 3 bit 1; false for another which or a missing board or chip.
    bool GetUpgradeStatus(unsigned short slot, unsigned char boardType, unsigned char chipType,
                          unsigned char chipIndex, unsigned char which);
    void ClearUpgradeFlag(unsigned short slot, unsigned char boardType, unsigned char chipType,
                          unsigned char chipIndex);

    const tagSUpgradeTime& upgradeTime() const { return m_upgradeTime; }

protected:
    std::vector<SRkUpgradeProcessor> m_ups;
    tagSFirmwarePack* m_pFwPack = nullptr;
    tagSInterface m_interface;
    tagSUpgradeTime m_upgradeTime;
    mutable std::mutex m_resultMutex;
    uint8_t m_result = 0;
    uint16_t m_percent = 0;
};
