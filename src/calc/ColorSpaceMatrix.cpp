/*
 * Builds the 3x3 matrix and three offsets that convert between RGB and YCbCr for a given set of
 * primaries and white, and turns them into fixed-point words for the FPGA. confirmTargetCordinate
 * picks the target, calcColorSpaceMatrix checks it and computes the twelve floats, and
 * TransFormCSCCoefComplementForFpga encodes them. The matrices all start from the target's
 * RGB-to-XYZ matrix, whose Y row supplies the luma weights; the way back to RGB is its inverse.
 * Results share one layout: nine coefficients row by row, then the offsets, which are added after
 * the multiplication.
 */
#include "calc/ColorSpaceMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

#include "calc/CCT2ColorCoord.h"
#include "calc/InputColorSpace.h"

namespace {

constexpr int kWhitePointFromTemperature = 2;

float round5(float v)
{
    // Rounds to five decimals, with halves going up, towards positive infinity for negative values
    // too.
    return std::floor(v * 100000.0f + 0.5f) / 100000.0f;
}

// Chroma offset of a bit depth code: 8, 10 or 12 bit.
float chromaOffset(uint8_t bitDepth)
{
    // Half of the code range, the value that stands for no colour. A code above 1 counts as 12
    // bit, here and in blackLevel.
    return bitDepth == 0 ? 128.0f : bitDepth == 1 ? 512.0f : 2048.0f;
}

// Black level of limited range.
float blackLevel(uint8_t bitDepth)
{
    return bitDepth == 0 ? 16.0f : bitDepth == 1 ? 64.0f : 256.0f;
}

void writeMatrix(float* out, const float m[3][3])
{
    // Fills only the first nine floats; the offsets at 9 to 11 are left to the caller.
    std::memcpy(out, m, 9 * sizeof(float));
}

// Offsets A = -(m * in) for offsets `in` added before the matrix.
void writeOffsets(float* out, const float m[3][3], const float in[3])
{
    // Follows from m * (v - in) = m * v + A. With in = (0, 128, 128), A of a row is -128 times the
    // sum of its two chroma coefficients.
    for (int i = 0; i < 3; ++i) {
        out[9 + i] = -(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]);
    }
}

bool allFinite(const float* values, int count)
{
    return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}

// Why a target gives no conversion matrix, or nullptr when it gives one.
// The determinant of the primaries' matrix is twice the signed area of
// their triangle in xy; one smaller than kLeastDeterminant puts them on
// one line.
const char* unusableTarget(const tagSSenderTargetCordinate& t)
{
    constexpr double kLeastDeterminant = 1e-6;
    const float values[8] = {t.redX, t.redY, t.greenX, t.greenY, t.blueX, t.blueY, t.whiteX, t.whiteY};
    // Has to come first: NaN would slip through the two comparisons below, as both are false for
    // it.
    if (!allFinite(values, 8)) {
        return "a coordinate is not finite";
    }
    // WhiteCoordinateNormalization divides by this value.
    if (t.whiteY == 0.0f) {
        return "white y is 0";
    }
    // BT.709 gives -0.34 * -0.27 + 0.49 * 0.27 = 0.2241, far above the limit. The order of the
    // primaries only changes the sign, hence the fabs.
    const double area2 = (static_cast<double>(t.greenX) - t.redX) * (static_cast<double>(t.blueY) - t.redY) -
                         (static_cast<double>(t.blueX) - t.redX) * (static_cast<double>(t.greenY) - t.redY);
    if (std::fabs(area2) < kLeastDeterminant) {
        return "the primaries lie on one line";
    }
    return nullptr;
}

void writeIdentity(float* out)
{
    const float identity[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(out, identity, sizeof(identity));
}

}  // namespace

