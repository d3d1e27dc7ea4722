/*
 * Converts colour temperatures to chromaticities by formula and back by searching tables made with
 * that same formula. The constructor fills the tables and the list of estimator intervals once;
 * the conversions and isCoordInArea then only read them. The way back moves a point to CIE 1960 u,
 * v, picks the daylight or the Planckian table, finds the entries around the nearest one and
 * interpolates between them in reciprocal temperature. The intervals come from solving a cubic
 * estimator for its two bounding levels, with m_crests, m_brackets and m_roots as working storage
 * between the steps.
 */
#include "calc/CCT2ColorCoord.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

#include <spdlog/spdlog.h>

namespace {

// Near 1000 a float step is about 6e-5, so a temperature compared with this tolerance has to match
// exactly.
constexpr float kTolerance = 1.1920929e-7f;
constexpr float kMinCCT = 1000.0f;
constexpr float kMaxCCT = 25000.0f;
// Estimator levels bounding the daylight table.
constexpr float kLowLevel = 4000.0f;
// Both levels belong to the daylight side: CCTtoColorCoord tests them inclusively, and the
// daylight table starts and ends on them.
constexpr float kHighLevel = 15000.0f;

struct SStdCoord {
    int T;
    float x;
    float y;
};

}  // namespace

// Chromaticities below 1667 K, in descending temperature.
static const SStdCoord g_stdcoord[10] = {
    {1667, 0.5650f, 0.4028f}, {1639, 0.5683f, 0.4014f}, {1613, 0.5715f, 0.4000f}, {1587, 0.5747f, 0.3986f},
    {1563, 0.5778f, 0.3972f}, {1538, 0.5808f, 0.3957f}, {1515, 0.5837f, 0.3942f}, {1400, 0.5970f, 0.3890f},
    {1200, 0.6230f, 0.3700f}, {1000, 0.6490f, 0.3470f},
};

namespace {

float uvDistance(const SPointF& a, const SPointF& b)
{
    const float du = a.x - b.x;
    const float dv = a.y - b.y;
    return std::sqrt(du * du + dv * dv);
}

}  // namespace

CCCT2ColorCoord::CCCT2ColorCoord()
{
    try {
        CalcColorGamut();
        ColorCoordTables();
    } catch (const std::exception& e) {
        // A failed build empties all the lists, so no half-filled table is searched. isCoordInArea
        // then returns false, and a search of an empty table ends in NaN, which
        // TriangAlgCalcRelativeCCT rejects by its range test. CCTtoColorCoord needs none of the
        // lists and keeps working.
        spdlog::error("CCCT2ColorCoord: building the tables failed: {}", e.what());
        m_daylight.clear();
        m_planckian.clear();
        m_crests.clear();
        m_brackets.clear();
        m_roots.clear();
        m_areas.clear();
    }
}

bool CCCT2ColorCoord::isCCTInRange(float T) const
{
    // Both ends are included, and NaN fails because its comparisons are false.
    return T >= kMinCCT && T <= kMaxCCT;
}

float CCCT2ColorCoord::CalcUrd(int T) const
{
    // For example 4000 K gives 250 and 6500 K about 153.85. T must not be 0.
    return (1.0f / static_cast<float>(T)) * 1000000.0f;
}

void CCCT2ColorCoord::ColorCoordXYtoUV(SPointF xy, SPointF* uv) const
{
    assert(uv != nullptr);
    // D65 as a check: d = 12 * 0.3290 - 2 * 0.3127 + 3 = 6.3226, which gives u = 0.1978 and v =
    // 0.3122.
    const float d = 12.0f * xy.y - 2.0f * xy.x + 3.0f;
    uv->x = 4.0f * xy.x / d;
    uv->y = 6.0f * xy.y / d;
}

