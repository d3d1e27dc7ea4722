#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "upgrade/FwUpgradeBase.h"

// Stages a new ARM main program for the main board: the block's data, a
// gzip-compressed tar archive, is written to the board's staging archive and
// unpacked into the emptied update folder through the platform layer; the
// archive must bring an upgrade script ("upgrade.sh" or "update.sh") and at
// most one file in "program", whose last 64 bytes are a version block that
// fits this processor. Nothing is run. Result 0 staged, 2 an archive that
// did not unpack whole (a member refused, past the unpack limit, or a
// broken stream), no script, more than one program file, a refused block or
// target list or a file-system error, 3 a program file that fails its
// check; on every failure the archive and the update folder are removed. Progress 30, 60, 90 and 98 percent a
// second apart from a reporter thread, then 100 with the result.
class CRKMainFwUpgrade : public CFwUpgradeBase {
public:
    static constexpr uint8_t kMainBoardType = 240;
    static constexpr uint8_t kVersionBlock = 64;
    static constexpr uint8_t VIDEO_PROCESSOR_TYPE = 12;
    static constexpr uint8_t PRODUCT_TYPE = 0;
    static constexpr uint8_t CHIP_IDX = 1;
    static constexpr uint8_t PROGRAM_TYPE = 2;
    static constexpr uint8_t PCB_COMPATIBLE_SET_NUM = 1;

    CRKMainFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets, tagSFirmwarePack* block,
                     const tagSInterface& iface, CEventCreator* creator);
    ~CRKMainFwUpgrade() override = default;

    void upgrade() override;
    // Only logs: the main board has no unit to lock.
    void lockIO(bool lock) override;

    // Writes the block's data as the archive; its board path.
    std::string createGzip();
    // Unpack, checks, progress and result; path is only logged.
    bool upgradeGzip(const std::string& path);
    // The program folder holds at most one file, with a valid version block;
    // sets the result on failure.
    bool isBinValid();
    static bool CheckMainBoardProgramValidity(const uint8_t* block, uint8_t length);

    static std::string getTempDirectory() { return "/data/local/videoProcessor/update"; }
    static std::string getUpgradeFilePath() { return "/data/local/videoProcessor/update.tar.gz"; }

private:
    // Unpack and checks; the result is set on failure.
    void unpackAndCheck();
    // Removes the archive and the update folder.
    void removeStaged();
    void finalReport();
};
