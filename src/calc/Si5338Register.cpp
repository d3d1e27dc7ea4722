/*
 * Computes the divider settings of a clock generator and packs them, with driver settings, into a
 * 350-byte register image. GetSi5338Register builds a request; CalOutputDividerAndSave copies the
 * template, runs the search in CalInputAndOutputDivider and writes the results over the template
 * bytes. The search takes the VCO from a fast output, or else chains common multiples of the
 * phase-detector frequency and the outputs. The two save functions must run in their present
 * order, since both write registers 31 to 34 and 51. The only shared data is the constant
 * template; the image belongs to the caller.
 */
#include "calc/Si5338Register.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <spdlog/spdlog.h>

namespace {

// Pairs of register index and value. The byte-sized index limits this table to registers up to
// 255, so the higher ones need a second table with a wider type.
constexpr uint8_t kTemplateValues[][2] = {
    {6, 0x08},    {8, 0x70},    {9, 0x0F},    {27, 0x70},   {28, 0x16},   {29, 0x90},
    {30, 0xB0},   {31, 0xC0},   {32, 0xC0},   {33, 0xC0},   {34, 0xC0},   {35, 0xAA},
    {36, 0x01},   {37, 0x06},   {38, 0x06},   {39, 0x06},   {40, 0x95},   {41, 0x10},
    {42, 0x24},   {47, 0x14},   {48, 0x3A},   {50, 0xC4},   {51, 0x07},   {52, 0x10},
    {53, 0x80},   {54, 0x0A},   {59, 0x01},   {63, 0x10},   {64, 0x6A},   {65, 0x06},
    {66, 0x18},   {67, 0x04},   {70, 0x29},   {71, 0x01},   {74, 0x10},   {75, 0x5B},
    {76, 0x03},   {77, 0x64},   {78, 0x0D},   {81, 0xA5},   {82, 0x03},   {85, 0x10},
    {87, 0x08},   {92, 0x01},   {96, 0x10},   {98, 0x30},   {103, 0x01},  {106, 0x80},
    {110, 0x40},  {114, 0x40},  {116, 0x80},  {118, 0x40},  {122, 0x40},  {146, 0xFF},
    {221, 0x0D},  {224, 0xF4},  {225, 0xF0},  {237, 0x14},  {240, 0x02},  {241, 0xF0},
    {246, 0xA8},  {248, 0x84},  {252, 0x01},
};
// Registers above 255 of the template.
constexpr uint16_t kTemplateHigh[][2] = {
    {270, 0x01}, {273, 0x90}, {274, 0x31}, {277, 0x01}, {286, 0x01}, {289, 0x90},
    {290, 0x31}, {293, 0x01}, {302, 0x01}, {305, 0x90}, {306, 0x31}, {309, 0x01},
    {318, 0x01}, {321, 0x90}, {322, 0x31}, {325, 0x01}, {337, 0x90}, {338, 0x31},
    {341, 0x01},
};

// Expands the sparse pairs into a full array at compile time. Registers in neither table stay 0,
// and an index past the array would stop the build instead of writing out of bounds.
struct Template {
    uint8_t bytes[kSi5338RegisterCount] = {};
    constexpr Template() {
        for (const auto& v : kTemplateValues) {
            bytes[v[0]] = v[1];
        }
        for (const auto& v : kTemplateHigh) {
            bytes[v[0]] = static_cast<uint8_t>(v[1]);
        }
    }
};
constexpr Template kTemplate;

constexpr uint32_t kInputFrequency = 25000000;
constexpr uint32_t kMaxOutput = 710000000;
// Six times this threshold is 2,200,002,006, just above kVcoMin, so a clock that counts as fast
// never falls short of the VCO range with divider 6.
constexpr uint32_t kHighSpeed = 366667001;
constexpr uint64_t kVcoMin = 2200000000ull;  // exclusive
constexpr uint64_t kVcoMax = 2840000000ull;  // inclusive
constexpr uint64_t kVcoMid = 2500000000ull;

bool inVcoRange(uint64_t v) {
    return v > kVcoMin && v <= kVcoMax;
}

tagSSOutputDivider integerDivider(uint64_t a) {
    return {static_cast<uint32_t>(a), 0, 1};
}

// adjusted is set when the common multiple gave way to a multiple of the output clock alone; the
// feedback divider may then be a fraction.
struct Step {
    tagSSCommomMult m;
    bool adjusted = false;
};

}  // namespace

