// Colour operations of the device: each forwards to its data object;
// setters mark the project modified when they change something.
#include <utility>

#include "device/C3DLUT.h"
#include "device/CBlackout.h"
#include "device/CColorCurves.h"
#include "device/CColorMagic.h"
#include "device/CColorReplace.h"
#include "device/CDeviceBase.h"
#include "device/CFreeze.h"
#include "device/CGlobalColor.h"

// ---- IColorReplace ----

bool CDeviceBase::SetColorReplaceOnOff(bool on)
{
    return MarkIfChanged(m_pColorReplace->SetColorReplaceOnOff(on));
}

bool CDeviceBase::IsColorReplaceOnOff()
{
    return m_pColorReplace->IsColorReplaceOnOff();
}

bool CDeviceBase::SetOriTargetColor(SOriTargetColor color)
{
    return MarkIfChanged(m_pColorReplace->SetOriTargetColor(color));
}

SOriTargetColor CDeviceBase::GetOriTargetColor()
{
    return m_pColorReplace->GetOriTargetColor();
}

bool CDeviceBase::SetColorReplaceRule(SReplaceRule rule)
{
    return MarkIfChanged(m_pColorReplace->SetColorReplaceRule(rule));
}

SReplaceRule CDeviceBase::GetColorReplaceRule()
{
    return m_pColorReplace->GetColorReplaceRule();
}

bool CDeviceBase::SetColorReplaceShow(SReplaceShow show)
{
    return MarkIfChanged(m_pColorReplace->SetColorReplaceShow(show));
}

SReplaceShow CDeviceBase::GetColorReplaceShow()
{
    return m_pColorReplace->GetColorReplaceShow();
}

// ---- IColorMagic ----

bool CDeviceBase::SetColorMagicOnOff(bool on)
{
    return MarkIfChanged(m_pColorMagic->SetColorMagicOnOff(on));
}

bool CDeviceBase::GetColorMagicOnOff()
{
    return m_pColorMagic->GetColorMagicOnOff();
}

bool CDeviceBase::SetAllColorHSVRGB(SColorMagicData data)
{
    return MarkIfChanged(m_pColorMagic->SetAllColorHSVRGB(data));
}

SColorMagicData CDeviceBase::GetAllColorHSVRGB()
{
    return m_pColorMagic->GetAllColorHSVRGB();
}

bool CDeviceBase::SetColorHSV(E12ColorMagic index, SColorMagicHSV hsv)
{
    return MarkIfChanged(m_pColorMagic->SetColorHSV(index, hsv));
}

SColorMagicHSV CDeviceBase::GetColorHSV(E12ColorMagic index)
{
    return m_pColorMagic->GetColorHSV(index);
}

bool CDeviceBase::SetColorRGB(E2ColorMagic index, SColorMagicRGB rgb)
{
    return MarkIfChanged(m_pColorMagic->SetColorRGB(index, rgb));
}

SColorMagicRGB CDeviceBase::GetColorRGB(E2ColorMagic index)
{
    return m_pColorMagic->GetColorRGB(index);
}

// ---- IColorCurves ----

bool CDeviceBase::SetColorCurvesOnOff(bool on)
{
    return MarkIfChanged(m_pColorCurves->SetColorCurvesOnOff(on));
}

bool CDeviceBase::GetColorCurvesOnOff()
{
    return m_pColorCurves->GetColorCurvesOnOff();
}

bool CDeviceBase::SetCurCurvesType(ECurvesType type)
{
    return MarkIfChanged(m_pColorCurves->SetCurCurvesType(type));
}

ECurvesType CDeviceBase::GetCurCurvesType()
{
    return m_pColorCurves->GetCurCurvesType();
}

bool CDeviceBase::SetCurvesPosition(ECurvesType type, SCurvePoints points)
{
    return MarkIfChanged(m_pColorCurves->SetCurvesPosition(type, std::move(points)));
}

SCurvePoints CDeviceBase::GetCurvesPosition(ECurvesType type)
{
    return m_pColorCurves->GetCurvesPosition(type);
}

bool CDeviceBase::SetCurveLock(bool locked)
{
    return MarkIfChanged(m_pColorCurves->SetCurveLock(locked));
}

bool CDeviceBase::GetCurvesIsLock()
{
    return m_pColorCurves->GetCurvesIsLock();
}

bool CDeviceBase::SetReferencePosition(SCurvePoints points)
{
    return MarkIfChanged(m_pColorCurves->SetReferencePosition(std::move(points)));
}

SCurvePoints CDeviceBase::GetReferencePosition()
{
    return m_pColorCurves->GetReferencePosition();
}

std::vector<uint32_t> CDeviceBase::CalcCurveTable(ECurvesType type, ENetworkBitDepth depth)
{
    return m_pColorCurves->CalcCurveTable(type, depth);
}

// ---- I3DLUT ----

bool CDeviceBase::Set3DLUTOnOff(bool on)
{
    return MarkIfChanged(m_p3DLUT->Set3DLUTOnOff(on));
}

bool CDeviceBase::Get3DLUTOnOff()
{
    return m_p3DLUT->Get3DLUTOnOff();
}

bool CDeviceBase::SetStrength(double strength)
{
    return MarkIfChanged(m_p3DLUT->SetStrength(strength));
}

