// The board flash job on the worker pool: the slow-upgrade commands that
// reach the FPGA link, the polls of the chips' upgrade flags (set by the
// test in the hardware model) and the result per target slot; and the
// front panel's own program as front-panel flash frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "JobFixture.h"
#include "core/LogCapture.h"
#include "hardware/CFrontPanelSimulator.h"
#include "upgrade/jobs/flashBoardUpgrade.h"

namespace {

using namespace jobtest;

constexpr uint32_t kType1Address = 0x00100000;  // chip type 1, from the board reports
constexpr uint32_t kType2Address = 0x00200000;  // chip type 2
constexpr uint32_t kPanelAddress = 0x00080000;

uint32_t zlibCrc(const uint8_t* data, size_t n)
{
    return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(n)));
}

std::shared_ptr<CBaseBoard> inputBoard(uint16_t slot)
{
    return CDeviceSimulator::getInstance()->getSubBoardSimulator(slot, kInputType, 1);
}

// Input boards (type 16) in slots 3 and 5: chip 0 of chip type 1 (FPGA
// chip type 1) at kType1Address, and a chip of chip type 2 at kType2Address.
void buildChassis()
{
    applyChassis();
    for (uint16_t slot : {3, 5}) {
        RecordBuilder input(622, slot, kInputType);
        input.u16(6, 1).u16(15, static_cast<uint16_t>(kType1Address >> 16));
        applyBoardRecord(input);
        tagSEachFpgaVersion chip2;
        chip2.chipType = 2;
        chip2.chipIdx = 0;
        chip2.further = kType2Address;
        inputBoard(slot)->SetChipVersionInfo(chip2);
    }
}

tagSFirmwarePack block(uint8_t boardType, uint8_t code, const Bytes& data)
{
    tagSFirmwarePack pack;
    pack.boardType = boardType;
    pack.chipType = code;
    pack.programLength = static_cast<uint32_t>(data.size());
    pack.data = data.data();
    return pack;
}

class FlashBoardUpgrade : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startService();
        buildChassis();
    }
    void SetUp() override
    {
        platform::desktop::ClearFpgaLinkFrames();
        CDeviceSimulator::m_helper.getBasicData()->setClearUpgrade();
        for (uint16_t slot : {3, 5}) {
            for (uint8_t type : {1, 2}) {
                inputBoard(slot)->ClearChipUpgradeFlag(type, 0);
            }
        }
    }
    CJobCreator creator;
};

struct SBoardCase {
    const char* name;
    std::vector<SRkUpgradeProcessor> targets;
    uint8_t code;  // the block's chip-type code: 0 chip type 2, 1 chip type 1
    size_t length;
    SFlagPlan flags;
    // What reaches the FPGA link.
    uint16_t slot;  // payload bytes 1-2
    uint8_t fpgaChipType;
    uint32_t address;
    uint32_t eraseLength;
    size_t writes;
    uint32_t checked;  // bytes the check covers; 0: no check frame
    // The waits and the statuses per slot.
    int erasePolls;
    int verifyPolls;
    std::vector<std::pair<int, int>> statuses;
    const char* addressingLine;
};

std::function<std::vector<tagSEachFpgaVersion*>()> chipsOf(std::vector<uint16_t> slots, uint8_t chipType)
{
    return [slots, chipType] {
        std::vector<tagSEachFpgaVersion*> out;
        for (uint16_t slot : slots) {
            out.push_back(inputBoard(slot)->GetChipVersionInfo(chipType, 0));
        }
        return out;
    };
}

