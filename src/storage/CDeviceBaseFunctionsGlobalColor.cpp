// GlobalColor block of the Functions member.

#include "device/CDeviceBase.h"
#include "device/CGlobalColor.h"
#include "storage/FunctionsBlockValues.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool CDeviceBase::WriteFunctionsGlobalColor(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    CGlobalColor* c = m_pGlobalColor;
    AddSubNodeElement(doc, block, "Brightness", int32_t(c->GetBrightness()));
    AddSubNodeElement(doc, block, "BrightnessAdjustType", c->GetBrightnessAdjustType().eType);
    AddSubNodeElement(doc, block, "OverridePercent", c->GetBrightnessAdjustType().iOverridePercent);
    AddSubNodeElement(doc, block, "ColorTemperatureOnOff", c->GetColorTemperatureOnOff());
    AddSubNodeElement(doc, block, "ColorTemperature", int32_t(c->GetColorTemperature()));
    AddSubNodeElement(doc, block, "Gamma", c->GetGamma());

    XMLElement* glowmetry = AddSubNodeElement(doc, block, "Glowmetry");
    AddSubNodeElement(doc, glowmetry, "bPEMRA_Bit", c->GetGlowmetry().bPEMRA_Bit);
    AddSubNodeElement(doc, glowmetry, "bGrayscaleRefinement", c->GetGlowmetry().bGrayscaleRefinement);
    AddSubNodeElement(doc, glowmetry, "bGrayscaleOptimization", c->GetGrayscaleOptimization());

    // Reals, whatever their names say.
    XMLElement* gain = AddSubNodeElement(doc, block, "ColorGain");
    AddSubNodeElement(doc, gain, "iIntensityGain", c->GetGain().iIntensityGain);
    AddSubNodeElement(doc, gain, "iRedGain", c->GetGain().iRedGain);
    AddSubNodeElement(doc, gain, "iGreenGain", c->GetGain().iGreenGain);
    AddSubNodeElement(doc, gain, "iBlueGain", c->GetGain().iBlueGain);

    XMLElement* thermal = AddSubNodeElement(doc, block, "ThermalEffectRemoval");
    AddSubNodeElement(doc, thermal, "bThermalRemoval", c->GetThermalEffectRemoval().bThermalRemoval);
    AddSubNodeElement(doc, thermal, "iSource", c->GetThermalEffectRemoval().iSource);
    AddSubNodeElement(doc, thermal, "dCustomTemperature", c->GetThermalEffectRemoval().dCustomTemperature);

    XMLElement* peak = AddSubNodeElement(doc, block, "PeakBrightness");
    AddSubNodeElement(doc, peak, "bPeakBrightness", c->GetPeakBrightness().bPeakBrightness);
    AddSubNodeElement(doc, peak, "dataPeakBrightness", c->GetPeakBrightness().dataPeakBrightness);
    return true;
}

void CDeviceBase::ReadFunctionsGlobalColor(const XMLElement* block)
{
    if (block == nullptr)
        return;
    CGlobalColor* c = m_pGlobalColor;
    c->SetBrightness(GetElementNodeDataInt(block, "Brightness", 0));
    c->SetBrightnessAdjustType(SBrightAdjustType{GetElementNodeDataInt(block, "BrightnessAdjustType", 0),
                                                 GetElementNodeDataInt(block, "OverridePercent", 100)});
    c->SetColorTemperatureOnOff(GetElementNodeDataBool(block, "ColorTemperatureOnOff", true));
    c->SetColorTemperature(GetElementNodeDataInt(block, "ColorTemperature", 0));
    c->SetGamma(GetElementNodeDataDouble(block, "Gamma", 0.0));
    // Grayscale optimisation lives inside "Glowmetry", not beside it.
    if (const XMLElement* glowmetry = FunctionsChild(block, "Glowmetry")) {
        c->SetGlowmetry(SGlowmetry{GetElementNodeDataBool(glowmetry, "bPEMRA_Bit", false),
                                   GetElementNodeDataBool(glowmetry, "bGrayscaleRefinement", false)});
        c->SetGrayscaleOptimization(GetElementNodeDataBool(glowmetry, "bGrayscaleOptimization", false));
    }
    if (const XMLElement* gain = FunctionsChild(block, "ColorGain"))
        c->SetGain(SColorGain{GetElementNodeDataDouble(gain, "iIntensityGain", 0.0),
                              GetElementNodeDataDouble(gain, "iRedGain", 0.0),
                              GetElementNodeDataDouble(gain, "iGreenGain", 0.0),
                              GetElementNodeDataDouble(gain, "iBlueGain", 0.0)});
    if (const XMLElement* thermal = FunctionsChild(block, "ThermalEffectRemoval"))
        c->SetThermalEffectRemoval(SThermalRemoval{GetElementNodeDataBool(thermal, "bThermalRemoval", false),
                                                   GetElementNodeDataInt(thermal, "iSource", 0),
                                                   GetElementNodeDataDouble(thermal, "dCustomTemperature", 0.0)});
    if (const XMLElement* peak = FunctionsChild(block, "PeakBrightness"))
        c->SetPeakBrightness(SPeakBrightness{GetElementNodeDataBool(peak, "bPeakBrightness", false),
                                             GetElementNodeDataTruncated(peak, "dataPeakBrightness", 0)});
}
