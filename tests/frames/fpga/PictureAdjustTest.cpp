// Picture adjustment (0x8c), brightness (0x80) and the HDR values.
#include <gtest/gtest.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/RecordBuilder.h"

namespace {

// Starts and ends with neutral group adjustments and test mode off, because both change the bytes
// of the 0x8c frame. The base SetUp runs first and the base TearDown last, so the group is only
// touched while the base fixture is set up.
class PictureAdjust : public InputPicture {
protected:
    void SetUp() override
    {
        InputPicture::SetUp();
        group().SetTestMode(0, 0);
        group().SetOGColorAdjustInfo(tagSOGColorAdjust{});
    }
    void TearDown() override
    {
        group().SetOGColorAdjustInfo(tagSOGColorAdjust{});
        group().SetTestMode(0, 0);
        InputPicture::TearDown();
    }
    // The 0x8c frame of port 0 of the first board.
    Bytes adjustFrame()
    {
        // Drops earlier frames, so that frames[0] comes from this call.
        clearSent();
        CArmToFpgaFrame::setVideoPictureAdjust(kSlots[0], kType, 0, 0);
        const std::vector<Bytes> frames = payloads();
        EXPECT_EQ(frames.size(), 6u);  // every port of the board
        // The size check above does not stop the test, so an empty queue yields empty bytes and
        // the caller's own size assertion ends it.
        return frames.empty() ? Bytes{} : frames[0];
    }
};

// The group's adjustment and the one of the video source are merged into a single frame. Each case
// sets both, so nothing carries over from the case before.
TEST_F(PictureAdjust, MergedAdjustmentBytes)
{
    struct SCase {
        const char* what;
        tagSOGColorAdjust group;
        tagSVibVideoColorAdjust video;
        // Offset and bytes, so that a case names just the places it is about.
        std::vector<std::pair<size_t, Bytes>> expected;  // at, bytes
    };
    tagSOGColorAdjust hue15;
    // Hue is in 1/1024 degree: 15 * 1024 = 15360.
    hue15.hue = 15360;
    tagSOGColorAdjust saturated;
    saturated.saturation = 19999;
    tagSVibVideoColorAdjust videoSaturated;
    videoSaturated.saturation = 19999;
    tagSOGColorAdjust grey;
    grey.saturation = 0;
    tagSVibVideoColorAdjust videoGrey;
    videoGrey.saturation = 0;
    tagSOGColorAdjust bright;
    // With -5 on the video side, byte 25 is expected to stay 100, not the sum 95.
    bright.brightCompensation = 100;
    tagSVibVideoColorAdjust videoDarker;
    videoDarker.brightCompensation = -5;
    const std::vector<SCase> cases = {
        {"defaults", {}, {}, {{21, {0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}}}},
        {"group hue 15 degrees", hue15, {}, {{21, {1}}, {22, {0x00, 0xBC}}, {30, {0xF9, 0xF6, 0x06}}}},
        {"saturation clamped", saturated, videoSaturated, {{24, {0xFE}}}},
        {"no saturation", grey, videoGrey, {{24, {0x00}}}},
        {"brightness compensation", bright, videoDarker, {{25, {100}}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        group().SetOGColorAdjustInfo(c.group);
        source(kSlots[0], 0).setVideoColorAdjust(c.video);
        const Bytes p = adjustFrame();
        ASSERT_EQ(p.size(), 33u);
        // Bytes 14-15 count what follows from byte 16 on: 33 - 16 = 17.
        EXPECT_EQ(u16At(p, 14), 17);
        EXPECT_EQ(p[16], 0x8c);
        EXPECT_EQ(p[17], 1);
        EXPECT_EQ(p[7], 0x10);
        for (const auto& [at, bytes] : c.expected) {
            EXPECT_EQ(Bytes(p.begin() + at, p.begin() + at + bytes.size()), bytes) << at;
        }
    }
    // TearDown resets the group's adjustment but not the one held by the source.
    source(kSlots[0], 0).setVideoColorAdjust(tagSVibVideoColorAdjust{});
}

TEST_F(PictureAdjust, TestPatternFixedValuesAndRefusedAddresses)
{
    // A hue that would alter the frame; with neutral values the test could not tell whether test
    // mode has any effect.
    tagSOGColorAdjust hue15;
    hue15.hue = 15360;
    group().SetOGColorAdjustInfo(hue15);
    group().SetTestMode(0, 1);
    const Bytes fixed = adjustFrame();
    ASSERT_EQ(fixed.size(), 33u);
    // The twelve bytes 21-32 equal those of the "defaults" case above, so the hue is ignored while
    // the test pattern is on.
    EXPECT_EQ(Bytes(fixed.begin() + 21, fixed.end()),
              (Bytes{0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}));
    clearSent();
    // Two refused addresses: a single slot with board type 0, and a last argument of 6.
    CArmToFpgaFrame::setVideoPictureAdjust(kSlots[0], 0, 0, 0);
    CArmToFpgaFrame::setVideoPictureAdjust(kSlots[0], kType, 0, 6);
    EXPECT_TRUE(sent().empty());
    // The _ex variant hands the frames back instead of queueing them. Slot 0xFFFF takes in both
    // boards, here with type 0 accepted: 2 * 6 ports = 12.
    const Wrappers batch = CArmToFpgaFrame::setVideoPictureAdjust_ex(0xFFFF, 0, 0, 0);
    EXPECT_EQ(batch.size(), 12u);
    EXPECT_TRUE(sent().empty());
    // Without an output group in use nothing goes out.
    helper().m_curOutputGroupIdx = static_cast<uint8_t>(helper().m_outputGroups.size());
    // The index now equals the number of groups, one past the last, so it selects none.
    CArmToFpgaFrame::setVideoPictureAdjust(0xFFFF, 0, 0, 0);
    CArmToFpgaFrame::setVideoBright(0xFFFF, 0, 0, 0);
    CArmToFpgaFrame::setDeviceBright();
    EXPECT_TRUE(sent().empty());
    // Needed before TearDown, which writes to the group again.
    helper().m_curOutputGroupIdx = 0;
}

TEST(PictureCodes, GammaAndLinearCodes)
{
    EXPECT_EQ(CArmToFpgaFrame::gammaCode(1.0), 255);
    // Half gives 193 where a straight line would give about 128; the ends stay at 0 and 255.
    EXPECT_EQ(CArmToFpgaFrame::gammaCode(0.5), 193);
    EXPECT_EQ(CArmToFpgaFrame::gammaCode(0.0), 0);
    EXPECT_EQ(CArmToFpgaFrame::linearCode(10000), 255);
    tagSA2FVideoPictureAdjustMergeTemp merged;
    // Null inputs are answered with 0.
    EXPECT_EQ(CArmToFpgaFrame::CombineDeviceAndVideoPictureAdjust(nullptr, nullptr, &merged), 0);
}

TEST_F(PictureAdjust, InputBrightnessOnePerChip)
{
    CArmToFpgaFrame::setVideoBright(0xFFFF, 0, 0, 0);
    const std::vector<Bytes> frames = payloads();
    // Two boards with two chips each.
    ASSERT_EQ(frames.size(), 4u);
    for (const Bytes& p : frames) {
        ASSERT_EQ(p.size(), 70u);
        EXPECT_EQ(u16At(p, 14), 54);
        EXPECT_EQ(p[16], 0x80);
        EXPECT_EQ(p[17], 2);
        for (size_t k = 0; k < 3; ++k) {
            // Three ports per chip, eight bytes apart: bytes 22, 30 and 38.
            EXPECT_EQ(p[22 + 8 * k], 255) << k;
        }
    }
    EXPECT_EQ(frames[1][8], 1);
    // Half brightness on port 4: c(0.5) at its place on chip 1.
    source(kSlots[0], 4).SetVideoBright(5000);
    clearSent();
    CArmToFpgaFrame::setVideoBright(kSlots[0], kType, 0, 0);
    ASSERT_EQ(payloads().size(), 2u);
    // Port 4 is the second of chip 1 (4 - 3 = 1), so its value is at 22 + 8 = 30 of the second
    // frame. 5000 of 10000 is 0.5, which gammaCode turns into 193.
    EXPECT_EQ(payloads()[1][22 + 8], 193);
}

TEST_F(PictureAdjust, NetportEntryOfTenPortsAndDeviceBrightness)
{
    CDeviceSimulator* m = model();
    // The existing output boards go first, so that the single frame expected below can only belong
    // to the board created next.
    for (const auto& board : m->getOutputBoardSimulators(0)) {
        m->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()),
                                   static_cast<uint8_t>(board->GetBoardType() + 1));
    }
    auto board = std::static_pointer_cast<COutputBoardSimulator>(
        m->createSubBoardSimulator(9, 131, EBoardSet_VideoOutputBoard, 1));
    RecordBuilder record(kBoardInfoChipEnd, 9, 131, true, 0);
    tagSBoardInfo info = record.view();
    board->update(&info);
    for (uint8_t i = 0; i < 10; ++i) {
        board->createOutputPortSimulator(130, i, 0, 0);
    }
    CArmToFpgaFrame::setNetportBright();
    std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 102u);
    EXPECT_EQ(u16At(frames[0], 14), 86);
    EXPECT_EQ(frames[0][17], 1);
    EXPECT_EQ(u16At(frames[0], 1), 9);

