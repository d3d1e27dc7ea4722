#include <gtest/gtest.h>

#include <cmath>

#include "calc/CCT2ColorCoord.h"

namespace {

class CCTTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cct = new CCCT2ColorCoord(); }
    static void TearDownTestSuite()
    {
        delete cct;
        cct = nullptr;
    }
    static CCCT2ColorCoord* cct;
};

CCCT2ColorCoord* CCTTest::cct = nullptr;

struct ChromaCase {
    float T;
    bool formulaOnly;
    float x;
    float y;
    float tol;
};

TEST_F(CCTTest, TemperatureToChromaticity)
{
    const ChromaCase cases[] = {
        // table below 1667 K
        {1000.0f, false, 0.6490f, 0.3470f, 1e-7f},
        {1200.0f, false, 0.6230f, 0.3700f, 1e-7f},
        {1515.0f, false, 0.5837f, 0.3942f, 1e-7f},
        // D65 as written, and its formula value
        {6500.0f, false, 0.3127f, 0.3290f, 0.0f},
        {6500.0f, true, 0.31278f, 0.32918f, 1e-5f},
        // the jumps where the method changes
        {3999.9f, false, 0.38053f, 0.37674f, 1e-5f},
        {4000.0f, false, 0.38234f, 0.38377f, 1e-5f},
        {15000.0f, false, 0.26140f, 0.27022f, 1e-5f},
        {15000.1f, false, 0.26370f, 0.26725f, 1e-5f},
        {2000.0f, false, 0.52690f, 0.41326f, 1e-5f},
        // CIE daylight gives D65 near its correlated temperature of 6504 K
        // (the daylight y formula lies 1.2e-4 above the tabulated 0.3290)
        {6504.0f, false, 0.3127f, 0.3290f, 2e-4f},
    };
    for (const ChromaCase& c : cases) {
        SPointF out{-1.0f, -1.0f};
        ASSERT_TRUE(cct->CCTtoColorCoord(c.T, &out, c.formulaOnly)) << c.T;
        EXPECT_NEAR(out.x, c.x, c.tol) << c.T;
        EXPECT_NEAR(out.y, c.y, c.tol) << c.T;
    }
}

TEST_F(CCTTest, InterpolatesTableInReciprocalTemperature)
{
    SPointF out;
    ASSERT_TRUE(cct->CCTtoColorCoord(1100.0f, &out, false));
    // 1e6/T: 1000, 909.09, 833.33; weight 90.909 / 166.667
    const float w = (1000.0f - 909.0909f) / (1000.0f - 833.3333f);
    EXPECT_NEAR(out.x, 0.6490f + (0.6230f - 0.6490f) * w, 1e-6f);
    EXPECT_NEAR(out.y, 0.3470f + (0.3700f - 0.3470f) * w, 1e-6f);

    // Between 1639 and 1667 K, the argument truncated to whole kelvin.
    ASSERT_TRUE(cct->CCTtoColorCoord(1650.7f, &out, false));
    const float m1650 = 1e6f / 1650.0f;
    const float wt = (1e6f / 1639.0f - m1650) / (1e6f / 1639.0f - 1e6f / 1667.0f);
    EXPECT_NEAR(out.x, 0.5683f + (0.5650f - 0.5683f) * wt, 1e-6f);
}

TEST_F(CCTTest, OutOfRangeLeavesOutput)
{
    for (float T : {999.9f, 25000.1f, 0.0f, -6500.0f}) {
        SPointF out{0.5f, 0.25f};
        EXPECT_FALSE(cct->CCTtoColorCoord(T, &out, false)) << T;
        EXPECT_EQ(out.x, 0.5f);
        EXPECT_EQ(out.y, 0.25f);
        EXPECT_FALSE(cct->isCCTInRange(T));
    }
    SPointF out;
    EXPECT_TRUE(cct->CCTtoColorCoord(25000.0f, &out, false));
    EXPECT_TRUE(cct->isCCTInRange(1000.0f));
}

TEST_F(CCTTest, SplitAtTwoThousandKelvinLeavesNoStep)
{
    SPointF below;
    SPointF at;
    ASSERT_TRUE(cct->CCTtoColorCoord(1999.999f, &below, false));
    ASSERT_TRUE(cct->CCTtoColorCoord(2000.0f, &at, false));
    EXPECT_NEAR(below.y, at.y, 1e-5f);
}

TEST_F(CCTTest, Tables)
{
    const auto& daylight = cct->GetDaylightTable();
    ASSERT_EQ(daylight.size(), 2201u);
    EXPECT_EQ(daylight.front().T, 4000);
    EXPECT_EQ(daylight.back().T, 15000);
    const auto& planck = cct->GetPlanckianTable();
    ASSERT_EQ(planck.size(), 2600u);
    EXPECT_EQ(planck.front().T, 1000);
    EXPECT_EQ(planck[599].T, 3995);
    EXPECT_EQ(planck[600].T, 15005);
    EXPECT_EQ(planck.back().T, 25000);

    // Entries carry formula values (6500 K not replaced by D65).
    const sCIE1931& e = daylight[500];
    ASSERT_EQ(e.T, 6500);
    EXPECT_FLOAT_EQ(e.urd, (1.0f / 6500.0f) * 1000000.0f);
    EXPECT_NEAR(e.xy.x, 0.31278f, 1e-5f);
    SPointF uv;
    cct->ColorCoordXYtoUV(e.xy, &uv);
    EXPECT_EQ(uv.x, e.uv.x);
    EXPECT_EQ(uv.y, e.uv.y);
}

