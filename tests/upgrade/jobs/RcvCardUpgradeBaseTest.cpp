// The receiving-card job base: the status mapping, the task-progress notices
// derived from the time budget, and the stored percent.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/LogCapture.h"
#include "upgrade/UpgradeLinks.h"
#include "upgrade/jobs/RcvCardUpgradeBase.h"

namespace {

// Keeps the task-progress notices; no boards.
class CProgressLinks : public IUpgradeLinks {
public:
    std::vector<std::shared_ptr<IFwBoard>> presentBoards() override { return {}; }
    std::shared_ptr<IFwBoard> presentBoard(uint16_t, uint8_t) override { return nullptr; }
    void pushTaskProgress(const SFwTaskProgress& p) override { pushed.push_back(p); }
    void setUpgradeStatus(int, const SFwUpgradeRecord&) override {}
    std::vector<uint8_t> upgradeProgressFrame(const std::string&) override { return {}; }
    std::vector<SFwTaskProgress> pushed;
};

class RcvCardUpgradeBase : public testing::Test {
protected:
    void SetUp() override
    {
        previous = upgradelinks::installed();
        upgradelinks::install(&links);
    }
    void TearDown() override { upgradelinks::install(previous); }
    IUpgradeLinks* previous = nullptr;
    CProgressLinks links;
};

TEST_F(RcvCardUpgradeBase, StatusOfPercentAndResult)
{
    CRcvCardUpgradeBase job({}, nullptr);
    const struct {
        int percent;
        int result;
        int status;
        size_t errorLines;
    } cases[] = {
        {0, 3, 4, 0}, {50, 0, 2, 0}, {99, 9, 2, 0}, {100, 0, 3, 0},
        {100, 1, 4, 0}, {100, 2, 4, 0}, {100, 9, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "," << c.result);
        LogCapture log;
        EXPECT_EQ(job.TranUpgradeResult(static_cast<uint8_t>(c.percent), static_cast<uint8_t>(c.result)), c.status);
        EXPECT_EQ(log.count("TranUpgradeResult upgrade fail, result=9"), c.errorLines);
    }
}

TEST_F(RcvCardUpgradeBase, ProgressClimbsToNinetyNineAndStaysThere)
{
    CRcvCardUpgradeBase job({}, nullptr);
    job.updateUpgradeTime(1000);
    for (int i = 0; i < 12; ++i) {
        job.addProgress(100);
    }
    ASSERT_EQ(links.pushed.size(), 12u) << "every call changes the whole value";
    for (size_t i = 0; i < links.pushed.size(); ++i) {
        const SFwTaskProgress& p = links.pushed[i];
        EXPECT_EQ(p.taskType, 4);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.percent, i < 10 ? static_cast<int>(i * 10 + 9) : 99) << i;
        EXPECT_EQ(p.add1 | p.add2 | p.add3 | p.add4, 0);
    }
}

TEST_F(RcvCardUpgradeBase, LongBudgetPushesOnChangeAndAtLeastEveryTwoSeconds)
{
    CRcvCardUpgradeBase job({}, nullptr);
    job.updateUpgradeTime(100000);
    int sinceLast = 0;
    int last = 0;
    for (int i = 1; i <= 300; ++i) {
        const size_t before = links.pushed.size();
        job.addProgress(100);
        sinceLast += 100;
        const int whole = static_cast<int>(static_cast<float>(i * 100) / 100000.0F * 99.0F);
        if (whole != last) {
            ASSERT_EQ(links.pushed.size(), before + 1) << "a change is pushed at " << i;
            EXPECT_EQ(links.pushed.back().percent, whole);
        }
        if (links.pushed.size() > before) {
            sinceLast = 0;
        }
        EXPECT_LT(sinceLast, 2000) << i;
        last = whole;
    }
    EXPECT_GE(links.pushed.size(), 29u);
}

TEST_F(RcvCardUpgradeBase, NoBudgetPushesZeroEveryTwoSeconds)
{
    CRcvCardUpgradeBase job({}, nullptr);
    for (int i = 0; i < 40; ++i) {
        job.addProgress(100);
    }
    ASSERT_EQ(links.pushed.size(), 2u) << "4000 ms counted";
    for (const auto& p : links.pushed) {
        EXPECT_EQ(p.percent, 0);
    }
}

TEST_F(RcvCardUpgradeBase, PercentKeepsTheLowSixteenBits)
{
    CRcvCardUpgradeBase job({{3, {7, 8}}}, nullptr);
    EXPECT_EQ(job.getType(), AppEventType_Upgrade);
    EXPECT_EQ(job.getUpgradePercent(), 0);
    EXPECT_EQ(job.getUpgradeResult(), 0);
    EXPECT_TRUE(job.setUpgradePercent(70000));
    EXPECT_EQ(job.getUpgradePercent(), 4464);
    job.setUpgradePercent(10000);
    job.setUpgradeResult(2);
    LogCapture log;
    job.sendStatusMiravo();
    EXPECT_EQ(log.count("sendStatusMiravo portIdx3, rcvIdx7, percent100, result4"), 1u);
    EXPECT_FALSE(job.isRcvCardUpgrading());
    EXPECT_FALSE(job.isFrontPanelUpgrading());
}

}  // namespace
