// The upgrade manager of the service's registry over a fixture chassis,
// with packages written by fwpackage.py: the jobs it makes, one upgrade at a
// time, the front-panel frames dropped while the panel is written and the one
// end of every upgrade.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/FrameRoute.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CFrontPanelSimulator.h"
#include "miravo/upgrade/UpgradeFixture.h"
#include "platform/FpgaLink.h"
#include "platform/Platform.h"
#include "service/CenterManager.h"
#include "service/UpgradeManager.h"

namespace {

namespace fs = std::filesystem;
using namespace upgradefixture;
using Bytes = std::vector<uint8_t>;

const SRkUpgradeProcessor kMain{240, 240, 0, 3, 0};
const std::string kArmBlock = R"({"board":240,"code":2,"index":0,"pcb":1,"type":176,"length":600})";

std::string inputBlock(int index, int type)
{
    return R"({"board":16,"code":1,"pcb":5,"index":)" + std::to_string(index) + R"(,"type":)" +
           std::to_string(type) + "}";
}
std::string package(const std::vector<std::string>& blocks)
{
    std::string out = R"({"blocks":[)";
    for (size_t i = 0; i < blocks.size(); ++i) {
        out += (i > 0 ? "," : "") + blocks[i];
    }
    return out + "]}";
}
SRkUpgradeProcessor inputTarget(uint16_t slot, uint8_t index = 0) { return {slot, kInputType, 0, 1, index}; }

class UpgradeManager : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestHome::path();
        CCenterManager::getInstance();
        applyFixtureChassis();
        for (uint8_t chip = 0; chip < 2; ++chip) {
            RecordBuilder input(622, kInputSlot + 1, kInputType, true, chip);
            input.u16(6, 1).u8(20, kInputPcb - 1);
            applyBoardRecord(input);
        }
        auto front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
        ASSERT_NE(front, nullptr);
        front->SetBoardKey(248, 248, EBoardSet_FrontBoard, 1);
    }
    void SetUp() override
    {
        manager = CCenterManager::getInstance()->getUpgradeManager();
        ASSERT_NE(manager, nullptr);
        platform::desktop::SetBoardRoot((TestHome::path() / "board").string());
        manager->setJobSleep([](std::chrono::microseconds) {});
    }
    void TearDown() override
    {
        EXPECT_TRUE(eventwait::until([this] { return !manager->isUpgrading(); }));
        manager->setJobSleep(nullptr);
        manager->setUpgradeType(255);
    }
    static bool ends(const LogCapture& log, size_t count)
    {
        return eventwait::until([&] { return log.count("CUpgradeManager upgrade done") >= count; });
    }

    CUpgradeManager* manager = nullptr;
};

TEST_F(UpgradeManager, ArmBlockGivesOneArmJob)
{
    const std::string path = writePackage("arm.fw", package({kArmBlock}));
    LogCapture log;
    manager->upgradeFw(path, {kMain}, nullptr);
    ASSERT_TRUE(ends(log, 1));
    EXPECT_EQ(log.count("PROGRAM_TYPE_MAIN_ARM2"), 1u);
    EXPECT_EQ(log.count("CUpgradeManager fwUpgrade type 0xb0 supported"), 1u);
    EXPECT_EQ(log.count("upgradeGzip : /data/local/videoProcessor/update.tar.gz"), 1u);
    EXPECT_EQ(log.count("CUpgradeManager upgrade " + path), 1u);
    EXPECT_FALSE(manager->isUpgrading());
}

// A block no job writes is skipped; with no other, the manager stays idle
// and takes the next upgrade.
TEST_F(UpgradeManager, UnsupportedProgramType)
{
    const std::string only = writePackage("only70.fw", package({inputBlock(0, 0x70)}));
    {
        LogCapture log;
        manager->upgradeFw(only, {inputTarget(kInputSlot)}, nullptr);
        EXPECT_EQ(log.count("CUpgradeManager fwUpgrade type 0x70 not supported"), 1u);
        EXPECT_EQ(log.count("CUpgradeManager create upgrade all failed"), 1u);
        EXPECT_EQ(log.count("CUpgradeManager upgrade done"), 0u);
        EXPECT_FALSE(manager->isUpgrading());
    }
    const std::string mixed = writePackage("mixed.fw", package({inputBlock(0, 0x70), kArmBlock}));
    LogCapture log;
    manager->upgradeFw(mixed, {inputTarget(kInputSlot), kMain}, nullptr);
    ASSERT_TRUE(ends(log, 1));
    EXPECT_EQ(log.count("not supported"), 1u);
    EXPECT_EQ(log.count("PROGRAM_TYPE_MAIN_ARM2"), 1u);
    EXPECT_EQ(log.count("create upgrade all failed"), 0u);
}

