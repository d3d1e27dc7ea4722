// Per-input settings of the current project and the shared HDR settings.
// The colour space and the balance also go to the translator.
#include "miravo/CMiravoHelper.h"

#include "device/CDeviceBase.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransShared.h"
#include "miravo/ColorSpaceRecord.h"
#include "miravo/CmiravoOptLog.h"

namespace {

constexpr double kFrameRateScale = 100.0;
constexpr double kPQGainScale = 100.0;
constexpr double kSignalChromaScale = 10000.0;
constexpr double kStoredColorTemperature = 6500.0;

constexpr auto maskOf = transshared::signalMask;

}  // namespace

bool CMiravoHelper::SetSignalEDID(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                  int width, int height, int frameRate, int selectItem, int bitDepth)
{
    m_optLog->operation(m_className, "SetSignalEDID");
    SSignalEDID edid;
    edid.width = width;
    edid.height = height;
    edid.frameRate = frameRate / kFrameRateScale;
    edid.SelectIndex = selectItem;
    edid.bitDepth = bitDepth;
    m_pDeviceBase->SetEDID(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType), edid);
    return true;
}

bool CMiravoHelper::SetSignalFormat(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                    int colorFormat, int quantiRange)
{
    m_optLog->operation(m_className, "SetSignalFormat");
    m_pDeviceBase->SetColorFormat(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType),
                                  SColorFormat{colorFormat, quantiRange});
    return true;
}

bool CMiravoHelper::SetGlobalHDRInfo(int hdrFormat, bool maxCllOverride, int maxCllValue, int pqGain,
                                     bool pqAutoBrighten, bool hlgDynamicCalibration)
{
    m_optLog->operation(m_className, "SetGlobalHDRInfo");
    SGlobalHDRInfo info;
    info.eHDRFormat = hdrFormat;
    info.bPQMaxCLLOverrideOnOff = maxCllOverride;
    info.iPQMaxCLLOverrideValue = maxCllValue;
    info.dPQGain = pqGain / kPQGainScale;
    info.bPQAutoBrighten = pqAutoBrighten;
    info.bHLGHDRDynamicCalibration = hlgDynamicCalibration;
    m_pDeviceBase->SetGlobalHDRInfo(info);
    return true;
}

bool CMiravoHelper::SetSignalColorAdjust(int slot, int boardType, int sameBoardIndex, int signalIndex,
                                         int signalType, int blackLevel, int contrast, int hue, int saturation)
{
    m_optLog->operation(m_className, "SetSignalColorAdjust");
    m_pDeviceBase->SetColorAdjust(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType),
                                  SColorAdjust{blackLevel, contrast, hue, saturation});
    return true;
}

bool CMiravoHelper::SetSignalHightlight(int slot, int boardType, int sameBoardIndex, int signalIndex,
                                        int signalType, int red, int green, int blue)
{
    m_optLog->operation(m_className, "SetSignalHightlight");
    SColorHighlight highlight;
    highlight.red = red;
    highlight.green = green;
    highlight.blue = blue;
    m_pDeviceBase->SetColorHighlight(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType), highlight);
    return true;
}

bool CMiravoHelper::SetSignalShadow(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                    int red, int green, int blue)
{
    m_optLog->operation(m_className, "SetSignalShadow");
    SColorShadow shadow;
    shadow.red = red;
    shadow.green = green;
    shadow.blue = blue;
    m_pDeviceBase->SetColorShadow(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType), shadow);
    return true;
}

bool CMiravoHelper::SetSignalColorspace(int slot, int boardType, int sameBoardIndex, int signalIndex,
                                        int signalType, int globalSelect, int redSelect, int redX, int redY,
                                        int greenSelect, int greenX, int greenY, int blueSelect, int blueX, int blueY,
                                        int whiteSelect, int whiteX, int whiteY, bool hdmiInfoFrame)
{
    m_optLog->operation(m_className, "SetSignalColorspace");
    SInputColorSpace space = colorSpaceRecord(globalSelect, redSelect, redX, redY, greenSelect, greenX, greenY,
                                              blueSelect, blueX, blueY, whiteSelect, whiteX, whiteY, kSignalChromaScale);
    space.colorTemperature = kStoredColorTemperature;
    space.bHDMInfoframe = hdmiInfoFrame;
    m_pDeviceBase->SetColorSpace(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType), space);
    return m_miravoTrans->SetSignalColorspace(slot, boardType, sameBoardIndex, signalIndex, signalType, globalSelect,
                                              redSelect, redX, redY, greenSelect, greenX, greenY, blueSelect, blueX,
                                              blueY, whiteSelect, whiteX, whiteY, hdmiInfoFrame);
}

bool CMiravoHelper::SetSignalBalance(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                     int balance, int deEmphasis, int outputSwing)
{
    m_optLog->operation(m_className, "SetSignalBalance");
    const bool found = m_miravoTrans->SetSignalBalance(slot, boardType, sameBoardIndex, signalIndex, signalType,
                                                       balance, deEmphasis, outputSwing);
    if (found) {
        m_pDeviceBase->SetBalance(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType),
                                  SBalance{balance, deEmphasis, outputSwing});
    }
    return found;
}

bool CMiravoHelper::SetSignalLowLatency(int slot, int boardType, int sameBoardIndex, int signalIndex,
                                        int signalType, bool enable)
{
    m_optLog->operation(m_className, "SetSignalLowLatency");
    m_pDeviceBase->SetSignalLowLatency(maskOf(slot, boardType, sameBoardIndex, signalIndex, signalType), enable);
    return true;
}
