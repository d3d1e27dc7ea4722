// Seam correction, scaler, view parameters, presets and network compares.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/CNetwork.h"
#include "device/COSCM.h"
#include "device/CPresetsParam.h"
#include "device/CScaler.h"
#include "device/CViewParam.h"

namespace {

// The seam runs along y when alongY is true and along x otherwise, so its length is h or w
// accordingly. Fields not set here keep their SSeamMask defaults. An id of 0 leaves the numbering
// to COSCM.
SSeamMask Seam(int x, int y, int w, int h, bool alongY, bool side = false, bool both = false, int id = 0)
{
    SSeamMask m;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    m.bOrientation = alongY;
    m.bSide = side;
    m.bBothSides = both;
    m.id = id;
    return m;
}

// Fills one coefficient per cell, so a 4 x 2 mask carries eight equal values. The product is
// computed in int before the cast, so the sides must be non-negative and small enough not to
// overflow.
SSeamData Area(const SSeamMask& m, double value)
{
    SSeamData d;
    d.mask = m;
    d.vecData.assign(static_cast<size_t>(m.width * m.height), value);
    return d;
}

// An explicit id is kept, while id 0 takes the next number after the stored ones: 5 is followed by
// 6. Replacing the first area then yields 7, so the freed 5 is not handed out again.
TEST(OSCMTest, IdsOfAddedAreas)
{
    COSCM o;
    EXPECT_TRUE(o.AddSeamArea(Area(Seam(0, 0, 10, 2, false, false, false, 5), 1)));
    EXPECT_TRUE(o.AddSeamArea(Area(Seam(100, 0, 10, 2, false, false, false, 0), 1)));
    std::vector<SSeamData> list;
    o.GetAllSeam(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mask.id, 5);
    EXPECT_EQ(list[1].mask.id, 6);
    // Re-adding the key of the first at its position replaces it under a new id.
    o.AddSeamArea(Area(list[0].mask, 2));
    // The vector overload appends to what it is given, so the list has to be emptied before two
    // entries can be expected.
    list.clear();
    o.GetAllSeam(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].mask.id, 7);
    o.GetAllSeam(list);  // appends again
    EXPECT_EQ(list.size(), 4u);
}

// Position alone does not identify an entry. The first area gets a lower id from COSCM and the
// second asks for 9, so the map holds two entries for (0,0). Only the newer one keeps
// coefficients.
TEST(OSCMTest, SamePositionDifferentIdKeepsTheOldAreaWithoutData)
{
    COSCM o;
    o.AddSeamArea(Area(Seam(0, 0, 4, 2, false), 100));
    SSeamMask other = Seam(0, 0, 4, 2, false, false, false, 9);
    o.AddSeamArea(Area(other, 100));
    std::map<SSeamMask, SSeamData> all;
    o.GetAllSeam(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all.begin()->second.HasData());
    EXPECT_TRUE(all.rbegin()->second.HasData());
    o.SetSeamDataPercent(3, 0.5);  // skips the area without data
    // The map overload may be given a filled map: an entry whose key is already there is
    // overwritten, so rbegin() shows the values after the percent call.
    o.GetAllSeam(all);
    // The percentage is a fraction of 255 added to the old value: 100 + 0.5 * 255 = 227.5. Cell 0
    // lies in the other half and keeps its 100.
    EXPECT_DOUBLE_EQ(all.rbegin()->second.vecData[7], 227.5);  // line cells 4..7
    EXPECT_DOUBLE_EQ(all.rbegin()->second.vecData[0], 100);
}