// Two targets on two boards that take one block share one job; a target
// without a board is skipped.
TEST_F(UpgradeManager, TwoBoardsOneBlockOneJob)
{
    const std::string path = writePackage("shared.fw", package({inputBlock(0, 0x04)}));
    LogCapture log;
    manager->upgradeFw(path, {inputTarget(kInputSlot), inputTarget(kInputSlot + 1), inputTarget(6)}, nullptr);
    ASSERT_TRUE(ends(log, 1));
    EXPECT_EQ(log.count("CUpgradeManager fwUpgrade type 0x04 supported"), 1u);
    EXPECT_EQ(log.count("upgradeFw subBoardSim is nullptr,slot:6  board_type:16"), 1u);
    EXPECT_EQ(log.count("upgradeFw slot_number = "), 2u);
    const auto records = CDeviceSimulator::m_helper.getBasicData()->getUpgrade();
    EXPECT_EQ(records.count(kInputSlot), 1u);
    EXPECT_EQ(records.count(kInputSlot + 1), 1u);
}

TEST_F(UpgradeManager, OtherKindsDoNothing)
{
    const std::string path = writePackage("arm.fw", package({kArmBlock}));
    for (int type : {255, 7, -1, 4}) {
        SCOPED_TRACE(type);
        manager->setUpgradeType(type);
        LogCapture log;
        manager->upgrade(path, {kMain}, nullptr);
        EXPECT_EQ(log.count("CUpgradeManager"), 0u);
        EXPECT_FALSE(manager->isUpgrading());
    }
    manager->setUpgradeType(0);
    LogCapture log;
    manager->upgrade(path, {kMain}, nullptr);
    EXPECT_TRUE(ends(log, 1)) << "kind 0 is a firmware package";
}

