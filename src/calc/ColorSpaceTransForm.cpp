/*
 * Derives the nine coefficients that convert a target colour space to a screen gamut, and offers
 * point geometry for chromaticity triangles. The target is given as x and y only, so its primary
 * luminances are solved from the white point first. Both gamuts then become tristimulus matrices,
 * and one times the inverse of the other gives the raw coefficients. These are scaled so that no
 * output exceeds full scale, and a result that is not finite is replaced by the identity. Nothing
 * is stored between calls here; results go out through the pointer arguments.
 */
#include "calc/ColorSpaceTransForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

namespace {

constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kPointTolerance = 0.0001f;

using Point = tagSColorSpaceCoordinateFloat;

// Views the struct as a flat array of 12 floats starting at red.l. The static_assert below guards
// this, since padding or a new member would break the indexing.
const float* values(const tagSSenderColorCordinate* c)
{
    return &c->red.l;
}

bool isAllZero(const tagSSenderColorCordinate* c)
{
    const float* v = values(c);
    return std::all_of(v, v + 12, [](float f) { return f == 0.0f; });
}

// Writes the diagonal only, so the caller must pass a zeroed matrix to get an identity;
// calcColorTransformCoef clears m1 and m2 for this.
void setDiagonalOne(float m[3][3])
{
    m[0][0] = 1.0f;
    m[1][1] = 1.0f;
    m[2][2] = 1.0f;
}

float columnSum(const float* m, int k)
{
    return m[k] + m[3 + k] + m[6 + k];
}

// Crossing of p's ray towards larger x with the edge (i, j).
bool crossesEdge(const Point& i, const Point& j, const Point& p)
{
    // The lower end is excluded and the upper end included, so a vertex between a rising and a
    // falling edge is not counted inconsistently. A horizontal edge can never pass, which keeps
    // j.y - i.y below from being zero.
    if (!(p.y > std::min(i.y, j.y) && p.y <= std::max(i.y, j.y))) {
        return false;
    }
    if (!(p.x >= i.x || p.x >= j.x)) {
        return false;
    }
    // True when the edge, at height p.y, has a smaller x than p. For the edge (0,0)-(2,2) and p =
    // (1.5,1) the edge is at x = 1, so it counts.
    return p.x > i.x + (p.y - i.y) / (j.y - i.y) * (j.x - i.x);
}

}  // namespace

static_assert(sizeof(tagSSenderColorCordinate) == 12 * sizeof(float), "twelve packed floats");

void CColorSpaceTransForm::calcColorTransformCoef(tagSSenderTargetCordinate* target, tagSSenderColorCordinate* SA,
                                                  tagSSenderColorCordinate* SB, uint8_t bHDRAndAutoCali,
                                                  uint8_t bNeedConvertSAToTarget, uint8_t bConvertSBToSA, float* coef,
                                                  uint32_t whiteLuminance, int bScaleDownOnly)
{
    float m1[3][3] = {};
    float m2[3][3] = {};
    float m3[3][3] = {};
    if (bHDRAndAutoCali == 0) {
        spdlog::info("CColorSpaceTransForm::calcColorTransformCoef bHDRAndAutoCali = {},bNeedConvertSAToTarget = {}",
                     bHDRAndAutoCali, bNeedConvertSAToTarget);
        calcCoefSAToTarget(target, SA, m1, bNeedConvertSAToTarget, whiteLuminance);
        std::memcpy(coef, m1, sizeof(m1));
        adjustEachColorComponent(coef, coef, bNeedConvertSAToTarget, bScaleDownOnly);
    } else {
        spdlog::info("CColorSpaceTransForm::calcColorTransformCoef bHDRAndAutoCali = {}", bHDRAndAutoCali);
        calcCoefSAToTarget(target, SA, m1, bNeedConvertSAToTarget, whiteLuminance);
        calcCoefSBToSA(SA, SB, m2, bConvertSBToSA);
        // m1 runs from target to SA and m2 from SA to SB, so m3 covers both steps. When
        // bConvertSBToSA is 0, m2 is the identity and m3 equals m1.
        m_matrix.matrixMul(m1, m2, m3);
        // The target-to-SA matrix is sent, scaled so that the whole chain
        // including the SB step stays within full scale.
        std::memcpy(coef, m1, sizeof(m1));
        adjustEachColorComponent(coef, &m3[0][0], 1, bScaleDownOnly);
    }
    // A singular gamut matrix leaves non-finite coefficients, which must not
    // reach the hardware.
    if (!std::all_of(coef, coef + 9, [](float v) { return std::isfinite(v); })) {
        spdlog::error("CColorSpaceTransForm::calcColorTransformCoef: singular gamut matrix, using the identity");
        float identity[3][3];
        m_matrix.SetUnitMatrix(identity);
        std::memcpy(coef, identity, sizeof(identity));
    }
}

