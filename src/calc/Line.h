#pragma once

#include "calc/PointEx.h"

// A straight line A*x + B*y + C = 0 and the segment tests of the polygon code.
class CLine {
public:
    using Point = CPointEx<float>;

    // Slope of a vertical line (no finite slope).
    static constexpr float kVerticalSlope = 3.4028235e38f;
    // Tolerance of the segment and intersection tests (float epsilon).
    static constexpr float kTolerance = 1.1920929e-7f;

    CLine() = default;
    CLine(const Point& p1, const Point& p2);
    // Through p with slope k; the vertical marker is not treated apart.
    CLine(const Point& p, float k);
    ~CLine() {}

    void Relocate(const Point& p1, const Point& p2);
    // As CLine(p, k), but the vertical marker gives the line x = p.x.
    void CreateLine(float k, const Point& p);

    // Intersection (Cramer's rule); parallel lines give (6553600000, 6553600000).
    Point operator&(const CLine& other) const;

    float GetXbyY(float y) const;
    float GetYbyX(float x) const;
    float GetSlop() const;
    static float GetSlop(const Point& p1, const Point& p2);
    // Distance (not squared) from p to the line.
    float Distance2(const Point& p) const;
    bool IsSameSide(const Point& p1, const Point& p2) const;
    Point GetFootPoint(const Point& p) const;
    // Least-squares fit of y on x.
    void FitLine(const float* x, const float* y, int n);

    static bool IsRectCross(const Point& p1, const Point& p2, const Point& q1, const Point& q2);
    static bool IsLineSegmentCross(const Point& p1, const Point& p2, const Point& q1, const Point& q2);
    static bool IsCross(const Point& p1, const Point& p2, const Point& q1, const Point& q2);
    static bool GetSegmentCross(const Point& p1, const Point& p2, const Point& q1, const Point& q2,
                                float& x, float& y);

    float A = 0.0f;
    float B = 0.0f;
    float C = 0.0f;
};
