/*
 * Tests how the precise colour settings of the output group in use become a target gamut, an EOTF
 * code and the screen gamuts before and after calibration. A test copies the settings, changes
 * some modes, writes them back and then calls the calculation, which reads the group through the
 * static helper. Video primaries come from a standard table, custom values or the source's info
 * frame, and are then optionally pulled into the screen's or a custom triangle. Outputs are preset
 * to marker values to tell a written zero from an output left alone, and Python decides whether
 * points lie inside a triangle.
 */
#include <cstring>

#include "ColourFixture.h"
#include "hardware/PreciseColorManagement.h"

namespace precise_color_management_test {

using namespace colour_test;

namespace {

// 9 can't occur as a chromaticity, so a field the call leaves alone is easy to recognise.
const tagSSenderTargetCordinate kSentinel = {9, 9, 9, 9, 9, 9, 9, 9};

// Turns a target gamut into a measured screen by adding luminances. White gets the sum of the
// three, for example 213 + 715 + 72 = 1000.
tagSOGScreenCustomLxy lxyOf(const tagSSenderTargetCordinate& t, float rl, float gl, float bl)
{
    tagSOGScreenCustomLxy l;
    l.redL = rl;
    l.redX = t.redX;
    l.redY = t.redY;
    l.greenL = gl;
    l.greenX = t.greenX;
    l.greenY = t.greenY;
    l.blueL = bl;
    l.blueX = t.blueX;
    l.blueY = t.blueY;
    l.whiteL = rl + gl + bl;
    l.whiteX = t.whiteX;
    l.whiteY = t.whiteY;
    return l;
}

// python3 even-odd test: each point (x, y pairs) inside the triangle.
std::string insideCheck(const std::vector<float>& triangle, const std::vector<float>& points)
{
    // Counts the edges crossed by a ray from the point towards larger x; an odd number means
    // inside. For i = 0 the index i-1 is -1, Python's last element, which closes the triangle. A
    // point exactly on an edge may fall either way.
    const char* program =
        "import sys\n"
        "t=[float(v) for v in sys.argv[1].split(\",\")]\n"
        "p=[float(v) for v in sys.argv[2].split(\",\")]\n"
        "tri=[(t[0],t[1]),(t[2],t[3]),(t[4],t[5])]\n"
        "def inside(x,y):\n"
        "  c=False\n"
        "  for i in range(3):\n"
        "    (xi,yi),(xj,yj)=tri[i],tri[i-1]\n"
        "    if (yi>y)!=(yj>y) and x<(xj-xi)*(y-yi)/(yj-yi)+xi: c=not c\n"
        "  return c\n"
        "print(\"\".join(\"1\" if inside(p[k],p[k+1]) else \"0\" for k in range(0,len(p),2)))\n";
    // Prints one digit per point, in the order given. The line break that print adds is part of
    // the expected strings.
    return runPython(program, {floatsArg(triangle.data(), 6), floatsArg(points.data(), static_cast<int>(points.size()))});
}

using PreciseOutputGroupColour = ColourGroupFixture;

TEST_F(PreciseOutputGroupColour, NoConversionForModeZeroAndUnknownModes)
{
    // Mode 6 with HDR enabled gives code 3, so the EOTF check below can tell a real result from a
    // zeroed output.
    group->SetOGHDRMode(6);
    // None of these is a table mode, 1 to 10, or the custom mode 15.
    for (uint8_t mode : {0, 11, 12, 14, 16, 200, 255}) {
        tagSOGPreciseColorManagement p = pcm();
        p.outputColorSpace = mode;
        p.targetColorSpace = 1;
        setPcm(p);
        tagSSenderTargetCordinate target = kSentinel;
        uint8_t eotf = 0xAA, code = 0xAA;
        // The unary plus promotes the byte to int, so a failure message shows a number and not a
        // character.
        EXPECT_FALSE(CPreciseColorManagement().confirmTargetCordinateAndGamma(1, &target, &eotf, &code)) << +mode;
        // The target is cleared, not left alone, even though the call returns false. This differs
        // from a missing group or source, where nothing is written.
        EXPECT_TRUE(sameTarget(target, tagSSenderTargetCordinate{})) << +mode;
        EXPECT_EQ(code, 0) << +mode;
        EXPECT_EQ(eotf, 3) << +mode;  // still from the HDR state
    }
    // An unknown mode is logged, while 0 is the regular setting for no conversion and stays
    // silent.
    EXPECT_EQ(log.count("output mode 11 is not known"), 1u);
    EXPECT_EQ(log.count("output mode 0 is not known"), 0u);
}

TEST_F(PreciseOutputGroupColour, StandardAndCustomOutputModes)
{
    CPreciseColorManagement pcmCalc;
    // Modes 1 to 10 are used directly as codes of the standard table.
    for (uint8_t mode = 1; mode <= 10; ++mode) {
        tagSOGPreciseColorManagement p = pcm();
        p.outputColorSpace = mode;
        setPcm(p);
        tagSSenderTargetCordinate target = kSentinel;
        uint8_t eotf = 0, code = 0xAA;
        EXPECT_TRUE(pcmCalc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code)) << +mode;
        EXPECT_TRUE(sameTarget(target, pcmCalc.StdColorSpace(mode))) << +mode;
        // The code output is filled only on the info frame path; a mode chosen by hand leaves 0
        // there, as the preset 0xAA proves.
        EXPECT_EQ(code, 0);
    }
    EXPECT_FLOAT_EQ(pcmCalc.StdColorSpace(7).greenY, 0.797f);
    EXPECT_FLOAT_EQ(pcmCalc.StdColorSpace(10).whiteX, 0.3216f);

