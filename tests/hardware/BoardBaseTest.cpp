#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/LogCapture.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "platform/Platform.h"
#include "upgrade/CKestinFwUnpack.h"
#include "core/SimulatorModel.h"

namespace {

using testmodel::model;

std::shared_ptr<CSubBoardSimulator> applyRecord(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
    return std::dynamic_pointer_cast<CSubBoardSimulator>(model()->getSubBoardSimulator(info.slot(), info.boardType(), 1));
}

TEST(BoardTemperature, WordsByKind)
{
    struct Case {
        uint16_t word;
        bool stored;
        uint8_t flags;
        uint16_t magnitude;
    };
    const Case cases[] = {
        {0x8000, true, 0x03, 26499},           // kind 0, raw 0: -265.0
        {0x8000 | 512, true, 0x01, 8150},      // kind 0, raw 512: 81.5
        {0xA000 | 4095, true, 0x01, 23070},    // kind 1, raw 4095: about 230.70
        {0xA000, true, 0x03, 27314},           // kind 1, raw 0: -273.15
        {0xC000, false, 0, 0},                 // kind 2: no conversion
        {0xE123, false, 0, 0},                 // kind 3
    };
    for (const auto& c : cases) {
        tagSBoardTempChipInfo out;
        bool stored = temperatureRecordFromWord(c.word, 1, 4, out);
        EXPECT_EQ(stored, c.stored) << std::hex << c.word;
        if (stored) {
            EXPECT_EQ(+out.flags, c.flags) << std::hex << c.word;
            EXPECT_EQ(+out.magnitude, c.magnitude) << std::hex << c.word;
            EXPECT_EQ(+out.chipType, 1);
            EXPECT_EQ(+out.chipIdx, 4);
        }
    }
    // 391 x 693 / 1024 - 265 = -0.3877: n = trunc(-38.77 + 0.5) = -38, not positive.
    tagSBoardTempChipInfo near;
    ASSERT_TRUE(temperatureRecordFromWord(391, 1, 0, near));
    EXPECT_EQ(+near.flags, 0x02);
    EXPECT_EQ(+near.magnitude, 38);
}

TEST(BoardRecords, AppliedTwiceKeepsOneOfEach)
{
    RecordBuilder record(40, 5, 17);
    record.u16(6, 0x1234).u8(10, 7).u8(11, 2).u16(12, 0x0003).u8(14, 5).u16(15, 0x0102).u8(17, 0x1D).u16(18, 0xA800).u8(20, 2);
    LogCapture capture;
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    applyRecord(record);
    EXPECT_EQ(board->getChips().size(), 1u);
    EXPECT_EQ(board->GetChipTempCnt(), 1);
    ASSERT_EQ(board->GetChipVersionCnt(), 1);
    EXPECT_EQ(capture.count("CSubBoardSimulator updateChips slot: 0x05 boardType: 0x11 chipIdx: 0 chips: 1"), 1u);
    const tagSEachFpgaVersion* v = board->GetChipVersionInfo(1, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(+v->flag, 0x0D);   // bits 0-2 of 0x1D, with bit 4 as bit 3
    EXPECT_EQ(+v->flag2, 1);     // bit 3
    EXPECT_EQ(+v->pcbVersion, 3);
    EXPECT_EQ(+v->mianVer, 2);
    EXPECT_EQ(+v->subVer, 7);
    EXPECT_EQ(v->programLength(), (3u << 16) + 5u);
    EXPECT_EQ(+v->further, 0x0102u << 16);
    EXPECT_EQ(+v->further2, static_cast<uint16_t>(3 << 6));
    // An input board names its chips by its ports; the chip list holds the record's chip.
    EXPECT_EQ(board->CSubBoardSimulator::getFpgaChips(), (std::vector<tagSFpgaChipType>{{0x1234, 0}}));
    EXPECT_EQ(board->getFPGAChipType(1, 0), 0x1234);
    EXPECT_EQ(board->getFPGAChipType(1, 1), 0xFFFF);
    board->ClearChipUpgradeFlag(1, 0);
    EXPECT_EQ(+v->flag, 0);  // replaced in place: an earlier pointer shows it
}

TEST(BoardRecords, ChipKindsAndEdidKinds)
{
    CSubBoardSimulator board;
    const std::pair<int, int> actual[] = {{1, 1}, {2, 2}, {3, 5}, {0, 2}, {9, 2}};
    for (const auto& c : actual) {
        EXPECT_EQ(board.getActualChipType(tagEBoardChipType(c.first), 0), c.second) << c.first;
    }
    const std::pair<int, int> kinds[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {0, 2}};
    for (const auto& c : kinds) {
        EXPECT_EQ(board.getChipType(tagEBoardActualChipType(c.first), 0), c.second) << c.first;
    }
    const std::pair<int, int> edid[] = {{16, 1}, {17, 2}, {32, 3}, {36, 3}, {33, 6}, {35, 4}, {18, 0}, {0, 0}};
    for (const auto& c : edid) {
        EXPECT_EQ(CSubBoardSimulator::getVideoEdidType(static_cast<uint8_t>(c.first)), c.second) << c.first;
    }
    EXPECT_TRUE(board.isAllChipFirmwarePackValid());
    const std::pair<int, int> programTypes[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}, {255, 0}};
    for (const auto& c : programTypes) {
        EXPECT_EQ(CKestinFwUnpack::programTypeParse(static_cast<uint8_t>(c.first)), c.second) << c.first;
    }
}

TEST(FirmwarePack, BoardAnswers)
{
    RecordBuilder record(40, 5, 17);
    record.u16(12, 0x0001).u8(14, 0x10).u8(20, 0);  // PCB version 1, program length 0x10010
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    tagSFirmwarePack pack;
    pack.chipType = 1;  // FPGA
    pack.chipIndex = 0;
    pack.boardType = 17;
    pack.PCBHVersion = 1;
    pack.programLength = 0x10010;

    struct Case {
        const char* what;
        std::function<void(tagSFirmwarePack&)> change;
        int result;
    };
    const Case cases[] = {
        {"no record for the chip", [](tagSFirmwarePack& p) { p.chipIndex = 3; }, 13},
        {"another board type", [](tagSFirmwarePack& p) { p.boardType = 18; }, 13},
        {"PCB mismatch", [](tagSFirmwarePack& p) { p.PCBHVersion = 2; }, 10},
        {"length mismatch", [](tagSFirmwarePack& p) { p.programLength = 5; }, 9},
        {"matches", [](tagSFirmwarePack&) {}, 1},
    };
    board->SetAllChipsFirmwarePackValid(false);
    for (const auto& c : cases) {
        LogCapture capture;
        tagSFirmwarePack p = pack;
        c.change(p);
        EXPECT_EQ(board->isValidFirmwarePack(&p), c.result) << c.what;
        if (c.result == 13 && p.chipIndex == 3) {
            EXPECT_EQ(capture.count("CInputBoardSimulator/isValidFirmwarePack fpgaVersion is nullptr"), 1u);
        }
        EXPECT_EQ(board->isAllChipFirmwarePackValid(), c.result == 1) << c.what;
    }
    // Upgrade target: an input board passes a chip whose recorded length is 0.
    SRkUpgradeProcessor target{5, 17, 0, 1, 0};
    EXPECT_TRUE(board->isValidFirmwarePack(&pack, target));
    target.programIndex = 1;
    EXPECT_FALSE(board->isValidFirmwarePack(&pack, target));
}

TEST(MainBoard, FixedRecordsAndFirmwarePack)
{
    std::shared_ptr<CMainBoardSimulator> main = model()->getMainBoardSimulator(1);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getMaxLayerCnt(), 4);
    EXPECT_EQ(main->GetOutputType(), 1);
    auto chips = main->getChips();
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(+chips[0].chipType, 3);
    EXPECT_EQ(+chips[1].chipIdx, 1);
    ASSERT_EQ(main->GetChipVersionCnt(), 1);
    const tagSEachFpgaVersion* v = main->GetChipVersionInfo(uint8_t{0});
    EXPECT_EQ(+v->mianVer, 2);
    EXPECT_EQ(+v->svn, 1663);
    EXPECT_EQ(+v->further, 5120u);
    tagSFirmwarePack pack;
    pack.chipType = 2;  // kind 3
    pack.boardType = 77;
    pack.PCBHVersion = 1;
    EXPECT_EQ(main->isValidFirmwarePack(&pack), 1);
    pack.PCBHVersion = 2;
    EXPECT_EQ(main->isValidFirmwarePack(&pack), 10);
    auto front = model()->getFrontPanelSimulator(0);
    ASSERT_EQ(front->getChips().size(), 1u);
    EXPECT_EQ(+front->getChips()[0].chipType, 2);
    EXPECT_EQ(front->className(), "CFrontPanelSimulator");
}

