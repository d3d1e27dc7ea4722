// Scaler, TestPattern and Blackout blocks of the Functions member.

#include "device/CBlackout.h"
#include "device/CDeviceBase.h"
#include "device/CScaler.h"
#include "device/CTestPattern.h"
#include "storage/FunctionsBlockValues.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool CDeviceBase::WriteFunctionsScaler(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "OnOff", m_pScaler->GetScalerOnOff());
    // The viewport keeps only its size.
    XMLElement* viewport = AddSubNodeElement(doc, block, "ViewportSize");
    AddSubNodeElement(doc, viewport, "width", m_pScaler->GetViewportRect().width);
    AddSubNodeElement(doc, viewport, "height", m_pScaler->GetViewportRect().height);
    AddSubNodeElement(doc, block, "ZoomMode", static_cast<int32_t>(m_pScaler->GetViewportScalerMode()));
    AddSubNodeElement(doc, block, "AspectRatio", static_cast<int32_t>(m_pScaler->GetActiveAreaAspectRatio()));
    XMLElement* area = AddSubNodeElement(doc, block, "ActiveAreaSize");
    AddSubNodeElement(doc, area, "x", m_pScaler->GetActiveAreaRect().x);
    AddSubNodeElement(doc, area, "y", m_pScaler->GetActiveAreaRect().y);
    AddSubNodeElement(doc, area, "width", m_pScaler->GetActiveAreaRect().width);
    AddSubNodeElement(doc, area, "height", m_pScaler->GetActiveAreaRect().height);
    return true;
}

void CDeviceBase::ReadFunctionsScaler(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pScaler->SetScalerOnOff(GetElementNodeDataBool(block, "OnOff", false));
    if (const XMLElement* viewport = FunctionsChild(block, "ViewportSize"))
        m_pScaler->SetViewportRect(
            SDRect{0, 0, GetElementNodeDataInt(viewport, "width", 0), GetElementNodeDataInt(viewport, "height", 0)});
    m_pScaler->SetViewportScalerMode(GetElementNodeDataInt(block, "ZoomMode", 0));
    m_pScaler->SetActiveAreaAspectRatio(GetElementNodeDataInt(block, "AspectRatio", 0));
    if (const XMLElement* area = FunctionsChild(block, "ActiveAreaSize"))
        m_pScaler->SetActiveAreaRect(SDRect{GetElementNodeDataInt(area, "x", 0), GetElementNodeDataInt(area, "y", 0),
                                            GetElementNodeDataInt(area, "width", 0),
                                            GetElementNodeDataInt(area, "height", 0)});
}

bool CDeviceBase::WriteFunctionsTestPattern(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "PictureFormat", m_pTestPattern->GetPictureInfo().iPictureFormat);
    AddSubNodeElement(doc, block, "PictureRestrict", m_pTestPattern->GetPictureInfo().bPictureRestriction);
    AddSubNodeElement(doc, block, "AdjSpeed", m_pTestPattern->GetTestAdjustment().iSpeed);
    AddSubNodeElement(doc, block, "AdjSpacing", m_pTestPattern->GetTestAdjustment().iSpacing);
    AddSubNodeElement(doc, block, "AdjGradientStretch", m_pTestPattern->GetTestAdjustment().iGradientStretch);
    // The custom colour's alpha is not kept.
    AddSubNodeElement(doc, block, "AdjCustomColorR", m_pTestPattern->GetCustomColor().red);
    AddSubNodeElement(doc, block, "AdjCustomColorG", m_pTestPattern->GetCustomColor().green);
    AddSubNodeElement(doc, block, "AdjCustomColorB", m_pTestPattern->GetCustomColor().blue);
    return true;
}

void CDeviceBase::ReadFunctionsTestPattern(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pTestPattern->SetPictureInfo(
        SPictureInfo{GetElementNodeDataInt(block, "PictureFormat", 0), GetElementNodeDataBool(block, "PictureRestrict", false)});
    m_pTestPattern->SetTestAdjustment(STestAdjustment{GetElementNodeDataInt(block, "AdjSpeed", 0),
                                                      GetElementNodeDataInt(block, "AdjSpacing", 0),
                                                      GetElementNodeDataInt(block, "AdjGradientStretch", 0)});
    m_pTestPattern->SetCustomColor(SColor{GetElementNodeDataInt(block, "AdjCustomColorR", 0),
                                          GetElementNodeDataInt(block, "AdjCustomColorG", 0),
                                          GetElementNodeDataInt(block, "AdjCustomColorB", 0), 255});
}

bool CDeviceBase::WriteFunctionsBlackout(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    AddSubNodeElement(doc, block, "FadeTime", m_pBlackout->GetBlackoutFadeTime());
    return true;
}

void CDeviceBase::ReadFunctionsBlackout(const XMLElement* block)
{
    if (block == nullptr)
        return;
    m_pBlackout->SetBlackoutFadeTime(GetElementNodeDataDouble(block, "FadeTime", 0.0));
}
