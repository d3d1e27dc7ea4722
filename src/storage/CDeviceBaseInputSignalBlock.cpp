// InputSignal block of the Functions member: global HDR settings, the
// dynamic-gamut switch and colour space, every input signal's settings and
// the signal layers of the canvas.

#include <map>

#include <tinyxml2.h>

#include "device/CDeviceBase.h"
#include "device/CDynaGamut.h"
#include "device/CInputSignal.h"
#include "storage/SettingsXmlParts.h"
#include "storage/XmlElementHelpers.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool CDeviceBase::WriteFunctionsInputSignal(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;

    const SGlobalHDRInfo hdr = m_pInputSignal->GetGlobalHDRInfo();
    XMLElement* e = AddSubNodeElement(doc, block, "GlobalHDRInfo");
    AddSubNodeElement(doc, e, "eHDRFormat", hdr.eHDRFormat);
    AddSubNodeElement(doc, e, "bPQMaxCLLOverrideOnOff", hdr.bPQMaxCLLOverrideOnOff);
    AddSubNodeElement(doc, e, "iPQMaxCLLOverrideValue", hdr.iPQMaxCLLOverrideValue);
    AddSubNodeElement(doc, e, "dPQGain", hdr.dPQGain);
    AddSubNodeElement(doc, e, "bPQAutoBrighten", hdr.bPQAutoBrighten);
    AddSubNodeElement(doc, e, "bHLGHDRDynamicCalibration", hdr.bHLGHDRDynamicCalibration);

    e = AddSubNodeElement(doc, block, "DynamicInfo");
    AddSubNodeElement(doc, e, "DynaOnOff", m_pDynaGamut->GetDynaOnOff());
    AddColorSpaceElements(doc, AddSubNodeElement(doc, block, "DynaColorSpace"), m_pDynaGamut->GetDynaColorSpace(), true);

    const int count = m_pInputSignal->GetAccessCount();
    for (int n = 0; n < count; ++n) {
        const SSignalMask mask = m_pInputSignal->GetAccessMask(n);
        XMLElement* s = AddSubNodeElement(doc, block, "SignalMask");
        AddSignalKeyElements(doc, s, mask);
        AddSubNodeElement(doc, s, "Enable", true);

        AddSignalPictureElements(doc, s, *m_pInputSignal, mask);

        e = AddSubNodeElement(doc, s, "Balance");
        AddSubNodeElement(doc, e, "iBalance", m_pInputSignal->GetBalance(mask).iBalance);

        AddSubNodeElement(doc, s, "bLowLatency", m_pInputSignal->GetLowLatency(mask));
        AddColorSpaceElements(doc, AddSubNodeElement(doc, s, "InputColorSpace"), m_pInputSignal->GetColorSpace(mask),
                              true);

        const SDRect rect = m_pInputSignal->GetViewportRt(mask);
        e = AddSubNodeElement(doc, s, "ViewportRect");
        AddSubNodeElement(doc, e, "x", rect.x);
        AddSubNodeElement(doc, e, "y", rect.y);
        AddSubNodeElement(doc, e, "width", rect.width);
        AddSubNodeElement(doc, e, "height", rect.height);

        e = AddSubNodeElement(doc, s, "eViewportType");
        AddSubNodeElement(doc, e, "ViewportType", m_pInputSignal->GetViewportType(mask));
        AddSubNodeElement(doc, e, "ViewportCropSwitch", m_pInputSignal->GetViewportCropEnable(mask));
    }

    XMLElement* layout = AddSubNodeElement(doc, block, "SignalLayerLayout");
    AddSubNodeElement(doc, layout, "eLayoutType", m_pInputSignal->GetSignalLayerLayoutType());
    std::map<SUUID, SSignalLayer> layers;
    m_pInputSignal->GetAllSignalLayerInfos(layers);
    for (const auto& [id, layer] : layers) {
        e = AddSubNodeElement(doc, layout, "SignalLayer");
        AddSubNodeElement(doc, e, "id", id.ToString());
        AddSignalKeyElements(doc, e, m_pInputSignal->GetLayerMaskByID(id));
        AddSubNodeElement(doc, e, "zValue", layer.zValue);
        AddSubNodeElement(doc, e, "sScalerRectx", layer.rect.x);
        AddSubNodeElement(doc, e, "sScalerRecty", layer.rect.y);
        AddSubNodeElement(doc, e, "sScalerRectw", layer.rect.width);
        AddSubNodeElement(doc, e, "sScalerRecth", layer.rect.height);
        AddSubNodeElement(doc, e, "eAspectRatio", layer.eAspectRatio);
        AddSubNodeElement(doc, e, "bLock", layer.bLock);
    }
    return true;
}