bool CCCT2ColorCoord::CCTtoColorCoord(float T, SPointF* out, bool bOnlyFormula)
{
    assert(out != nullptr);
    if (!isCCTInRange(T)) {
        return false;
    }
    // The cube reaches about 1.6e13 at 25000 K, so the powers are taken in double to keep the
    // small terms accurate.
    const double t = T;
    const double t2 = t * t;
    const double t3 = t2 * t;
    float x = 0.0f;
    double y = 0.0;
    if (T >= kLowLevel && T <= kHighLevel) {
        // CIE daylight locus.
        if (T < 7000.0f) {
            x = static_cast<float>(-4.607e9 / t3 + 2.9678e6 / t2 + 0.09911e3 / t + 0.244063);
        } else {
            x = static_cast<float>(-2.0064e9 / t3 + 1.9018e6 / t2 + 0.24748e3 / t + 0.23704);
        }
        const double xd = x;
        y = -3.0 * xd * xd + 2.87 * xd - 0.275;
    } else if (T >= 1667.0f) {
        // Cubic-spline approximation of the Planckian locus.
        if (T < kLowLevel) {
            x = static_cast<float>(-0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.17991);
        } else {
            x = static_cast<float>(-3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.24039);
        }
        const double xd = x;
        if (T < 2000.0f) {
            y = -1.1063814 * xd * xd * xd - 1.3481102 * xd * xd + 2.18555832 * xd - 0.20219683;
        } else if (T < kLowLevel) {
            y = -0.9549476 * xd * xd * xd - 1.37418593 * xd * xd + 2.09137015 * xd - 0.16748867;
        } else {
            y = 3.081758 * xd * xd * xd - 5.8733867 * xd * xd + 3.75112997 * xd - 0.37001483;
        }
    } else {
        // Tabulated below 1667 K, interpolated in reciprocal temperature.
        bool found = false;
        // Walks up from 1000 K to 1667 K. For T = 1300 the neighbours are 1200 and 1400 K with
        // reciprocals 833.3 and 714.3; T has 769.2, so the weight is 64.1 / 119.0 = 0.538 and x =
        // 0.6230 - 0.0260 * 0.538 = 0.6090.
        for (int i = 9; i >= 0 && !found; --i) {
            if (std::fabs(T - static_cast<float>(g_stdcoord[i].T)) < kTolerance) {
                x = g_stdcoord[i].x;
                y = g_stdcoord[i].y;
                found = true;
            } else if (i > 0 && static_cast<float>(g_stdcoord[i].T) < T && T < static_cast<float>(g_stdcoord[i - 1].T)) {
                const SStdCoord& lower = g_stdcoord[i];
                const SStdCoord& upper = g_stdcoord[i - 1];
                const float mLower = CalcUrd(lower.T);
                const float weight = (mLower - CalcUrd(static_cast<int>(T))) / (mLower - CalcUrd(upper.T));
                x = lower.x + (upper.x - lower.x) * weight;
                y = lower.y + (upper.y - lower.y) * weight;
                found = true;
            }
        }
    }
    out->x = x;
    out->y = static_cast<float>(y);
    // D65 as written in ITU-R BT.709 rather than its formula value.
    if (!bOnlyFormula && std::fabs(T - 6500.0f) < 0.00001f) {
        // Only exactly 6500 comes here, as floats of that size are about 0.0005 apart. The formula
        // alone gives about (0.31278, 0.32918).
        out->x = 0.3127f;
        out->y = 0.3290f;
    }
    return true;
}

// Returns false with T untouched when the point lies outside the accepted band. When the computed
// temperature is out of range it also returns false, but T has then already been written.
bool CCCT2ColorCoord::TriangAlgCalcRelativeCCT(SPointF xy, float* T, bool bOnlyFormula)
{
    assert(T != nullptr);
    const float x = xy.x;
    const float y = xy.y;
    // Accepts the band between two falling lines in the x, y plane. A NaN coordinate passes, since
    // its comparisons are false, but ends as a NaN temperature and fails the range test below.
    if (-0.9167f * x + 0.4836f - y > kTolerance || -1.0545f * x + 1.0314f - y < kTolerance) {
        return false;
    }
    SPointF uv;
    ColorCoordXYtoUV(xy, &uv);
    // The two lines cross the locus close to 15000 K and 4000 K. A point beyond either belongs to
    // the Planckian table; D65 lies between them and uses the daylight table.
    const bool planckian = -1.2237f * x + 0.5906f - y > kTolerance || 3.6769f * x - 1.022f - y > kTolerance;
    sCIE1931 pair[2];
    SearchNearestTwoPoint(uv, pair, planckian ? m_planckian : m_daylight);
    const float urd = TriangCalUrd(uv, pair);
    const float cct = std::round(1000000.0f / urd);
    *T = cct;
    if (!isCCTInRange(cct)) {
        return false;
    }
    if (!bOnlyFormula && std::fabs(x - 0.3127f) < 0.00001f && std::fabs(y - 0.3290f) < 0.00001f) {
        *T = 6500.0f;
    }
    return true;
}

