/*
 * Checks how CInputSignal keeps a list of signals in which reported state and project settings
 * live side by side. Reports add, update or drop signals and refresh state such as size and
 * connection, while settings such as EDID, colour and viewport change through the setters. Further
 * tests cover lookups of absent signals, resetting, copying to another object and the steps that
 * GetDiffData returns. Entries are keyed by their mask, and the tests take signals and masks from
 * the same numbers so that both sides of a comparison line up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "SignalTestUtil.h"
#include "device/CInputSignal.h"

namespace {

// Sets every project setting of the signal to a non-default value.
void CustomiseSettings(CInputSignal& object, const SSignalMask& mask)
{
    object.SetEDID(mask, SSignalEDID{3840, 2160, 30.0, 1, 2});
    object.SetColorFormat(mask, SColorFormat{1, 2});
    object.SetColorAdjust(mask, SColorAdjust{90, 80, 5, 70});
    object.SetLowLatency(mask, true);
    object.SetViewportRt(mask, SDRect{10, 20, 300, 400});
    object.SetViewportType(mask, 1);
}

TEST(InputSignalMerge, ReportKeepsSettingsAndTakesReportedState)
{
    CInputSignal object;
    std::vector<SInputSignal> report = {TestSignal(0), TestSignal(1)};
    EXPECT_TRUE(object.SetInputSignalInfos(report));
    EXPECT_FALSE(object.SetInputSignalInfos(report));
    CustomiseSettings(object, report[0].mask);
    // Snapshot taken after the settings were made; the later checks compare against it to detect a
    // report that overwrites them.
    const SInputSignal customised = object.GetInputSignal(report[0].mask);

    // The report carries other settings: they are ignored.
    SInputSignal reported = TestSignal(0);
    reported.edid.width = 640;
    reported.colorAdjust.iContrast = 10;
    reported.viewportRect = SDRect{0, 0, 1, 1};
    std::vector<SInputSignal> second = {reported, TestSignal(1)};
    EXPECT_FALSE(object.SetInputSignalInfos(second));
    EXPECT_EQ(object.GetInputSignal(reported.mask), customised);

    // Reported state changes are taken, settings kept.
    second[0].bConnected = false;
    second[0].status.iWidth = 3840;
    second[0].status.iInterfaceType = 7;
    second[0].edidSupport.iMaxWidth = 8192;
    EXPECT_TRUE(object.SetInputSignalInfos(second));
    SInputSignal held = object.GetInputSignal(reported.mask);
    EXPECT_FALSE(held.bConnected);
    EXPECT_EQ(held.status.iWidth, 3840);
    EXPECT_EQ(held.status.iInterfaceType, 7);
    EXPECT_EQ(held.edidSupport.iMaxWidth, 8192);
    EXPECT_EQ(held.edid, customised.edid);
    EXPECT_EQ(held.viewportRect, customised.viewportRect);
    EXPECT_EQ(held.eViewportType, 1);

    // A frame rate 1e-7 away counts as unchanged.
    second[0].status.dFrameRate += 1e-7;
    EXPECT_FALSE(object.SetInputSignalInfos(second));
    // Only the interface type changed: not a change of the list.
    second[0].status.iInterfaceType = 9;
    EXPECT_FALSE(object.SetInputSignalInfos(second));

    // Dropping a signal drops its settings.
    std::vector<SInputSignal> third = {TestSignal(1)};
    EXPECT_TRUE(object.SetInputSignalInfos(third));
    EXPECT_EQ(object.GetAccessCount(), 1);
    EXPECT_TRUE(object.SetInputSignalInfos(report));
    EXPECT_EQ(object.GetEDID(report[0].mask), SSignalEDID());
}

TEST(InputSignalMerge, SameBoardIndexMakesSeparateKeysButNoChange)
{
    CInputSignal object;
    SInputSignal a = TestSignal(0);
    SInputSignal b = TestSignal(0);
    b.mask.sameBoardIndex = 1;
    std::vector<SInputSignal> both = {a, b};
    // The two masks differ in sameBoardIndex alone, which is enough for two entries within one
    // report.
    EXPECT_TRUE(object.SetInputSignalInfos(both));
    EXPECT_EQ(object.GetAccessCount(), 2);

    CInputSignal other;
    std::vector<SInputSignal> one = {a};
    other.SetInputSignalInfos(one);
    std::vector<SInputSignal> moved = {b};
    // Change detection ignores sameBoardIndex, unlike the key. The report therefore counts as
    // equal to the held list, and the entry keeps its old mask with index 0.
    EXPECT_FALSE(other.SetInputSignalInfos(moved));
    EXPECT_EQ(other.GetAccessMask(0).sameBoardIndex, 0);

    // The first of two equal masks wins.
    CInputSignal dup;
    SInputSignal first = TestSignal(3);
    SInputSignal later = TestSignal(3);
    later.bLowLatency = true;
    std::vector<SInputSignal> twice = {first, later};
    dup.SetInputSignalInfos(twice);
    EXPECT_EQ(dup.GetAccessCount(), 1);
    EXPECT_FALSE(dup.GetLowLatency(first.mask));
}

TEST(InputSignalMerge, AddUpdatesOnlyReportedState)
{
    CInputSignal object;
    SInputSignal signal = TestSignal(0);
    EXPECT_TRUE(object.AddInputSignalInfo(signal));
    EXPECT_FALSE(object.AddInputSignalInfo(signal));
    object.SetLowLatency(signal.mask, true);
    signal.status.iInterfaceType = 4;
    // A new interface type alone is not reported as a change, whereas the sampling value below is.
    // By the end the type of 4 is held all the same.
    EXPECT_FALSE(object.AddInputSignalInfo(signal));
    signal.status.iSampling = 1;
    EXPECT_TRUE(object.AddInputSignalInfo(signal));
    EXPECT_EQ(object.GetStatus(signal.mask).iInterfaceType, 4);
    // The signal passed in did not have low latency set, so the value true shows that adding again
    // leaves settings alone.
    EXPECT_TRUE(object.GetLowLatency(signal.mask));
    EXPECT_TRUE(object.RemoveInputSignalInfo(signal.mask));
    EXPECT_FALSE(object.RemoveInputSignalInfo(signal.mask));
}

TEST(InputSignalAccess, AbsentMasksAndIndexes)
{
    CInputSignal object;
    std::vector<SInputSignal> report = {TestSignal(2), TestSignal(1)};
    object.SetInputSignalInfos(report);
    std::vector<SSignalMask> masks;
    object.GetInputSignalMasks(masks);
    ASSERT_EQ(masks.size(), 2u);
    // Masks come back in key order and not in the order reported, which was 2, then 1.
    EXPECT_EQ(masks[0].sourceIndex, 1);
    EXPECT_EQ(object.GetAccessMask(1).sourceIndex, 2);
    // One index below the range and one just past the end of the two entries; both yield a null
    // mask with signal type -1.
    for (int index : {-1, 2}) {
        const SSignalMask null = object.GetAccessMask(index);
        EXPECT_EQ(null.eSignalType, -1);
        EXPECT_EQ(null.slotNum, 0);
    }
    const SSignalMask absent = TestSignalMask(9);
    // An absent mask yields a default signal, and that default says connected. IsSignalConnected
    // must be used to ask about presence, as it answers false here.
    EXPECT_TRUE(object.GetInputSignal(absent).bConnected);
    EXPECT_FALSE(object.IsSignalConnected(absent));
    EXPECT_EQ(object.GetViewportRt(absent), (SDRect{0, 0, 0, 0}));
    EXPECT_EQ(object.GetViewportType(absent), 0);
    EXPECT_EQ(object.GetEDIDSupport(absent), (SEDIDSupport{4096, 4096, 16777216}));
    EXPECT_EQ(object.GetBalance(absent), (SBalance{8, 3, 3}));
    // Setters on an absent mask return false and add no entry; the count of 2 at the end confirms
    // it.
    EXPECT_FALSE(object.SetEDID(absent, SSignalEDID{1, 1, 1.0, 1, 1}));
    EXPECT_FALSE(object.SetSignalConnected(absent, false));
    object.SetSignalStatus(absent, SCnntSignalStatus());
    EXPECT_EQ(object.GetAccessCount(), 2);
}

// One setter call and its expected result. The call gets the object and the mask of the signal it
// holds, so a row can also alter the mask before using it.
struct SSetterRow {
    const char* name;
    std::function<bool(CInputSignal&, const SSignalMask&)> call;
    bool result;
};

TEST(InputSignalSetters, StoreOnlyChanges)
{
    // Rows come as equal and changed values. The tolerance lies between 5e-7, which counts as
    // equal, and 2e-6, which does not. The last row shows that setters look up the full key: with
    // sameBoardIndex 1 there is no such entry, so the result is false although the value is new.
    const std::vector<SSetterRow> rows = {
        {"EDID same", [](CInputSignal& o, const SSignalMask& m) { return o.SetEDID(m, SSignalEDID()); }, false},
        {"EDID rate 1e-7", [](CInputSignal& o, const SSignalMask& m) { return o.SetEDID(m, SSignalEDID{1920, 1080, 60.0000001, 2, 0}); }, false},
        {"EDID rate 1e-5", [](CInputSignal& o, const SSignalMask& m) { return o.SetEDID(m, SSignalEDID{1920, 1080, 60.00001, 2, 0}); }, true},
        {"highlight 5e-7", [](CInputSignal& o, const SSignalMask& m) { SColorHighlight h; h.green += 5e-7; return o.SetColorHighlight(m, h); }, false},
        {"shadow 2e-6", [](CInputSignal& o, const SSignalMask& m) { SColorShadow h; h.blue += 2e-6; return o.SetColorShadow(m, h); }, true},
        {"colour space same", [](CInputSignal& o, const SSignalMask& m) { return o.SetColorSpace(m, SInputColorSpace()); }, false},
        {"colour space new", [](CInputSignal& o, const SSignalMask& m) { SInputColorSpace c; c.enQuickSet = 1; return o.SetColorSpace(m, c); }, true},
        {"balance new", [](CInputSignal& o, const SSignalMask& m) { return o.SetBalance(m, SBalance{7, 3, 3}); }, true},
        {"crop same", [](CInputSignal& o, const SSignalMask& m) { return o.SetViewportCropEnable(m, false); }, false},
        {"viewport type new", [](CInputSignal& o, const SSignalMask& m) { return o.SetViewportType(m, 2); }, true},
        {"EDID support same", [](CInputSignal& o, const SSignalMask& m) { return o.SetEDIDSupport(m, SEDIDSupport()); }, false},
        {"connected same", [](CInputSignal& o, const SSignalMask& m) { return o.SetSignalConnected(m, true); }, false},
        {"other sameBoardIndex key", [](CInputSignal& o, const SSignalMask& m) { SSignalMask k = m; k.sameBoardIndex = 1; return o.SetLowLatency(k, true); }, false},
    };
    for (const SSetterRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh object for each row, since a value stored by one row would change what counts as
        // a change in the next.
        CInputSignal object;
        object.AddInputSignalInfo(TestSignal(0));
        EXPECT_EQ(row.call(object, TestSignalMask(0)), row.result);
    }
}

TEST(InputSignalSetters, DisconnectClearsResolutionAndST2110)
{
    CInputSignal object;
    SInputSignal signal = TestSignal(0);
    signal.status.st2110Status.bPTPOnline = true;
    signal.status.st2110Status.sfp[1].iVideoPort = 5000;
    signal.status.iColorDepth = 12;
    object.AddInputSignalInfo(signal);
    // Disconnecting clears the size and the ST 2110 status but keeps other state such as the
    // colour depth of 12. Connecting again does not restore the size; a new status has to supply
    // it.
    EXPECT_TRUE(object.SetSignalConnected(signal.mask, false));
    SCnntSignalStatus status = object.GetStatus(signal.mask);
    EXPECT_EQ(status.iWidth, 0);
    EXPECT_EQ(status.iHeight, 0);
    EXPECT_TRUE(status.st2110Status == SST2110Status());
    EXPECT_EQ(status.iColorDepth, 12);
    EXPECT_TRUE(object.SetSignalConnected(signal.mask, true));
    EXPECT_EQ(object.GetStatus(signal.mask).iWidth, 0);
}

TEST(InputSignalSetters, ProcessorWideValues)
{
    CInputSignal object;
    SGlobalHDRInfo hdr;
    // Half of 1e-6 away from the default gain, so this is still treated as equal. The flag set
    // next is what makes the second call a change.
    hdr.dPQGain += 5e-7;
    EXPECT_FALSE(object.SetGlobalHDRInfo(hdr));
    hdr.bPQAutoBrighten = true;
    EXPECT_TRUE(object.SetGlobalHDRInfo(hdr));
    EXPECT_TRUE(object.GetGlobalHDRInfo().bPQAutoBrighten);
    // The default is disconnected with rate 0, so this differs by 5e-7 in the rate alone and is
    // not stored as a change.
    SReferenceInStatus ref{false, 5e-7};
    EXPECT_FALSE(object.SetReferenceInStatus(ref));
    ref = SReferenceInStatus{true, 50.0};
    EXPECT_TRUE(object.SetReferenceInStatus(ref));
    SReferenceInStatus out;
    object.GetReferenceInStatus(out);
    EXPECT_TRUE(out.bConnected);
    EXPECT_DOUBLE_EQ(out.dFrameRate, 50.0);
}

TEST(InputSignalDefaults, SetDefaultResetsSettingsKeepsReport)
{
    CInputSignal object;
    // Three signals for three cases: wide gets a larger default EDID, dark has no size from which
    // a viewport could be made, and normal follows the plain path.
    SInputSignal wide = TestSignal(0, 45);
    SInputSignal dark = TestSignal(1);
    dark.status.iWidth = 0;
    dark.status.iHeight = 0;
    SInputSignal normal = TestSignal(2);
    normal.status.iWidth = 1280;
    normal.status.iHeight = 720;
    normal.status.iInterfaceType = 3;
    for (const SInputSignal& s : {wide, dark, normal}) {
        object.AddInputSignalInfo(s);
        CustomiseSettings(object, s.mask);
    }
    object.SetSignalLayerLayoutType(2);
    SGlobalHDRInfo hdr;
    hdr.eHDRFormat = 4;
    object.SetGlobalHDRInfo(hdr);
    object.SetDefault();

    // The default EDID depends on the signal: this one returns to 4096 x 2160, the normal one to
    // the general default of 1920 x 1080.
    EXPECT_EQ(object.GetEDID(wide.mask), (SSignalEDID{4096, 2160, 60.0, 0, 0}));
    EXPECT_EQ(object.GetEDID(normal.mask), SSignalEDID());
    // Without a reported size the customised viewport is kept. The normal signal gets a viewport
    // over its full reported size, 1280 x 720.
    EXPECT_EQ(object.GetViewportRt(dark.mask), (SDRect{10, 20, 300, 400}));
    EXPECT_EQ(object.GetViewportRt(normal.mask), (SDRect{0, 0, 1280, 720}));
    // The reset value is 3, which is not the 0 returned for an absent signal.
    EXPECT_EQ(object.GetViewportType(normal.mask), 3);
    EXPECT_EQ(object.GetColorAdjust(normal.mask), SColorAdjust());
    EXPECT_FALSE(object.GetLowLatency(normal.mask));
    EXPECT_EQ(object.GetStatus(normal.mask).iInterfaceType, 3);
    EXPECT_EQ(object.GetAccessCount(), 3);
    EXPECT_EQ(object.GetSignalLayerLayoutType(), 6);
    EXPECT_EQ(object.GetGlobalHDRInfo().eHDRFormat, 1);
}

TEST(InputSignalCopy, CopyAddsMissingAndTakesColourSpaceOnly)
{
    CInputSignal source;
    CInputSignal target;
    source.AddInputSignalInfo(TestSignal(0));
    source.AddInputSignalInfo(TestSignal(1));
    target.AddInputSignalInfo(TestSignal(0));
    SInputColorSpace space;
    space.enQuickSet = 3;
    source.SetColorSpace(TestSignalMask(0), space);
    source.SetBalance(TestSignalMask(0), SBalance{1, 1, 1});
    source.SetLowLatency(TestSignalMask(1), true);
    EXPECT_FALSE(source.CompareWithOther(&target));
    // Signal 0 exists on both sides and takes over the colour space alone, so its balance stays at
    // the default. Signal 1 is missing from the target and is added whole, including low latency.
    source.CopyToOther(&target);
    EXPECT_EQ(target.GetColorSpace(TestSignalMask(0)).enQuickSet, 3);
    EXPECT_EQ(target.GetBalance(TestSignalMask(0)), SBalance());
    EXPECT_TRUE(target.GetLowLatency(TestSignalMask(1)));
    // Copying does not guarantee equality: the balance of signal 0 still differs and has to be set
    // by hand before the comparison succeeds.
    EXPECT_FALSE(source.CompareWithOther(&target));
    target.SetBalance(TestSignalMask(0), SBalance{1, 1, 1});
    EXPECT_TRUE(source.CompareWithOther(&target));
    EXPECT_TRUE(source.GetDiffData(&target).empty());
    EXPECT_FALSE(source.CompareWithOther(nullptr));
    source.CopyToOther(nullptr);
}

// A change made to the other side and the step codes it should cause; an empty list means that the
// change differs but has no step.
struct SDiffRow {
    const char* name;
    std::function<void(CInputSignal&, const SSignalMask&)> change;
    std::vector<int32_t> codes;
};

TEST(InputSignalDiff, OneStepPerChangedGroup)
{
    const std::vector<SDiffRow> rows = {
        {"EDID", [](CInputSignal& o, const SSignalMask& m) { o.SetEDID(m, SSignalEDID{1920, 1080, 59.94, 2, 0}); }, {2}},
        {"format", [](CInputSignal& o, const SSignalMask& m) { o.SetColorFormat(m, SColorFormat{0, 1}); }, {3}},
        {"adjust", [](CInputSignal& o, const SSignalMask& m) { o.SetColorAdjust(m, SColorAdjust{100, 100, 1, 100}); }, {5}},
        {"highlight", [](CInputSignal& o, const SSignalMask& m) { SColorHighlight h; h.red = 99.6; o.SetColorHighlight(m, h); }, {6}},
        {"shadow", [](CInputSignal& o, const SSignalMask& m) { SColorShadow h; h.blue = 50.2; o.SetColorShadow(m, h); }, {7}},
        {"colour space", [](CInputSignal& o, const SSignalMask& m) { SInputColorSpace c; c.redTargetX = 0.64; o.SetColorSpace(m, c); }, {8}},
        {"balance", [](CInputSignal& o, const SSignalMask& m) { o.SetBalance(m, SBalance{8, 2, 3}); }, {9}},
        {"EDID and balance", [](CInputSignal& o, const SSignalMask& m) { o.SetBalance(m, SBalance{8, 2, 3}); o.SetEDID(m, SSignalEDID{1, 2, 3.0, 4, 5}); }, {2, 9}},
        {"low latency: no step", [](CInputSignal& o, const SSignalMask& m) { o.SetLowLatency(m, true); }, {}},
        {"viewport: no step", [](CInputSignal& o, const SSignalMask& m) { o.SetViewportRt(m, SDRect{1, 1, 1, 1}); }, {}},
        {"reported state: no step", [](CInputSignal& o, const SSignalMask& m) { o.SetSignalConnected(m, false); }, {}},
        {"signal only on the other side: no step", [](CInputSignal& o, const SSignalMask&) { o.AddInputSignalInfo(TestSignal(5)); }, {}},
    };
    // Both sides start equal and the change goes to the other one, so each code comes from that
    // row's change. In the combined row the balance is set before the EDID, yet the result is 2,
    // 9: steps follow a fixed order and not the order of the calls.
    for (const SDiffRow& row : rows) {
        SCOPED_TRACE(row.name);
        CInputSignal mine;
        CInputSignal other;
        mine.AddInputSignalInfo(TestSignal(0));
        other.AddInputSignalInfo(TestSignal(0));
        row.change(other, TestSignalMask(0));
        std::vector<int32_t> codes;
        for (const SStepInfo& step : mine.GetDiffData(&other))
            codes.push_back(step.item);
        EXPECT_EQ(codes, row.codes);
    }
}

TEST(InputSignalDiff, ValueRecordsCarryTheOtherValues)
{
    CInputSignal mine;
    CInputSignal other;
    mine.AddInputSignalInfo(TestSignal(0));
    other.AddInputSignalInfo(TestSignal(0));
    const SSignalMask mask = TestSignalMask(0);
    SColorHighlight highlight;
    highlight.red = 99.6;
    other.SetColorHighlight(mask, highlight);
    other.SetEDID(mask, SSignalEDID{3840, 2160, 59.94, 1, 2});
    SInputColorSpace space;
    space.redTargetX = 0.64;
    space.bHDMInfoframe = false;
    other.SetColorSpace(mask, space);
    // Has to outlive the pointers taken below, because Get returns the address of a record held in
    // the step.
    const std::vector<SStepInfo> steps = mine.GetDiffData(&other);
    ASSERT_EQ(steps.size(), 3u);

    const SSignalEDIDDiff* edid = steps[0].Get<SSignalEDIDDiff>();
    ASSERT_NE(edid, nullptr);
    EXPECT_EQ(std::vector<int32_t>(edid->signalKey, edid->signalKey + 5), (std::vector<int32_t>{1, 12, 0, 0, 2}));
    EXPECT_EQ(edid->width, 3840);
    // The rate is sent in hundredths: 59.94 becomes 5994.
    EXPECT_EQ(edid->frameRate, 5994);
    EXPECT_EQ(edid->selectIndex, 1);
    EXPECT_EQ(edid->bitDepth, 2);

    const SSignalRGBDiff* rgb = steps[1].Get<SSignalRGBDiff>();
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(steps[1].item, CInputSignal::Diff_Highlight);
    // Highlight values are not scaled and lose their fraction, so 99.6 becomes 99 and not 100.
    // Green was left alone and shows that the record carries the unchanged values too.
    EXPECT_EQ(rgb->red, 99);
    EXPECT_EQ(rgb->green, 100);

    const SDynaColorSpaceDiff* cs = steps[2].Get<SDynaColorSpaceDiff>();
    ASSERT_NE(cs, nullptr);
    // Colour space values are scaled by 10000: 0.64 becomes 6400. The untouched fields follow the
    // same rule, the default temperature of 6500 giving 65000000, which still fits into 32 bits.
    EXPECT_EQ(cs->redTargetX, 6400);
    EXPECT_EQ(cs->redTargetY, 2920);
    EXPECT_EQ(cs->colorTemperature, 65000000);
    EXPECT_EQ(cs->bHDMInfoframe, 0);
}

// Scaled numbers of the records stay inside the 32-bit range whatever the
// setting holds.
TEST(InputSignalDiff, ScaledValuesSaturate)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SRow {
        double value;
        int32_t scaled;
    };
    // Converting a double that does not fit into int32_t is undefined in C++, so values have to be
    // limited before the cast. Values too large end at the nearest limit, infinities included, and
    // NaN, which has no nearest limit, becomes 0.
    const SRow rows[] = {{1e12, kMax}, {-1e12, kMin}, {inf, kMax}, {-inf, kMin}, {nan, 0}};
    const SSignalMask mask = TestSignalMask(0);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.value);
        CInputSignal mine;
        CInputSignal other;
        mine.AddInputSignalInfo(TestSignal(0));
        other.AddInputSignalInfo(TestSignal(0));
        // The new width alone ensures an EDID step, whatever the comparison makes of the rate.
        other.SetEDID(mask, SSignalEDID{3840, 2160, row.value, 1, 2});
        SColorHighlight highlight;
        // Nothing else in the highlight differs, so in the NaN row the setter and the diff both
        // have to treat NaN as a change for this step to appear.
        highlight.red = row.value;
        other.SetColorHighlight(mask, highlight);
        SInputColorSpace space;
        space.enQuickSet = 2;  // a step also when the value compares as no change
        space.whiteTargetX = row.value;
        space.colorTemperature = row.value;
        other.SetColorSpace(mask, space);
        const std::vector<SStepInfo> steps = mine.GetDiffData(&other);
        ASSERT_EQ(steps.size(), 3u);
        ASSERT_NE(steps[0].Get<SSignalEDIDDiff>(), nullptr);
        EXPECT_EQ(steps[0].Get<SSignalEDIDDiff>()->frameRate, row.scaled);
        ASSERT_NE(steps[1].Get<SSignalRGBDiff>(), nullptr);
        EXPECT_EQ(steps[1].Get<SSignalRGBDiff>()->red, row.scaled);
        const SDynaColorSpaceDiff* cs = steps[2].Get<SDynaColorSpaceDiff>();
        ASSERT_NE(cs, nullptr);
        EXPECT_EQ(cs->whiteTargetX, row.scaled);
        EXPECT_EQ(cs->colorTemperature, row.scaled);
    }
}

}  // namespace