TEST(OSCMTest, CrossPoints)
{
    COSCM o;
    // Along x from (10,10) to (20,10).
    o.AddSeamArea(Area(Seam(10, 10, 10, 2, false), 0));
    // start and end are the flags expected for the tested mask. A mask along y starts at (x, y)
    // and ends at (x, y + height).
    struct Case {
        const char* what;
        SSeamMask m;
        bool start, end;
    };
    // Ends may be up to 2 apart on each axis, so a start at (12,12) meets (10,10) and one at
    // (13,10) does not. Seam(10, 0, 2, 10) ends at (10, 0 + 10), which sets the end flag instead.
    // A start on the far end (20,10) counts only while bSide is false.
    const Case cases[] = {
        {"meets within 2", Seam(12, 12, 2, 10, true, true), true, false},
        {"3 apart", Seam(13, 10, 2, 10, true, true), false, false},
        {"sided misses far end", Seam(20, 10, 2, 10, true, true), false, false},
        {"unsided meets far end", Seam(20, 10, 2, 10, true, false), true, false},
        {"end meets start", Seam(10, 0, 2, 10, true, true), false, true},
        {"same orientation", Seam(10, 10, 2, 10, false, true), false, false},
    };
    for (const auto& c : cases) {
        SSeamMask r = o.CheckCrossPoint(false, c.m);
        EXPECT_EQ(static_cast<bool>(r.bStartCross), c.start) << c.what;
        EXPECT_EQ(static_cast<bool>(r.bEndCross), c.end) << c.what;
        // The masks go in with id 0 and come back with 1 whether or not they cross, so the
        // returned id says nothing about a crossing.
        EXPECT_EQ(r.id, 1) << c.what;
    }
    // Same geometry as the first case, which does meet. The different iRcvIndex alone is enough to
    // rule out the crossing.
    SSeamMask otherCard = Seam(12, 12, 2, 10, true, true);
    otherCard.iRcvIndex = 1;
    EXPECT_FALSE(o.CheckCrossPoint(false, otherCard).bStartCross);
}

// CalcValue adds pct * 255 and limits the sum to 0..254: 250 + 25.5 becomes 254, and a NaN start
// gives 0 instead of spreading. CalcOffsetValue has its own limits, -127 and 127.
TEST(OSCMTest, PercentsAndValues)
{
    EXPECT_DOUBLE_EQ(COSCM::CalcValue(100, 0.5), 227.5);
    EXPECT_DOUBLE_EQ(COSCM::CalcValue(250, 0.1), 254);
    EXPECT_DOUBLE_EQ(COSCM::CalcValue(std::nan(""), 0.1), 0);
    EXPECT_DOUBLE_EQ(COSCM::CalcOffsetValue(100, 1), 127);
    EXPECT_DOUBLE_EQ(COSCM::CalcOffsetValue(-1, 100), -127);
    struct Case {
        double start, pct, result;
    };
    // Each case gets its own COSCM, because percentages add to the stored values and would pile
    // up. 200 + 127.5 = 327.5 is cut to 254, and 100 - 255 = -155 is raised to 0.
    for (const Case& c : {Case{100, 0.5, 227.5}, Case{200, 0.5, 254}, Case{100, -1, 0}}) {
        COSCM o;
        o.AddSeamArea(Area(Seam(0, 0, 4, 1, false), c.start));
        o.SetSeamDataPercent(3, c.pct);
        std::map<SSeamMask, SSeamData> all;
        o.GetAllSeam(all);
        const auto& v = all.begin()->second.vecData;
        EXPECT_DOUBLE_EQ(v[2], c.result);  // line cells half..n-1
        EXPECT_DOUBLE_EQ(v[3], c.result);
        EXPECT_DOUBLE_EQ(v[0], c.start);
    }
    // Falling ramp over cells 2, 3 of four: k = n - i, divisor 2.
    COSCM o;
    o.AddSeamArea(Area(Seam(0, 0, 4, 1, false), 0));
    // With 1 as first argument the line half gets a ramp instead of a constant: cell 2 receives
    // 25.5 and cell 3 receives 12.75 on top of 0.
    o.SetSeamDataPercent(1, 0.1);
    std::map<SSeamMask, SSeamData> all;
    o.GetAllSeam(all);
    EXPECT_DOUBLE_EQ(all.begin()->second.vecData[2], 2 * 0.1 / 2 * 255);
    EXPECT_DOUBLE_EQ(all.begin()->second.vecData[3], 1 * 0.1 / 2 * 255);
    // Here 3 covers all four cells, unlike in SetSeamDataPercent, where it reaches only the line
    // half. The value also replaces the ramp instead of adding to it.
    o.SetSeamDataValue(3, 7);
    o.GetAllSeam(all);
    for (double d : all.begin()->second.vecData)
        EXPECT_EQ(d, 7.0);
}