    tagSOGPreciseColorManagement p = pcm();
    // Mode 15 skips the table and takes the eight custom coordinates as they stand.
    p.outputColorSpace = 15;
    p.customOutputColorSpace = {0.6f, 0.3f, 0.25f, 0.65f, 0.16f, 0.07f, 0.31f, 0.33f};
    setPcm(p);
    tagSSenderTargetCordinate target;
    uint8_t eotf = 0, code = 0;
    EXPECT_TRUE(pcmCalc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code));
    EXPECT_TRUE(sameTarget(target, tagSSenderTargetCordinate{0.6f, 0.3f, 0.25f, 0.65f, 0.16f, 0.07f, 0.31f, 0.33f}));
}

TEST_F(PreciseOutputGroupColour, EotfRangeFromHdrEnableAndMode)
{
    struct Row {
        uint8_t enable, mode, eotf;
    };
    // Without HDR the code is 0 for any mode. With it, modes 2 to 4 give 2, modes 5 to 7 give 3
    // and the rest give 0. An enable value of 2 counts as on.
    const Row rows[] = {{0, 6, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2},
                        {1, 5, 3}, {1, 6, 3}, {1, 7, 3}, {1, 8, 0}, {1, 255, 0}, {2, 3, 2}};
    tagSOGPreciseColorManagement p = pcm();
    p.outputColorSpace = 1;
    setPcm(p);
    for (const Row& r : rows) {
        group->SetOGHDRMode(r.mode);
        tagSSenderTargetCordinate target;
        uint8_t eotf = 0xAA, code = 0;
        // The return value isn't checked because only the EOTF code matters here.
        CPreciseColorManagement().confirmTargetCordinateAndGamma(r.enable, &target, &eotf, &code);
        EXPECT_EQ(eotf, r.eotf) << +r.enable << " " << +r.mode;
        // The static function has to agree with the full calculation, so callers may use either.
        EXPECT_EQ(CPreciseColorManagement::eotfRangeCode(r.enable, r.mode), r.eotf);
    }
}

TEST_F(PreciseOutputGroupColour, InfoFrameColourSpaceMap)
{
    struct Row {
        uint8_t hdr, code;
    };
    // Five codes of the source have their own table entry, for example 2 leads to 5 and 6 to 9.
    // All the others tried, 0 and 255 included, fall back to 7, which is BT.2020.
    const Row rows[] = {{2, 5}, {3, 6}, {5, 2}, {6, 9}, {7, 8}, {0, 7}, {1, 7}, {4, 7}, {8, 7}, {9, 7}, {255, 7}};
    tagSOGPreciseColorManagement p = pcm();
    p.outputColorSpaceRcvInfoFrame = 1;
    p.outputColorSpace = 0;  // not read with the info frame
    setPcm(p);
    CPreciseColorManagement calc;
    for (const Row& r : rows) {
        setHdrColorSpace(r.hdr);
        tagSSenderTargetCordinate target = kSentinel;
        uint8_t eotf = 0, code = 0;
        // Succeeds although outputColorSpace is 0, which would mean no conversion without the info
        // frame.
        EXPECT_TRUE(calc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code)) << +r.hdr;
        EXPECT_EQ(code, r.code) << +r.hdr;
        // The code is at the same time the index of the table entry that was used.
        EXPECT_TRUE(sameTarget(target, calc.StdColorSpace(r.code))) << +r.hdr;
        EXPECT_EQ(log.count("isRcvInFoFrame = TRUE,HDRColorSpace = " + std::to_string(r.hdr)), 1u) << +r.hdr;
    }
}