    clearSent();
    CArmToFpgaFrame::setDeviceBright();
    frames = payloads();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 30u);
    EXPECT_EQ(frames[0][17], 0xFF);
    EXPECT_EQ(frames[0][22], 0xFF);
    // One frame addressed to all slots, unlike the net-port frame above, which names slot 9.
    EXPECT_EQ(sent()[0]->slot, CArmToFpgaFrame::kAllSlot);
    // The delete call takes the board type plus one: created as 131, removed as 132.
    m->DeleteSubBoardSimulator(9, 132);
}

TEST_F(PictureAdjust, ContentLightLevelAndPQGain)
{
    SGlobalHDRInfo hdr;
    device().SetGlobalHDRInfo(hdr);
    // Layers are kept in the device, and one left over could replace the fallback of 1000 expected
    // next.
    device().ClearAllSignalLayer();
    EXPECT_EQ(CArmToFpgaFrame::CalcMaxCLL(), 1000u);
    SInputSignal signal;
    signal.mask = signalOf(kSlots[0], 1);
    device().AddInputSignalInfo(signal);
    SSignalLayer layer;
    // The shared mask ties the layer to the signal; through it the source's MaxCLL is found.
    layer.mask = signal.mask;
    layer.id.data1 = 1;
    ASSERT_TRUE(device().AddSignalLayer(layer.id, layer));
    EXPECT_EQ(CArmToFpgaFrame::CalcMaxCLL(), 1000u);  // MaxCLL 0
    tagSVibVideoHDRInfo info;
    info.maxCLL = 400;
    source(kSlots[0], 1).SetHdrInfo(info);
    EXPECT_EQ(CArmToFpgaFrame::CalcMaxCLL(), 400u);
    EXPECT_FLOAT_EQ(CArmToFpgaFrame::CalcPQGain(), 1.0f);
    hdr.eHDRFormat = 2;
    hdr.dPQGain = 2.0;
    hdr.bPQAutoBrighten = true;
    device().SetGlobalHDRInfo(hdr);
    // 2.0 * 1000 / 400 = 5.0: auto brightening scales the set gain by the fallback level over the
    // current MaxCLL.
    EXPECT_FLOAT_EQ(CArmToFpgaFrame::CalcPQGain(), 5.0f);
    hdr.bPQMaxCLLOverrideOnOff = true;
    hdr.iPQMaxCLLOverrideValue = 2000;
    device().SetGlobalHDRInfo(hdr);
    EXPECT_EQ(CArmToFpgaFrame::CalcMaxCLL(), 2000u);
    // The override beats the source's 400. 1000 / 2000 would halve the gain, but it stays at the
    // set 2.0.
    EXPECT_FLOAT_EQ(CArmToFpgaFrame::CalcPQGain(), 2.0f);
    device().SetGlobalHDRInfo(SGlobalHDRInfo{});
    device().ClearAllSignalLayer();
}

}  // namespace
