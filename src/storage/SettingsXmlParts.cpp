#include "storage/SettingsXmlParts.h"

#include "calc/SaturatedCast.h"
#include "storage/XmlElementHelpers.h"

void AddSignalKeyElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const SSignalMask& mask)
{
    AddSubNodeElement(doc, parent, "slotNum", mask.slotNum);
    AddSubNodeElement(doc, parent, "boardType", mask.boardType);
    AddSubNodeElement(doc, parent, "sameBoardIndex", mask.sameBoardIndex);
    AddSubNodeElement(doc, parent, "sourceIndex", mask.sourceIndex);
    AddSubNodeElement(doc, parent, "eSignalType", mask.eSignalType);
}

void AddSignalPictureElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, CInputSignal& input,
                              const SSignalMask& key)
{
    const SSignalEDID edid = input.GetEDID(key);
    tinyxml2::XMLElement* e = AddSubNodeElement(doc, parent, "SignalEDID");
    AddSubNodeElement(doc, e, "width", edid.width);
    AddSubNodeElement(doc, e, "height", edid.height);
    AddSubNodeElement(doc, e, "frameRate", edid.frameRate);
    AddSubNodeElement(doc, e, "SelectIndex", edid.SelectIndex);
    AddSubNodeElement(doc, e, "bitDepth", edid.bitDepth);

    const SColorFormat format = input.GetColorFormat(key);
    e = AddSubNodeElement(doc, parent, "ColorFormat");
    AddSubNodeElement(doc, e, "eColorFormat", format.eColorFormat);
    AddSubNodeElement(doc, e, "eQuanRange", format.eQuanRange);

    const SColorAdjust adjust = input.GetColorAdjust(key);
    e = AddSubNodeElement(doc, parent, "ColorAdjust");
    AddSubNodeElement(doc, e, "dBlackLevel", adjust.iBlackLevel);
    AddSubNodeElement(doc, e, "dConstrast", adjust.iContrast);
    AddSubNodeElement(doc, e, "dHue", adjust.iHue);
    AddSubNodeElement(doc, e, "dSaturation", adjust.iSaturation);

    const SColorHighlight highlight = input.GetColorHighlight(key);
    e = AddSubNodeElement(doc, parent, "ColorHighlight");
    AddSubNodeElement(doc, e, "dRedHightlight", highlight.red);
    AddSubNodeElement(doc, e, "dGreenHightlight", highlight.green);
    AddSubNodeElement(doc, e, "dBlueHightlight", highlight.blue);

    const SColorShadow shadow = input.GetColorShadow(key);
    e = AddSubNodeElement(doc, parent, "ColorShadow");
    AddSubNodeElement(doc, e, "dRedShadow", shadow.red);
    AddSubNodeElement(doc, e, "dGreenShadow", shadow.green);
    AddSubNodeElement(doc, e, "dBlueShadow", shadow.blue);
}

void ReadSignalPictureElements(const tinyxml2::XMLElement* parent, CInputSignal& input, const SSignalMask& key)
{
    const tinyxml2::XMLElement* e = parent->FirstChildElement("SignalEDID");
    SSignalEDID edid;
    edid.width = GetElementNodeDataInt(e, "width", 0);
    edid.height = GetElementNodeDataInt(e, "height", 0);
    edid.frameRate = GetElementNodeDataDouble(e, "frameRate", 0.0);
    edid.SelectIndex = GetElementNodeDataInt(e, "SelectIndex", 0);
    edid.bitDepth = GetElementNodeDataInt(e, "bitDepth", 0);
    input.SetEDID(key, edid);

    e = parent->FirstChildElement("ColorFormat");
    SColorFormat format;
    format.eColorFormat = GetElementNodeDataInt(e, "eColorFormat", 0);
    format.eQuanRange = GetElementNodeDataInt(e, "eQuanRange", 0);
    input.SetColorFormat(key, format);

    // Read as numbers and cut to integers.
    e = parent->FirstChildElement("ColorAdjust");
    SColorAdjust adjust;
    adjust.iBlackLevel = ReadTruncatedInt32(e, "dBlackLevel");
    adjust.iContrast = ReadTruncatedInt32(e, "dConstrast");
    adjust.iHue = ReadTruncatedInt32(e, "dHue");
    adjust.iSaturation = ReadTruncatedInt32(e, "dSaturation");
    input.SetColorAdjust(key, adjust);

    e = parent->FirstChildElement("ColorHighlight");
    SColorHighlight highlight;
    highlight.red = GetElementNodeDataDouble(e, "dRedHightlight", 0.0);
    highlight.green = GetElementNodeDataDouble(e, "dGreenHightlight", 0.0);
    highlight.blue = GetElementNodeDataDouble(e, "dBlueHightlight", 0.0);
    input.SetColorHighlight(key, highlight);

    e = parent->FirstChildElement("ColorShadow");
    SColorShadow shadow;
    shadow.red = GetElementNodeDataDouble(e, "dRedShadow", 0.0);
    shadow.green = GetElementNodeDataDouble(e, "dGreenShadow", 0.0);
    shadow.blue = GetElementNodeDataDouble(e, "dBlueShadow", 0.0);
    input.SetColorShadow(key, shadow);
}