TEST(MainBoard, SocTemperatureFromTheThermalZone)
{
    std::shared_ptr<CMainBoardSimulator> main = model()->getMainBoardSimulator(1);
    const std::string path = ::testing::TempDir() + "/thermal_zone0_temp";
    struct Case {
        const char* text;  // null: no file
        int16_t value;
        uint8_t flags;
        const char* line;
    };
    const Case cases[] = {
        {"45678\n", 4567, 0x01, nullptr},
        {"-1234x", -123, 0x03, nullptr},
        // Unread: the record is invalid, not a valid 0.
        {"", 0, 0x00, "GetRkChipTemperature read file fail"},
        {nullptr, 0, 0x00, "GetRkChipTemperature open file fail"},
    };
    for (const auto& c : cases) {
        if (c.text != nullptr) {
            FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.text, f);
            std::fclose(f);
            platform::desktop::SetThermalZoneFile(path);
        } else {
            platform::desktop::SetThermalZoneFile("");
        }
        LogCapture capture;
        EXPECT_EQ(main->GetRkChipTemperature(), c.value) << (c.text ? c.text : "missing");
        const tagSBoardTempChipInfo* t = main->GetChipTempInfo(0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(+t->chipType, 3);
        EXPECT_EQ(+t->flags, c.flags);
        EXPECT_EQ(+t->magnitude, static_cast<uint16_t>(std::abs(c.value)));
        if (c.line != nullptr) {
            EXPECT_GE(capture.count(c.line), 1u);
        }
    }
    std::remove(path.c_str());
    platform::desktop::SetThermalZoneFile("");
}

