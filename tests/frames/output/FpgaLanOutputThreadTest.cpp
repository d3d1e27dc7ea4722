#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include "core/LogCapture.h"
#include "frames/output/OutputRoad.h"

namespace fpga_lan_output_thread_test {

using outputroad::COutputRoad;
using outputroad::wrapperOf;

namespace {

struct SDebugLevel {
    SDebugLevel() : previous(spdlog::default_logger()->level()) { spdlog::set_level(spdlog::level::debug); }
    ~SDebugLevel() { spdlog::set_level(previous); }
    spdlog::level::level_enum previous;
};

OutputFramePtr rawFrame(uint8_t boardType, uint16_t slot, int32_t ctl = FrameControlType_UNKNOWN, uint32_t interval = 0)
{
    auto wrapper = wrapperOf(FrameChannelType_ATF_LAN, 64, slot, boardType, interval);
    wrapper->controlType = ctl;
    return std::make_shared<COutputRawFrame>(wrapper);
}

OutputFramePtr batchWith(uint8_t boardType, uint16_t slot, const std::shared_ptr<CCompostieBaseFrame>& record,
                         size_t wrappers = 1)
{
    OutputWrapperList list;
    for (size_t i = 0; i < wrappers; ++i) {
        list.push_back(wrapperOf(FrameChannelType_ATF_LAN, 64, slot, boardType));
    }
    auto frame = std::make_shared<COutputSerialFrame>(list);
    frame->setCpFrame(record);
    return frame;
}

// The frames a selection holds, each once.
std::vector<OutputFramePtr> framesOf(const OutputFramePtr& selection)
{
    std::vector<OutputFramePtr> frames;
    auto* parallel = dynamic_cast<COutputParallelFrame*>(selection.get());
    if (parallel == nullptr) {
        return frames;
    }
    while (!parallel->isEmpty()) {
        const auto fronts = parallel->getSlotFront();
        frames.insert(frames.end(), fronts.begin(), fronts.end());
        parallel->removeSent(fronts);
    }
    return frames;
}

// A LAN thread on the test's own road and clock, its worker not started:
// the test selects itself.
class FpgaLan : public ::testing::Test {
protected:
    FpgaLan() : road(false) {}
    void at(uint64_t micros)
    {
        road.route.manualClock = true;
        road.route.manualTime = micros;
    }
    COutputRoad road;
    CFpgaLanOutputThread lan;
};

} // namespace

TEST_F(FpgaLan, PacingPerBoardTypeAndSlot)
{
    struct SSentBefore {
        uint8_t boardType;
        uint16_t slot;
        uint32_t interval;
    };
    struct SCase {
        const char* what;
        SSentBefore before;
        uint8_t boardType;
        uint16_t slot;
        uint64_t dueFrom; // microseconds after the earlier frame left
    };
    const SCase cases[] = {
        {"same slot", {0x20, 3, 3}, 0x20, 3, 3000},
        {"other slot", {0x20, 3, 3}, 0x20, 4, 0},
        {"other board type", {0x20, 3, 3}, 0x21, 3, 0},
        {"all slots waits for the slot", {0x20, 3, 3}, 0x20, 0xFFFF, 3000},
        {"after all slots every slot waits", {0x20, 0xFFFF, 5}, 0x20, 1, 5000},
        {"all boards is an ordinary slot", {0xF1, 0xF1, 3}, 0xF1, 0xF1, 3000},
        {"all boards delays no other slot", {0xF1, 0xF1, 3}, 0xF1, 2, 0},
    };
    uint64_t t = 1000000;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFpgaLanOutputThread fresh;
        at(t);
        auto before = wrapperOf(FrameChannelType_ATF_LAN, 64, c.before.slot, c.before.boardType, c.before.interval);
        fresh.updateSentTime(OutputWrapperList{before});
        const OutputFramePtr frame = rawFrame(c.boardType, c.slot);
        if (c.dueFrom > 0) {
            at(t + c.dueFrom - 1);
            EXPECT_FALSE(fresh.isTimeToSend(frame));
        }
        at(t + c.dueFrom);
        EXPECT_TRUE(fresh.isTimeToSend(frame));
        t += 1000000;
    }
    // A frame to a board type never sent to is due at once.
    EXPECT_TRUE(lan.isTimeToSend(rawFrame(0x40, 1)));
}