const uint8_t (&Reg_Store)[kSi5338RegisterCount] = kTemplate.bytes;

// Splits a quotient into whole part and reduced fraction. 2,500,000,000 / 148,500,000 leaves
// 124,000,000; the gcd with the denominator is 500,000, so the result is 16 + 248/297. A zero
// denominator gives the "none" divider.
tagSSOutputDivider GetMinimalistScore(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0) {
        return {};
    }
    const uint64_t q = numerator / denominator;
    const uint64_t rem = numerator % denominator;
    if (rem == 0) {
        return integerDivider(q);
    }
    const uint64_t g = std::gcd(rem, denominator);
    return {static_cast<uint32_t>(q), static_cast<uint32_t>(rem / g),
            static_cast<uint32_t>(denominator / g)};
}

// Like GetMinimalistScore, but refuses a fraction when integerOnly is set and refuses a reduced
// denominator of 4194304 or more. *out is written only on success.
uint8_t CalFraction(uint64_t numerator, uint64_t denominator, bool integerOnly,
                    tagSSOutputDivider* out) {
    if (!out || denominator == 0) {
        return 0;
    }
    const tagSSOutputDivider d = GetMinimalistScore(numerator, denominator);
    if (integerOnly && d.b != 0) {
        return 0;
    }
    if (d.c >= 4194304u) {
        return 0;
    }
    *out = d;
    return 1;
}

// Finds a power of two up to 32 that divides the input exactly, so that the phase-detector
// frequency is a whole number. On failure *divider keeps its old value.
uint8_t InputClkDivider(uint32_t input, uint8_t* divider) {
    if (!divider) {
        return 0;
    }
    int exponent = 0;
    if (input >= 80000000u) {
        uint32_t q = input / 40000000u;
        int shifts = 0;
        int allZero = 1;
        // Counts the shifts that bring the quotient down to 3 or less and rounds the exponent up
        // if a 1 bit was shifted out. 200 MHz: q is 5, one shift drops a 1, exponent 2, divider 4.
        // 160 MHz: q is 4, one shift drops a 0, exponent 1, divider 2.
        do {
            if (q & 1u) {
                allZero = 0;
            }
            q >>= 1;
            ++shifts;
        } while (q > 3);
        exponent = shifts + 1 - allZero;
    }
    uint32_t div = 1u << exponent;
    while (div <= 32 && input % div != 0) {
        div *= 2;
    }
    if (div > 32) {
        return 0;
    }
    *divider = static_cast<uint8_t>(div);
    return 1;
}

// lOverY is lcm / y and lOverX is lcm / x, both obtained from the gcd. For 25,000,000 and
// 148,500,000 the gcd is 500,000, giving an lcm of 7,425,000,000, lOverY 50 and lOverX 297. The
// lcm can exceed 32 bits, hence the wide type.
uint8_t GetLeastCommomMultiple(uint32_t x, uint32_t y, uint64_t* lcm, uint32_t* lOverY,
                               uint32_t* lOverX) {
    if (!lcm || !lOverY || !lOverX || x == 0 || y == 0) {
        return 0;
    }
    const uint64_t g = std::gcd(x, y);
    *lcm = static_cast<uint64_t>(x) * y / g;
    *lOverY = static_cast<uint32_t>(x / g);
    *lOverX = static_cast<uint32_t>(y / g);
    return 1;
}

