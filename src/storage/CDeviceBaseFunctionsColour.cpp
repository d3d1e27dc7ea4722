// ColorReplace, ColorMagic, ColorCurves and D3DLUT blocks of the Functions member.

#include <string>

#include "device/C3DLUT.h"
#include "device/CColorCurves.h"
#include "device/CColorMagic.h"
#include "device/CColorReplace.h"
#include "device/CDeviceBase.h"
#include "storage/FunctionsBlockValues.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

void writePoints(XMLDocument* doc, XMLElement* curve, const SCurvePoints& points)
{
    for (const SPointF& p : points) {
        XMLElement* point = AddSubNodeElement(doc, curve, "Point");
        AddSubNodeElement(doc, point, "x", p.x);
        AddSubNodeElement(doc, point, "y", p.y);
    }
}

SCurvePoints readCurvePoints(const XMLElement* curve)
{
    SCurvePoints points;
    for (const XMLElement* point = curve->FirstChildElement("Point"); point != nullptr;
         point = point->NextSiblingElement("Point"))
        points.push_back(SPointF{GetElementNodeDataFloat(point, "x", 0.0f), GetElementNodeDataFloat(point, "y", 0.0f)});
    return points;
}

std::string indexed(const char* word, int index)
{
    return word + std::to_string(index);
}

}  // namespace

bool CDeviceBase::WriteFunctionsColorReplace(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "OnOff", m_pColorReplace->IsColorReplaceOnOff());

    // Only red, green and blue of both colours are kept.
    XMLElement* colours = AddSubNodeElement(doc, block, "OriTargetColor");
    AddSubNodeElement(doc, colours, "originalR", m_pColorReplace->GetOriTargetColor().original[0]);
    AddSubNodeElement(doc, colours, "originalG", m_pColorReplace->GetOriTargetColor().original[1]);
    AddSubNodeElement(doc, colours, "originalB", m_pColorReplace->GetOriTargetColor().original[2]);
    AddSubNodeElement(doc, colours, "targetR", m_pColorReplace->GetOriTargetColor().target[0]);
    AddSubNodeElement(doc, colours, "targetG", m_pColorReplace->GetOriTargetColor().target[1]);
    AddSubNodeElement(doc, colours, "targetB", m_pColorReplace->GetOriTargetColor().target[2]);

    XMLElement* rule = AddSubNodeElement(doc, block, "ReplaceRule");
    AddSubNodeElement(doc, rule, "dColorTolerance", m_pColorReplace->GetColorReplaceRule().dColorTolerance);
    AddSubNodeElement(doc, rule, "dBrightnessTolerance", m_pColorReplace->GetColorReplaceRule().dBrightnessTolerance);
    AddSubNodeElement(doc, rule, "bApplyToHue", m_pColorReplace->GetColorReplaceRule().bApplyToHue);
    AddSubNodeElement(doc, rule, "bApplyToSaturation", m_pColorReplace->GetColorReplaceRule().bApplyToSaturation);
    AddSubNodeElement(doc, rule, "bApplyToBrightness", m_pColorReplace->GetColorReplaceRule().bApplyToBrightness);

    XMLElement* show = AddSubNodeElement(doc, block, "ReplaceShow");
    AddSubNodeElement(doc, show, "dSoftness", m_pColorReplace->GetColorReplaceShow().dSoftness);
    AddSubNodeElement(doc, show, "dStrength", m_pColorReplace->GetColorReplaceShow().dStrength);
    AddSubNodeElement(doc, show, "bViewMatte", m_pColorReplace->GetColorReplaceShow().bViewMatte);
    AddSubNodeElement(doc, show, "eMethod", m_pColorReplace->GetColorReplaceShow().eMethod);
    AddSubNodeElement(doc, show, "bSkinToneProtection", m_pColorReplace->GetColorReplaceShow().bSkinToneProtection);
    return true;
}

void CDeviceBase::ReadFunctionsColorReplace(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pColorReplace->SetColorReplaceOnOff(GetElementNodeDataBool(block, "OnOff", false));
    if (const XMLElement* colours = FunctionsChild(block, "OriTargetColor")) {
        SOriTargetColor color;
        color.original[0] = GetElementNodeDataInt(colours, "originalR", 0);
        color.original[1] = GetElementNodeDataInt(colours, "originalG", 0);
        color.original[2] = GetElementNodeDataInt(colours, "originalB", 0);
        color.target[0] = GetElementNodeDataInt(colours, "targetR", 0);
        color.target[1] = GetElementNodeDataInt(colours, "targetG", 0);
        color.target[2] = GetElementNodeDataInt(colours, "targetB", 0);
        color.original[3] = color.target[3] = 0;
        m_pColorReplace->SetOriTargetColor(color);
    }
    if (const XMLElement* element = FunctionsChild(block, "ReplaceRule")) {
        SReplaceRule rule;
        rule.dColorTolerance = GetElementNodeDataDouble(element, "dColorTolerance", 0.0);
        rule.dBrightnessTolerance = GetElementNodeDataDouble(element, "dBrightnessTolerance", 0.0);
        rule.bApplyToHue = GetElementNodeDataBool(element, "bApplyToHue", false);
        rule.bApplyToSaturation = GetElementNodeDataBool(element, "bApplyToSaturation", false);
        rule.bApplyToBrightness = GetElementNodeDataBool(element, "bApplyToBrightness", false);
        m_pColorReplace->SetColorReplaceRule(rule);
    }
    if (const XMLElement* element = FunctionsChild(block, "ReplaceShow")) {
        SReplaceShow show;
        show.dSoftness = GetElementNodeDataDouble(element, "dSoftness", 0.0);
        show.dStrength = GetElementNodeDataDouble(element, "dStrength", 0.0);
        show.bViewMatte = GetElementNodeDataBool(element, "bViewMatte", false);
        show.eMethod = GetElementNodeDataInt(element, "eMethod", 0);
        show.bSkinToneProtection = GetElementNodeDataBool(element, "bSkinToneProtection", false);
        m_pColorReplace->SetColorReplaceShow(show);
    }
}

