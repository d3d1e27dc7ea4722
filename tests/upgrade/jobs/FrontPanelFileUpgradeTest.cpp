// The front-panel font and logo jobs on the worker pool: the flash frames
// that reach the front panel's serial line, the flags the test sets in the
// hardware model, and the uploads that end before anything is erased.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "../BmpWriter.h"
#include "JobFixture.h"
#include "core/LogCapture.h"
#include "hardware/CFrontPanelSimulator.h"
#include "upgrade/jobs/FrontPanelFlashUpgrade.h"

namespace {

using namespace jobtest;

std::string hex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", b);
        out += buf;
    }
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

std::string fileOf(const std::string& name) { return (TestHome::path() / name).string(); }

class FrontPanelFileUpgrade : public testing::Test {
protected:
    static void SetUpTestSuite() { startService(); }
    void SetUp() override
    {
        front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
        ASSERT_NE(front, nullptr);
        front->SetBoardKey(248, 248, EBoardSet_FrontBoard, 1);
        tagSEachFpgaVersion record;
        record.chipType = 2;
        front->SetChipVersionInfo(record);
        platform::desktop::ClearFpgaLinkFrames();
        CDeviceSimulator::m_helper.getBasicData()->setClearUpgrade();
    }
    SFlagPlan panelFlags(int eraseAt, int verifyAt)
    {
        auto board = front;
        return {eraseAt, verifyAt, [board] { return std::vector<tagSEachFpgaVersion*>{board->GetChipVersionInfo(2, 0)}; }};
    }
    // Runs the job; its frames on the front panel's line.
    std::vector<platform::SFpgaLinkFrame> run(const std::shared_ptr<CFrontPanelFlashUpgrade>& job, SWaits& waits,
                                              const SFlagPlan& flags)
    {
        planWaits(*job, waits, flags);
        EXPECT_TRUE(runOnPool(job, creator));
        closeRun(248);
        EXPECT_TRUE(slowUpgradePayloads().empty()) << "no FPGA frame";
        const auto frames = frontPanelFrames();
        for (const auto& f : frames) {
            EXPECT_EQ(f.channelType, FrameChannelType_ATFA_RS232);
            EXPECT_EQ(f.controlType, FrameControlType_UPGRADE_ATFA_RS232);
        }
        return frames;
    }
    std::shared_ptr<CFrontPanelSimulator> front;
    CJobCreator creator;
};

TEST_F(FrontPanelFileUpgrade, FontOf300Bytes)
{
    const Bytes font = pattern(300, 4);
    bmptest::write(fileOf("front.bin"), font);
    auto job = std::make_shared<CFrontPanelFontUpgrade>(fileOf("front.bin"), tagSInterface{}, &creator);
    EXPECT_TRUE(job->isFrontPanelUpgrading());
    EXPECT_EQ(job->getType(), AppEventType_Upgrade);
    SWaits waits;
    const auto frames = run(job, waits, panelFlags(1, 1));

    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0].bytes, kLock);
    EXPECT_EQ(hex(frames[1].bytes),
              "06 00 00 1f 00 00 00 00 f8 00 f8 00 00 00 02 00 00 00 00 00 00 00 24 00 00 10 00 00 00 01 00");
    for (size_t k = 0; k < 2; ++k) {
        const Bytes& w = frames[2 + k].bytes;
        ASSERT_EQ(w.size(), 287u);
        EXPECT_EQ(Bytes(w.begin(), w.begin() + 5), (Bytes{0x06, 0, 0, 0x1F, 0x01}));
        EXPECT_EQ(w[22], 0x85);
        EXPECT_EQ(u32At(w, 23), 0x100000u + 256 * k);
        EXPECT_EQ(u32At(w, 27), 256u);
        Bytes expected(256, 0);
        std::copy(font.begin() + 256 * k, font.begin() + std::min<size_t>(256 * (k + 1), font.size()),
                  expected.begin());
        EXPECT_EQ(Bytes(w.begin() + 31, w.end()), expected) << "the second carries 44 data bytes";
    }
    const Bytes& check = frames[4].bytes;
    ASSERT_EQ(check.size(), 35u);
    EXPECT_EQ(check[3], 35);
    EXPECT_EQ(check[22], 0x04);
    EXPECT_EQ(u32At(check, 23), 0x100000u);
    EXPECT_EQ(u32At(check, 27), 300u);
    EXPECT_EQ(u32At(check, 31), static_cast<uint32_t>(crc32(0L, font.data(), 300)));
    EXPECT_EQ(frames[5].bytes, kUnlock);
    EXPECT_EQ(waits.erasePolls, 3) << "one block: 300 ms counted before the flag is read";
    EXPECT_EQ(waits.writePauses, 2);
    EXPECT_EQ(waits.verifyPolls, 1);
    EXPECT_EQ(job->getUpgradePercent(), 10000);
    EXPECT_EQ(statusOf(248), 4);
}