void CDeviceBase::ReadFunctionsInputSignal(const XMLElement* block)
{
    if (block == nullptr)
        return;

    const XMLElement* e = block->FirstChildElement("GlobalHDRInfo");
    SGlobalHDRInfo hdr;
    hdr.eHDRFormat = GetElementNodeDataInt(e, "eHDRFormat", 0);
    hdr.bPQMaxCLLOverrideOnOff = GetElementNodeDataBool(e, "bPQMaxCLLOverrideOnOff", false);
    hdr.iPQMaxCLLOverrideValue = GetElementNodeDataInt(e, "iPQMaxCLLOverrideValue", 0);
    hdr.dPQGain = GetElementNodeDataDouble(e, "dPQGain", 0.0);
    hdr.bPQAutoBrighten = GetElementNodeDataBool(e, "bPQAutoBrighten", false);
    hdr.bHLGHDRDynamicCalibration = GetElementNodeDataBool(e, "bHLGHDRDynamicCalibration", false);
    m_pInputSignal->SetGlobalHDRInfo(hdr);

    m_pDynaGamut->SetDynaOnOff(GetElementNodeDataBool(block->FirstChildElement("DynamicInfo"), "DynaOnOff", false));
    m_pDynaGamut->SetDynaColorSpace(ReadDynaColorSpaceElements(block->FirstChildElement("DynaColorSpace")));

    for (const XMLElement* s = block->FirstChildElement("SignalMask"); s != nullptr;
         s = s->NextSiblingElement("SignalMask")) {
        const SSignalMask mask = ReadSignalKeyElements(s);

        ReadSignalPictureElements(s, *m_pInputSignal, mask);

        // Only the balance value is stored; the other two take their fixed values.
        SBalance balance;
        balance.iBalance = GetElementNodeDataInt(s->FirstChildElement("Balance"), "iBalance", 0);
        balance.iDeEmphasis = 3;
        balance.iOutputSwing = 3;
        m_pInputSignal->SetBalance(mask, balance);

        m_pInputSignal->SetLowLatency(mask, GetElementNodeDataBool(s, "bLowLatency", false));

        SInputColorSpace space = ReadColorSpaceElements(s->FirstChildElement("InputColorSpace"));
        space.bHDMInfoframe = true;
        m_pInputSignal->SetColorSpace(mask, space);

        e = s->FirstChildElement("ViewportRect");
        SDRect rect;
        rect.x = GetElementNodeDataInt(e, "x", 0);
        rect.y = GetElementNodeDataInt(e, "y", 0);
        rect.width = GetElementNodeDataInt(e, "width", 0);
        rect.height = GetElementNodeDataInt(e, "height", 0);
        m_pInputSignal->SetViewportRt(mask, rect);

        e = s->FirstChildElement("eViewportType");
        m_pInputSignal->SetViewportType(mask, GetElementNodeDataInt(e, "ViewportType", 0));
        m_pInputSignal->SetViewportCropEnable(mask, GetElementNodeDataBool(e, "ViewportCropSwitch", true));
    }

    m_pInputSignal->ClearAllSignalLayer();
    const XMLElement* layout = block->FirstChildElement("SignalLayerLayout");
    if (layout == nullptr)
        return;
    m_pInputSignal->SetSignalLayerLayoutType(GetElementNodeDataInt(layout, "eLayoutType", 0));
    for (const XMLElement* l = layout->FirstChildElement("SignalLayer"); l != nullptr;
         l = l->NextSiblingElement("SignalLayer")) {
        SSignalLayer layer;
        layer.id = SUUID(GetElementNodeDataString(l, "id", ""));
        layer.mask = ReadSignalKeyElements(l);
        layer.zValue = GetElementNodeDataInt(l, "zValue", 0);
        layer.rect.x = GetElementNodeDataInt(l, "sScalerRectx", 0);
        layer.rect.y = GetElementNodeDataInt(l, "sScalerRecty", 0);
        layer.rect.width = GetElementNodeDataInt(l, "sScalerRectw", 0);
        layer.rect.height = GetElementNodeDataInt(l, "sScalerRecth", 0);
        layer.eAspectRatio = GetElementNodeDataInt(l, "eAspectRatio", 0);
        layer.bLock = GetElementNodeDataBool(l, "bLock", false);
        m_pInputSignal->AddSignalLayer(layer.id, layer);
    }
}