TEST(OSCMTest, DeltasMarksAndOffsets)
{
    COSCM o;
    o.AddSeamArea(Area(Seam(0, 0, 11, 1, false), 0));
    // No area exists at (50,0). That has no effect on adding the delta but decides the outcome of
    // removing it below.
    o.AddSeamDelta(SSeamDeltaData{Seam(50, 0, 2, 5, false), {}});
    SSeamDeltaData d{Seam(0, 0, 11, 1, false, false, false, 4), {}};
    o.AddSeamDelta(d);
    std::map<SSeamMask, SSeamDeltaData> deltas;
    o.GetAllSeamDelta(deltas);
    ASSERT_EQ(deltas.size(), 2u);
    const auto& small = deltas.begin()->second;
    // The deltas were passed with empty point lists, so AddSeamDelta builds the points itself, one
    // per cell: 2 * 5 = 10 here and 11 * 1 = 11 for the other.
    ASSERT_EQ(small.vecPoints.size(), 10u);
    for (const auto& p : small.vecPoints)
        EXPECT_EQ(p.type, 0);
    const auto& line = deltas.rbegin()->second;
    ASSERT_EQ(line.vecPoints.size(), 11u);
    // With 11 cells the line half runs from 11 / 2 = 5 to 10. Its two outermost cells are marked 2
    // and their inner neighbours 1; the cells before it stay 0.
    const int types[11] = {0, 0, 0, 0, 0, 2, 1, 0, 0, 1, 2};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(line.vecPoints[i].type, types[i]) << i;

    // The area at that position lost its data but stays as the position record.
    std::map<SSeamMask, SSeamData> areas;
    o.GetAllSeam(areas);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_FALSE(areas.begin()->second.HasData());

    // line refers into deltas, so its mask has to be read before deltas is refilled two lines
    // down. The same holds for after, which must not be used once deltas is fetched again.
    o.SetSeamDataValue(line.mask, 200);
    o.SetSeamDataDelta(3, 100);
    o.GetAllSeamDelta(deltas);
    const auto& after = deltas.at(d.mask).vecPoints;
    // 200 + 127 = 327: the step added is 127, the upper limit seen with CalcOffsetValue, not the
    // 100 passed in. Cell 0 is outside the line half and stays at 200.
    EXPECT_DOUBLE_EQ(after[5].delta, 327);  // line cells, sum not limited
    EXPECT_DOUBLE_EQ(after[0].delta, 200);

    // A delta is removed only while an area holds its position.
    o.RemoveSeamDelta(Seam(50, 0, 2, 5, false));
    o.GetAllSeamDelta(deltas);
    EXPECT_EQ(deltas.size(), 2u);
    // This removal works because the area at (0,0) is still there as a record, even though its
    // coefficients are gone.
    o.RemoveSeamDelta(d.mask);
    o.GetAllSeamDelta(deltas);
    EXPECT_EQ(deltas.size(), 1u);
    EXPECT_TRUE(o.ClearSeamDelta());
    EXPECT_TRUE(o.ClearSeam());
}

// The source is cleared before the copy is read, so a copy that merely pointed at COSCM's data
// would fail here.
TEST(OSCMTest, CopiesOwnTheirCoefficients)
{
    COSCM o;
    o.AddSeamArea(Area(Seam(0, 0, 4, 1, false), 10));
    std::map<SSeamMask, SSeamData> copy;
    o.GetAllSeam(copy);
    o.ClearSeam();
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.begin()->second.vecData.size(), 4u);
    EXPECT_EQ(copy.begin()->second.vecData[3], 10.0);
}