// Relies on the distance falling steadily towards the nearest entry, and stops at the first entry
// that is no closer. That entry and the one before the nearest become the pair, so the pair
// encloses the nearest entry. If the nearest is the first entry, it serves as pair[0] itself.
bool CCCT2ColorCoord::SearchNearestTwoPoint(SPointF uv, sCIE1931 pair[2], const std::vector<sCIE1931>& table) const
{
    const sCIE1931 zero{};
    float best = 10.0f;
    std::size_t nearest = 0;
    bool haveNearest = false;
    for (std::size_t e = 0; e < table.size(); ++e) {
        const float d = uvDistance(uv, table[e].uv);
        if (d < best) {
            best = d;
            nearest = e;
            haveNearest = true;
        } else if (haveNearest && d < 10.0f) {
            pair[0] = table[nearest >= 1 ? nearest - 1 : 0];
            pair[1] = table[e];
            return true;
        }
    }
    if (table.empty()) {
        pair[0] = zero;
    } else if (nearest >= 1 && nearest < table.size() - 1) {
        pair[0] = table[nearest - 1];
    } else {
        pair[0] = table[nearest];
    }
    pair[1] = zero;
    return true;
}

float CCCT2ColorCoord::TriangCalUrd(SPointF uv, const sCIE1931 pair[2]) const
{
    const float l = uvDistance(pair[0].uv, pair[1].uv);
    const float d0 = uvDistance(uv, pair[0].uv);
    const float d1 = uvDistance(uv, pair[1].uv);
    // The length l cancels out, leaving d0² / (d0² + d1²): equal distances give 0.5, distances of
    // 1 and 3 give 0.1. If both pair points coincide, l is 0 and the result is NaN.
    const float w = (d0 * d0 / l) / (d0 * d0 / l + d1 * d1 / l);
    return pair[0].urd + (pair[1].urd - pair[0].urd) * w;
}

bool CCCT2ColorCoord::isCoordInArea(SPointF xy) const
{
    const float x = xy.x;
    const float y = xy.y;
    // The negated test also turns away NaN, and y = 0.1858 is excluded because n has no value
    // there.
    if (!(x > 0.0f && x < 1.0f && y > 0.0f && y < 1.0f) || y == 0.1858f) {
        return false;
    }
    // a < n < b with n = (x - 0.3320) / (0.1858 - y), without dividing.
    for (const SFloatArea& area : m_areas) {
        const float a = area.lower;
        const float b = area.upper;
        if (y > 0.1858f) {
            // Above 0.1858 the divisor is negative, so multiplying by it turns both comparisons
            // round. D65 has n = -0.0193 / -0.1432 = 0.135, an estimate of about 6504 K, and is
            // inside.
            if (a * y + x < a * 0.1858f + 0.3320f && b * 0.1858f + 0.3320f < b * y + x) {
                return true;
            }
        } else if (a * y + x > a * 0.1858f + 0.3320f && b * 0.1858f + 0.3320f > b * y + x) {
            return true;
        }
    }
    return false;
}

float CCCT2ColorCoord::Solvef(float n, float T) const
{
    return 437.0f * n * n * n + 3601.0f * n * n + 6831.0f * n + 5517.0f - T;
}

float CCCT2ColorCoord::Solveff(float n) const
{
    // Derivative of Solvef with respect to n. The constants in SolveCrest are its two zeros, so
    // the three have to change together.
    return 1311.0f * n * n + 7202.0f * n + 6831.0f;
}

bool CCCT2ColorCoord::SolveCrest()
{
    m_crests.push_back(-4.2745523f);  // local maximum
    m_crests.push_back(-1.2189642f);  // local minimum
    return true;
}

bool CCCT2ColorCoord::isSearchNewArea(int k, float T) const
{
    // The slope midway between the turning points tells which is the maximum. A root lies beyond
    // the left one only if a maximum there is above T or a minimum below it, and the other way
    // round on the right.
    const float mid = (m_crests.at(0) + m_crests.at(1)) / 2.0f;
    const float v = Solvef(m_crests.at(k - 1), T);
    if (Solveff(mid) > 0.0f) {
        return k == 1 ? v < 0.0f : v > 0.0f;
    }
    return k == 1 ? v > 0.0f : v < 0.0f;
}

void CCCT2ColorCoord::SearchNewArea(float start, float step, float* out, float T) const
{
    assert(out != nullptr);
    const float v = Solvef(start, T);
    // Each trial is measured from the start; a bound keeps a search without
    // a sign change finite.
    for (int j = 0; j < 128; ++j) {
        // The distance doubles each time. Leftwards at 4000 K the trials reach -4.2746 - 1.28 =
        // -5.5546 at j = 7, the first one past the root near -5.52.
        const float trial = start + step * std::ldexp(1.0f, j);
        if (Solvef(trial, T) * v < 0.0f) {
            *out = trial;
            return;
        }
    }
}

