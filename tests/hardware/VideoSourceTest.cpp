/*
 * Checks the settings of a video source: defaults by port type, the allocation of clip ids, and
 * the bounds of the setters. A source keeps its clips in two parallel lists, the plain one and the
 * auto-scale one, and the tests read both to see which of them a call reached. Setters return 1
 * for a change and 0 for a repeated value or a refusal, so many calls are made twice. The ids
 * depend on the adds and deletes before them, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/LogCapture.h"
#include "hardware/CVideoSource.h"

namespace {

// Only x differs between clips, and so tells which version of a clip a list holds.
tagSVibVideoMultiClip clip(uint16_t x)
{
    tagSVibVideoMultiClip c;
    c.x = x;
    c.width = 100;
    c.height = 50;
    return c;
}

TEST(VideoSourceDefaults, ByPortType)
{
    struct Case {
        uint8_t type;
        uint8_t grey;
        uint16_t width;
    };
    // Types 18 and 34 turn the grey extension on, and 32 and 33 start at 1920 wide. Type 17 does
    // neither. The default clip has the same width as the EDID.
    const Case cases[] = {{18, 1, 3840}, {34, 1, 3840}, {32, 0, 1920}, {33, 0, 1920}, {17, 0, 3840}};
    for (const auto& c : cases) {
        CVideoSource s(c.type);
        EXPECT_EQ(s.getVideoGrayRangeExtend(), c.grey) << int(c.type);
        auto clips = s.GetVideoMultiClips();
        ASSERT_EQ(clips.clips.size(), 1u);
        EXPECT_EQ(+clips.lastClipId, 0);
        EXPECT_EQ(+clips.clips[0].clipId, 0);
        EXPECT_EQ(+clips.clips[0].enable, 0);
        EXPECT_EQ(+clips.clips[0].width, c.width);
        EXPECT_EQ(+s.getVideoEDID().width, c.width) << int(c.type);
        EXPECT_EQ(+s.getVideoEDID().rate, 6000);
    }
    CVideoSource s(17);
    EXPECT_EQ(+s.getVideoBright().bright, 10000);
    EXPECT_EQ(+s.getVideoColorTemp().temperature, 6500);
    EXPECT_EQ(+s.getVideoColorAdjust().blackLevel, 10000);
    EXPECT_EQ(s.getVideoBlance(), 0x030308u);
    EXPECT_EQ(+s.GetVibVideo14DirectionColorAdjust().sLimit, 10);
    EXPECT_EQ(+s.GetVibVideo14DirectionColorAdjust().gamma, 250);
    EXPECT_EQ(+s.GetVibVideo3DLutParam().strength, 1000);
    tagSVibVideoColorCurve curve = s.GetVibVideoColorCurve();
    EXPECT_EQ(+curve.bitWidth, 8);
    const uint8_t slot2[10] = {3, 2, 0, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(curve.points[2].bytes, slot2, sizeof(slot2)), 0);
    // The EDID mode word: bits 0-1 and 9-13 cleared, bit 8 set, the rest kept.
    tagSVibVideoEDID edid = s.getVideoEDID();
    // Starting from all ones shows which bits are cleared: 0xFFFF without 0x0003 and 0x3E00 is
    // 0xC1FC. Init has to run after the setters, since the checks are on what a second Init keeps.
    edid.mode = 0xFFFF;
    s.setVideoEDID(edid);
    s.SetVideoHDRMode(1);
    s.SetVideoColorSpace(2);
    s.Init(17);
    EXPECT_EQ(+s.getVideoEDID().mode, 0xC1FC);
    EXPECT_EQ(s.GetVideoHDRMode(), 1);
    EXPECT_EQ(s.GetVideoColorSpace(), 2);
}

TEST(VideoSourceClips, IdAllocation)
{
    CVideoSource s(17);
    // The default clip holds id 0, so the first added clip gets 1.
    ASSERT_EQ(s.AddVibVideoMultiClip(clip(1)), 1);
    EXPECT_EQ(+s.GetVideoMultiClips().lastClipId, 1);
    ASSERT_EQ(s.AddVibVideoMultiClip(clip(2)), 1);
    ASSERT_EQ(s.AddVibVideoMultiClip(clip(3)), 1);
    // Deleting a clip does not move the last id back, so the freed 3 is not handed out next.
    EXPECT_EQ(s.DeleteVibVideoMultiClip(3), 1);
    ASSERT_EQ(s.AddVibVideoMultiClip(clip(4)), 1);
    EXPECT_EQ(+s.GetVideoMultiClips().lastClipId, 4);  // not 3

    // Last id 254 with 255 and 1 in use: the next is 2.
    CVideoSource w(17);
    uint8_t id = 0;
    // Called by itself the allocation moves on by one id per call, so 255 calls end at 255.
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(w.AddVideoMultiClipID(id), 1);
    }
    EXPECT_EQ(id, 255);
    CVideoSource v(17);
    for (int i = 1; i <= 254; ++i) {
        ASSERT_EQ(v.AddVibVideoMultiClip(clip(static_cast<uint16_t>(i))), 1);
    }
    ASSERT_EQ(v.AddVibVideoMultiClip(clip(255)), 1);  // id 255
    // Frees the ids in the middle, so the search has to wrap past 255 and step over 0 and 1, both
    // still in use.
    for (int i = 2; i <= 254; ++i) {
        ASSERT_EQ(v.DeleteVibVideoMultiClip(static_cast<uint8_t>(i)), 1);
    }
    // In use: 0, 1 and 255; last id 255 -> 1 is in use -> 2.
    ASSERT_EQ(v.AddVideoMultiClipID(id), 1);
    EXPECT_EQ(id, 2);

    CVideoSource full(17);
    // With the default clip these 255 make 256, the number of values a one-byte id can take. One
    // more add finds no free id, logs it and leaves the list as it was.
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(full.AddVibVideoMultiClip(clip(1)), 1);
    }
    EXPECT_EQ(full.GetVideoMultiClips().clips.size(), 256u);
    LogCapture capture;
    EXPECT_EQ(full.AddVibVideoMultiClip(clip(1)), 0);
    EXPECT_EQ(capture.count("Find Multi Clip ID error!"), 1u);
    EXPECT_EQ(full.GetVideoMultiClips().clips.size(), 256u);
}

TEST(VideoSourceClips, AreaAndEnableInBothLists)
{
    CVideoSource s(17);
    ASSERT_EQ(s.AddVibVideoMultiClip(clip(10)), 1);
    tagSVibVideoMultiClip moved = clip(20);
    // The clip to change is found by this id.
    moved.clipId = 1;
    EXPECT_EQ(s.SetVibVideoMultiClipInfo(moved), 1);  // disabled: only the clip list
    EXPECT_EQ(+s.GetVideoMultiClips().clips[1].x, 20);
    EXPECT_EQ(+s.GetVideoMultiClipsAutoScale().clips[1].x, 10);
    EXPECT_EQ(s.SetVibVideoMultiClipInfo(moved), 0);
    // Enabling copies the current area into the auto-scale list, which still held 10 from the time
    // the clip was added.
    EXPECT_EQ(s.EnableVibVideoMultiClip(1, 1), 1);
    EXPECT_EQ(+s.GetVideoMultiClipsAutoScale().clips[1].x, 20);
    moved.x = 30;
    EXPECT_EQ(s.SetVibVideoMultiClipInfo(moved), 1);  // enabled: both lists
    EXPECT_EQ(+s.GetVideoMultiClipsAutoScale().clips[1].x, 30);
    // An unknown id is refused, and a clip that is already enabled reports no change.
    EXPECT_EQ(s.EnableVibVideoMultiClip(9, 1), 0);
    EXPECT_EQ(s.EnableVibVideoMultiClip(1, 1), 0);

    tagSVibVideoMultiClip first = s.GetVideoMultiClips().clips[0];
    EXPECT_EQ(s.setVideoClip(first), 0);
    first.x = 5;
    // Unlike the setter by id, this one writes both lists even though the default clip is
    // disabled.
    EXPECT_EQ(s.setVideoClip(first), 1);
    EXPECT_EQ(+s.GetVideoMultiClips().clips[0].x, 5);
    EXPECT_EQ(+s.GetVideoMultiClipsAutoScale().clips[0].x, 5);
    const uint8_t name[] = {'a', 'b'};
    EXPECT_EQ(s.SetVibVideoMultiClipName(1, name, 2), 1);
    EXPECT_EQ(s.SetVibVideoMultiClipName(1, name, 2), 0);
    EXPECT_EQ(s.SetVibVideoMultiClipName(1, nullptr, 2), 0);
    // Without the default clip the first-clip setters refuse rather than read past the list.
    ASSERT_EQ(s.DeleteVibVideoMultiClip(0), 1);
    ASSERT_EQ(s.DeleteVibVideoMultiClip(1), 1);
    EXPECT_EQ(s.EnableVibVideoClip(1), 0);
    EXPECT_EQ(s.setVideoClip(clip(7)), 0);
}

TEST(VideoSourceSettings, BoundsAndRefusals)
{
    CVideoSource s(17);
    std::vector<uint8_t> big(2000, 0x5A);
    // The index is limited rather than refused: 40 lands in row 32, and row 31 stays zero.
    EXPECT_EQ(s.SetVibVideo3DLUTDestCoordinate(40, big.data(), 2000), 1);
    tagSVibVideo3DLutParam lut = s.GetVibVideo3DLutParam();
    EXPECT_EQ(+lut.coordinates[32][917], 0x5A);
    EXPECT_EQ(+lut.coordinates[31][0], 0);
    const uint8_t longName[] = "abcdef";
    const uint8_t shortName[] = "xyz";
    EXPECT_EQ(s.SetVibVideo3DLUTFileName(longName, 6), 1);
    // Only the three bytes given are overwritten, so the tail of the longer name remains.
    EXPECT_EQ(s.SetVibVideo3DLUTFileName(shortName, 3), 1);
    EXPECT_EQ(std::memcmp(s.GetVibVideo3DLutParam().fileName, "xyzdef", 6), 0);

    tagSVibVideoCCPointAdjustPoint point;
    // Byte 0 selects the point. 3 is the highest accepted, and 4 is refused instead of being
    // limited.
    point.bytes[0] = 4;
    EXPECT_EQ(s.SetVibVideoColorCurveAdjustPoint(point), 0);
    point.bytes[0] = 3;
    point.bytes[5] = 9;
    EXPECT_EQ(s.SetVibVideoColorCurveAdjustPoint(point), 1);
    EXPECT_EQ(+s.GetVibVideoColorCurve().points[3].bytes[5], 9);
    // Table numbers run from 0 to 3 and the second index from 0 to 15. One past either is refused,
    // while the length of 2000 below is accepted.
    EXPECT_EQ(s.SetVibVideoColorCurveTable(4, 0, big.data(), 10), 0);
    EXPECT_EQ(s.SetVibVideoColorCurveTable(0, 16, big.data(), 10), 0);
    EXPECT_EQ(s.SetVibVideoColorCurveTable(3, 15, big.data(), 2000), 1);
    EXPECT_EQ(+s.GetVibVideoColorCurve().tables[3][15][1023], 0x5A);

    tagSVibVideoName name;
    std::memcpy(name.name, "cam", 3);
    EXPECT_EQ(s.setVideoName(name), 1);
    EXPECT_EQ(s.setVideoName(name), 0);
    // A new source already has 10000, so this is no change.
    EXPECT_EQ(s.SetVideoBright(10000), 0);
    EXPECT_EQ(s.SetVideoBright(5000), 1);
    EXPECT_EQ(s.SetVideoHue(-3), 1);
    EXPECT_EQ(+s.getVideoColorAdjust().hue, -3);
    tagSOGCustomOutputColorSpace space;
    space.redX = 0.64F;
    EXPECT_EQ(s.SetVideoCustomColorSpace(space), 1);
    EXPECT_EQ(s.SetVideoCustomColorSpace(space), 0);
}

}  // namespace
