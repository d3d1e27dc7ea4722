// The receiving cards of the wall: each cabinet carries one card on its
// port, taken in at power-on without a notification; detection then finds
// the same cards, and a layout change is found as the cards it changed.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CurrentInstance.h"
#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ReportRoute.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/SimulatedHardware.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/SimulatedDetection.h"
#include "miravo/SyncAnswer.h"
#include "miravo/detect/DetectModel.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace wall_cards_test {

namespace {

const char* const kHanded = "CRtaframe08/process updateRcvCardInfos called";

std::string cabinetId(int n) { return "CAB1E000-0000-4000-8000" + std::string(10, '0') + std::to_string(10 + n); }

class WallCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSimulatedHardware::instance().reset();
        helper = connectSimulatedDetection(road, route, push);
        device = helper->getDeviceBase();
        detectmodel::fillDefaults(*device);
        device->DeleteAllCabinet(false);
        device->ClearReceiverInfos();
        // Three cabinets on flat port 0 (slot 7's first), two on flat port 9
        // (slot 9's second).
        for (int n = 0; n < 5; ++n) {
            SCabinetInfo c;
            c.id = SUUID(cabinetId(n));
            c.iPortIndex = n < 3 ? 0 : 9;
            c.iStringIndex = n < 3 ? n : n - 3;
            device->AddNewCabinet(c);
        }
        helper->CableWall();
    }
    void TearDown() override
    {
        if (detect) {
            currentinstance::withdraw(detect.get());
            detect.reset();
        }
        helper->SetPushThread(nullptr);
        device->DeleteAllCabinet(false);
        device->ClearReceiverInfos();
        CSimulatedHardware::instance().reset();
        frameroute::install(&road.route);
    }
    // One full detection, as a card event asks for it.
    void detectOnce()
    {
        LogCapture log;
        detect = std::make_unique<CDetectRcvThread>();
        currentinstance::publish(detect.get());
        detect->Start();
        ASSERT_TRUE(eventwait::until([&] { return log.count(kHanded) >= 1; }));
    }
    // Cards per device-wide port index.
    std::map<int, size_t> cards()
    {
        std::map<SOutputMask, std::map<int, SReceiverStatus>> all;
        device->GetAllReceiversInfo(all);
        std::map<int, size_t> counts;
        for (const auto& [mask, list] : all) {
            if (!list.empty()) {
                counts[mask.global_port_index] = list.size();
            }
        }
        return counts;
    }
    // The receiver notifications pushed: id, and the ports they name.
    std::vector<std::pair<uint32_t, std::vector<int>>> notes()
    {
        std::vector<std::pair<uint32_t, std::vector<int>>> list;
        for (const SPushToHostFrame& f : push.getPushFrames()) {
            std::vector<int> ports;
            if (f.id == miravoToHost::kReceiverAdd) {
                ResponseFrame::CReceiverAdd m;
                EXPECT_TRUE(m.ParseFromArray(f.data.data(), static_cast<int>(f.data.size())));
                for (const auto& c : m.add_rcv_infos()) {
                    ports.push_back(c.from_port().global_port_index());
                }
            } else if (f.id == miravoToHost::kReceiverMiss) {
                ResponseFrame::CReceiverMiss m;
                EXPECT_TRUE(m.ParseFromArray(f.data.data(), static_cast<int>(f.data.size())));
                for (const auto& c : m.miss_rcv_masks()) {
                    ports.push_back(c.from_port().global_port_index());
                }
            } else if (f.id != miravoToHost::kReceiverChange) {
                continue;
            }
            list.emplace_back(f.id, ports);
        }
        return list;
    }

    CTunnelChassis chassis;
    outputroad::CReportRoute route;
    CActivePushToHostThread push;
    outputroad::COutputRoad road;
    CMiravoHelper* helper = nullptr;
    CDeviceBase* device = nullptr;
    std::unique_ptr<CDetectRcvThread> detect;
};

TEST_F(WallCards, TheCardsAtPowerOnAreThoseDetectionFinds)
{
    const std::map<int, size_t> wall{{0, 3}, {9, 2}};
    EXPECT_EQ(cards(), wall);
    EXPECT_TRUE(notes().empty());
    detectOnce();
    EXPECT_EQ(cards(), wall);
    EXPECT_TRUE(notes().empty());
}

TEST_F(WallCards, ARemovalOverTheProtocolIsFoundAsThatPortsCardGone)
{
    namespace cl = ProjectOperate::CabinetLayout;
    const std::string removal = syncanswer::encoded<cl::CDeleteCabinet>([](auto& m) { m.add_cabinet_id(cabinetId(4)); });
    syncanswer::dispatch(5, 15, 2, 1, removal);
    EXPECT_EQ(CSimulatedHardware::instance().chain(9, 1), 1);
    EXPECT_EQ(CSimulatedHardware::instance().chain(7, 0), 3);
    detectOnce();
    EXPECT_EQ(cards(), (std::map<int, size_t>{{0, 3}, {9, 1}}));
    const auto seen = notes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, miravoToHost::kReceiverMiss);
    EXPECT_EQ(seen[0].second, std::vector<int>{9});
}

// The cards taken in as at power-on while detection passes hand theirs
// over: the receiver intake is one thread's at a time, so both leave the
// wall as it is, and a held detection runs no pass until released.
TEST_F(WallCards, CardsTakenInBesideRunningPassesStayTheWall)
{
    const std::map<int, size_t> wall{{0, 3}, {9, 2}};
    detectOnce();
    const uint64_t passes = detect->getDetectedCnt();
    ASSERT_TRUE(eventwait::until([&] {
        helper->TakeSimulatedCards();
        return detect->getDetectedCnt() >= passes + 3;
    }));
    EXPECT_EQ(cards(), wall);
    EXPECT_TRUE(notes().empty());

    ASSERT_TRUE(detect->holdPasses(std::chrono::milliseconds(eventwait::kTimeout)));
    EXPECT_FALSE(detect->isDetecting());
    const uint64_t held = detect->getDetectedCnt();
    helper->CableWall();
    EXPECT_EQ(detect->getDetectedCnt(), held);
    detect->releasePasses();
    EXPECT_TRUE(eventwait::until([&] { return detect->getDetectedCnt() > held; }));
    EXPECT_EQ(cards(), wall);
    EXPECT_TRUE(notes().empty());
}

}  // namespace

}  // namespace wall_cards_test
