// Picture settings of the current project: scaler, test pattern, blackout
// fade time and global colour. They change the device model only; the
// hardware takes the values over with the whole project.
#include "miravo/CMiravoHelper.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/RequestNote.h"
#include "device/CDeviceBase.h"
#include "device/CTestPattern.h"
#include "miravo/CmiravoOptLog.h"

bool CMiravoHelper::SetScalerEnable(bool enable)
{
    m_optLog->operation(m_className, "SetScalerEnable");
    m_pDeviceBase->SetScalerOnOff(enable);
    return true;
}

bool CMiravoHelper::SetViewportRect(int left, int top, int width, int height)
{
    m_optLog->operation(m_className, "SetViewportRect");
    m_pDeviceBase->SetViewportRect(SDRect{left, top, width, height});
    return true;
}

bool CMiravoHelper::SetViewportScalerMode(int mode)
{
    m_optLog->operation(m_className, "SetViewportScalerMode");
    m_pDeviceBase->SetViewportScalerMode(static_cast<EZoomMode>(mode));
    return true;
}

bool CMiravoHelper::SetActiveAreaAspectRatio(int ratio)
{
    m_optLog->operation(m_className, "SetActiveAreaAspectRatio");
    m_pDeviceBase->SetActiveAreaAspectRatio(static_cast<EAspectRatio>(ratio));
    return true;
}

bool CMiravoHelper::SetActiveAreaRect(int left, int top, int width, int height)
{
    m_optLog->operation(m_className, "SetActiveAreaRect");
    m_pDeviceBase->SetActiveAreaRect(SDRect{left, top, width, height});
    return true;
}

bool CMiravoHelper::SetTestpatternFormat(int format, bool restrictTo)
{
    m_optLog->operation(m_className, "SetTestpatternFormat");
    SPictureInfo info;
    info.iPictureFormat = format;
    info.bPictureRestriction = restrictTo;
    m_pDeviceBase->SetPictureInfo(info);
    return true;
}

bool CMiravoHelper::SetAdjustment(int speed, int spacing, int gradientStretch)
{
    m_optLog->operation(m_className, "SetAdjustment");
    STestAdjustment adjustment;
    adjustment.iSpeed = speed;
    adjustment.iSpacing = spacing;
    adjustment.iGradientStretch = gradientStretch;
    m_pDeviceBase->SetTestAdjustment(adjustment);
    return true;
}

bool CMiravoHelper::SetCustomColor(int red, int green, int blue)
{
    m_optLog->operation(m_className, "SetCustomColor");
    m_pDeviceBase->SetCustomColor(SColor{red, green, blue, 255});
    return true;
}

bool CMiravoHelper::ImportPicture(const char* data, int length)
{
    m_optLog->operation(m_className, "ImportPicture");
    // A picture of 8 MiB or more does not fit the store: refused, and the
    // stored one kept.
    if (length < 0 || static_cast<uint64_t>(length) >= CTestPattern::kPictureBufferSize ||
        (length > 0 && data == nullptr)) {
        spdlog::warn("{}/ImportPicture picture of {} bytes refused", m_className, length);
        requestnote::refuse(fmt::format("a picture of {} bytes; it must be less than {}", length,
                                        CTestPattern::kPictureBufferSize));
        return false;
    }
    // An equal picture changes nothing.
    m_pDeviceBase->SetTestPatternPicture(data, static_cast<unsigned long long>(length));
    return true;
}

bool CMiravoHelper::CaptureSignalAsPic(char* /*buffer*/, int& /*length*/)
{
    m_optLog->operation(m_className, "CaptureSignalAsPic");
    return true;
}

bool CMiravoHelper::ClearCustomPicture()
{
    m_optLog->operation(m_className, "ClearCustomPicture");
    m_pDeviceBase->SetTestPatternPicture(nullptr, 0);
    return true;
}

bool CMiravoHelper::SetBlackoutFadeTime(int fadeTime)
{
    m_optLog->operation(m_className, "SetBlackoutFadeTime");
    m_pDeviceBase->SetBlackoutFadeTime(fadeTime / 10.0);
    return true;
}

bool CMiravoHelper::SetGlobalBrightness(int brightness, bool overdrive)
{
    m_optLog->operation(m_className, "SetGlobalBrightness");
    m_pDeviceBase->SetBrightness(brightness);
    m_pDeviceBase->SetBrightnessOverride(overdrive);
    return true;
}

bool CMiravoHelper::SetGlobalColorTemperature(int kelvin, bool enable, bool /*supportEnable*/)
{
    m_optLog->operation(m_className, "SetGlobalColorTemperature");
    m_pDeviceBase->SetColorTemperature(kelvin);
    m_pDeviceBase->SetColorTemperatureOnOff(enable);
    return true;
}

bool CMiravoHelper::SetGamma(int gamma)
{
    m_optLog->operation(m_className, "SetGamma");
    m_pDeviceBase->SetGamma(gamma / 100.0);
    return true;
}

bool CMiravoHelper::SetGlowmetry(bool pemraBit, bool grayscaleRefinement)
{
    m_optLog->operation(m_className, "SetGlowmetry");
    m_pDeviceBase->SetGlowmetry(SGlowmetry{pemraBit, grayscaleRefinement});
    return true;
}

bool CMiravoHelper::SetColorGain(int intensity, int red, int green, int blue)
{
    m_optLog->operation(m_className, "SetColorGain");
    m_pDeviceBase->SetGain(SColorGain{intensity / 100.0, red / 100.0, green / 100.0, blue / 100.0});
    return true;
}

bool CMiravoHelper::SetBrightnessAdjustType(int type, int overridePercent)
{
    m_optLog->operation(m_className, "SetBrightnessAdjustType");
    m_pDeviceBase->SetBrightnessAdjustType(SBrightAdjustType{type, overridePercent});
    return true;
}

bool CMiravoHelper::SetGrayscaleOptimization(bool on)
{
    m_optLog->operation(m_className, "SetGrayscaleOptimization");
    m_pDeviceBase->SetGrayscaleOptimization(on);
    return true;
}

bool CMiravoHelper::SetThermalEffectRemoval(bool on, int source, int customTemperature)
{
    m_optLog->operation(m_className, "SetThermalEffectRemoval");
    m_pDeviceBase->SetThermalEffectRemoval(SThermalRemoval{on, source, customTemperature / 100.0});
    return true;
}

bool CMiravoHelper::SetPeakBrightness(bool on, int peak)
{
    m_optLog->operation(m_className, "SetPeakBrightness");
    m_pDeviceBase->SetPeakBrightness(SPeakBrightness{on, peak});
    return true;
}
