/*
 * Declares the screen-wide colour settings as small value structs and a class that guards them
 * with one lock. The initialisers are the defaults of a new object, and SetDefault writes the
 * scalar ones out again. Structs made of flags and integers have a defaulted operator== for the
 * change test in their setters, while those with doubles are compared field by field there.
 */
#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

struct SGlowmetry {
    bool bPEMRA_Bit = false;
    bool bGrayscaleRefinement = false;
    bool operator==(const SGlowmetry& o) const = default;
};

// Has no operator== of its own: SetGain compares the gains with a tolerance of 1e-6.
struct SColorGain {
    double iIntensityGain = 100.0;
    double iRedGain = 100.0;
    double iGreenGain = 100.0;
    double iBlueGain = 100.0;
};

struct SBrightAdjustType {
    int32_t eType = 0;
    int32_t iOverridePercent = 100;
    bool operator==(const SBrightAdjustType& o) const = default;
};

// A new field must also join the comparison in SetThermalEffectRemoval, or a change to it alone
// would be dropped.
struct SThermalRemoval {
    bool bThermalRemoval = false;
    int32_t iSource = 0;  // temperature source
    double dCustomTemperature = 0.0;
};

struct SPeakBrightness {
    bool bPeakBrightness = false;
    int32_t dataPeakBrightness = 8;
    bool operator==(const SPeakBrightness& o) const = default;
};

// Screen-wide colour settings of the current project; stores and compares,
// no ranges enforced.
class CGlobalColor {
public:
    CGlobalColor() = default;

    // Resets every setting but, unlike the setters, does not report whether anything changed.
    void SetDefault();
    bool SetBrightness(int brightness);
    int GetBrightness();
    bool SetColorTemperature(int kelvin);
    int GetColorTemperature();
    bool SetBrightnessOverride(bool on);
    bool GetBrightnessOverride();
    bool SetColorTemperatureOnOff(bool on);
    bool GetColorTemperatureOnOff();
    bool SetGamma(double gamma);
    double GetGamma();
    bool SetGlowmetry(SGlowmetry glowmetry);
    SGlowmetry GetGlowmetry();
    bool SetGain(SColorGain gain);
    SColorGain GetGain();
    bool SetBrightnessAdjustType(SBrightAdjustType type);
    SBrightAdjustType GetBrightnessAdjustType();
    bool SetGrayscaleOptimization(bool on);
    bool GetGrayscaleOptimization();
    bool SetThermalEffectRemoval(SThermalRemoval removal);
    SThermalRemoval GetThermalEffectRemoval();
    bool SetPeakBrightness(SPeakBrightness peak);
    SPeakBrightness GetPeakBrightness();

private:
    CReadWriteLock m_lock;
    int32_t m_iBrightness = 4000;
    int32_t m_iColorTemperature = 6504;
    bool m_bBrightnessOverride = false;
    bool m_bColorTemperatureOnOff = false;
    double m_dGamma = 2.4;
    SGlowmetry m_glowmetry;
    SColorGain m_gain;
    SBrightAdjustType m_brightAdjust;
    bool m_bGrayscaleOptimization = false;
    SThermalRemoval m_thermal;
    SPeakBrightness m_peak;
};
