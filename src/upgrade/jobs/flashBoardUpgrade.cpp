#include "upgrade/jobs/flashBoardUpgrade.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/Crc32.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "upgrade/UpgradeLinks.h"
#include "frames/fpga/PayloadBytes.h"

namespace {
using payloadbytes::putU32;

constexpr uint32_t kBoardEraseBlock = 65536;
constexpr uint32_t kBoardPage = 256;
constexpr uint8_t kFrontPanelChipType = 2;
constexpr uint16_t kCheckFrameLength = 0x2B;
constexpr uint16_t kStepFrameOverhead = 39;
constexpr uint32_t kBoardErasePoll = 100;   // ms
constexpr uint32_t kBoardVerifyPoll = 300;  // ms
constexpr int kBoardVerifyPolls = 100;
constexpr int kVerifyReadFrom = 2000;  // ms of the verify share

uint8_t slotByte(const SRkUpgradeProcessor& target) { return static_cast<uint8_t>(target.slot & 0xFF); }

}  // namespace

CFlashBoardFwUpgrade::CFlashBoardFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets, tagSFirmwarePack* block,
                                           const tagSInterface& iface, CEventCreator* creator)
    : CFwUpgradeBase(targets, block, iface, creator)
{
    for (const SRkUpgradeProcessor& target : m_ups) {
        m_slotResults.emplace(slotByte(target), 0);
    }
    spdlog::debug("CFlashBoardFwUpgrade constructed");
}

bool CFlashBoardFwUpgrade::setUpgradeResult(unsigned char result, unsigned char slot)
{
    m_slotResults[slot] = result;
    return true;
}

void CFlashBoardFwUpgrade::sendStatusMiravo()
{
    const int percent = getUpgradePercent();
    for (const SRkUpgradeProcessor& target : m_ups) {
        CFwUpgradeBase::sendStatusMiravo(target, percent, m_slotResults[slotByte(target)]);
    }
}

void CFlashBoardFwUpgrade::lockIO(bool lock)
{
    if (!m_ups.empty() && m_ups.front().boardType == kFrontPanelType) {
        CArmToFrontFrame0040::lockFrontPanel(lock);
    }
}

bool CFlashBoardFwUpgrade::isFrontPanelPath() const
{
    const SRkUpgradeProcessor& first = m_ups.front();
    return first.boardType == kFrontPanelType && first.programType == kFrontPanelChipType && first.programIndex == 0;
}

bool CFlashBoardFwUpgrade::isEraseSuccess() const
{
    return std::any_of(m_slotResults.begin(), m_slotResults.end(), [](const auto& entry) { return entry.second != 1; });
}

bool CFlashBoardFwUpgrade::getBoardVersionAddress(uint16_t slot, uint8_t boardType, uint8_t chipType,
                                                  uint8_t chipIndex, uint32_t& address) const
{
    const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(slot, boardType);
    if (board == nullptr) {
        return false;
    }
    const std::optional<SFwChipVersion> version = board->chipVersion(chipType, chipIndex);
    if (!version) {
        return false;
    }
    address = version->flashAddress;
    return true;
}

void CFlashBoardFwUpgrade::getUpgradeBoardInfo(uint16_t& slot, uint8_t& boardIndex, uint8_t& chipIndex,
                                               uint16_t& fpgaChipType) const
{
    slot = 0;
    boardIndex = 0;
    chipIndex = 0;
    fpgaChipType = 0;
    const SRkUpgradeProcessor& first = m_ups.front();
    if (m_ups.size() == 1) {
        slot = static_cast<uint16_t>(first.slot);
        boardIndex = static_cast<uint8_t>(first.boardIndex);
        chipIndex = static_cast<uint8_t>(first.programIndex);
    } else {
        bool severalSlots = false;
        for (size_t i = 1; i < m_ups.size(); ++i) {
            const uint16_t previous = static_cast<uint16_t>(m_ups[i - 1].slot);
            if (previous != 0 && static_cast<uint16_t>(m_ups[i].slot) != previous) {
                severalSlots = true;
                break;
            }
        }
        if (severalSlots) {
            slot = 0xFFFF;
            boardIndex = 0xFF;
        } else {
            // One slot: its board, and all chips when the targets name several.
            slot = static_cast<uint16_t>(first.slot);
            boardIndex = static_cast<uint8_t>(first.boardIndex);
            chipIndex = static_cast<uint8_t>(first.programIndex);
            for (const SRkUpgradeProcessor& target : m_ups) {
                if (target.programIndex != first.programIndex) {
                    chipIndex = 0xFF;
                }
            }
        }
        for (const SRkUpgradeProcessor& target : m_ups) {
            const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(
                static_cast<uint16_t>(target.slot), static_cast<uint8_t>(target.boardType));
            if (board != nullptr && board->isHasSameChipType()) {
                chipIndex = 0xFF;
            }
        }
    }
    const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(slot, static_cast<uint8_t>(first.boardType));
    if (board != nullptr) {
        fpgaChipType = board->fpgaChipType(static_cast<uint8_t>(first.programType),
                                           static_cast<uint8_t>(first.programIndex));
    }
}

