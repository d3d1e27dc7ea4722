#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "device/CColorCurves.h"

namespace {

const SCurvePoints kDefaultBox = {SPointF{5.0f, 243.0f}, SPointF{243.0f, 5.0f}};

struct SDepthCase {
    ENetworkBitDepth depth;
    size_t count;
    uint32_t highPositive;  // +limit
    uint32_t lowNegative;   // -limit
    uint32_t signBit;
};

const SDepthCase kDepths[] = {
    {ENetworkBitDepth_8Bit, 256, 0x7FFC, 0x8004, 1u << 15},
    {ENetworkBitDepth_10Bit, 1024, 0x1FFFC, 0x20004, 1u << 17},
    {ENetworkBitDepth_12Bit, 4096, 0x7FFFC, 0x80004, 1u << 19},
};

std::vector<uint32_t> TableOf(const SCurvePoints& curve, ENetworkBitDepth depth,
                              const SCurvePoints& box = kDefaultBox)
{
    CColorCurves curves;
    curves.SetReferencePosition(box);
    curves.SetCurvesPosition(ECurvesType_2, curve);
    return curves.CalcCurveTable(ECurvesType_2, depth);
}

}  // namespace

TEST(ColorCurvesWord, FixedPointWords)
{
    struct SCase {
        float value;
        unsigned char integerBits;
        unsigned char depthBits;
        uint32_t word;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const SCase cases[] = {
        {1.0f, 13, 8, 0x0004},      {-1.0f, 13, 8, 0xFFFC},    {8191.0f, 13, 8, 0x7FFC},
        {-8191.0f, 13, 8, 0x8004},  {-0.25f, 13, 8, 0xFFFF},   {1.9f, 13, 8, 0x0008},
        {-0.1f, 13, 8, 0x0000},     {0.125f, 13, 8, 0x0001},   {-0.125f, 13, 8, 0xFFFF},
        {0.0f, 13, 8, 0x0000},      {-1.0f, 15, 10, 0x3FFFC},  {-1.0f, 17, 12, 0xFFFFC},
        {32767.0f, 15, 10, 0x1FFFC}, {131071.0f, 17, 12, 0x7FFFC},
        // Integer part masked to its bits.
        {8192.0f, 13, 8, 0x0000},
        {nan, 13, 8, 0},            {inf, 13, 8, 0},           {-inf, 13, 8, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " I=" << int(c.integerBits));
        EXPECT_EQ(CColorCurves::SetFloatToDWord(c.value, c.integerBits, 2, c.depthBits), c.word);
    }
}

TEST(ColorCurvesSettings, DefaultsAndSetters)
{
    CColorCurves curves;
    EXPECT_FALSE(curves.GetColorCurvesOnOff());
    EXPECT_FALSE(curves.GetCurvesIsLock());
    EXPECT_EQ(curves.GetCurCurvesType(), ECurvesType_0);
    for (int type = 0; type < 4; ++type) {
        SCurvePoints points = curves.GetCurvesPosition(ECurvesType(type));
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].x, 0.0f);
        EXPECT_EQ(points[0].y, 1.0f);
        EXPECT_EQ(points[1].x, 1.0f);
        EXPECT_EQ(points[1].y, 0.0f);
    }
    EXPECT_TRUE(curves.GetCurvesPosition(ECurvesType(4)).empty());
    EXPECT_TRUE(curves.GetCurvesPosition(ECurvesType(-1)).empty());

    EXPECT_TRUE(curves.SetColorCurvesOnOff(true));
    EXPECT_FALSE(curves.SetColorCurvesOnOff(true));
    EXPECT_TRUE(curves.SetCurCurvesType(ECurvesType_3));
    EXPECT_FALSE(curves.SetCurCurvesType(ECurvesType_3));
    EXPECT_TRUE(curves.SetCurveLock(true));
    EXPECT_FALSE(curves.SetCurveLock(true));

    // Every position call reports a change; a type out of range stores nothing.
    const SCurvePoints three = {SPointF{0, 1}, SPointF{0.5f, 0.4f}, SPointF{1, 0}};
    EXPECT_TRUE(curves.SetCurvesPosition(ECurvesType_1, three));
    EXPECT_TRUE(curves.SetCurvesPosition(ECurvesType_1, three));
    EXPECT_EQ(curves.GetCurvesPosition(ECurvesType_1).size(), 3u);
    EXPECT_TRUE(curves.SetCurvesPosition(ECurvesType(7), three));
    for (int type : {0, 2, 3})
        EXPECT_EQ(curves.GetCurvesPosition(ECurvesType(type)).size(), 2u);

    // Not two points: the default pair is stored.
    EXPECT_TRUE(curves.SetReferencePosition({SPointF{1, 2}, SPointF{3, 4}, SPointF{5, 6}}));
    SCurvePoints box = curves.GetReferencePosition();
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0].x, 5.0f);
    EXPECT_EQ(box[0].y, 243.0f);
    EXPECT_EQ(box[1].x, 243.0f);
    EXPECT_EQ(box[1].y, 5.0f);

    curves.SetReferencePosition({SPointF{0, 100}, SPointF{100, 0}});
    curves.SetDefault();
    EXPECT_FALSE(curves.GetColorCurvesOnOff());
    EXPECT_FALSE(curves.GetCurvesIsLock());
    EXPECT_EQ(curves.GetCurCurvesType(), ECurvesType_0);
    EXPECT_EQ(curves.GetCurvesPosition(ECurvesType_1).size(), 2u);
    EXPECT_EQ(curves.GetReferencePosition()[0].y, 243.0f);
}

