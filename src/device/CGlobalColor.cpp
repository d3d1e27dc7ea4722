/*
 * Stores the screen-wide colour settings; each setter compares the new value with the held one
 * under the write lock and returns whether it was replaced. Integers, flags and the structs with
 * their own operator== go through StoreIfChanged. Gamma, the gains and the thermal settings
 * contain doubles and are compared here with a tolerance of 1e-6. Getters return copies taken
 * under the read lock.
 */
#include "device/CGlobalColor.h"

#include <cmath>

#include "device/StoreIfChanged.h"

namespace {

// More than 1e-6 apart counts as different: 100.0 against 100.0000005 does not, 100.0 against
// 100.01 does. A NaN on either side makes the comparison false and so counts as no difference.
bool Differs(double a, double b)
{
    return std::fabs(a - b) > 1e-6;
}

}  // namespace

void CGlobalColor::SetDefault()
{
    // The numbers below repeat the member initialisers in the class and must be changed together
    // with them; the structs take theirs from their own initialisers.
    CWriteLocker locker(&m_lock);
    m_iBrightness = 4000;
    m_iColorTemperature = 6504;
    m_bBrightnessOverride = false;
    m_bColorTemperatureOnOff = false;
    m_dGamma = 2.4;
    m_glowmetry = SGlowmetry();
    m_gain = SColorGain();
    m_brightAdjust = SBrightAdjustType();
    m_bGrayscaleOptimization = false;
    m_thermal = SThermalRemoval();
    m_peak = SPeakBrightness();
}

bool CGlobalColor::SetBrightness(int brightness)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_iBrightness, int32_t(brightness));
}

int CGlobalColor::GetBrightness()
{
    CReadLocker locker(&m_lock);
    return m_iBrightness;
}

bool CGlobalColor::SetColorTemperature(int kelvin)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_iColorTemperature, int32_t(kelvin));
}

int CGlobalColor::GetColorTemperature()
{
    CReadLocker locker(&m_lock);
    return m_iColorTemperature;
}

bool CGlobalColor::SetBrightnessOverride(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bBrightnessOverride, on);
}

bool CGlobalColor::GetBrightnessOverride()
{
    CReadLocker locker(&m_lock);
    return m_bBrightnessOverride;
}

bool CGlobalColor::SetColorTemperatureOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bColorTemperatureOnOff, on);
}

bool CGlobalColor::GetColorTemperatureOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bColorTemperatureOnOff;
}

bool CGlobalColor::SetGamma(double gamma)
{
    CWriteLocker locker(&m_lock);
    // Measured against the held value, so small steps add up: from 2.4, a call with 2.4000005 is
    // ignored but a later 2.400002 is stored. The negated >= also turns down NaN.
    if (!(std::fabs(m_dGamma - gamma) >= 1e-6))
        return false;
    m_dGamma = gamma;
    return true;
}

double CGlobalColor::GetGamma()
{
    CReadLocker locker(&m_lock);
    return m_dGamma;
}

bool CGlobalColor::SetGlowmetry(SGlowmetry glowmetry)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_glowmetry, glowmetry);
}

SGlowmetry CGlobalColor::GetGlowmetry()
{
    CReadLocker locker(&m_lock);
    return m_glowmetry;
}

bool CGlobalColor::SetGain(SColorGain gain)
{
    CWriteLocker locker(&m_lock);
    if (!Differs(m_gain.iIntensityGain, gain.iIntensityGain) && !Differs(m_gain.iRedGain, gain.iRedGain) &&
        !Differs(m_gain.iGreenGain, gain.iGreenGain) && !Differs(m_gain.iBlueGain, gain.iBlueGain))
        return false;
    // The four gains are replaced together, so a channel that moved by less than the tolerance
    // takes its new value too.
    m_gain = gain;
    return true;
}

SColorGain CGlobalColor::GetGain()
{
    CReadLocker locker(&m_lock);
    // The copy is made before the locker goes out of scope, so the four gains come from the same
    // store.
    return m_gain;
}

bool CGlobalColor::SetBrightnessAdjustType(SBrightAdjustType type)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_brightAdjust, type);
}

SBrightAdjustType CGlobalColor::GetBrightnessAdjustType()
{
    CReadLocker locker(&m_lock);
    return m_brightAdjust;
}

bool CGlobalColor::SetGrayscaleOptimization(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bGrayscaleOptimization, on);
}

bool CGlobalColor::GetGrayscaleOptimization()
{
    CReadLocker locker(&m_lock);
    return m_bGrayscaleOptimization;
}

bool CGlobalColor::SetThermalEffectRemoval(SThermalRemoval removal)
{
    CWriteLocker locker(&m_lock);
    // The temperature is compared even while the removal flag is off, so a value entered in
    // advance is stored.
    if (m_thermal.bThermalRemoval == removal.bThermalRemoval && m_thermal.iSource == removal.iSource &&
        !Differs(m_thermal.dCustomTemperature, removal.dCustomTemperature))
        return false;
    m_thermal = removal;
    return true;
}

SThermalRemoval CGlobalColor::GetThermalEffectRemoval()
{
    CReadLocker locker(&m_lock);
    return m_thermal;
}

bool CGlobalColor::SetPeakBrightness(SPeakBrightness peak)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_peak, peak);
}

SPeakBrightness CGlobalColor::GetPeakBrightness()
{
    CReadLocker locker(&m_lock);
    return m_peak;
}
