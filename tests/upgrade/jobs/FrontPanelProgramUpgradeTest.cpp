// The front-panel program job on the worker pool: the length, data and CRC
// frames that reach the front panel's serial line between the key locks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <zlib.h>

#include "JobFixture.h"
#include "hardware/CFrontPanelSimulator.h"
#include "upgrade/jobs/RKFrontPanelFwUpgrade.h"

namespace {

using namespace jobtest;

uint16_t u16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

class FrontPanelProgramUpgrade : public testing::Test {
protected:
    static void SetUpTestSuite() { startService(); }
    void SetUp() override
    {
        auto front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
        ASSERT_NE(front, nullptr);
        front->SetBoardKey(248, 248, EBoardSet_FrontBoard, 1);
        platform::desktop::ClearFpgaLinkFrames();
    }
    // Runs a job over a block of data; the frames on the panel's line.
    std::vector<platform::SFpgaLinkFrame> run(const Bytes& data, std::shared_ptr<CRKFrontPanelFwUpgrade>& job,
                                              int& pauses)
    {
        block = tagSFirmwarePack{};
        block.programLength = static_cast<uint32_t>(data.size());
        block.data = data.empty() ? nullptr : data.data();
        job = std::make_shared<CRKFrontPanelFwUpgrade>(std::vector<SRkUpgradeProcessor>{}, &block, tagSInterface{},
                                                       &creator);
        pauses = 0;
        job->setSleep([&pauses](std::chrono::microseconds d) {
            EXPECT_EQ(d, std::chrono::microseconds(5));
            ++pauses;
        });
        EXPECT_TRUE(runOnPool(job, creator));
        closeRun(248);
        return frontPanelFrames();
    }
    tagSFirmwarePack block;
    CJobCreator creator;
};

TEST_F(FrontPanelProgramUpgrade, FileFramesByBlockSize)
{
    const struct {
        size_t size;
        std::vector<size_t> pieces;
    } cases[] = {
        {2500, {1024, 1024, 452}},
        {1024, {1024}},
        {1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SetUp();
        const Bytes data = pattern(c.size, 7);
        std::shared_ptr<CRKFrontPanelFwUpgrade> job;
        int pauses = 0;
        const auto frames = run(data, job, pauses);
        EXPECT_EQ(job->getType(), AppEventType_Upgrade);
        ASSERT_EQ(frames.size(), c.pieces.size() + 4);
        EXPECT_EQ(frames.front().bytes, kLock);
        EXPECT_EQ(frames.back().bytes, kUnlock);

        const Bytes& length = frames[1].bytes;
        ASSERT_EQ(length.size(), 34u);
        EXPECT_EQ(Bytes(length.begin(), length.begin() + 5), (Bytes{0xF2, 0x00, 0x00, 0x22, 0x00}));
        EXPECT_EQ(u32At(length, 20), c.size + 4);
        EXPECT_EQ(Bytes(length.begin() + 5, length.begin() + 20), Bytes(15, 0));
        EXPECT_EQ(Bytes(length.begin() + 24, length.end()), Bytes(10, 0));

        size_t offset = 0;
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            const Bytes& f = frames[2 + k].bytes;
            const size_t n = c.pieces[k];
            ASSERT_EQ(f.size(), n + 29);
            EXPECT_EQ(u16At(f, 0), 0x00F2);
            EXPECT_EQ(f[2], 1);
            EXPECT_EQ(u16At(f, 3), n + 29);
            EXPECT_EQ(f[20], 0);
            EXPECT_EQ(u32At(f, 21), offset);
            EXPECT_EQ(u32At(f, 25), n);
            EXPECT_EQ(Bytes(f.begin() + 29, f.end()), Bytes(data.begin() + offset, data.begin() + offset + n));
            offset += n;
        }
        const Bytes& crc = frames[frames.size() - 2].bytes;
        ASSERT_EQ(crc.size(), 33u);
        EXPECT_EQ(u16At(crc, 3), 33);
        EXPECT_EQ(crc[20], 1);
        EXPECT_EQ(u32At(crc, 21), c.size);
        EXPECT_EQ(u32At(crc, 25), 4u);
        EXPECT_EQ(u32At(crc, 29), static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size()))));

        for (size_t k = 1; k + 1 < frames.size(); ++k) {
            EXPECT_EQ(frames[k].channelType, FrameChannelType_ATFA_RS232);
            EXPECT_EQ(frames[k].controlType, FrameControlType_UNKNOWN);
        }
        EXPECT_EQ(pauses, static_cast<int>(c.pieces.size()));
        EXPECT_EQ(job->upgradeTime().writeCount, c.pieces.size());
        EXPECT_EQ(job->upgradeTime().totalTime, static_cast<int>(c.pieces.size() * 5));
        EXPECT_EQ(job->getUpgradePercent(), 10000);
        EXPECT_EQ(job->getUpgradeResult(), 0);
    }
}

TEST_F(FrontPanelProgramUpgrade, EmptyBlockSendsOnlyTheLocks)
{
    std::shared_ptr<CRKFrontPanelFwUpgrade> job;
    int pauses = 0;
    const auto frames = run({}, job, pauses);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, kLock);
    EXPECT_EQ(frames[1].bytes, kUnlock);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(job->getUpgradeResult(), 2);
    EXPECT_EQ(job->getUpgradePercent(), 0);
}

}  // namespace