// Solves for the primary weights whose XYZ sum equals the white point at Y = 1. The middle row of
// ones makes the weights add up to 1, so the three luminances add up to the requested white
// luminance. Each y must be nonzero because it is a divisor.
void CColorSpaceTransForm::calculateLightRatio(tagSSenderColorCordinate* c, uint32_t luminance)
{
    const tagSLXY* p[3] = {&c->red, &c->green, &c->blue};
    float a[3][3];
    for (int k = 0; k < 3; ++k) {
        a[0][k] = p[k]->x / p[k]->y;
        a[1][k] = 1.0f;
        a[2][k] = (1.0f - p[k]->x - p[k]->y) / p[k]->y;
    }
    const float w[3] = {c->white.x / c->white.y, 1.0f, (1.0f - c->white.x - c->white.y) / c->white.y};
    float s[3];
    m_matrix.SolveEqu(a, w, s);
    const float lum = static_cast<float>(luminance);
    c->red.l = s[0] * lum;
    c->green.l = s[1] * lum;
    c->blue.l = s[2] * lum;
    c->white.l = lum;
    spdlog::info("calculateLightRatio pColorCordinate->red.l = {} {} {} {}", c->red.l, c->green.l, c->blue.l,
                 c->white.l);
}

void CColorSpaceTransForm::calcCoef(tagSSenderColorCordinate* a, tagSSenderColorCordinate* b, float out[3][3])
{
    if (isAllZero(a) || isAllZero(b) || judgeColorGamutSame(a, b)) {
        setDiagonalOne(out);
        return;
    }
    float ta[3][3];
    float tb[3][3];
    float inv[3][3];
    colorGamutTriStimValue(a, ta);
    colorGamutTriStimValue(b, tb);
    m_matrix.PseudoInv(tb, inv);
    m_matrix.matrixMul(ta, inv, out);
}

void CColorSpaceTransForm::calcCoefSAToTarget(tagSSenderTargetCordinate* target, tagSSenderColorCordinate* screen,
                                              float out[3][3], uint8_t need, uint32_t luminance)
{
    if (need == 0) {
        setDiagonalOne(out);
        return;
    }
    // The target carries no luminances, so they start at 0 and calculateLightRatio fills them
    // before calcCoef compares or converts the gamut.
    tagSSenderColorCordinate t;
    t.red = {0.0f, target->redX, target->redY};
    t.green = {0.0f, target->greenX, target->greenY};
    t.blue = {0.0f, target->blueX, target->blueY};
    t.white = {0.0f, target->whiteX, target->whiteY};
    calculateLightRatio(&t, luminance);
    calcCoef(&t, screen, out);
}

void CColorSpaceTransForm::calcCoefSBToSA(tagSSenderColorCordinate* a, tagSSenderColorCordinate* b, float out[3][3],
                                          uint8_t need)
{
    if (need == 0) {
        setDiagonalOne(out);
        return;
    }
    calcCoef(a, b, out);
}

void CColorSpaceTransForm::adjustEachColorComponent(float* coef, float* reference, uint8_t adjust, int bScaleDownOnly)
{
    if (adjust == 0) {
        return;
    }
    // Read before coef is changed, because reference may be the same array as coef.
    const float m = getMaxValueOfCoef(reference);
    if (bScaleDownOnly != 0 && m <= 1.0f) {
        return;
    }
    for (int i = 0; i < 9; ++i) {
        // Rounds to four decimals after scaling. If m is 0 the division gives non-finite values,
        // which calcColorTransformCoef then replaces with the identity.
        coef[i] = std::floor(coef[i] / m * 10000.0f + 0.5f) / 10000.0f;
    }
    for (int k = 0; k < 3; ++k) {
        // Rounding can push a full column just over 1: 1/6, 1/6 and 2/3 become 0.1667, 0.1667 and
        // 0.6667, which add up to 1.0001. The diagonal entry absorbs the excess, here becoming
        // 0.6666 if it is the 0.6667.
        if (columnSum(coef, k) > 1.000001f) {
            const float a = coef[((k + 1) % 3) * 3 + k];
            const float b = coef[((k + 2) % 3) * 3 + k];
            coef[k * 3 + k] = 1.0f - a - b;
        }
    }
}

// A column sum is the level of one output when all three inputs are 1. The result is never below
// 0, because the search starts there.
float CColorSpaceTransForm::getMaxValueOfCoef(float* m)
{
    float best = 0.0f;
    for (int k = 0; k < 3; ++k) {
        best = std::max(best, columnSum(m, k));
    }
    return best;
}

bool CColorSpaceTransForm::IsCoefMatrixValid(float* m)
{
    constexpr float kUpper = 1.0f + kFloatEpsilon;
    for (int i = 0; i < 9; ++i) {
        // Written as a negated range test so that NaN fails as well; the column check below does
        // the same.
        if (!(m[i] >= -kFloatEpsilon && m[i] <= kUpper)) {
            return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!(columnSum(m, k) <= kUpper)) {
            return false;
        }
    }
    return true;
}

