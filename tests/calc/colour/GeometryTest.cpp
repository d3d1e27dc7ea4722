#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calc/Line.h"
#include "calc/Matrix.h"
#include "calc/Polygon.h"

namespace {

using P = CPointEx<float>;

struct CrossCase {
    const char* name;
    P p1, p2, q1, q2;
    bool expected;
};

TEST(LineTest, SegmentCrossing)
{
    const CrossCase cases[] = {
        {"same segment", {0, 0}, {1, 1}, {0, 0}, {1, 1}, false},
        {"same segment reversed", {0, 0}, {1, 1}, {1, 1}, {0, 0}, false},
        {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"T junction", {0, 0}, {2, 0}, {1, 0}, {1, 2}, false},
        {"L at an end point", {0, 0}, {2, 0}, {2, 0}, {2, 2}, false},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"collinear disjoint", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"apart", {0, 0}, {1, 1}, {2, 0}, {3, 1}, false},
        {"lines cross beyond the segments", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
    };
    for (const CrossCase& c : cases) {
        EXPECT_EQ(CLine::IsCross(c.p1, c.p2, c.q1, c.q2), c.expected) << c.name;
    }
}

TEST(LineTest, SegmentCrossPoint)
{
    float x = -1.0f, y = -1.0f;
    ASSERT_TRUE(CLine::GetSegmentCross({0, 0}, {2, 2}, {0, 2}, {2, 0}, x, y));
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    ASSERT_TRUE(CLine::GetSegmentCross({0, 0}, {4, 2}, {1, 3}, {3, -1}, x, y));
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);

    x = y = 7.0f;
    EXPECT_FALSE(CLine::GetSegmentCross({0, 0}, {2, 0}, {1, 0}, {1, 2}, x, y));
    // Collinear segments cross but their lines have no single point.
    EXPECT_FALSE(CLine::GetSegmentCross({0, 0}, {2, 0}, {1, 0}, {3, 0}, x, y));
    EXPECT_EQ(x, 7.0f);
}

TEST(LineTest, VerticalSlopeMarker)
{
    EXPECT_EQ(CLine::GetSlop({2, 0}, {2, 5}), 3.4028235e38f);
    EXPECT_EQ(CLine(P(2, 0), P(2, 5)).GetSlop(), 3.4028235e38f);
    EXPECT_FLOAT_EQ(CLine::GetSlop({0, 1}, {2, 5}), 2.0f);

    CLine v;
    v.CreateLine(CLine::kVerticalSlope, {1.5f, 9.0f});
    EXPECT_EQ(v.A, 1.0f);
    EXPECT_EQ(v.B, 0.0f);
    EXPECT_EQ(v.C, -1.5f);
    EXPECT_FLOAT_EQ(v.GetXbyY(123.0f), 1.5f);

    CLine s;
    s.CreateLine(2.0f, {1.0f, 1.0f});
    EXPECT_FLOAT_EQ(s.GetYbyX(3.0f), 5.0f);
    const CLine t(P(1.0f, 1.0f), 2.0f);
    EXPECT_EQ(t.A, s.A);
    EXPECT_EQ(t.B, s.B);
    EXPECT_EQ(t.C, s.C);
}

TEST(LineTest, LineThroughTwoPoints)
{
    const CLine l(P(0, 1), P(2, 5));  // y = 2x + 1
    EXPECT_FLOAT_EQ(l.GetYbyX(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(l.GetXbyY(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(l.GetSlop(), 2.0f);

    const CLine h(P(0, 0), P(4, 0));
    EXPECT_FLOAT_EQ(h.Distance2({1, 3}), 3.0f);
    EXPECT_FLOAT_EQ(h.Distance2({1, -3}), 3.0f);
    EXPECT_TRUE(h.IsSameSide({1, 1}, {5, 2}));
    EXPECT_FALSE(h.IsSameSide({1, 1}, {5, -2}));
    EXPECT_FALSE(h.IsSameSide({1, 0}, {5, 2}));

    const CLine d(P(0, 0), P(1, 1));
    const P foot = d.GetFootPoint({2, 0});
    EXPECT_FLOAT_EQ(foot.x, 1.0f);
    EXPECT_FLOAT_EQ(foot.y, 1.0f);
}

TEST(LineTest, Intersection)
{
    const P p = CLine(P(0, 0), P(2, 2)) & CLine(P(0, 2), P(2, 0));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    const P parallel = CLine(P(0, 0), P(1, 1)) & CLine(P(0, 1), P(1, 2));
    EXPECT_EQ(parallel.x, 6553600000.0f);
    EXPECT_EQ(parallel.y, 6553600000.0f);
}

TEST(LineTest, FitLine)
{
    const float x[] = {0.0f, 1.0f, 2.0f, 3.0f};
    const float y[] = {1.1f, 2.9f, 5.1f, 6.9f};
    CLine l;
    l.FitLine(x, y, 4);
    EXPECT_NEAR(l.A, -1.96f, 1e-5f);
    EXPECT_FLOAT_EQ(l.B, 1.0f);
    EXPECT_NEAR(l.C, -1.06f, 1e-5f);
}

void expectMatrix(const float a[3][3], const float b[3][3], float tol)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a[r][c], b[r][c], tol) << r << "," << c;
        }
    }
}

