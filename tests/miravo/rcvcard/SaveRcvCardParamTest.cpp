// The receiving-card parameter save over the simulated chassis with the
// detection thread running: its targets, its waits for detection passes and
// the task-progress notifications it pushes, read back with protoc.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "core/CurrentInstance.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/fpga/ReportRoute.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "miravo/SimulatedDetection.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"
#include "hardware/TestDevice.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/SaveRcvCardParamOp.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/ProtocDecode.h"

namespace {

using Ids = std::vector<std::string>;

// Runs the save operation against a simulated wall and judges it by what it leaves behind:
// captured log lines and pushed progress frames. SetUp wires the road, route and push thread into
// the helper and empties the wall. Each test then adds the cabinets it needs, and only the
// whole-wall test starts the detection thread, since its save waits for passes. TearDown undoes
// the process-wide settings, because the sleep hook, card table, push thread and installed route
// would otherwise outlast the fixture they refer to.
class SaveRcvCardParam : public ::testing::Test {
protected:
    void SetUp() override
    {
        helper = connectSimulatedDetection(road, route, push);
        device = helper->getDeviceBase();
        device->DeleteAllCabinet(false);
        // Whatever pause the operation asks for becomes 20 ms of real time. It is not cut to
        // nothing, because the detection thread needs real time to finish the passes the save
        // waits for.
        CSaveRcvCardParamOp::setSleep([](std::chrono::milliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
    }
    void TearDown() override
    {
        CSaveRcvCardParamOp::setSleep(nullptr);
        if (detect) {
            // Withdrawn before it is destroyed, so the published instance never refers to a dead
            // thread object.
            currentinstance::withdraw(detect.get());
            detect.reset();
        }
        device->DeleteAllCabinet(false);
        helper->SetPushThread(nullptr);
        CFpgaLinkSimulator::getInstance()->setCardTable({});
        // The fixture's own route is about to be destroyed, so the road's route takes its place.
        frameroute::install(&road.route);
    }
    // A cabinet at a layout index of a device port; its id text.
    std::string cabinetOn(uint16_t port, int layoutIndex, uint32_t paramType)
    {
        // Numbers start at 1 in each test. The id rebuilt below carries the same number in data1,
        // so the returned text names this cabinet only as long as addTestCabinet derives its id
        // the same way.
        EXPECT_TRUE(addTestCabinet(*device, port, paramType, ++nextId, layoutIndex));
        SUUID id;
        id.data1 = nextId;
        return id.ToString();
    }
    std::vector<uint16_t> netPorts()
    {
        std::vector<uint16_t> ports;
        for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
            for (COutputPortSimulator* net : board->getNetportSimulators()) {
                ports.push_back(net->GetPortIdx());
            }
        }
        return ports;
    }
    void startDetection()
    {
        std::map<uint8_t, CFpgaLinkSimulator::SPortCards> table;
        // Ports come board by board in the simulator's order, so front() names the same port in
        // startDetection and in the tests.
        for (uint16_t p : netPorts()) {
            table[static_cast<uint8_t>(p)] = {};
        }
        // The other ports keep an empty entry and so report no cards. The two cards here match the
        // cabinets the whole-wall test puts at layout indexes 0 and 1 of this port.
        table[static_cast<uint8_t>(netPorts().front())].cards = 2;
        CFpgaLinkSimulator::getInstance()->setCardTable(table);
        detect = std::make_unique<CDetectRcvThread>();
        currentinstance::publish(detect.get());
        detect->Start();
    }
    // The progress notifications pushed so far (the detection's receiver
    // notifications left out), decoded by protoc.
    std::vector<std::string> progress()
    {
        std::map<std::vector<uint8_t>, std::string> decoded;
        std::vector<std::string> out;
        // Reading takes the frames out of the push thread: the step test gets one note per loop
        // turn, not a growing list. A second call therefore returns only what was pushed since the
        // first.
        for (const SPushToHostFrame& f : push.getPushFrames()) {
            if (f.id != miravoToHost::kTaskProgress) {
                continue;
            }
            // A save repeats the same payload for dozens of rounds, so each distinct payload is
            // decoded once and its text reused. The order and number of the notifications are
            // kept.
            auto [it, fresh] = decoded.try_emplace(f.data);
            if (fresh) {
                const auto [text, status] = vprotocal_test::decode(
                    "ResponseFrame.CTaskProgress", "ResponseFrame.proto",
                    std::string(f.data.begin(), f.data.end()), TestHome::path());
                EXPECT_EQ(status, 0) << text;
                it->second = text;
            }
            out.push_back(it->second);
        }
        return out;
    }

    CTunnelChassis chassis;
    // Before the road: its output threads use them until it is gone.
    outputroad::CReportRoute route;
    CActivePushToHostThread push;
    outputroad::COutputRoad road;
    CMiravoHelper* helper = nullptr;
    CDeviceBase* device = nullptr;
    std::unique_ptr<CDetectRcvThread> detect;
    uint32_t nextId = 0;
};

// A batch record whose send progress reads 37, then 100.
class CHalfSentRecord : public CCompostieBaseFrame {
public:
    // The post-increment makes only the first read return 37. Each later read returns 100, which
    // lets a loop polling for completion end.
    unsigned int getSendProgress() override { return m_reads++ == 0 ? 37 : 100; }

private:
    int m_reads = 0;
};

} // namespace

TEST_F(SaveRcvCardParam, WholeWallSaveWaitsForDetectionAndReportsItsCourse)
{
    const uint16_t port = netPorts().front();
    const Ids ids = {cabinetOn(port, 0, 7), cabinetOn(port, 1, 7)};
    startDetection();
    LogCapture log;
    // Both ids together cover every cabinet, hence the single wall-wide target 0xffff below. The
    // call returns when the save is over, so the log and the notes are read without waiting.
    CSaveRcvCardParamOp::SaveRcvCardParamOp(ids);
    EXPECT_EQ(log.count("GetRcvCardParam portIdx = 0xffff"), 1u);
    EXPECT_EQ(log.count("GetRcvCardCabinetAndModuleParam portIdx = 0xffff"), 1u);
    EXPECT_EQ(log.count("GetRcvCardParam finished"), 1u);

    const std::vector<std::string> notes = progress();
    // Must stop the test when empty, as back() and end() - 1 below need at least one element.
    ASSERT_FALSE(notes.empty());
    const std::string at80 = "task_type: 2\ncur_progress: 80\n";
    const std::string at99 = "task_type: 2\ncur_progress: 99\n";
    const std::string done = "task_type: 2\ncur_status: 1\ncur_progress: 100\n";
    const auto first99 = std::find(notes.begin(), notes.end(), at99);
    ASSERT_NE(first99, notes.end());
    // An empty range would pass this check too; the lower bound on n80 below rules that out.
    EXPECT_TRUE(std::all_of(notes.begin(), first99, [&](const std::string& n) { return n == at80; }));
    EXPECT_TRUE(std::all_of(first99, notes.end() - 1, [&](const std::string& n) { return n == at99; }));
    EXPECT_EQ(notes.back(), done);
    // The pause has its 50 rounds; a detection pass ended each wait early.
    const auto n80 = static_cast<size_t>(first99 - notes.begin());
    EXPECT_GT(n80, 50u);
    EXPECT_LT(n80, 50u + CSaveRcvCardParamOp::kWaitRounds);
    // The closing 100 note is left out of the count, so only the rounds at 99 are measured against
    // the limit.
    EXPECT_LT(static_cast<size_t>(notes.end() - 1 - first99), static_cast<size_t>(CSaveRcvCardParamOp::kWaitRounds));
}

TEST_F(SaveRcvCardParam, TargetsAsCoarseAsTheLayoutAllows)
{
    const std::vector<uint16_t> ports = netPorts();
    ASSERT_GE(ports.size(), 2u);
    const uint16_t a = ports[0];
    const uint16_t b = ports[1];
    const std::string a0 = cabinetOn(a, 0, 7);
    const std::string a1 = cabinetOn(a, 1, 7);
    const std::string b0 = cabinetOn(b, 0, 7);
    // Index 1 on this port stays free. The expected "index = 2" thus shows that a card target
    // carries the layout index, not the cabinet's rank on the port, which would be 1.
    const std::string b2 = cabinetOn(b, 2, 7);
    // No cabinet can have this id, as data1 of the test cabinets counts up from 1.
    const std::string unknown = "0BADCAFE-0000-0000-0000000000000000";
    const struct {
        const char* what;
        Ids ids;
        std::vector<std::string> lines;
        size_t targets;
    } cases[] = {
        {"every cabinet of a one-set wall", {a0, a1, b0, b2}, {"GetRcvCardParam portIdx = 0xffff"}, 1},
        {"as many ids as cabinets, not all of them", {a0, a0, a1, b2}, {"GetRcvCardParam portIdx = 0xffff"}, 1},
        {"one whole port and one card of another",
         {b2, a1, a0},
         {fmt::format("GetRcvCardParam portIdx = {}", a), fmt::format("GetRcvCardParam portIdx = {},index = 2", b)},
         2},
        {"two ids of one card position", {b2, b2}, {fmt::format("GetRcvCardParam portIdx = {},index = 2", b)}, 1},
        {"an id naming no cabinet", {unknown}, {"GetRcvCardParam: no cabinet " + unknown + ", skipped"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, so the exact counts below do not include lines of earlier
        // cases.
        LogCapture log;
        CSaveRcvCardParamOp::GetRcvCardParam(c.ids);
        size_t targets = 0;
        for (const std::string& line : log.lines()) {
            // The text includes "portIdx" so that the "no cabinet" and "finished" lines do not
            // count as targets.
            targets += line.find("GetRcvCardParam portIdx") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(targets, c.targets);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(log.count(c.lines[i]), 1u) << c.lines[i];
        }
        // Only the case with a whole port and a single card has two lines. Its ids start with b2,
        // so the expected order cannot come from the input order.
        if (c.lines.size() == 2) {
            // Both searches run over this one copy, since iterators can only be compared within
            // the same vector.
            const auto lines = log.lines();
            const auto at = [&](const std::string& t) {
                return std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(t) != std::string::npos; });
            };
            EXPECT_LT(at(c.lines[0]), at(c.lines[1])) << "whole ports first";
        }
        EXPECT_EQ(log.count("GetRcvCardParam finished"), 1u);
    }
}

TEST_F(SaveRcvCardParam, StepProgressFollowsTheBatchRecord)
{
    route.manualClock = true;
    route.manualTime = 1000000000000ull;
    // The expected values fit a first step filling 0 to 80 and a second one going on from there:
    // 37 * 80 / 100 = 29.6, cut to 29, and 80 plus a fifth of 37, 7.4 cut to 7, gives 87.
    for (auto [step, expected] : {std::pair{ESaveRcvCardParamStep_Param, std::string("cur_progress: 29")},
                                  std::pair{ESaveRcvCardParamStep_Cabinet, std::string("cur_progress: 87")}}) {
        // A new record for each step, so its reads start at 37 again.
        CHalfSentRecord record;
        CSaveRcvCardParamOp::followSendProgress(record, step, 10000);
        const std::vector<std::string> notes = progress();
        // One note for two reads: the 37 is pushed, the final 100 is not.
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(expected), std::string::npos) << notes[0];
    }
    // Progress 0 pushes at most once within 2 s of the step's last update.
    route.manualTime = route.manualTime + 5000000;
    CSaveRcvCardParamOp::addProgress(0, ESaveRcvCardParamStep_Param);
    route.manualTime = route.manualTime + 1999999;
    CSaveRcvCardParamOp::addProgress(0, ESaveRcvCardParamStep_Param);
    // This read also empties the queue, so the check after the next call speaks for that call
    // alone.
    EXPECT_EQ(push.getPushFrames().size(), 1u);
    CSaveRcvCardParamOp::addProgress(0, static_cast<ESaveRcvCardParamStep>(2));
    EXPECT_TRUE(push.getPushFrames().empty());
    route.manualClock = false;
}
