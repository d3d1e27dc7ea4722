/*
 * Checks the setters, getters and resets of the colour replacement, colour magic, 3D table and
 * global colour classes, with a new object in each test. The pattern is shared: write a value,
 * look at the returned flag, read the value back, then call SetDefault and compare with the
 * starting state. The flag tells whether the stored value changed, so the order of the calls
 * matters, as a result depends on what earlier calls stored. One test also runs readers against a
 * writer to check that a copied table is not a mix of two.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/ReadersAndWriter.h"
#include "device/C3DLUT.h"
#include "device/CColorMagic.h"
#include "device/CColorReplace.h"
#include "device/CGlobalColor.h"

namespace {

// Gives all points the same red, which lets the concurrent test spot a mixed table by red alone.
// Green repeats every 17 points from 0 to 1, so index 16 gives 1.0 and index 17 gives 0 again,
// while blue rises with the index and stays below 1.
std::vector<S3DLUTPoint> Points(float red)
{
    std::vector<S3DLUTPoint> points(C3DLUT::kPointCount);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = S3DLUTPoint{red, float(i % 17) / 16.0f, float(i) / float(points.size())};
    return points;
}

// Reads kPointCount points through a bare pointer, so the caller must pass a table of at least
// that size. The comparison is exact, and one nonzero channel is enough for false.
bool AllZero(const S3DLUTPoint* table)
{
    for (int i = 0; i < C3DLUT::kPointCount; ++i) {
        if (table[i].red != 0.0f || table[i].green != 0.0f || table[i].blue != 0.0f)
            return false;
    }
    return true;
}

}  // namespace

TEST(ColorReplace, DefaultsAndTolerances)
{
    CColorReplace replace;
    EXPECT_FALSE(replace.IsColorReplaceOnOff());
    const SReplaceRule rule = replace.GetColorReplaceRule();
    EXPECT_EQ(rule.dColorTolerance, 20.0);
    EXPECT_EQ(rule.dBrightnessTolerance, 50.0);
    EXPECT_TRUE(rule.bApplyToHue);
    EXPECT_FALSE(rule.bApplyToSaturation);
    EXPECT_FALSE(rule.bApplyToBrightness);
    const SReplaceShow show = replace.GetColorReplaceShow();
    EXPECT_EQ(show.dSoftness, 10.0);
    EXPECT_EQ(show.dStrength, 100.0);
    EXPECT_EQ(show.eMethod, 0);

    // A default-constructed colour equals the stored one, so the first call reports no change; one
    // differing element of target is then enough for true.
    SOriTargetColor color;
    EXPECT_FALSE(replace.SetOriTargetColor(color));
    color.target[3] = 1;
    EXPECT_TRUE(replace.SetOriTargetColor(color));
    EXPECT_EQ(replace.GetOriTargetColor().target[3], 1);

    SReplaceRule changed = rule;
    changed.bApplyToBrightness = true;
    EXPECT_TRUE(replace.SetColorReplaceRule(changed));
    EXPECT_TRUE(replace.GetColorReplaceRule().bApplyToBrightness);

    SReplaceShow near = show;
    // A softness of 10.0000005 against the stored 10.0 counts as equal.
    near.dSoftness += 5e-7;
    EXPECT_FALSE(replace.SetColorReplaceShow(near));
    // The tiny softness offset is still in place, so the true below comes from eMethod going from
    // 0 to 2.
    near.eMethod = 2;
    EXPECT_TRUE(replace.SetColorReplaceShow(near));

    // Colour, rule and method were moved above; with the switch on as well, SetDefault has
    // something to undo for each check below.
    replace.SetColorReplaceOnOff(true);
    replace.SetDefault();
    EXPECT_FALSE(replace.IsColorReplaceOnOff());
    EXPECT_EQ(replace.GetOriTargetColor(), SOriTargetColor());
    EXPECT_FALSE(replace.GetColorReplaceRule().bApplyToBrightness);
    EXPECT_EQ(replace.GetColorReplaceShow().eMethod, 0);
}

TEST(ColorMagic, EntriesAndBounds)
{
    CColorMagic magic;
    EXPECT_FALSE(magic.GetColorMagicOnOff());
    EXPECT_TRUE(magic.SetColorHSV(3, SColorMagicHSV{10.0, 0.5, -0.5}));
    EXPECT_FALSE(magic.SetColorHSV(3, SColorMagicHSV{10.0 + 5e-7, 0.5, -0.5}));
    const SColorMagicData all = magic.GetAllColorHSVRGB();
    // Writing entry 3 must leave its neighbours at zero, so the whole hsv array is walked and the
    // trace names the failing index.
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all.hsv[i].hue, i == 3 ? 10.0 : 0.0);
        EXPECT_EQ(all.hsv[i].value, i == 3 ? -0.5 : 0.0);
    }
    EXPECT_FALSE(magic.SetAllColorHSVRGB(all));
    SColorMagicData other = all;
    other.rgb[1].blue = 1e-6;  // within tolerance
    EXPECT_FALSE(magic.SetAllColorHSVRGB(other));
    // 3e-6 against the stored 0.0 is past the tolerance, and the getter then returns exactly this
    // value, not a rounded one.
    other.rgb[1].blue = 3e-6;
    EXPECT_TRUE(magic.SetAllColorHSVRGB(other));
    EXPECT_EQ(magic.GetColorRGB(1).blue, 3e-6);

    // Out of range indices touch nothing.
    const SColorMagicData before = magic.GetAllColorHSVRGB();
    for (int index : {-1, 12, 100})
        EXPECT_FALSE(magic.SetColorHSV(index, SColorMagicHSV{1, 1, 1}));
    // Entries 0 and 1 are accepted elsewhere in this test, so 2 is the first index past the end of
    // rgb.
    for (int index : {-1, 2})
        EXPECT_FALSE(magic.SetColorRGB(index, SColorMagicRGB{1, 1, 1}));
    EXPECT_TRUE(magic.GetAllColorHSVRGB() == before);
    // Reading with a bad index yields a zero value instead of failing.
    EXPECT_EQ(magic.GetColorHSV(12).hue, 0.0);
    EXPECT_EQ(magic.GetColorRGB(-1).red, 0.0);

    // Adds a third nonzero entry beside hsv[3] and rgb[1], so the reset has work in both arrays.
    EXPECT_TRUE(magic.SetColorRGB(0, SColorMagicRGB{0.1, 0.2, 0.3}));
    magic.SetColorMagicOnOff(true);
    magic.SetDefault();
    EXPECT_FALSE(magic.GetColorMagicOnOff());
    EXPECT_TRUE(magic.GetAllColorHSVRGB() == SColorMagicData());
}

TEST(C3DLUT, TableStoredAndReturned)
{
    C3DLUT lut;
    const std::vector<S3DLUTPoint> table = lut.Get3DLUTData();
    // This check has to stop the test on failure, because AllZero reads kPointCount points without
    // looking at the size.
    ASSERT_EQ(table.size(), static_cast<size_t>(C3DLUT::kPointCount));
    EXPECT_TRUE(AllZero(table.data()));
    std::vector<S3DLUTPoint> zeros(C3DLUT::kPointCount);
    EXPECT_FALSE(lut.Set3DLUTData(zeros.data()));
    // One channel of one point is changed, at index 4912, so the comparison in the setter has to
    // reach that far to answer true.
    zeros[4912].blue = 0.5f;
    EXPECT_TRUE(lut.Set3DLUTData(zeros.data()));
    EXPECT_EQ(lut.Get3DLUTData()[4912].blue, 0.5f);

    const std::vector<S3DLUTPoint> points = Points(0.25f);
    EXPECT_TRUE(lut.Set3DLUTData(points.data()));
    EXPECT_FALSE(lut.Set3DLUTData(points.data()));
    const std::vector<S3DLUTPoint> stored = lut.Get3DLUTData();
    for (int i = 0; i < C3DLUT::kPointCount; ++i) {
        // ASSERT ends the test at the first mismatch instead of reporting thousands of points.
        ASSERT_EQ(stored[i].red, points[i].red);
        ASSERT_EQ(stored[i].green, points[i].green);
        ASSERT_EQ(stored[i].blue, points[i].blue);
    }
    EXPECT_FALSE(lut.Set3DLUTData(nullptr));
}

TEST(C3DLUT, SettingsAndReset)
{
    C3DLUT lut;
    EXPECT_FALSE(lut.Get3DLUTOnOff());
    EXPECT_FALSE(lut.SetStrength(100.0));
    EXPECT_TRUE(lut.SetStrength(99.9));
    EXPECT_TRUE(lut.SetStrength(99.9 + 1e-9));  // exact comparison
    EXPECT_TRUE(lut.Set3DLUTOnOff(true));
    EXPECT_TRUE(lut.Set3DLUTFileName("a.cube"));
    EXPECT_FALSE(lut.Set3DLUTFileName("a.cube"));
    EXPECT_TRUE(lut.Set3DLUTTitle("Warm"));
    EXPECT_EQ(lut.Get3DLUTFileName(), "a.cube");
    EXPECT_EQ(lut.Get3DLUTTitle(), "Warm");
    const std::vector<S3DLUTPoint> points = Points(1.0f);
    lut.Set3DLUTData(points.data());
    const std::vector<S3DLUTPoint> held = lut.Get3DLUTData();

    lut.SetDefault();
    EXPECT_FALSE(lut.Get3DLUTOnOff());
    EXPECT_EQ(lut.GetStrength(), 100.0);
    EXPECT_TRUE(lut.Get3DLUTFileName().empty());
    EXPECT_TRUE(lut.Get3DLUTTitle().empty());
    // A copy taken before keeps its points; the table reads as zeros.
    EXPECT_EQ(held[0].red, 1.0f);
    EXPECT_TRUE(AllZero(lut.Get3DLUTData().data()));
}

TEST(C3DLUT, ResetWhileReadersRead)
{
    C3DLUT lut;
    const std::vector<S3DLUTPoint> points = Points(0.5f);
    // Every copy is one whole table: all zeros or all the written points.
    std::atomic<int> torn{0};
    // The reader's return value tells the two states apart, 0 for the zero table and 1 for the
    // written one.
    const int overlapped = readersandwriter::run(
        2,
        [&] {
            const std::vector<S3DLUTPoint> table = lut.Get3DLUTData();
            // Red is constant within a whole table, so the first point is a sufficient reference:
            // a copy that starts with 0.5 and ends with 0.0 adds one for each 0.0 point.
            const float first = table[0].red;
            int mixed = 0;
            for (const auto& point : table) {
                mixed += point.red != first ? 1 : 0;
            }
            // The counter is shared between readers, so each read sums locally and adds once to
            // the atomic.
            torn += mixed;
            return first == 0.0f ? 0 : 1;
        },
        [&](int) {
            // Each round ends with the reset, which is why the table must read as zeros after the
            // run.
            lut.Set3DLUTData(points.data());
            lut.SetDefault();
        },
        200);
    EXPECT_EQ(overlapped, 2) << "reads that never fell between writes prove nothing";
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(AllZero(lut.Get3DLUTData().data()));
}

TEST(GlobalColor, DefaultsAndComparisons)
{
    CGlobalColor color;
    EXPECT_EQ(color.GetBrightness(), 4000);
    EXPECT_EQ(color.GetColorTemperature(), 6504);
    EXPECT_FALSE(color.GetColorTemperatureOnOff());
    EXPECT_FALSE(color.GetBrightnessOverride());
    EXPECT_EQ(color.GetGamma(), 2.4);
    EXPECT_EQ(color.GetGain().iIntensityGain, 100.0);
    EXPECT_EQ(color.GetGain().iBlueGain, 100.0);
    EXPECT_EQ(color.GetBrightnessAdjustType().eType, 0);
    EXPECT_EQ(color.GetBrightnessAdjustType().iOverridePercent, 100);
    EXPECT_FALSE(color.GetPeakBrightness().bPeakBrightness);
    EXPECT_EQ(color.GetPeakBrightness().dataPeakBrightness, 8);
    EXPECT_FALSE(color.GetGlowmetry().bPEMRA_Bit);
    EXPECT_FALSE(color.GetGrayscaleOptimization());
    EXPECT_EQ(color.GetThermalEffectRemoval().dCustomTemperature, 0.0);

    // 2.4000005 is 5e-7 away from the stored 2.4 and counts as equal.
    EXPECT_FALSE(color.SetGamma(2.4000005));
    EXPECT_TRUE(color.SetGamma(2.41));
    EXPECT_EQ(color.GetGamma(), 2.41);

    SColorGain gain;
    gain.iRedGain = 90.0;
    gain.iBlueGain = 100.5;
    EXPECT_TRUE(color.SetGain(gain));
    EXPECT_EQ(color.GetGain().iRedGain, 90.0);
    EXPECT_EQ(color.GetGain().iBlueGain, 100.5);
    // Red 90.0 and blue 100.5 are already stored, so green is the sole difference, and 5e-7 is too
    // small to count.
    gain.iGreenGain += 5e-7;
    EXPECT_FALSE(color.SetGain(gain));

    SThermalRemoval thermal;
    thermal.dCustomTemperature = 1e-7;
    EXPECT_FALSE(color.SetThermalEffectRemoval(thermal));
    // iSource moves from 0 to 2, which is a change even though the temperature beside it still
    // counts as equal.
    thermal.iSource = 2;
    EXPECT_TRUE(color.SetThermalEffectRemoval(thermal));

    EXPECT_TRUE(color.SetPeakBrightness(SPeakBrightness{false, 9}));
    EXPECT_FALSE(color.SetPeakBrightness(SPeakBrightness{false, 9}));
    EXPECT_TRUE(color.SetGlowmetry(SGlowmetry{false, true}));
    EXPECT_TRUE(color.SetBrightnessAdjustType(SBrightAdjustType{0, 50}));
    EXPECT_TRUE(color.SetBrightness(-5));  // no range enforced
    EXPECT_EQ(color.GetBrightness(), -5);
    EXPECT_FALSE(color.SetColorTemperature(6504));
    EXPECT_TRUE(color.SetColorTemperatureOnOff(true));
    EXPECT_TRUE(color.SetGrayscaleOptimization(true));

    // Brightness is -5 and gamma 2.41 at this point; the reset must bring back the values seen
    // after construction.
    color.SetDefault();
    EXPECT_EQ(color.GetBrightness(), 4000);
    EXPECT_EQ(color.GetGamma(), 2.4);
    EXPECT_EQ(color.GetGain().iRedGain, 100.0);
    EXPECT_EQ(color.GetThermalEffectRemoval().iSource, 0);
    EXPECT_EQ(color.GetPeakBrightness().dataPeakBrightness, 8);
    EXPECT_FALSE(color.GetGlowmetry().bGrayscaleRefinement);
    EXPECT_EQ(color.GetBrightnessAdjustType().iOverridePercent, 100);
    EXPECT_FALSE(color.GetColorTemperatureOnOff());
    EXPECT_FALSE(color.GetGrayscaleOptimization());
}