TEST_F(FpgaLan, DetectionFramesAreDiscardedWhileTunnelTrafficIsInFlight)
{
    SDebugLevel debug;
    struct SCase {
        const char* what;
        int mode;
        bool tunnelQueued;
        bool queued;
        const char* line;
    };
    const SCase cases[] = {
        {"incompatible mode", 1, false, false,
         "CFpgaLanOutputThread/setOutputFrame discard cd frame  incompatibleWithAutoDetectRcvFrames exists: 0"},
        {"a tunnel frame in flight", 0, true, false,
         "CFpgaLanOutputThread/setOutputFrame discard cd frame  incompatibleWithAutoDetectRcvFrames exists: 1"},
        {"nothing in flight", 0, false, true, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFpgaLanOutputThread fresh;
        fresh.setOthToRcvMode(c.mode);
        if (c.tunnelQueued) {
            fresh.setOutputFrame(rawFrame(0x20, 1, FrameControlType_TRANSPARENT_RCV));
        }
        LogCapture log;
        const OutputFramePtr detect = rawFrame(0x20, 2, FrameControlType_DETECTRCV_AUTOMATIC);
        fresh.setOutputFrame(detect);
        if (c.line != nullptr) {
            EXPECT_EQ(log.count(c.line), 1u);
        }
        const auto selected = framesOf(fresh.getCpFrame());
        EXPECT_EQ(std::count(selected.begin(), selected.end(), detect), c.queued ? 1 : 0);
    }

    // Queued undisturbed, then a tunnel frame arrives before it is due.
    const OutputFramePtr detect = rawFrame(0x20, 2, FrameControlType_DETECTRCV_AUTOMATIC);
    lan.setOutputFrame(detect);
    EXPECT_FALSE(lan.isToDiscard(detect));
    lan.setOutputFrame(rawFrame(0x20, 1, FrameControlType_TRANSPARENT_RCV));
    LogCapture log;
    EXPECT_TRUE(lan.isToDiscard(detect));
    EXPECT_EQ(log.count("CFpgaLanOutputThread isToDiscard discard: COutputRawFrame: "), 1u);
    EXPECT_EQ(lan.getOthToRcvMode(), OTH_AUTODETECT_RCV); // queued tunnel frames leave the mode alone
}

TEST_F(FpgaLan, IncompatibleCountTunnelFramesAndTheLowestIncompatibleKind)
{
    struct SCase {
        const char* what;
        std::vector<std::shared_ptr<CCompostieBaseFrame>> batches;
        int tunnelFrames;
        int want;
    };
    auto trimming = [] { return std::make_shared<CRcvCardTrimmingDeltaCPFrame>(); };
    auto scale = [] { return std::make_shared<CLayerScaleCPFrame>(); };
    auto area = [] { return std::make_shared<CNetPortAreaAndLayoutCPFrame>(); };
    const SCase cases[] = {
        {"two trimming batches and a tunnel frame", {trimming(), trimming()}, 1, 3},
        {"two layer-scale batches", {scale(), scale()}, 0, 0},
        {"area batch and two trimming batches", {area(), trimming(), trimming()}, 0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFpgaLanOutputThread fresh;
        uint16_t slot = 1;
        for (const auto& record : c.batches) {
            fresh.setOutputFrame(batchWith(0x20, slot++, record));
        }
        for (int i = 0; i < c.tunnelFrames; ++i) {
            fresh.setOutputFrame(rawFrame(0x20, slot++, FrameControlType_TRANSPARENT_RCV));
        }
        EXPECT_EQ(fresh.isFrameIncompatibleWithAutoDetectRcv(), c.want);
        EXPECT_EQ(fresh.isCCFrameInQueue(), c.tunnelFrames);
    }
}

TEST_F(FpgaLan, SelectionTakesAProgressBatchAloneAndEverythingElseTogether)
{
    const OutputFramePtr a = rawFrame(0x20, 1);
    const OutputFramePtr b = rawFrame(0x20, 2);
    const OutputFramePtr c = rawFrame(0x21, 1);
    for (const auto& f : {a, b, c}) {
        lan.setOutputFrame(f);
    }
    auto together = framesOf(lan.getCpFrame());
    std::sort(together.begin(), together.end());
    std::vector<OutputFramePtr> all{a, b, c};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(together, all);
    EXPECT_EQ(lan.getCpFrame(), nullptr);

    const OutputFramePtr progress = batchWith(0x20, 2, std::make_shared<CLayerScaleCPFrame>());
    lan.setOutputFrame(a);
    lan.setOutputFrame(progress);
    lan.setOutputFrame(c);
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{progress}));
    // Frames queued meanwhile to the emptied slot's board go with the rest.
    const OutputFramePtr d = rawFrame(0x20, 2);
    lan.setOutputFrame(d);
    auto rest = framesOf(lan.getCpFrame());
    std::sort(rest.begin(), rest.end());
    std::vector<OutputFramePtr> want{a, c, d};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rest, want);
}

TEST_F(FpgaLan, AnswersGoFirstInTheirSlot)
{
    const OutputFramePtr first = rawFrame(0x20, 1);
    const OutputFramePtr second = rawFrame(0x20, 1);
    auto answerOf = [] {
        auto wrapper = wrapperOf(FrameChannelType_ATF_LAN, 64, 1, 0x20);
        wrapper->priority = 4;
        return std::make_shared<COutputRawFrame>(wrapper);
    };
    const OutputFramePtr older = answerOf();
    const OutputFramePtr newer = answerOf();
    for (const auto& f : {first, second, older, newer}) {
        lan.setOutputFrame(f);
    }
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{newer, older}));
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{first, second}));
}