bool CDeviceBase::WriteFunctionsColorMagic(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "OnOff", m_pColorMagic->GetColorMagicOnOff());
    const SColorMagicData data = m_pColorMagic->GetAllColorHSVRGB();
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i) {
        XMLElement* colour = AddSubNodeElement(doc, block, indexed("Color", i).c_str());
        AddSubNodeElement(doc, colour, "hue", data.hsv[i].hue);
        AddSubNodeElement(doc, colour, "saturation", data.hsv[i].saturation);
        AddSubNodeElement(doc, colour, "value", data.hsv[i].value);
    }
    for (int j = 0; j < SColorMagicData::kRgbCount; ++j) {
        XMLElement* colour = AddSubNodeElement(doc, block, indexed("WhiteBlack", j).c_str());
        AddSubNodeElement(doc, colour, "red", data.rgb[j].red);
        AddSubNodeElement(doc, colour, "green", data.rgb[j].green);
        AddSubNodeElement(doc, colour, "blue", data.rgb[j].blue);
    }
    return true;
}

void CDeviceBase::ReadFunctionsColorMagic(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pColorMagic->SetColorMagicOnOff(GetElementNodeDataBool(block, "OnOff", false));
    SColorMagicData data;
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i) {
        const XMLElement* colour = FunctionsChild(block, indexed("Color", i).c_str());
        data.hsv[i].hue = GetElementNodeDataDouble(colour, "hue", 0.0);
        data.hsv[i].saturation = GetElementNodeDataDouble(colour, "saturation", 0.0);
        data.hsv[i].value = GetElementNodeDataDouble(colour, "value", 0.0);
    }
    for (int j = 0; j < SColorMagicData::kRgbCount; ++j) {
        const XMLElement* colour = FunctionsChild(block, indexed("WhiteBlack", j).c_str());
        data.rgb[j].red = GetElementNodeDataDouble(colour, "red", 0.0);
        data.rgb[j].green = GetElementNodeDataDouble(colour, "green", 0.0);
        data.rgb[j].blue = GetElementNodeDataDouble(colour, "blue", 0.0);
    }
    m_pColorMagic->SetAllColorHSVRGB(data);
}

bool CDeviceBase::WriteFunctionsColorCurves(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "OnOff", m_pColorCurves->GetColorCurvesOnOff());
    AddSubNodeElement(doc, block, "CurCurvesType", static_cast<int32_t>(m_pColorCurves->GetCurCurvesType()));
    AddSubNodeElement(doc, block, "CurvesIsLock", m_pColorCurves->GetCurvesIsLock());
    for (int type = 0; type < CColorCurves::kCurveCount; ++type)
        writePoints(doc, AddSubNodeElement(doc, block, indexed("curve", type).c_str()),
                    m_pColorCurves->GetCurvesPosition(static_cast<ECurvesType>(type)));
    writePoints(doc, AddSubNodeElement(doc, block, "referenceCurve"), m_pColorCurves->GetReferencePosition());
    return true;
}

void CDeviceBase::ReadFunctionsColorCurves(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pColorCurves->SetColorCurvesOnOff(GetElementNodeDataBool(block, "OnOff", false));
    m_pColorCurves->SetCurCurvesType(static_cast<ECurvesType>(GetElementNodeDataInt(block, "CurCurvesType", 0)));
    m_pColorCurves->SetCurveLock(GetElementNodeDataBool(block, "CurvesIsLock", false));
    for (int type = 0; type < CColorCurves::kCurveCount; ++type) {
        if (const XMLElement* curve = FunctionsChild(block, indexed("curve", type).c_str()))
            m_pColorCurves->SetCurvesPosition(static_cast<ECurvesType>(type), readCurvePoints(curve));
    }
    if (const XMLElement* curve = FunctionsChild(block, "referenceCurve"))
        m_pColorCurves->SetReferencePosition(readCurvePoints(curve));
}

bool CDeviceBase::WriteFunctionsD3DLUT(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "OnOff", m_p3DLUT->Get3DLUTOnOff());
    AddSubNodeElement(doc, block, "Strength", m_p3DLUT->GetStrength());
    return true;
}

void CDeviceBase::ReadFunctionsD3DLUT(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_p3DLUT->Set3DLUTOnOff(GetElementNodeDataBool(block, "OnOff", false));
    m_p3DLUT->SetStrength(GetElementNodeDataDouble(block, "Strength", 0.0));
}