// confirmTargetCordinate picks rows by fixed index, so a row may not be moved without changing its
// switch. The last row is all zeros and would be turned down by unusableTarget for its white y.
CColorSpaceMatrix::CColorSpaceMatrix()
{
    // red x, y; green x, y; blue x, y; white x, y
    static const tagSSenderTargetCordinate kTable[kStdColorSpaceCount] = {
        {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // BT.709
        {0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // Adobe RGB (1998)
        {0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.3127f, 0.3290f},    // Display P3
        {0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f},  // BT.2020
        {0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // BT.601 625-line
        {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // BT.709
        {0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // BT.601 625-line
        {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // BT.709
        {0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},     // BT.601 625-line
        {0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f},  // BT.2020
        {0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f},  // BT.2020
        {0.63f, 0.34f, 0.31f, 0.595f, 0.155f, 0.07f, 0.3127f, 0.3290f},   // SMPTE C
        {0.713f, 0.293f, 0.165f, 0.83f, 0.128f, 0.044f, 0.3216f, 0.3376f},  // ACES AP1
        {0.60f, 0.33f, 0.148f, 0.60f, 0.15f, 0.16f, 0.3127f, 0.3290f},
        {0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f, 0.310f, 0.316f},       // NTSC 1953
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    std::memcpy(m_stdColorSpace, kTable, sizeof(kTable));
}

// Returns the row used from m_stdColorSpace, or kDynamicColorSpace when the coordinates come from
// dyna. out may be null if only that number is wanted.
uint8_t CColorSpaceMatrix::confirmTargetCordinate(tagSSenderTargetCordinate* out, uint8_t hdrColorSpace,
                                                  const SInputColorSpace& dyna)
{
    tagSSenderTargetCordinate target;
    uint8_t result = kDynamicColorSpace;
    if (!dyna.bHDMInfoframe) {
        spdlog::info("CSC: isRcvInFoFrame = FALSE");
        target.redX = static_cast<float>(dyna.redTargetX);
        target.redY = static_cast<float>(dyna.redTargetY);
        target.greenX = static_cast<float>(dyna.greenTargetX);
        target.greenY = static_cast<float>(dyna.greenTargetY);
        target.blueX = static_cast<float>(dyna.blueTargetX);
        target.blueY = static_cast<float>(dyna.blueTargetY);
        target.whiteX = static_cast<float>(dyna.whiteTargetX);
        target.whiteY = static_cast<float>(dyna.whiteTargetY);
        // The white computed from the temperature replaces the one just copied from dyna; the
        // primaries stay.
        if (dyna.enWhitePointType == kWhitePointFromTemperature) {
            CCCT2ColorCoord cct;
            SPointF white;
            const float temperature = static_cast<float>(dyna.colorTemperature);
            // With false as last argument, 6500 gives exactly the D65 white of the standard rows
            // instead of the formula's value.
            if (cct.CCTtoColorCoord(temperature, &white, false)) {
                spdlog::info("CSC: CCTtoColorCoord colorTemperature = {},x = {},y = {}", temperature, white.x, white.y);
            } else {
                // No chromaticity outside 1000..25000 K; a white of (0, 0)
                // cannot be divided by, so fall back to D65.
                white = {0.3127f, 0.3290f};
                spdlog::warn("CSC: colorTemperature = {} out of range, white point falls back to D65 x = {},y = {}",
                             temperature, white.x, white.y);
            }
            target.whiteX = white.x;
            target.whiteY = white.y;
        }
    } else {
        spdlog::info("CSC: isRcvInFoFrame = TRUE, HDRColorSpace = {}", hdrColorSpace);
        // Maps the code to a row of m_stdColorSpace; 0, 1, 4 and anything above 7 land on BT.2020.
        switch (hdrColorSpace) {
        case 2: result = 4; break;   // BT.601 625-line
        case 3: result = 5; break;   // BT.709
        case 5: result = 1; break;   // Adobe RGB
        case 6: result = 12; break;  // ACES AP1
        case 7: result = 2; break;   // Display P3
        default: result = 3; break;  // BT.2020
        }
        target = m_stdColorSpace[result];
    }
    spdlog::debug("confirmTargetCordinateAndGammaNew video redx={}, redy={}, greenx={}, greeny={}, bluex={}, "
                  "bluey={}, whitex={}, whitey={}",
                  target.redX, target.redY, target.greenX, target.greenY, target.blueX, target.blueY, target.whiteX,
                  target.whiteY);
    if (out != nullptr) {
        *out = target;
    }
    return result;
}

void CColorSpaceMatrix::colorGamutXYZCoordinateValue(tagSSenderTargetCordinate* target, float primaries[3][3],
                                                     float white[3])
{
    const float x[3] = {target->redX, target->greenX, target->blueX};
    const float y[3] = {target->redY, target->greenY, target->blueY};
    // Each primary becomes a column x, y, z with z = 1 - x - y, so BT.709 red is (0.64, 0.33,
    // 0.03).
    for (int k = 0; k < 3; ++k) {
        primaries[0][k] = x[k];
        primaries[1][k] = y[k];
        primaries[2][k] = 1.0f - x[k] - y[k];
    }
    white[0] = target->whiteX;
    white[1] = target->whiteY;
    white[2] = 1.0f - target->whiteX - target->whiteY;
    WhiteCoordinateNormalization(white);
}

void CColorSpaceMatrix::WhiteCoordinateNormalization(float xyz[3])
{
    // Kept in a local because xyz[1] is overwritten with 1 before the last division. D65 becomes
    // (0.95046, 1, 1.08906).
    const float y = xyz[1];
    xyz[0] = round5(xyz[0] / y);
    xyz[1] = round5(y / y);
    xyz[2] = round5(xyz[2] / y);
}

// Solves for how much of each primary is needed for them to add up to white, then scales the
// columns by these amounts. RGB (1, 1, 1) therefore maps to the white with Y = 1, and the middle
// row holds each primary's share of the luminance.
void CColorSpaceMatrix::calcCoefRGBToXYZ(tagSSenderTargetCordinate* target, float out[3][3])
{
    float primaries[3][3];
    float white[3];
    float scale[3];
    float diagonal[3][3];
    colorGamutXYZCoordinateValue(target, primaries, white);
    m_matrix.SolveEqu(primaries, white, scale);
    m_matrix.SetDiagonalMatrix(diagonal, scale);
    m_matrix.matrixMul(primaries, diagonal, out);
}

void CColorSpaceMatrix::adjustYColorComponent(float y[3])
{
    const float s = y[0] + y[1] + y[2];
    const float kr = round5(y[0] / s);
    float kg = round5(y[1] / s);
    const float kb = round5(y[2] / s);
    // Rounding each share by itself can push the sum above 1, for example to 1.00001; green then
    // gives up the excess. The margin lets plain float noise pass.
    if (kr + kg + kb > 1.000001f) {
        kg = 1.0f - (kr + kb);
    }
    y[0] = kr;
    y[1] = kg;
    y[2] = kb;
}

void CColorSpaceMatrix::calcCoefRGBToYCbCr(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth)
{
    float xyz[3][3];
    calcCoefRGBToXYZ(target, xyz);
    // The luma weights come from the target's own primaries and white (the Y
    // row of its RGB-to-XYZ matrix), not from the fixed weights of a standard,
    // so that every colour space the input may carry gets its own luma.
    float k[3] = {xyz[1][0], xyz[1][1], xyz[1][2]};
    adjustYColorComponent(k);
    const float kr = k[0];
    const float kg = k[1];
    const float kb = k[2];
    const float c = chromaOffset(bitDepth);
    // Cb is 0.5 * (B - Y) / (1 - kb) and Cr is 0.5 * (R - Y) / (1 - kr), written out per channel.
    // Each chroma row adds up to about 0, so greys sit on the offset c. With kr = 0.2126 and kb =
    // 0.0722 the Cb row is about -0.1146, -0.3854, 0.5.
    const float result[12] = {
        kr, kg, kb,
        -0.5f * kr / (1.0f - kb), -0.5f * kg / (1.0f - kb), 0.5f,
        0.5f, -0.5f * kg / (1.0f - kr), -0.5f * kb / (1.0f - kr),
        0.0f, c, c,
    };
    std::memcpy(out, result, sizeof(result));
}

// rgbToYCbCr needs room for all twelve floats, although only the first nine are inverted:
// calcCoefYCbCrToRGB takes its offsets from the other three.
void CColorSpaceMatrix::invertFullRange(tagSSenderTargetCordinate* target, uint8_t bitDepth, float out[3][3],
                                        float* rgbToYCbCr)
{
    calcCoefRGBToYCbCr(target, rgbToYCbCr, bitDepth);
    float forward[3][3];
    std::memcpy(forward, rgbToYCbCr, sizeof(forward));
    // Inversion leaves the identity in out when it fails.
    m_matrix.Inversion(forward, out);
}

void CColorSpaceMatrix::calcCoefYCbCrToRGB(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth)
{
    float forward[12];
    float inverse[3][3];
    invertFullRange(target, bitDepth, inverse, forward);
    writeMatrix(out, inverse);
    // The forward offsets (0, c, c) have to come off before the inverse applies; writeOffsets
    // folds that into the added terms.
    writeOffsets(out, inverse, &forward[9]);
}

void CColorSpaceMatrix::calcCoefRGBToLimitedYCbCr(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth)
{
    calcCoefRGBToYCbCr(target, out, bitDepth);
    for (int c = 0; c < 3; ++c) {
        // Rows are scaled here because the range applies to the output. In 8 bits white comes to
        // 255 * 219 / 255 + 16 = 235 and black to 16.
        out[c] *= 0.85882354f;      // 219 / 255
        out[3 + c] *= 0.8784314f;   // 224 / 255
        out[6 + c] *= 0.8784314f;
    }
    const float chroma = chromaOffset(bitDepth);
    out[9] = blackLevel(bitDepth);
    out[10] = chroma;
    out[11] = chroma;
}

void CColorSpaceMatrix::calcCoefLimitedYCbCrToRGB(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth)
{
    float forward[12];
    float inverse[3][3];
    invertFullRange(target, bitDepth, inverse, forward);
    for (int r = 0; r < 3; ++r) {
        // Here the columns are scaled, since the range applies to the YCbCr input: luma 235
        // becomes (235 - 16) * 255 / 219 = 255.
        inverse[r][0] *= 1.1643835f;  // 255 / 219
        inverse[r][1] *= 1.1383928f;  // 255 / 224
        inverse[r][2] *= 1.1383928f;
    }
    const float chroma = chromaOffset(bitDepth);
    const float offsets[3] = {blackLevel(bitDepth), chroma, chroma};
    writeMatrix(out, inverse);
    // Comes after the scaling, as the offsets have to be computed with the same coefficients that
    // will multiply the input.
    writeOffsets(out, inverse, offsets);
}

// Writes twelve floats to out, or nothing if either pointer is null. grayRange matters only on the
// way to RGB; in the other direction the full-range matrix is written whatever its value.
void CColorSpaceMatrix::calcColorSpaceMatrix(tagSSenderTargetCordinate* target, uint8_t bitDepth, uint8_t grayRange,
                                             uint8_t bConvertRGBToYCbCr, float* out)
{
    if (target == nullptr || out == nullptr) {
        return;
    }
    const char* unusable = unusableTarget(*target);
    if (unusable == nullptr) {
        if (bConvertRGBToYCbCr != 0) {
            calcCoefRGBToYCbCr(target, out, bitDepth);
        } else if (grayRange == 1) {
            calcCoefLimitedYCbCrToRGB(target, out, bitDepth);
        } else {
            calcCoefYCbCrToRGB(target, out, bitDepth);
        }
        // A target can pass the first check and still divide by zero later, for instance when one
        // primary carries all the luma and 1 - kb is 0.
        if (!allFinite(out, 12)) {
            unusable = "the result is not finite";
        }
    }
    if (unusable != nullptr) {
        // The identity passes the video on unchanged.
        spdlog::warn("CColorSpaceMatrix::calcColorSpaceMatrix: target redx={}, redy={}, greenx={}, greeny={}, "
                     "bluex={}, bluey={}, whitex={}, whitey={} gives no matrix ({}), the identity is used",
                     target->redX, target->redY, target->greenX, target->greenY, target->blueX, target->blueY,
                     target->whiteX, target->whiteY, unusable);
        // Replaces all twelve values, including any that were already computed.
        writeIdentity(out);
    }
    spdlog::info("CColorSpaceMatrix::calcColorSpaceMatrix:");
    spdlog::info("grayRange = {}, bitDepth = {}, bConvertRGBToYCbCr = {}", grayRange, bitDepth, bConvertRGBToYCbCr);
    spdlog::info("M11 = {}, M12 = {}, M13 = {}", out[0], out[1], out[2]);
    spdlog::info("M21 = {}, M22 = {}, M23 = {}", out[3], out[4], out[5]);
    spdlog::info("M31 = {}, M32 = {}, M33 = {}", out[6], out[7], out[8]);
    spdlog::info("A1  = {}, A2  = {}, A3  = {}", out[9], out[10], out[11]);
}

// Encodes matrix entries with 16 fractional bits and offsets with 12, negatives in two's
// complement. So 0.5 becomes 0x8000, -0.5 becomes 0xFFFF8000 and an offset of 128 becomes 0x80000.
// With a null pointer nothing is written.
void CColorSpaceMatrix::TransFormCSCCoefComplementForFpga(tagSCSMComplement* out, const float* in)
{
    if (out == nullptr || in == nullptr) {
        return;
    }
    uint32_t words[12];
    for (int i = 0; i < 12; ++i) {
        const bool isOffset = i >= 9;
        const float v = in[i];
        const float scaled = std::fabs(v) * (isOffset ? 4096.0f : 65536.0f);
        // Non-finite or out-of-range values have no word; send 0.
        if (!(scaled < 4294967296.0f)) {
            spdlog::error("CColorSpaceMatrix::TransFormCSCCoefComplementForFpga: value {} = {} out of range", i, v);
            words[i] = 0;
            continue;
        }
        // The cast drops the fraction, so magnitudes round towards zero. The range test above has
        // to come first, because converting a float that does not fit is undefined.
        const uint32_t m = static_cast<uint32_t>(scaled);
        // Negative values closer to zero than this scale to less than 1, so m is already 0 and the
        // sign makes no difference.
        const double threshold = isOffset ? -0.0001 : -0.00001;
        words[i] = static_cast<double>(v) < threshold ? 0u - m : m;
    }
    // Ties each position of in to a named field, so the result does not depend on how the struct
    // orders its members.
    uint32_t* fields[12] = {&out->M11, &out->M12, &out->M13, &out->M21, &out->M22, &out->M23,
                            &out->M31, &out->M32, &out->M33, &out->A1,  &out->A2,  &out->A3};
    for (int i = 0; i < 12; ++i) {
        *fields[i] = words[i];
    }
}

// Takes 13 values, one more than the matrix layout used elsewhere, so a twelve-float result must
// not be passed directly.
void CColorSpaceMatrix::adjustColorSpaceMatrixCoef(float coef[13])
{
    for (int i = 0; i < 13; ++i) {
        coef[i] = round5(coef[i]);
    }
}

float CColorSpaceMatrix::Max(float a, float b)
{
    // If either argument is NaN the comparison is false and b is returned.
    return a > b ? a : b;
}
