/*
 * Checks the 3x3 matrix that re-expresses target colours as drives of a screen's own primaries,
 * along with the helpers it is built from. Chromaticities are first completed with luminances by
 * calculateLightRatio, then turned into XYZ rows, and calcCoef relates two such sets.
 * calcColorTransformCoef joins these steps, scales and rounds the result, and falls back to the
 * identity when the screen gives no finite matrix. Matrices act on row vectors: a row belongs to
 * an input primary and a column sum is the drive one output primary needs for full white. The
 * remaining tests fix the tolerances and edge rules of the comparison and geometry helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/ColorSpaceTransForm.h"

namespace color_space_trans_form_test {

namespace {

const tagSSenderTargetCordinate kBT709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
const tagSSenderTargetCordinate kBT2020 = {0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f};

tagSSenderColorCordinate withoutLuminance(const tagSSenderTargetCordinate& t)
{
    tagSSenderColorCordinate c;
    // The order inside a point is luminance, x, y. Luminance starts at 0 and has to be filled by
    // calculateLightRatio before the gamut can be used for a conversion.
    c.red = {0.0f, t.redX, t.redY};
    c.green = {0.0f, t.greenX, t.greenY};
    c.blue = {0.0f, t.blueX, t.blueY};
    c.white = {0.0f, t.whiteX, t.whiteY};
    return c;
}

// A screen gamut with the luminances that its white of luminance `l` gives.
tagSSenderColorCordinate screen(const tagSSenderTargetCordinate& t, uint32_t l)
{
    tagSSenderColorCordinate c = withoutLuminance(t);
    CColorSpaceTransForm().calculateLightRatio(&c, l);
    return c;
}

void expectIdentity(const float* coef)
{
    for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal of a row-major 3x3 matrix. Equality is exact because
        // the identity is expected to be assigned or rounded to whole values.
        EXPECT_EQ(coef[i], i % 4 == 0 ? 1.0f : 0.0f) << i;
    }
}

TEST(ColorSpaceTransFormTest, LightRatioOfBT709)
{
    tagSSenderColorCordinate c = withoutLuminance(kBT709);
    CColorSpaceTransForm().calculateLightRatio(&c, 1);
    EXPECT_NEAR(c.red.l, 0.2126f, 1e-4f);
    EXPECT_NEAR(c.green.l, 0.7152f, 1e-4f);
    EXPECT_NEAR(c.blue.l, 0.0722f, 1e-4f);
    EXPECT_EQ(c.white.l, 1.0f);

    // The second call runs on a gamut that already holds luminances, which shows they are
    // overwritten and not accumulated: green becomes 0.7152 * 500 = 357.6.
    CColorSpaceTransForm().calculateLightRatio(&c, 500);
    EXPECT_NEAR(c.green.l, 357.6f, 0.05f);
    EXPECT_EQ(c.white.l, 500.0f);
}

TEST(ColorSpaceTransFormTest, BT709FromBT2020IsTransposeOfBT2087)
{
    // Linear BT.709 to BT.2020 (column vectors).
    const float bt2087[3][3] = {{0.6274f, 0.3293f, 0.0433f}, {0.0691f, 0.9195f, 0.0114f}, {0.0164f, 0.0880f, 0.8956f}};
    tagSSenderTargetCordinate target = kBT709;
    tagSSenderColorCordinate sa = screen(kBT2020, 1);
    tagSSenderColorCordinate sb = sa;
    float coef[9];
    CColorSpaceTransForm().calcColorTransformCoef(&target, &sa, &sb, 0, 1, 0, coef, 1, 0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Indices are swapped because the coefficients act on row vectors. For example
            // coef[1], the green drive for a pure BT.709 red, is bt2087[1][0] = 0.0691. The 1e-6
            // tolerance works because the result is itself rounded to four decimals.
            EXPECT_NEAR(coef[r * 3 + c], bt2087[c][r], 1e-6f) << r << "," << c;
        }
    }
}

TEST(ColorSpaceTransFormTest, IdentityCases)
{
    CColorSpaceTransForm t;
    tagSSenderTargetCordinate target = kBT709;

    // The screen equals the target completed with luminances.
    tagSSenderColorCordinate same = screen(kBT709, 1);
    // A screen with no data at all also yields the identity, so an unmeasured screen leaves the
    // picture unchanged.
    tagSSenderColorCordinate zero{};
    for (tagSSenderColorCordinate* sa : {&same, &zero}) {
        float coef[9];
        t.calcColorTransformCoef(&target, sa, sa, 0, 1, 0, coef, 1, 0);
        expectIdentity(coef);
    }

    // Nothing to convert: exactly the identity, whatever the screen.
    tagSSenderColorCordinate other = screen(kBT2020, 300);
    float coef[9];
    // The fifth argument is 0 here and switches the conversion off, so even a BT.2020 screen gives
    // the identity. The array is uninitialised, which means all nine values must be written.
    t.calcColorTransformCoef(&target, &other, &other, 0, 0, 0, coef, 300, 0);
    expectIdentity(coef);

    // calcCoef only sets the diagonal in the degenerate cases.
    float out[3][3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
    t.calcCoef(&zero, &other, out);
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(out[0][1], 5.0f);
    EXPECT_EQ(out[2][2], 1.0f);
}

TEST(ColorSpaceTransFormTest, CalcCoefMapsWeightsBetweenGamuts)
{
    CColorSpaceTransForm t;
    tagSSenderColorCordinate a = screen(kBT709, 100);
    tagSSenderColorCordinate b = screen(kBT2020, 100);
    float m[3][3] = {};
    t.calcCoef(&a, &b, m);
    // Weights over a's primaries times m give b weights of the same XYZ.
    float ta[3][3];
    float tb[3][3];
    t.colorGamutTriStimValue(&a, ta);
    t.colorGamutTriStimValue(&b, tb);
    const float w[3] = {0.2f, 0.5f, 0.3f};
    for (int k = 0; k < 3; ++k) {
        float xyzA = 0.0f;
        float xyzB = 0.0f;
        for (int i = 0; i < 3; ++i) {
            xyzA += w[i] * ta[i][k];
            float wb = 0.0f;
            for (int j = 0; j < 3; ++j) {
                // The sum runs down column i of m, the row-vector product w * m. Reading along the
                // row instead would apply the transpose and give another colour.
                wb += w[j] * m[j][i];
            }
            xyzB += wb * tb[i][k];
        }
        EXPECT_NEAR(xyzA, xyzB, 1e-3f) << k;
    }
}

TEST(ColorSpaceTransFormTest, TriStimulus)
{
    CColorSpaceTransForm t;
    float xyz[3];
    // Y is the luminance itself, X = x / y * l = 0.25 / 0.5 * 50 = 25, and Z uses 1 - x - y = 0.25
    // in the same way.
    t.calcEachColorTriStimValue({50.0f, 0.25f, 0.5f}, xyz);
    EXPECT_FLOAT_EQ(xyz[0], 25.0f);
    EXPECT_FLOAT_EQ(xyz[1], 50.0f);
    EXPECT_FLOAT_EQ(xyz[2], 25.0f);
}

TEST(ColorSpaceTransFormTest, Normalisation)
{
    CColorSpaceTransForm t;
    const float scaled[9] = {0.8f, 0, 0, 0, 0.5f, 0, 0, 0, 0.4f};

    float coef[9];
    std::copy(scaled, scaled + 9, coef);
    // The second matrix supplies the scale and the first is changed. Passing the same one twice
    // divides it by its own largest column sum, 0.8, so 0.5 becomes 0.625 and 0.4 becomes 0.5.
    t.adjustEachColorComponent(coef, coef, 1, 0);
    EXPECT_FLOAT_EQ(coef[0], 1.0f);
    EXPECT_FLOAT_EQ(coef[4], 0.625f);
    EXPECT_FLOAT_EQ(coef[8], 0.5f);

    std::copy(scaled, scaled + 9, coef);
    // With the last argument set, a matrix whose largest column sum is below 1 is not scaled up.
    t.adjustEachColorComponent(coef, coef, 1, 1);
    EXPECT_EQ(coef[0], 0.8f);
    EXPECT_EQ(coef[4], 0.5f);

    std::copy(scaled, scaled + 9, coef);
    t.adjustEachColorComponent(coef, coef, 0, 0);
    EXPECT_EQ(coef[0], 0.8f);

    // Scale-down-only still shrinks a matrix beyond full scale.
    float big[9] = {1.6f, 0, 0, 0.4f, 1.0f, 0, 0, 0, 1.0f};
    t.adjustEachColorComponent(big, big, 1, 1);
    EXPECT_FLOAT_EQ(big[0], 0.8f);
    EXPECT_FLOAT_EQ(big[3], 0.2f);
    EXPECT_FLOAT_EQ(big[4], 0.5f);

    // Four-decimal rounding against a separate reference.
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float fine[9] = {0.123456f, 0, 0, 0, 0.55555f, 0, 0, 0, 0.3f};
    // The identity as reference gives a scale of 1, so only the rounding shows: 0.123456 becomes
    // 0.1235 although the matrix's own largest sum is well below 1.
    t.adjustEachColorComponent(fine, identity, 1, 0);
    EXPECT_FLOAT_EQ(fine[0], 0.1235f);
    EXPECT_FLOAT_EQ(fine[4], 0.5556f);
}

TEST(ColorSpaceTransFormTest, ColumnAboveFullScaleFixesDiagonal)
{
    CColorSpaceTransForm t;
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Column 0 sums to 1.0001, column 1 to exactly 1, column 2 to 1.0002.
    float coef[9] = {0.5f, 0.3333f, 0.1f, 0.3001f, 0.3333f, 0.2f, 0.2f, 0.3334f, 0.7002f};
    t.adjustEachColorComponent(coef, identity, 1, 0);
    // Rounding can push a column slightly over full drive. The excess comes off the diagonal
    // alone, 0.5 to 0.4999 and 0.7002 to 0.7, while off-diagonal entries such as coef[3] stay as
    // they were.
    EXPECT_NEAR(coef[0], 0.4999f, 1e-6f);
    EXPECT_NEAR(coef[0] + coef[3] + coef[6], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(coef[4], 0.3333f);
    EXPECT_NEAR(coef[8], 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(coef[3], 0.3001f);
}

TEST(ColorSpaceTransFormTest, HDRBranch)
{
    CColorSpaceTransForm t;
    tagSSenderTargetCordinate target = kBT709;
    tagSSenderColorCordinate sa = screen(kBT2020, 1);
    tagSSenderColorCordinate sb = sa;
    // Moving SB's green makes SB differ from SA, so equal results below prove that SB has no
    // influence while the sixth argument is 0, even with the HDR argument set.
    sb.green.x = 0.2f;
    sb.green.y = 0.75f;

    float plain[9];
    float hdr[9];
    t.calcColorTransformCoef(&target, &sa, &sb, 0, 1, 0, plain, 1, 0);
    t.calcColorTransformCoef(&target, &sa, &sb, 1, 1, 0, hdr, 1, 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(hdr[i], plain[i]) << i;
    }

    // With the SB step the sent matrix is M1 scaled by the chain's largest drive.
    float m1[3][3] = {};
    float m2[3][3] = {};
    float m3[3][3];
    t.calcCoefSAToTarget(&target, &sa, m1, 1, 1);
    t.calcCoefSBToSA(&sa, &sb, m2, 1);
    CMatrix().matrixMul(m1, m2, m3);
    const float m = t.getMaxValueOfCoef(&m3[0][0]);
    // The loop below divides by this value, and getMaxValueOfCoef can return 0, so the test has to
    // stop here and not merely record a failure.
    ASSERT_GT(m, 0.0f);
    float chained[9];
    t.calcColorTransformCoef(&target, &sa, &sb, 1, 1, 1, chained, 1, 0);
    for (int i = 0; i < 9; ++i) {
        // Rounding to four decimals alone can move a value by 0.5e-4; the rest of the tolerance
        // leaves room for a correction on the diagonal.
        EXPECT_NEAR(chained[i], (&m1[0][0])[i] / m, 1.5e-4f) << i;
    }
}

TEST(ColorSpaceTransFormTest, SingularScreenGivesIdentity)
{
    CColorSpaceTransForm t;
    tagSSenderTargetCordinate target = kBT709;
    tagSSenderColorCordinate sa = screen(kBT2020, 1);
    sa.green = sa.red;  // two equal primaries
    tagSSenderColorCordinate flat = screen(kBT2020, 1);
    // Chromaticity y is a divisor when XYZ is formed, so a zero with a nonzero luminance gives
    // infinite values. It is set after screen() so that the luminances are still those of a normal
    // gamut.
    flat.blue.y = 0.0f;
    for (tagSSenderColorCordinate* s : {&sa, &flat}) {
        float probe[3][3] = {};
        tagSSenderColorCordinate completed = screen(kBT709, 1);
        t.calcCoef(&completed, s, probe);
        bool finite = true;
        for (auto& row : probe) {
            for (float v : row) {
                finite = finite && std::isfinite(v);
            }
        }
        // calcCoef really does return non-finite values for these screens. The identity expected
        // below therefore has to come from calcColorTransformCoef checking the outcome, on the
        // plain path and on the HDR path with the SB step.
        EXPECT_FALSE(finite);

        for (uint8_t hdr : {0, 1}) {
            float coef[9];
            t.calcColorTransformCoef(&target, s, s, hdr, 1, 1, coef, 1, 0);
            expectIdentity(coef);
        }
    }
}

TEST(ColorSpaceTransFormTest, CoefficientValidity)
{
    CColorSpaceTransForm t;
    struct Case {
        float m[9];
        bool valid;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {{0.5f, 0.2f, 0, 0.5f, 0.8f, 0, 0, 0, 1}, true},
        {{0.6f, 0, 0, 0.5f, 1, 0, 0, 0, 1}, false},      // column sum 1.1
        {{1, -0.001f, 0, 0, 1, 0, 0, 0, 1}, false},      // negative
        {{1, 0, 0, 0, 1.01f, 0, 0, 0, 1}, false},        // above 1
        {{1, 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1}, false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(t.IsCoefMatrixValid(c.m), c.valid);
    }
    // Column sums are 0.6, 0.6 and 0.7, so the answer is 0.7; the middle row's 0.8 does not count.
    float m[9] = {0.2f, 0.1f, 0.3f, 0.3f, 0.2f, 0.3f, 0.1f, 0.3f, 0.1f};
    EXPECT_FLOAT_EQ(t.getMaxValueOfCoef(m), 0.7f);
    float negative[9] = {-1, -1, -1, 0, 0, 0, 0, 0, 0};
    // The search starts from 0, so negative sums never win. Code that divides by the result must
    // allow for 0.
    EXPECT_EQ(t.getMaxValueOfCoef(negative), 0.0f);
}

TEST(ColorSpaceTransFormTest, GamutComparison)
{
    CColorSpaceTransForm t;
    tagSSenderColorCordinate a = screen(kBT709, 1);
    tagSSenderColorCordinate b = a;
    // A shift of 5e-7 counts as the same gamut and a further 1e-5 does not, so the tolerance lies
    // between them.
    b.white.y += 5e-7f;
    EXPECT_TRUE(t.judgeColorGamutSame(&a, &b));
    b.white.y += 1e-5f;
    EXPECT_FALSE(t.judgeColorGamutSame(&a, &b));
    EXPECT_TRUE(t.IsPtEqual({1, 0.3f, 0.3f}, {1, 0.3f, 0.3f + 5e-7f}));
    // Luminance takes part in the comparison too: x and y are identical here.
    EXPECT_FALSE(t.IsPtEqual({1, 0.3f, 0.3f}, {1.001f, 0.3f, 0.3f}));
}

TEST(ColorSpaceTransFormTest, RealComparisons)
{
    CColorSpaceTransForm t;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(t.RealEqual(1.0f, 1.00005f));
    EXPECT_FALSE(t.RealEqual(1.0f, 1.0002f));
    EXPECT_TRUE(t.RealComp(1.0002f, 1.0f));
    EXPECT_FALSE(t.RealComp(1.00005f, 1.0f));
    EXPECT_EQ(t.MinReal(1.0002f, 1.0f), 1.0f);
    // RealComp does not regard 1.00005 as greater than 1, so MinReal returns its first argument
    // even though that one is slightly larger. MaxReal returns its second in the same situation,
    // so within the tolerance the argument order decides.
    EXPECT_EQ(t.MinReal(1.00005f, 1.0f), 1.00005f);
    EXPECT_EQ(t.MaxReal(1.0002f, 1.0f), 1.0002f);
    EXPECT_EQ(t.MaxReal(1.00005f, 1.0f), 1.0f);
    EXPECT_EQ(t.Max(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(t.Max(1.0f, 2.0f), 2.0f);
    // Comparisons with NaN are false, so Max returns its second argument whenever either one is
    // NaN. A NaN is therefore kept or lost depending on its position.
    EXPECT_TRUE(std::isnan(t.Max(1.0f, nan)));
    EXPECT_EQ(t.Max(nan, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(t.multiplyPoint({2, 3}, {4, 5}), 23.0f);
}

TEST(ColorSpaceTransFormTest, PointsAndTriangles)
{
    CColorSpaceTransForm t;
    const tagSColorSpaceCoordinateRGB tri = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_TRUE(t.IsOnLine({0, 0}, {1, 1}, {3, 3}));
    EXPECT_FALSE(t.IsOnLine({0, 0}, {1, 1}, {3, 3.01f}));
    // Sides are infinite lines: the extension of red-green counts.
    EXPECT_TRUE(t.IsOnPolygonLine({5, 0}, tri));
    EXPECT_TRUE(t.IsOnPolygonLine({0.5f, 0.5f}, tri));
    EXPECT_FALSE(t.IsOnPolygonLine({0.2f, 0.2f}, tri));

    struct Case {
        tagSColorSpaceCoordinateFloat p;
        bool inside;
    } cases[] = {
        {{0.2f, 0.2f}, true}, {{0.6f, 0.6f}, false}, {{-0.1f, 0.5f}, false},
        {{0.0f, 0.5f}, false},  // on the blue-red edge: not strictly right of it
        {{0.5f, 0.5f}, true},   // on the slanted edge: right of the blue-red edge only
        {{0.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.IsPointInPolygon(tri, c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(ColorSpaceTransFormTest, NearestPointOfSegment)
{
    CColorSpaceTransForm t;
    struct Case {
        tagSColorSpaceCoordinateFloat a, b, p, expected;
    } cases[] = {
        {{0, 1}, {2, 1}, {-1, 3}, {0, 1}},       // horizontal, left of a
        {{0, 1}, {2, 1}, {1.5f, 3}, {1.5f, 1}},  // horizontal, above
        {{0, 1}, {2, 1}, {3, 0}, {2, 1}},        // horizontal, right of b
        {{1, 0}, {1, 2}, {0, -1}, {1, 0}},       // vertical, below a
        {{1, 0}, {1, 2}, {3, 0.5f}, {1, 0.5f}},
        {{1, 0}, {1, 2}, {3, 4}, {1, 2}},
        {{0, 0}, {2, 2}, {2, 0}, {1, 1}},        // slanted, foot between the ends
        {{0, 0}, {2, 2}, {-2, 0}, {0, 0}},       // beyond a
        {{0, 0}, {2, 2}, {4, 2}, {2, 2}},        // beyond b
    };
    for (const Case& c : cases) {
        const tagSColorSpaceCoordinateFloat r = t.PointInLine(c.a, c.b, c.p);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.p.x << "," << c.p.y;
    }
}

}  // namespace

}  // namespace color_space_trans_form_test