TEST_F(FlashBoardUpgrade, StepsPollsAndResults)
{
    const SRkUpgradeProcessor slot3type2{3, kInputType, 0, 2, 0};
    const SRkUpgradeProcessor slot3type1{3, kInputType, 0, 1, 0};
    const SRkUpgradeProcessor slot5type1{5, kInputType, 0, 1, 0};
    const uint16_t fpga3 = inputBoard(3)->GetSlotToFPGA();
    const std::vector<SBoardCase> cases = {
        {"chip type 2, 70000 bytes", {slot3type2}, 0, 70000, {1, 7, chipsOf({3}, 2)},
         fpga3, 0xFF, kType2Address, 131072, 274, 70000, 6, 8, {{3, 4}}, "slot = 3,boardIdx = 0,chipIdx = 0"},
        {"chip type 1, 200000 bytes: whole blocks only", {slot3type1}, 1, 200000, {1, 7, chipsOf({3}, 1)},
         fpga3, 1, kType1Address, 196608, 768, 196608, 9, 8, {{3, 4}}, nullptr},
        {"chip type 1 under 65536 bytes", {slot3type1}, 1, 60000, {1, 7, chipsOf({3}, 1)},
         fpga3, 1, kType1Address, 0, 0, 0, 0, 0, {{3, 5}}, nullptr},
        {"slots 3 and 5", {slot3type1, slot5type1}, 1, 65536, {2, 7, chipsOf({3, 5}, 1)},
         0xFFFF, 1, kType1Address, 65536, 256, 65536, 3, 8, {{3, 4}, {5, 4}}, "slot = 65535,boardIdx = 255"},
        {"verify finished at the tenth poll", {slot3type2}, 0, 1000, {1, 10, chipsOf({3}, 2)},
         fpga3, 0xFF, kType2Address, 65536, 4, 1000, 3, 11, {{3, 4}}, nullptr},
        {"verify never finished", {slot3type2}, 0, 1000, {1, -1, chipsOf({3}, 2)},
         fpga3, 0xFF, kType2Address, 65536, 4, 1000, 3, 100, {{3, 6}}, nullptr},
        {"erase never confirmed", {slot3type2}, 0, 1000, {-1, -1, chipsOf({3}, 2)},
         fpga3, 0xFF, kType2Address, 65536, 0, 0, 40, 0, {{3, 5}}, nullptr},
    };
    for (const SBoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const Bytes data = pattern(c.length, static_cast<uint8_t>(c.length));
        tagSFirmwarePack pack = block(kInputType, c.code, data);
        auto job = std::make_shared<CFlashBoardFwUpgrade>(c.targets, &pack, tagSInterface{}, &creator);
        SWaits waits;
        planWaits(*job, waits, c.flags);
        LogCapture log;
        ASSERT_TRUE(runOnPool(job, creator));
        closeRun(kInputType, c.targets.size() == 1 ? static_cast<uint16_t>(c.targets.front().slot) : 0xFFFF);

        const std::vector<Bytes> frames = slowUpgradePayloads();
        size_t at = 0;
        ASSERT_GE(frames.size(), 1u);
        for (const Bytes& p : frames) {
            EXPECT_EQ(p[1] | (p[2] << 8), c.slot);
            EXPECT_EQ(p[6], kInputType);
            EXPECT_EQ(p[7], c.fpgaChipType);
        }
        // One erase of whole blocks from the chip's address.
        const Bytes& erase = frames[at++];
        ASSERT_EQ(erase[17], 0x32);
        EXPECT_EQ(u32At(erase, 18), c.address);
        EXPECT_EQ(u32At(erase, 31), c.eraseLength);
        // The writes, 256 bytes each at start + 256 k, the last padded with zeros.
        for (size_t k = 0; k < c.writes; ++k, ++at) {
            ASSERT_LT(at, frames.size());
            const Bytes& w = frames[at];
            ASSERT_EQ(w[17], 0x86) << k;
            EXPECT_EQ(w[3], 5) << "interval";
            ASSERT_EQ(u32At(w, 18), c.address + 256 * k);
            Bytes expected(256, 0);
            std::copy(data.begin() + 256 * k, data.begin() + std::min<size_t>(256 * (k + 1), c.checked),
                      expected.begin());
            ASSERT_EQ(Bytes(w.begin() + 22, w.begin() + 278), expected) << k;
        }
        if (c.checked != 0) {
            ASSERT_LT(at, frames.size());
            const Bytes& check = frames[at++];
            ASSERT_EQ(check[17], 0x87);
            EXPECT_EQ(u32At(check, 18), c.address);
            EXPECT_EQ(u32At(check, 22), c.checked);
            EXPECT_EQ(u32At(check, 26), zlibCrc(data.data(), c.checked));
        }
        EXPECT_EQ(at, frames.size()) << "no further frame";
        EXPECT_EQ(waits.erasePolls, c.erasePolls);
        EXPECT_EQ(waits.writePauses, static_cast<int>(c.writes));
        EXPECT_EQ(waits.verifyPolls, c.verifyPolls);
        for (const auto& [slot, status] : c.statuses) {
            EXPECT_EQ(statusOf(slot), status) << "slot " << slot;
        }
        if (c.addressingLine != nullptr) {
            EXPECT_GT(log.count(c.addressingLine), 0u);
        }
        EXPECT_FALSE(job->isFrontPanelUpgrading());
        EXPECT_TRUE(frontPanelFrames().empty()) << "no front-panel frame, no key lock";
    }
}

