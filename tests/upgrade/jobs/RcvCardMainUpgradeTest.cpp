// The receiving-card upgrade job on a fixture device model: grouping of the
// target cards, the plan of a group, the pacing estimate, and whole runs
// whose waits go through the job's sleep, where the test plays the output
// scheduling (send progress) and the detection (count and CRC flags).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CurrentInstance.h"
#include "core/FrameRoute.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputFrames.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallUpgradeLinks.h"
#include "miravo/miravoToHost.h"
#include "storage/CMiravoAuxiliary.h"
#include "upgrade/jobs/RcvCardMainUpgrade.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

constexpr uint32_t kReceiverChange = 0x010506;
constexpr uint32_t kTaskProgress = 0x010a01;
const std::vector<uint8_t> kLock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01};
const std::vector<uint8_t> kUnlock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00};

// Keeps what the job sends: single frames with the detection's pause state
// at that moment, and the output frames.
class CRoute : public IFrameRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        // Only the front panel's key locks: threads of an earlier test's
        // service may still send.
        if (wrapper->bufferSize != 9 || wrapper->data[0] != 0x40) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        CDetectRcvThread* detect = currentinstance::get<CDetectRcvThread>();
        single.push_back({std::vector<uint8_t>(wrapper->data, wrapper->data + wrapper->bufferSize),
                          detect != nullptr && detect->isPauseStatus(), upgrading && upgrading()});
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override
    {
        const auto record = frame->getCpFrame();
        if (record == nullptr || record->GetFrameCompositeType() != FrameCompositeType_RcvCardUpgrade) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        output.push_back(frame);
    }
    uint64_t getTimeStamp() const override { return 0; }

    struct SSingle {
        std::vector<uint8_t> bytes;
        bool detectionPaused;
        bool jobUpgrading;
    };
    std::function<bool()> upgrading;  // the job's state when a lock frame leaves
    std::mutex mutex;
    std::vector<SSingle> single;
    std::vector<std::shared_ptr<COutputBaseFrame>> output;
};

// A job whose groups get the commands the test sets.
class CFilledJob : public CRcvCardMainUpgrade {
public:
    using CRcvCardMainUpgrade::CRcvCardMainUpgrade;
    std::vector<SRcvUpgradeCmdSlot> slots;
    int plannedGroups = 0;

protected:
    std::vector<SRcvUpgradeCmdSlot> planCmdSlots(const tagSReceiverType&, const PortReceivers&,
                                                 const SRcvGetUpgradeCmdData&) override
    {
        ++plannedGroups;
        return slots;
    }
};

struct SCardSpec {
    int port;
    int receiver;
    int rcvType = 1;
    int manufacturer = 0x12;
    int family = 0x34;
    int tvSid = 9;
    int moduleTvSid = -1;  // a valid module with this TV SID; -1 none
};

