#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CurrentInstance.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputRoad.h"
#include "platform/FpgaLink.h"

namespace {

constexpr uint64_t kAreasAndLayout = (1ULL << 24) | (1ULL << 29);
// Board type of the frame that keeps the output worker busy.
constexpr uint8_t kHoldType = 0x20;

// Holds the output worker in its send until released (once).
struct SHold {
    std::promise<void> done;
    std::shared_future<void> gate = done.get_future().share();
    std::atomic<bool> holding{false};
    std::once_flag once;
    void release()
    {
        std::call_once(once, [this] { done.set_value(); });
    }
};

// A detection thread whose outstanding detect command the test sets.
class CTestDetect : public CDetectRcvThread {
public:
    void setDetecting(bool detecting) { m_detecting = detecting; }
};

// Letters of the batch's commands (as lettersOf) on the link record, with
// I for the detect interrupt and H for the holding frame.
std::string lettersOnTheLink(const std::vector<platform::SFpgaLinkFrame>& frames)
{
    std::string out;
    for (const auto& f : frames) {
        if (f.boardType == kHoldType) {
            out += 'H';
            continue;
        }
        switch (f.bytes.at(32 + 16)) {
        case 0x51: out += 'I'; break;
        case 0x48: out += 'S'; break;
        case 0x49: out += 'E'; break;
        case 0x8A: out += f.bytes.at(32 + 23) == 2 ? 'L' : 'W'; break;
        case 0x21: out += 'A'; break;
        case 0x37: out += 'F'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

// The batch through a running output manager onto the FPGA link: the
// FPGA-LAN thread leaves receiving-card auto detection, a running detection
// is interrupted first, and detection may run again 6000 ms after the batch.
// The worker is kept busy while the interrupts and the batch are queued, so
// both wait for the same selection.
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
        platform::desktop::ClearFpgaLinkFrames();
        outputroad::COutputRoad road;
        auto hold = std::make_shared<SHold>();
        road.links.onSend = [hold](const std::shared_ptr<_stFrameWrapper>& w) {
            outputroad::sendToFpgaLink(*w);
            if (w->boardType == kHoldType) {
                hold->holding = true;
                hold->gate.wait();
            }
        };
        // Lets the worker go however the case ends, before the road stops it.
        struct SRelease {
            std::shared_ptr<SHold> hold;
            ~SRelease() { hold->release(); }
        } releaseOnExit{hold};
        road.manager->setOutputBaseFrame(std::make_shared<COutputRawFrame>(
            outputroad::wrapperOf(FrameChannelType_ATF_LAN, 64, 1, kHoldType)));
        ASSERT_TRUE(eventwait::until([&hold] { return hold->holding.load(); })) << c.what;
        ASSERT_EQ(road.lan()->getOthToRcvMode(), OTH_AUTODETECT_RCV) << c.what;

        const auto queued = std::chrono::steady_clock::now();
        auto queuedBatch = CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kAreasAndLayout, 0xFFFF, {}, 0xFF);
        ASSERT_NE(queuedBatch, nullptr) << c.what;
        EXPECT_EQ(road.lan()->getOthToRcvMode(), c.mode) << c.what;
        hold->release();
        // Markers, 16 layouts, 2 switches, port areas, 10 frame areas.
        const size_t batchFrames = 1 + 16 + 2 + 1 + 10 + 1;
        const size_t total = 1 + c.interrupts + batchFrames;
        ASSERT_TRUE(road.links.waitFor(total)) << c.what;
        const auto frames = platform::desktop::FpgaLinkFrames();
        ASSERT_EQ(frames.size(), total) << c.what;
        // The interrupts leave first, then the batch back to back from its
        // start to its end.
        EXPECT_EQ(lettersOnTheLink(frames),
                  "H" + std::string(c.interrupts, 'I') + "S" + std::string(16, 'L') + "WWA" + std::string(10, 'F') + "E")
            << c.what;
        std::vector<uint8_t> chips;
        for (size_t i = 1; i <= c.interrupts && i < frames.size(); ++i) {
            const platform::SFpgaLinkFrame& f = frames[i];
            ASSERT_EQ(f.bytes.size(), 64u) << c.what;
            Bytes want(32, 0);
            want[0] = 1;
            want[1] = want[2] = 0xFF;
            want[6] = NetportChassis::kBoardType;
            want[8] = f.bytes[32 + 8];
            want[14] = 11;
            want[16] = 0x51;
            EXPECT_EQ(Bytes(f.bytes.begin() + 32, f.bytes.end()), want) << c.what;
            chips.push_back(f.bytes[32 + 8]);
            EXPECT_EQ(f.slot, 0xFFFF);
            EXPECT_EQ(f.controlType, FrameControlType_INTERRUPT_RCV);
            EXPECT_EQ(f.interval, 50u);
            EXPECT_EQ(road.links.sent().at(i).wrapper->priority, 4);
        }
        std::sort(chips.begin(), chips.end());
        const std::vector<uint8_t> wantChips = c.interrupts == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>({0, 1});
        EXPECT_EQ(chips, wantChips) << c.what;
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