double CDeviceBase::GetStrength()
{
    return m_p3DLUT->GetStrength();
}

bool CDeviceBase::Set3DLUTData(const S3DLUTPoint* points)
{
    return MarkIfChanged(m_p3DLUT->Set3DLUTData(points));
}

std::vector<S3DLUTPoint> CDeviceBase::Get3DLUTData()
{
    return m_p3DLUT->Get3DLUTData();
}

bool CDeviceBase::Set3DLUTFileName(std::string name)
{
    return MarkIfChanged(m_p3DLUT->Set3DLUTFileName(std::move(name)));
}

std::string CDeviceBase::Get3DLUTFileName()
{
    return m_p3DLUT->Get3DLUTFileName();
}

bool CDeviceBase::Set3DLUTTitle(std::string title)
{
    return MarkIfChanged(m_p3DLUT->Set3DLUTTitle(std::move(title)));
}

std::string CDeviceBase::Get3DLUTTitle()
{
    return m_p3DLUT->Get3DLUTTitle();
}

// ---- IFreeze ----

bool CDeviceBase::SetFreezeOnOff(bool on)
{
    return MarkIfChanged(m_pFreeze->SetFreezeOnOff(on));
}

bool CDeviceBase::GetFreezeOnOff()
{
    return m_pFreeze->GetFreezeOnOff();
}

// ---- IBlackout ----

bool CDeviceBase::SetBlackoutOnOff(bool on)
{
    return MarkIfChanged(m_pBlackout->SetBlackoutOnOff(on));
}

bool CDeviceBase::GetBlackoutOnOff()
{
    return m_pBlackout->GetBlackoutOnOff();
}

bool CDeviceBase::SetBlackoutFadeTime(double seconds)
{
    return MarkIfChanged(m_pBlackout->SetBlackoutFadeTime(seconds));
}

double CDeviceBase::GetBlackoutFadeTime()
{
    return m_pBlackout->GetBlackoutFadeTime();
}

// ---- IGlobalColor ----

bool CDeviceBase::SetBrightness(int brightness)
{
    return MarkIfChanged(m_pGlobalColor->SetBrightness(brightness));
}

int CDeviceBase::GetBrightness()
{
    return m_pGlobalColor->GetBrightness();
}

bool CDeviceBase::SetBrightnessOverride(bool on)
{
    return MarkIfChanged(m_pGlobalColor->SetBrightnessOverride(on));
}

bool CDeviceBase::GetBrightnessOverride()
{
    return m_pGlobalColor->GetBrightnessOverride();
}

bool CDeviceBase::SetColorTemperatureOnOff(bool on)
{
    return MarkIfChanged(m_pGlobalColor->SetColorTemperatureOnOff(on));
}

bool CDeviceBase::GetColorTemperatureOnOff()
{
    return m_pGlobalColor->GetColorTemperatureOnOff();
}

bool CDeviceBase::SetColorTemperature(int kelvin)
{
    return MarkIfChanged(m_pGlobalColor->SetColorTemperature(kelvin));
}

int CDeviceBase::GetColorTemperature()
{
    return m_pGlobalColor->GetColorTemperature();
}

bool CDeviceBase::SetGamma(double gamma)
{
    return MarkIfChanged(m_pGlobalColor->SetGamma(gamma));
}

double CDeviceBase::GetGamma()
{
    return m_pGlobalColor->GetGamma();
}

bool CDeviceBase::SetGlowmetry(SGlowmetry glowmetry)
{
    return MarkIfChanged(m_pGlobalColor->SetGlowmetry(glowmetry));
}

SGlowmetry CDeviceBase::GetGlowmetry()
{
    return m_pGlobalColor->GetGlowmetry();
}

bool CDeviceBase::SetGain(SColorGain gain)
{
    return MarkIfChanged(m_pGlobalColor->SetGain(gain));
}

SColorGain CDeviceBase::GetGain()
{
    return m_pGlobalColor->GetGain();
}

bool CDeviceBase::SetBrightnessAdjustType(SBrightAdjustType type)
{
    return MarkIfChanged(m_pGlobalColor->SetBrightnessAdjustType(type));
}

SBrightAdjustType CDeviceBase::GetBrightnessAdjustType()
{
    return m_pGlobalColor->GetBrightnessAdjustType();
}

bool CDeviceBase::SetGrayscaleOptimization(bool on)
{
    return MarkIfChanged(m_pGlobalColor->SetGrayscaleOptimization(on));
}

bool CDeviceBase::GetGrayscaleOptimization()
{
    return m_pGlobalColor->GetGrayscaleOptimization();
}

bool CDeviceBase::SetThermalEffectRemoval(SThermalRemoval removal)
{
    return MarkIfChanged(m_pGlobalColor->SetThermalEffectRemoval(removal));
}

SThermalRemoval CDeviceBase::GetThermalEffectRemoval()
{
    return m_pGlobalColor->GetThermalEffectRemoval();
}

bool CDeviceBase::SetPeakBrightness(SPeakBrightness peak)
{
    return MarkIfChanged(m_pGlobalColor->SetPeakBrightness(peak));
}

SPeakBrightness CDeviceBase::GetPeakBrightness()
{
    return m_pGlobalColor->GetPeakBrightness();
}
