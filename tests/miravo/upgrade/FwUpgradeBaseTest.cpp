// The upgrade job base on the fixture chassis: the upgrade-progress frame
// to every desktop connection, the record the progress query reads, the
// statuses and time budgets, the chips' upgrade flags and the one sleep of
// the jobs' waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "UpgradeFixture.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "core/LogCapture.h"
#include "hardware/BoardRecords.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/SyncAnswer.h"
#include "upgrade/FwUpgradeBase.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"

namespace fw_upgrade_base_test {

namespace {

using namespace upgradefixture;

// Desktop connections of source 3 that are only addresses.
class CFakeLinks : public IDeviceLinks {
public:
    bufferevent* getTcpClientContextBev(tagEInterfaceSource) override { return nullptr; }
    std::vector<bufferevent*> getAllTcpClientContextBev(tagEInterfaceSource source) override
    {
        return source == 3 ? desktops : std::vector<bufferevent*>{};
    }
    bufferevent* tcpClientOf(const _stFrameWrapper&) override { return nullptr; }
    void setTcpClientSource(bufferevent*, tagEInterfaceSource) override {}
    void setTcpClientLoginVerified(const _stFrameWrapper&, bool) override {}
    bool isTcpClientLoginVerified(const _stFrameWrapper&) override { return false; }
    void getRawSocketRkMac(taSRawContextMac& mac) const override { mac = {}; }
    void sendData(const std::shared_ptr<_stFrameWrapper>&) override {}
    std::vector<bufferevent*> desktops;
};

class CRecordRoute : public IFrameRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(wrapper);
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>&) override {}
    uint64_t getTimeStamp() const override { return 0; }
    std::mutex mutex;
    std::vector<FrameWrapperPtr> sent;
};

// A job whose work waits for the erase-done flag, 100 ms a poll.
class CPollJob : public CFwUpgradeBase {
public:
    using CFwUpgradeBase::CFwUpgradeBase;
    void upgrade() override
    {
        for (int poll = 0; poll < 10; ++poll) {
            if (GetUpgradeStatus(kInputSlot, kInputType, 1, 0, 0)) {
                polls = poll;
                return;
            }
            sleepFor(std::chrono::milliseconds(100));
            addProgress(100);
        }
    }
    void lockIO(bool) override {}
    int polls = -1;
};

bufferevent* fakeConnection(uintptr_t n) { return reinterpret_cast<bufferevent*>(n); }

class FwUpgradeBase : public testing::Test {
protected:
    static void SetUpTestSuite() { applyFixtureChassis(); }
    void SetUp() override
    {
        devicelinks::install(&links);
        frameroute::install(&route);
        basic()->setClearUpgrade();
    }
    void TearDown() override
    {
        devicelinks::install(nullptr);
        frameroute::install(nullptr);
        chip()->flag = 0;
    }
    static CBasicData* basic() { return CDeviceSimulator::m_helper.getBasicData(); }
    static tagSEachFpgaVersion* chip()
    {
        auto board = CDeviceSimulator::getInstance()->getSubBoardSimulator(kInputSlot, kInputType, 1);
        return board != nullptr ? board->GetChipVersionInfo(1, 0) : nullptr;
    }
    static std::string hex(const FrameWrapperPtr& frame)
    {
        std::string out;
        char buf[4];
        for (int64_t i = 0; i < frame->bufferSize; ++i) {
            std::snprintf(buf, sizeof buf, "%02x ", frame->data[i]);
            out += buf;
        }
        if (!out.empty()) {
            out.pop_back();
        }
        return out;
    }
    static tagSFirmwarePack block(uint8_t boardType, uint8_t code, uint8_t index)
    {
        tagSFirmwarePack pack;
        pack.boardType = boardType;
        pack.chipType = code;
        pack.chipIndex = index;
        return pack;
    }

    CFakeLinks links;
    CRecordRoute route;
    const SRkUpgradeProcessor target{kInputSlot, kInputType, 0, 1, 0};
};

