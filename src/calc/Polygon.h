#pragma once

#include <cmath>
#include <vector>

#include "calc/PointEx.h"

// Point-in-polygon test (even-odd rule, ray towards smaller x); a point
// within 0.0001 of a vertex in both coordinates counts as inside.
template <typename P>
bool G_IsPointInPolygon1(const std::vector<P>* vertices, P point)
{
    if (vertices == nullptr || vertices->empty()) {
        return false;
    }
    const std::vector<P>& v = *vertices;
    for (const P& q : v) {
        if (std::fabs(point.x - q.x) < 0.0001f && std::fabs(point.y - q.y) < 0.0001f) {
            return true;
        }
    }
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const bool spans = (point.y > v[i].y && v[j].y >= point.y) || (point.y > v[j].y && v[i].y >= point.y);
        if (spans && (point.x >= v[i].x || point.x >= v[j].x)) {
            if (point.x > v[i].x + (point.y - v[i].y) / (v[j].y - v[i].y) * (v[j].x - v[i].x)) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// A closed polygon of chromaticity points (a gamut triangle in practice)
// that pulls a point lying outside it to a point just inside.
class CPolygon {
public:
    using Point = CPointEx<float>;

    explicit CPolygon(const std::vector<Point>* vertices);
    CPolygon(const Point* vertices, unsigned count);

    bool IsConvex() const;
    // Moves p into the polygon; the concave method when not convex.
    bool GetPointCloser(Point* p) const;
    bool GetPointCloser2Convex(Point* p) const;
    bool GetPointCloser2Concave(Point* p) const;
    // The point 0.00001 from `from` on the line towards `toward`.
    Point MakePointCloser(const Point& from, const Point& toward) const;

private:
    bool checkVertexCount() const;
    Point centroid() const;

    std::vector<Point> m_vertices;
};