TEST_F(PreciseOutputGroupColour, MissingGroupLayerOrSourceWritesNothing)
{
    tagSOGPreciseColorManagement p = pcm();
    // The info frame path needs a video source, so each broken link between group, layer, board
    // and port matters.
    p.outputColorSpaceRcvInfoFrame = 1;
    setPcm(p);
    // Gives EOTF code 3 if the calculation got that far, so an untouched 0xAA shows that it
    // stopped before writing anything.
    group->SetOGHDRMode(6);
    // The three outputs start at different markers, and none of them may change when the call
    // fails.
    auto expectUntouched = [](const char* what) {
        tagSSenderTargetCordinate target = kSentinel;
        uint8_t eotf = 0xAA, code = 0xBB;
        EXPECT_FALSE(CPreciseColorManagement().confirmTargetCordinateAndGamma(1, &target, &eotf, &code)) << what;
        EXPECT_TRUE(sameTarget(target, kSentinel)) << what;
        EXPECT_EQ(eotf, 0xAA) << what;
        EXPECT_EQ(code, 0xBB) << what;
    };
    // The board only has the port with index 2.
    setLayer0(kSlot, kBoardType, 7);  // no such port
    expectUntouched("no port");
    setLayer0(kSlot + 1, kBoardType, kPortIdx);  // no such board
    expectUntouched("no board");
    // From here on the layer itself is missing, and further down the whole group.
    group->ClearLayerInfoVector();
    expectUntouched("no layer 0");
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 200;
    expectUntouched("no group");
    // The static helper keeps the index beyond this test, so it has to go back to the existing
    // group.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
}

TEST_F(PreciseOutputGroupColour, ScreenTargetMovesBT2020IntoBT709Screen)
{
    CPreciseColorManagement calc;
    const tagSSenderTargetCordinate bt709 = calc.StdColorSpace(1);
    tagSOGPreciseColorManagement p = pcm();
    // BT.2020 video on a BT.709 screen: each video primary lies outside the screen's triangle, so
    // all three have to move.
    p.outputColorSpace = 7;
    p.targetColorSpace = 1;
    p.afterCaliScreenCustomLxy = lxyOf(bt709, 213, 715, 72);
    setPcm(p);
    tagSSenderTargetCordinate target;
    uint8_t eotf = 0, code = 0;
    ASSERT_TRUE(calc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code));
    const std::vector<float> screenTri = {bt709.redX, bt709.redY, bt709.greenX, bt709.greenY, bt709.blueX, bt709.blueY};
    // All three moved primaries must lie inside the screen's triangle, which gives one 1 for each.
    EXPECT_EQ(insideCheck(screenTri, {target.redX, target.redY, target.greenX, target.greenY, target.blueX,
                                      target.blueY}),
              "111\n");
    // The white lies inside the moved primaries.
    EXPECT_EQ(insideCheck({target.redX, target.redY, target.greenX, target.greenY, target.blueX, target.blueY},
                          {target.whiteX, target.whiteY}),
              "1\n");
    // Each moved primary lies close to the screen's edge, not at its centre.
    EXPECT_NEAR(target.redX, 0.64f, 0.01f);
    // Green comes down from 0.797 to about the 0.60 of the screen's own green; a point pulled in
    // too far would fail.
    EXPECT_NEAR(target.greenY, 0.60f, 0.02f);
    EXPECT_EQ(log.count("confirmTargetCordinateAndGammaNew target mode=1"), 1u);
    // Shows that target mode 1 took the screen path and not the custom one, which logs a different
    // text.
    EXPECT_EQ(log.count("approximateEffectColorSpaceToScreen"), 1u);
}