void CFlashBoardFwUpgrade::doUpgradeSlow(enumSlowUpgradeChildFrame step, uint32_t address, uint32_t length,
                                         const uint8_t* data, uint32_t extra)
{
    uint16_t slot = 0;
    uint8_t boardIndex = 0;
    uint8_t chipIndex = 0;
    uint16_t fpgaChipType = 0;
    getUpgradeBoardInfo(slot, boardIndex, chipIndex, fpgaChipType);
    const SRkUpgradeProcessor& first = m_ups.front();

    tagSOpFlash record;
    record.slot = slot;
    record.boardType = static_cast<uint8_t>(first.boardType);
    record.boardIndex = boardIndex;
    record.kind = first.programType == 2 ? 2 : 3;
    record.chipIndex = chipIndex;
    record.step = step;
    record.address = address;
    record.length = length;
    if (step == SLOW_UPGRADE_WRITE && data != nullptr) {
        std::memcpy(record.data, data, std::min<size_t>(length, sizeof(record.data)));
    } else if (step == SLOW_UPGRADE_CRC_CHECK) {
        putU32(record.data, extra);
    }
    spdlog::info("slot = {},boardIdx = {},chipIdx = {},board_type = {},chipType = {}", slot, boardIndex, chipIndex,
                 first.boardType, fpgaChipType);

    if (isFrontPanelPath()) {
        const uint16_t n = step == SLOW_UPGRADE_CRC_CHECK ? kCheckFrameLength
                                                          : static_cast<uint16_t>(length + kStepFrameOverhead);
        COpFlash::GetInstance()->OpFrontPanelFlash(n, &record, 4);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_flashMutex);
    opFPGAFlash(&record, fpgaChipType);
}

void CFlashBoardFwUpgrade::opFPGAFlash(tagSOpFlash* record, uint16_t fpgaChipType)
{
    if (record == nullptr) {
        return;
    }
    uint8_t op = 0;
    uint32_t interval = 0;
    switch (record->step) {
    case SLOW_UPGRADE_ERASE:
        op = 0x32;
        break;
    case SLOW_UPGRADE_WRITE:
        op = 0x86;
        interval = 5;
        break;
    case SLOW_UPGRADE_CRC_CHECK:
        op = 0x87;
        interval = 5;
        break;
    default:
        break;
    }
    record->step = op;
    std::lock_guard<std::recursive_mutex> lock(m_flashMutex);
    CArmToFpgaFrame::sLowUpgrade(record->slot, record->boardType, static_cast<uint8_t>(fpgaChipType & 0xFF),
                                 record->chipIndex, op, record->address, record->length, record->data, interval);
}

