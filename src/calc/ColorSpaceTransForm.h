#pragma once

#include <cstdint>

#include "calc/ColorCoordinate.h"
#include "calc/Matrix.h"

struct tagSColorSpaceCoordinateFloat {
    float x = 0.0f;
    float y = 0.0f;
};

// A gamut triangle.
struct tagSColorSpaceCoordinateRGB {
    tagSColorSpaceCoordinateFloat red;
    tagSColorSpaceCoordinateFloat green;
    tagSColorSpaceCoordinateFloat blue;
};

// Gamut conversion coefficients from a target colour space to a screen gamut.
// Matrices are row-major; a colour is a row vector of primary weights
// multiplied from the left, so column k collects what drives output primary k.
class CColorSpaceTransForm {
public:
    void calcColorTransformCoef(tagSSenderTargetCordinate* target, tagSSenderColorCordinate* SA,
                                tagSSenderColorCordinate* SB, uint8_t bHDRAndAutoCali,
                                uint8_t bNeedConvertSAToTarget, uint8_t bConvertSBToSA, float* coef,
                                uint32_t whiteLuminance, int bScaleDownOnly);

    // Luminances of the primaries from the white point.
    void calculateLightRatio(tagSSenderColorCordinate* c, uint32_t luminance);
    // out = T(a) * T(b)^-1, or 1 on the diagonal for an all-zero or equal gamut.
    void calcCoef(tagSSenderColorCordinate* a, tagSSenderColorCordinate* b, float out[3][3]);
    void calcCoefSAToTarget(tagSSenderTargetCordinate* target, tagSSenderColorCordinate* screen, float out[3][3],
                            uint8_t need, uint32_t luminance);
    void calcCoefSBToSA(tagSSenderColorCordinate* a, tagSSenderColorCordinate* b, float out[3][3], uint8_t need);
    void adjustEachColorComponent(float* coef, float* reference, uint8_t adjust, int bScaleDownOnly);
    float getMaxValueOfCoef(float* m);
    bool IsCoefMatrixValid(float* m);
    void colorGamutTriStimValue(tagSSenderColorCordinate* g, float out[3][3]);
    void calcEachColorTriStimValue(tagSLXY p, float* out);
    bool judgeColorGamutSame(tagSSenderColorCordinate* a, tagSSenderColorCordinate* b);

    // Geometry and comparison of chromaticity points.
    float multiplyPoint(tagSColorSpaceCoordinateFloat p, tagSColorSpaceCoordinateFloat q);
    bool RealEqual(float a, float b);
    bool RealComp(float a, float b);
    float MinReal(float a, float b);
    float MaxReal(float a, float b);
    float Max(float a, float b);
    bool IsPtEqual(tagSLXY p, tagSLXY q);
    bool IsOnLine(tagSColorSpaceCoordinateFloat a, tagSColorSpaceCoordinateFloat b, tagSColorSpaceCoordinateFloat p);
    bool IsOnPolygonLine(tagSColorSpaceCoordinateFloat p, const tagSColorSpaceCoordinateRGB& triangle);
    bool IsPointInPolygon(const tagSColorSpaceCoordinateRGB& triangle, tagSColorSpaceCoordinateFloat p);
    tagSColorSpaceCoordinateFloat PointInLine(tagSColorSpaceCoordinateFloat a, tagSColorSpaceCoordinateFloat b,
                                              tagSColorSpaceCoordinateFloat p);

private:
    CMatrix m_matrix;
};