TEST(ScalerTest, CompareCopyAndDiffCoverOnlyTheActiveArea)
{
    CScaler a, b;
    // Setters return whether the value changed. This rectangle equals the default, so nothing
    // changes; a height of 1081 does.
    EXPECT_FALSE(a.SetActiveAreaRect(SDRect{0, 0, 1920, 1080}));
    EXPECT_TRUE(a.SetActiveAreaRect(SDRect{0, 0, 1920, 1081}));
    EXPECT_FALSE(a.CompareWithOther(nullptr));
    EXPECT_TRUE(a.GetDiffData(nullptr).empty());
    // Viewport rectangle and mode now differ from those of a, yet the two still compare equal and
    // give no diff, since only the active area is looked at.
    b.SetViewportRect(SDRect{1, 1, 1, 1});
    b.SetViewportScalerMode(3);
    b.SetActiveAreaRect(SDRect{0, 0, 1920, 1081});
    EXPECT_TRUE(a.CompareWithOther(&b));
    EXPECT_TRUE(a.GetDiffData(&b).empty());
    b.SetActiveAreaRect(SDRect{5, 5, 5, 5});
    auto diff = a.GetDiffData(&b);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].item, 31);
    const SDRect* rect = diff[0].Get<SDRect>();
    ASSERT_NE(rect, nullptr);
    // The diff carries the value of the object passed in, not of the one it is called on.
    EXPECT_EQ(*rect, (SDRect{5, 5, 5, 5}));
    a.CopyToOther(&b);
    EXPECT_EQ(b.GetActiveAreaRect(), (SDRect{0, 0, 1920, 1081}));
    EXPECT_EQ(b.GetViewportRect(), (SDRect{1, 1, 1, 1}));
}

// Doubles count as equal within 1e-6, so a step of 5e-7 reports no change. In the background data
// a text change is still noticed beside such a small zoom step.
TEST(ViewParamTest, SettersTolerances)
{
    CViewParam v;
    EXPECT_FALSE(v.SetViewScaling(0));  // 0 stands for 0.5, the stored value
    EXPECT_EQ(v.GetViewScaling(), 0.5);
    EXPECT_TRUE(v.SetViewScaling(0.7));
    EXPECT_TRUE(v.SetViewScaling(0));  // replaced by 0.5
    EXPECT_FALSE(v.SetViewScaling(0.5 + 5e-7));
    SBackgroundData b = v.GetBackgroundInfo();
    b.dZoomRatio += 5e-7;
    EXPECT_FALSE(v.SetBackgroundInfo(b));
    b.strText = "x";
    EXPECT_TRUE(v.SetBackgroundInfo(b));
}

TEST(ViewParamTest, DiffItemsAreCopiesOwnedByTheCaller)
{
    CViewParam a, b;
    b.SetShowGroupName(true);
    auto diff = a.GetDiffData(&b);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].item, 61);
    ASSERT_NE(diff[0].Get<uint8_t>(), nullptr);
    EXPECT_EQ(*diff[0].Get<uint8_t>(), 1);

    b.SetBackgroundPicInfo("abcd", 4);
    b.SetCanvasSelectItem(2);
    b.SetHDREnable(true);
    diff = a.GetDiffData(&b);
    std::vector<int32_t> codes;
    for (const auto& d : diff)
        codes.push_back(d.item);
    // The codes come in ascending order: 54 for the canvas selection, 56 for the picture, 59 for
    // HDR, and 61 for the group name flag still set from above.
    EXPECT_EQ(codes, (std::vector<int32_t>{54, 56, 59, 61}));
    // The pointer leads into a value held by diff, so it may be used only until diff is assigned
    // again.
    const SViewPictureDiff* pic = diff[1].Get<SViewPictureDiff>();
    ASSERT_NE(pic, nullptr);
    b.SetBackgroundPicInfo("wxyz", 4);
    // The reset also matters for the next comparison: a canvas selection left at 2 would put item
    // 54 ahead of the picture item checked there.
    b.SetDefault();
    EXPECT_EQ(pic->length, 4u);
    EXPECT_EQ(pic->data, "abcd");  // a copy, untouched by later changes of b
    ASSERT_NE(diff[0].Get<SViewCanvasDiff>(), nullptr);
    EXPECT_EQ(diff[0].Get<SViewCanvasDiff>()->iSelectItem, 2);

    // Same length, bytes differ: item 56; picture removed: item 57.
    a.SetBackgroundPicInfo("abcd", 4);
    b.SetBackgroundPicInfo("abce", 4);
    diff = a.GetDiffData(&b);
    ASSERT_FALSE(diff.empty());
    EXPECT_EQ(diff[0].item, 56);
    // Removal has its own code and carries no value, so a reader of item 57 must not expect a
    // picture struct.
    b.SetBackgroundPicInfo(nullptr, 0);
    diff = a.GetDiffData(&b);
    ASSERT_FALSE(diff.empty());
    EXPECT_EQ(diff[0].item, 57);
    EXPECT_EQ(diff[0].value, nullptr);

    // The zoom ratio x 10 stays inside the 32-bit range.
    SBackgroundData huge = b.GetBackgroundInfo();
    // a still has its picture while b has none, but item 55 sorts ahead of the picture codes, so
    // diff[0] is the background. 1e300 * 10 does not fit an int32_t and is held at its maximum.
    huge.dZoomRatio = 1e300;
    b.SetBackgroundInfo(huge);
    diff = a.GetDiffData(&b);
    ASSERT_FALSE(diff.empty());
    EXPECT_EQ(diff[0].item, 55);
    ASSERT_NE(diff[0].Get<SViewBackgroundDiff>(), nullptr);
    EXPECT_EQ(diff[0].Get<SViewBackgroundDiff>()->iZoomRatio, std::numeric_limits<int32_t>::max());
}