TEST_F(FwUpgradeBase, ReportToEveryDesktopConnection)
{
    links.desktops = {fakeConnection(0x1000), fakeConnection(0x2000)};
    tagSInterface iface;
    iface.fd = 77;
    CPollJob job({target}, nullptr, iface, nullptr);
    EXPECT_EQ(job.getType(), AppEventType_Upgrade);
    job.setUpgradePercent(10000);
    job.setUpgradeResult(0);
    job.sendStatusMiravo();
    ASSERT_EQ(route.sent.size(), 2u);
    for (size_t i = 0; i < route.sent.size(); ++i) {
        const FrameWrapperPtr& frame = route.sent[i];
        EXPECT_EQ(hex(frame),
                  "f6 00 00 1d 00 00 00 00 02 02 09 02 00 00 00 00 00 00 08 03 10 10 20 01 30 64 38 04 3e");
        EXPECT_EQ(frame->channelType, FrameChannelType_HTA_LAN);
        EXPECT_EQ(frame->fd, 77);
        bufferevent* bev = nullptr;
        std::memcpy(&bev, frame->peer, sizeof(bev));
        EXPECT_EQ(bev, links.desktops[i]);
    }
    const auto fields = decodeResponse(
        "CPrcUpgradeAsyncReq", std::string(reinterpret_cast<const char*>(route.sent[0]->data) + 18, 10));
    EXPECT_EQ(fields, (std::map<std::string, int>{
                          {"slot_number", 3}, {"board_type", 16}, {"program_type", 1}, {"cur_progress", 100},
                          {"cur_status", 4}}));

    const auto answers = syncanswer::dispatch(2, 9, 4, 0x34, "");
    ASSERT_EQ(answers.size(), 1u);
    PrcStatuSet::CAnswerForUpgradeProcess answer;
    ASSERT_TRUE(answer.ParseFromArray(answers[0]->data + 18, static_cast<int>(answers[0]->bufferSize) - 19));
    ASSERT_EQ(answer.upgrade_targets_size(), 1);
    EXPECT_EQ(answer.upgrade_targets(0).slot_number(), 3);
    EXPECT_EQ(answer.upgrade_targets(0).board_type(), 16);
    EXPECT_EQ(answer.upgrade_targets(0).cur_progress(), 100);
    EXPECT_EQ(answer.upgrade_targets(0).cur_status(), 4);
}

TEST_F(FwUpgradeBase, NoConnectionOrNoBoard)
{
    CPollJob job({target}, nullptr, {}, nullptr);
    LogCapture log;
    job.sendStatusMiravo(target, 4000, 0);
    EXPECT_TRUE(route.sent.empty());
    EXPECT_EQ(log.count("sendStatusMiravo no desktop connection"), 1u);
    auto records = basic()->getUpgrade();
    ASSERT_EQ(records.count(3), 1u) << "the record is stored all the same";
    EXPECT_EQ(records[3].progress, 40);
    EXPECT_EQ(records[3].result, 2);

    links.desktops = {fakeConnection(0x1000)};
    basic()->setClearUpgrade();
    job.sendStatusMiravo({5, 16, 0, 1, 0}, 4000, 0);
    CPollJob none({}, nullptr, {}, nullptr);
    none.sendStatusMiravo();
    EXPECT_TRUE(route.sent.empty()) << "no present board: nothing sent";
    EXPECT_TRUE(basic()->getUpgrade().empty());
}

