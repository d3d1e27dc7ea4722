/*
 * Holds a line as the coefficients of A*x + B*y + C = 0 and answers geometric questions from them,
 * so vertical lines need no special case except where a slope is involved. The coefficients are
 * not normalised, which is why distances and foot points divide by the length of (A, B) or its
 * square. The static segment tests use no line object and build on each other: a bounding box
 * check, then a straddle check both ways, then the crossing point itself.
 */
#include "calc/Line.h"

#include <algorithm>
#include <cmath>

namespace {
using LinePoint = CLine::Point;

bool nearlyEqual(const LinePoint& a, const LinePoint& b)
{
    return std::fabs(a.x - b.x) < CLine::kTolerance && std::fabs(a.y - b.y) < CLine::kTolerance;
}

// Signed area of (a, b, c): cross product of b - a with c - a.
float signedArea(const LinePoint& a, const LinePoint& b, const LinePoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// False when q1 and q2 lie on the same side of the line p1p2, or one on it
// and the other off it.
bool straddles(const LinePoint& p1, const LinePoint& p2, const LinePoint& q1, const LinePoint& q2)
{
    const float s1 = signedArea(p1, p2, q1);
    const float s2 = signedArea(p1, p2, q2);
    // Two points that are both within tolerance of the line pass as straddling, so collinear
    // segments get through here and only the bounding box test in IsCross separates those lying
    // apart.
    return !(s1 * s2 >= 0.0f && (std::fabs(s1) > CLine::kTolerance || std::fabs(s2) > CLine::kTolerance));
}

}  // namespace

CLine::CLine(const LinePoint& p1, const LinePoint& p2)
{
    Relocate(p1, p2);
}

CLine::CLine(const LinePoint& p, float k) : A(-k), B(1.0f), C(-(p.y - k * p.x)) {}

// (0, 0) and (1, 2) give A = 2, B = -1, C = 0, that is y = 2x. The points must differ, as equal
// ones leave A and B at 0 and define no direction.
void CLine::Relocate(const LinePoint& p1, const LinePoint& p2)
{
    A = p2.y - p1.y;
    B = p1.x - p2.x;
    C = p2.x * p1.y - p2.y * p1.x;
}

void CLine::CreateLine(float k, const LinePoint& p)
{
    // The marker is the largest finite float, so an exact comparison finds it; in the general form
    // k * p.x would overflow for |p.x| above 1.
    if (k == kVerticalSlope) {
        A = 1.0f;
        B = 0.0f;
        C = -p.x;
        return;
    }
    A = -k;
    B = 1.0f;
    C = -(p.y - k * p.x);
}

CLine::Point CLine::operator&(const CLine& other) const
{
    const float d = A * other.B - B * other.A;
    if (std::fabs(d) < kTolerance) {
        return LinePoint(6553600000.0f, 6553600000.0f);
    }
    return LinePoint((B * other.C - other.B * C) / d, (other.A * C - A * other.C) / d);
}

// Needs A other than 0, as a horizontal line has no single x for a given y.
float CLine::GetXbyY(float y) const
{
    return -(B * y + C) / A;
}

// Needs B other than 0, as a vertical line has no single y for a given x.
float CLine::GetYbyX(float x) const
{
    return -(A * x + C) / B;
}

float CLine::GetSlop() const
{
    return B == 0.0f ? kVerticalSlope : -A / B;
}

float CLine::GetSlop(const LinePoint& p1, const LinePoint& p2)
{
    if (p1.x == p2.x) {
        return kVerticalSlope;
    }
    return (p2.y - p1.y) / (p2.x - p1.x);
}

float CLine::Distance2(const LinePoint& p) const
{
    return std::fabs(A * p.x + B * p.y + C) / std::sqrt(A * A + B * B);
}

bool CLine::IsSameSide(const LinePoint& p1, const LinePoint& p2) const
{
    // The sign of A*x + B*y + C tells the side; a point exactly on the line makes the product 0
    // and counts as not on the same side.
    return (A * p1.x + B * p1.y + C) * (A * p2.x + B * p2.y + C) > 0.0f;
}

// The foot is on the infinite line and may fall outside the segment the line was built from, so
// callers that work with edges have to check that themselves.
CLine::Point CLine::GetFootPoint(const LinePoint& p) const
{
    const float n = A * A + B * B;
    return LinePoint((B * B * p.x - A * B * p.y - A * C) / n, (A * A * p.y - A * B * p.x - B * C) / n);
}

void CLine::FitLine(const float* x, const float* y, int n)
{
    double sumX = 0.0, sumY = 0.0, sumXY = 0.0, sumXX = 0.0;
    for (int i = 0; i < n; ++i) {
        sumX += x[i];
        sumY += y[i];
        sumXY += x[i] * y[i];
        sumXX += x[i] * x[i];
    }
    const double meanX = sumX / n;
    const double meanY = sumY / n;
    // Points (0, 1), (1, 3), (2, 5) give (13 - 9) / (5 - 3) = 2 and intercept 1. The divisor is 0
    // unless at least two x values differ.
    const float k = static_cast<float>((sumXY - n * meanX * meanY) / (sumXX - n * meanX * meanX));
    const float intercept = static_cast<float>(meanY - k * meanX);
    CreateLine(k, LinePoint(0.0f, intercept));
}

bool CLine::IsRectCross(const LinePoint& p1, const LinePoint& p2, const LinePoint& q1, const LinePoint& q2)
{
    // The comparisons include equality, so boxes that merely touch still go on to the exact test.
    return std::max(q1.x, q2.x) >= std::min(p1.x, p2.x) && std::max(p1.x, p2.x) >= std::min(q1.x, q2.x) &&
           std::max(q1.y, q2.y) >= std::min(p1.y, p2.y) && std::max(p1.y, p2.y) >= std::min(q1.y, q2.y);
}

bool CLine::IsLineSegmentCross(const LinePoint& p1, const LinePoint& p2, const LinePoint& q1, const LinePoint& q2)
{
    // Both directions are needed: one segment can straddle the other's line well beyond that
    // segment's ends.
    return straddles(p1, p2, q1, q2) && straddles(q1, q2, p1, p2);
}

bool CLine::IsCross(const LinePoint& p1, const LinePoint& p2, const LinePoint& q1, const LinePoint& q2)
{
    // The same segment, in either direction, is no crossing.
    if ((nearlyEqual(p1, q1) && nearlyEqual(p2, q2)) || (nearlyEqual(p1, q2) && nearlyEqual(p2, q1))) {
        return false;
    }
    if (!IsRectCross(p1, p2, q1, q2)) {
        return false;
    }
    return IsLineSegmentCross(p1, p2, q1, q2);
}

bool CLine::GetSegmentCross(const LinePoint& p1, const LinePoint& p2, const LinePoint& q1, const LinePoint& q2, float& x,
                            float& y)
{
    if (!IsCross(p1, p2, q1, q2)) {
        return false;
    }
    const LinePoint dp(p2.x - p1.x, p2.y - p1.y);
    const LinePoint dq(q2.x - q1.x, q2.y - q1.y);
    const float dx = (p1.y - p2.y) * dq.x - (q1.y - q2.y) * dp.x;
    const float dy = (p1.x - p2.x) * dq.y - (q1.x - q2.x) * dp.y;
    // Collinear overlapping segments pass IsCross but have no single crossing point; their cross
    // product is near 0, so x and y stay untouched.
    if (std::fabs(dx) < kTolerance || std::fabs(dy) < kTolerance) {
        return false;
    }
    // p1 + t*dp on the line through q1, q2; dx = dp x dq and dy = -dx.
    const float num = (q1.x - p1.x) * dq.y - (q1.y - p1.y) * dq.x;
    // For (0,0)-(2,2) and (0,2)-(2,0), dx = -8 and num = -4, so t = 0.5 and the point is (1, 1).
    // The minus in the y line cancels the opposite sign of dy.
    x = p1.x + dp.x * num / dx;
    y = p1.y - dp.y * num / dy;
    return true;
}