// Targets that name one slot address it with the first target's board
// index; different chips of that slot give chip index 0xFF.
TEST_F(FlashBoardUpgrade, AddressingOfTargetsInOneSlot)
{
    Bytes data = pattern(10, 1);
    tagSFirmwarePack pack = block(kInputType, 1, data);
    const struct {
        std::vector<SRkUpgradeProcessor> targets;
        uint16_t slot;
        uint8_t boardIndex;
        uint8_t chipIndex;
    } cases[] = {
        {{{3, kInputType, 2, 1, 1}}, 3, 2, 1},
        {{{3, kInputType, 2, 1, 0}, {3, kInputType, 4, 1, 0}}, 3, 2, 0},
        {{{3, kInputType, 2, 1, 0}, {3, kInputType, 4, 1, 1}}, 3, 2, 0xFF},
        {{{3, kInputType, 2, 1, 1}, {5, kInputType, 4, 1, 1}}, 0xFFFF, 0xFF, 0},
    };
    for (const auto& c : cases) {
        CFlashBoardFwUpgrade job(c.targets, &pack, tagSInterface{}, &creator);
        uint16_t slot = 0;
        uint8_t boardIndex = 0;
        uint8_t chipIndex = 0;
        uint16_t fpgaChipType = 0;
        job.getUpgradeBoardInfo(slot, boardIndex, chipIndex, fpgaChipType);
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(boardIndex, c.boardIndex);
        EXPECT_EQ(chipIndex, c.chipIndex);
        EXPECT_EQ(fpgaChipType, c.targets.front().programIndex == 0 ? 1 : 0xFFFF) << "chip 1 is not in the list";
    }
}

