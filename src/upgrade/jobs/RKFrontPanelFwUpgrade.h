#pragma once

#include <cstdint>
#include <vector>

#include "upgrade/FwUpgradeBase.h"

// Sends a front-panel program, taken from one program block, to the front
// panel as a file: a length frame, then data frames of at most 1024 bytes,
// the last four bytes of the file being the CRC-32 of the program (LE). The
// panel's keys are locked meanwhile; no answer is awaited.
class CRKFrontPanelFwUpgrade : public CFwUpgradeBase {
public:
    static constexpr uint32_t kPiece = 1024;
    static constexpr uint16_t kCommand = 0x00F2;
    static constexpr size_t kLengthFrame = 34;
    static constexpr size_t kDataHeader = 29;

    // Event type 2.
    CRKFrontPanelFwUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                           const tagSInterface& iface, CEventCreator* creator);
    ~CRKFrontPanelFwUpgrade() override = default;

    void upgrade() override;
    void lockIO(bool lock) override;

    using CFwUpgradeBase::updateUpgradeTime;
    // The budget of the block's 1024-byte pieces, 5 ms each.
    void updateUpgradeTime();
    bool sendUpgradeFileLength(int fileLength);
    // The data frames of the file's first fileLength - 4 bytes, then the CRC
    // frame; percent 10000 and result 0.
    bool sendUpgradeFile(const uint8_t* data, uint32_t fileLength, uint32_t crc);
    bool sendUpgradeBuffer(const uint8_t* bytes, uint32_t offset, uint32_t n, uint8_t last);

private:
    uint32_t dataLength() const;
};