bool CCCT2ColorCoord::AreaSolve(float T)
{
    SolveCrest();
    const float c0 = m_crests.at(0);
    const float c1 = m_crests.at(1);
    // Opposite signs mean a root between the turning points, so these become the first bracket;
    // the loop below then widens it outwards. At 4000 K the values are about 3983 and -2251, at
    // 15000 K both are negative and nothing is added.
    if (Solvef(c0, T) * Solvef(c1, T) < 0.0f) {
        m_brackets.push_back(c0);
        m_brackets.push_back(c1);
    }
    for (int k = 1; k <= 2; ++k) {
        if (!isSearchNewArea(k, T)) {
            continue;
        }
        float& end = m_brackets.at(k - 1);
        SearchNewArea(m_crests.at(k - 1), (k == 1 ? -1.0f : 1.0f) * 0.01f, &end, T);
    }
    return true;
}

void CCCT2ColorCoord::CalDivArea(std::vector<float>& roots, float T)
{
    const float a = m_brackets.at(0);
    const float b = m_brackets.at(1);
    if (b <= a) {
        return;
    }
    constexpr int kSteps = 20;
    const float step = (b - a) / static_cast<float>(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        float lo = a + step * static_cast<float>(i);
        // The last slice ends exactly on b, so rounding in the steps cannot leave a gap at the
        // right end.
        float hi = i == kSteps - 1 ? b : std::min(a + step * static_cast<float>(i + 1), b);
        float fLo = Solvef(lo, T);
        const float product = fLo * Solvef(hi, T);
        float root = (lo + hi) / 2.0f;
        // Equal signs at both ends mean no crossing was seen in this slice. A product of exactly 0
        // goes on and takes the slice's midpoint as the root.
        if (product > 0.0f || std::isnan(product)) {
            continue;
        }
        if (product < 0.0f) {
            while (static_cast<double>(hi) - static_cast<double>(lo) > 1e-6) {
                const float mid = (lo + hi) / 2.0f;
                const float fMid = Solvef(mid, T);
                // Stops once lo and hi are neighbouring floats: the midpoint then equals one of
                // them and the width could never shrink further.
                if (fMid == 0.0f || mid <= lo || mid >= hi) {
                    root = mid;
                    break;
                }
                if (fLo * fMid < 0.0f) {
                    hi = mid;
                } else {
                    lo = mid;
                    fLo = fMid;
                }
                root = (lo + hi) / 2.0f;
            }
        }
        m_roots.push_back(root);
        roots.push_back(root);
    }
}

void CCCT2ColorCoord::CalcColorGamut()
{
    std::vector<float> roots;
    // 4000 has to come first: at 15000 no bracket is added, so an empty list would make at()
    // throw. The roots are about -5.52, -2.46 and -0.26 for 4000 and 0.91 for 15000.
    for (const float level : {kLowLevel, kHighLevel}) {
        AreaSolve(level);
        CalDivArea(roots, level);
        // The bracket list is kept: the second level reuses its left end.
        m_crests.clear();
        m_roots.clear();
    }
    // Insertion sort, ascending and stable.
    for (std::size_t i = 1; i < roots.size(); ++i) {
        const float v = roots[i];
        std::size_t j = i;
        while (j > 0 && roots[j - 1] > v) {
            roots[j] = roots[j - 1];
            --j;
        }
        roots[j] = v;
    }
    for (std::size_t i = 0; i + 1 < roots.size(); ++i) {
        // The estimator crosses neither level between neighbouring roots, so its value at the
        // midpoint decides for the whole interval. Kept are about (-5.52, -2.46) and (-0.26,
        // 0.91); the middle one gives about 1780 and is dropped.
        const float g = Solvef((roots[i] + roots[i + 1]) / 2.0f, 0.0f);
        if (g > kLowLevel && g < kHighLevel) {
            m_areas.push_back({roots[i], roots[i + 1]});
        }
    }
}

void CCCT2ColorCoord::ColorCoordTables()
{
    auto entry = [this](int T) {
        sCIE1931 e;
        e.urd = CalcUrd(T);
        e.T = T;
        // Formula only, so that the 6500 K entry stays on the same curve as its neighbours. The u,
        // v step needs the x, y written here.
        CCTtoColorCoord(static_cast<float>(T), &e.xy, true);
        ColorCoordXYtoUV(e.xy, &e.uv);
        return e;
    };
    m_daylight.clear();
    // 2201 entries, matching the range CCTtoColorCoord computes as daylight; the 2600 entries on
    // either side of it go to the other table.
    for (int T = 4000; T <= 15000; T += 5) {
        m_daylight.push_back(entry(T));
    }
    for (int T = 1000; T <= 3995; T += 5) {
        m_planckian.push_back(entry(T));
    }
    for (int T = 15005; T <= 25000; T += 5) {
        m_planckian.push_back(entry(T));
    }
}