TEST(ViewParamTest, CompareAndCopyUseThePictureLengthOnly)
{
    CViewParam a, b;
    EXPECT_FALSE(a.CompareWithOther(nullptr));
    EXPECT_TRUE(a.CompareWithOther(&b));
    a.SetBackgroundPicInfo("abcdef", 6);
    a.SetBackgroundPicInfo("xy", 2);  // stale "cdef" stays in the buffer
    b.SetBackgroundPicInfo("xy", 2);
    EXPECT_TRUE(a.CompareWithOther(&b));
    a.SetViewScaling(3.0);
    a.SetShowGroupName(true);
    EXPECT_TRUE(a.CompareWithOther(&b));  // neither takes part
    CViewParam c;
    a.CopyToOther(&c);
    EXPECT_EQ(c.GetBackgroundMd5(), a.GetBackgroundMd5());
    // The string is built with the explicit length, since the buffer may hold older bytes beyond
    // the current picture.
    EXPECT_EQ(std::string(c.GetBackgroundPictrue(), c.GetBackgroundPicLength()), "xy");
    EXPECT_TRUE(c.GetShowGroupName());
    // Copying is not the mirror of comparing: the group name flag is copied though not compared,
    // while the view scaling is neither, so c keeps its default 0.5.
    EXPECT_EQ(c.GetViewScaling(), 0.5);
}

// Configs that share this text hold the same object, and const keeps any of them from altering it
// for the others. Comparing two data pointers therefore checks for the same snapshot, not for
// equal text.
std::shared_ptr<const std::string> Snapshot(const char* text) { return std::make_shared<const std::string>(text); }

TEST(PresetsParamTest, SlotIndexes)
{
    CPresetsParam p;
    // Valid slots are 0 to 127. Outside them the setters refuse and the getters answer with
    // defaults.
    for (int bad : {-1, 128, 1000}) {
        EXPECT_FALSE(p.GetPresetValid(bad)) << bad;
        EXPECT_FALSE(p.CancelPreset(bad)) << bad;
        EXPECT_FALSE(p.SetPresetName(bad, "x")) << bad;
        EXPECT_FALSE(p.SetPresetConfig(bad, SPresetConfig())) << bad;
        EXPECT_TRUE(p.GetPresetConfig(bad).sName.empty()) << bad;
    }
    // Cancelling succeeds on a slot that was never filled, so true does not mean that a preset
    // existed.
    EXPECT_TRUE(p.CancelPreset(0));
    EXPECT_TRUE(p.SetPresetName(127, "last"));
    EXPECT_FALSE(p.SetPresetName(127, "last"));
    SPresetConfig c;
    c.bValid = true;
    EXPECT_TRUE(p.SetPresetConfig(127, c));
    EXPECT_TRUE(p.GetPresetValid(127));
}

