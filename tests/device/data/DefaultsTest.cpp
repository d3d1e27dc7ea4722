// Defaults after construction and after SetDefault, one table per class.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/CNetwork.h"
#include "device/COSCM.h"
#include "device/COutputPort.h"
#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"
#include "device/CPresetsParam.h"
#include "device/CScaler.h"
#include "device/CTestPattern.h"
#include "device/CViewParam.h"

namespace {

// Pairs a label for failure messages with a predicate that is true while the field has its
// default. The same table is used both ways: every predicate must hold after construction and
// after SetDefault, and none may hold in between. The object comes as a non-const reference, so
// getters that are not const can be called as well.
template <typename T>
struct Check {
    const char* field;
    std::function<bool(T&)> holds;
};

// Uses EXPECT rather than ASSERT, so one run lists every entry that is off; the when text tells
// the two phases apart.
template <typename T>
void ExpectAll(T& obj, const std::vector<Check<T>>& table, const char* when)
{
    for (const auto& c : table)
        EXPECT_TRUE(c.holds(obj)) << c.field << " " << when;
}

// Every field moved off its default, so that SetDefault has each to reset.
template <typename T>
void ExpectNone(T& obj, const std::vector<Check<T>>& table)
{
    // A predicate that still holds here means no setter call moved that entry, and the later check
    // after SetDefault would pass without proving a reset. An entry that joins several fields with
    // && fails as soon as one of them moves.
    for (const auto& c : table)
        EXPECT_FALSE(c.holds(obj)) << c.field << " still at its default after its setter";
}

// Low latency has no entry, because SetDefault keeps it and the test checks it apart. A new entry
// needs a matching setter call in the test, or ExpectNone fails.
const std::vector<Check<CNetwork>> kNetworkDefaults = {
    {"bit depth", [](CNetwork& n) { return n.GetVideoNetworkBitDepth() == 1; }},
    {"delay", [](CNetwork& n) { return n.GetAdditionalVideoDelay() == 0; }},
    {"genlock",
     [](CNetwork& n) {
         // Slot, board and source numbers start at 0, but the signal type starts at -1, so a
         // zero-filled struct would not match.
         auto g = n.GetGenlockSource();
         return g.source == 0 && g.signal.slotNum == 0 && g.signal.boardType == 0 && g.signal.sameBoardIndex == 0 &&
                g.signal.sourceIndex == 0 && g.signal.eSignalType == -1 && g.frameRate == 60.0;
     }},
    {"frame multiple", [](CNetwork& n) { return n.GetGenLockFrameMulti() == 1; }},
    {"phase offset",
     [](CNetwork& n) {
         auto p = n.GetPhaseOffset();
         return p.offset == 0 && p.angleDegree == 0 && p.fractionPercent == 0 && p.absoluteRows == 0 &&
                p.absolutePixels == 0;
     }},
    {"frame-rate multiplication",
     [](CNetwork& n) {
         auto f = n.GetFramerateMultiplication();
         return f.FramerateMultiMode == 0 && f.FrequencyMultiplication == 1 && f.FramerateMultiplication == 2;
     }},
    {"frame multiplexing",
     [](CNetwork& n) {
         // One item off its default is enough to fail the entry. The test gives items[9] an alpha
         // of 1 where 255 is expected, so the loop has to reach that item.
         for (const auto& e : n.GetFrameMultiplexing().items) {
             if (e.eFrameType || e.iOffsetX || e.iOffsetY || !(e.color == SColor{0, 0, 0, 255}))
                 return false;
         }
         return true;
     }},
    {"pictures",
     [](CNetwork& n) {
         auto md5 = n.GetFrameImageMd5();
         // The test stores a picture of length 3 in slot 4, which makes this loop return false at
         // i = 4 at the latest.
         for (int i = 0; i < 10; ++i) {
             if (n.GetFrameImageLength(i) != 0 || !n.GetFrameImageBuff(i).empty() || !md5[i].empty())
                 return false;
         }
         return md5.size() == 10;
     }},
    {"shutter sync",
     [](CNetwork& n) {
         auto s = n.GetShuttersync();
         return s.eMode == 0 && s.eShutterPos == 0 && s.bPrioritiseRefreshRate && s.dShutterSpeed == 120.0 &&
                s.dShutterAngle == 180.0 && s.bCameraFrameRateMatchGenlock && s.dCameraFrameRateCustom == 60.0 &&
                s.SensorType == 0 && s.ReadoutTime == 0;
     }},
    {"virtual pixels",
     [](CNetwork& n) {
         auto v = n.GetVirtualPixels();
         return v.eMode == 0 && v.eRouting == 0 && v.eRow == 0 && v.eCol == 0;
     }},
    {"3D",
     [](CNetwork& n) {
         auto d = n.Get3DInfo();
         // The four priorities are a permutation of 0 to 3, in the order 1, 3, 0, 2, so none of
         // them equals its own index. Single and Double hold separate delays with different
         // defaults.
         return d.eType == 0 && d.Single.Inputs.empty() && d.Single.bLeftPriority && d.Single.iMsDelay == 7 &&
                d.Single.iUsDelay == 3 && d.Single.iNsDelay == 0 && d.Double.RightEye1.eSignalType == -1 &&
                d.Double.LeftEye2.eSignalType == -1 && d.Double.RightEye2.eSignalType == -1 &&
                d.Double.EyePriority.P0 == 1 && d.Double.EyePriority.P1 == 3 && d.Double.EyePriority.P2 == 0 &&
                d.Double.EyePriority.P3 == 2 && d.Double.iMsDelay == 3 && d.Double.iUsDelay == 884 &&
                d.Double.iNsDelay == 0;
     }},
};

TEST(DefaultsTest, Network)
{
    CNetwork n;
    ExpectAll(n, kNetworkDefaults, "after construction");
    EXPECT_FALSE(n.GetLowLatency());
    n.SetVideoNetworkBitDepth(ENetworkBitDepth_12Bit);
    n.SetAdditionalVideoDelay(5);
    SGenlockSource g;
    g.source = 3;
    n.SetGenlockSource(g);
    n.SetGenLockFrameMulti(4);
    n.SetPhaseOffset(SPhaseOffset{1, 2.0, 3.0, 4, 5});
    n.SetFramerateMultiplication(SFrameMultiInfo{1, 2, 3});
    SFrameMultiplexing fm;
    fm.items[9].color.alpha = 1;
    n.SetFrameMultiplexing(fm);
    // The length is passed apart from the bytes; 3 covers the characters without the terminating
    // zero.
    n.SetFrameMultiplexingImage(4, "abc", 3);
    SShuttersync s;
    s.dShutterAngle = 90;
    n.SetShuttersync(s);
    n.SetVirtualPixels(SVirtualPixels{1, 1, 1, 1});
    S3DInfo d;
    d.Single.Inputs.resize(2);
    d.eType = 1;
    n.Set3DInfo(d);
    // Set to the opposite of its starting value, so the last check can tell a kept value from one
    // reset to false.
    n.SetLowLatency(true);
    // Must stand after the last setter and before SetDefault, so that the reset has to act on
    // every entry of the table.
    ExpectNone(n, kNetworkDefaults);
    n.SetDefault();
    ExpectAll(n, kNetworkDefaults, "after SetDefault");
    EXPECT_TRUE(n.GetLowLatency());  // low latency keeps its value
}

// The scaler starts switched on, so the test has to switch it off to move the first entry. Both
// rectangles share the same default.
const std::vector<Check<CScaler>> kScalerDefaults = {
    {"on", [](CScaler& s) { return s.GetScalerOnOff(); }},
    {"viewport", [](CScaler& s) { return s.GetViewportRect() == SDRect{0, 0, 1920, 1080}; }},
    {"zoom mode", [](CScaler& s) { return s.GetViewportScalerMode() == 0; }},
    {"aspect ratio", [](CScaler& s) { return s.GetActiveAreaAspectRatio() == 0; }},
    {"active area", [](CScaler& s) { return s.GetActiveAreaRect() == SDRect{0, 0, 1920, 1080}; }},
};

TEST(DefaultsTest, Scaler)
{
    CScaler s;
    ExpectAll(s, kScalerDefaults, "after construction");
    s.SetScalerOnOff(false);
    s.SetViewportRect(SDRect{1, 2, 3, 4});
    s.SetViewportScalerMode(2);
    s.SetActiveAreaAspectRatio(3);
    s.SetActiveAreaRect(SDRect{5, 6, 7, 8});
    ExpectNone(s, kScalerDefaults);
    s.SetDefault();
    ExpectAll(s, kScalerDefaults, "after SetDefault");
}

// The on/off switch, the pattern type and the colour's alpha have no entry, because their values
// after SetDefault depend on its argument or on what was set before; the test checks them one by
// one.
const std::vector<Check<CTestPattern>> kTestPatternDefaults = {
    {"picture info",
     [](CTestPattern& t) {
         auto p = t.GetPictureInfo();
         return p.iPictureFormat == 0 && !p.bPictureRestriction;
     }},
    {"adjustment",
     [](CTestPattern& t) {
         auto a = t.GetTestAdjustment();
         return a.iSpeed == 50 && a.iSpacing == 8 && a.iGradientStretch == 1;
     }},
    {"colour rgb",
     [](CTestPattern& t) {
         auto c = t.GetCustomColor();
         return c.red == 512 && c.green == 512 && c.blue == 512;
     }},
    {"picture",
     [](CTestPattern& t) {
         // No picture means a null pointer, not a pointer to an empty buffer, together with length
         // 0 and an empty digest.
         return t.GetTestPatternPicture() == nullptr && t.GetTestPatternPictureLength() == 0 &&
                t.GetTestPatternPictureMd5().empty() && t.GetCustomPicture().empty();
     }},
};

TEST(DefaultsTest, TestPattern)
{
    CTestPattern t;
    ExpectAll(t, kTestPatternDefaults, "after construction");
    EXPECT_FALSE(t.GetTestPatternOnOff());
    EXPECT_EQ(t.GetTestPatternType(), 7);
    EXPECT_EQ(t.GetCustomColor().alpha, 255);

    // One row of inputs and results: the argument to SetDefault and the type set beforehand, then
    // the switch and type wanted afterwards. The switch is on before each reset.
    struct Case {
        bool resetOnOff;
        EPatternType typeBefore;
        bool onAfter;
        EPatternType typeAfter;
    };
    // With false the switch stays on, and type 5 survives while 21 falls back to 7; with true the
    // switch goes off and both types become 7.
    for (const Case& c : {Case{false, 5, true, 5}, Case{false, 21, true, 7}, Case{true, 5, false, 7},
                          Case{true, 21, false, 7}}) {
        // The object is shared by all rows and the previous reset cleared its fields, so the
        // setters run again each time; without them ExpectNone would fail from the second row on.
        t.SetTestPatternOnOff(true);
        t.SetTestPatternType(c.typeBefore);
        t.SetPictureInfo(SPictureInfo{3, true});
        t.SetTestAdjustment(STestAdjustment{1, 2, 3});
        t.SetCustomColor(SColor{1, 2, 3, 100});
        t.SetTestPatternPicture("abc", 3);
        ExpectNone(t, kTestPatternDefaults);
        t.SetDefault(c.resetOnOff);
        ExpectAll(t, kTestPatternDefaults, "after SetDefault");
        EXPECT_EQ(t.GetTestPatternOnOff(), c.onAfter);
        EXPECT_EQ(t.GetTestPatternType(), c.typeAfter);
        EXPECT_EQ(t.GetCustomColor().alpha, 100);  // alpha keeps its value
    }
}

// The booleans differ in their defaults: canvas editing starts true, HDR and the group name false.
// The test has to set each to its opposite, or ExpectNone fails.
const std::vector<Check<CViewParam>> kViewDefaults = {
    {"canvas", [](CViewParam& v) { return v.GetCanvasSize() == SSize{8192, 2160}; }},
    {"select item", [](CViewParam& v) { return v.GetCanvasSelectItem() == 0; }},
    {"background",
     [](CViewParam& v) {
         auto b = v.GetBackgroundInfo();
         return !b.bShow && !b.bExistFile && b.strText.empty() && b.dZoomRatio == 1.0 && b.offsetX == 0 &&
                b.offsetY == 0;
     }},
    {"picture",
     [](CViewParam& v) {
         return v.GetBackgroundPictrue() == nullptr && v.GetBackgroundPicLength() == 0 &&
                v.GetBackgroundMd5().empty();
     }},
    {"grid",
     [](CViewParam& v) {
         auto g = v.GetGridInfo();
         return g.drawColorR == 0 && g.drawColorG == 0 && g.drawColorB == 0 && g.drawColorA == 255 &&
                g.iSpacing == 64;
     }},
    {"hdr", [](CViewParam& v) { return !v.GetHDREnable(); }},
    {"canvas edit", [](CViewParam& v) { return v.GetCanvasEditEnable(); }},
    {"group name", [](CViewParam& v) { return !v.GetShowGroupName(); }},
    {"scaling", [](CViewParam& v) { return v.GetViewScaling() == 0.5; }},
    {"start", [](CViewParam& v) { return v.GetViewStartPos() == SPoint{0, 0}; }},
};

TEST(DefaultsTest, ViewParam)
{
    CViewParam v;
    ExpectAll(v, kViewDefaults, "after construction");
    v.SetCanvasSize(SSize{1, 2});
    v.SetCanvasSelectItem(3);
    SBackgroundData b;
    b.bShow = true;
    b.strText = "x";
    v.SetBackgroundInfo(b);
    v.SetBackgroundPicInfo("abc", 3);
    v.SetGridInfo(SGridData{1, 2, 3, 4, 5});
    v.SetHDREnable(true);
    v.SetCanvasEditEnable(false);
    v.SetShowGroupName(true);
    v.SetViewScaling(2.0);
    v.SetViewStartPos(SPoint{4, 5});
    ExpectNone(v, kViewDefaults);
    v.SetDefault();
    ExpectAll(v, kViewDefaults, "after SetDefault");
}

// The three settings go back to their defaults, while a seam area added beforehand must still be
// there after SetDefault.
TEST(DefaultsTest, OSCMSettingsResetAndSeamsStay)
{
    COSCM o;
    EXPECT_FALSE(o.IsEnterOSCM());
    EXPECT_EQ(o.GetGlobalCalibration(), 0);
    EXPECT_EQ(o.GetScreenShowMode(), 0);
    o.SetEnterOSCM(true);
    o.SetGlobalCalibration(5);
    o.SetScreenShowMode(2);
    SSeamData area;
    area.mask.width = 2;
    area.mask.height = 2;
    // One value for each cell of the 2 by 2 mask, so 4 in all.
    area.vecData.assign(4, 1.0);
    o.AddSeamArea(area);
    o.SetDefault();
    EXPECT_FALSE(o.IsEnterOSCM());
    EXPECT_EQ(o.GetGlobalCalibration(), 0);
    EXPECT_EQ(o.GetScreenShowMode(), 0);
    std::map<SSeamMask, SSeamData> seams;
    // The map is keyed by the seam's mask, so the one area added gives one entry.
    o.GetAllSeam(seams);
    EXPECT_EQ(seams.size(), 1u);
}

TEST(DefaultsTest, PresetSlots)
{
    CPresetsParam p;
    // Runs before and after the changes on the same object, captured by reference. The flags are
    // joined with ||, so a single flag left set fails its slot, and the index in the message names
    // that slot.
    auto check = [&](const char* when) {
        EXPECT_EQ(p.GetPresetCount(), 128) << when;
        for (int i = 0; i < 128; ++i) {
            auto c = p.GetPresetConfig(i);
            EXPECT_FALSE(c.bValid || c.bColorMask || c.bPositionMask || c.bVideoMask || c.bDynamicColorMask)
                << i << when;
            EXPECT_TRUE(c.data == nullptr && c.length == 0 && c.sName.empty()) << i << when;
        }
    };
    check("after construction");
    SPresetConfig c;
    c.bValid = true;
    c.sName = "a";
    // c keeps its own reference to this string until the test ends, so the null check after the
    // reset is about the slot's pointer and not about the string being freed.
    c.data = std::make_shared<const std::string>("xml");
    c.length = 3;
    // First and last slot are filled, so a reset that starts late or stops early leaves one of
    // them set.
    p.SetPresetConfig(0, c);
    p.SetPresetConfig(127, c);
    p.SetDefault();
    check("after SetDefault");
}

TEST(DefaultsTest, ProcessorIdentity)
{
    CPrcBasicData b;
    EXPECT_EQ(b.GetProcessorType(), 0xFF00);
    EXPECT_EQ(b.GetProcessorMACAddr(), "");
    EXPECT_EQ(b.GetFirmwareCount(), 0);
    EXPECT_EQ(b.GetPreEchoViewAddress(), "");
    EXPECT_EQ(b.GetProcessorVsyncFrameRate(), 60.0);
    auto hw = b.GetProcessorHardware();
    EXPECT_EQ(hw.uiWorkTime, 0u);
    EXPECT_EQ(hw.uiStatus, 0u);
    auto canvas = b.GetCanvasSupportInfo();
    EXPECT_EQ(canvas.iMaxWidth, 16384);
    EXPECT_EQ(canvas.iMaxHeight, 16384);
    // 33554432 is 16384 times 2048, far below 16384 times 16384, so the maximum width and height
    // do not fit this pixel count together.
    EXPECT_EQ(canvas.iMaxPixelCount, 33554432);
    EXPECT_TRUE(canvas.vecSupportList.empty());
    auto s = b.GetSupportInfos();
    EXPECT_EQ(s.iMaxSignalLayerCount, 4);
    EXPECT_EQ(s.iMaxPresetCount, 128);
    EXPECT_EQ(s.iMaxExtraDelayCount, 0);
    // The support flags are split by expected default. A flag added to the struct goes unchecked
    // until it is put in one of these two arrays.
    const bool on[] = {s.bHDR, s.b10Bit, s.b12Bit, s.bOSCM, s.bGenlock, s.bColorMagic, s.bColorCurves, s.b3DLUT,
                       s.bColorReplace, s.bShutterSync, s.bLowLatency, s.bPhaseOffset, s.bGamma, s.bScaler};
    const bool off[] = {s.bPreview, s.bEcho,    s.bHistogram, s.bVector, s.bGrabImage, s.bImportImage,
                        s.bVideoBackup, s.bExtraDelay, s.bBlankNotLoad, s.bOSD, s.bFan, s.b3D};
    for (bool v : on)
        EXPECT_TRUE(v);
    for (bool v : off)
        EXPECT_FALSE(v);
}

// Looks at the state straight after construction; no setter or reset is called, so the values come
// from the constructor alone.
TEST(DefaultsTest, ProcessorStatus)
{
    CPrcStatusData s;
    EXPECT_EQ(s.GetProcessorName(), "Simulator");
    EXPECT_TRUE(s.GetCurrentProjectID().isEmpty());
    EXPECT_EQ(s.GetLogInfo().uiMaxDuration, 2u);
    EXPECT_EQ(s.GetLogInfo().uiMaxSize, 30u);
    // A signal type of -1 and a rate of 60.0 are also what the CNetwork table expects of its
    // genlock source.
    auto g = s.GetCurGenlockSource();
    EXPECT_EQ(g.signal.eSignalType, -1);
    EXPECT_EQ(g.frameRate, 60.0);
    EXPECT_FALSE(s.IsExistOtherSoftwareConnect());
    EXPECT_FALSE(s.GetCabinetBackLed());
    EXPECT_FALSE(s.GetOnlyRearIndicator());
    EXPECT_EQ(s.GetLastUpgradeError(), 0u);
    EXPECT_FALSE(s.GetPrcImportingFile());
    EXPECT_EQ(s.GetPrcImportingProgress(), 0);
    EXPECT_FALSE(s.GetPrcImportingFinished());
    EXPECT_FALSE(s.GetPrcImportCancelEnable());
    EXPECT_FALSE(s.GetPrcImportNeedAskInfo());
}

// Moves both the fields that SetDefault resets and those it must leave, then reads the port back
// by its mask.
TEST(DefaultsTest, OutputPortSetDefaultTouchesOnlyBanBackupAndColour)
{
    COutputPort ports;
    SOutputPort p;
    p.mask = SOutputMask{1, 2, 0, 0};
    p.ePortType = 4;
    p.bConnected = true;
    p.bBanOutput = true;
    p.bBackup = true;
    p.primaryMask = SOutputMask{1, 2, 1, 1};
    p.dSpeed = 2.5;
    p.color = SColor{1, 1, 1, 1};
    std::vector<SOutputPort> list{p};
    ports.SetOutputPortInfos(list);
    ports.SetDefault();
    SOutputPort out;
    // Stops the test when the mask is not found, as the checks below would then say nothing about
    // the reset.
    ASSERT_TRUE(ports.GetOutputPortInfo(p.mask, out));
    EXPECT_FALSE(out.bBanOutput);
    EXPECT_FALSE(out.bBackup);
    // The parentheses are needed, because the macro would otherwise split the braced list at its
    // commas.
    EXPECT_EQ(out.color, (SColor{193, 203, 206, 255}));
    EXPECT_EQ(out.ePortType, 4);
    EXPECT_TRUE(out.bConnected);
    EXPECT_EQ(out.dSpeed, 2.5);
    // The primary mask stays although the backup flag beside it has been cleared.
    EXPECT_EQ(out.primaryMask, p.primaryMask);
}

}  // namespace
