#pragma once

#include <cstdint>

#include "calc/ColorCoordinate.h"

// One white point of a temperature table.
struct tagSColorTempPoint {
    uint32_t temperature = 0;  // kelvin
    float x = 0.0f;
    float y = 0.0f;
};

// Red, green and blue gains (largest 1) at which an LED screen's primaries
// mix to the white of a colour temperature. The plain way uses default LED
// primaries and 15 reference whites with interpolation; the precise way the
// screen's effective primaries and a white every 100 K.
class CColorTemperature {
public:
    static constexpr int kWhite100KCount = 91;  // 2000 .. 11000 K
    static constexpr int kReferenceCount = 15;

    CColorTemperature();
    ~CColorTemperature() = default;

    void InitColorTempInfo();

    // The output group in use.
    void GetColorTempPrecise(uint16_t T, int enable, float& R, float& G, float& B);
    // One receiving card behind an output port.
    void GetColorTempPrecise(uint16_t port, uint16_t card, uint16_t T, int enable, float& R, float& G, float& B);
    void GetColorTempRGB(uint32_t T, int enable, tagSLXY& red, tagSLXY& green, tagSLXY& blue, float& R, float& G,
                         float& B);
    void GetColorTempRGBPrecise(uint32_t T, int enable, tagSLXY& red, tagSLXY& green, tagSLXY& blue, float& R,
                                float& G, float& B);
    bool CalTargetRGBLXY(tagSLXY& red, tagSLXY& green, tagSLXY& blue);
    bool CalTargetRGBLXY(uint16_t port, uint16_t card, tagSLXY& red, tagSLXY& green, tagSLXY& blue);
    void CalRGBByCoordinate(tagSLXY& red, tagSLXY& green, tagSLXY& blue, float x, float y, float& R, float& G,
                            float& B);
    void Calculation3cj(double& X, double& Y, double& Z, double x, double y, double Yin);

    const tagSLXY& DefaultRed() const { return m_red; }
    const tagSLXY& DefaultGreen() const { return m_green; }
    const tagSLXY& DefaultBlue() const { return m_blue; }
    const tagSColorTempPoint& White100K(int i) const { return m_white100K[i]; }
    const tagSColorTempPoint& Reference(int i) const { return m_reference[i]; }

private:
    // The unity rule: true when the gains are settled (1, 1, 1, or left
    // untouched without device-wide data).
    bool unityGains(uint32_t T, int enable, float& R, float& G, float& B) const;
    // The effective primaries of a conversion matrix (row order) over measured ones.
    bool effectivePrimaries(const float* C, const tagSSenderColorCordinate& measured, tagSLXY& red, tagSLXY& green,
                            tagSLXY& blue);

    tagSLXY m_red;
    tagSLXY m_green;
    tagSLXY m_blue;
    tagSColorTempPoint m_white100K[kWhite100KCount];
    tagSColorTempPoint m_reference[kReferenceCount];
};
