/*
 * Checks the order in which parallel, serial and raw frames hand their wrappers to an output
 * thread, and what they report about themselves. The frames are sent directly into a recording
 * thread that is never started, so no scheduler, pause or real link takes part. Sequence numbers
 * are therefore set by hand and serve as the identity of each wrapper in the expected lists.
 * Sending empties a batch, so a case that needs its contents twice builds a second batch from the
 * same wrappers.
 */
#include <gtest/gtest.h>

#include "frames/output/OutputRoad.h"

using outputroad::wrapperOf;

namespace {

// A thread that lets every frame pass at once and notes what left, and
// each pass of a parallel send (the frames sent between two reports).
class CPassThread : public CBaseOutputThread {
public:
    bool isTimeToSend(const OutputFramePtr&) override { return true; }
    void send(const std::shared_ptr<_stFrameWrapper>& wrapper) override { sent.push_back(wrapper->tm); }
    void outputFrameSent(COutputBaseFrame* frame) override
    {
        // The raw frames inside a batch are left out, so the count holds just the reports of the
        // batch itself.
        if (dynamic_cast<COutputRawFrame*>(frame) == nullptr) {
            ++batchReports;
        }
    }
    // The thread is never started, so it claims state 1, which a started thread has; a released
    // one has 0.
    uint8_t getOutputState() override { return 1; }

    std::vector<uint64_t> sent;
    int batchReports = 0;
};

std::shared_ptr<_stFrameWrapper> lanWrapper(uint16_t slot, uint8_t boardType, uint64_t tm)
{
    auto wrapper = wrapperOf(FrameChannelType_ATF_LAN, 64, slot, boardType);
    // Set by hand, since no manager stamps these wrappers.
    wrapper->tm = tm;
    return wrapper;
}

} // namespace