SSignalMask ReadSignalKeyElements(const tinyxml2::XMLElement* parent)
{
    SSignalMask mask;
    mask.slotNum = GetElementNodeDataInt(parent, "slotNum", 0);
    mask.boardType = GetElementNodeDataInt(parent, "boardType", 0);
    mask.sameBoardIndex = GetElementNodeDataInt(parent, "sameBoardIndex", 0);
    mask.sourceIndex = GetElementNodeDataInt(parent, "sourceIndex", 0);
    mask.eSignalType = GetElementNodeDataInt(parent, "eSignalType", -1);
    return mask;
}

void AddColorSpaceElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const SInputColorSpace& s,
                           bool withInfoframe)
{
    AddSubNodeElement(doc, parent, "enQuickSet", s.enQuickSet);
    AddSubNodeElement(doc, parent, "enRedColorSpace", s.enRedColorSpace);
    AddSubNodeElement(doc, parent, "enGreenColorSpace", s.enGreenColorSpace);
    AddSubNodeElement(doc, parent, "enBlueColorSpace", s.enBlueColorSpace);
    AddSubNodeElement(doc, parent, "redTargetX", s.redTargetX);
    AddSubNodeElement(doc, parent, "redTargetY", s.redTargetY);
    AddSubNodeElement(doc, parent, "greenTargetX", s.greenTargetX);
    AddSubNodeElement(doc, parent, "greenTargetY", s.greenTargetY);
    AddSubNodeElement(doc, parent, "blueTargetX", s.blueTargetX);
    AddSubNodeElement(doc, parent, "blueTargetY", s.blueTargetY);
    AddSubNodeElement(doc, parent, "enWhitePointType", s.enWhitePointType);
    AddSubNodeElement(doc, parent, "whiteTargetX", s.whiteTargetX);
    AddSubNodeElement(doc, parent, "whiteTargetY", s.whiteTargetY);
    AddSubNodeElement(doc, parent, "colorTemperature", s.colorTemperature);
    if (withInfoframe)
        AddSubNodeElement(doc, parent, "bHDMInfoframe", s.bHDMInfoframe);
}

SInputColorSpace ReadColorSpaceElements(const tinyxml2::XMLElement* e)
{
    SInputColorSpace s;
    s.enQuickSet = GetElementNodeDataInt(e, "enQuickSet", 0);
    s.enRedColorSpace = GetElementNodeDataInt(e, "enRedColorSpace", 0);
    s.enGreenColorSpace = GetElementNodeDataInt(e, "enGreenColorSpace", 0);
    s.enBlueColorSpace = GetElementNodeDataInt(e, "enBlueColorSpace", 0);
    s.redTargetX = GetElementNodeDataDouble(e, "redTargetX", 0.0);
    s.redTargetY = GetElementNodeDataDouble(e, "redTargetY", 0.0);
    s.greenTargetX = GetElementNodeDataDouble(e, "greenTargetX", 0.0);
    s.greenTargetY = GetElementNodeDataDouble(e, "greenTargetY", 0.0);
    s.blueTargetX = GetElementNodeDataDouble(e, "blueTargetX", 0.0);
    s.blueTargetY = GetElementNodeDataDouble(e, "blueTargetY", 0.0);
    s.enWhitePointType = GetElementNodeDataInt(e, "enWhitePointType", 0);
    s.whiteTargetX = GetElementNodeDataDouble(e, "whiteTargetX", 0.0);
    s.whiteTargetY = GetElementNodeDataDouble(e, "whiteTargetY", 0.0);
    s.colorTemperature = GetElementNodeDataDouble(e, "colorTemperature", 0.0);
    s.bHDMInfoframe = GetElementNodeDataBool(e, "bHDMInfoframe", false);
    return s;
}

SInputColorSpace ReadDynaColorSpaceElements(const tinyxml2::XMLElement* parent)
{
    constexpr double kLowest = 2000.0;
    constexpr double kDefault = 6500.0;
    SInputColorSpace space = ReadColorSpaceElements(parent);
    if (!(space.colorTemperature >= kLowest))
        space.colorTemperature = kDefault;
    return space;
}

double ReadWholeGain(const tinyxml2::XMLElement* parent, const char* name)
{
    return static_cast<double>(GetElementNodeDataInt(parent, name, 0));
}

SOverrideGain ReadOverrideGainElements(const tinyxml2::XMLElement* parent)
{
    SOverrideGain gain;
    gain.bEnable = GetElementNodeDataBool(parent, "GainEnable", false);
    gain.dIntensityGain = ReadWholeGain(parent, "iIntensityGain");
    gain.dRedGain = ReadWholeGain(parent, "iRedGain");
    gain.dGreenGain = ReadWholeGain(parent, "iGreenGain");
    gain.dBlueGain = ReadWholeGain(parent, "iBlueGain");
    return gain;
}

int32_t ReadTruncatedInt32(const tinyxml2::XMLElement* parent, const char* name)
{
    return TruncatedInt32(GetElementNodeDataDouble(parent, name, 0.0));
}

int32_t TruncatedInt32(double value)
{
    return SaturatedSigned<int32_t>(value);
}