void CColorSpaceTransForm::colorGamutTriStimValue(tagSSenderColorCordinate* g, float out[3][3])
{
    calcEachColorTriStimValue(g->red, out[0]);
    calcEachColorTriStimValue(g->green, out[1]);
    calcEachColorTriStimValue(g->blue, out[2]);
}

// Converts luminance plus x and y to XYZ. For l = 10, x = 0.3, y = 0.6 this gives 5, 10 and about
// 1.67.
void CColorSpaceTransForm::calcEachColorTriStimValue(tagSLXY p, float* out)
{
    out[0] = p.l * p.x / p.y;
    out[1] = p.l;
    out[2] = (1.0f - p.x - p.y) * p.l / p.y;
}

// Compares luminances and white as well as the primaries, so equal triangles with different
// brightness count as different.
bool CColorSpaceTransForm::judgeColorGamutSame(tagSSenderColorCordinate* a, tagSSenderColorCordinate* b)
{
    const float* va = values(a);
    const float* vb = values(b);
    for (int i = 0; i < 12; ++i) {
        if (!(std::fabs(va[i] - vb[i]) < 1e-6f)) {
            return false;
        }
    }
    return true;
}

float CColorSpaceTransForm::multiplyPoint(Point p, Point q)
{
    return p.x * q.x + p.y * q.y;
}

bool CColorSpaceTransForm::RealEqual(float a, float b)
{
    return std::fabs(a - b) < kPointTolerance;
}

bool CColorSpaceTransForm::RealComp(float a, float b)
{
    return a - b > kPointTolerance;
}

// Values within the tolerance count as equal, in which case this returns a, while MaxReal returns
// b.
float CColorSpaceTransForm::MinReal(float a, float b)
{
    return RealComp(a, b) ? b : a;
}

float CColorSpaceTransForm::MaxReal(float a, float b)
{
    return RealComp(a, b) ? a : b;
}

float CColorSpaceTransForm::Max(float a, float b)
{
    return a > b ? a : b;
}

bool CColorSpaceTransForm::IsPtEqual(tagSLXY p, tagSLXY q)
{
    return std::fabs(p.l - q.l) < 1e-6f && std::fabs(p.x - q.x) < 1e-6f && std::fabs(p.y - q.y) < 1e-6f;
}

// Uses the cross product, so it tests the whole line through a and b rather than the segment. The
// limit applies to the raw product, which grows with the distance between a and b.
bool CColorSpaceTransForm::IsOnLine(Point a, Point b, Point p)
{
    const float r = (a.y - b.y) * (p.x - a.x) - (a.x - b.x) * (p.y - a.y);
    return std::fabs(static_cast<double>(r)) <= 1e-6;
}

bool CColorSpaceTransForm::IsOnPolygonLine(Point p, const tagSColorSpaceCoordinateRGB& triangle)
{
    return IsOnLine(triangle.red, triangle.green, p) || IsOnLine(triangle.green, triangle.blue, p) ||
           IsOnLine(triangle.blue, triangle.red, p);
}

bool CColorSpaceTransForm::IsPointInPolygon(const tagSColorSpaceCoordinateRGB& triangle, Point p)
{
    int count = 0;
    count += crossesEdge(triangle.red, triangle.blue, p) ? 1 : 0;
    count += crossesEdge(triangle.red, triangle.green, p) ? 1 : 0;
    count += crossesEdge(triangle.green, triangle.blue, p) ? 1 : 0;
    return count % 2 == 1;
}

Point CColorSpaceTransForm::PointInLine(Point a, Point b, Point p)
{
    // The first end is taken as the left (or lower) end.
    if (std::fabs(a.y - b.y) < kPointTolerance) {
        if (RealComp(a.x, p.x)) {
            return a;
        }
        return RealComp(b.x, p.x) ? Point{p.x, a.y} : Point{b.x, a.y};
    }
    if (std::fabs(a.x - b.x) < kPointTolerance) {
        if (RealComp(a.y, p.y)) {
            return a;
        }
        return RealComp(b.y, p.y) ? Point{a.x, p.y} : Point{a.x, b.y};
    }
    const float k = (b.y - a.y) / (b.x - a.x);
    const float c = a.y - k * a.x;
    Point foot;
    // Intersects the line with its perpendicular through p. The flat and upright cases returned
    // above, so k is neither zero nor infinite.
    foot.x = ((p.y + p.x / k) - c) / (k + 1.0f / k);
    foot.y = k * foot.x + c;
    // The ratio is negative when the foot lies between the ends, from 0 to 1 beyond a, and above 1
    // beyond b. With a = (0,0) and b = (1,1), p = (1,0) gives -1 and returns the foot (0.5,0.5),
    // while p = (-1,0) gives 1/3 and returns a.
    const float t = (foot.y - a.y) / (foot.y - b.y);
    if (t < -kPointTolerance) {
        return foot;
    }
    return 1.0f - t > kPointTolerance ? a : b;
}