uint8_t CalFvcoAndDivider(uint64_t lcm, uint32_t* vco) {
    if (!vco || lcm == 0 || lcm > kVcoMax) {
        return 0;
    }
    const uint64_t u = kVcoMid / lcm;
    uint64_t found = 0;
    // An odd factor is raised to the next even one if that stays in range: 100,000,000 gives 25,
    // so 26 and 2.6 GHz are used. For 500,000,000 the factor 6 would give 3 GHz, so 5 is kept.
    if ((u & 1u) && inVcoRange((u + 1) * lcm)) {
        found = (u + 1) * lcm;
    } else if (inVcoRange(u * lcm)) {
        found = u * lcm;
    } else {
        // Last resort is the highest multiple not above the maximum. An lcm of 2,600,000,000 has u
        // = 0 above and is found here with factor 1.
        const uint64_t w = kVcoMax / lcm;
        if (w * lcm > kVcoMin) {
            found = w * lcm;
        }
    }
    if (!found) {
        return 0;
    }
    *vco = static_cast<uint32_t>(found);
    return 1;
}

// One step of the chain: joins the running multiple x with the output clock y and looks for a VCO
// that is a multiple of both. A disabled or failed step comes back invalid with lcm = x, so the
// next step continues as if this output were absent.
tagSSCommomMult CalTwoClkMult(uint32_t x, uint8_t enabled, uint32_t y, bool allowAdjust,
                              bool* adjusted) {
    tagSSCommomMult none;
    none.lcm = x;
    if (adjusted) {
        *adjusted = false;
    }
    uint64_t lcm = 0;
    tagSSCommomMult step;
    if (!enabled || !GetLeastCommomMultiple(x, y, &lcm, &step.lOverY, &step.lOverX)) {
        return none;
    }
    // When the true lcm is too large to leave room for four multiples, it is replaced by a
    // multiple of y alone near the VCO middle or maximum. With y = 148,500,000 the remainder is
    // 124,000,000 and lcm becomes 2,376,000,000. lOverY and lOverX still describe the old lcm, so
    // callers must not use them when *adjusted is set.
    if (allowAdjust && 4 * lcm > kVcoMax) {
        const uint64_t rem = kVcoMid % y;
        if (rem < 300000000u) {
            lcm = kVcoMid - rem;
        } else if (kVcoMax % y < 640000000u) {
            lcm = kVcoMax - kVcoMax % y;
        }
        if (adjusted) {
            *adjusted = true;
        }
    }
    if (!CalFvcoAndDivider(lcm, &step.vco)) {
        return none;
    }
    step.valid = 1;
    step.lcm = static_cast<uint32_t>(lcm);
    step.vcoOverL = static_cast<uint32_t>(step.vco / lcm);
    return step;
}

// Uses the same threshold by which CalInputAndOutputDivider tells fast outputs apart; disabled
// outputs don't count.
uint8_t HasHighSpeekClk(const tagSSOutputClk* outputs) {
    if (!outputs) {
        return 0;
    }
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        if (outputs[k].enabled && outputs[k].frequency >= kHighSpeed) {
            return 1;
        }
    }
    return 0;
}

// Divides one given VCO by each enabled output's frequency, fractions allowed. Disabled outputs,
// and enabled ones at 0 Hz, get the "none" divider.
void CalClkFloatDivider(uint32_t vco, const tagSSOutputClk* outputs,
                        tagSSOutputDivider* dividers) {
    if (!outputs || !dividers) {
        return;
    }
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        dividers[k] = outputs[k].enabled ? GetMinimalistScore(vco, outputs[k].frequency)
                                         : tagSSOutputDivider{};
    }
}

// Expects vco to be chosenDivider times the chosen output's frequency. Everything else takes the
// fraction that results: with vco 2,376,000,000 and pfd 25,000,000 the feedback is 95 + 1/25.
uint8_t HighSpeedClkCalDivider(uint32_t vco, int chosen, uint32_t chosenDivider, uint32_t pfd,
                               const tagSSOutputClk* outputs, tagSSOutputDivider* feedback,
                               tagSSOutputDivider* dividers) {
    if (!outputs || !feedback || !dividers || chosen < 0 || chosen >= kSi5338OutputCount ||
        pfd == 0) {
        return 0;
    }
    CalClkFloatDivider(vco, outputs, dividers);
    dividers[chosen] = integerDivider(chosenDivider);
    *feedback = GetMinimalistScore(vco, pfd);
    return 1;
}