// An absent thermal zone is warned of once, at the first look, however often
// the reports read it; once read again, a new absence is warned of again.
TEST(MainBoard, AnAbsentThermalZoneIsWarnedOfOnce)
{
    std::shared_ptr<CMainBoardSimulator> main = model()->getMainBoardSimulator(1);
    const std::string path = ::testing::TempDir() + "/thermal_zone0_once";
    const std::string line = "GetRkChipTemperature open file fail";
    // Repeats go to debug, which this level leaves out.
    const spdlog::level::level_enum level = spdlog::default_logger()->level();
    spdlog::default_logger()->set_level(spdlog::level::info);
    auto looks = [&](int count) {
        LogCapture capture;
        for (int i = 0; i < count; ++i) {
            (void)main->GetChipTempInfo(0);
        }
        return capture.count(line);
    };
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("40000\n", f);
    std::fclose(f);
    platform::desktop::SetThermalZoneFile(path);
    EXPECT_EQ(looks(3), 0u);
    platform::desktop::SetThermalZoneFile("");
    EXPECT_EQ(looks(10), 1u);
    EXPECT_EQ(looks(10), 0u);
    platform::desktop::SetThermalZoneFile(path);
    EXPECT_EQ(looks(1), 0u);
    platform::desktop::SetThermalZoneFile("");
    EXPECT_EQ(looks(5), 1u);
    std::remove(path.c_str());
    spdlog::default_logger()->set_level(level);
}

}  // namespace