TEST(OutputParallelFrame, PassesTakeTheOldestOfEverySlot)
{
    struct SCase {
        const char* what;
        std::vector<std::tuple<uint16_t, uint8_t, uint64_t>> frames; // slot, board type, sequence
        std::vector<std::vector<uint64_t>> passes;
    };
    // In the first case 10 and 11 share slot 1, so pass one takes 10 and 12 and leaves 11 for pass
    // two. In the last case 7 precedes 6 within a pass because board type 0x20 comes before 0x21:
    // age decides within a slot, board type and slot decide the order of the pass. Slot 0xFFFF
    // addresses all slots, so its frame shares no pass with others of these cases.
    const SCase cases[] = {
        {"two slots", {{1, 0x30, 10}, {1, 0x30, 11}, {2, 0x30, 12}}, {{10, 12}, {11}}},
        {"all slots goes alone, after the older slot front", {{3, 0x30, 4}, {0xFFFF, 0x30, 5}}, {{4}, {5}}},
        {"all slots first goes alone", {{0xFFFF, 0x30, 4}, {3, 0x30, 5}}, {{4}, {5}}},
        {"board types apart", {{1, 0x21, 6}, {1, 0x20, 7}, {0xFFFF, 0x21, 8}}, {{7, 6}, {8}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        OutputWrapperList wrappers;
        for (const auto& [slot, type, tm] : c.frames) {
            wrappers.push_back(lanWrapper(slot, type, tm));
        }
        COutputParallelFrame parallel(wrappers);
        std::vector<std::vector<uint64_t>> passes;
        while (!parallel.isEmpty()) {
            std::vector<uint64_t> pass;
            for (const auto& frame : parallel.getSlotFront()) {
                pass.push_back(frame->getFrameWrapper()->tm);
            }
            passes.push_back(pass);
            // Asking for the front again must give the frames just recorded; reading it does not
            // remove anything, and without this removal the loop would not end.
            parallel.removeSent(parallel.getSlotFront());
        }
        EXPECT_EQ(passes, c.passes);

        // The send makes the same passes, then reports itself once.
        CPassThread thread;
        COutputParallelFrame sending(wrappers);
        // Taken before the send, which empties the batch.
        const auto front = sending.frameKey();
        sending.send(&thread);
        std::vector<uint64_t> flat;
        for (const auto& pass : c.passes) {
            flat.insert(flat.end(), pass.begin(), pass.end());
        }
        EXPECT_EQ(thread.sent, flat);
        EXPECT_EQ(thread.batchReports, 1);
        EXPECT_TRUE(sending.isEmpty());
        EXPECT_EQ(sending.frameKey(), front); // the front frame answers after the send
    }
}

TEST(OutputParallelFrame, WrappersInBoardSlotOrderAndDebugText)
{
    COutputParallelFrame parallel(OutputWrapperList{lanWrapper(2, 0x30, 1), lanWrapper(1, 0x30, 2),
                                                    lanWrapper(1, 0x20, 3)});
    std::vector<uint64_t> order;
    for (const auto& w : parallel.getFrameWrappers()) {
        order.push_back(w->tm);
    }
    // Board type sorts first, then slot: 0x20 slot 1 gives 3, 0x30 slot 1 gives 2 and 0x30 slot 2
    // gives 1, the reverse of the order of insertion.
    EXPECT_EQ(order, (std::vector<uint64_t>{3, 2, 1}));
    EXPECT_EQ(parallel.timeStamp(), 3); // the oldest of the lowest board type
    const std::string text = parallel.getDebugString();
    EXPECT_NE(text.find("slot :1 frames: 1\n"), std::string::npos);
    EXPECT_NE(text.find("slot :2 frames: 1\n"), std::string::npos);
    EXPECT_EQ(parallel.toString().rfind("COutputParallelFrame: ", 0), 0u);
}

TEST(OutputSerialFrame, SendsInOrderAndSkipsDiscarded)
{
    class CDiscardingThread : public CPassThread {
    public:
        bool isToDiscard(const OutputFramePtr& frame) override { return frame->getFrameWrapper()->tm == 2; }
    };
    CDiscardingThread thread;
    COutputSerialFrame serial(OutputWrapperList{lanWrapper(1, 1, 1), lanWrapper(1, 1, 2), lanWrapper(1, 1, 3)});
    EXPECT_EQ(serial.toString(), "COutputSerialFrame: 3");
    serial.send(&thread);
    EXPECT_EQ(thread.sent, (std::vector<uint64_t>{1, 3}));
    EXPECT_EQ(thread.batchReports, 1);
    // The discarded wrapper is removed from the batch as well, so the count falls from 3 to 0
    // although two were sent.
    EXPECT_EQ(serial.toString(), "COutputSerialFrame: 0");
    // The stamp of the first wrapper still answers once the list is empty.
    EXPECT_EQ(serial.timeStamp(), 1);
}

TEST(OutputFrames, TunnelFramesAreIncompatibleWithCardDetection)
{
    // Of these control types just 2 is incompatible; a serial frame holding one wrapper must
    // answer as the raw frame does.
    const std::pair<int32_t, bool> cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, false}};
    for (const auto& [ctl, incompatible] : cases) {
        auto wrapper = wrapperOf(FrameChannelType_ATF_LAN);
        wrapper->controlType = ctl;
        COutputRawFrame raw(wrapper);
        EXPECT_EQ(raw.IsFrameInCompatibleWithCDAutoCard(), incompatible) << ctl;
        COutputSerialFrame serial(OutputWrapperList{wrapper});
        EXPECT_EQ(serial.IsFrameInCompatibleWithCDAutoCard(), incompatible) << ctl;
    }
}

TEST(OutputFrames, SignedSequenceOrder)
{
    auto older = lanWrapper(1, 1, 0xFFFFFFFFull); // -1 as signed 32 bits
    auto newer = lanWrapper(1, 1, 5);
    auto a = std::make_shared<COutputRawFrame>(older);
    auto b = std::make_shared<COutputRawFrame>(newer);
    EXPECT_EQ(a->timeStamp(), -1);
    // As unsigned numbers 4294967295 would sort after 5; as signed ones -1 sorts before it, so the
    // order holds across the wrap from 0xFFFFFFFF to small numbers.
    EXPECT_TRUE(COutputBaseFrame::spValueCmp(a, b));
    EXPECT_FALSE(COutputBaseFrame::spValueCmp(b, a));
}