// Finds a VCO that serves as many outputs as possible with whole dividers; the remaining enabled
// outputs get fractional ones. For pfd 25 MHz and outputs of 25, 25 and 148.5 MHz, the third step
// fails, the VCO is 2.5 GHz, the first two dividers and the feedback are 100, and the third
// divider is 16 + 248/297. Returns 0 when no step is valid, and feedback is then not written.
uint8_t CalAllClkDivider(uint32_t pfd, const tagSSOutputClk* outputs,
                         tagSSMiddleClkAndDivider* middle, tagSSOutputDivider* feedback,
                         tagSSOutputDivider* dividers) {
    if (!outputs || !middle || !feedback || !dividers) {
        return 0;
    }
    int first = 0;
    int enabledCount = 0;
    // Counting down leaves first at the lowest enabled index. With no output enabled it stays 0,
    // and the step for output 0 is then invalid.
    for (int k = kSi5338OutputCount - 1; k >= 0; --k) {
        if (outputs[k].enabled) {
            first = k;
            ++enabledCount;
        }
    }

    Step forward[kSi5338OutputCount];
    // Only this first step may adjust, because later steps build on its lcm and the feedback
    // divider is worked out from it alone.
    forward[first].m = CalTwoClkMult(pfd, outputs[first].enabled, outputs[first].frequency, true,
                                     &forward[first].adjusted);
    Step backward[kSi5338OutputCount];
    backward[first] = forward[first];
    for (int k = first + 1; k < kSi5338OutputCount; ++k) {
        forward[k].m = CalTwoClkMult(forward[k - 1].m.lcm, outputs[k].enabled,
                                     outputs[k].frequency, false, nullptr);
    }
    auto countValid = [first](const Step* steps) {
        int n = 0;
        for (int k = first; k < kSi5338OutputCount; ++k) {
            n += steps[k].m.valid ? 1 : 0;
        }
        return n;
    };
    const int validForward = countValid(forward);
    int validBackward = countValid(backward);
    // The reverse order is tried only when the forward chain lost at least two enabled outputs. It
    // starts from the same first step, so both chains share that entry.
    if (validForward < enabledCount - 1) {
        uint32_t previous = backward[first].m.lcm;
        for (int k = kSi5338OutputCount - 1; k > first; --k) {
            backward[k].m = CalTwoClkMult(previous, outputs[k].enabled, outputs[k].frequency,
                                          false, nullptr);
            previous = backward[k].m.lcm;
        }
        validBackward = countValid(backward);
    }

    // Outputs in chain order, from the first step to the last.
    const bool useBackward = validBackward > validForward;
    const Step* steps = useBackward ? backward : forward;
    std::vector<int> chain;
    chain.push_back(first);
    for (int i = 1; i < kSi5338OutputCount - first; ++i) {
        chain.push_back(useBackward ? kSi5338OutputCount - i : first + i);
    }
    std::vector<int> valid;
    for (int k : chain) {
        if (steps[k].m.valid) {
            valid.push_back(k);
        }
    }

    bool assigned[kSi5338OutputCount] = {};
    uint64_t r = 1;
    uint32_t vco = 0;
    if (!valid.empty()) {
        const Step& top = steps[valid.back()];
        r = top.m.vcoOverL;
        vco = top.m.vco;
        // Walks the chain back from its last valid step, whose lcm contains all earlier ones. On
        // entry to each round r is vco divided by that step's lcm, so lOverY * r is vco /
        // frequency; multiplying by lOverX moves r to the previous step's lcm.
        for (size_t i = valid.size() - 1; i > 0; --i) {
            const int k = valid[i];
            dividers[k] = integerDivider(steps[k].m.lOverY * r);
            r *= steps[k].m.lOverX;
            assigned[k] = true;
        }
        const int k = valid.front();
        const Step& low = steps[k];
        // An adjusted first step is no multiple of pfd in general, so the output divider comes
        // from its lcm directly and the feedback from the VCO. Otherwise both follow from the
        // factors and are whole.
        if (low.adjusted) {
            dividers[k] = integerDivider(low.m.lcm / outputs[k].frequency * r);
            *feedback = GetMinimalistScore(vco, pfd);
        } else {
            dividers[k] = integerDivider(low.m.lOverY * r);
            *feedback = integerDivider(low.m.lOverX * r);
        }
        assigned[k] = true;
    }
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        if (!assigned[k]) {
            dividers[k] = outputs[k].enabled ? GetMinimalistScore(vco, outputs[k].frequency)
                                             : tagSSOutputDivider{};
        }
    }
    middle->vco = vco;
    return vco ? 1 : 0;
}

