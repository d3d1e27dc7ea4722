// Input-signal settings through the translator: what reaches the video
// source, the output group and the FPGAs.
#include <gtest/gtest.h>

#include "miravo/translate/TranslateChassis.h"

namespace {

using translate::TranslateChassis;

// Calls the signal setters and checks both the queued frames and the values kept in the video
// sources and in output group 0. The fixture adds nothing to the chassis. The usual course is a
// first call that changes a value and sends, then clearSent and a repeat that must leave the queue
// empty. The result of such a repeat differs by setter: balance, colour space and colour
// adjustment return true, format and EDID return false. Port 6, one past the last port of a board,
// is used for a source that does not exist.
class SignalTranslation : public TranslateChassis {};

// Entries are 8 bytes apart from byte 21 on, and the first three bytes of one are returned: entry
// 1 gives bytes 29 to 31. There is no bounds check, so p must hold at least 24 + 8 * k bytes.
Bytes entryAt(const Bytes& p, size_t k) { return Bytes(p.begin() + 21 + 8 * k, p.begin() + 24 + 8 * k); }

TEST_F(SignalTranslation, BalanceKeepsDeEmphasisAndSwingAtThree)
{
    // Port 4 is entry 1 of chip 1.
    EXPECT_TRUE(trans().SetSignalBalance(kShownSlot, kType, 9, 4, 77, 12, 7, 1));
    const std::vector<Bytes> frames = payloadsOf(0x2e);
    // Both chips get a frame although only a port of chip 1 changed; byte 8 carries the chip
    // number.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(tokens(), "0x2e 0x2e");
    for (size_t chip = 0; chip < 2; ++chip) {
        EXPECT_EQ(frames[chip].size(), 69u);
        EXPECT_EQ(frames[chip].at(8), chip);
    }
    // Of the last three arguments 12, 7 and 1, only the 12 goes through; the other two are sent as
    // 3.
    EXPECT_EQ(entryAt(frames[1], 1), (Bytes{12, 3, 3}));
    clearSent();
    // The 9 and the 77 have become 0 and still nothing goes out, so those two arguments do not
    // count as a change.
    EXPECT_TRUE(trans().SetSignalBalance(kShownSlot, kType, 0, 4, 0, 12, 7, 1));
    EXPECT_TRUE(nothingQueued());
    // No such port: false, nothing.
    EXPECT_FALSE(trans().SetSignalBalance(kShownSlot, kType, 0, 6, 0, 13, 3, 3));
    // Slot 0x32 holds no input board, so even port 0 is refused.
    EXPECT_FALSE(trans().SetSignalBalance(0x32, kType, 0, 0, 0, 13, 3, 3));
    EXPECT_TRUE(nothingQueued());
}

// The range decides which frame follows 0x6b: a changed range sends 0x4a, whether or not the
// format changed too, and 0x4d goes only when the format changes alone.
TEST_F(SignalTranslation, FormatSendsGreyRangeWithMatrixOrColourFormat)
{
    source(kOtherSlot, 2).setVideoGrayRangeExtend(0);
    source(kOtherSlot, 2).setColorFormat(0);
    struct Case {
        const char* what;
        int format;
        int range;
        bool result;
        std::string sent;
    };
    // The order of the cases matters, as each compares with what the one before stored. From
    // format 0 and range 0 they go to 2/1, 1/1, 1/1 and 1/0.
    const std::vector<Case> cases = {
        {"both changed", 2, 1, true, "0x6b 0x6b 0x4a 0x4a"},
        {"only the format", 1, 1, true, "0x6b 0x6b 0x4d 0x4d"},
        {"nothing changed", 1, 1, false, ""},
        {"only the range", 1, 0, true, "0x6b 0x6b 0x4a 0x4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearSent();
        EXPECT_EQ(trans().SetSignalFormat(kOtherSlot, kType, 0, 2, 0, c.format, c.range), c.result);
        EXPECT_EQ(tokens(), c.sent);
    }
    // Holds the format of the last case. The colour-space tests read GetVideoColorSpace, with a
    // capital G, which is a different method.
    EXPECT_EQ(source(kOtherSlot, 2).getVideoColorSpace(), 1);
    EXPECT_FALSE(trans().SetSignalFormat(kOtherSlot, kType, 0, 6, 0, 2, 1));
}

// Port 3 of the other slot is not on layer 0. Its new colour space is stored in the source and its
// frames are sent, but the group's colour management must stay as it was.
TEST_F(SignalTranslation, ColourSpaceOfAHiddenSourceLeavesTheGroup)
{
    const tagSOGPreciseColorManagement before = group().GetOGpreciseColorManagement();
    EXPECT_TRUE(trans().SetSignalColorspace(kOtherSlot, kType, 0, 3, 0, 2, 0, 6400, 3300, 0, 3000, 6000, 0, 1500,
                                            600, 0, 3127, 3290, true));
    EXPECT_EQ(tokens(), "0x5c B7 B2 0x4a 0x4a");
    const std::vector<Bytes> matrices = payloadsOf(0x4a);
    for (const Bytes& p : matrices) {
        EXPECT_EQ(u16At(p, 1), kOtherSlot);
        EXPECT_EQ(p.at(8), 1);  // port 3 is on chip 1
    }
    CVideoSource& s = source(kOtherSlot, 3);
    EXPECT_EQ(s.GetVideoColorSpace(), 2);
    EXPECT_EQ(s.GetVideoColorSpaceRcvInfoFrame(), 1);
    // Coordinates are passed in ten-thousandths: 6400 becomes 0.64 and 3290 becomes 0.329.
    EXPECT_FLOAT_EQ(s.GetVideoCustomColorSpace().redX, 0.64F);
    EXPECT_FLOAT_EQ(s.GetVideoCustomColorSpace().redY, 0.33F);
    EXPECT_FLOAT_EQ(s.GetVideoCustomColorSpace().whiteY, 0.329F);
    const tagSOGPreciseColorManagement after = group().GetOGpreciseColorManagement();
    EXPECT_EQ(after.enable, before.enable);
    EXPECT_EQ(after.outputColorSpace, before.outputColorSpace);
    EXPECT_EQ(after.outputColorSpaceRcvInfoFrame, before.outputColorSpaceRcvInfoFrame);

    // The same again: the source holds it, nothing is sent.
    clearSent();
    // Returns true although nothing is sent, so true means the request was handled, not that a
    // frame went out.
    EXPECT_TRUE(trans().SetSignalColorspace(kOtherSlot, kType, 0, 3, 0, 2, 0, 6400, 3300, 0, 3000, 6000, 0, 1500,
                                            600, 0, 3127, 3290, true));
    EXPECT_TRUE(nothingQueued());
}

TEST_F(SignalTranslation, ColourSpaceOfLayerZerosSourceSetsTheGroup)
{
    // Switched off first, so that the 1 read below can only come from the call.
    group().EnableOGPreciseColorManagement(0);
    EXPECT_TRUE(trans().SetSignalColorspace(kShownSlot, kType, 0, 0, 0, 1, 0, 6800, 3200, 0, 2650, 6900, 0, 1500,
                                            600, 0, 3127, 3290, false));
    const tagSOGPreciseColorManagement pcm = group().GetOGpreciseColorManagement();
    EXPECT_EQ(pcm.enable, 1);
    // The group keeps the converted code, not the raw 1 of the call, so the expected value is
    // taken from the same converter.
    EXPECT_EQ(pcm.outputColorSpace, CMiravoTransDataConverter().TransSignalColorSpace(1));
    EXPECT_FLOAT_EQ(pcm.customOutputColorSpace.redX, 0.68F);
    EXPECT_EQ(tokens(), "0x5c B7 B2 0x4a 0x4a");
}

TEST_F(SignalTranslation, ColourSpaceWithoutAGroupKeepsTheSourcesValues)
{
    // No group has index 200. The call fails, yet the source has the new value 3 afterwards: the
    // source is written even when the group cannot be found.
    helper().m_curOutputGroupIdx = 200;
    EXPECT_FALSE(trans().SetSignalColorspace(kOtherSlot, kType, 0, 1, 0, 3, 0, 6400, 3300, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, false));
    // Put back before the last call, so that one fails for its missing port and not for the group.
    helper().m_curOutputGroupIdx = 0;
    EXPECT_EQ(source(kOtherSlot, 1).GetVideoColorSpace(), 3);
    EXPECT_TRUE(nothingQueued());
    EXPECT_FALSE(trans().SetSignalColorspace(kOtherSlot, kType, 0, 6, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             false));
}

TEST_F(SignalTranslation, ColourAdjustSendsPictureAndBlackLevelOnlyForWhatChanged)
{
    CVideoSource& s = source(kShownSlot, 1);
    const SSignalColorAdjustWords w = CMiravoTransDataConverter().TransSignalColorAdjust(10, 60, 5, 40);
    EXPECT_TRUE(trans().SetSignalColorAdjust(kShownSlot, kType, 0, 1, 0, 10, 60, 5, 40));
    // Contrast and black level share one converted word: contrast is the low 16 bits, black level
    // the high 16.
    EXPECT_EQ(s.getVideoColorAdjust().contrast, static_cast<uint16_t>(w.word[2] & 0xFFFF));
    EXPECT_EQ(s.getVideoColorAdjust().blackLevel, static_cast<uint16_t>(w.word[2] >> 16));
    EXPECT_FALSE(aloneOf(0x8c).empty());
    // payloadsOf also looks inside batches, while the check for 0x8c accepts only a frame sent
    // alone.
    EXPECT_FALSE(payloadsOf(0x45).empty());
    clearSent();
    EXPECT_TRUE(trans().SetSignalColorAdjust(kShownSlot, kType, 0, 1, 0, 10, 60, 5, 40));
    EXPECT_TRUE(nothingQueued());
    EXPECT_FALSE(trans().SetSignalColorAdjust(kShownSlot, kType, 0, 6, 0, 10, 60, 5, 40));
}

TEST_F(SignalTranslation, EdidComesFromTheDeviceModel)
{
    SSignalMask mask = signalOf(kOtherSlot, 5);
    SInputSignal input;
    input.mask = mask;
    // The signal is entered in the device model before its EDID is set under the same mask.
    device().AddInputSignalInfo(input);
    SSignalEDID edid;
    edid.width = 3840;
    edid.height = 2160;
    edid.frameRate = 50.0;
    edid.bitDepth = 2;
    ASSERT_TRUE(device().SetEDID(mask, edid));
    // The EDID values of the call are not read.
    EXPECT_TRUE(trans().SetSignalEDID(kOtherSlot, kType, 0, 5, mask.eSignalType, 0, 1, 1, 1));
    const tagSVibVideoEDID stored = source(kOtherSlot, 5).getVideoEDID();
    EXPECT_EQ(stored.width, 3840);
    EXPECT_EQ(stored.height, 2160);
    // The rate is kept in hundredths: 50.0 becomes 5000.
    EXPECT_EQ(stored.rate, 5000);
    // The mode combines the fixed bit 0x100 with the converted bit depth in the two lowest bits.
    EXPECT_EQ(stored.mode, 0x100 | (CMiravoTransDataConverter().TransEDIDBitWidth(2) & 3));
    EXPECT_FALSE(payloadsOf(0x69).empty());
    clearSent();
    EXPECT_FALSE(trans().SetSignalEDID(kOtherSlot, kType, 0, 5, mask.eSignalType, 0, 1, 1, 1));
    EXPECT_TRUE(nothingQueued());
}

}  // namespace