class RcvCardMainUpgrade : public testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        // Without a back board the device model's port numbers are the
        // requested ones; the run's fixture adds its own chassis.
        if (!withChassis()) {
            while (CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(241, 0) == 1) {
            }
        }
        helper = CMiravoBase::getInstance()->getHelper();
        ASSERT_NE(helper, nullptr);
        device = helper->getDeviceBase();
        device->ClearReceiverInfos();
        installUpgradeLinks();
        push.SetExit();  // never started: taking the queue does not wait
        helper->SetPushThread(&push);
        push.getPushFrames();
        previousRoute = frameroute::installed();
        frameroute::install(&route);
        previousDetect = currentinstance::get<CDetectRcvThread>();
        currentinstance::publish<CDetectRcvThread>(&detect);
    }
    void TearDown() override
    {
        currentinstance::publish<CDetectRcvThread>(previousDetect);
        frameroute::install(previousRoute);
        helper->SetPushThread(nullptr);
        device->ClearReceiverInfos();
    }

    virtual bool withChassis() const { return false; }

    SOutputMask maskOf(int port) const
    {
        SOutputMask mask;
        mask.slot_number = 7;
        mask.board_type = 131;
        mask.port_index = port;
        mask.global_port_index = TransPortIdx(static_cast<uint16_t>(port));
        return mask;
    }
    void addCard(const SCardSpec& spec)
    {
        SReceiverStatus card;
        card.mask = maskOf(spec.port);
        card.rcv_index = spec.receiver;
        card.rcv_type = spec.rcvType;
        card.serial_number = std::to_string(spec.port * 100 + spec.receiver);
        card.manufacture_id = spec.manufacturer;
        card.product_family = spec.family;
        card.quenda_tv_sid = spec.tvSid;
        SDModuleInfo invalid;
        invalid.valid = false;
        invalid.quendaTVSID = 7;
        card.module_infos[0] = invalid;
        if (spec.moduleTvSid >= 0) {
            SDModuleInfo noSid;
            noSid.valid = true;
            noSid.quendaTVSID = 0;
            card.module_infos[1] = noSid;
            SDModuleInfo module;
            module.valid = true;
            module.quendaTVSID = static_cast<int16_t>(spec.moduleTvSid);
            card.module_infos[2] = module;
        }
        card.upgrade_status.b_support_sel_part = true;
        card.upgrade_status.start_addr = 0x12345678;
        card.upgrade_status.real_length = 0xABCD;
        card.upgrade_status.file_length = 0x10203;
        card.upgrade_status.op_flash_type = 0x1FE;
        card.upgrade_status.op_flash_frame = 3;
        card.upgrade_status.golden_start_addr = 0x2A5;
        card.upgrade_status.crc_check = true;
        ASSERT_TRUE(device->AddReceiverInfo(card.mask, card));
    }
    SReceiverStatus card(int port, int receiver)
    {
        SReceiverStatus out;
        EXPECT_TRUE(device->GetReceiverInfo(maskOf(port), receiver, out)) << port << "/" << receiver;
        return out;
    }
    void setCrc(int port, int receiver, bool passed)
    {
        SRcvUpgradeStatus status = card(port, receiver).upgrade_status;
        status.crc_check = passed;
        device->SetReceiverUpgradeInfo(maskOf(port), receiver, status);
    }
    std::vector<SPushToHostFrame> pushed() { return push.getPushFrames(); }

    CMiravoHelper* helper = nullptr;
    CDeviceBase* device = nullptr;
    CActivePushToHostThread push;
    CRoute route;
    IFrameRoute* previousRoute = nullptr;
    CDetectRcvThread detect;
    CDetectRcvThread* previousDetect = nullptr;
};

tagSReceiverType keyOf(uint32_t manufacturer, uint32_t family, uint32_t sid, int type)
{
    return {(manufacturer << 16) | (family << 8) | sid, type};
}

struct SProgress {
    int type;
    int status;
    int percent;
    bool operator==(const SProgress&) const = default;
};

std::vector<SProgress> progressOf(const std::vector<SPushToHostFrame>& frames)
{
    std::vector<SProgress> out;
    for (const auto& f : frames) {
        if (f.id != kTaskProgress) {
            continue;
        }
        ResponseFrame::CTaskProgress p;
        EXPECT_TRUE(p.ParseFromArray(f.data.data(), static_cast<int>(f.data.size())));
        EXPECT_EQ(p.add_param_1() | p.add_param_2() | p.add_param_3() | p.add_param_4(), 0);
        out.push_back({p.task_type(), p.cur_status(), p.cur_progress()});
    }
    return out;
}

// Serial number and upgrade status of each card of a receiver-change notice.
std::vector<std::pair<std::string, int>> changedCards(const SPushToHostFrame& frame)
{
    EXPECT_EQ(frame.id, kReceiverChange);
    if (frame.data == std::vector<uint8_t>{0}) {
        return {};
    }
    ResponseFrame::CReceiverChange message;
    EXPECT_TRUE(message.ParseFromArray(frame.data.data(), static_cast<int>(frame.data.size())));
    std::vector<std::pair<std::string, int>> cards;
    for (const auto& c : message.changed_rcv_infos()) {
        cards.emplace_back(c.serial_number_size() > 0 ? c.serial_number(0) : std::string(),
                           c.upgrade_infos().cur_status());
    }
    return cards;
}

