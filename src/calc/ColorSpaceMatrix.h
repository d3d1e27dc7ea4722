#pragma once

#include <cstdint>

#include "calc/ColorCoordinate.h"
#include "calc/Matrix.h"

struct SInputColorSpace;

// FPGA fixed-point form of a conversion: two's-complement words, matrix
// values with 16 fraction bits, offsets with 12.
struct tagSCSMComplement {
    uint32_t M11 = 0, M12 = 0, M13 = 0;
    uint32_t M21 = 0, M22 = 0, M23 = 0;
    uint32_t M31 = 0, M32 = 0, M33 = 0;
    uint32_t A1 = 0, A2 = 0, A3 = 0;
};

// Colour-space conversion (RGB <-> YCbCr) matrices of an input board.
// A result is 12 floats: M11..M33 in row order, then the offsets A1..A3.
class CColorSpaceMatrix {
public:
    static constexpr uint8_t kDynamicColorSpace = 0xFF;
    static constexpr int kStdColorSpaceCount = 16;

    CColorSpaceMatrix();

    // Target primaries and white for an input: the table entry of the HDR
    // colour-space code, or the device's dynamic colour space (0xFF).
    uint8_t confirmTargetCordinate(tagSSenderTargetCordinate* out, uint8_t hdrColorSpace, const SInputColorSpace& dyna);

    void calcColorSpaceMatrix(tagSSenderTargetCordinate* target, uint8_t bitDepth, uint8_t grayRange,
                              uint8_t bConvertRGBToYCbCr, float* out);
    void TransFormCSCCoefComplementForFpga(tagSCSMComplement* out, const float* in);

    void calcCoefRGBToXYZ(tagSSenderTargetCordinate* target, float out[3][3]);
    void calcCoefRGBToYCbCr(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth);
    void calcCoefYCbCrToRGB(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth);
    void calcCoefRGBToLimitedYCbCr(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth);
    void calcCoefLimitedYCbCrToRGB(tagSSenderTargetCordinate* target, float* out, uint8_t bitDepth);
    void colorGamutXYZCoordinateValue(tagSSenderTargetCordinate* target, float primaries[3][3], float white[3]);
    void WhiteCoordinateNormalization(float xyz[3]);
    void adjustYColorComponent(float y[3]);
    void adjustColorSpaceMatrixCoef(float coef[13]);
    float Max(float a, float b);

    const tagSSenderTargetCordinate& StdColorSpace(int index) const { return m_stdColorSpace[index]; }

private:
    // Inverse of the full-range RGB-to-YCbCr matrix of target into out (the
    // identity when it cannot be inverted); rgbToYCbCr receives that result.
    void invertFullRange(tagSSenderTargetCordinate* target, uint8_t bitDepth, float out[3][3], float* rgbToYCbCr);

    CMatrix m_matrix;
    tagSSenderTargetCordinate m_stdColorSpace[kStdColorSpaceCount];
};