TEST_F(CCTTest, CIE1960Coordinates)
{
    SPointF uv;
    cct->ColorCoordXYtoUV({0.3127f, 0.3290f}, &uv);
    EXPECT_NEAR(uv.x, 0.19783f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.31221f, 1e-5f);
    EXPECT_FLOAT_EQ(cct->CalcUrd(4000), 250.0f);
}

TEST_F(CCTTest, ChromaticityToTemperature)
{
    float T = 0.0f;
    EXPECT_TRUE(cct->TriangAlgCalcRelativeCCT({0.3127f, 0.3290f}, &T, false));
    EXPECT_EQ(T, 6500.0f);

    // Round trip through the loci, both tables.
    for (float t : {1500.0f, 2700.0f, 3500.0f, 5000.0f, 6500.0f, 9300.0f, 12000.0f, 20000.0f}) {
        SPointF xy;
        ASSERT_TRUE(cct->CCTtoColorCoord(t, &xy, true));
        float back = 0.0f;
        ASSERT_TRUE(cct->TriangAlgCalcRelativeCCT(xy, &back, true)) << t;
        EXPECT_NEAR(back, t, t * 0.002f) << t;
        EXPECT_EQ(back, std::round(back));
    }

    // Far off the loci: rejected, output untouched.
    for (SPointF xy : {SPointF{0.2f, 0.1f}, SPointF{0.6f, 0.6f}}) {
        float out = 42.0f;
        EXPECT_FALSE(cct->TriangAlgCalcRelativeCCT(xy, &out, false));
        EXPECT_EQ(out, 42.0f);
    }
}

TEST_F(CCTTest, EstimatorAreas)
{
    const auto& areas = cct->GetAreaList();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0].lower, -5.5245f, 1e-3f);
    EXPECT_NEAR(areas[0].upper, -2.4604f, 1e-3f);
    EXPECT_NEAR(areas[1].lower, -0.2554f, 1e-3f);
    EXPECT_NEAR(areas[1].upper, 0.9069f, 1e-3f);
    for (const SFloatArea& a : areas) {
        for (float n : {a.lower, a.upper}) {
            const float g = cct->Solvef(n, 0.0f);
            EXPECT_TRUE(std::fabs(g - 4000.0f) < 0.5f || std::fabs(g - 15000.0f) < 0.5f) << n;
        }
    }

    EXPECT_NEAR(cct->Solveff(-4.2745523f), 0.0f, 0.01f);
    EXPECT_NEAR(cct->Solveff(-1.2189642f), 0.0f, 0.01f);
    EXPECT_NEAR(cct->Solvef(-4.2745523f, 0.0f), 7983.0f, 1.0f);
    EXPECT_NEAR(cct->Solvef(-1.2189642f, 0.0f), 1749.0f, 1.0f);
}

TEST_F(CCTTest, CoordinateInArea)
{
    EXPECT_TRUE(cct->isCoordInArea({0.3127f, 0.3290f}));
    SPointF warm;
    ASSERT_TRUE(cct->CCTtoColorCoord(3000.0f, &warm, true));
    EXPECT_FALSE(cct->isCoordInArea(warm));
    SPointF cool;
    ASSERT_TRUE(cct->CCTtoColorCoord(9000.0f, &cool, true));
    EXPECT_TRUE(cct->isCoordInArea(cool));
    for (SPointF xy : {SPointF{0.0f, 0.3f}, SPointF{0.3f, 1.0f}, SPointF{0.3f, 0.1858f}}) {
        EXPECT_FALSE(cct->isCoordInArea(xy));
    }
    // Below y = 0.1858 the inequalities turn round: n = 0.5 lies in the second area.
    EXPECT_TRUE(cct->isCoordInArea({0.3320f + 0.5f * 0.0858f, 0.1f}));
    EXPECT_FALSE(cct->isCoordInArea({0.3320f + 1.5f * 0.0858f, 0.1f}));
}

TEST_F(CCTTest, OutwardSearch)
{
    float out = 123.0f;
    // g(n) - 4000 changes sign left of the maximum between n = -5.4 and -5.6.
    cct->SearchNewArea(-4.2745523f, -0.01f, &out, 4000.0f);
    EXPECT_LT(out, -5.5245f);
    EXPECT_GT(cct->Solvef(-4.2745523f, 4000.0f) * cct->Solvef(out, 4000.0f) * -1.0f, 0.0f);
    // No sign change at all: the search ends and leaves out as it was.
    out = 123.0f;
    cct->SearchNewArea(0.0f, 0.01f, &out, -1e30f);
    EXPECT_EQ(out, 123.0f);
}

}  // namespace
