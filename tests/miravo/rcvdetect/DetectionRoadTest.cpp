// Receiving-card detection end to end: the detection thread's requests go
// out on the desktop FPGA link, the simulated cards answer with reports
// 0xEE, the collector ends each pass and hands the cards to the device
// model, which notifies the desktop application.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "core/CurrentInstance.h"
#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/fpga/ReportRoute.h"
#include "frames/output/DetectRcvThread.h"
#include "miravo/SimulatedDetection.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/Rtaframe08.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/miravoToHost.h"
#include "platform/FpgaLink.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

using Bytes = std::vector<uint8_t>;

using outputroad::CReportRoute;

class DetectionRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        helper = connectSimulatedDetection(road, route, push);
    }
    void TearDown() override
    {
        if (detect) {
            currentinstance::withdraw(detect.get());
            detect.reset();
        }
        helper->SetPushThread(nullptr);
        CFpgaLinkSimulator::getInstance()->setCardTable({});
        frameroute::install(&road.route);
    }
    // Three cards on device port 0, none on every other port.
    void cards(bool withholdPort1)
    {
        std::map<uint8_t, CFpgaLinkSimulator::SPortCards> table;
        for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
            for (COutputPortSimulator* port : board->getNetportSimulators()) {
                table[port->GetPortIdx()] = {};
            }
        }
        ASSERT_TRUE(table.count(0) && table.count(1));
        table[0].cards = 3;
        table[1].endWithheld = withholdPort1;
        CFpgaLinkSimulator::getInstance()->setCardTable(table);
    }
    void start()
    {
        detect = std::make_unique<CDetectRcvThread>();
        currentinstance::publish(detect.get());
        detect->Start();
    }
    // The detect types of the requests on the link so far.
    std::vector<int> requests()
    {
        std::vector<int> types;
        for (const auto& s : road.links.sent()) {
            const _stFrameWrapper& w = *s.wrapper;
            if (w.controlType != FrameControlType_DETECTRCV_AUTOMATIC || w.bufferSize != 304) {
                continue;
            }
            const uint8_t length = w.data[32 + 21];
            types.push_back(length > 12 ? w.data[32 + 23 + 12] : 0xFF);
        }
        return types;
    }

    CTunnelChassis chassis;
    // Before the road: its output threads use them until it is gone.
    CReportRoute route;
    CActivePushToHostThread push;
    outputroad::COutputRoad road;
    CMiravoHelper* helper = nullptr;
    std::unique_ptr<CDetectRcvThread> detect;
};

TEST_F(DetectionRoad, FullDetectionThenBasicPassesHandTheCardsOver)
{
    cards(false);
    LogCapture log;
    start();
    ASSERT_TRUE(eventwait::until([&] { return requests().size() >= 7; }));
    const std::vector<int> expected{0xFF, 0xFF, 0x0B, 0x0F, 0x0D, 0x09, 0xFF};
    std::vector<int> got = requests();
    got.resize(7);
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(eventwait::until([&] { return detect->getDetectedCnt() >= 6; }));
    EXPECT_FALSE(detect->isDetectAll());
    EXPECT_EQ(log.count("CRtaframe08/process updateRcvCardInfos called"), 1u);
    EXPECT_EQ(log.count("rcv card info inconsistency!"), 0u);
    // Identities: new on the first pass, the same on the second.
    EXPECT_EQ(log.count("CRtaframe08 compare boardKey size 1=>0"), 1u);
    EXPECT_EQ(log.count("CRtaframe08/updateRcvCardUID : rcvCard changed true"), 1u);
    EXPECT_GE(log.count("CRtaframe08/updateRcvCardUID : rcvCard changed false"), 1u);
    EXPECT_GE(log.count("     detect rcvcard:  port 0 cards 3 "), 2u);
    EXPECT_GE(log.count("     detect rcvcard:  port 1 cards 0 "), 2u);

    // The first hand-over adds the three cards of port 0.
    const auto frames = push.getPushFrames();
    auto first = std::find_if(frames.begin(), frames.end(),
                              [](const SPushToHostFrame& f) { return f.id == miravoToHost::kReceiverAdd; });
    ASSERT_NE(first, frames.end());
    ResponseFrame::CReceiverAdd add;
    ASSERT_TRUE(add.ParseFromArray(first->data.data(), static_cast<int>(first->data.size())));
    ASSERT_EQ(add.add_rcv_infos_size(), 3);
}

TEST_F(DetectionRoad, WithheldPortEndTimesOutAndTheBasicPassFollows)
{
    cards(true);
    LogCapture log;
    start();
    ASSERT_TRUE(eventwait::until([&] { return requests().size() >= 2; }));
    EXPECT_EQ(log.count("CRtaframe08/timerEvent TIME OUT timerId"), 1u);
    const std::vector<int> got = requests();
    EXPECT_EQ(got[0], 0xFF);
    EXPECT_EQ(got[1], 0xFF);
    EXPECT_EQ(detect->getDetectedCnt(), 0u);
    EXPECT_TRUE(detect->isDetectAll());
}

// Data that no plausibility test accepts: each full detection's last pass
// asks for a fresh one, ten times in a row; the eleventh is handed over.
TEST_F(DetectionRoad, EleventhInvalidPassInARowIsHandedOver)
{
    cards(false);
    std::mutex mutex;
    std::vector<std::string> handedOver;
    SRcvCardIntakeHooks hooks;
    hooks.updateData = [&](int type, const RcvRecords&, bool keep) {
        std::lock_guard<std::mutex> lock(mutex);
        handedOver.push_back(std::to_string(type) + (keep ? " keep" : ""));
    };
    hooks.plausible = [](int, const RcvRecords&) { return false; };
    setRcvCardIntakeHooks(hooks);
    LogCapture log;
    start();
    // The first cycle, ten more after the invalid ones, then basic passes.
    std::vector<int> expected{0xFF};
    for (int cycle = 0; cycle < 11; ++cycle) {
        expected.insert(expected.end(), {0xFF, 0x0B, 0x0F, 0x0D, 0x09});
    }
    expected.push_back(0xFF);
    // Eleven cycles of five passes: longer than one event, still bounded.
    ASSERT_TRUE(eventwait::until([&] { return requests().size() >= expected.size(); }, 4 * eventwait::kTimeout));
    std::vector<int> got = requests();
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(eventwait::until([&] { return log.count("CRtaframe08/process updateRcvCardInfos called") >= 1; }));
    currentinstance::withdraw(detect.get());
    detect.reset();
    EXPECT_EQ(log.count("CRtaframe08/process updateRcvCardInfos called"), 1u);
    EXPECT_EQ(log.count("rcv card info inconsistency!"), 0u);
    std::lock_guard<std::mutex> lock(mutex);
    // Per port: the first pass's new identities, then the eleventh full
    // detection, nothing of the ten before it (basic passes follow).
    const auto ports = static_cast<size_t>(
        std::find_if(handedOver.begin(), handedOver.end(), [](const std::string& h) { return h != "255 keep"; }) -
        handedOver.begin());
    ASSERT_GT(ports, 0u);
    std::vector<std::string> want(ports, "255 keep");
    for (size_t p = 0; p < ports; ++p) {
        want.insert(want.end(), {"255", "11", "15", "13", "9"});
    }
    ASSERT_GE(handedOver.size(), want.size());
    handedOver.resize(want.size());
    EXPECT_EQ(handedOver, want);
    setRcvCardIntakeHooks({});
}

} // namespace
