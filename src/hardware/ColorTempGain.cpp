/*
 * Turns a colour temperature into red, green and blue gains that make a screen's primaries mix to
 * the matching white. GetColorTempPrecise picks the primaries: measured ones, first passed through
 * a colour conversion matrix, or the built-in defaults. Measured primaries use a white table in
 * 100 K steps, the defaults a coarser reference table with interpolation between its rows. Both
 * routes end in solveGains, which scales the largest gain to 1, so a channel is dimmed rather than
 * driven above full level. The tables and default primaries are members filled by
 * InitColorTempInfo, which the constructor runs.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include <spdlog/spdlog.h>

#include "calc/CCT2ColorCoord.h"
#include "hardware/ColorTemperature.h"
#include "hardware/CDeviceSimulator.h"

namespace {

// The limits match the first and last rows of the tables below. The lookups clamp to them and then
// index without further checks, so a change to a table's range needs the same change here.
constexpr uint32_t kMinTemperature = 2000;
constexpr uint32_t kMaxReferenceTemperature = 10000;
constexpr uint32_t kMaxWhite100K = 11000;
constexpr uint32_t kNoInterpolationAbove = 9200;  // entry 13; above it entry 14 applies unchanged
constexpr uint32_t kNeutralTemperature = 6500;
// A chromaticity y below this counts as not measured; the XYZ formulas divide by y.
constexpr float kMinPrimaryY = 0.0001f;
constexpr double kMinColourSum = 0.00001;

// Planckian-locus whites below 4000 K.
constexpr tagSColorTempPoint kPlanckian[] = {
    {2000, 0.5266f, 0.4133f}, {2100, 0.5158f, 0.4147f}, {2200, 0.5055f, 0.4152f}, {2300, 0.4956f, 0.4152f},
    {2400, 0.4860f, 0.4146f}, {2500, 0.4769f, 0.4137f}, {2600, 0.4681f, 0.4123f}, {2700, 0.4597f, 0.4106f},
    {2800, 0.4518f, 0.4086f}, {2900, 0.4441f, 0.4064f}, {3000, 0.4369f, 0.4040f}, {3100, 0.4299f, 0.4015f},
    {3200, 0.4233f, 0.3989f}, {3300, 0.4170f, 0.3962f}, {3400, 0.4109f, 0.3934f}, {3500, 0.4052f, 0.3907f},
    {3600, 0.3998f, 0.3879f}, {3700, 0.3946f, 0.3851f}, {3800, 0.3897f, 0.3823f}, {3900, 0.3849f, 0.3795f}};

// Rows must stay in ascending order, from 2000 to 10000: GetColorTempRGB takes the first row at or
// above the requested temperature and relies on the last one to stop its search.
constexpr tagSColorTempPoint kReference[CColorTemperature::kReferenceCount] = {
    {2000, 0.5172f, 0.4229f},  {2275, 0.4972f, 0.4182f}, {2500, 0.4771f, 0.4134f}, {2700, 0.4600f, 0.4104f},
    {3000, 0.4370f, 0.4039f},  {3300, 0.4171f, 0.3961f}, {3700, 0.3947f, 0.3849f}, {4000, 0.3805f, 0.3776f},
    {4500, 0.3609f, 0.3634f},  {5000, 0.3452f, 0.3515f}, {6000, 0.3222f, 0.3316f}, {6500, 0.3136f, 0.3235f},
    {7500, 0.3004f, 0.3102f},  {9200, 0.2862f, 0.2940f}, {10000, 0.2807f, 0.2882f}};

// Rounds half up at the sixth decimal: 0.3805236 becomes 380524.1 after scaling and adding 0.5,
// then 380524, then 0.380524.
float round6(float v)
{
    return static_cast<float>(std::floor(static_cast<double>(v) * 1000000.0 + 0.5) / 1000000.0);
}

// The 100 K white table, built once: the Planckian points, then the daylight
// locus from 4000 K rounded to six decimals.
const std::array<tagSColorTempPoint, CColorTemperature::kWhite100KCount>& white100KTable()
{
    // Initialisation of a function-local static runs once even when several threads arrive
    // together, so callers need no lock.
    static const auto table = [] {
        std::array<tagSColorTempPoint, CColorTemperature::kWhite100KCount> t{};
        std::size_t n = 0;
        for (const tagSColorTempPoint& p : kPlanckian) {
            t[n++] = p;
        }
        CCCT2ColorCoord cct;
        // Continues right after the 3900 K row. The 20 Planckian rows and 71 from here make 91,
        // which puts temperature T at index T / 100 - 20; GetColorTempRGBPrecise depends on this
        // even spacing.
        for (uint32_t T = 4000; T <= kMaxWhite100K; T += 100) {
            SPointF xy;
            cct.CCTtoColorCoord(static_cast<float>(T), &xy, true);
            t[n++] = {T, round6(xy.x), round6(xy.y)};
        }
        return t;
    }();
    return table;
}

struct SGains {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
};

// Converts luminance and chromaticity to XYZ, where light from several primaries simply adds up. A
// y of zero gives no finite X and Z.
void xyz(const tagSLXY& p, double& X, double& Y, double& Z)
{
    X = static_cast<double>(p.l) * p.x / p.y;
    Y = p.l;
    Z = static_cast<double>(p.l) * (1.0 - p.x - p.y) / p.y;
}

// Weights of green and blue (red fixed at 1) that mix the primaries to the
// white's chromaticity, scaled so the largest is 1; false (gains unity)
// when the primaries give no finite answer.
bool solveGains(const tagSLXY& red, const tagSLXY& green, const tagSLXY& blue, float x, float y, SGains& out)
{
    double XR, YR, ZR, XG, YG, ZG, XB, YB, ZB;
    xyz(red, XR, YR, ZR);
    xyz(green, XG, YG, ZG);
    xyz(blue, XB, YB, ZB);
    const double Xw = static_cast<double>(x) / y;
    const double Zw = (1.0 - x - y) / static_cast<double>(y);
    // With red at weight 1, the mix has the white's chromaticity when its X sum is Xw times its Y
    // sum and its Z sum is Zw times its Y sum. The first condition gives green = A1 + A2 * b, the
    // second green = B1 + B2 * b; setting them equal yields b, and g follows from it.
    const double A1 = -(XR - Xw * YR) / (XG - Xw * YG);
    const double A2 = -(XB - Xw * YB) / (XG - Xw * YG);
    const double B1 = -(ZR - Zw * YR) / (ZG - Zw * YG);
    const double B2 = -(ZB - Zw * YB) / (ZG - Zw * YG);
    const double b = (A1 - B1) / (B2 - A2);
    const double g = B1 + B2 * b;
    // Red's weight of 1 takes part, so m is at least 1 for finite weights. Weights of 1, 1.6 and
    // 0.8 give m = 1.6 and gains of 0.625, 1 and 0.5.
    const double m = std::max({1.0, g, b});
    // Each value is tested on its own, because a NaN compares false with everything and std::max
    // may pass over it.
    if (!std::isfinite(g) || !std::isfinite(b) || !std::isfinite(m)) {
        spdlog::warn("CColorTemperature: no gains for white ({}, {}) with these primaries", x, y);
        out = SGains();
        return false;
    }
    out.r = static_cast<float>(1.0 / m);
    out.g = static_cast<float>(g / m);
    out.b = static_cast<float>(b / m);
    return true;
}

void setGains(const SGains& s, float& R, float& G, float& B)
{
    R = s.r;
    G = s.g;
    B = s.b;
}

// A NaN fails the comparison too and so counts as unknown.
bool primariesKnown(const tagSSenderColorCordinate& c)
{
    return c.red.y >= kMinPrimaryY && c.green.y >= kMinPrimaryY && c.blue.y >= kMinPrimaryY;
}

}  // namespace

CColorTemperature::CColorTemperature()
{
    InitColorTempInfo();
}

// Puts the default primaries, given as luminance, x and y, and both white tables in place. It has
// to run before any gain is calculated.
void CColorTemperature::InitColorTempInfo()
{
    m_red = {1100.0f, 0.678f, 0.317f};
    m_green = {2230.0f, 0.169f, 0.694f};
    m_blue = {300.0f, 0.138f, 0.066f};
    const auto& table = white100KTable();
    std::copy(table.begin(), table.end(), m_white100K);
    std::copy(std::begin(kReference), std::end(kReference), m_reference);
}

// Same conversion as xyz, in doubles. If y is zero the results are not finite, and the colour sum
// check in effectivePrimaries then rejects that primary.
void CColorTemperature::Calculation3cj(double& X, double& Y, double& Z, double x, double y, double Yin)
{
    X = x * Yin / y;
    Y = Yin;
    Z = (1.0 - x - y) * Yin / y;
}

void CColorTemperature::CalRGBByCoordinate(tagSLXY& red, tagSLXY& green, tagSLXY& blue, float x, float y, float& R,
                                           float& G, float& B)
{
    SGains s;
    // The result can be ignored: on failure solveGains has reset s to unity, so the outputs are
    // written either way.
    solveGains(red, green, blue, x, y, s);
    setGains(s, R, G, B);
}

bool CColorTemperature::unityGains(uint32_t T, int enable, float& R, float& G, float& B) const
{
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    if (basic == nullptr) {
        return true;
    }
    // With switch support, enable decides and 6500 K is calculated like any other temperature.
    // Without it enable is ignored and 6500 K itself means neutral. So T = 6500 with enable = 1 is
    // calculated in the first case and gives 1, 1, 1 in the second. T = 0 is neutral in both.
    const bool unity = basic->getColorTemperatureSwitchSupportFlag() != 0 ? (T == 0 || enable == 0)
                                                                          : (T == 0 || T == kNeutralTemperature);
    if (unity) {
        setGains(SGains(), R, G, B);
    }
    return unity;
}

void CColorTemperature::GetColorTempRGB(uint32_t T, int enable, tagSLXY& red, tagSLXY& green, tagSLXY& blue,
                                        float& R, float& G, float& B)
{
    if (unityGains(T, enable, R, G, B)) {
        return;
    }
    T = std::clamp(T, kMinTemperature, kMaxReferenceTemperature);
    int i = 0;
    // Needs no bound check, because T has been clamped to the last row's 10000 K.
    while (m_reference[i].temperature < T) {
        ++i;
    }
    SGains upper;
    solveGains(red, green, blue, m_reference[i].x, m_reference[i].y, upper);
    // An exact match needs no second solve, and the test for i == 0 keeps the code below from
    // reading row -1.
    if (T == m_reference[i].temperature || T > kNoInterpolationAbove || i == 0) {
        setGains(upper, R, G, B);
        return;
    }
    SGains lower;
    CalRGBByCoordinate(red, green, blue, m_reference[i - 1].x, m_reference[i - 1].y, lower.r, lower.g, lower.b);
    // T = 7000 lies between the rows for 6500 and 7500, so t = 500 / 1000 = 0.5. The gains are
    // blended, not the white points, so the largest result can be slightly below 1.
    const float t = static_cast<float>(T - m_reference[i - 1].temperature) /
                    static_cast<float>(m_reference[i].temperature - m_reference[i - 1].temperature);
    R = lower.r + (upper.r - lower.r) * t;
    G = lower.g + (upper.g - lower.g) * t;
    B = lower.b + (upper.b - lower.b) * t;
}

void CColorTemperature::GetColorTempRGBPrecise(uint32_t T, int enable, tagSLXY& red, tagSLXY& green, tagSLXY& blue,
                                               float& R, float& G, float& B)
{
    if (unityGains(T, enable, R, G, B)) {
        return;
    }
    // The division drops the remainder, so 6549 uses the 6500 K row, index 45, without
    // interpolation. A request of 12000 is clamped to 11000 and uses the last row, index 90.
    const uint32_t i = std::clamp(T, kMinTemperature, kMaxWhite100K) / 100 - 20;
    CalRGBByCoordinate(red, green, blue, m_white100K[i].x, m_white100K[i].y, R, G, B);
}

// Works out the primaries as they appear after the conversion matrix C, nine floats in row order;
// row i says how much of measured red, green and blue goes into primary i. On false the outputs
// are untouched, because all three primaries are checked before the first is written.
bool CColorTemperature::effectivePrimaries(const float* C, const tagSSenderColorCordinate& measured, tagSLXY& red,
                                           tagSLXY& green, tagSLXY& blue)
{
    double in[3][3];
    Calculation3cj(in[0][0], in[0][1], in[0][2], measured.red.x, measured.red.y, measured.red.l);
    Calculation3cj(in[1][0], in[1][1], in[1][2], measured.green.x, measured.green.y, measured.green.l);
    Calculation3cj(in[2][0], in[2][1], in[2][2], measured.blue.x, measured.blue.y, measured.blue.l);
    double out[3][3];
    // A diagonal entry below 0.01 means there is no usable matrix, and the measured primaries pass
    // through unchanged. An all-zero C ends up here.
    const bool convert = C[0] >= 0.01f && C[4] >= 0.01f && C[8] >= 0.01f;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            // The mixing is done on XYZ values because these add linearly; x and y chromaticities
            // do not.
            out[i][k] = convert ? C[3 * i] * in[0][k] + C[3 * i + 1] * in[1][k] + C[3 * i + 2] * in[2][k] : in[i][k];
        }
    }
    tagSLXY* result[3] = {&red, &green, &blue};
    for (int i = 0; i < 3; ++i) {
        const double S = out[i][0] + out[i][1] + out[i][2];
        // A non-finite sum is as degenerate as a vanishing one.
        if (!(S >= kMinColourSum) || !std::isfinite(S)) {
            spdlog::warn("CalTargetRGBLXY: primary {} has colour sum {}", i, S);
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Back to luminance and chromaticity: Y is the luminance, and x and y are the shares of X
        // and Y in the sum.
        const double S = out[i][0] + out[i][1] + out[i][2];
        *result[i] = {static_cast<float>(out[i][1]), static_cast<float>(out[i][0] / S),
                      static_cast<float>(out[i][1] / S)};
    }
    return true;
}

bool CColorTemperature::CalTargetRGBLXY(tagSLXY& red, tagSLXY& green, tagSLXY& blue)
{
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    if (group == nullptr || basic == nullptr) {
        return false;
    }
    // Starts as zeros, so a matrix left unfilled makes effectivePrimaries use the measured
    // primaries as they are.
    float C[9] = {};
    basic->GetConvertCoefficient(C, sizeof(C));
    const tagSOGScreenCustomLxy l = group->GetOGpreciseColorManagement().afterCaliScreenCustomLxy;
    const tagSSenderColorCordinate measured = {
        {l.redL, l.redX, l.redY}, {l.greenL, l.greenX, l.greenY}, {l.blueL, l.blueX, l.blueY}, {}};
    return effectivePrimaries(C, measured, red, green, blue);
}

// Takes both the measured primaries and the matrix from one receiving card, where the other
// overload uses the current output group and the basic data.
bool CColorTemperature::CalTargetRGBLXY(uint16_t port, uint16_t card, tagSLXY& red, tagSLXY& green, tagSLXY& blue)
{
    CRcvCardSimulator* cards = CDeviceSimulator::m_helper.getRcvCardSimulator();
    tagSSenderColorCordinate measured;
    if (!cards->GetRcvCabinetScreenLxy(tagSRcvCardKey{port, static_cast<uint8_t>(card)}, measured)) {
        return false;
    }
    const tagSDeviceColorSpaceConversionCoeff coeff = cards->GetNetPortRcvCardColorSpaceConversionCoeff(port, card);
    // The packed record's floats sit on an odd offset: read them from a copy.
    float C[9];
    std::memcpy(C, coeff.coeff, sizeof(C));
    return effectivePrimaries(C, measured, red, green, blue);
}

void CColorTemperature::GetColorTempPrecise(uint16_t T, int enable, float& R, float& G, float& B)
{
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (group != nullptr) {
        const tagSOGPreciseColorManagement pcm = group->GetOGpreciseColorManagement();
        const tagSOGScreenCustomLxy l = pcm.afterCaliScreenCustomLxy;
        // The luminances can be 0 because this copy just feeds primariesKnown, which looks at y.
        // CalTargetRGBLXY reads the real ones itself; a luminance of 0 there would give a colour
        // sum of 0 and be refused.
        const tagSSenderColorCordinate after = {{0.0f, l.redX, l.redY}, {0.0f, l.greenX, l.greenY},
                                                {0.0f, l.blueX, l.blueY}, {}};
        if (pcm.afterCaliScreenLxyMode != 0 && primariesKnown(after)) {
            tagSLXY red, green, blue;
            if (!CalTargetRGBLXY(red, green, blue)) {
                // Measured primaries that cannot be converted give unity gains, not the default
                // primaries, which would describe a different screen.
                setGains(SGains(), R, G, B);
                return;
            }
            GetColorTempRGBPrecise(T, enable, red, green, blue, R, G, B);
            return;
        }
    }
    // Also with no output group in use: the default primaries.
    GetColorTempRGB(T, enable, m_red, m_green, m_blue, R, G, B);
}

// Per-card variant: the decision rests on the card's own screen record, and the output group's
// mode is not consulted.
void CColorTemperature::GetColorTempPrecise(uint16_t port, uint16_t card, uint16_t T, int enable, float& R, float& G,
                                            float& B)
{
    tagSSenderColorCordinate lxy;
    const bool known = CDeviceSimulator::m_helper.getRcvCardSimulator()->GetRcvCabinetScreenLxy(
        tagSRcvCardKey{port, static_cast<uint8_t>(card)}, lxy);
    if (known && primariesKnown(lxy)) {
        tagSLXY red, green, blue;
        if (!CalTargetRGBLXY(port, card, red, green, blue)) {
            setGains(SGains(), R, G, B);
            return;
        }
        GetColorTempRGBPrecise(T, enable, red, green, blue, R, G, B);
        return;
    }
    // With no usable record for the card, the default primaries go through the reference table,
    // which ends at 10000 K instead of 11000 K.
    GetColorTempRGB(T, enable, m_red, m_green, m_blue, R, G, B);
}
