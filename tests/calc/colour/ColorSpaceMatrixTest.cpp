/*
 * Pins the arithmetic of CColorSpaceMatrix from choosing a gamut to packing the result. A target
 * comes from an info-frame code or from measured primaries, becomes an RGB to XYZ matrix whose Y
 * row supplies the luma weights, and ends as twelve floats: nine coefficients, row by row, then
 * three offsets. TransFormCSCCoefComplementForFpga turns those floats into two's-complement words,
 * so it has to run after calcColorSpaceMatrix has filled them. Expected values are published
 * figures, hand-worked numbers or a round trip through the opposite conversion. The last test
 * feeds in targets that have no usable matrix and expects the identity plus one logged warning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/ColorSpaceMatrix.h"
#include "calc/InputColorSpace.h"
#include "core/LogCapture.h"

namespace color_space_matrix_test {

namespace {

// Values are x, y pairs for red, green, blue and white. The three gamuts share one white point, so
// any difference between their matrices comes from the primaries alone.
const tagSSenderTargetCordinate kBT709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
const tagSSenderTargetCordinate kBT2020 = {0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f};
const tagSSenderTargetCordinate kDisplayP3 = {0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.3127f, 0.3290f};

bool sameTarget(const tagSSenderTargetCordinate& a, const tagSSenderTargetCordinate& b)
{
    // Exact comparison is right here because the coordinates are copied from a table, not
    // computed. A NaN in either operand makes the result false.
    return a.redX == b.redX && a.redY == b.redY && a.greenX == b.greenX && a.greenY == b.greenY &&
           a.blueX == b.blueX && a.blueY == b.blueY && a.whiteX == b.whiteX && a.whiteY == b.whiteY;
}

TEST(ColorSpaceMatrixTest, TargetFromInfoFrameCode)
{
    CColorSpaceMatrix csc;
    SInputColorSpace dyna;
    dyna.bHDMInfoframe = true;
    // Codes 2, 3, 5, 6 and 7 have their own table index; the other codes tried, up to 255, fall
    // back to index 3, which is BT.2020. The code is not the index: code 3 selects index 5,
    // BT.709.
    const struct {
        uint8_t code;
        uint8_t index;
    } cases[] = {{2, 4}, {3, 5}, {5, 1}, {6, 12}, {7, 2}, {0, 3}, {1, 3}, {4, 3}, {8, 3}, {255, 3}};
    for (const auto& c : cases) {
        tagSSenderTargetCordinate out;
        // The cast makes a failure print the code as a number, since a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(csc.confirmTargetCordinate(&out, c.code, dyna), c.index) << int(c.code);
        EXPECT_TRUE(sameTarget(out, csc.StdColorSpace(c.index))) << int(c.code);
    }
    EXPECT_TRUE(sameTarget(csc.StdColorSpace(5), kBT709));
    EXPECT_TRUE(sameTarget(csc.StdColorSpace(3), kBT2020));
    EXPECT_TRUE(sameTarget(csc.StdColorSpace(15), tagSSenderTargetCordinate{}));
}

TEST(ColorSpaceMatrixTest, TargetFromDynamicColourSpace)
{
    CColorSpaceMatrix csc;
    SInputColorSpace dyna;
    dyna.bHDMInfoframe = false;
    dyna.redTargetX = 0.69;
    dyna.redTargetY = 0.30;
    dyna.greenTargetX = 0.2;
    dyna.greenTargetY = 0.72;
    dyna.blueTargetX = 0.14;
    dyna.blueTargetY = 0.05;
    dyna.whiteTargetX = 0.31;
    dyna.whiteTargetY = 0.33;
    // With type 0 the given white x and y are used as they stand, so the 9300 K set next must have
    // no effect on the result.
    dyna.enWhitePointType = 0;
    dyna.colorTemperature = 9300.0;

    tagSSenderTargetCordinate out;
    // Code 3 would select BT.709 if the info frame were in use. Here the coordinates come from
    // dyna, and 0xFF reports that no table entry was chosen.
    EXPECT_EQ(csc.confirmTargetCordinate(&out, 3, dyna), 0xFF);
    EXPECT_EQ(out.redX, 0.69f);
    EXPECT_EQ(out.greenY, 0.72f);
    EXPECT_EQ(out.blueY, 0.05f);
    EXPECT_EQ(out.whiteX, 0.31f);
    EXPECT_EQ(out.whiteY, 0.33f);

    struct Case {
        double temperature;
        float x;
        float y;
    } cases[] = {
        {6500.0, 0.3127f, 0.3290f},      // D65 as written
        {5000.0, 0.34574f, 0.35867f},    // daylight locus
        {500.0, 0.3127f, 0.3290f},       // out of range: D65
        {30000.0, 0.3127f, 0.3290f},
    };
    // Type 2 derives white from the temperature. At 5000 K the daylight formula gives x = -0.03686
    // + 0.11871 + 0.01982 + 0.24406 = 0.34574, then y = -3x² + 2.87x - 0.275 = 0.35867. At 6500 K
    // the same formula would give about 0.31278, 0.32918, outside the 1e-5 tolerance, so that row
    // holds only if the D65 constants are used directly.
    dyna.enWhitePointType = 2;
    for (const Case& c : cases) {
        dyna.colorTemperature = c.temperature;
        EXPECT_EQ(csc.confirmTargetCordinate(&out, 7, dyna), 0xFF);
        EXPECT_NEAR(out.whiteX, c.x, 1e-5f) << c.temperature;
        EXPECT_NEAR(out.whiteY, c.y, 1e-5f) << c.temperature;
        // The temperature replaces white alone; the primaries still come from dyna.
        EXPECT_EQ(out.redX, 0.69f);
    }
}

void expectMatrix(const float m[3][3], const double expected[3][3], double tol)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m[r][c], expected[r][c], tol) << r << "," << c;
        }
    }
}

TEST(ColorSpaceMatrixTest, RGBToXYZAgreesWithPublishedMatrices)
{
    // Rows are X, Y, Z and columns are red, green, blue. Each row sums to the white point scaled
    // to Y = 1: for BT.709 the X row gives 0.95046, which is 0.3127 / 0.3290, and the Y row gives
    // 1.
    const double bt709[3][3] = {
        {0.4123908, 0.3575843, 0.1804808}, {0.2126390, 0.7151687, 0.0721923}, {0.0193308, 0.1191948, 0.9505322}};
    const double bt2020[3][3] = {
        {0.6369580, 0.1446169, 0.1688810}, {0.2627002, 0.6779981, 0.0593017}, {0.0000000, 0.0280727, 1.0609851}};
    const double p3[3][3] = {
        {0.4865709, 0.2656677, 0.1982173}, {0.2289746, 0.6917385, 0.0792869}, {0.0000000, 0.0451134, 1.0439444}};
    const struct {
        tagSSenderTargetCordinate target;
        const double (*expected)[3];
    } cases[] = {{kBT709, bt709}, {kBT2020, bt2020}, {kDisplayP3, p3}};
    CColorSpaceMatrix csc;
    for (const auto& c : cases) {
        tagSSenderTargetCordinate t = c.target;
        float m[3][3];
        csc.calcCoefRGBToXYZ(&t, m);
        expectMatrix(m, c.expected, 1e-4);
    }
}

TEST(ColorSpaceMatrixTest, WhiteNormalisation)
{
    CColorSpaceMatrix csc;
    // Division by y and rounding to five decimals are both checked: 0.3127 / 0.3290 = 0.950456
    // becomes 0.95046, and 0.3583 / 0.3290 = 1.089058 becomes 1.08906. The unrounded quotients
    // would fail EXPECT_FLOAT_EQ.
    float xyz[3] = {0.3127f, 0.3290f, 0.3583f};
    csc.WhiteCoordinateNormalization(xyz);
    EXPECT_FLOAT_EQ(xyz[0], 0.95046f);
    EXPECT_FLOAT_EQ(xyz[1], 1.0f);
    EXPECT_FLOAT_EQ(xyz[2], 1.08906f);

    // adjustColorSpaceMatrixCoef rounds in place through index 12, so its argument needs room for
    // 13 values, one more than the 12-value results elsewhere. The last entry is 12 * 0.123456 -
    // 0.5 = 0.981472, rounded to 0.98147.
    float coef[13];
    for (int i = 0; i < 13; ++i) {
        coef[i] = 0.123456f * static_cast<float>(i) - 0.5f;
    }
    csc.adjustColorSpaceMatrixCoef(coef);
    EXPECT_FLOAT_EQ(coef[0], -0.5f);
    EXPECT_FLOAT_EQ(coef[1], -0.37654f);
    EXPECT_FLOAT_EQ(coef[12], 0.98147f);

    EXPECT_EQ(csc.Max(2.0f, 1.0f), 2.0f);
    // Zero and negative zero compare equal, so the sign bit reveals that a tie returns the second
    // argument.
    EXPECT_TRUE(std::signbit(csc.Max(0.0f, -0.0f)));
}

TEST(ColorSpaceMatrixTest, LumaWeightsFollowThePrimaries)
{
    // The third target is BT.709 with green x moved from 0.30 to 0.29. It shows that the weights
    // are computed from the coordinates and that a near match is not treated as BT.709.
    const struct {
        tagSSenderTargetCordinate target;
        float kr, kg, kb;
        float tol;
    } cases[] = {
        {kBT709, 0.21264f, 0.71517f, 0.07219f, 1e-6f},
        {kBT2020, 0.2627f, 0.678f, 0.0593f, 1e-6f},
        {{0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f}, 0.22201f, 0.70665f, 0.07134f, 1e-5f},
    };
    CColorSpaceMatrix csc;
    for (const auto& c : cases) {
        tagSSenderTargetCordinate t = c.target;
        float out[12];
        csc.calcCoefRGBToYCbCr(&t, out, 0);
        EXPECT_NEAR(out[0], c.kr, c.tol);
        EXPECT_NEAR(out[1], c.kg, c.tol);
        EXPECT_NEAR(out[2], c.kb, c.tol);
        EXPECT_LE(out[0] + out[1] + out[2], 1.000001f);
    }

    CColorSpaceMatrix m;
    float y[3] = {0.3f, 0.3f, 0.3f};  // 0.33333 each, sum below 1: kept
    m.adjustYColorComponent(y);
    EXPECT_FLOAT_EQ(y[1], 0.33333f);
    // The rounded parts add up to 1.00001, so green drops from 0.16667 to 0.16666 and the weights
    // sum to 1 again. The 1e-7 tolerance is tight enough to tell those two values apart.
    float z[3] = {1.0f, 1.0f, 4.0f};  // 0.16667 twice and 0.66667: green takes the excess
    m.adjustYColorComponent(z);
    EXPECT_FLOAT_EQ(z[0], 0.16667f);
    EXPECT_NEAR(z[1], 1.0f - (0.16667f + 0.66667f), 1e-7f);
}

TEST(ColorSpaceMatrixTest, FullRangeRGBToYCbCrOfBT709)
{
    CColorSpaceMatrix csc;
    tagSSenderTargetCordinate t = kBT709;
    // The chroma offset is half the code range: 128 for depth 0, 512 for 1 and 2048 for 2. An
    // unlisted depth such as 7 is handled like 2.
    const struct {
        uint8_t bitDepth;
        float c;
    } depths[] = {{0, 128.0f}, {1, 512.0f}, {2, 2048.0f}, {7, 2048.0f}};
    for (const auto& d : depths) {
        float out[12];
        csc.calcColorSpaceMatrix(&t, d.bitDepth, 1, 1, out);  // grey range does not matter
        EXPECT_FLOAT_EQ(out[0], 0.21264f);
        EXPECT_FLOAT_EQ(out[1], 0.71517f);
        EXPECT_FLOAT_EQ(out[2], 0.07219f);
        // The Cb row is (B - Y) / (2 * (1 - kb)), so red gets -0.21264 / 1.85562 = -0.114592 and
        // blue gets exactly 0.5. The Cr row does the same with kr, where green gets -0.71517 /
        // 1.57472 = -0.454157.
        EXPECT_NEAR(out[3], -0.114592f, 1e-6f);
        EXPECT_NEAR(out[4], -0.385408f, 1e-6f);
        EXPECT_EQ(out[5], 0.5f);
        EXPECT_EQ(out[6], 0.5f);
        EXPECT_NEAR(out[7], -0.454157f, 1e-6f);
        EXPECT_NEAR(out[8], -0.045844f, 1e-6f);
        EXPECT_EQ(out[9], 0.0f);
        EXPECT_EQ(out[10], d.c);
        EXPECT_EQ(out[11], d.c);
    }
}

// Applies a 12-value result to a column vector.
void apply(const float* m, const float in[3], float out[3])
{
    // The output must not be the input array: row 1 still reads in[0] after out[0] has been
    // written.
    for (int i = 0; i < 3; ++i) {
        out[i] = m[i * 3] * in[0] + m[i * 3 + 1] * in[1] + m[i * 3 + 2] * in[2] + m[9 + i];
    }
}

TEST(ColorSpaceMatrixTest, InverseThenForwardIsIdentity)
{
    CColorSpaceMatrix csc;
    const tagSSenderTargetCordinate targets[] = {kBT709, kBT2020, kDisplayP3, csc.StdColorSpace(12),
                                                 csc.StdColorSpace(14)};
    for (tagSSenderTargetCordinate t : targets) {
        for (uint8_t bitDepth : {0, 1, 2}) {
            for (uint8_t range : {0, 1}) {
                float inverse[12];
                float forward[12];
                csc.calcColorSpaceMatrix(&t, bitDepth, range, 0, inverse);
                // The forward limited-range matrix has to be requested directly, because
                // calcColorSpaceMatrix ignores the grey range when converting to YCbCr. In the
                // inverse direction the range does select the matrix.
                if (range == 1) {
                    csc.calcCoefRGBToLimitedYCbCr(&t, forward, bitDepth);
                } else {
                    csc.calcCoefRGBToYCbCr(&t, forward, bitDepth);
                }
                const float scale = bitDepth == 0 ? 255.0f : bitDepth == 1 ? 1023.0f : 4095.0f;
                // Samples are fractions of full scale in YCbCr, and the RGB they lead to may lie
                // outside the displayable range. The round trip still closes because apply never
                // clips.
                const float samples[][3] = {{0.5f, 0.5f, 0.5f}, {0.2f, 0.7f, 0.1f}, {0.9f, 0.3f, 0.6f}};
                for (const auto& s : samples) {
                    const float ycc[3] = {s[0] * scale, s[1] * scale, s[2] * scale};
                    float rgb[3];
                    float back[3];
                    apply(inverse, ycc, rgb);
                    apply(forward, rgb, back);
                    for (int i = 0; i < 3; ++i) {
                        // The tolerance grows with the code range: about 0.0005 of a code at 8
                        // bits and 0.008 at 12 bits.
                        EXPECT_NEAR(back[i], ycc[i], 2e-6f * scale) << int(bitDepth) << " " << int(range);
                    }
                }
            }
        }
    }
}

TEST(ColorSpaceMatrixTest, LimitedRangeLevels)
{
    CColorSpaceMatrix csc;
    tagSSenderTargetCordinate t = kBT709;
    float forward[12];
    csc.calcCoefRGBToLimitedYCbCr(&t, forward, 0);
    EXPECT_EQ(forward[9], 16.0f);
    EXPECT_EQ(forward[10], 128.0f);
    float ycc[3];
    // Full-range white has to land on 16 + 219 = 235 for luma, while both chroma values stay at
    // the 128 midpoint because grey carries no colour.
    const float white[3] = {255.0f, 255.0f, 255.0f};
    apply(forward, white, ycc);
    EXPECT_NEAR(ycc[0], 235.0f, 1e-3f);
    EXPECT_NEAR(ycc[1], 128.0f, 1e-3f);
    EXPECT_NEAR(ycc[2], 128.0f, 1e-3f);

    float inverse[12];
    csc.calcCoefLimitedYCbCrToRGB(&t, inverse, 1);
    float rgb[3];
    // Depth 1 multiplies the 8-bit levels by four, so black is 16 * 4 = 64 and neutral chroma is
    // 128 * 4 = 512.
    const float black[3] = {64.0f, 512.0f, 512.0f};
    apply(inverse, black, rgb);
    for (float v : rgb) {
        EXPECT_NEAR(v, 0.0f, 1e-3f);
    }
}

TEST(ColorSpaceMatrixTest, NullArgumentsDoNothing)
{
    CColorSpaceMatrix csc;
    tagSSenderTargetCordinate t = kBT709;
    float out[12];
    // The value 7 is a marker: if it survives the call, nothing was written. The calls without an
    // output have no value to compare and pass by returning.
    std::fill(out, out + 12, 7.0f);
    csc.calcColorSpaceMatrix(nullptr, 0, 0, 1, out);
    EXPECT_EQ(out[0], 7.0f);
    csc.calcColorSpaceMatrix(&t, 0, 0, 1, nullptr);
    tagSCSMComplement words;
    words.M11 = 5;
    csc.TransFormCSCCoefComplementForFpga(&words, nullptr);
    EXPECT_EQ(words.M11, 5u);
    csc.TransFormCSCCoefComplementForFpga(nullptr, out);
}

TEST(ColorSpaceMatrixTest, FixedPointForm)
{
    CColorSpaceMatrix csc;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Coefficients carry 16 fraction bits and offsets 12, so 1.0 becomes 0x10000 and an offset of
    // 128 becomes 128 * 4096 = 0x80000. The magnitude is truncated before the sign is applied:
    // -0.00002 * 65536 = -1.31 gives -1, while -0.000005 gives -0.33 and therefore 0.
    const float in[12] = {1.0f, -0.5f, -0.000005f, 0.25f, -0.00002f, 1.5f, nan, 0.0f, -1.0f,
                          128.0f, -64.0f, -0.00005f};
    tagSCSMComplement out;
    csc.TransFormCSCCoefComplementForFpga(&out, in);
    EXPECT_EQ(out.M11, 0x00010000u);
    EXPECT_EQ(out.M12, 0xFFFF8000u);
    EXPECT_EQ(out.M13, 0u);
    EXPECT_EQ(out.M21, 0x00004000u);
    EXPECT_EQ(out.M22, 0xFFFFFFFFu);  // -1 in the last fraction bit
    EXPECT_EQ(out.M23, 0x00018000u);
    EXPECT_EQ(out.M31, 0u);           // not finite
    EXPECT_EQ(out.M32, 0u);
    EXPECT_EQ(out.M33, 0xFFFF0000u);
    EXPECT_EQ(out.A1, 0x00080000u);
    EXPECT_EQ(out.A2, 0xFFFC0000u);
    EXPECT_EQ(out.A3, 0u);

    // The BT.709 inverse as the FPGA gets it.
    tagSSenderTargetCordinate t = kBT709;
    float coef[12];
    csc.calcColorSpaceMatrix(&t, 0, 0, 0, coef);
    csc.TransFormCSCCoefComplementForFpga(&out, coef);
    EXPECT_EQ(out.M11, static_cast<uint32_t>(std::fabs(coef[0]) * 65536.0f));
    // Subtracting from zero in unsigned arithmetic forms the two's complement of the truncated
    // magnitude. That matches only a negative offset, which the check below confirms; it is about
    // -128 * 1.57472 = -201.56.
    EXPECT_EQ(out.A1, 0u - static_cast<uint32_t>(std::fabs(coef[9]) * 4096.0f));
    EXPECT_LT(coef[9], 0.0f);
}

// A target without a matrix gives the identity conversion, with one warning
// and no word out of range, whatever the conversion.
TEST(ColorSpaceMatrixTest, TargetWithoutAMatrixGivesTheIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last two pass the checks of the target; only the check of the
    // result catches them.
    const struct {
        const char* name;
        tagSSenderTargetCordinate target;
        const char* reason;
    } cases[] = {
        {"all zero", {}, "white y is 0"},
        {"white y 0", {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.0f}, "white y is 0"},
        {"two primaries alike", {0.64f, 0.33f, 0.64f, 0.33f, 0.15f, 0.06f, 0.3127f, 0.3290f},
         "the primaries lie on one line"},
        {"primaries on one line", {0.6f, 0.35f, 0.4f, 0.25f, 0.2f, 0.15f, 0.3127f, 0.3290f},
         "the primaries lie on one line"},
        {"a coordinate not a number", {0.64f, 0.33f, nan, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},
         "a coordinate is not finite"},
        {"white x infinite", {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, inf, 0.3290f}, "a coordinate is not finite"},
        {"white y 1e-40", {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 1e-40f}, "the result is not finite"},
        {"white x 1e38", {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 1e38f, 0.3290f}, "the result is not finite"},
    };
    // Grey range 1 with conversion to YCbCr is left out because it takes the same path as range 0.
    const struct {
        uint8_t grayRange;
        uint8_t toYCbCr;
    } conversions[] = {{0, 1}, {0, 0}, {1, 0}};
    // The offsets are zero as well: even at depth 2 the fallback carries no 2048 chroma offset, so
    // pixels pass through unchanged.
    const uint32_t identity[12] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000, 0, 0, 0};
    CColorSpaceMatrix csc;
    for (const auto& c : cases) {
        for (const auto& k : conversions) {
            // A fresh capture for each combination, opened before both calls, lets the counts
            // below refer to one calculation and its packing.
            LogCapture log;
            tagSSenderTargetCordinate t = c.target;
            float values[12];
            csc.calcColorSpaceMatrix(&t, 2, k.grayRange, k.toYCbCr, values);
            tagSCSMComplement words;
            csc.TransFormCSCCoefComplementForFpga(&words, values);
            const uint32_t got[12] = {words.M11, words.M12, words.M13, words.M21, words.M22, words.M23,
                                      words.M31, words.M32, words.M33, words.A1,  words.A2,  words.A3};
            const std::string what = std::string(c.name) + " " + std::to_string(k.grayRange) +
                                     std::to_string(k.toYCbCr);
            for (int i = 0; i < 12; ++i) {
                EXPECT_EQ(got[i], identity[i]) << what << " word " << i;
            }
            EXPECT_EQ(log.count("gives no matrix"), 1u) << what;
            EXPECT_EQ(log.count(std::string("(") + c.reason + ")"), 1u) << what;
            EXPECT_EQ(log.count("out of range"), 0u) << what;
            // The coefficient lines ("M11 = ...") carry no NaN; the warning
            // names the target as it is.
            EXPECT_EQ(log.count("= nan") + log.count("= -nan"), 0u) << what;
        }
    }

    // A narrow but real gamut still gives its own matrix.
    LogCapture log;
    // Twice the area of this triangle is 0.011, against 0.224 for BT.709, so it is thin but still
    // invertible. It guards against a collinearity check that is too wide.
    tagSSenderTargetCordinate narrow = {0.40f, 0.35f, 0.30f, 0.40f, 0.28f, 0.30f, 0.3127f, 0.3290f};
    float values[12];
    csc.calcColorSpaceMatrix(&narrow, 2, 0, 1, values);
    EXPECT_EQ(log.count("gives no matrix"), 0u);
    // The identity's first row also sums to 1, so the sum alone could not tell the fallback from a
    // real luma row.
    EXPECT_NE(values[0], 1.0f);
    EXPECT_NEAR(values[0] + values[1] + values[2], 1.0f, 1e-5f);
}

}  // namespace

}  // namespace color_space_matrix_test
