#include "upgrade/jobs/FrontPanelFlashUpgrade.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFrontFrame.h"
#include "upgrade/UpgradeLinks.h"

namespace {

constexpr uint32_t kEraseBlock = 65536;
constexpr uint32_t kPage = 256;
constexpr uint16_t kEraseFrame = 39;  // lengths n of the front-panel flash frames
constexpr uint16_t kWriteFrame = 295;
constexpr uint16_t kCheckFrame = 43;
constexpr int kErasePoll = 100;   // ms
constexpr int kVerifyPoll = 300;  // ms
constexpr int kVerifyPolls = 100;
constexpr int kVerifyCounted = 5000;  // ms
constexpr uint32_t kReportEveryPieces = 200;

}  // namespace

CFrontPanelFlashUpgrade::CFrontPanelFlashUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                                                 const tagSInterface& iface, CEventCreator* creator)
    : CFwUpgradeBase(std::move(targets), block, iface, creator)
{
    spdlog::debug("CFrontPanelFlashUpgrade constructed");
}

CFrontPanelFlashUpgrade::CFrontPanelFlashUpgrade(std::string path, const tagSInterface& iface,
                                                 CEventCreator* creator)
    : CFwUpgradeBase({frontPanelTarget()}, nullptr, iface, creator), m_filePath(std::move(path))
{
}

void CFrontPanelFlashUpgrade::lockIO(bool lock) { CArmToFrontFrame0040::lockFrontPanel(lock); }

bool CFrontPanelFlashUpgrade::frontPanelPresent() const
{
    return upgradelinks::presentBoard(kSlot, kBoardType) != nullptr;
}

void CFrontPanelFlashUpgrade::clearPanelFlags() { ClearUpgradeFlag(kSlot, kBoardType, kChipType, kChipIndex); }

void CFrontPanelFlashUpgrade::doUpgradeSlow(enumSlowUpgradeChildFrame step, uint32_t address, uint32_t length,
                                            const uint8_t* data, uint32_t extra)
{
    tagSOpFlash record;
    record.slot = kSlot;
    record.boardType = kBoardType;
    record.boardIndex = 0;
    record.kind = 2;
    record.chipIndex = kChipIndex;
    record.step = step;
    record.address = address;
    record.length = length;
    uint16_t n = kEraseFrame;
    if (step == SLOW_UPGRADE_WRITE) {
        if (data != nullptr) {
            std::memcpy(record.data, data, kPage);
        }
        n = kWriteFrame;
    } else if (step == SLOW_UPGRADE_CRC_CHECK) {
        for (int i = 0; i < 4; ++i) {
            record.data[i] = static_cast<uint8_t>((extra >> (8 * i)) & 0xFF);
        }
        n = kCheckFrame;
    }
    COpFlash::GetInstance()->OpFrontPanelFlash(n, &record, 4);
}

void CFrontPanelFlashUpgrade::logoOrFontLibFlashClean(uint32_t address)
{
    spdlog::debug("FrontPanelLogoOrFontLibFlashClean start\n");
    const uint32_t blocks = m_upgradeTime.blockCount;
    // Cleared before the frame: the panel may report before the next line.
    clearPanelFlags();
    doUpgradeSlow(SLOW_UPGRADE_ERASE, address, blocks * kEraseBlock, nullptr, 0);
    bool erased = false;
    const uint64_t budget = static_cast<uint64_t>(blocks) * static_cast<uint64_t>(m_upgradeTime.blockTime);
    uint64_t counted = 0;
    if (blocks > 0) {
        const uint64_t polls = std::max<uint64_t>(40ULL * blocks, 1);
        for (uint64_t i = 0; i < polls; ++i) {
            sleepFor(std::chrono::milliseconds(kErasePoll));
            if (counted < budget) {
                counted += kErasePoll;
                setUpgradePercent(static_cast<unsigned>(addProgress(kErasePoll)));
            }
            if (counted >= budget) {
                if (!frontPanelPresent()) {
                    break;
                }
                if (GetUpgradeStatus(kSlot, kBoardType, kChipType, kChipIndex, 0)) {
                    erased = true;
                    break;
                }
            }
            if (i % 10 == 0) {
                sendStatusMiravo();
            }
        }
    }
    if (erased) {
        setUpgradePercent(static_cast<unsigned>(addProgress(static_cast<int>(budget - counted))));
        spdlog::debug("eraser success\r\n");
    } else {
        spdlog::debug("FrontPanelLogoOrFontLibFlashClean failed");
        setUpgradeResult(1);
    }
    sendStatusMiravo();
    spdlog::debug("FrontPanelLogoOrFontLibFlashClean end\n");
}

void CFrontPanelFlashUpgrade::logoOrFontLibFlashWrite(uint32_t address, const uint8_t* data, uint32_t length)
{
    spdlog::debug("FrontPanelLogoOrFontLibFlashWrite start\n");
    if (length > 0 && data != nullptr && frontPanelPresent()) {
        uint32_t piece = 0;
        for (uint64_t offset = 0; offset < length; offset += kPage, ++piece) {
            uint8_t bytes[kPage] = {};
            std::memcpy(bytes, data + offset, std::min<uint64_t>(kPage, length - offset));
            doUpgradeSlow(SLOW_UPGRADE_WRITE, static_cast<uint32_t>(address + offset), kPage, bytes, 0);
            sleepFor(std::chrono::microseconds(5500));
            setUpgradePercent(static_cast<unsigned>(addProgress(5)));
            if (piece % kReportEveryPieces == 0) {
                sendStatusMiravo();
            }
        }
    }
    spdlog::debug("FrontPanelLogoOrFontLibFlashWrite end\n");
}

void CFrontPanelFlashUpgrade::logoOrFontLibFlashCrcCheck(uint32_t address, uint32_t length, uint32_t crc)
{
    clearPanelFlags();
    doUpgradeSlow(SLOW_UPGRADE_CRC_CHECK, address, length, nullptr, crc);
    bool finished = false;
    bool passed = false;
    int counted = 0;
    for (int i = 0; i < kVerifyPolls; ++i) {
        sleepFor(std::chrono::milliseconds(kVerifyPoll));
        if (!frontPanelPresent()) {
            break;
        }
        if (counted <= kVerifyCounted) {
            counted += kVerifyPoll;
            setUpgradePercent(static_cast<unsigned>(addProgress(kVerifyPoll)));
        }
        finished = GetUpgradeStatus(kSlot, kBoardType, kChipType, kChipIndex, 1);
        passed = GetUpgradeStatus(kSlot, kBoardType, kChipType, kChipIndex, 2);
        if (finished) {
            break;
        }
        if (i % 3 == 0) {
            sendStatusMiravo();
        }
    }
    spdlog::debug("logoOrFontLibFlashCrcCheck: finish {} crc {}", finished ? 1 : 0, passed ? 1 : 0);
    setUpgradePercent(10000);
    setUpgradeResult(finished && passed ? 0 : 2);
    sendStatusMiravo();
}