// Validates the outputs, fixes the phase-detector frequency and chooses the search. Any fast
// output sends the whole set to HighSpeedClkCalDivider; if several qualify, the last one sets the
// VCO. middle is left alone when a check fails.
uint8_t CalInputAndOutputDivider(uint32_t input, const tagSSOutputClk* outputs,
                                 tagSSMiddleClkAndDivider* middle, tagSSOutputDivider* feedback,
                                 tagSSOutputDivider* dividers) {
    if (!outputs || !middle || !feedback || !dividers) {
        return 0;
    }
    uint8_t inputDivider = 1;
    if (!InputClkDivider(input, &inputDivider)) {
        spdlog::error("CalInputAndOutputDivider: no input divider for {} Hz", input);
        return 0;
    }
    const uint32_t pfd = input / inputDivider;

    bool highSpeed = false;
    bool failed = false;
    int chosen = -1;
    uint32_t chosenDivider = 0;
    uint32_t vco = 0;
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        if (!outputs[k].enabled) {
            continue;
        }
        const uint32_t f = outputs[k].frequency;
        // This check must precede the products below: at the 710 MHz limit 6 * f is 4,260,000,000,
        // which still fits 32 bits.
        if (f == 0 || f > kMaxOutput) {
            spdlog::error("CalInputAndOutputDivider: output {} frequency {} Hz out of range", k,
                          f);
            return 0;
        }
        if (f < kHighSpeed) {
            continue;
        }
        highSpeed = true;
        const uint32_t f4 = 4 * f;
        const uint32_t f6 = 6 * f;
        const float f4f = static_cast<float>(f4);
        const float f6f = static_cast<float>(f6);
        if (f4f > 2.84e9f) {
            if (k == 3) {
                return 0;
            }
            failed = true;
        } else if (f4f > 2.2e9f) {
            vco = f4;
            chosen = k;
            chosenDivider = 4;
        } else if (f6f > 2.2e9f && f6f < 2.84e9f) {
            vco = f6;
            chosen = k;
            chosenDivider = 6;
        } else {
            // Clocks between about 473.3 and 550 MHz end here, since 4 times is too low and 6
            // times too high. 500 MHz, for instance, gives 2 and 3 GHz.
            spdlog::error("CalInputAndOutputDivider: no VCO for high-speed output {} at {} Hz", k,
                          f);
            failed = true;
        }
    }
    if (failed) {
        return 0;
    }
    middle->flag = 0;
    middle->inputDivider = inputDivider;
    middle->pfd = pfd;
    if (highSpeed) {
        middle->vco = vco;
        return HighSpeedClkCalDivider(vco, chosen, chosenDivider, pfd, outputs, feedback,
                                      dividers);
    }
    return CalAllClkDivider(pfd, outputs, middle, feedback, dividers);
}