std::vector<SPushToHostFrame> withId(const std::vector<SPushToHostFrame>& frames, uint32_t id)
{
    std::vector<SPushToHostFrame> out;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(out), [id](const auto& f) { return f.id == id; });
    return out;
}

TEST_F(RcvCardMainUpgrade, GroupsByCardTypeThenPort)
{
    using Groups = CRcvCardMainUpgrade::Groups;
    const struct {
        const char* what;
        std::vector<SCardSpec> cards;
        std::vector<SPortRcvIndexs> targets;
        Groups groups;
    } cases[] = {
        {"two types on one port",
         {{3, 0, 1}, {3, 1, 2}},
         {{3, {0, 1}}},
         {{keyOf(0x12, 0x34, 9, 1), {{3, {0}}}}, {keyOf(0x12, 0x34, 9, 2), {{3, {1}}}}}},
        {"one type on two ports",
         {{4, 0, 1}, {3, 2, 1}},
         {{4, {0}}, {3, {2}}},
         {{keyOf(0x12, 0x34, 9, 1), {{3, {2}}, {4, {0}}}}}},
        {"a valid module's TV SID before the card's",
         {{3, 0, 1, 0x12, 0x34, 9, 5}, {3, 1, 1, 0x12, 0x34, 9}},
         {{3, {0, 1}}},
         {{keyOf(0x12, 0x34, 5, 1), {{3, {0}}}}, {keyOf(0x12, 0x34, 9, 1), {{3, {1}}}}}},
        {"family and TV SID keep their low byte",
         {{3, 0, 7, 0x2, 0x1A5, 0x1F3}},
         {{3, {0}}},
         {{keyOf(0x2, 0xA5, 0xF3, 7), {{3, {0}}}}}},
        {"unknown cards are left out",
         {{3, 0, 1}},
         {{3, {0, 6}}, {5, {0}}},
         {{keyOf(0x12, 0x34, 9, 1), {{3, {0}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->ClearReceiverInfos();
        for (const SCardSpec& spec : c.cards) {
            addCard(spec);
        }
        CRcvCardMainUpgrade job(c.targets, nullptr);
        Groups groups;
        job.ReceiverUpgradeTypeClassify(groups);
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(RcvCardMainUpgrade, PlanAddressesBroadcastPortOrCard)
{
    // Ports 1 and 2 are the device's only ports with cards, four each.
    for (int port : {1, 2}) {
        for (int r = 0; r < 4; ++r) {
            addCard({port, r});
        }
    }
    const struct {
        const char* what;
        std::vector<SPortRcvIndexs> targets;
        bool broadcast;
        int addressed;
        int portIndex;
        int rcvIndex;
        int rcvCount;
    } cases[] = {
        {"one card", {{1, {2}}}, false, 0, 1, 2, 1},
        {"all four cards of a port", {{2, {0, 1, 2, 3}}}, true, 0, 2, -1, 4},
        {"all cards of the only two ports", {{1, {0, 1, 2, 3}}, {2, {3, 2, 1, 0}}}, true, 0, -1, -1, 8},
        {"two of four", {{1, {1, 3}}}, false, -1, -1, -1, 2},
        {"all of one port, part of the other", {{1, {0, 1, 2, 3}}, {2, {0}}}, false, -1, -1, -1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRcvCardMainUpgrade job(c.targets, nullptr);
        CRcvCardMainUpgrade::Groups groups;
        job.ReceiverUpgradeTypeClassify(groups);
        ASSERT_EQ(groups.size(), 1u);
        SRcvGetUpgradeCmdData plan;
        job.getReceiverUpgradeInfo(groups.begin()->first, groups.begin()->second, plan);
        EXPECT_EQ(plan.bBroadcast, c.broadcast);
        EXPECT_EQ(plan.addressed, c.addressed);
        EXPECT_EQ(plan.portIndex, c.portIndex);
        EXPECT_EQ(plan.rcvIndex, c.rcvIndex);
        EXPECT_EQ(plan.rcvCount, c.rcvCount);
        EXPECT_EQ(plan.portCount, 80);
        EXPECT_EQ(plan.reserved, 0u);
        EXPECT_EQ(plan.programInfos.size(), static_cast<size_t>(c.rcvCount));
        EXPECT_EQ(plan.cmdCount, 0);
        EXPECT_TRUE(plan.cmdSlots.empty());
    }
}

TEST_F(RcvCardMainUpgrade, PlanTakesTheFlashFactsAndTheCabinetsFile)
{
    addCard({6, 1, 2});
    addCard({6, 0, 2});
    SCabinetParam param;
    param.param_id = (0x12u << 16) | (0x34u << 8) | 9u;
    param.pack_id = SUUID(std::string("0123ABCD-0000-1111-2222333344440001"));
    param.fpga_firmwares[2] = "rcvfw";
    device->AddCabinetParam(param);

    CRcvCardMainUpgrade job({{6, {1, 0}}}, nullptr);
    CRcvCardMainUpgrade::Groups groups;
    job.ReceiverUpgradeTypeClassify(groups);
    ASSERT_EQ(groups.size(), 1u);
    SRcvGetUpgradeCmdData plan;
    LogCapture log;
    job.getReceiverUpgradeInfo(groups.begin()->first, groups.begin()->second, plan);
    EXPECT_EQ(plan.filePath, CMiravoAuxiliary().GetSimulatorRootPath() + device->GetProcessorID().ToString() +
                                 "/ParamPacks/0123ABCD-0000-1111-2222333344440001/CabinetPackage/rcvfw.hex");
    EXPECT_EQ(log.count("CabinetUpgradeFilePath: " + plan.filePath), 1u);
    ASSERT_EQ(plan.programInfos.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        uint8_t raw[sizeof(SRcvUpgradeProgramInfo)];
        std::memcpy(raw, &plan.programInfos[i], sizeof(raw));
        EXPECT_EQ(plan.programInfos[i].reserved, 0u);
        EXPECT_EQ(plan.programInfos[i].portIdx, 6);
        EXPECT_EQ(plan.programInfos[i].rcvIdx, i == 0 ? 1 : 0) << "the targets' order";
        EXPECT_EQ(raw[12], 1);
        EXPECT_EQ(std::vector<uint8_t>(raw + 13, raw + 28),
                  (std::vector<uint8_t>{0xFE, 0x03, 0, 0, 1, 0, 0xA5, 0x56, 0x78, 0xAB, 0xCD, 0x02, 0x03, 0, 0}));
    }

    // Another receiver type has no file; an unknown card is not valid and
    // a card without its flash facts is warned of.
    SRcvUpgradeProgramInfo unknown;
    EXPECT_FALSE(job.getOutputPortUpgradeInfo(6, 9, unknown));
    EXPECT_EQ(unknown.bValid, 0);
    EXPECT_EQ(unknown.portIdx, 6);
    EXPECT_EQ(unknown.rcvIdx, 9);
    addCard({7, 0, 3});
    SRcvUpgradeStatus bare;
    device->SetReceiverUpgradeInfo(maskOf(7), 0, bare);
    CRcvCardMainUpgrade other({{7, {0}}}, nullptr);
    groups.clear();
    other.ReceiverUpgradeTypeClassify(groups);
    ASSERT_EQ(groups.size(), 1u);
    SRcvGetUpgradeCmdData noFile;
    LogCapture warn;
    other.getReceiverUpgradeInfo(groups.begin()->first, groups.begin()->second, noFile);
    EXPECT_TRUE(noFile.filePath.empty());
    EXPECT_EQ(warn.count("receiver upgradeStatus info loss!!!"), 1u);
}

TEST_F(RcvCardMainUpgrade, EachSlotCountsAtLeastThreeMilliseconds)
{
    const struct {
        std::vector<uint32_t> waits;
        int total;
        int last;
    } cases[] = {
        {{1}, 3, 1},
        {{20}, 20, 20},
        {{0, 20, 1}, 26, 1},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        SRcvGetUpgradeCmdData plan;
        for (uint32_t wait : c.waits) {
            SRcvUpgradeCmdSlot slot;
            slot.port = 80;  // no frame: the estimate still counts the slot
            slot.waitMs = wait;
            plan.cmdSlots.push_back(slot);
        }
        plan.cmdCount = static_cast<int>(plan.cmdSlots.size());
        std::vector<std::shared_ptr<_stFrameWrapper>> frames;
        int total = 0;
        int last = 0;
        CRcvCardMainUpgrade::appendSlotFrames(plan, frames, total, last);
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(RcvCardMainUpgrade, RunWithoutCommandsReportsEveryTargetFailed)
{
    addCard({3, 0});
    addCard({3, 1, 2});
    addCard({4, 0});
    auto job = std::make_shared<CRcvCardMainUpgrade>(std::vector<SPortRcvIndexs>{{3, {0, 1}}, {4, {0, 5}}}, nullptr);
    EXPECT_EQ(job->getType(), AppEventType_RcvCard);
    int waits = 0;
    job->setSleep([&waits](std::chrono::microseconds) { ++waits; });
    route.upgrading = [&job] { return job->isRcvCardUpgrading(); };
    EXPECT_FALSE(job->isRcvCardUpgrading());
    LogCapture log;
    job->upgrade();
    route.upgrading = nullptr;
    EXPECT_FALSE(job->isRcvCardUpgrading());

    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(route.output.empty()) << "no frame leaves";
    ASSERT_EQ(route.single.size(), 2u);
    EXPECT_EQ(route.single[0].bytes, kLock);
    EXPECT_FALSE(route.single[0].detectionPaused);
    EXPECT_EQ(route.single[1].bytes, kUnlock);
    EXPECT_TRUE(route.single[1].detectionPaused) << "paused until the end";
    EXPECT_TRUE(route.single[0].jobUpgrading);
    EXPECT_TRUE(route.single[1].jobUpgrading);
    EXPECT_FALSE(detect.isPauseStatus());

    for (const char* line : {"sendStatusMiravo portIdx3, rcvIdx0, percent0, result3",
                             "sendStatusMiravo portIdx3, rcvIdx1, percent0, result3",
                             "sendStatusMiravo portIdx4, rcvIdx0, percent0, result3",
                             "sendStatusMiravo portIdx4, rcvIdx5, percent0, result3"}) {
        EXPECT_EQ(log.count(line), 1u) << line;
    }
    const auto frames = pushed();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(changedCards(frames[0]),
              (std::vector<std::pair<std::string, int>>{{"300", 4}, {"301", 4}, {"400", 4}}));
    EXPECT_TRUE(progressOf(frames).empty());
    EXPECT_EQ(card(3, 0).upgrade_status.cur_status, 4);
    EXPECT_EQ(card(3, 1).upgrade_status.cur_status, 4);
    EXPECT_EQ(card(4, 0).upgrade_status.cur_status, 4);
    EXPECT_TRUE(card(3, 0).upgrade_status.crc_check) << "nothing sent, nothing reset";
}

// A run with one command slot for a present port of a chassis: the test
// completes the send at a given poll and, later, lets the detection read
// the cards back with their CRC flags.
class RcvCardMainUpgradeRun : public RcvCardMainUpgrade {
protected:
    struct SPlan {
        int sendDoneAt = 3;               // send poll after which the record reads 100
        int detectAt = 2;                 // detection poll at which the cards are read back
        std::vector<std::pair<int, int>> failing;  // cards whose flag stays false
        uint32_t waitMs = 20;
    };
    struct SSeen {
        int sendPolls = 0;
        int detectPolls = 0;
        bool upgradingThroughout = true;
        bool pausedWhileSending = true;
        bool runningWhileDetecting = true;
        std::vector<bool> crcAtFirstPoll;
    };

    SSeen run(CFilledJob& job, const SPlan& plan, const std::vector<std::pair<int, int>>& cards)
    {
        SSeen seen;
        bool detecting = false;
        job.setSleep([&](std::chrono::microseconds d) {
            EXPECT_EQ(d, std::chrono::milliseconds(100));
            seen.upgradingThroughout = seen.upgradingThroughout && job.isRcvCardUpgrading();
            std::shared_ptr<CCompostieBaseFrame> record;
            {
                std::lock_guard<std::mutex> lock(route.mutex);
                if (!route.output.empty()) {
                    record = route.output.front()->getCpFrame();
                }
            }
            if (!detecting && !detect.isPauseStatus()) {
                detecting = true;
            }
            if (!detecting) {
                ++seen.sendPolls;
                if (seen.sendPolls == 1) {
                    for (const auto& [port, receiver] : cards) {
                        seen.crcAtFirstPoll.push_back(card(port, receiver).upgrade_status.crc_check);
                    }
                }
                if (seen.sendPolls == plan.sendDoneAt && record != nullptr) {
                    record->calProgress(1.0F);
                }
                return;
            }
            ++seen.detectPolls;
            seen.runningWhileDetecting = seen.runningWhileDetecting && !detect.isPauseStatus();
            if (seen.detectPolls == plan.detectAt) {
                for (const auto& [port, receiver] : cards) {
                    const bool fails = std::find(plan.failing.begin(), plan.failing.end(),
                                                 std::make_pair(port, receiver)) != plan.failing.end();
                    setCrc(port, receiver, !fails);
                }
                detect.addDetectedCnt();
            }
        });
        job.upgrade();
        return seen;
    }
    bool withChassis() const override { return true; }

    CTunnelChassis chassis;
};

TEST_F(RcvCardMainUpgradeRun, OneCommandReachesTheCardsAndTheirFlagsDecide)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> failing;
        int status;
        std::vector<int> curStatus;
    } cases[] = {
        {"every card passes", {}, 1, {3, 3}},
        {"one card fails", {{0, 1}}, 2, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t port = CTunnelChassis::presentPort();
        ASSERT_LT(port, 80);
        device->ClearReceiverInfos();
        addCard({port, 0});
        addCard({port, 1});
        route.output.clear();
        route.single.clear();
        push.getPushFrames();

        CFilledJob job({{port, {0, 1}}}, nullptr);
        SRcvUpgradeCmdSlot slot;
        slot.port = port;
        slot.len = 3;
        slot.data[0] = 0xA1;
        slot.data[1] = 0xB2;
        slot.data[2] = 0xC3;
        slot.waitMs = 20;
        job.slots = {slot};
        SPlan plan;
        plan.failing = c.failing;
        for (auto& f : plan.failing) {
            f.first = port;
        }
        LogCapture log;
        const uint64_t passes = detect.getDetectedCnt();
        EXPECT_FALSE(job.isRcvCardUpgrading());
        const SSeen seen = run(job, plan, {{port, 0}, {port, 1}});
        EXPECT_FALSE(job.isRcvCardUpgrading());
        EXPECT_TRUE(seen.upgradingThroughout);
        EXPECT_EQ(job.plannedGroups, 1);

        // One serial frame holding the one tunnel frame, with its record.
        ASSERT_EQ(route.output.size(), 1u);
        auto serial = std::dynamic_pointer_cast<COutputSerialFrame>(route.output[0]);
        ASSERT_NE(serial, nullptr);
        const OutputWrapperList wrappers = serial->getFrameWrappers();
        ASSERT_EQ(wrappers.size(), 1u);
        EXPECT_EQ(wrappers[0]->controlType, FrameControlType_TRANSPARENT_RCV);
        EXPECT_EQ(wrappers[0]->interval, 20u);
        const std::vector<uint8_t> bytes(wrappers[0]->data, wrappers[0]->data + wrappers[0]->bufferSize);
        ASSERT_GE(bytes.size(), 58u);
        EXPECT_EQ(bytes[48], 0xCC);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 55, bytes.begin() + 58),
                  (std::vector<uint8_t>{0xA1, 0xB2, 0xC3}));
        ASSERT_NE(serial->getCpFrame(), nullptr);
        EXPECT_EQ(serial->getCpFrame()->GetFrameCompositeType(), FrameCompositeType_RcvCardUpgrade);
        EXPECT_EQ(log.count("Wait SendProgress totalSendTime: 20 lastFramesWaitTime: 20"), 1u);

        // The flags were reset before the send; the send wait ends in the
        // poll at or past 100 ms after the record reached 100.
        EXPECT_EQ(seen.crcAtFirstPoll, (std::vector<bool>{false, false}));
        EXPECT_EQ(seen.sendPolls, 4);
        EXPECT_TRUE(seen.runningWhileDetecting);
        EXPECT_EQ(seen.detectPolls, 500) << "the detection's full pass is never over here";
        EXPECT_EQ(log.count("Wait CRC Check Result curDetectedCnt: " + std::to_string(passes + 1) +
                            " lastDetectedCnt: " + std::to_string(passes)),
                  1u);
        ASSERT_EQ(route.single.size(), 2u);
        EXPECT_EQ(route.single.front().bytes, kLock);
        EXPECT_EQ(route.single.back().bytes, kUnlock);
        EXPECT_FALSE(detect.isPauseStatus());

        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(card(port, static_cast<int>(i)).upgrade_status.cur_status, c.curStatus[i]) << i;
        }
        const auto frames = pushed();
        const auto changes = withId(frames, kReceiverChange);
        ASSERT_EQ(changes.size(), 2u);
        const std::string s0 = std::to_string(port * 100);
        const std::string s1 = std::to_string(port * 100 + 1);
        EXPECT_EQ(changedCards(changes[0]), (std::vector<std::pair<std::string, int>>{{s0, 4}, {s1, 4}}))
            << "the report before the send";
        EXPECT_EQ(changedCards(changes[1]),
                  (std::vector<std::pair<std::string, int>>{{s0, c.curStatus[0]}, {s1, c.curStatus[1]}}));
        EXPECT_EQ(frames.back().id, kReceiverChange);
        const auto progress = progressOf(frames);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), (SProgress{4, c.status, 100}));
        EXPECT_EQ(std::count_if(progress.begin(), progress.end(), [](const SProgress& p) { return p.percent == 100; }),
                  1);
        for (size_t i = 0; i + 1 < progress.size(); ++i) {
            EXPECT_EQ(progress[i].status, 0);
            EXPECT_LE(progress[i].percent, 99);
        }
    }
}

TEST_F(RcvCardMainUpgradeRun, SendWaitEndsAtItsBudgetWithoutProgress)
{
    const uint16_t port = CTunnelChassis::presentPort();
    ASSERT_LT(port, 80);
    addCard({port, 0});
    CFilledJob job({{port, {0}}}, nullptr);
    SRcvUpgradeCmdSlot slot;
    slot.port = port;
    slot.waitMs = 250;
    job.slots = {slot, slot};
    SPlan plan;
    plan.sendDoneAt = -1;
    const SSeen seen = run(job, plan, {{port, 0}});
    // 500 ms of frames and 10 s of slack: polls while 100 x (k - 1) < 10500.
    EXPECT_EQ(seen.sendPolls, 105);
    EXPECT_EQ(card(port, 0).upgrade_status.cur_status, 3) << "the flag read after the wait decides";
}

TEST_F(RcvCardMainUpgradeRun, LastFramesIntervalExtendsTheSendWait)
{
    const uint16_t port = CTunnelChassis::presentPort();
    ASSERT_LT(port, 80);
    addCard({port, 0});
    const struct {
        uint32_t waitMs;
        int sendPolls;
    } cases[] = {{0, 3}, {1, 4}, {100, 4}, {250, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waitMs);
        route.output.clear();
        CFilledJob job({{port, {0}}}, nullptr);
        SRcvUpgradeCmdSlot slot;
        slot.port = port;
        slot.waitMs = c.waitMs;
        job.slots = {slot};
        SPlan plan;
        plan.sendDoneAt = 3;
        const SSeen seen = run(job, plan, {{port, 0}});
        EXPECT_EQ(seen.sendPolls, c.sendPolls);
    }
}

}  // namespace