TEST(ColorCurvesTable, EmptyWithoutReferenceLineOrValidType)
{
    CColorCurves curves;
    EXPECT_TRUE(curves.CalcCurveTable(ECurvesType_0, ENetworkBitDepth_8Bit).empty());
    curves.SetReferencePosition(kDefaultBox);
    EXPECT_EQ(curves.CalcCurveTable(ECurvesType_0, ENetworkBitDepth_8Bit).size(), 256u);
    EXPECT_TRUE(curves.CalcCurveTable(ECurvesType(4), ENetworkBitDepth_8Bit).empty());
    // The reference line survives a reset.
    curves.SetDefault();
    EXPECT_EQ(curves.CalcCurveTable(ECurvesType_0, ENetworkBitDepth_8Bit).size(), 256u);
}

TEST(ColorCurvesTable, WorkedExamples)
{
    struct SCase {
        const char* name;
        SCurvePoints curve;
        int expect;  // 0: all zero, 1: all +limit, -1: all -limit
    };
    const float inf = std::numeric_limits<float>::infinity();
    const SCase cases[] = {
        {"identity", {SPointF{0, 1}, SPointF{1, 0}}, 0},
        {"far above", {SPointF{0, -100}, SPointF{1, -100}}, 1},
        {"far below", {SPointF{0, 100}, SPointF{1, 100}}, -1},
        {"infinitely below", {SPointF{0, inf}, SPointF{1, inf}}, -1},
        {"infinitely above", {SPointF{0, -inf}, SPointF{1, -inf}}, 1},
    };
    for (const SCase& c : cases) {
        for (const SDepthCase& d : kDepths) {
            SCOPED_TRACE(testing::Message() << c.name << " depth " << int(d.depth));
            const std::vector<uint32_t> table = TableOf(c.curve, d.depth);
            ASSERT_EQ(table.size(), d.count);
            const uint32_t word = c.expect == 0 ? 0 : (c.expect > 0 ? d.highPositive : d.lowNegative);
            std::vector<uint32_t> expected(d.count, word);
            if (c.expect == 0) {
                // The first codes extrapolate the curve left of its first line
                // point (0.07 px in) but take that point itself from the
                // reference line: -0.07 px, lost in 8-bit, -0.25 in 10-bit,
                // -1.25 and -0.25 in 12-bit.
                if (d.depth == ENetworkBitDepth_10Bit)
                    expected[0] = 0x3FFFF;
                if (d.depth == ENetworkBitDepth_12Bit) {
                    expected[0] = 0xFFFFB;
                    expected[1] = 0xFFFFF;
                }
            }
            EXPECT_EQ(table, expected);
        }
    }
}