// While a font job writes the panel, every other upgrade is refused and
// front-panel frames other than its own are dropped.
TEST_F(UpgradeManager, FontRunRefusesOthersAndDropsPanelFrames)
{
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<bool> waiting{false};
    manager->setJobSleep([&](std::chrono::microseconds) {
        waiting = true;
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return released; });
    });
    const fs::path font = TestHome::path() / "font.bin";
    std::ofstream(font, std::ios::binary) << std::string(700, 'f');
    const std::string arm = writePackage("arm.fw", package({kArmBlock}));
    platform::desktop::ClearFpgaLinkFrames();

    LogCapture log;
    manager->upgradeFont(font.string(), nullptr);
    EXPECT_EQ(log.count("CUpgradeManager upgradeFont " + font.string()), 1u);
    ASSERT_TRUE(eventwait::until([&] { return waiting.load(); }));
    EXPECT_TRUE(manager->isUpgrading());
    EXPECT_TRUE(manager->isFontPanelUpgrading());

    struct SRefusal {
        std::function<void()> call;
        const char* line;
    };
    const SRefusal refusals[] = {
        {[&] { manager->upgradeFw(arm, {kMain}, nullptr); }, "CUpgradeManager upgradeFw is under going"},
        {[&] { manager->upgradeLogo(font.string(), nullptr); }, "CUpgradeManager upgradeLogo is under going"},
        {[&] { manager->upgradeImg(font.string(), nullptr); }, "CUpgradeManager upgradeImg is under going"},
        {[&] { manager->upgradeFont(font.string(), nullptr); }, "CUpgradeManager upgradeFont is under going"},
        {[&] { manager->upgradeReceiver({}); }, "CUpgradeManager upgradeReceiver is under going"},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.line);
        r.call();
        EXPECT_EQ(log.count(r.line), 1u);
    }
    EXPECT_EQ(log.count("PROGRAM_TYPE_MAIN_ARM2"), 0u);

    // A status frame is dropped; the panel's own key frame passes.
    auto sendStatus = [](const Bytes& bytes) {
        auto status = std::make_shared<_stFrameWrapper>();
        status->channelType = FrameChannelType_ATFA_RS232;
        status->controlType = FrameControlType_DETECTRCV_AUTOMATIC;
        status->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
        frameroute::sendFrame(status);
    };
    const Bytes status = {0x01, 0x00, 0x00, 0x06, 0x00, 0xA5};
    sendStatus(status);
    CArmToFrontFrame0040::lockFrontPanel(true);
    auto panelFrames = [] {
        std::vector<Bytes> out;
        for (const auto& f : platform::desktop::FpgaLinkFrames()) {
            if (f.link == platform::EFpgaLink::FrontPanel) {
                out.push_back(f.bytes);
            }
        }
        return out;
    };
    const Bytes lock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01};
    ASSERT_TRUE(eventwait::until([&] {
        const auto frames = panelFrames();
        return std::count(frames.begin(), frames.end(), lock) == 2;
    }));
    const auto whileRunning = panelFrames();
    EXPECT_EQ(std::count(whileRunning.begin(), whileRunning.end(), status), 0);

    {
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
    }
    wake.notify_all();
    ASSERT_TRUE(ends(log, 1));
    EXPECT_FALSE(manager->isFontPanelUpgrading());
    // The job's own frames go on to its unlock; the status frame was dropped
    // and does not follow.
    const Bytes unlock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_TRUE(eventwait::until([&] {
        const auto frames = panelFrames();
        return std::count(frames.begin(), frames.end(), unlock) == 1;
    }));
    const Bytes after = {0x01, 0x00, 0x00, 0x06, 0x00, 0xA6};
    sendStatus(after);
    ASSERT_TRUE(eventwait::until([&] {
        const auto frames = panelFrames();
        return std::count(frames.begin(), frames.end(), after) == 1;
    }));
    const auto frames = panelFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), status), 0);
}

// The receiving-card job of the ports (here none) is one upgrade of its own.
TEST_F(UpgradeManager, ReceiverUpgradeEndsOnce)
{
    LogCapture log;
    manager->upgrade(std::vector<SPortRcvIndexs>{});
    EXPECT_EQ(log.count("CUpgradeManager upgradeReceiver"), 1u);
    ASSERT_TRUE(ends(log, 1));
    EXPECT_FALSE(manager->isRcvCardUpgrading());
    EXPECT_FALSE(manager->isUpgrading());
}

TEST_F(UpgradeManager, StrangersEndNothing)
{
    LogCapture log;
    manager->eventDone(std::make_shared<CImageEvent>(manager));
    manager->eventDone(nullptr);
    EXPECT_EQ(log.count("CUpgradeManager upgrade done"), 0u);
    EXPECT_FALSE(manager->isUpgrading());
}

// Many upgrades of several jobs each, while other threads ask the manager's
// queries: each ends exactly once.
TEST_F(UpgradeManager, EachUpgradeEndsOnce)
{
    const std::string path =
        writePackage("stress.fw", package({inputBlock(0, 0x04), inputBlock(1, 0xC3), kArmBlock}));
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        while (!stop) {
            (void)manager->isFontPanelUpgrading();
            (void)manager->isRcvCardUpgrading();
            (void)manager->isUpgrading();
        }
    });
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        LogCapture log;
        manager->upgradeFw(path, {inputTarget(kInputSlot, 0), inputTarget(kInputSlot, 1), kMain}, nullptr);
        EXPECT_EQ(log.count("supported 0x"), 3u);
        ASSERT_TRUE(ends(log, 1));
        ASSERT_TRUE(eventwait::until([&] { return !manager->isUpgrading(); }));
        EXPECT_EQ(log.count("CUpgradeManager upgrade done"), 1u);
        EXPECT_EQ(log.count("is under going"), 0u);
    }
    stop = true;
    asker.join();
}

}  // namespace