TEST_F(FlashBoardUpgrade, RefusedWithoutChipRecordOrForAFrontPanelChipOfType1)
{
    const Bytes data = pattern(70000, 3);
    const struct {
        const char* name;
        SRkUpgradeProcessor target;
        uint8_t boardType;
        const char* line;
        size_t reports;  // a slot without board gets no report and no record
        int status;
    } cases[] = {
        {"no chip record", {3, kInputType, 0, 1, 7}, kInputType,
         "FindEachBoardVersionAddress failed. slot3, boardType16, chipType1, chipIdx7", 1, 6},
        {"no board", {6, kInputType, 0, 1, 0}, kInputType, "FindEachBoardVersionAddress failed. slot6", 0, -1},
        {"front panel, chip type 1", {248, 248, 0, 1, 0}, 248, "the front panel takes no program of chip type 1", 1,
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        tagSFirmwarePack pack = block(c.boardType, 1, data);
        auto job = std::make_shared<CFlashBoardFwUpgrade>(std::vector<SRkUpgradeProcessor>{c.target}, &pack,
                                                          tagSInterface{}, &creator);
        SWaits waits;
        planWaits(*job, waits, {});
        LogCapture log;
        if (c.boardType == 248) {
            std::shared_ptr<CFrontPanelSimulator> front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
            front->SetBoardKey(248, 248, EBoardSet_FrontBoard, 1);
        }
        ASSERT_TRUE(runOnPool(job, creator));
        closeRun(c.boardType);
        EXPECT_EQ(log.count(c.line), 1u);
        EXPECT_EQ(log.count("sendStatusMiravo percent0, result6"), c.reports);
        EXPECT_EQ(statusOf(static_cast<int>(c.target.slot)), c.status);
        EXPECT_TRUE(slowUpgradePayloads().empty());
        EXPECT_TRUE(frontPanelFrames().empty());
        EXPECT_EQ(waits.frontPanelUpgrading.size(), 0u) << "no wait";
    }
}

// The front panel with its program chip (chip type 2) at kPanelAddress.
std::shared_ptr<CFrontPanelSimulator> frontPanelWithProgramChip()
{
    std::shared_ptr<CFrontPanelSimulator> front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
    if (front != nullptr) {
        front->SetBoardKey(248, 248, EBoardSet_FrontBoard, 1);
        tagSEachFpgaVersion record;
        record.chipType = 2;
        record.chipIdx = 0;
        record.further = kPanelAddress;
        front->SetChipVersionInfo(record);
    }
    return front;
}

TEST_F(FlashBoardUpgrade, FrontPanelProgramGoesAsFrontPanelFlashFrames)
{
    std::shared_ptr<CFrontPanelSimulator> front = frontPanelWithProgramChip();
    ASSERT_NE(front, nullptr);

    const Bytes data = pattern(1000, 9);
    const uint32_t crc = zlibCrc(data.data(), data.size());
    tagSFirmwarePack pack = block(248, 0, data);
    auto job = std::make_shared<CFlashBoardFwUpgrade>(std::vector<SRkUpgradeProcessor>{{248, 248, 0, 2, 0}}, &pack,
                                                      tagSInterface{}, &creator);
    SWaits waits;
    planWaits(*job, waits, {1, 7, [front] { return std::vector<tagSEachFpgaVersion*>{front->GetChipVersionInfo(2, 0)}; }});
    EXPECT_FALSE(job->isFrontPanelUpgrading());
    ASSERT_TRUE(runOnPool(job, creator));
    closeRun(248);

    EXPECT_TRUE(slowUpgradePayloads().empty()) << "no FPGA frame";
    const auto frames = frontPanelFrames();
    // The image: the length, the data, the CRC.
    Bytes image = {0xE8, 0x03, 0x00, 0x00};
    image.insert(image.end(), data.begin(), data.end());
    for (int i = 0; i < 4; ++i) {
        image.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    ASSERT_EQ(frames.size(), 2u + 1u + 4u + 1u + 2u);
    for (const auto& f : frames) {
        EXPECT_EQ(f.channelType, FrameChannelType_ATFA_RS232);
        EXPECT_EQ(f.controlType, FrameControlType_UPGRADE_ATFA_RS232);
    }
    EXPECT_EQ(frames[0].bytes, kLock);
    EXPECT_EQ(frames[1].bytes, kLock);
    const Bytes& erase = frames[2].bytes;
    ASSERT_EQ(erase.size(), 31u);
    EXPECT_EQ(Bytes(erase.begin(), erase.begin() + 16),
              (Bytes{0x06, 0, 0, 31, 0, 0, 0, 0, 0xF8, 0, 0xF8, 0, 0, 0, 2, 0}));
    EXPECT_EQ(erase[22], 0x24);
    EXPECT_EQ(u32At(erase, 23), kPanelAddress);
    EXPECT_EQ(u32At(erase, 27), 65536u);
    for (size_t k = 0; k < 4; ++k) {
        const Bytes& w = frames[3 + k].bytes;
        ASSERT_EQ(w.size(), 287u);
        EXPECT_EQ(w[22], 0x85);
        EXPECT_EQ(u32At(w, 23), kPanelAddress + 256 * k);
        EXPECT_EQ(u32At(w, 27), 256u);
        Bytes expected(256, 0);
        std::copy(image.begin() + 256 * k, image.begin() + std::min<size_t>(256 * (k + 1), image.size()),
                  expected.begin());
        EXPECT_EQ(Bytes(w.begin() + 31, w.end()), expected) << k;
    }
    const Bytes& check = frames[7].bytes;
    ASSERT_EQ(check.size(), 35u);
    EXPECT_EQ(check[22], 0x04);
    EXPECT_EQ(u32At(check, 27), 1000u);
    EXPECT_EQ(u32At(check, 31), crc);
    EXPECT_EQ(frames[8].bytes, kUnlock);
    EXPECT_EQ(frames[9].bytes, kUnlock);

    ASSERT_FALSE(waits.frontPanelUpgrading.empty());
    EXPECT_EQ(std::count(waits.frontPanelUpgrading.begin(), waits.frontPanelUpgrading.end(), false), 0)
        << "upgrading from erase to verify";
    EXPECT_FALSE(job->isFrontPanelUpgrading());
    EXPECT_EQ(statusOf(248), 4);
}

// Boards that report at once: a report of the erase or the check that
// lands as soon as the step's frame is handed on counts. Flags an earlier
// upgrade left confirm nothing: they are cleared before the erase and the
// check frame.
TEST_F(FlashBoardUpgrade, ReportRightAfterTheFrameCounts)
{
    using Quick = CQuickReportRoute;
    const auto panelChip = [] {
        return std::vector<tagSEachFpgaVersion*>{
            CDeviceSimulator::getInstance()->getFrontPanelSimulator(0)->GetChipVersionInfo(2, 0)};
    };
    const struct {
        const char* name;
        std::vector<SRkUpgradeProcessor> targets;
        uint8_t code;
        size_t length;
        uint8_t atOnce;  // the steps reported at once; the others by plan
        SFlagPlan flags;
        bool stale;  // the chips start with erase done, check finished and passed
        // 3 and 8: erase done at the first look, check finished at the first
        // two; 40 and 0: the erase never confirmed, no check; 100: the check
        // never finished.
        int erasePolls;
        int verifyPolls;
        int status;
    } cases[] = {
        {"erase, slot 3", {{3, kInputType, 0, 2, 0}}, 0, 1000, Quick::kErase, {-1, 7, chipsOf({3}, 2)}, false, 3, 8, 4},
        {"check, slots 3 and 5", {{3, kInputType, 0, 1, 0}, {5, kInputType, 0, 1, 0}}, 1, 65536, Quick::kCheck,
         {1, -1, chipsOf({3, 5}, 1)}, false, 3, 8, 4},
        {"both, front panel", {{248, 248, 0, 2, 0}}, 0, 1000, Quick::kErase | Quick::kCheck, {-1, -1, panelChip},
         false, 3, 8, 4},
        {"stale flags, no report, slot 3", {{3, kInputType, 0, 2, 0}}, 0, 1000, 0, {-1, -1, chipsOf({3}, 2)}, true, 40,
         0, 5},
        // A late report of an earlier check comes with the erase done.
        {"stale check flags with the erase, no check report, slot 3", {{3, kInputType, 0, 2, 0}}, 0, 1000, 0,
         {1, -1, chipsOf({3}, 2), 0x0D}, false, 3, 100, 6},
    };
    static Quick quick;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_NE(frontPanelWithProgramChip(), nullptr);
        if (c.stale) {
            for (tagSEachFpgaVersion* chip : c.flags.chips()) {
                chip->flag |= 0x0D;
            }
        }
        const uint8_t boardType = static_cast<uint8_t>(c.targets.front().boardType);
        const Bytes data = pattern(c.length, 7);
        tagSFirmwarePack pack = block(boardType, c.code, data);
        auto job = std::make_shared<CFlashBoardFwUpgrade>(c.targets, &pack, tagSInterface{}, &creator);
        SWaits waits;
        planWaits(*job, waits, c.flags);
        quick.install(c.atOnce, c.flags.chips);
        const bool ended = runOnPool(job, creator);
        quick.remove();
        ASSERT_TRUE(ended);
        closeRun(boardType, c.targets.size() == 1 ? static_cast<uint16_t>(c.targets.front().slot) : 0xFFFF);
        EXPECT_EQ(waits.erasePolls, c.erasePolls);
        EXPECT_EQ(waits.verifyPolls, c.verifyPolls);
        for (const SRkUpgradeProcessor& target : c.targets) {
            EXPECT_EQ(statusOf(static_cast<int>(target.slot)), c.status) << "slot " << target.slot;
        }
    }
}

}  // namespace