TEST(ColorCurvesTable, UnknownDepthGives256Zeros)
{
    const std::vector<uint32_t> table =
        TableOf({SPointF{0, -100}, SPointF{1, -100}}, ENetworkBitDepth(5));
    EXPECT_EQ(table, std::vector<uint32_t>(256, 0));
}

TEST(ColorCurvesTable, SignFollowsSideOfIdentity)
{
    const SCurvePoints raised = {SPointF{0, 1}, SPointF{0.5f, 0.2f}, SPointF{1, 0}};
    const SCurvePoints lowered = {SPointF{0, 1}, SPointF{0.5f, 0.8f}, SPointF{1, 0}};
    for (const SDepthCase& d : kDepths) {
        SCOPED_TRACE(int(d.depth));
        const std::vector<uint32_t> up = TableOf(raised, d.depth);
        const std::vector<uint32_t> down = TableOf(lowered, d.depth);
        ASSERT_EQ(up.size(), d.count);
        ASSERT_EQ(down.size(), d.count);
        for (size_t i = d.count / 16; i < d.count - d.count / 16; ++i) {
            EXPECT_EQ(up[i] & d.signBit, 0u) << i;
            EXPECT_NE(down[i] & d.signBit, 0u) << i;
            EXPECT_LT(up[i], d.signBit) << i;
        }
        // 0.3 of the box height above the identity in the middle.
        const double expected = 0.3 * 238.0 * double(d.count - 9) / 238.0;
        EXPECT_NEAR(double(up[d.count / 2]) / 4.0, expected, expected * 0.05);
        EXPECT_NE(down[d.count / 2] & d.signBit, 0u);
        const double magnitude = double((d.signBit << 1) - down[d.count / 2]) / 4.0;
        EXPECT_NEAR(magnitude, expected, expected * 0.05);
    }
}

TEST(ColorCurvesTable, ParallelLineIsAConstantOffset)
{
    // 16 of 256 pixels above the identity, in a box from 0 to 256.
    const SCurvePoints box = {SPointF{0, 256}, SPointF{256, 0}};
    const std::vector<uint32_t> table =
        TableOf({SPointF{0, 1.0f - 1.0f / 16}, SPointF{1, -1.0f / 16}}, ENetworkBitDepth_8Bit, box);
    ASSERT_EQ(table.size(), 256u);
    // 16 x 247 / 256 = 15.4375, in quarters 61.75.
    for (size_t i = 1; i + 1 < table.size(); ++i)
        EXPECT_EQ(table[i], 62u) << i;
    EXPECT_NEAR(double(table.front()), 62.0, 1.0);
    EXPECT_NEAR(double(table.back()), 62.0, 1.0);
}

TEST(ColorCurvesTable, TooFewPointsGiveEmptyTable)
{
    EXPECT_TRUE(TableOf({}, ENetworkBitDepth_8Bit).empty());
    EXPECT_TRUE(TableOf({SPointF{0.5f, 0.5f}}, ENetworkBitDepth_8Bit).empty());
    EXPECT_TRUE(TableOf({SPointF{0.5f, 0.5f}, SPointF{0.5f, 0.5f}}, ENetworkBitDepth_8Bit).empty());
}