// Spreads i2 over two registers, its low three bits in 28 and the next two in 29, and stores the
// input divider as its base-2 logarithm. Layout 0 with i1 = 2, i2 = 21, i3 = 4 and divider 1
// yields 0x16 and 0x90, the template's own values.
void ConfigInputClk(uint8_t* image, const tagSInputClkProperty* in, uint8_t inputDivider) {
    if (!image || !in) {
        return;
    }
    int log2Divider = 0;
    while ((1u << log2Divider) < inputDivider) {
        ++log2Divider;
    }
    image[28] = static_cast<uint8_t>((Reg_Store[28] & 0x20) | in->i1 | ((in->i2 * 4) & 0x1C));
    image[29] = static_cast<uint8_t>((in->i3 << 5) | (in->i2 & 0x18) | log2Divider);
}

// A non-zero f4 switches the output off: the format bits become 0 and the top three bits of
// register 31 + k are set. Output 3 of layout 0, with f4 = 3, turns 0xC0 into 0xE3. Bits not
// listed here come from the template, not from the image.
void ConfigOutputClk(uint8_t* image, int k, const tagSOutputClkProperty* p) {
    if (!image || !p || k < 0 || k >= kSi5338OutputCount) {
        return;
    }
    image[36 + k] = static_cast<uint8_t>((Reg_Store[36 + k] & 0xF8) | (p->f4 == 0 ? p->f1 : 0));
    image[110 + 4 * k] = static_cast<uint8_t>((p->f5 << 6) | (Reg_Store[110 + 4 * k] & 0x3F));
    uint8_t r = p->f4 == 0 ? static_cast<uint8_t>((p->f6 << 5) | (Reg_Store[31 + k] & 0x1F))
                           : static_cast<uint8_t>(Reg_Store[31 + k] | 0xE0);
    image[31 + k] = static_cast<uint8_t>((r & 0xFC) | (p->f4 & 0x03));
}

void SaveInputDividerAndClkParamToBuff(uint8_t* image, const tagSClockProperty* prop,
                                       const tagSSMiddleClkAndDivider* middle) {
    if (!image || !prop || !middle) {
        return;
    }
    ConfigInputClk(image, &prop->input, middle->inputDivider);
    const tagSOutputClkProperty* p = prop->properties;
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        ConfigOutputClk(image, k, &p[k]);
    }
    // Two bits per output: the value 2 for all four packs to 0xAA.
    image[35] = static_cast<uint8_t>(p[0].f2 | p[1].f2 << 2 | p[2].f2 << 4 | p[3].f2 << 6);
    // The trim of output 1 straddles two registers, low three bits here and the rest at the bottom
    // of 41. The cast drops the bits that shift out.
    image[40] = static_cast<uint8_t>(p[1].f3 << 5 | p[0].f3);
    image[41] = static_cast<uint8_t>(p[1].f3 >> 3 | p[2].f3 << 2 | (Reg_Store[41] & 0x80));
    image[42] = static_cast<uint8_t>(p[3].f3 | 0x20);

    // middle must come from a successful search, because pfd and the VCO in MHz are both divided
    // by.
    const double pfd = middle->pfd;
    const double vco = middle->vco;
    double k = 0.0;
    if (pfd >= 15e6) {
        k = 925.0;
    } else if (pfd >= 8e6) {
        k = 325.0;
    }
    const bool lowVco = middle->vco < 2425000001u;
    const double q = lowVco ? 2132.0 : 1599.0;
    const double mhz = std::floor(vco / 1e6);
    // For a 2.5 GHz VCO and 25 MHz pfd this is 100 * 925 / 1599 + 0.5, about 58.3, stored as 0x3A.
    // Below 8 MHz k is 0 and the field becomes 0. Register 50 comes to 0xC4 for the same VCO.
    const double kphi = vco / pfd * k / q * std::pow(2500.0 / mhz, 3) + 0.5;
    image[48] = static_cast<uint8_t>((static_cast<uint32_t>(kphi) & 0x7F) | (Reg_Store[48] & 0x80));
    image[49] = static_cast<uint8_t>(((pfd >= 8e6 && pfd < 15e6) ? 0x05 : 0x00) |
                                     (lowVco ? 0x10 : 0x00));
    image[50] = static_cast<uint8_t>(static_cast<int>(-6.67 * vco / 1e9 + 20.67 + 0.5) | 0xC0);
    // Clears the upper bits that SaveOutputDividerToBuff sets afterwards per output.
    image[51] = 0x07;
}