TEST_F(PreciseOutputGroupColour, PrimariesAlreadyInsideStay)
{
    CPreciseColorManagement calc;
    struct Row {
        uint8_t video;  // standard-table code
        bool redSame, greenSame, blueSame;
    };
    // Screen BT.709: BT.709 video stays whole; Adobe RGB keeps red and blue
    // (on the screen's vertices) and moves its green.
    const Row rows[] = {{1, true, true, true}, {2, true, false, true}};
    for (const Row& r : rows) {
        tagSOGPreciseColorManagement p = pcm();
        p.outputColorSpace = r.video;
        p.targetColorSpace = 1;
        p.afterCaliScreenCustomLxy = lxyOf(calc.StdColorSpace(1), 213, 715, 72);
        setPcm(p);
        tagSSenderTargetCordinate target;
        uint8_t eotf = 0, code = 0;
        ASSERT_TRUE(calc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code));
        const tagSSenderTargetCordinate& v = calc.StdColorSpace(r.video);
        // Compared without tolerance: a primary that needs no move must be passed on as it is, not
        // recomputed with a small rounding error.
        EXPECT_EQ(target.redX == v.redX && target.redY == v.redY, r.redSame) << +r.video;
        EXPECT_EQ(target.greenX == v.greenX && target.greenY == v.greenY, r.greenSame) << +r.video;
        EXPECT_EQ(target.blueX == v.blueX && target.blueY == v.blueY, r.blueSame) << +r.video;
        // When no primary moves, the white must be unchanged too, so the whole record is compared.
        if (r.redSame && r.greenSame && r.blueSame) {
            EXPECT_TRUE(sameTarget(target, v));
        }
    }
}

TEST_F(PreciseOutputGroupColour, CustomTargetUsesTheCustomTriangle)
{
    CPreciseColorManagement calc;
    tagSOGPreciseColorManagement p = pcm();
    p.outputColorSpace = 7;
    p.targetColorSpace = 2;
    // A P3 triangle taken from the group's settings; the screen's Lxy is not filled in here, as
    // target mode 2 doesn't rely on it.
    p.customTargetColorSpace = {0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.3127f, 0.329f};
    setPcm(p);
    tagSSenderTargetCordinate target;
    uint8_t eotf = 0, code = 0;
    ASSERT_TRUE(calc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code));
    // Here the custom triangle is the outer one and the moved primaries are the points to be found
    // inside it.
    EXPECT_EQ(insideCheck({0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f},
                          {target.redX, target.redY, target.greenX, target.greenY, target.blueX, target.blueY}),
              "111\n");
    EXPECT_EQ(log.count("approximateEffectColorSpaceToCustom"), 1u);

    // Any other target mode takes the video colour space.
    p.targetColorSpace = 0;
    setPcm(p);
    ASSERT_TRUE(calc.confirmTargetCordinateAndGamma(0, &target, &eotf, &code));
    // With target mode 0 the BT.2020 primaries come back exactly, without any fitting.
    EXPECT_TRUE(sameTarget(target, calc.StdColorSpace(7)));
}

// A cabinet in use can override the screen gamut of every mode. All cabinets are therefore deleted
// before each test, in case earlier tests left some, and again afterwards so that none remains.
struct ScreenFixture : ColourGroupFixture {
    void SetUp() override
    {
        ColourGroupFixture::SetUp();
        device()->DeleteAllCabinet(false);
    }
    void TearDown() override { device()->DeleteAllCabinet(false); }
};

TEST_F(ScreenFixture, ScreenGamutByAfterCalibrationMode)
{
    CPreciseColorManagement calc;
    // Twelve different values, so that even a partial write or swapped fields would be noticed.
    const tagSSenderColorCordinate untouched = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    tagSOGPreciseColorManagement p = pcm();
    p.afterCaliScreenCustomLxy = lxyOf({0.69f, 0.3f, 0.17f, 0.72f, 0.135f, 0.05f, 0.31f, 0.33f}, 200, 600, 60);
    struct Row {
        uint8_t mode, space, hdr, code;
        bool result;
        int expect;  // screen-table index, -1 custom Lxy, -2 untouched
    };
    // Mode 2 reads the screen table, where 0, 3 and 7 work but 8 and 255 are refused, and mode 1
    // takes the custom Lxy. Mode 0 succeeds only with hdr 1 and code 7 together, and then uses
    // entry 0. Modes 3 and 9 return true yet write nothing, so true alone doesn't mean that the
    // record was filled.
    const Row rows[] = {
        {2, 0, 0, 0, true, 0},  {2, 3, 0, 0, true, 3},   {2, 7, 0, 0, true, 7},   {2, 8, 0, 0, false, -2},
        {2, 255, 0, 0, false, -2}, {1, 0, 0, 0, true, -1}, {0, 0, 1, 7, true, 0}, {0, 0, 2, 7, false, -2},
        {0, 0, 1, 6, false, -2}, {0, 0, 0, 7, false, -2}, {3, 0, 1, 7, true, -2}, {9, 0, 0, 0, true, -2},
    };
    for (const Row& r : rows) {
        p.afterCaliScreenLxyMode = r.mode;
        p.afterCaliScreenColorSpace = r.space;
        setPcm(p);
        tagSSenderColorCordinate screen = untouched;
        EXPECT_EQ(calc.confirmScreenColorCordinate(r.hdr, &screen, r.code), r.result) << +r.mode << " " << +r.space;
        if (r.expect >= 0) {
            EXPECT_TRUE(sameScreen(screen, calc.ScreenColorSpace(r.expect))) << +r.mode << " " << +r.space;
        } else if (r.expect == -1) {
            EXPECT_TRUE(sameScreen(screen, precise_color::toCordinate(p.afterCaliScreenCustomLxy)));
        } else {
            EXPECT_TRUE(sameScreen(screen, untouched)) << +r.mode << " " << +r.space;
        }
    }
    // Only the mode 0 row with hdr 1 and code 7 logs this; the mode 3 row with the same inputs
    // doesn't.
    EXPECT_EQ(log.count("CPreciseColorManagement confirmScreenColorCordinate bNeedConvertSAToTarget = 1"), 1u);
    EXPECT_EQ(log.count("after-calibration colour space 8 is not known"), 1u);
    EXPECT_FLOAT_EQ(calc.ScreenColorSpace(4).white.l, 224.75f);
    // Two codes share one gamut, so a code can't be recovered from the values.
    EXPECT_TRUE(sameScreen(calc.ScreenColorSpace(1), calc.ScreenColorSpace(2)));
}

