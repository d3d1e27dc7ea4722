#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "service/CenterManager.h"
#include "service/ParamInitWorker.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"

namespace {

const char* const kProgress = "SendParamToFpgaPowerOn:frame->getSendProgress() = ";
const char* const kFinish = "SendParamToFpgaPowerOn InitParamSentPowOnFinish";
const char* const kScreenOff = "SendParamToFpgaPowerOn Screen Off";

std::vector<std::string> trimmed(const LogCapture& log)
{
    std::vector<std::string> out;
    for (auto line : log.lines()) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        out.push_back(line);
    }
    return out;
}

// Each case starts a fresh power-on push with passes that do not sleep.
class PowerOnPush : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        CCenterManager::getInstance();
        CParamInitWorker::s_powerOnStage = 0;
        CDeviceSimulator::getInstance();
        CDeviceSimulator::m_helper.InitParamSentPowOnFinish(0);
        m_saved = CParamInitWorker::s_powerOnPassWait;
        CParamInitWorker::s_powerOnPassWait = [this](const std::shared_ptr<COutputBaseFrame>& frame) {
            stages.push_back(CParamInitWorker::s_powerOnStage.load());
            frames.push_back(frame);
            if (frame && waitForSend) {
                // Let the output side finish before the next pass reads the progress.
                eventwait::until([&frame] { return frame->getSendProgress() >= 100; });
            }
        };
    }
    void TearDown() override
    {
        CParamInitWorker::s_powerOnPassWait = m_saved;
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
    }

    // The lines of the push, in order, without the output side's lines.
    static std::vector<std::string> pushLines(const LogCapture& log)
    {
        std::vector<std::string> out;
        for (const auto& line : trimmed(log)) {
            if (line.rfind("SendParamToFpgaPowerOn", 0) == 0 || line.rfind("A2FEnableScreen", 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    bool waitForSend = true;
    std::vector<uint8_t> stages;
    std::vector<std::shared_ptr<COutputBaseFrame>> frames;

private:
    std::function<void(const std::shared_ptr<COutputBaseFrame>&)> m_saved;
};

} // namespace

TEST_F(PowerOnPush, StagesRunInOrderAndTheFlagIsSetOnceWhenSent)
{
    LogCapture log;
    CParamInitWorker::SendParamToFpgaPowerOn();
    EXPECT_EQ(CParamInitWorker::s_powerOnStage.load(), 3);
    EXPECT_TRUE(CDeviceSimulator::m_helper.GetInitParamSentPowOnFinish());

    ASSERT_EQ(stages.size(), 15u);
    for (size_t i = 0; i < stages.size(); ++i) {
        EXPECT_EQ(stages[i], 2) << i;
        EXPECT_EQ(frames[i], frames[0]);
    }
    ASSERT_NE(frames[0], nullptr);
    EXPECT_EQ(frames[0]->getSendProgress(), 100);

    auto lines = pushLines(log);
    // Screen off, 15 passes with the finish line after the first 100, then the screen builder.
    ASSERT_GE(lines.size(), 1u + 15u + 1u + 1u);
    EXPECT_EQ(lines.front(), kScreenOff);
    size_t passes = 0;
    size_t finishAt = 0;
    bool seen100 = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind(kProgress, 0) == 0) {
            ++passes;
            const std::string value = lines[i].substr(std::string(kProgress).size());
            if (seen100) {
                EXPECT_EQ(value, "100") << "progress went back";
            }
            if (value == "100" && !seen100) {
                seen100 = true;
                ASSERT_LT(i + 1, lines.size());
                EXPECT_EQ(lines[i + 1], kFinish);
            }
        } else if (lines[i] == kFinish) {
            EXPECT_EQ(finishAt, 0u) << "flag set twice";
            finishAt = i;
        } else {
            EXPECT_EQ(passes, 15u) << lines[i];
        }
    }
    EXPECT_EQ(passes, 15u);
    EXPECT_NE(finishAt, 0u);
    EXPECT_EQ(lines[1 + 15 + 1], "A2FEnableScreen");

    // The screen-off frame and the parameter batch left on the FPGA link.
    // The batch reports progress, so it leaves alone and before frames
    // queued with it: only its own order is fixed. The output thread logs
    // the screen-off frame when it sends it, possibly after the push returned.
    auto firstWith = [](const std::vector<std::string>& all, const std::string& text, size_t from) {
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].find(text) != std::string::npos) {
                return i;
            }
        }
        return all.size();
    };
    EXPECT_TRUE(eventwait::until([&] {
        const auto now = trimmed(log);
        return firstWith(now, "debug: A2FDisableScreen", 0) < now.size();
    }));
    const auto all = trimmed(log);
    const size_t off = firstWith(all, "debug: A2FDisableScreen", 0);
    const size_t start = firstWith(all, "debug: setBatchStart_ex", 0);
    const size_t end = firstWith(all, "debug: setBatchEnd_ex", start);
    ASSERT_LT(off, all.size());
    EXPECT_LT(start, all.size());
    EXPECT_LT(end, all.size());

    // A second call after a complete one does nothing.
    stages.clear();
    const size_t before = pushLines(log).size();
    CParamInitWorker::SendParamToFpgaPowerOn();
    EXPECT_TRUE(stages.empty());
    EXPECT_EQ(pushLines(log).size(), before);
}

TEST_F(PowerOnPush, StageThreeReturnsAtOnce)
{
    LogCapture log;
    CParamInitWorker::s_powerOnStage = 3;
    CParamInitWorker::SendParamToFpgaPowerOn();
    EXPECT_TRUE(stages.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(CDeviceSimulator::m_helper.GetInitParamSentPowOnFinish());
}

TEST_F(PowerOnPush, APushThatNeverGoesOutLeavesTheFlagClear)
{
    LogCapture log;
    // Another control program holds the link and no output group is in use,
    // so no batch carries areas alone: every parameter batch is refused.
    CArmToFpgaFrame::m_bOtherSoftWareConnect = true;
    const uint8_t groupInUse = CDeviceSimulator::m_helper.m_curOutputGroupIdx;
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0xFF;
    CParamInitWorker::SendParamToFpgaPowerOn();
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = groupInUse;
    EXPECT_EQ(CParamInitWorker::s_powerOnStage.load(), 3);
    EXPECT_FALSE(CDeviceSimulator::m_helper.GetInitParamSentPowOnFinish());
    EXPECT_EQ(stages.size(), 15u);
    EXPECT_EQ(log.count(std::string(kProgress) + "0"), 15u);
    EXPECT_EQ(log.count(kFinish), 0u);
    // The screen is enabled all the same.
    auto lines = pushLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kScreenOff);
    EXPECT_EQ(lines[1 + 15], "A2FEnableScreen");
}

TEST_F(PowerOnPush, FlagAlreadySetIsNotSetAgain)
{
    LogCapture log;
    CDeviceSimulator::m_helper.InitParamSentPowOnFinish(1);
    CParamInitWorker::SendParamToFpgaPowerOn();
    EXPECT_EQ(log.count(kFinish), 0u);
    EXPECT_EQ(log.count(kProgress), 15u);
}
