/*
 * Checks how a screen brightness is worked out and turned into an index into a list of 32 steps,
 * and how a 3x3 colour matrix is packed into a block of fixed-point words. The index tests run on
 * the shared output group, whose brightness scales the result in ten-thousandths, and read
 * intermediate values from the log. The block tests compare the words with a table first and then
 * have a separate Python decoder turn random blocks back into matrices.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "ColourFixture.h"
#include "hardware/PreciseColorManagement.h"

using namespace colour_test;

namespace {

// Reads the block byte by byte as it lies in memory, so the text shows the real byte order. Its 19
// bytes give 38 digits.
std::string hexOf(const tagSRGBComplement& block)
{
    static const char* digits = "0123456789abcdef";
    const auto* b = reinterpret_cast<const uint8_t*>(&block);
    std::string s;
    for (size_t i = 0; i < sizeof(block); ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

using BrightIndex = ColourGroupFixture;

TEST_F(BrightIndex, GroupPathByModeAndAfterCalibration)
{
    struct Row {
        uint8_t eotf, afterMode;
        uint16_t stored, groupBright;
        uint8_t index;
    };
    // Only eotf 3 gives an index, the others 0xFF. In mode 2 the stored brightness is scaled by
    // the group's: 5000 * 5000 / 10000 = 2500, entry 18. A value between entries goes up, so 1001
    // takes 1100, entry 8, and anything above 10000 stays at 31. The product 40000 * 60000 is more
    // than a signed 32-bit integer holds. Mode 7 gives 0, although 5000 alone would be entry 23.
    const Row rows[] = {
        {2, 0, 0, 10000, 0xFF},   {0, 2, 9000, 10000, 0xFF}, {3, 0, 0, 10000, 7},      {3, 2, 5000, 5000, 18},
        {3, 2, 1001, 10000, 8},   {3, 2, 300, 10000, 0},     {3, 2, 0, 10000, 0},      {3, 2, 10000, 10000, 31},
        {3, 2, 10001, 10000, 31}, {3, 2, 60000, 10000, 31},  {3, 2, 40000, 60000, 31}, {3, 7, 5000, 10000, 0},
    };
    CPreciseColorManagement calc;
    float coef[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const Row& r : rows) {
        tagSOGPreciseColorManagement p = pcm();
        p.afterCaliScreenLxyMode = r.afterMode;
        p.afterCaliScreenColorSpaceBright = r.stored;
        setPcm(p);
        group->SetOGBright(r.groupBright);
        // A value that no row expects, so an index left unwritten would show.
        uint8_t index = 0x55;
        calc.confirmScreenBriListIndex(r.eotf, &index, coef);
        EXPECT_EQ(index, r.index) << +r.eotf << " " << +r.afterMode << " " << r.stored << " " << r.groupBright;
    }
    EXPECT_EQ(log.count("confirmScreenBriListIndex OGBright.brightness = 5000,screenBright = 2500"), 1u);
}

TEST_F(BrightIndex, CustomLxyTakesColumnSums)
{
    tagSOGPreciseColorManagement p = pcm();
    p.afterCaliScreenLxyMode = 1;
    p.afterCaliScreenCustomLxy.redL = 200;
    p.afterCaliScreenCustomLxy.greenL = 600;
    p.afterCaliScreenCustomLxy.blueL = 100;
    setPcm(p);
    // Columns: 0.5*200 + 0.25*600 + 0*100 = 250, 0 + 0.5*600 + 0 = 300, 0 + 0 + 1*100 = 100.
    // Rows would give 100 + 350 + 100 = 550.
    float coef[9] = {0.5f, 0, 0, 0.25f, 0.5f, 0, 0, 0, 1};
    uint8_t index = 0;
    CPreciseColorManagement().confirmScreenBriListIndex(3, &index, coef);
    EXPECT_EQ(log.count("confirmScreenBriListIndex rl = 200,gl = 600,bl = 100"), 1u);
    EXPECT_EQ(log.count("confirmScreenBriListIndex screenBright = 650"), 1u);
    EXPECT_EQ(index, CPreciseColorManagement::brightListIndex(650));
    EXPECT_EQ(index, 4);  // 700

    // The matrix is stored row by row, so element 2 is row 0, column 2. With column sums it
    // multiplies red, 2 * 200 = 400.
    float skew[9] = {0, 0, 2, 0, 0, 0, 0, 0, 0};  // column 2 takes red: 400; row 0 would take blue: 200
    CPreciseColorManagement().confirmScreenBriListIndex(3, &index, skew);
    EXPECT_EQ(log.count("confirmScreenBriListIndex screenBright = 400"), 1u);
    // The sum is -5 * 200 = -1000. It counts as nothing and gives the first entry, where a wrapped
    // unsigned value would give the last.
    float negative[9] = {-5, 0, 0, 0, 0, 0, 0, 0, 0};  // a negative sum does not wrap
    CPreciseColorManagement().confirmScreenBriListIndex(3, &index, negative);
    EXPECT_EQ(index, 0);
}

TEST_F(BrightIndex, CardPathAndActualBrightness)
{
    CPreciseColorManagement calc;
    // The first numbers of the first three entries add up to that of the fourth: 244 + 584 + 55 =
    // 883.
    tagSSenderColorCordinate screen = {{244, 0.69f, 0.3f}, {584, 0.17f, 0.72f}, {55, 0.14f, 0.05f}, {883, 0.31f, 0.33f}};
    float zero[9] = {};
    // An all-zero matrix gives 883 and not 0. The identity below reaches the same number as the
    // sum of the three colours.
    EXPECT_EQ(calc.confirmActualTargetBri(zero, &screen), 883u);
    EXPECT_EQ(log.count("confirmActualTargetBri screenBright = 883"), 1u);
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(calc.confirmActualTargetBri(identity, &screen), 883u);
    // Rows: 0.5*244 + 0.5*584 = 414, 0, 0.
    float rows[9] = {0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(calc.confirmActualTargetBri(rows, &screen), 414u);
    // A negative sum ends at 0 and does not fall back to 883 as the zero matrix does.
    float negative[9] = {-1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(calc.confirmActualTargetBri(negative, &screen), 0u);
    EXPECT_EQ(calc.confirmActualTargetBri(nullptr, &screen), 0u);
    EXPECT_EQ(calc.confirmActualTargetBri(zero, nullptr), 0u);

    struct Row {
        uint8_t eotf;
        uint32_t bright;
        uint16_t groupBright;
        uint8_t index;
    };
    // Scaling comes before the limit: 70000 * 1000 / 10000 = 7000 is entry 27, whereas limiting to
    // 10000 first would leave 1000, entry 7. A group brightness of 0 gives 0 and so the first
    // entry.
    const Row cases[] = {{2, 883, 10000, 0xFF}, {3, 883, 10000, 6},   {3, 1000, 10000, 7}, {3, 1001, 10000, 8},
                         {3, 5000, 5000, 18},   {3, 0, 10000, 0},     {3, 300, 10000, 0},  {3, 10001, 10000, 31},
                         {3, 70000, 10000, 31}, {3, 70000, 1000, 27}, {3, 2000, 0, 0}};
    for (const Row& c : cases) {
        group->SetOGBright(c.groupBright);
        uint8_t index = 0x55;
        calc.confirmScreenBriListIndexNew(c.eotf, &index, c.bright);
        EXPECT_EQ(index, c.index) << +c.eotf << " " << c.bright << " " << c.groupBright;
    }
    // Two rows pass 883, but the one with eotf 2 logs no brightness.
    EXPECT_EQ(log.count("confirmScreenBriListIndexNew screenBright = 883"), 1u);

    // With no output group in use the index is "not used".
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 99;
    uint8_t index = 3;
    calc.confirmScreenBriListIndexNew(3, &index, 1000);
    EXPECT_EQ(index, 0xFF);
    // The group index is shared by the whole program. The checks above do not end the test when
    // they fail, so it is put back in either case.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
}

TEST(BrightList, EntriesAscendThroughThirtyTwoSteps)
{
    // Steps of 100 up to 2000, of 500 up to 8000, then 9000 and 10000.
    const uint16_t expected[] = {300,  400,  500,  600,  700,  800,  900,  1000, 1100, 1200, 1300,
                                 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2500, 3000, 3500, 4000,
                                 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000, 9000, 10000};
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(CPreciseColorManagement::brightListEntry(i), expected[i]) << i;
        EXPECT_EQ(CPreciseColorManagement::brightListIndex(expected[i]), i);
        // One above an entry already belongs to the next, except at the end of the list, where the
        // index stays 31.
        EXPECT_EQ(CPreciseColorManagement::brightListIndex(expected[i] + 1u), std::min(i + 1, 31));
    }
}

TEST(CoefficientBlock, FixedPointWordsAndSignFlags)
{
    CPreciseColorManagement calc;
    struct Row {
        const char* name;
        float coef[9];
        uint16_t words[9];  // c0, c4, c8, c1, c2, c3, c5, c6, c7
        uint8_t flags;
    };
    // A word is the coefficient times 16384, so 1 is 0x4000. Off the diagonal a negative value is
    // stored as 65536 minus its magnitude and sets a flag, bit 0 for c1 up to bit 5 for c7: -0.5
    // gives 65536 - 8192 = 0xE000. The flag is needed to read the word, as 0xC000 is -1 with it
    // and 3 without. Magnitudes stop at 0xFFFF, so -4.5 becomes 65536 - 65535 = 1.
    const Row rows[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0x4000, 0x4000, 0x4000, 0, 0, 0, 0, 0, 0}, 0},
        {"c1 -0.5", {1, -0.5f, 0, 0, 1, 0, 0, 0, 1}, {0x4000, 0x4000, 0x4000, 0xE000, 0, 0, 0, 0, 0}, 0x01},
        {"c1 -0.00005", {1, -0.00005f, 0, 0, 1, 0, 0, 0, 1}, {0x4000, 0x4000, 0x4000, 0, 0, 0, 0, 0, 0}, 0},
        {"c3 0.25, c7 -1", {0, 0, 0, 0.25f, 0, 0, 0, -1, 0}, {0, 0, 0, 0, 0, 0x1000, 0, 0, 0xC000}, 0x20},
        {"c2 c5 c6 negative", {0, 0, -0.125f, 0, 0, -2, -3, 0, 0}, {0, 0, 0, 0, 0xF800, 0, 0x8000, 0x4000, 0}, 0x1A},
        {"diagonal carries no sign", {-1, 0, 0, 0, -0.5f, 0, 0, 0, 2}, {0x4000, 0x2000, 0x8000, 0, 0, 0, 0, 0, 0}, 0},
        {"saturated", {4, 5, 0, 0, 8, 0, 0, 0, -6}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0}, 0},
        {"negative saturated", {0, -4.5f, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0}, 0x01},
    };
    for (const Row& r : rows) {
        tagSRGBComplement block;
        float coef[9];
        std::copy(r.coef, r.coef + 9, coef);
        calc.TransFormRGBCoefComplementForFpga(&block, coef);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(block.word(i), r.words[i]) << r.name << " word " << i;
        }
        EXPECT_EQ(block.signFlags, r.flags) << r.name;
    }
    // The bytes themselves: big-endian words, the flags last.
    tagSRGBComplement identity;
    float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    calc.TransFormRGBCoefComplementForFpga(&identity, id);
    // Three diagonal words take 12 digits. The other 26 are six zero words and the flag byte.
    EXPECT_EQ(hexOf(identity), "400040004000" + std::string(26, '0'));
    tagSRGBComplement half;
    float c1[9] = {1, -0.5f, 0, 0, 1, 0, 0, 0, 1};
    calc.TransFormRGBCoefComplementForFpga(&half, c1);
    // Digit 12 begins the fourth word, which holds c1, and digit 36 the flag byte.
    EXPECT_EQ(hexOf(half).substr(12, 4), "e000");
    EXPECT_EQ(hexOf(half).substr(36, 2), "01");

    tagSRGBComplement block;
    // A NaN gives a zero word and leaves the other coefficients alone. The two calls with a null
    // pointer after it only have to return.
    float nan[9] = {std::nanf(""), 0, 0, 0, 1, 0, 0, 0, 1};
    calc.TransFormRGBCoefComplementForFpga(&block, nan);
    EXPECT_EQ(block.word(0), 0);
    EXPECT_EQ(block.word(1), 0x4000);
    calc.TransFormRGBCoefComplementForFpga(nullptr, nan);
    calc.TransFormRGBCoefComplementForFpga(&block, nullptr);
}

TEST(CoefficientBlock, PythonDecodesRandomMatrices)
{
    // The fixed seed gives the same matrices on each run, so a failure can be repeated.
    std::mt19937 rng(20261216);
    // The diagonal is drawn without negatives because its words carry no sign and would decode as
    // positive.
    std::uniform_real_distribution<float> diagonal(0.0f, 4.0f);
    std::uniform_real_distribution<float> other(-4.0f, 4.0f);
    std::string blocks, matrices;
    CPreciseColorManagement calc;
    for (int n = 0; n < 200; ++n) {
        float coef[9];
        for (int i = 0; i < 9; ++i) {
            // Elements 0, 4 and 8 are the diagonal.
            coef[i] = i % 4 == 0 ? diagonal(rng) : other(rng);
        }
        if (n == 0) {
            coef[1] = -0.00009f;  // within the dead band: a positive magnitude, no flag
            coef[2] = 4.0f;       // saturates
        }
        tagSRGBComplement block;
        calc.TransFormRGBCoefComplementForFpga(&block, coef);
        blocks += (n ? "," : "") + hexOf(block);
        // Commas already separate the numbers within a matrix, so the matrices are separated by
        // semicolons.
        matrices += (n ? ";" : "") + floatsArg(coef, 9);
    }
    // Undoes the packing on its own: it reads nine big-endian words and the flag byte, takes 65536
    // off the flagged words and divides by 16384. It prints the number of blocks and the largest
    // difference from the matrices.
    const char* program =
        "import struct,sys\n"
        "blocks=sys.argv[1].split(\",\")\n"
        "mats=[[float(v) for v in m.split(\",\")] for m in sys.argv[2].split(\";\")]\n"
        "order=[0,4,8,1,2,3,5,6,7]\n"
        "worst=0\n"
        "for h,m in zip(blocks,mats):\n"
        "  w=struct.unpack(\">9HB\",bytes.fromhex(h))\n"
        "  flags=w[9]\n"
        "  for k in range(9):\n"
        "    v=w[k]\n"
        "    if k>=3 and flags>>(k-3)&1: v=v-65536\n"
        "    worst=max(worst,abs(v/16384.0-m[order[k]]))\n"
        "print(\"%d %.6f\"%(len(blocks),worst))\n";
    const std::string out = runPython(program, {blocks, matrices});
    ASSERT_FALSE(out.empty());
    int count = 0;
    double worst = 1.0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %lf", &count, &worst), 2) << out;
    EXPECT_EQ(count, 200);
    // One step of a word is 1/16384, about 0.00006, so the limit is a little over three steps.
    // That leaves room for the forced values of the first matrix: 4 is stored as 65535 and comes
    // back about 0.00006 too low, and the unflagged -0.00009 comes back as a small positive
    // number.
    EXPECT_LT(worst, 2e-4) << out;
}

}  // namespace