TEST(PresetsParamTest, UnchangedCallKeepsTheSnapshotAndCopiesStayValid)
{
    CPresetsParam p;
    SPresetConfig c;
    c.bValid = true;
    c.bColorMask = true;
    c.sName = "p5";
    c.data = Snapshot("<xml/>");
    c.length = 6;
    EXPECT_TRUE(p.SetPresetConfig(5, c));
    SPresetConfig got = p.GetPresetConfig(5);
    EXPECT_EQ(got.data, c.data);
    EXPECT_EQ(got.length, 6u);

    SPresetConfig noData = c;
    noData.data.reset();
    noData.length = 0;
    // With no data and all other fields equal, the call counts as unchanged and leaves the slot
    // alone, so a null pointer here does not erase the snapshot.
    EXPECT_FALSE(p.SetPresetConfig(5, noData));
    EXPECT_EQ(p.GetPresetConfig(5).data, c.data);  // snapshot kept

    EXPECT_TRUE(p.SetPresetConfig(5, c));  // data always counts as a change
    c.data = Snapshot("<other/>");
    c.length = 8;
    EXPECT_TRUE(p.SetPresetConfig(5, c));
    EXPECT_EQ(*got.data, "<xml/>");  // the earlier copy still holds its snapshot

    // One changed field makes the whole config replace the slot, and the missing data then takes
    // the snapshot with it.
    noData.bVideoMask = true;
    EXPECT_TRUE(p.SetPresetConfig(5, noData));
    EXPECT_EQ(p.GetPresetConfig(5).data, nullptr);

    p.SetPresetConfig(6, c);
    // Release drops only the snapshots; name and validity of the slot survive.
    p.Release();
    EXPECT_EQ(p.GetPresetConfig(6).data, nullptr);
    EXPECT_EQ(p.GetPresetConfig(6).sName, "p5");
    EXPECT_TRUE(p.GetPresetValid(6));
}

TEST(NetworkTest, Comparisons)
{
    CNetwork n;
    EXPECT_FALSE(n.SetAdditionalVideoDelay(0));
    EXPECT_TRUE(n.SetAdditionalVideoDelay(-3));
    EXPECT_EQ(n.GetAdditionalVideoDelay(), -3);
    SGenlockSource g = n.GetGenlockSource();
    // sameBoardIndex takes no part in the comparison, so a change in it alone is refused and the
    // stored 0 stays. The 3D inputs below follow the same rule.
    g.signal.sameBoardIndex = 2;
    EXPECT_FALSE(n.SetGenlockSource(g));
    EXPECT_EQ(n.GetGenlockSource().signal.sameBoardIndex, 0);
    SPhaseOffset p = n.GetPhaseOffset();
    p.angleDegree = 5e-7;
    EXPECT_FALSE(n.SetPhaseOffset(p));
    p.angleDegree = 2e-6;
    EXPECT_TRUE(n.SetPhaseOffset(p));
    SFrameMultiplexing fm = n.GetFrameMultiplexing();
    // Only the alpha of the last item touched here differs, which shows that the comparison
    // reaches down into the colours of the items.
    fm.items[9].color.alpha = 254;
    EXPECT_TRUE(n.SetFrameMultiplexing(fm));
    EXPECT_FALSE(n.SetFrameMultiplexing(fm));
    S3DInfo a, b;
    a.Single.Inputs.resize(1);
    b.Single.Inputs.resize(1);
    b.Single.Inputs[0].signal.sameBoardIndex = 3;
    EXPECT_TRUE(n.Set3DInfo(a));
    EXPECT_FALSE(n.Set3DInfo(b));
    b.Double.EyePriority.P3 = 9;
    EXPECT_TRUE(n.Set3DInfo(b));
    SShuttersync s = n.GetShuttersync();
    s.dShutterSpeed += 5e-7;
    EXPECT_FALSE(n.SetShuttersync(s));
    s.bPrioritiseRefreshRate = false;
    EXPECT_TRUE(n.SetShuttersync(s));
}

}  // namespace