TEST(ColorCurvesTable, BoxAndPointBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SCurvePoints identity = {SPointF{0, 1}, SPointF{1, 0}};
    struct SCase {
        const char* name;
        SCurvePoints box;
        SCurvePoints curve;
        size_t size;
    };
    const SCase cases[] = {
        {"zero width", {SPointF{5, 243}, SPointF{5, 5}}, identity, 0},
        {"zero height", {SPointF{5, 5}, SPointF{243, 5}}, identity, 0},
        {"negative height", {SPointF{5, 5}, SPointF{243, 243}}, identity, 0},
        {"negative width", {SPointF{243, 243}, SPointF{5, 5}}, identity, 0},
        {"widest box", {SPointF{0, 65535}, SPointF{65535, 0}}, identity, 256},
        {"too wide", {SPointF{0, 100}, SPointF{65537, 0}}, identity, 0},
        {"too high", {SPointF{0, 65537}, SPointF{100, 0}}, identity, 0},
        {"corner far away", {SPointF{2e6f, 243}, SPointF{2e6f + 100, 5}}, identity, 0},
        {"NaN corner", {SPointF{nan, 243}, SPointF{243, 5}}, identity, 0},
        {"NaN point", kDefaultBox, {SPointF{0, 1}, SPointF{nan, 0.5f}, SPointF{1, 0}}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> table = TableOf(c.curve, ENetworkBitDepth_8Bit, c.box);
        ASSERT_EQ(table.size(), c.size);
        if (c.size != 0) {
            EXPECT_EQ(table, std::vector<uint32_t>(c.size, 0u));
        }
    }
}

TEST(ColorCurvesTable, WildPointsStayBounded)
{
    // Inner points far outside the box: the table is empty or within the
    // 16-bit field, and the computation ends.
    const SCurvePoints cases[] = {
        {SPointF{0, 1}, SPointF{0.5f, -1e9f}, SPointF{1, 0}},
        {SPointF{0, 1}, SPointF{0.5f, 1e9f}, SPointF{1, 0}},
        {SPointF{0, 1}, SPointF{0.3f, 1e9f}, SPointF{0.6f, -1e9f}, SPointF{1, 0}},
        {SPointF{0, 1}, SPointF{0.5f, 0.5f}, SPointF{0.5f, 0.5f}, SPointF{1, 0}},
        {SPointF{-1e9f, 1}, SPointF{0.5f, 0.5f}, SPointF{1e9f, 0}},
    };
    for (const SCurvePoints& curve : cases) {
        const std::vector<uint32_t> table = TableOf(curve, ENetworkBitDepth_8Bit);
        EXPECT_TRUE(table.empty() || table.size() == 256u);
        for (uint32_t word : table)
            EXPECT_LE(word, 0xFFFFu);
    }
}

TEST(ColorCurvesHelpers, PointRelationsAndSmoothing)
{
    EXPECT_TRUE(CColorCurves::IsSamePoint(SPointF{1, 1}, SPointF{1.000001f, 1}));
    EXPECT_FALSE(CColorCurves::IsSamePoint(SPointF{1, 1}, SPointF{1.001f, 1}));
    EXPECT_TRUE(CColorCurves::IsAdjcentPoint(SPointF{1, 1}, SPointF{2, 2}));
    EXPECT_FALSE(CColorCurves::IsAdjcentPoint(SPointF{1, 1}, SPointF{1, 1}));
    EXPECT_FALSE(CColorCurves::IsAdjcentPoint(SPointF{1, 1}, SPointF{2.1f, 1}));

    SCurvePoints out;
    CColorCurves::SmoothCurve({SPointF{0, 0}, SPointF{1, 0}}, out);
    EXPECT_TRUE(out.empty());
    // 0..2 adjacent? (0,0)-(2,0) no: both of in[1], in[2]; (2,0)-(3,0) yes: in[4].
    const SCurvePoints in = {SPointF{0, 0}, SPointF{1, 0}, SPointF{2, 0}, SPointF{2.5f, 0}, SPointF{3, 0}};
    CColorCurves::SmoothCurve(in, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[1].x, 2.0f);
    EXPECT_EQ(out[2].x, 3.0f);
}