TEST_F(ScreenFixture, CabinetWithCustomGamutOverridesEveryMode)
{
    SCabinetParam param;
    param.param_id = 0x00010203;
    ASSERT_TRUE(device()->AddCabinetParam(param));
    SCabinetInfo cabinet;
    cabinet.id.data1 = 77;
    // Links the cabinet to the parameter added above. A parameter counts as used only through such
    // a cabinet, which the size check below confirms.
    cabinet.uParamType = param.param_id;
    ASSERT_TRUE(device()->AddNewCabinet(cabinet));
    std::vector<SCabinetParam> used;
    device()->GetUsedParamInfo(used);
    ASSERT_EQ(used.size(), 1u);

    SDColorGamutInfo custom;
    // Three changed fields are enough to tell this gamut from the default one and from the tables.
    custom.rb = 300;
    custom.rx = 0.7f;
    custom.wx = 0.3f;
    device()->SetCustomColorGamut(custom);
    CPreciseColorManagement calc;
    for (uint8_t mode : {0, 1, 2, 3}) {
        tagSOGPreciseColorManagement p = pcm();
        p.afterCaliScreenLxyMode = mode;
        // Mode 2 with this code would fail on its own, so success shows that the override is
        // decided before the mode is looked at.
        p.afterCaliScreenColorSpace = 9;  // out of the table: still overridden
        setPcm(p);
        tagSSenderColorCordinate screen{};
        EXPECT_TRUE(calc.confirmScreenColorCordinate(0, &screen, 0)) << +mode;
        EXPECT_TRUE(sameScreen(screen, precise_color::toCordinate(custom))) << +mode;
    }
}

TEST_F(PreciseOutputGroupColour, BeforeCalibrationGamutNeedsBothModes)
{
    CPreciseColorManagement calc;
    tagSOGPreciseColorManagement p = pcm();
    // Marks the stored record, so that it can be recognised in the output.
    p.beforeCaliScreenCustomLxy.redL = 321.0f;
    struct Row {
        uint8_t before, after;
        bool result;
    };
    // Both modes must be non-zero; either one alone isn't enough. They need not be 1, as the last
    // row shows.
    const Row rows[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}, {2, 2, true}};
    for (const Row& r : rows) {
        p.beforeCaliScreenLxyMode = r.before;
        p.afterCaliScreenLxyMode = r.after;
        setPcm(p);
        tagSSenderColorCordinate out{};
        EXPECT_EQ(calc.getScreenColorCordinateBeforeCali(&out), r.result) << +r.before << +r.after;
        // The record is copied out even when the result is false, so callers have to go by the
        // return value and not by the contents.
        EXPECT_EQ(out.red.l, 321.0f);
    }
    // A null output is refused with false, even though both modes are still set to 2 from the last
    // row.
    EXPECT_FALSE(calc.getScreenColorCordinateBeforeCali(nullptr));
}

}  // namespace

}  // namespace precise_color_management_test