const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(MatrixTest, InversionPivotsOnFirstColumnOnly)
{
    CMatrix m;
    float out[3][3];

    const float swap23[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    EXPECT_FALSE(m.Inversion(swap23, out));
    expectMatrix(out, kIdentity, 0.0f);

    const float swap12[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    ASSERT_TRUE(m.Inversion(swap12, out));
    expectMatrix(out, swap12, 0.0f);

    const float a[3][3] = {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}};
    const float copy[3][3] = {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}};
    ASSERT_TRUE(m.Inversion(a, out));
    expectMatrix(a, copy, 0.0f);
    float product[3][3];
    m.matrixMul(a, out, product);
    expectMatrix(product, kIdentity, 1e-5f);
}

TEST(MatrixTest, PseudoInv)
{
    CMatrix m;
    float out[3][3];
    const float a[3][3] = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
    ASSERT_TRUE(m.PseudoInv(a, out));
    float product[3][3];
    m.matrixMul(out, a, product);
    expectMatrix(product, kIdentity, 1e-5f);

    const float zeroDiagonal[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_TRUE(m.PseudoInv(zeroDiagonal, out));
    bool allFinite = true;
    for (auto& row : out) {
        for (float v : row) {
            allFinite = allFinite && std::isfinite(v);
        }
    }
    EXPECT_FALSE(allFinite);
}

TEST(MatrixTest, SolveAndProducts)
{
    CMatrix m;
    const float a[3][3] = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
    const float b[3] = {6, 10, 8};  // a * (1, 2, 3)
    float x[3];
    ASSERT_TRUE(m.SolveEqu(a, b, x));
    EXPECT_NEAR(x[0], 1.0f, 1e-5f);
    EXPECT_NEAR(x[1], 2.0f, 1e-5f);
    EXPECT_NEAR(x[2], 3.0f, 1e-5f);

    float y[3];
    m.Solve(a, x, y);
    EXPECT_NEAR(y[1], 10.0f, 1e-4f);

    const float d[3] = {2, 3, 4};
    float diag[3][3];
    m.SetDiagonalMatrix(diag, d);
    float scaled[3][3];
    m.matrixMul(a, diag, scaled);  // column k of a times d[k]
    const float expected[3][3] = {{8, 3, 0}, {2, 9, 4}, {0, 3, 8}};
    expectMatrix(scaled, expected, 0.0f);

    float unit[3][3];
    m.SetUnitMatrix(unit);
    m.matrixMul(unit, unit, unit);
    expectMatrix(unit, kIdentity, 0.0f);
}

struct InsideCase {
    P point;
    bool inside;
};

TEST(PolygonTest, PointInTriangle)
{
    const std::vector<P> triangle = {{0, 0}, {1, 0}, {0, 1}};
    const InsideCase cases[] = {
        {{0.25f, 0.25f}, true},  {{0.6f, 0.6f}, false},  {{0.5f, 0.5f}, true},
        {{0.0f, 0.5f}, false},   {{0.00005f, 0.99995f}, true},  {{-0.1f, 0.2f}, false},
        {{1.00009f, -0.00009f}, true}, {{0.3f, -0.01f}, false},
    };
    for (const InsideCase& c : cases) {
        EXPECT_EQ(G_IsPointInPolygon1(&triangle, c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    const std::vector<P> none;
    EXPECT_FALSE(G_IsPointInPolygon1(&none, P(0, 0)));
}

TEST(PolygonTest, MakePointCloser)
{
    const std::vector<P> triangle = {{0, 0}, {1, 0}, {0, 1}};
    const CPolygon poly(&triangle);
    const P same = poly.MakePointCloser({0.5f, 0.2f}, {0.5f, 0.9f});
    EXPECT_EQ(same.x, 0.5f);
    EXPECT_EQ(same.y, 0.2f);

    const P from(0.5f, 0.2f);
    for (const P toward : {P(0.9f, 0.6f), P(0.1f, 0.6f), P(0.1f, 0.2f)}) {
        const P q = poly.MakePointCloser(from, toward);
        EXPECT_NEAR(std::hypot(q.x - from.x, q.y - from.y), 0.00001f, 1e-7f);
        // The step points towards `toward`.
        EXPECT_GT((q.x - from.x) * (toward.x - from.x) + (q.y - from.y) * (toward.y - from.y), 0.0f);
    }
}

TEST(PolygonTest, ConvexityStartsAtVertexOne)
{
    const P quad[] = {{1, 1}, {0, 3}, {-2, -2}, {3, 0}};
    EXPECT_TRUE(CPolygon(quad, 4).IsConvex());
    const P rotated[] = {{0, 3}, {-2, -2}, {3, 0}, {1, 1}};
    EXPECT_FALSE(CPolygon(rotated, 4).IsConvex());
    const P triangle[] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_TRUE(CPolygon(triangle, 3).IsConvex());
}

TEST(PolygonTest, InsidePointStays)
{
    const P triangle[] = {{0, 0}, {1, 0}, {0, 1}};
    const CPolygon poly(triangle, 3);
    for (bool convex : {true, false}) {
        P p(0.2f, 0.3f);
        EXPECT_TRUE(convex ? poly.GetPointCloser2Convex(&p) : poly.GetPointCloser2Concave(&p));
        EXPECT_EQ(p.x, 0.2f);
        EXPECT_EQ(p.y, 0.3f);
    }
}

TEST(PolygonTest, ConvexMethodPullsPointInside)
{
    const std::vector<P> triangle = {{0, 0}, {1, 0}, {0, 1}};
    const CPolygon poly(&triangle);
    // Foot on the slanted edge, then a step towards the centroid.
    P p(0.6f, 0.6f);
    ASSERT_TRUE(poly.GetPointCloser(&p));
    EXPECT_TRUE(G_IsPointInPolygon1(&triangle, p));
    EXPECT_NEAR(p.x, 0.5f - 0.00001f / std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(p.y, 0.5f - 0.00001f / std::sqrt(2.0f), 1e-6f);

    // Foot beyond the edge: the nearer end is taken.
    P q(1.5f, -0.2f);
    ASSERT_TRUE(poly.GetPointCloser2Convex(&q));
    EXPECT_TRUE(G_IsPointInPolygon1(&triangle, q));
    EXPECT_NEAR(q.x, 1.0f, 1e-4f);
    EXPECT_NEAR(q.y, 0.0f, 1e-4f);
}

TEST(PolygonTest, ConvexMethodFailsThroughAVertex)
{
    const P triangle[] = {{0, 0}, {2, 0}, {1, 2}};
    const CPolygon poly(triangle, 3);
    // The centroid (1, 2/3) and p line up with the vertex (1, 2).
    P p(1.0f, 3.0f);
    EXPECT_FALSE(poly.GetPointCloser2Convex(&p));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 3.0f);
}

TEST(PolygonTest, ConcaveMethodUsesNearestEdgePoint)
{
    const P shape[] = {{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}};
    const CPolygon poly(shape, 5);
    ASSERT_FALSE(poly.IsConvex());
    P p(3.0f, 1.0f);
    ASSERT_TRUE(poly.GetPointCloser(&p));
    // From the foot (2, 1) towards the centroid (1, 0.9).
    const float d = 0.00001f / std::sqrt(0.01f + 1.0f);
    EXPECT_NEAR(p.x, 2.0f - d, 1e-7f);
    EXPECT_NEAR(p.y, 1.0f - 0.1f * d, 1e-7f);

}

TEST(PolygonTest, TooFewVerticesFail)
{
#ifdef NDEBUG
    const P two[] = {{0, 0}, {1, 0}};
    const CPolygon poly(two, 2);
    P p(5.0f, 5.0f);
    EXPECT_FALSE(poly.GetPointCloser2Convex(&p));
    EXPECT_FALSE(poly.GetPointCloser2Concave(&p));
    EXPECT_EQ(p.x, 5.0f);
#else
    GTEST_SKIP() << "the constructor asserts";
#endif
}

}  // namespace
