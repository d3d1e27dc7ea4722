/*
 * Keeps its own copy of a vertex list and moves a point lying outside the polygon to a nearby
 * place just inside the boundary. GetPointCloser picks the method by convexity: the convex one
 * looks for the edge between the centroid and the point, the concave one searches the vertices and
 * edges for the nearest place. Both leave a point that is already inside unchanged, and both
 * finish with a tiny step toward the centroid to get off the boundary.
 */
#include "calc/Polygon.h"

#include <cassert>

#include <spdlog/spdlog.h>

#include "calc/Line.h"

namespace {
using PolygonPoint = CPolygon::Point;

float distance(const PolygonPoint& a, const PolygonPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

CPolygon::CPolygon(const std::vector<PolygonPoint>* vertices)
{
    if (vertices != nullptr) {
        m_vertices = *vertices;
    }
    // The assert vanishes in builds with NDEBUG, so the point methods repeat the check at run time
    // through checkVertexCount.
    assert(m_vertices.size() >= 3);
}

CPolygon::CPolygon(const PolygonPoint* vertices, unsigned count)
{
    for (unsigned i = 0; vertices != nullptr && i < count; ++i) {
        m_vertices.push_back(vertices[i]);
    }
    assert(m_vertices.size() >= 3);
}

bool CPolygon::checkVertexCount() const
{
    if (m_vertices.size() < 3) {
        spdlog::error("CPolygon: {} vertices, at least 3 needed", m_vertices.size());
        return false;
    }
    return true;
}

bool CPolygon::IsConvex() const
{
    const std::size_t n = m_vertices.size();
    if (n < 2) {
        return true;
    }
    const std::vector<PolygonPoint>& v = m_vertices;
    float reference = 0.0f;
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t next = i + 1 < n ? i + 1 : 0;
        // Cross product of the incoming and outgoing edges at vertex i; its sign is the turning
        // direction. For (0,0), (2,0), (0.5,0.5), (0,2) the turns are 1 and then -2, so the
        // polygon is concave. A straight vertex gives 0 and is accepted.
        const float turn = (v[i].x - v[i - 1].x) * (v[next].y - v[i].y) - (v[i].y - v[i - 1].y) * (v[next].x - v[i].x);
        if (i == 1) {
            reference = turn;
        } else if (turn * reference < 0.0f) {
            return false;
        }
    }
    return true;
}

bool CPolygon::GetPointCloser(PolygonPoint* p) const
{
    if (!IsConvex()) {
        return GetPointCloser2Concave(p);
    }
    return GetPointCloser2Convex(p);
}

// This is the mean of the vertices, not the centre of area; inside a convex polygon it is an
// interior point, but for a concave one it can lie outside. The list must not be empty.
PolygonPoint CPolygon::centroid() const
{
    PolygonPoint c(0.0f, 0.0f);
    for (const PolygonPoint& v : m_vertices) {
        c.x += v.x;
        c.y += v.y;
    }
    c.x /= static_cast<float>(m_vertices.size());
    c.y /= static_cast<float>(m_vertices.size());
    return c;
}

PolygonPoint CPolygon::MakePointCloser(const PolygonPoint& from, const PolygonPoint& toward) const
{
    // A vertical step has the slope marker: k*k overflows, d is 0 and the point stays.
    const float k = CLine::GetSlop(from, toward);
    // Chosen so that the whole step is 0.00001 long whatever the slope: k = 0.75 gives d =
    // 0.000008 in x and 0.000006 in y.
    const float d = 0.00001f / std::sqrt(k * k + 1.0f);
    if (toward.x > from.x) {
        return PolygonPoint(from.x + d, from.y + k * d);
    }
    return PolygonPoint(from.x - d, from.y - k * d);
}

bool CPolygon::GetPointCloser2Convex(PolygonPoint* p) const
{
    assert(p != nullptr);
    if (!checkVertexCount()) {
        return false;
    }
    if (G_IsPointInPolygon1(&m_vertices, *p)) {
        return true;
    }
    const PolygonPoint c = centroid();
    const std::size_t n = m_vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = i + 1 < n ? i + 1 : 0;
        const PolygonPoint& a = m_vertices[i];
        const PolygonPoint& b = m_vertices[next];
        // The crossed edge is the one facing the point, as the centroid is inside and the point
        // outside.
        if (!CLine::IsCross(c, *p, a, b)) {
            continue;
        }
        const PolygonPoint foot = CLine(a, b).GetFootPoint(*p);
        const PolygonPoint q = MakePointCloser(foot, c);
        // The foot can lie beyond the ends of the edge, where the nudge does not bring it inside;
        // the nearer end vertex is then used as the starting place.
        if (G_IsPointInPolygon1(&m_vertices, q)) {
            *p = q;
        } else {
            const PolygonPoint& end = distance(a, *p) < distance(b, *p) ? a : b;
            *p = MakePointCloser(end, c);
        }
        return true;
    }
    // No edge counted as crossed; *p still holds the caller's value.
    spdlog::error("GetPointCloser2Convex faild!");
    return false;
}

bool CPolygon::GetPointCloser2Concave(PolygonPoint* p) const
{
    assert(p != nullptr);
    if (!checkVertexCount()) {
        return false;
    }
    if (G_IsPointInPolygon1(&m_vertices, *p)) {
        return true;
    }
    // Starting from the nearest vertex guarantees a candidate even when no perpendicular foot
    // falls within an edge.
    PolygonPoint best = m_vertices[0];
    float bestDist = distance(best, *p);
    for (const PolygonPoint& v : m_vertices) {
        const float d = distance(v, *p);
        if (d < bestDist) {
            best = v;
            bestDist = d;
        }
    }
    const std::size_t n = m_vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PolygonPoint& a = m_vertices[i];
        const PolygonPoint& b = m_vertices[i + 1 < n ? i + 1 : 0];
        const PolygonPoint foot = CLine(a, b).GetFootPoint(*p);
        const float d = distance(foot, *p);
        // The foot is on the edge's line, so for a sloping edge its x range alone tells whether it
        // lies between the ends. Feet outside are skipped, since the vertices already cover that
        // case.
        if (d < bestDist && foot.x >= std::fmin(a.x, b.x) && foot.x <= std::fmax(a.x, b.x)) {
            best = foot;
            bestDist = d;
        }
    }
    *p = MakePointCloser(best, centroid());
    return true;
}