void CFlashBoardFwUpgrade::upgrade()
{
    if (m_ups.empty() || m_pFwPack == nullptr) {
        spdlog::error("CFlashBoardFwUpgrade::upgrade without target or program block");
        return;
    }
    const uint32_t length = m_pFwPack->programLength;
    updateUpgradeTime(length);
    const SRkUpgradeProcessor first = m_ups.front();
    const uint16_t slot = static_cast<uint16_t>(first.slot);
    spdlog::info("CFlashBoardFwUpgrade::upgrade slot{}, boardType{}", slot, m_pFwPack->boardType);
    std::lock_guard<std::recursive_mutex> lock(m_flashMutex);

    const bool frontPanel = first.boardType == kFrontPanelType;
    if (frontPanel && first.programType == 1) {
        spdlog::error("CFlashBoardFwUpgrade::upgrade the front panel takes no program of chip type 1, slot{}", slot);
        setUpgradeResult(2, slotByte(first));
        sendStatusMiravo();
        return;
    }
    if (m_pFwPack->data == nullptr && length > 0) {
        spdlog::error("CFlashBoardFwUpgrade::upgrade block of {} bytes without data, slot{}", length, slot);
        setUpgradeResult(2, slotByte(first));
        sendStatusMiravo();
        return;
    }
    uint32_t address = 0;
    if (!getBoardVersionAddress(slot, m_pFwPack->boardType, static_cast<uint8_t>(first.programType),
                                static_cast<uint8_t>(first.programIndex), address)) {
        spdlog::error("FindEachBoardVersionAddress failed. slot{}, boardType{}, chipType{}, chipIdx{}", slot,
                      m_pFwPack->boardType, first.programType, first.programIndex);
        setUpgradeResult(2, slotByte(first));
        sendStatusMiravo();
        return;
    }
    if (frontPanel) {
        m_frontPanelUpgrading = true;
        CArmToFrontFrame0040::lockFrontPanel(true);
    }
    lockIO(true);

    // Chips of type 1 take whole 64 KiB blocks only.
    const uint32_t covered = first.programType == 1 ? length - length % kBoardEraseBlock : length;
    CCrc32 crc32;
    const uint32_t crc = crc32.CrcCompute(m_pFwPack->data, covered, true);

    flashBoardClean(address);
    if (isEraseSuccess()) {
        std::vector<uint8_t> image;
        if (frontPanel) {
            // The front panel's image: length, data, CRC.
            image.resize(static_cast<size_t>(length) + 8);
            putU32(image.data(), length);
            if (length > 0) {
                std::memcpy(image.data() + 4, m_pFwPack->data, length);
            }
            putU32(image.data() + 4 + length, crc);
        } else if (covered > 0) {
            image.assign(m_pFwPack->data, m_pFwPack->data + covered);
        }
        spdlog::info("CFlashBoardFwUpgrade::upgrade boardType 0x{:02x} programType 0x{:02x} fwDataLen {} crcDataLen {} "
                     "writeDataLen {}, crc{}",
                     first.boardType, first.programType, length, covered, image.size(), crc);
        flashBoardWrite(address, image.data(), static_cast<uint32_t>(image.size()));
        image.clear();
        image.shrink_to_fit();
        flashBoardCrcCheck(address, covered, crc);
        if (frontPanel) {
            m_frontPanelUpgrading = false;
            CArmToFrontFrame0040::lockFrontPanel(false);
        }
    }
    lockIO(false);
}

void CFlashBoardFwUpgrade::clearTargetFlags()
{
    std::lock_guard<std::recursive_mutex> lock(m_flashMutex);
    for (const SRkUpgradeProcessor& target : m_ups) {
        ClearUpgradeFlag(static_cast<uint16_t>(target.slot), static_cast<uint8_t>(target.boardType),
                         static_cast<uint8_t>(target.programType), static_cast<uint8_t>(target.programIndex));
    }
}

void CFlashBoardFwUpgrade::flashBoardClean(uint32_t address)
{
    spdlog::info("FlashBoardClean start");
    const uint32_t blocks = m_upgradeTime.blockCount;
    const uint64_t polls = 40ULL * blocks;
    const uint64_t share = static_cast<uint64_t>(blocks) * static_cast<uint64_t>(m_upgradeTime.blockTime);
    // Cleared before the frame: a board may report before the next line.
    clearTargetFlags();
    doUpgradeSlow(SLOW_UPGRADE_ERASE, address, blocks * kBoardEraseBlock, nullptr, 0);
    std::vector<bool> erased(m_ups.size(), false);
    uint64_t spent = 0;
    for (uint64_t i = 0; i < polls; ++i) {
        spdlog::debug("flashBoardClean: {}/{}", i, polls);
        sleepFor(std::chrono::milliseconds(kBoardErasePoll));
        if (spent < share) {
            spent += kBoardErasePoll;
            setUpgradePercent(static_cast<unsigned>(addProgress(static_cast<int>(kBoardErasePoll))));
        }
        if (spent >= share) {
            bool all = true;
            for (size_t t = 0; t < m_ups.size(); ++t) {
                if (!erased[t]) {
                    const SRkUpgradeProcessor& target = m_ups[t];
                    std::lock_guard<std::recursive_mutex> lock(m_flashMutex);
                    erased[t] = GetUpgradeStatus(static_cast<uint16_t>(target.slot),
                                                 static_cast<uint8_t>(target.boardType),
                                                 static_cast<uint8_t>(target.programType),
                                                 static_cast<uint8_t>(target.programIndex), 0);
                    spdlog::info("loop {}/{} slot{} eraseSuccess: {}", i, polls, target.slot, erased[t]);
                }
                all = all && erased[t];
            }
            if (all) {
                setUpgradePercent(static_cast<unsigned>(addProgress(static_cast<int>(share - spent))));
                spdlog::info("allEarse Success");
                break;
            }
        }
        if (i % 10 == 0) {
            sendStatusMiravo();
        }
    }
    for (size_t t = 0; t < m_ups.size(); ++t) {
        spdlog::info("slot{}, eraseSuccess: {}\r\n", m_ups[t].slot, erased[t]);
        if (!erased[t]) {
            setUpgradeResult(1, slotByte(m_ups[t]));
        }
    }
    sendStatusMiravo();
}