// Encodes a + b/c as three numbers spread over ten registers. 16 + 248/297 gives p1 = 5000 * 128 /
// 297 - 512, cut to 1642, p2 = 31744 mod 297 = 262 and p3 = 297. A c of 0 writes zeros for all
// three, which is how a powered-down output is stored.
void SaveDividerToBuff(uint8_t* reg, const tagSSOutputDivider* d) {
    if (!reg || !d) {
        return;
    }
    uint32_t p1 = 0;
    uint32_t p2 = 0;
    uint32_t p3 = 0;
    if (d->c != 0) {
        const float total = static_cast<float>(static_cast<uint64_t>(d->a) * d->c + d->b);
        const float v = total * 128.0f / static_cast<float>(d->c) - 512.0f;
        p1 = v > 0.0f ? static_cast<uint32_t>(v) : 0;
        p2 = static_cast<uint32_t>((static_cast<uint64_t>(d->b) * 128u) % d->c);
        p3 = d->c;
    }
    // The last register keeps its existing bits, such as the 0x80 the template has in 106. Because
    // the new bits are only ORed in, the image must be fresh from the template.
    const uint8_t keep = reg[9];
    reg[0] = static_cast<uint8_t>(p1);
    reg[1] = static_cast<uint8_t>(p1 >> 8);
    reg[2] = static_cast<uint8_t>(((p2 & 0x3F) << 2) | ((p1 >> 16) & 0x03));
    reg[3] = static_cast<uint8_t>(p2 >> 6);
    reg[4] = static_cast<uint8_t>(p2 >> 14);
    reg[5] = static_cast<uint8_t>(p2 >> 22);
    reg[6] = static_cast<uint8_t>(p3);
    reg[7] = static_cast<uint8_t>(p3 >> 8);
    reg[8] = static_cast<uint8_t>(p3 >> 16);
    reg[9] = static_cast<uint8_t>(keep | ((p3 >> 24) & 0x3F));
}

void SaveOutputDividerToBuff(uint8_t* image, const tagSClockProperty* prop,
                             const tagSSOutputDivider* feedback,
                             const tagSSOutputDivider* dividers) {
    if (!image || !prop || !feedback || !dividers) {
        return;
    }
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        const tagSSOutputDivider off{0, 0, 0};
        const bool powered = prop->properties[k].f4 == 0;
        SaveDividerToBuff(image + 53 + 11 * k, powered ? &dividers[k] : &off);
        // Must follow ConfigOutputClk, which rewrites this register from the template.
        image[31 + k] &= static_cast<uint8_t>(~0x1C);
        const uint8_t bit = static_cast<uint8_t>(1u << (4 + k));
        // A divider of 4 or 6 sets the output's bit in register 51: output 2 at 594 MHz turns 0x07
        // into 0x47.
        if (dividers[k].a == 4 || dividers[k].a == 6) {
            image[51] |= bit;
        } else {
            image[51] &= static_cast<uint8_t>(~bit);
        }
    }
    SaveDividerToBuff(image + 97, feedback);
}

