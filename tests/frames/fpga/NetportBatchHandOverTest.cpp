#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/CurrentInstance.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputRoad.h"

namespace {

constexpr uint64_t kAreasAndLayout = (1ULL << 24) | (1ULL << 29);

// A detection thread whose outstanding detect command the test sets.
class CTestDetect : public CDetectRcvThread {
public:
    void setDetecting(bool detecting) { m_detecting = detecting; }
};

// The batch through a running output manager: the FPGA-LAN thread leaves
// receiving-card auto detection, a running detection is interrupted first,
// and detection may run again 6000 ms after the batch.
TEST(NetportBatchHandOver, DetectionGivesWayToTheBatch)
{
    TestHome::path();
    buildNetportChassis();
    CDeviceSimulator::m_helper.getBasicData()->EnableLayout(1);
    struct Case {
        const char* what;
        bool detecting, paused;
        size_t interrupts;
        int mode;
    };
    const Case cases[] = {
        {"detection running", true, false, 2, 1},
        {"detection idle", false, false, 0, 1},
        {"detection paused", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        CTestDetect detect;
        detect.setDetecting(c.detecting);
        detect.pause(c.paused);
        currentinstance::publish<CDetectRcvThread>(&detect);
        outputroad::COutputRoad road;
        ASSERT_EQ(road.lan()->getOthToRcvMode(), OTH_AUTODETECT_RCV) << c.what;
        const auto queued = std::chrono::steady_clock::now();
        auto queuedBatch = CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kAreasAndLayout, 0xFFFF, {}, 0xFF);
        ASSERT_NE(queuedBatch, nullptr) << c.what;
        EXPECT_EQ(road.lan()->getOthToRcvMode(), c.mode) << c.what;
        // Markers, 16 layouts, 2 switches, port areas, 10 frame areas.
        const size_t batchFrames = 1 + 16 + 2 + 1 + 10 + 1;
        ASSERT_TRUE(road.links.waitFor(c.interrupts + batchFrames)) << c.what;
        const auto sent = road.links.sent();
        ASSERT_EQ(sent.size(), c.interrupts + batchFrames) << c.what;
        // The interrupts, one per chip entry of the board type, and the
        // batch back to back from its start to its end.
        std::vector<const _stFrameWrapper*> interrupts;
        std::string batch;
        for (const auto& x : sent) {
            if (x.wrapper->data[32 + 16] == 0x51) {
                interrupts.push_back(x.wrapper.get());
            } else {
                batch += lettersOf({x.wrapper});
            }
        }
        ASSERT_EQ(interrupts.size(), c.interrupts) << c.what;
        std::vector<uint8_t> chips;
        for (const _stFrameWrapper* interrupt : interrupts) {
            const _stFrameWrapper& w = *interrupt;
            ASSERT_EQ(w.bufferSize, 64);
            EXPECT_EQ(w.data[32 + 14], 11);
            chips.push_back(w.data[32 + 8]);
            EXPECT_EQ(w.priority, 4);
            EXPECT_EQ(w.controlType, FrameControlType_INTERRUPT_RCV);
            EXPECT_EQ(w.interval, 50u);
        }
        std::sort(chips.begin(), chips.end());
        const std::vector<uint8_t> wantChips = c.interrupts == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>({0, 1});
        EXPECT_EQ(chips, wantChips) << c.what;
        EXPECT_EQ(batch, "S" + std::string(16, 'L') + "WWA" + std::string(10, 'F') + "E") << c.what;
        if (c.mode == 1) {
            ASSERT_TRUE(eventwait::until([&road] { return road.lan()->getOthToRcvMode() == OTH_AUTODETECT_RCV; }))
                << c.what;
            EXPECT_GE(std::chrono::steady_clock::now() - queued, std::chrono::milliseconds(5900)) << c.what;
        }
        currentinstance::withdraw<CDetectRcvThread>(&detect);
    }
    CDeviceSimulator::m_helper.getBasicData()->EnableLayout(0);
}

}  // namespace