TEST_F(FpgaLan, PriorityFourFramesLeaveBeforeAProgressBatch)
{
    auto urgentOf = [](uint8_t boardType) {
        auto wrapper = wrapperOf(FrameChannelType_ATF_LAN, 64, 0xFFFF, boardType, 50);
        wrapper->priority = 4;
        wrapper->controlType = FrameControlType_INTERRUPT_RCV;
        return std::make_shared<COutputRawFrame>(wrapper);
    };
    const OutputFramePtr plain = rawFrame(0x20, 1);
    const OutputFramePtr batch = batchWith(0x20, 1, std::make_shared<CNetPortAreaAndLayoutCPFrame>(), 3);
    const OutputFramePtr first = urgentOf(0x83);
    const OutputFramePtr second = urgentOf(0x83);
    const OutputFramePtr other = urgentOf(0x20);
    for (const auto& f : {plain, batch, first, second, other}) {
        lan.setOutputFrame(f);
    }
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{other, second, first}));
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{batch}));
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{plain}));
}

TEST_F(FpgaLan, SupersededColourBatchesDropOnlyForTheirOwnBoard)
{
    auto colour = [] {
        auto record = std::make_shared<CCompostieBaseFrame>();
        record->SetFrameCompositeType(FrameCompositeType_RcvCardRealTimeColor);
        return record;
    };
    // Two boards: both leave.
    const OutputFramePtr boardA = batchWith(0x20, 1, colour());
    const OutputFramePtr boardB = batchWith(0x21, 2, colour());
    lan.setOutputFrame(boardA);
    lan.setOutputFrame(boardB);
    auto both = framesOf(lan.getCpFrame());
    EXPECT_EQ(both, (std::vector<OutputFramePtr>{boardA, boardB}));
    // One board and slot: the older is dropped before the selection.
    const OutputFramePtr older = batchWith(0x20, 1, colour());
    const OutputFramePtr newer = batchWith(0x20, 1, colour());
    lan.setOutputFrame(older);
    lan.setOutputFrame(newer);
    EXPECT_EQ(framesOf(lan.getCpFrame()), (std::vector<OutputFramePtr>{newer}));
}

TEST(FpgaLanRoad, ProgressBatchReadsWholePercentagesAsItsFramesLeave)
{
    COutputRoad road;
    auto record = std::make_shared<CLayerScaleCPFrame>();
    std::vector<unsigned> seen;
    road.links.onSend = [&record, &seen](const std::shared_ptr<_stFrameWrapper>&) {
        seen.push_back(record->getSendProgress());
    };
    road.manager->setOutputBaseFrame(batchWith(0x20, 1, record, 4));
    ASSERT_TRUE(road.links.waitFor(4));
    ASSERT_TRUE(eventwait::until([&record] { return record->GetAutoSendProgressThreadStart(); }));
    // Read before each send: the progress of the frames sent before it.
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 25, 50, 75}));
    ASSERT_TRUE(eventwait::until([&record] { return record->getSendProgress() == 100; }));
}

TEST(FpgaLanRoad, ModeFallsBackSixSecondsAfterTheLastArming)
{
    COutputRoad road;
    CFpgaLanOutputThread* lan = road.lan();
    SDebugLevel debug;
    LogCapture log;
    lan->setOthToRcvMode(OTH_INCOMPATIBLE_AUTODETECT_RCV);
    lan->setDelayToAutoDetectTimer();
    // A tunnel frame queued later arms the timer again.
    road.manager->setOutputBaseFrame(rawFrame(0x20, 1, FrameControlType_TRANSPARENT_RCV));
    ASSERT_TRUE(road.links.waitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(lan->getOthToRcvMode(), OTH_INCOMPATIBLE_AUTODETECT_RCV);
    const auto rearmed = std::chrono::steady_clock::now();
    road.manager->setOutputBaseFrame(rawFrame(0x20, 1, FrameControlType_TRANSPARENT_RCV));
    ASSERT_TRUE(eventwait::until([lan] { return lan->getOthToRcvMode() == OTH_AUTODETECT_RCV; }));
    const auto waited = std::chrono::steady_clock::now() - rearmed;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 6000);
    EXPECT_EQ(log.count("CFpgaLanOutputThread/timerEvent CC TIME OUT: enter auto detect mode"), 1u);
    EXPECT_EQ(log.count("CFpgaLanOutputThread/setDelayToAutoDetectTimer startTimer"), 1u);
    EXPECT_EQ(log.count("CFpgaLanOutputThread/setDelayToAutoDetectTimer restartTimer"), 2u);
    EXPECT_EQ(lan->fpgaLanOutputToRcvEnumToString(1), "OTH_INCOMPATIBLE_AUTODETECT_RCV");
    EXPECT_EQ(lan->fpgaLanOutputToRcvEnumToString(2), "");
}

}  // namespace fpga_lan_output_thread_test