// Layout 0 puts the pixel clock on output 2, 25 MHz on outputs 0 and 1, and powers output 3 down.
// Other values put the pixel clock on all four; CalOutputDividerAndSave rejects those above 1.
tagSClockProperty Si5338Request(uint8_t layout, uint32_t pixelClock) {
    tagSClockProperty p;
    p.inputFrequency = kInputFrequency;
    if (layout == 0) {
        p.outputs[0] = {1, kInputFrequency};
        p.outputs[1] = {1, kInputFrequency};
        p.outputs[2] = {1, pixelClock};
        p.outputs[3] = {0, 0};
        p.input = {2, 21, 4, 0};
        p.properties[0] = {7, 2, 7, 0, 1, 6};
        p.properties[1] = {7, 2, 7, 0, 1, 6};
        p.properties[2] = {1, 2, 23, 0, 1, 6};
        p.properties[3] = {6, 2, 4, 3, 1, 6};
    } else {
        for (int k = 0; k < kSi5338OutputCount; ++k) {
            p.outputs[k] = {1, pixelClock};
            p.properties[k] = {1, 0, 23, 0, 1, 6};
        }
        p.input = {2, 0, 2, 0};
    }
    return p;
}

bool CalOutputDividerAndSave(uint8_t* image, uint8_t layout, const tagSClockProperty* prop) {
    if (!image || !prop) {
        return false;
    }
    // Copied before anything can fail, so an error return leaves the plain template and no
    // half-written image.
    std::memcpy(image, Reg_Store, kSi5338RegisterCount);
    if (layout > 1) {
        spdlog::error("CalOutputDividerAndSave: unknown layout {}", layout);
        return false;
    }
    // Layout 1 runs on the dividers of layout 0 for the same pixel clock.
    tagSClockProperty search = layout == 0 ? *prop : Si5338Request(0, prop->outputs[2].frequency);
    search.inputFrequency = prop->inputFrequency;
    tagSSMiddleClkAndDivider middle;
    tagSSOutputDivider feedback;
    tagSSOutputDivider dividers[kSi5338OutputCount];
    if (!CalInputAndOutputDivider(search.inputFrequency, search.outputs, &middle, &feedback,
                                  dividers)) {
        spdlog::error("CalOutputDividerAndSave: no divider for pixel clock {} Hz (layout {})",
                      prop->outputs[2].frequency, layout);
        return false;
    }
    // All four outputs of layout 1 carry the same clock, so output 2's divider fits them all while
    // VCO and feedback stay as found.
    if (layout == 1) {
        for (int k = 0; k < kSi5338OutputCount; ++k) {
            dividers[k] = dividers[2];
        }
    }
    SaveInputDividerAndClkParamToBuff(image, prop, &middle);
    SaveOutputDividerToBuff(image, prop, &feedback, dividers);
    return true;
}

bool GetSi5338Register(uint8_t* image, uint8_t layout, uint32_t pixelClock) {
    if (!image) {
        return false;
    }
    const tagSClockProperty request = Si5338Request(layout, pixelClock);
    return CalOutputDividerAndSave(image, layout, &request);
}

// Keeps the ratios that are whole and equal to 4, 6 or at least 8, writes 0 for the others and
// returns how many were kept. A clock of 2,376,000,000 gives 16 for 148,500,000 but 0 for
// 25,000,000, where the ratio is 95.04.
int CalLeadingClkInterDivider(uint32_t clock, const uint32_t* frequencies, int n,
                              uint32_t* ratios) {
    if (!frequencies || !ratios || n < 0) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < n; ++i) {
        ratios[i] = 0;
        if (frequencies[i] == 0) {
            continue;
        }
        const double ratio = static_cast<double>(clock) / frequencies[i];
        const double whole = std::round(ratio);
        if (std::fabs(ratio - whole) < 1e-9 && (whole == 4.0 || whole == 6.0 || whole >= 8.0)) {
            ratios[i] = static_cast<uint32_t>(whole);
            ++count;
        }
    }
    return count;
}

// Also returns 1 when no output is enabled, since only a mismatch on an enabled one counts.
uint8_t InputClkEqOutputClk(uint32_t input, const tagSSOutputClk* outputs) {
    if (!outputs) {
        return 0;
    }
    for (int k = 0; k < kSi5338OutputCount; ++k) {
        if (outputs[k].enabled && outputs[k].frequency != input) {
            return 0;
        }
    }
    return 1;
}
