// Synchronisation, latency, virtual pixels and 3D through the translator.
#include <gtest/gtest.h>

#include "device/CNetwork.h"
#include "miravo/translate/TranslateChassis.h"

namespace {

using translate::TranslateChassis;

// Checks 3D delay, virtual pixels, low latency and the genlock multiple by the frames they queue
// and the values they leave in the sources, the group and the basic data. The fixture is the plain
// chassis; singleWithDelay builds the 3D requests. Repeating a setting sends nothing, with one
// exception: virtual pixels send each time.
class SyncTranslation : public TranslateChassis {};

// Builds a request with one input, port 1 of the other slot. The delay is the sum of its three
// parts and may be negative.
SSigle3D singleWithDelay(int ms, int us, int ns)
{
    SSigle3D single;
    S3DInput input;
    input.signal.slotNum = TranslateChassis::kOtherSlot;
    input.signal.boardType = TranslateChassis::kType;
    input.signal.sourceIndex = 1;
    input.eSourceFormat = 1;
    single.Inputs = {input};
    single.bLeftPriority = false;
    single.iMsDelay = ms;
    single.iUsDelay = us;
    single.iNsDelay = ns;
    return single;
}

TEST_F(SyncTranslation, SingleEyeDelayReachesTheFpgaInEighthsOfANanosecondStep)
{
    struct Case {
        const char* what;
        int ms, us, ns;
        Bytes delay;
    };
    // The field is the total in nanoseconds divided by 8, as a signed 32-bit number with the low
    // byte first: 2 ms is 2 000 000 / 8 = 250 000 = 0x3D090. Division drops the remainder toward
    // zero, so 9 gives 1 and -9 gives -1, not -2. Beyond the range it stops at 0x7FFFFFFF.
    const std::vector<Case> cases = {
        {"2 ms", 2, 0, 0, {0x90, 0xD0, 0x03, 0x00}},
        {"9 ns", 0, 0, 9, {0x01, 0x00, 0x00, 0x00}},
        {"-9 ns", 0, 0, -9, {0xFF, 0xFF, 0xFF, 0xFF}},
        // 3 000 000 000 ns / 8 fits the field: no wrap of the 32-bit sum.
        {"3000 ms", 3000, 0, 0, {0xC0, 0x0B, 0x5A, 0x16}},
        {"saturated", 2000000, 0, 0, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearSent();
        EXPECT_TRUE(trans().Set3DInfo(1, singleWithDelay(c.ms, c.us, c.ns), SDouble3D{}));
        const std::vector<Bytes> frames = payloadsOf(0x41);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(Bytes(frames.back().begin() + 21, frames.back().begin() + 25), c.delay);
        EXPECT_EQ(frames.back().at(25), 1);  // right eye first
    }
    clearSent();
    EXPECT_TRUE(trans().Set3DInfo(1, singleWithDelay(2000000, 0, 0), SDouble3D{}));
    EXPECT_TRUE(nothingQueued());
    // An empty input list keeps the stored lists.
    SSigle3D none = singleWithDelay(2000000, 0, 0);
    none.Inputs.clear();
    EXPECT_TRUE(trans().Set3DInfo(1, none, SDouble3D{}));
    EXPECT_TRUE(nothingQueued());
    // The input of the earlier calls is still there after the request with an empty list.
    EXPECT_EQ(group().GetOG3DInfo().single.rightEyeInputs.size(), 1u);
    helper().m_curOutputGroupIdx = 200;
    EXPECT_FALSE(trans().Set3DInfo(1, singleWithDelay(1, 0, 0), SDouble3D{}));
    helper().m_curOutputGroupIdx = 0;
    EXPECT_TRUE(nothingQueued());
}

TEST_F(SyncTranslation, VirtualPixelsAlwaysSendTheirCommandAndTheAreaPush)
{
    // Both rounds pass the same values, so the second shows that no comparison with the stored
    // state holds the frames back.
    for (int round = 0; round < 2; ++round) {
        clearSent();
        EXPECT_TRUE(trans().SetVirtualPixels(7, 1, 0, 0));
        const std::vector<Bytes> frames = aloneOf(0x1b);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(Bytes(frames[0].begin() + 24, frames[0].begin() + 26), (Bytes{0, 0}));
        const std::string t = tokens();
        // The area push has to be last in the queue. The subtraction cannot wrap, as the frame
        // asserted above gives at least one token.
        EXPECT_EQ(t.substr(t.size() - 2), "B3") << t;
    }
}

TEST_F(SyncTranslation, LowLatencyChangesPresentInputsOnly)
{
    EXPECT_EQ(trans().SetLowLatency(1), 1);
    EXPECT_EQ(source(kOtherSlot, 5).getVideoLowDelay(), 1);
    EXPECT_FALSE(aloneOf(0x33).empty());
    EXPECT_FALSE(aloneOf(0x34).empty());
    clearSent();
    // The result tells whether an input changed: 1 on the first call, 0 on the repeat.
    EXPECT_EQ(trans().SetLowLatency(1), 0);
    EXPECT_TRUE(nothingQueued());
    EXPECT_TRUE(trans().SetSignalLowLatency(signalOf(kShownSlot, 2), 0));
    EXPECT_EQ(source(kShownSlot, 2).getVideoLowDelay(), 0);
    EXPECT_FALSE(aloneOf(0x33).empty());
    clearSent();
    // A slot without a board still gives true; that nothing was queued for it is covered by the
    // last check.
    EXPECT_TRUE(trans().SetSignalLowLatency(signalOf(0x32, 0), 0));
    removeInputBoards();
    // The boards held latency 1 on nearly all ports, so 0 would have been a change; the result is
    // 0 because no input is left.
    EXPECT_EQ(trans().SetLowLatency(0), 0);
    EXPECT_TRUE(nothingQueued());
}

TEST_F(SyncTranslation, GenlockMultipleCountsFromZero)
{
    device().SetGenLockFrameMulti(0);
    helper().getBasicData()->setGenLockFrameMulti(0);
    EXPECT_TRUE(trans().SetGenLockFrameMulti());
    // One less than the device's value is stored in 8 bits, so 0 becomes 255. The first call
    // therefore sends although both sides started at 0, and the second finds 255 already stored.
    EXPECT_EQ(helper().getBasicData()->getGenLockFrameMulti(), 255);
    EXPECT_FALSE(aloneOf(0xa0).empty());
    clearSent();
    EXPECT_FALSE(trans().SetGenLockFrameMulti());
    EXPECT_TRUE(nothingQueued());
}

}  // namespace
