/*
 * Checks the red, green and blue gains that turn a colour temperature into a white balance.
 * GainsFixture wraps the calls under test so that each returns its three gains as one value. Gains
 * reached through a temperature are compared with gains solved straight from a chromaticity, with
 * fixed numbers, or with a Python colour mix. The plain way blends neighbouring reference points,
 * while the precise way picks one entry of a 100 K table. The later tests store settings in the
 * shared simulator first and then ask for gains, because the group and receiving card calls read
 * their primaries from there.
 */
#include <algorithm>
#include <cstdio>

#include "ColourFixture.h"
#include "hardware/ColorTemperature.h"

using namespace colour_test;

namespace {

struct Gains {
    // Starts at -1, which no expected gain equals, so an output that a call leaves unwritten fails
    // expectGains.
    float r = -1, g = -1, b = -1;
};

struct GainsFixture : ColourGroupFixture {
    CColorTemperature ct;
    // Initialised from ct, so ct has to stay declared above this line: members are built in
    // declaration order.
    tagSLXY red = ct.DefaultRed(), green = ct.DefaultGreen(), blue = ct.DefaultBlue();

    // The flag sits in the static helper and outlives the test; the base SetUp sets it back to 1
    // before each test.
    void setSwitchSupport(int flag) { CDeviceSimulator::m_helper.getBasicData()->setColorTemperatureSwitchSupportFlag(flag); }
    Gains plain(uint32_t T, int enable = 1)
    {
        Gains g;
        ct.GetColorTempRGB(T, enable, red, green, blue, g.r, g.g, g.b);
        return g;
    }
    Gains precise(uint32_t T, int enable = 1)
    {
        Gains g;
        ct.GetColorTempRGBPrecise(T, enable, red, green, blue, g.r, g.g, g.b);
        return g;
    }
    // Solves from a chromaticity with no temperature lookup, which makes it the yardstick for both
    // the plain and the precise way.
    Gains solve(float x, float y)
    {
        Gains g;
        ct.CalRGBByCoordinate(red, green, blue, x, y, g.r, g.g, g.b);
        return g;
    }
    // Passes no primaries: the call derives them from the settings of the output group in use. T
    // is 16 bits wide here, against 32 in the other helpers.
    Gains groupGains(uint16_t T, int enable = 1)
    {
        Gains g;
        ct.GetColorTempPrecise(T, enable, g.r, g.g, g.b);
        return g;
    }
};

// A tolerance of 0 makes EXPECT_NEAR demand equal values, which the unity checks rely on.
void expectGains(const Gains& g, float r, float gr, float b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(g.r, r, tolerance) << what;
    EXPECT_NEAR(g.g, gr, tolerance) << what;
    EXPECT_NEAR(g.b, b, tolerance) << what;
}

// Compares without tolerance, so it passes only when both sides arrive at identical floats, for
// example by using the same table entry.
void expectSame(const Gains& a, const Gains& b, const std::string& what)
{
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
}

TEST_F(GainsFixture, UnityRule)
{
    // With the support flag at 0, 6500 K gives unity whether enable is 0 or 1.
    setSwitchSupport(0);
    expectGains(plain(6500, 0), 1, 1, 1, 0, "6500 without support, enable 0");
    expectGains(plain(6500, 1), 1, 1, 1, 0, "6500 without support");
    expectGains(precise(6500, 1), 1, 1, 1, 0, "precise 6500 without support");
    expectGains(plain(0, 1), 1, 1, 1, 0, "0 K");
    // 6504 K, the default group temperature, is interpolated between 6500 and 7500 K even with enable 0.
    const Gains at6504 = plain(6504, 0);
    EXPECT_LT(at6504.r, 1.0f);
    // The gains of the two entries are blended, not their chromaticities. The weight of 0.004 is
    // (6504 - 6500) / (7500 - 6500).
    const Gains lo = solve(ct.Reference(11).x, ct.Reference(11).y);
    const Gains hi = solve(ct.Reference(12).x, ct.Reference(12).y);
    expectGains(at6504, lo.r + (hi.r - lo.r) * 0.004f, lo.g + (hi.g - lo.g) * 0.004f, lo.b + (hi.b - lo.b) * 0.004f,
                1e-6f, "6504");

    // With support on, enable decides: 0 gives unity at every temperature tried, and 1 solves even
    // 6500 K, where red ends just below 1.
    setSwitchSupport(1);
    for (uint32_t T : {2000u, 5000u, 6500u, 9000u}) {
        expectGains(plain(T, 0), 1, 1, 1, 0, "enable 0 at " + std::to_string(T));
        expectGains(precise(T, 0), 1, 1, 1, 0, "precise enable 0 at " + std::to_string(T));
    }
    // 0 K means unity gains and is not clamped up to 2000 K, as 1500 K is in the next test.
    expectGains(plain(0, 1), 1, 1, 1, 0, "0 K with support");
    EXPECT_LT(plain(6500, 1).r, 1.0f);
}

TEST_F(GainsFixture, PlainWayAtTheDefaultPrimaries)
{
    // The strongest channel stays at 1 and the others are lowered: a warm white cuts blue to about
    // 0.20, a cool one cuts red to about 0.66.
    expectGains(plain(3000), 1.0f, 0.6543f, 0.2008f, 1e-4f, "3000");
    expectGains(plain(6500), 0.9974f, 1.0f, 0.9979f, 1e-4f, "6500");
    expectGains(plain(10000), 0.6590f, 0.7241f, 1.0f, 1e-4f, "10000");

    expectSame(plain(1500), plain(2000), "clamped below");
    expectSame(plain(12000), plain(10000), "clamped above");
    expectSame(plain(9600), plain(10000), "no interpolation above 9200 K");
    // These coordinates belong to the plain way's 3000 K point. The 100 K table holds
    // 0.4369/0.4040 for the same temperature, so the two tables must not be mixed up in
    // expectations.
    expectSame(plain(3000), solve(0.4370f, 0.4039f), "an entry's own gains");
    const Gains a = plain(2700), b = plain(3000), mid = plain(2900);
    EXPECT_GT(mid.g, std::min(a.g, b.g));
    EXPECT_LT(mid.g, std::max(a.g, b.g));
    // 2900 K lies 200 K into the 300 K step from 2700 to 3000, so green takes two thirds of the
    // way between the gains of those points.
    EXPECT_NEAR(mid.g, a.g + (b.g - a.g) * (200.0f / 300.0f), 1e-6f);
    for (int i = 0; i < CColorTemperature::kReferenceCount; ++i) {
        const Gains g = plain(ct.Reference(i).temperature);
        // Exact equality holds because the gains are scaled by the largest one, so no channel is
        // asked for more than full drive.
        EXPECT_EQ(std::max({g.r, g.g, g.b}), 1.0f) << i;
    }
}

TEST_F(GainsFixture, PythonMixesTheGainsToEachReferenceWhite)
{
    std::string rows;
    for (int i = 0; i < CColorTemperature::kReferenceCount; ++i) {
        const tagSColorTempPoint& p = ct.Reference(i);
        const Gains g = plain(p.temperature);
        const float v[5] = {p.x, p.y, g.r, g.g, g.b};
        // One row per point in the form x,y,r,g,b, with semicolons between rows, which is the
        // layout the program splits again.
        rows += (i ? ";" : "") + floatsArg(v, 5);
    }
    // The primaries as the documentation states them, not read from the code.
    const char* program =
        "import sys\n"
        "P=[(1100,0.678,0.317),(2230,0.169,0.694),(300,0.138,0.066)]\n"
        "worst=0\n"
        "n=0\n"
        "for row in sys.argv[1].split(\";\"):\n"
        "  x,y,r,g,b=[float(v) for v in row.split(\",\")]\n"
        "  X=Y=Z=0\n"
        "  for w,(L,px,py) in zip((r,g,b),P):\n"
        "    X+=w*L*px/py; Y+=w*L; Z+=w*L*(1-px-py)/py\n"
        "  S=X+Y+Z\n"
        "  worst=max(worst,abs(X/S-x),abs(Y/S-y))\n"
        "  n+=1\n"
        "print(\"%d %.9f\"%(n,worst))\n";
    // The program weights each primary's XYZ by its gain, adds them up and reports the largest
    // distance between the mixed and the wanted x or y. It shares no code with the solver, so an
    // error in the solver can't hide itself.
    const std::string out = runPython(program, {rows});
    int n = 0;
    double worst = 1;
    // runPython returns an empty string on failure; sscanf then reports EOF instead of 2 and the
    // test stops here.
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %lf", &n, &worst), 2) << out;
    // Confirms that all rows reached the program; a short argument could otherwise pass with a
    // small error.
    EXPECT_EQ(n, 15);
    EXPECT_LT(worst, 1e-6) << out;
}

TEST_F(GainsFixture, PreciseWayAndTheWhiteTable)
{
    struct Row {
        int index;
        uint32_t T;
        float x, y;
    };
    // The index follows from the temperature as (T - 2000) / 100: 6500 K is entry 45 and 11000 K
    // is entry 90, the last temperature before clamping.
    const Row rows[] = {{0, 2000, 0.5266f, 0.4133f},   {10, 3000, 0.4369f, 0.4040f},  {19, 3900, 0.3849f, 0.3795f},
                        {20, 4000, 0.382344f, 0.383766f}, {45, 6500, 0.312779f, 0.329184f},
                        {90, 11000, 0.273748f, 0.285843f}};
    for (const Row& r : rows) {
        EXPECT_EQ(ct.White100K(r.index).temperature, r.T);
        EXPECT_FLOAT_EQ(ct.White100K(r.index).x, r.x) << r.T;
        EXPECT_FLOAT_EQ(ct.White100K(r.index).y, r.y) << r.T;
    }
    // The division drops the remainder: 99 / 100 is 0, so 2099 K still uses the first entry.
    expectSame(precise(2099), precise(2000), "2099 uses 2000");
    expectSame(precise(1000), precise(2000), "clamped below");
    expectSame(precise(11000), precise(20000), "clamped above");
    expectSame(precise(6500), solve(0.312779f, 0.329184f), "no interpolation");
    const Gains g = precise(4550);
    EXPECT_EQ(std::max({g.r, g.g, g.b}), 1.0f);
    // (4550 - 2000) / 100 gives 25 after truncation, the entry for 4500 K; there is no rounding up
    // at the midpoint.
    expectSame(g, solve(ct.White100K(25).x, ct.White100K(25).y), "4550 uses 4500");

    // InitColorTempInfo restores the defaults.
    red.l = 1;
    ct.InitColorTempInfo();
    EXPECT_EQ(ct.DefaultRed().l, 1100.0f);
    EXPECT_EQ(ct.DefaultBlue().y, 0.066f);
}

TEST_F(GainsFixture, EffectivePrimariesOfTheGroup)
{
    tagSOGPreciseColorManagement p = pcm();
    // Mode 1 selects the custom Lxy set on the next line as the measured primaries.
    p.afterCaliScreenLxyMode = 1;
    p.afterCaliScreenCustomLxy = tagSOGScreenCustomLxy{};  // 244/0.687/0.313, 584/0.188/0.711, 55/0.137/0.051
    setPcm(p);
    const tagSOGScreenCustomLxy l = p.afterCaliScreenCustomLxy;

    struct Row {
        const char* name;
        // Row-major: row i holds the shares of measured red, green and blue that make up target
        // primary i.
        float C[9];
        bool converted;
    };
    // The first two matrices are applied. The third has 0.005 as red's own share and is ignored as
    // a whole, so the measured primaries come back unchanged although its first row also asks for
    // half of green.
    const Row rows[] = {{"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
                        {"mixing", {0.9f, 0.05f, 0.05f, 0.02f, 0.95f, 0.03f, 0, 0.1f, 0.9f}, true},
                        {"small diagonal", {0.005f, 0.5f, 0, 0, 1, 0, 0, 0, 1}, false}};
    for (const Row& r : rows) {
        // The second argument is a size in bytes, 36 for nine floats, not an element count.
        CDeviceSimulator::m_helper.getBasicData()->SetConvertCoefficient(r.C, sizeof(r.C));
        tagSLXY er, eg, eb;
        ASSERT_TRUE(ct.CalTargetRGBLXY(er, eg, eb)) << r.name;
        // Reference: the same mix in XYZ computed here.
        const float measured[3][3] = {{l.redL, l.redX, l.redY}, {l.greenL, l.greenX, l.greenY},
                                      {l.blueL, l.blueX, l.blueY}};
        double in[3][3];
        for (int i = 0; i < 3; ++i) {
            const double L = measured[i][0], x = measured[i][1], y = measured[i][2];
            // Primaries can only be added in XYZ, so each Lxy is converted first. Default red
            // gives X = 244 * 0.687 / 0.313, about 535.5, Y = 244 and Z close to 0, since x + y is
            // 1.
            in[i][0] = L * x / y;
            in[i][1] = L;
            in[i][2] = L * (1 - x - y) / y;
        }
        const tagSLXY* got[3] = {&er, &eg, &eb};
        for (int i = 0; i < 3; ++i) {
            double v[3];
            for (int k = 0; k < 3; ++k) {
                v[k] = r.converted ? r.C[3 * i] * in[0][k] + r.C[3 * i + 1] * in[1][k] + r.C[3 * i + 2] * in[2][k]
                                   : in[i][k];
            }
            // Back to Lxy: the luminance is Y itself, and x and y are X and Y divided by the sum.
            const double S = v[0] + v[1] + v[2];
            EXPECT_NEAR(got[i]->l, v[1], 1e-3) << r.name << i;
            EXPECT_NEAR(got[i]->x, v[0] / S, 1e-6) << r.name << i;
            EXPECT_NEAR(got[i]->y, v[1] / S, 1e-6) << r.name << i;
        }
        if (!r.converted) {
            EXPECT_NEAR(er.x, l.redX, 1e-6);
            EXPECT_NEAR(eg.y, l.greenY, 1e-6);
        }
        // The group entry takes the precise way with these primaries.
        Gains expected;
        ct.GetColorTempRGBPrecise(5000, 1, er, eg, eb, expected.r, expected.g, expected.b);
        expectSame(groupGains(5000), expected, r.name);
    }

    // A degenerate conversion gives unity gains.
    const float zero[9] = {0.5f, -0.5f, 0, 0, 1, 0, 0, 0, 1};  // red's mix cancels
    // Green becomes equal to red, so red's row, 0.5 * red - 0.5 * green, yields 0 for X, Y and Z.
    // The sum to divide by is then 0 and no chromaticity exists.
    p.afterCaliScreenCustomLxy.greenL = 244.0f;
    p.afterCaliScreenCustomLxy.greenX = 0.687f;
    p.afterCaliScreenCustomLxy.greenY = 0.313f;
    setPcm(p);
    CDeviceSimulator::m_helper.getBasicData()->SetConvertCoefficient(zero, sizeof(zero));
    tagSLXY er, eg, eb;
    EXPECT_FALSE(ct.CalTargetRGBLXY(er, eg, eb));
    // A failed conversion ends in unity gains here, unlike missing or unusable settings, which
    // lead to the plain way.
    expectGains(groupGains(5000), 1, 1, 1, 0, "degenerate");
}

TEST_F(GainsFixture, GroupFallsBackToThePlainWay)
{
    tagSOGPreciseColorManagement p = pcm();
    p.afterCaliScreenLxyMode = 0;
    setPcm(p);
    expectSame(groupGains(4000), plain(4000), "after mode 0");
    p.afterCaliScreenLxyMode = 1;
    // y is the divisor in the step to XYZ, so a value this close to 0 makes the custom Lxy
    // unusable.
    p.afterCaliScreenCustomLxy.blueY = 0.00005f;
    setPcm(p);
    expectSame(groupGains(4000), plain(4000), "blue y too small");
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 77;
    expectSame(groupGains(4000), plain(4000), "no group in use");
    // The helper is static, so the index is put back for whatever runs next.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
}

TEST_F(GainsFixture, ReceivingCardEntry)
{
    CRcvCardSimulator* cards = CDeviceSimulator::m_helper.getRcvCardSimulator();
    const uint16_t port = 3, card = 11;
    // White is left at zero; the call below succeeds with the three primaries alone.
    const tagSSenderColorCordinate lxy = {{300, 0.69f, 0.30f}, {700, 0.17f, 0.72f}, {80, 0.135f, 0.05f}, {}};
    cards->SetRcvCabinetScreenLxy(tagSRcvCardKey{port, static_cast<uint8_t>(card)}, lxy);
    tagSDeviceColorSpaceConversionCoeff coeff;
    const float C[9] = {0.95f, 0.05f, 0, 0, 1, 0, 0.02f, 0, 0.98f};
    std::copy(C, C + 9, coeff.coeff);
    cards->SetRcvCardColorSpaceConversionCoeff(port, card, coeff);

    tagSLXY er, eg, eb;
    ASSERT_TRUE(ct.CalTargetRGBLXY(port, card, er, eg, eb));
    // The first row of C adds 5 percent of green to red, which moves red's x. An unchanged 0.69
    // would mean the card's coefficients were not applied.
    EXPECT_NE(er.x, 0.69f);
    Gains expected, got;
    ct.GetColorTempRGBPrecise(7300, 1, er, eg, eb, expected.r, expected.g, expected.b);
    ct.GetColorTempPrecise(port, card, 7300, 1, got.r, got.g, got.b);
    expectSame(got, expected, "known card");

    // A card without screen Lxy takes the plain way.
    EXPECT_FALSE(ct.CalTargetRGBLXY(port, 12, er, eg, eb));
    ct.GetColorTempPrecise(port, 12, 7300, 1, got.r, got.g, got.b);
    expectSame(got, plain(7300), "unknown card");
}

}  // namespace