void CFlashBoardFwUpgrade::flashBoardWrite(uint32_t address, const uint8_t* data, uint32_t length)
{
    const int pageTime = m_upgradeTime.writeTime > 0 ? m_upgradeTime.writeTime : 5;
    const uint32_t reportEvery = static_cast<uint32_t>(std::max(1, 1000 / pageTime));
    spdlog::info("flashBoardWrite: start address {} secs {}. \r\n", address, length * 5.5 / 256);
    uint32_t at = address;
    for (uint32_t k = 0, offset = 0; offset < length; ++k, offset += kBoardPage) {
        uint8_t page[kBoardPage] = {};
        std::memcpy(page, data + offset, std::min<uint32_t>(kBoardPage, length - offset));
        doUpgradeSlow(SLOW_UPGRADE_WRITE, at, kBoardPage, page, 0);
        at += kBoardPage;
        sleepFor(std::chrono::microseconds(pageTime * 1000 + 500));
        setUpgradePercent(static_cast<unsigned>(addProgress(pageTime)));
        if (k % reportEvery == 0) {
            sendStatusMiravo();
        }
    }
    sendStatusMiravo();
    spdlog::info("FlashBoardWrite finish. \r\n");
}

void CFlashBoardFwUpgrade::flashBoardCrcCheck(uint32_t address, uint32_t length, uint32_t crc)
{
    clearTargetFlags();
    doUpgradeSlow(SLOW_UPGRADE_CRC_CHECK, address, length, nullptr, crc);
    const size_t count = m_ups.size();
    std::vector<bool> finished(count, false);
    std::vector<bool> passed(count, false);
    const auto readFlags = [&] {
        bool all = true;
        for (size_t t = 0; t < count; ++t) {
            const SRkUpgradeProcessor& target = m_ups[t];
            std::lock_guard<std::recursive_mutex> lock(m_flashMutex);
            const auto flag = [&](unsigned char which) {
                return GetUpgradeStatus(static_cast<uint16_t>(target.slot), static_cast<uint8_t>(target.boardType),
                                        static_cast<uint8_t>(target.programType),
                                        static_cast<uint8_t>(target.programIndex), which);
            };
            finished[t] = flag(1);
            passed[t] = flag(2);
            spdlog::info("flashBoardCrcCheck slot: {} verifyFinish {} verifySuccess={}", target.slot, finished[t],
                         passed[t]);
            all = all && finished[t];
        }
        return all;
    };
    int spent = 0;
    bool seenFinished = false;
    for (int i = 0; i < kBoardVerifyPolls; ++i) {
        spdlog::debug("flashBoardCrcCheck: remain {}/{}", i, kBoardVerifyPolls);
        sleepFor(std::chrono::milliseconds(kBoardVerifyPoll));
        if (spent < m_upgradeTime.checkTime) {
            spent += static_cast<int>(kBoardVerifyPoll);
            setUpgradePercent(static_cast<unsigned>(addProgress(static_cast<int>(kBoardVerifyPoll))));
        }
        if (spent >= kVerifyReadFrom && readFlags()) {
            // Finished twice in a row ends the wait.
            if (seenFinished) {
                break;
            }
            seenFinished = true;
        }
        if (i % 3 == 0) {
            sendStatusMiravo();
        }
    }
    for (size_t t = 0; t < count; ++t) {
        spdlog::info("flashBoardCrcCheck slot: {} verifyFinish {} verifySuccess={}", m_ups[t].slot, finished[t],
                     passed[t]);
        setUpgradePercent(10000);
        setUpgradeResult(finished[t] && passed[t] ? 0 : 2, slotByte(m_ups[t]));
    }
    sendStatusMiravo();
}