TEST_F(FrontPanelFileUpgrade, FontThatCannotBeWritten)
{
    bmptest::write(fileOf("empty.bin"), {});
    const struct {
        const char* name;
        std::string path;
        const char* line;
    } cases[] = {
        {"empty font", fileOf("empty.bin"), "Upgrade file read failed: "},
        {"missing font", fileOf("none.bin"), "Upgrade file not exists: "},
        {"no path", "", "Upgrade file not exists: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto job = std::make_shared<CFrontPanelFontUpgrade>(c.path, tagSInterface{}, &creator);
        SWaits waits;
        LogCapture log;
        const auto frames = run(job, waits, {});
        EXPECT_EQ(log.count(std::string(c.line) + c.path), 1u);
        ASSERT_EQ(frames.size(), 2u) << "only the two key-lock frames";
        EXPECT_EQ(frames[0].bytes, kLock);
        EXPECT_EQ(frames[1].bytes, kUnlock);
        EXPECT_EQ(job->getUpgradeResult(), 2);
        EXPECT_TRUE(waits.frontPanelUpgrading.empty());
    }
}

TEST_F(FrontPanelFileUpgrade, LogoOfTwoByTwoPixels)
{
    const Bytes image = {0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0xFF, 0xFF};
    const struct {
        const char* name;
        size_t padTo;  // the file's size, trailing zeros after the picture
    } cases[] = {{"the 2 x 2 picture", 0}, {"a file of 2,880,000 bytes", 2880000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Bytes file = bmptest::twoByTwo();
        if (c.padTo != 0) {
            file.resize(c.padTo, 0);
        }
        bmptest::write(fileOf("logo.bmp"), file);
        auto job = std::make_shared<CFrontPanelLogoUpgrade>(fileOf("logo.bmp"), tagSInterface{}, &creator);
        EXPECT_TRUE(job->isFrontPanelUpgrading());
        SWaits waits;
        const auto frames = run(job, waits, panelFlags(1, 1));
        ASSERT_EQ(frames.size(), 5u);
        EXPECT_EQ(frames[0].bytes, kLock);
        const Bytes& erase = frames[1].bytes;
        EXPECT_EQ(u32At(erase, 23), 0x300000u);
        EXPECT_EQ(u32At(erase, 27), 65536u);
        const Bytes& w = frames[2].bytes;
        ASSERT_EQ(w.size(), 287u);
        EXPECT_EQ(u32At(w, 23), 0x300000u);
        Bytes expected = image;
        expected.resize(256, 0);
        EXPECT_EQ(Bytes(w.begin() + 31, w.end()), expected);
        const Bytes& check = frames[3].bytes;
        EXPECT_EQ(u32At(check, 27), 24u);
        EXPECT_EQ(u32At(check, 31), 0xdcd8d905u);
        EXPECT_EQ(static_cast<uint32_t>(crc32(0L, image.data(), 24)), 0xdcd8d905u);
        EXPECT_EQ(frames[4].bytes, kUnlock);
        EXPECT_EQ(statusOf(248), 4);
    }
}

TEST_F(FrontPanelFileUpgrade, LogoRefusedBeforeTheErase)
{
    Bytes huge = bmptest::twoByTwo();
    huge.resize(2880001, 0);
    bmptest::SBmp claim;
    claim.width = 65536;
    claim.height = 65536;
    Bytes hundred = bmptest::file(claim);
    hundred.resize(100, 0x7F);
    bmptest::SBmp cut;
    cut.width = 64;
    cut.height = 64;
    cut.pixels = Bytes(1000, 0x33);
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2};
    const struct {
        const char* name;
        Bytes file;
        const char* line;
    } cases[] = {
        {"2,880,001 bytes", huge, "CFrontPanelLogoUpgrade: upgrade file too large"},
        {"100 bytes claiming 65536 x 65536", hundred, "CFrontPanelLogoUpgrade: upgrade file is not a picture"},
        {"a truncated BMP", bmptest::file(cut), "CFrontPanelLogoUpgrade: upgrade file is not a picture"},
        {"a PNG", png, "CFrontPanelLogoUpgrade: upgrade file is not a picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        bmptest::write(fileOf("logo.bmp"), c.file);
        auto job = std::make_shared<CFrontPanelLogoUpgrade>(fileOf("logo.bmp"), tagSInterface{}, &creator);
        SWaits waits;
        LogCapture log;
        const auto frames = run(job, waits, {});
        EXPECT_EQ(log.count(c.line), 1u);
        ASSERT_EQ(frames.size(), 2u) << "no erase frame";
        EXPECT_EQ(frames[0].bytes, kLock);
        EXPECT_EQ(frames[1].bytes, kUnlock);
        EXPECT_EQ(job->getUpgradeResult(), 2);
        EXPECT_EQ(statusOf(248), 6) << "the result is reported";
        EXPECT_TRUE(waits.frontPanelUpgrading.empty());
    }
}

// Flags an earlier upgrade left are cleared with the erase and the check
// frame: they confirm neither.
TEST_F(FrontPanelFileUpgrade, StaleFlagsPassNothing)
{
    bmptest::write(fileOf("front.bin"), pattern(1000, 2));
    auto job = std::make_shared<CFrontPanelFontUpgrade>(fileOf("front.bin"), tagSInterface{}, &creator);
    front->GetChipVersionInfo(2, 0)->flag = 0x0D;  // erase done, check finished and passed
    SWaits waits;
    const auto frames = run(job, waits, panelFlags(-1, -1));
    EXPECT_EQ(frames.size(), 2u + 1u + 4u + 1u);
    EXPECT_EQ(waits.erasePolls, 40);
    EXPECT_EQ(waits.verifyPolls, 100);
    EXPECT_EQ(job->getUpgradeResult(), 2);
    EXPECT_EQ(statusOf(248), 6);
}

// A panel that reports at once: its report of the erase or the check lands
// as soon as the step's frame is handed on, before the job goes on.
TEST_F(FrontPanelFileUpgrade, ReportRightAfterTheFrameCounts)
{
    bmptest::write(fileOf("front.bin"), pattern(300, 5));
    auto job = std::make_shared<CFrontPanelFontUpgrade>(fileOf("front.bin"), tagSInterface{}, &creator);
    static CQuickReportRoute quick;
    quick.install(CQuickReportRoute::kErase | CQuickReportRoute::kCheck,
                  [panel = front] { return std::vector<tagSEachFpgaVersion*>{panel->GetChipVersionInfo(2, 0)}; });
    SWaits waits;
    planWaits(*job, waits, panelFlags(-1, -1));
    const bool ended = runOnPool(job, creator);
    quick.remove();
    ASSERT_TRUE(ended);
    closeRun(248);
    EXPECT_EQ(waits.erasePolls, 3) << "erase done at the first look";
    EXPECT_EQ(waits.verifyPolls, 1);
    EXPECT_EQ(job->getUpgradeResult(), 0);
    EXPECT_EQ(statusOf(248), 4);
}

}  // namespace