TEST_F(FwUpgradeBase, StatusesAndBudgets)
{
    links.desktops = {fakeConnection(0x1000)};
    struct SStatus {
        int percent;
        uint8_t result;
        int progress;
        int status;
        size_t failLines;
    };
    const SStatus statuses[] = {
        {9999, 0, 99, 2, 0}, {10000, 0, 100, 4, 0}, {5000, 1, 50, 5, 0},
        {3000, 2, 30, 6, 0}, {0, 3, 0, 3, 0},       {7000, 7, 70, 3, 1},
    };
    CPollJob job({target}, nullptr, {}, nullptr);
    for (const SStatus& s : statuses) {
        SCOPED_TRACE(std::to_string(s.percent) + "/" + std::to_string(s.result));
        LogCapture log;
        route.sent.clear();
        job.sendStatusMiravo(target, s.percent, s.result);
        ASSERT_EQ(route.sent.size(), 1u);
        const auto fields = decodeResponse(
            "CPrcUpgradeAsyncReq", std::string(reinterpret_cast<const char*>(route.sent[0]->data) + 18,
                                               static_cast<size_t>(route.sent[0]->bufferSize) - 19));
        EXPECT_EQ(fields.count("cur_progress") ? fields.at("cur_progress") : 0, s.progress);
        EXPECT_EQ(fields.at("cur_status"), s.status);
        EXPECT_EQ(basic()->getUpgrade()[3].result, s.status);
        EXPECT_EQ(log.count("TranUpgradeResult upgrade fail, result=7"), s.failLines);
    }

    struct SBudget {
        const char* name;
        tagSFirmwarePack pack;
        unsigned length;
        uint32_t blocks;
        uint32_t writes;
        int total;
    };
    const SBudget budgets[] = {
        {"chip type 2", block(16, 0, 0), 70000, 2, 274, 7970},
        {"chip type 1", block(16, 1, 0), 70000, 1, 256, 7580},
        {"3-in-1 board, chip 1, chip type 3", block(0x60, 2, 1), 65536, 1, 256, 45768},
        {"3-in-1 board, chip 0", block(0x60, 2, 0), 65536, 1, 256, 7580},
    };
    for (const SBudget& b : budgets) {
        SCOPED_TRACE(b.name);
        tagSFirmwarePack pack = b.pack;
        CPollJob budgeted({target}, &pack, {}, nullptr);
        budgeted.updateUpgradeTime(b.length);
        EXPECT_EQ(budgeted.upgradeTime().blockCount, b.blocks);
        EXPECT_EQ(budgeted.upgradeTime().writeCount, b.writes);
        EXPECT_EQ(budgeted.upgradeTime().totalTime, b.total);
    }
    tagSFirmwarePack fpga = block(16, 1, 0);
    CPollJob fixed({target}, &fpga, {}, nullptr);
    fixed.updateUpgradeTime(0);
    EXPECT_EQ(fixed.addProgress(3000), 5000) << "only the fixed 6000 ms";
}

TEST_F(FwUpgradeBase, UpgradeFlags)
{
    ASSERT_NE(chip(), nullptr);
    chip()->flag = 0x0D;  // erase done, check finished, check passed
    CPollJob job({target}, nullptr, {}, nullptr);
    const bool expected[] = {true, true, true, false, false};
    for (uint8_t which = 0; which < 5; ++which) {
        EXPECT_EQ(job.GetUpgradeStatus(kInputSlot, kInputType, 1, 0, which), expected[which]) << int(which);
    }
    chip()->flag = 0x02;
    EXPECT_TRUE(job.GetUpgradeStatus(kInputSlot, kInputType, 1, 0, 3));
    job.ClearUpgradeFlag(kInputSlot, kInputType, 1, 0);
    EXPECT_EQ(chip()->flag, 0);

    LogCapture log;
    EXPECT_FALSE(job.GetUpgradeStatus(9, kInputType, 1, 0, 0));
    EXPECT_EQ(log.count("Can't find subboard slot: 0x09 type: 0x10"), 1u);
    EXPECT_FALSE(job.GetUpgradeStatus(kInputSlot, kInputType, 1, 7, 0));
    EXPECT_EQ(log.count("Can't find chip index: 0x07 type: 0x01"), 1u);
    job.ClearUpgradeFlag(9, kInputType, 1, 0);
    EXPECT_EQ(log.count("Can't find subboard slot: 0x09 type: 0x10"), 2u);
}

// Every wait goes through the injected sleep: the polls run at once, in the
// job's count and order.
TEST_F(FwUpgradeBase, InjectedSleepRunsThePolls)
{
    tagSFirmwarePack fpga = block(16, 1, 0);
    CPollJob job({target}, &fpga, {}, nullptr);
    job.updateUpgradeTime(0);
    std::vector<std::chrono::microseconds> waits;
    job.setSleep([&](std::chrono::microseconds d) {
        waits.push_back(d);
        if (waits.size() == 3) {
            chip()->flag = 0x08;
        }
    });
    job.upgrade();
    EXPECT_EQ(job.polls, 3);
    EXPECT_EQ(waits, std::vector<std::chrono::microseconds>(3, std::chrono::milliseconds(100)));
    EXPECT_EQ(job.upgradeTime().doneTime, 300);
}

}  // namespace

}  // namespace fw_upgrade_base_test
