/*
 * Checks the path from a pixel clock to a Si5338 register image. Si5338Request turns a layout and
 * clock into output requests, CalInputAndOutputDivider picks a VCO frequency with its dividers,
 * and GetSi5338Register writes the result into a copy of the template Reg_Store. The tests look at
 * both ends: divider fractions straight from the calculation, and MultiSynth parameters decoded
 * from finished registers. Further tests cover failed searches, calls from several threads and the
 * single arithmetic steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "calc/Si5338Register.h"

namespace {

struct Image {
    uint8_t r[kSi5338RegisterCount];
};

Image build(uint8_t layout, uint32_t clock, bool* ok = nullptr) {
    Image img;
    // A recognisable fill, so that registers the call leaves alone do not pass for zeros.
    std::memset(img.r, 0x5A, sizeof img.r);
    const bool result = GetSi5338Register(img.r, layout, clock);
    if (ok) {
        *ok = result;
    }
    return img;
}

// MultiSynth parameters P1, P2, P3 read back from the ten registers at base.
struct Params {
    uint32_t p1, p2, p3;
};
// The parameters are packed without gaps: P1 has 18 bits, and its top two share the third byte
// with the lowest six of P2. P2 and P3 have 30 bits each.
Params multiSynth(const Image& img, int base) {
    const uint8_t* r = img.r + base;
    Params p;
    p.p1 = r[0] | r[1] << 8 | (r[2] & 0x03) << 16;
    p.p2 = (r[2] >> 2) | r[3] << 6 | r[4] << 14 | r[5] << 22;
    p.p3 = r[6] | r[7] << 8 | r[8] << 16 | (r[9] & 0x3F) << 24;
    return p;
}
// The outputs lie 11 registers apart, at 53, 64, 75 and 86; the feedback divider follows at 97.
int msBase(int output) {
    return 53 + 11 * output;
}
constexpr int kFeedback = 97;

void expectParams(const Image& img, int base, Params expected) {
    const Params got = multiSynth(img, base);
    EXPECT_EQ(got.p1, expected.p1) << "registers at " << base;
    EXPECT_EQ(got.p2, expected.p2) << "registers at " << base;
    EXPECT_EQ(got.p3, expected.p3) << "registers at " << base;
}

TEST(Si5338, Layout0At148_5MHz) {
    bool ok = false;
    const Image img = build(0, 148500000u, &ok);
    ASSERT_TRUE(ok);
    // A divider a + b/c is stored as P1 = 128a + floor(128b/c) - 512, P2 = 128b mod c and P3 = c.
    // For 2500 MHz / 25 MHz = 100 that is 12800 - 512 = 12288, 0 and 1.
    expectParams(img, msBase(0), {12288, 0, 1});
    expectParams(img, msBase(1), {12288, 0, 1});
    // 2500 / 148.5 = 16 + 248/297. 128 x 248 = 31744 = 106 x 297 + 262, so P1 = 2048 + 106 - 512 =
    // 1642 and P2 = 262.
    expectParams(img, msBase(2), {1642, 262, 297});
    expectParams(img, msBase(3), {0, 0, 0});
    expectParams(img, kFeedback, {12288, 0, 1});
    const std::map<int, uint8_t> regs = {{28, 0x16}, {29, 0x90}, {34, 0xE3}, {39, 0x00},
                                         {48, 0x3A}, {50, 0xC4}, {51, 0x07}, {35, 0xAA},
                                         {31, 0xC0}, {32, 0xC0}, {33, 0xC0}, {49, 0x00},
                                         {36, 0x07}, {37, 0x07}, {38, 0x01}};
    for (const auto& [reg, value] : regs) {
        EXPECT_EQ(img.r[reg], value) << "register " << reg;
    }
}

TEST(Si5338, Layout1At148_5MHz) {
    bool ok = false;
    const Image img = build(1, 148500000u, &ok);
    ASSERT_TRUE(ok);
    // Layout 1 puts the pixel clock on all four outputs, so the four dividers are equal.
    for (int k = 0; k < 4; ++k) {
        expectParams(img, msBase(k), {1642, 262, 297});
        EXPECT_EQ(img.r[36 + k], 0x01);
    }
    expectParams(img, kFeedback, {12288, 0, 1});
    EXPECT_EQ(img.r[35], 0x00);
    EXPECT_EQ(img.r[28], 0x02);
    EXPECT_EQ(img.r[29], 0x40);
    EXPECT_EQ(img.r[48], 0x3A);
}

TEST(Si5338, HighSpeedClocks) {
    struct Case {
        uint32_t clock;
        uint32_t vco;
        uint32_t divider;
    };
    // These clocks are divided from the VCO by a whole 4 or 6: 4 x 594 = 2376, 6 x 400 = 2400 and
    // 4 x 700 = 2800 MHz.
    const Case cases[] = {{594000000u, 2376000000u, 4}, {400000000u, 2400000000u, 6},
                          {700000000u, 2800000000u, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        tagSClockProperty req = Si5338Request(0, c.clock);
        tagSSMiddleClkAndDivider middle;
        tagSSOutputDivider feedback;
        tagSSOutputDivider dividers[4];
        ASSERT_EQ(CalInputAndOutputDivider(req.inputFrequency, req.outputs, &middle, &feedback,
                                           dividers),
                  1);
        EXPECT_EQ(middle.vco, c.vco);
        EXPECT_EQ(dividers[2].a, c.divider);
        EXPECT_EQ(dividers[2].b, 0u);
        // The 25 MHz outputs and the feedback divide the VCO exactly.
        for (const tagSSOutputDivider& d : {dividers[0], dividers[1], feedback}) {
            // a + b/c = vco / 25 MHz, multiplied out to whole numbers so that no rounding hides an
            // error. The products pass 32 bits, hence the casts.
            EXPECT_EQ((static_cast<uint64_t>(d.a) * d.c + d.b) * 25000000u,
                      static_cast<uint64_t>(c.vco) * d.c);
        }
    }
    bool ok = false;
    const Image img = build(0, 594000000u, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(img.r[51], 0x47);
    EXPECT_EQ(img.r[33] & 0x1C, 0);
    tagSClockProperty req = Si5338Request(0, 594000000u);
    tagSSMiddleClkAndDivider middle;
    tagSSOutputDivider feedback;
    tagSSOutputDivider d[4];
    CalInputAndOutputDivider(25000000u, req.outputs, &middle, &feedback, d);
    // With the VCO tied to 4 x 594 MHz the 25 MHz outputs need the fraction: 2376 / 25 = 95.04 =
    // 95 + 1/25.
    EXPECT_EQ(d[0].a, 95u);
    EXPECT_EQ(d[0].b, 1u);
    EXPECT_EQ(d[0].c, 25u);
}

TEST(Si5338, CommonMultipleWithTwentyFiveMegahertz) {
    tagSClockProperty req = Si5338Request(0, 100000000u);
    tagSSMiddleClkAndDivider middle;
    tagSSOutputDivider feedback;
    tagSSOutputDivider d[4];
    ASSERT_EQ(CalInputAndOutputDivider(25000000u, req.outputs, &middle, &feedback, d), 1);
    // 2600 MHz is both 26 x 100 and 104 x 25, so none of the dividers needs a fraction.
    EXPECT_EQ(middle.vco, 2600000000u);
    EXPECT_EQ(d[0].a, 104u);
    EXPECT_EQ(d[1].a, 104u);
    EXPECT_EQ(d[2].a, 26u);
    EXPECT_EQ(feedback.a, 104u);
}

TEST(Si5338, EveryDividerReproducesItsClock) {
    // Over a spread of pixel clocks each divider must turn the VCO into its output.
    for (uint32_t clock = 20000000u; clock <= 366000000u; clock += 7777777u) {
        SCOPED_TRACE(clock);
        tagSClockProperty req = Si5338Request(0, clock);
        tagSSMiddleClkAndDivider middle;
        tagSSOutputDivider feedback;
        tagSSOutputDivider d[4];
        ASSERT_EQ(CalInputAndOutputDivider(25000000u, req.outputs, &middle, &feedback, d), 1);
        EXPECT_GT(middle.vco, 2200000000u);
        EXPECT_LE(middle.vco, 2840000000u);
        // Output 3 is off in layout 0 and has no ratio to check.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ((static_cast<uint64_t>(d[k].a) * d[k].c + d[k].b) * req.outputs[k].frequency,
                      static_cast<uint64_t>(middle.vco) * d[k].c)
                << "output " << k;
        }
        EXPECT_EQ((static_cast<uint64_t>(feedback.a) * feedback.c + feedback.b) * 25000000u,
                  static_cast<uint64_t>(middle.vco) * feedback.c);
    }
}

TEST(Si5338, FailedSearchLeavesTemplate) {
    // 4 x 720 = 2880 MHz is above the 2840 MHz limit. For 500 MHz, 4 gives 2000 and 6 gives 3000,
    // both outside the range; 5 would give 2500, but the search does not accept it.
    const uint32_t clocks[] = {720000000u, 0u, 500000000u};
    for (uint32_t clock : clocks) {
        for (uint8_t layout : {0, 1}) {
            bool ok = true;
            const Image img = build(layout, clock, &ok);
            EXPECT_FALSE(ok) << clock;
            EXPECT_EQ(std::memcmp(img.r, Reg_Store, kSi5338RegisterCount), 0) << clock;
        }
    }
    bool ok = true;
    // An unknown layout fails even with a clock that works in the other two.
    build(2, 148500000u, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(GetSi5338Register(nullptr, 0, 148500000u));
}

// Spot checks on the table itself: the failure test above compares with the same table and would
// not notice a wrong byte in it.
TEST(Si5338, TemplateValues) {
    const std::map<int, uint8_t> some = {{6, 0x08}, {35, 0xAA}, {146, 0xFF}, {252, 0x01},
                                         {270, 0x01}, {341, 0x01}, {0, 0x00}, {349, 0x00}};
    for (const auto& [reg, value] : some) {
        EXPECT_EQ(Reg_Store[reg], value) << reg;
    }
}

TEST(Si5338, LayoutsInterleavedAcrossThreadsStayConsistent) {
    const Image expected = build(1, 148500000u);
    std::vector<std::thread> threads;
    // One counter per thread, so the threads write to separate elements and need no lock; the
    // counts are read after the joins.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &expected, &mismatches] {
            for (int i = 0; i < 50; ++i) {
                // A layout 0 run with another clock comes first, so that state kept between calls
                // would disturb the layout 1 image that follows.
                build(0, t % 2 ? 100000000u : 594000000u);
                const Image img = build(1, 148500000u);
                mismatches[t] += std::memcmp(img.r, expected.r, kSi5338RegisterCount) != 0;
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    for (int m : mismatches) {
        EXPECT_EQ(m, 0);
    }
}

TEST(Si5338, SingleSteps) {
    uint8_t div = 0;
    EXPECT_EQ(InputClkDivider(25000000u, &div), 1);
    EXPECT_EQ(div, 1);
    tagSSOutputDivider f;
    EXPECT_EQ(CalFraction(2500000000ull, 148500000ull, false, &f), 1);
    EXPECT_EQ(f.a, 16u);
    EXPECT_EQ(f.b, 248u);
    EXPECT_EQ(f.c, 297u);
    // With the flag set a whole ratio is demanded, so the same division now fails.
    EXPECT_EQ(CalFraction(2500000000ull, 148500000ull, true, &f), 0);
    EXPECT_EQ(CalFraction(10, 0, false, &f), 0);
    const uint32_t freqs[] = {625000000u, 25000000u, 300000000u, 0u};
    uint32_t ratios[4];
    // 2500 / 625 = 4 and 2500 / 25 = 100 are whole, hence the result 2. 300 MHz does not divide
    // 2500 MHz and gets ratio 0; the zero frequency must not be divided by.
    EXPECT_EQ(CalLeadingClkInterDivider(2500000000u, freqs, 4, ratios), 2);
    EXPECT_EQ(ratios[0], 4u);
    EXPECT_EQ(ratios[1], 100u);
    EXPECT_EQ(ratios[2], 0u);
    tagSSOutputClk outs[4] = {{1, 25000000u}, {0, 0}, {1, 25000000u}, {0, 0}};
    // The two disabled outputs do not count; the enabled ones match the input. Enabling a 400 MHz
    // output breaks the match.
    EXPECT_EQ(InputClkEqOutputClk(25000000u, outs), 1);
    EXPECT_EQ(HasHighSpeekClk(outs), 0);
    outs[1] = {1, 400000000u};
    EXPECT_EQ(InputClkEqOutputClk(25000000u, outs), 0);
    EXPECT_EQ(HasHighSpeekClk(outs), 1);
    bool adjusted = false;
    // The true common multiple, 7425 MHz, does not fit 32 bits. The adjusted result is a multiple
    // of the second clock alone: 16 x 148.5 = 2376 MHz.
    const tagSSCommomMult m = CalTwoClkMult(25000000u, 1, 148500000u, true, &adjusted);
    EXPECT_TRUE(adjusted);
    EXPECT_EQ(m.valid, 1);
    EXPECT_EQ(m.lcm, 2376000000u);
    // With the first clock disabled its frequency is handed back marked as not valid, and the
    // adjusted pointer may be null.
    const tagSSCommomMult off = CalTwoClkMult(123u, 0, 5u, true, nullptr);
    EXPECT_EQ(off.valid, 0);
    EXPECT_EQ(off.lcm, 123u);
}

}  // namespace
