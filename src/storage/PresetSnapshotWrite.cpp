// Building a preset's settings snapshot.

#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "device/C3DLUT.h"
#include "device/CCabinetLayout.h"
#include "device/CColorCurves.h"
#include "device/CColorMagic.h"
#include "device/CColorReplace.h"
#include "device/CDynaGamut.h"
#include "device/CGlobalColor.h"
#include "device/CInputSignal.h"
#include "device/CPresetsParam.h"
#include "storage/PresetSnapshot.h"
#include "storage/SettingsXmlParts.h"
#include "storage/XmlElementHelpers.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Gains are written as reals; a recall reads them back as whole numbers.
void addGains(XMLDocument* doc, XMLElement* parent, double intensity, double red, double green, double blue)
{
    // The parameters are double, so the whole-number gains of CGlobalColor are converted in the
    // call and share one stored form with the real-valued override gains: a global gain of 100
    // arrives here as 100.0.
    AddSubNodeElement(doc, parent, "iIntensityGain", intensity);
    AddSubNodeElement(doc, parent, "iRedGain", red);
    AddSubNodeElement(doc, parent, "iGreenGain", green);
    AddSubNodeElement(doc, parent, "iBlueGain", blue);
}

// Stores the global colour settings under the names that applyGlobalColor looks up. A setting
// added or renamed here needs the same change there, because an unknown name is ignored and a
// missing one silently recalls a default.
void writeGlobalColor(XMLDocument* doc, XMLElement* mask, CGlobalColor& color)
{
    XMLElement* block = AddSubNodeElement(doc, mask, "GlobalColor");
    // The cast fixes the argument type as a 32-bit integer whatever type the getter returns. The
    // same is done below for other getters and for enum values, which are stored as numbers.
    AddSubNodeElement(doc, block, "Brightness", int32_t(color.GetBrightness()));
    const SBrightAdjustType adjust = color.GetBrightnessAdjustType();
    AddSubNodeElement(doc, block, "BrightnessAdjustType", adjust.eType);
    AddSubNodeElement(doc, block, "OverridePercent", adjust.iOverridePercent);
    AddSubNodeElement(doc, block, "ColorTemperatureOnOff", color.GetColorTemperatureOnOff());
    AddSubNodeElement(doc, block, "ColorTemperature", int32_t(color.GetColorTemperature()));
    AddSubNodeElement(doc, block, "Gamma", color.GetGamma());

    const SGlowmetry glowmetry = color.GetGlowmetry();
    XMLElement* glow = AddSubNodeElement(doc, block, "Glowmetry");
    AddSubNodeElement(doc, glow, "bPEMRA_Bit", glowmetry.bPEMRA_Bit);
    AddSubNodeElement(doc, glow, "bGrayscaleRefinement", glowmetry.bGrayscaleRefinement);
    // Taken from its own getter but stored with the Glowmetry fields, where the recall looks for
    // it.
    AddSubNodeElement(doc, glow, "bGrayscaleOptimization", color.GetGrayscaleOptimization());

    const SColorGain gain = color.GetGain();
    // The global gains get a container of their own, ColorGain. The override gains of groups and
    // cabinets use the same four names without one.
    addGains(doc, AddSubNodeElement(doc, block, "ColorGain"), gain.iIntensityGain, gain.iRedGain, gain.iGreenGain,
             gain.iBlueGain);

    const SThermalRemoval thermal = color.GetThermalEffectRemoval();
    XMLElement* thermalElement = AddSubNodeElement(doc, block, "ThermalEffectRemoval");
    AddSubNodeElement(doc, thermalElement, "bThermalRemoval", thermal.bThermalRemoval);
    AddSubNodeElement(doc, thermalElement, "iSource", thermal.iSource);
    AddSubNodeElement(doc, thermalElement, "dCustomTemperature", thermal.dCustomTemperature);

    const SPeakBrightness peak = color.GetPeakBrightness();
    XMLElement* peakElement = AddSubNodeElement(doc, block, "PeakBrightness");
    AddSubNodeElement(doc, peakElement, "bPeakBrightness", peak.bPeakBrightness);
    AddSubNodeElement(doc, peakElement, "dataPeakBrightness", peak.dataPeakBrightness);
}

// Stores the colour and gain overrides. The groups are asked from the layout one by one, while the
// cabinets come from the list the caller has already fetched, with their gains included.
void writeGroupAndCabinetColor(XMLDocument* doc, XMLElement* mask, CCabinetLayout& layout,
                               const std::vector<SCabinetInfo>& cabinets)
{
    XMLElement* groups = AddSubNodeElement(doc, mask, "GroupColor");
    const int groupCount = layout.GetGroupCount();
    for (int i = 0; i < groupCount; ++i) {
        // The index serves just to list the groups. The stored identity is the id, so a recall
        // finds the group even if the order has changed since.
        const SUUID id = layout.GetGroupID(i);
        const SOverrideColor color = layout.GetGroupOverrideColor(id);
        const SOverrideGain gain = layout.GetGroupOverrideGain(id);
        XMLElement* group = AddSubNodeElement(doc, groups, "Group");
        AddSubNodeElement(doc, group, "id", id.ToString());
        AddSubNodeElement(doc, group, "ColorBEnable", color.bEnable);
        // The colour's iExtra is left out of the stored fields; the recall fills it with a fixed
        // number.
        AddSubNodeElement(doc, group, "iBrightness", color.iBrightness);
        AddSubNodeElement(doc, group, "bOverdriveEnable", color.bOverdriveEnable);
        AddSubNodeElement(doc, group, "iColorTemperature", color.iColorTemperature);
        AddSubNodeElement(doc, group, "dGamma", color.dGamma);
        AddSubNodeElement(doc, group, "bPEMRA_Bit", color.bPEMRA_Bit);
        AddSubNodeElement(doc, group, "bGrayscaleRefinement", color.bGrayscaleRefinement);
        // Named apart from ColorBEnable because both switches are in the same Group element, and a
        // lookup by name gives the first match.
        AddSubNodeElement(doc, group, "GainEnable", gain.bEnable);
        addGains(doc, group, gain.dIntensityGain, gain.dRedGain, gain.dGreenGain, gain.dBlueGain);
    }

    XMLElement* cabinetColor = AddSubNodeElement(doc, mask, "CabinetColor");
    // With no cabinets the loop does nothing and CabinetColor stays without Cabinet entries, which
    // a recall takes as nothing to change.
    for (const SCabinetInfo& c : cabinets) {
        XMLElement* cabinet = AddSubNodeElement(doc, cabinetColor, "Cabinet");
        AddSubNodeElement(doc, cabinet, "id", c.id.ToString());
        AddSubNodeElement(doc, cabinet, "GainEnable", c.overrideGain.bEnable);
        addGains(doc, cabinet, c.overrideGain.dIntensityGain, c.overrideGain.dRedGain, c.overrideGain.dGreenGain,
                 c.overrideGain.dBlueGain);
    }
}

// Stores the settings of the four colour tools, one container per tool. The switch is written
// along with the values, so the values of a tool that is off are kept as well.
void writeColorTools(XMLDocument* doc, XMLElement* mask, const SPresetSnapshotObjects& o)
{
    XMLElement* replace = AddSubNodeElement(doc, mask, "ColorReplace");
    AddSubNodeElement(doc, replace, "OnOff", o.colorReplace->IsColorReplaceOnOff());
    const SOriTargetColor colors = o.colorReplace->GetOriTargetColor();
    XMLElement* oriTarget = AddSubNodeElement(doc, replace, "OriTargetColor");
    // Index 0, 1 and 2 of both arrays are stored as R, G and B; the recall relies on the same
    // order.
    AddSubNodeElement(doc, oriTarget, "originalR", colors.original[0]);
    AddSubNodeElement(doc, oriTarget, "originalG", colors.original[1]);
    AddSubNodeElement(doc, oriTarget, "originalB", colors.original[2]);
    AddSubNodeElement(doc, oriTarget, "targetR", colors.target[0]);
    AddSubNodeElement(doc, oriTarget, "targetG", colors.target[1]);
    AddSubNodeElement(doc, oriTarget, "targetB", colors.target[2]);
    const SReplaceRule rule = o.colorReplace->GetColorReplaceRule();
    XMLElement* ruleElement = AddSubNodeElement(doc, replace, "ReplaceRule");
    AddSubNodeElement(doc, ruleElement, "dColorTolerance", rule.dColorTolerance);
    AddSubNodeElement(doc, ruleElement, "dBrightnessTolerance", rule.dBrightnessTolerance);
    AddSubNodeElement(doc, ruleElement, "bApplyToHue", rule.bApplyToHue);
    AddSubNodeElement(doc, ruleElement, "bApplyToSaturation", rule.bApplyToSaturation);
    AddSubNodeElement(doc, ruleElement, "bApplyToBrightness", rule.bApplyToBrightness);
    const SReplaceShow show = o.colorReplace->GetColorReplaceShow();
    XMLElement* showElement = AddSubNodeElement(doc, replace, "ReplaceShow");
    AddSubNodeElement(doc, showElement, "dSoftness", show.dSoftness);
    AddSubNodeElement(doc, showElement, "dStrength", show.dStrength);
    AddSubNodeElement(doc, showElement, "bViewMatte", show.bViewMatte);
    AddSubNodeElement(doc, showElement, "eMethod", show.eMethod);
    AddSubNodeElement(doc, showElement, "bSkinToneProtection", show.bSkinToneProtection);

    XMLElement* magic = AddSubNodeElement(doc, mask, "ColorMagic");
    AddSubNodeElement(doc, magic, "OnOff", o.colorMagic->GetColorMagicOnOff());
    const SColorMagicData data = o.colorMagic->GetAllColorHSVRGB();
    // The index becomes part of the element name, counting from 0. The recall runs to the same
    // kHsvCount and kRgbCount, so raising one of them makes older snapshots read as 0 for the
    // added entries.
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i) {
        XMLElement* e = AddSubNodeElement(doc, magic, ("Color" + std::to_string(i)).c_str());
        AddSubNodeElement(doc, e, "hue", data.hsv[i].hue);
        AddSubNodeElement(doc, e, "saturation", data.hsv[i].saturation);
        AddSubNodeElement(doc, e, "value", data.hsv[i].value);
    }
    for (int i = 0; i < SColorMagicData::kRgbCount; ++i) {
        XMLElement* e = AddSubNodeElement(doc, magic, ("WhiteBlack" + std::to_string(i)).c_str());
        AddSubNodeElement(doc, e, "red", data.rgb[i].red);
        AddSubNodeElement(doc, e, "green", data.rgb[i].green);
        AddSubNodeElement(doc, e, "blue", data.rgb[i].blue);
    }

    // No curve lock in a snapshot.
    XMLElement* curves = AddSubNodeElement(doc, mask, "ColorCurves");
    AddSubNodeElement(doc, curves, "OnOff", o.colorCurves->GetColorCurvesOnOff());
    AddSubNodeElement(doc, curves, "CurCurvesType", int32_t(o.colorCurves->GetCurCurvesType()));
    // The container is created before the points are looked at, so an empty curve still leaves an
    // element. For the reference curve this matters: the recall sets it whenever the element is
    // present, so an empty one is recalled as empty and not skipped.
    auto addPoints = [&](const char* name, const SCurvePoints& points) {
        XMLElement* curve = AddSubNodeElement(doc, curves, name);
        // Points carry no index. Their order in the curve is kept by the order of the Point
        // elements alone.
        for (const SPointF& p : points) {
            XMLElement* point = AddSubNodeElement(doc, curve, "Point");
            AddSubNodeElement(doc, point, "x", p.x);
            AddSubNodeElement(doc, point, "y", p.y);
        }
    };
    for (int type = 0; type < CColorCurves::kCurveCount; ++type)
        addPoints(("curve" + std::to_string(type)).c_str(),
                  o.colorCurves->GetCurvesPosition(static_cast<ECurvesType>(type)));
    addPoints("referenceCurve", o.colorCurves->GetReferencePosition());

    // The LUT file name is not stored. A recall takes it from the model and keeps the switch off
    // if there is none.
    XMLElement* lut = AddSubNodeElement(doc, mask, "D3DLUT");
    AddSubNodeElement(doc, lut, "OnOff", o.lut3d->Get3DLUTOnOff());
    AddSubNodeElement(doc, lut, "Strength", o.lut3d->GetStrength());
}

// Writes one entry per cabinet straight into the mask. The list must have been filled by the
// caller; an empty one produces no entries.
void writePositions(XMLDocument* doc, XMLElement* mask, const std::vector<SCabinetInfo>& cabinets)
{
    for (const SCabinetInfo& c : cabinets) {
        XMLElement* cabinet = AddSubNodeElement(doc, mask, "CabinetPosition");
        AddSubNodeElement(doc, cabinet, "id", c.id.ToString());
        AddSubNodeElement(doc, cabinet, "PositonX", c.position.x);
        AddSubNodeElement(doc, cabinet, "PositonY", c.position.y);
    }
}

// Stores the HDR values, the settings of the inputs and the layer arrangement. The inputs' colour
// spaces are not part of this block; writeDynaGamut stores them.
void writeVideo(XMLDocument* doc, XMLElement* mask, CInputSignal& input)
{
    const SGlobalHDRInfo hdr = input.GetGlobalHDRInfo();
    XMLElement* hdrElement = AddSubNodeElement(doc, mask, "GlobalHDRInfo");
    AddSubNodeElement(doc, hdrElement, "eHDRFormat", hdr.eHDRFormat);
    AddSubNodeElement(doc, hdrElement, "bPQMaxCLLOverrideOnOff", hdr.bPQMaxCLLOverrideOnOff);
    AddSubNodeElement(doc, hdrElement, "iPQMaxCLLOverrideValue", hdr.iPQMaxCLLOverrideValue);
    AddSubNodeElement(doc, hdrElement, "dPQGain", hdr.dPQGain);
    AddSubNodeElement(doc, hdrElement, "bPQAutoBrighten", hdr.bPQAutoBrighten);
    AddSubNodeElement(doc, hdrElement, "bHLGHDRDynamicCalibration", hdr.bHLGHDRDynamicCalibration);

    const int count = input.GetAccessCount();
    for (int n = 0; n < count; ++n) {
        // The key read for index n is used for all the getters below and is stored with the entry.
        // The index itself is not stored, so a recall does not rely on the order of the inputs.
        const SSignalMask key = input.GetAccessMask(n);
        XMLElement* signal = AddSubNodeElement(doc, mask, "SignalMask");
        AddSignalKeyElements(doc, signal, key);
        AddSubNodeElement(doc, signal, "Enable", true);

        AddSignalPictureElements(doc, signal, input, key);

        XMLElement* balance = AddSubNodeElement(doc, signal, "Balance");
        // The rest of the balance structure is dropped here, and the recall supplies fixed numbers
        // for it.
        AddSubNodeElement(doc, balance, "iBalance", input.GetBalance(key).iBalance);

        AddSubNodeElement(doc, signal, "bLowLatency", input.GetLowLatency(key));

        const SDRect rect = input.GetViewportRt(key);
        XMLElement* rectElement = AddSubNodeElement(doc, signal, "ViewportRect");
        AddSubNodeElement(doc, rectElement, "x", rect.x);
        AddSubNodeElement(doc, rectElement, "y", rect.y);
        AddSubNodeElement(doc, rectElement, "width", rect.width);
        AddSubNodeElement(doc, rectElement, "height", rect.height);

        XMLElement* viewport = AddSubNodeElement(doc, signal, "eViewportType");
        AddSubNodeElement(doc, viewport, "ViewportType", int32_t(input.GetViewportType(key)));
        AddSubNodeElement(doc, viewport, "ViewportCropSwitch", input.GetViewportCropEnable(key));
    }

    // Written even when there are no layers. A recall then clears the layers and still sets the
    // layout type, which it would not do if the element were missing.
    XMLElement* layout = AddSubNodeElement(doc, mask, "SignalLayerLayout");
    AddSubNodeElement(doc, layout, "eLayoutType", int32_t(input.GetSignalLayerLayoutType()));
    // The map sorts the layers by id, so the elements appear in id order and not in stacking
    // order. The stacking is carried by the stored zValue, not by the order of the elements.
    std::map<SUUID, SSignalLayer> layers;
    input.GetAllSignalLayerInfos(layers);
    for (const auto& [id, layer] : layers) {
        XMLElement* e = AddSubNodeElement(doc, layout, "SignalLayer");
        AddSubNodeElement(doc, e, "id", id.ToString());
        // The key is asked from the input object by the layer's id and not taken from layer.mask.
        // On recall it is this key that ends up in the layer's mask field.
        AddSignalKeyElements(doc, e, input.GetLayerMaskByID(id));
        AddSubNodeElement(doc, e, "zValue", layer.zValue);
        AddSubNodeElement(doc, e, "sScalerRectx", layer.rect.x);
        AddSubNodeElement(doc, e, "sScalerRecty", layer.rect.y);
        AddSubNodeElement(doc, e, "sScalerRectw", layer.rect.width);
        AddSubNodeElement(doc, e, "sScalerRecth", layer.rect.height);
        AddSubNodeElement(doc, e, "eAspectRatio", int32_t(layer.eAspectRatio));
        AddSubNodeElement(doc, e, "bLock", layer.bLock);
    }
}

// Stores the dynamic colour space, then the colour space of each input, then those of the cabinet
// parameters in use, gathered from three objects of the model.
void writeDynaGamut(XMLDocument* doc, XMLElement* mask, const SPresetSnapshotObjects& o)
{
    XMLElement* info = AddSubNodeElement(doc, mask, "DynamicInfo");
    AddSubNodeElement(doc, info, "DynaOnOff", o.dynaGamut->GetDynaOnOff());
    AddColorSpaceElements(doc, AddSubNodeElement(doc, mask, "DynaColorSpace"), o.dynaGamut->GetDynaColorSpace(), true);

    const int count = o.inputSignal->GetAccessCount();
    for (int n = 0; n < count; ++n) {
        const SSignalMask key = o.inputSignal->GetAccessMask(n);
        // The inputs are listed again here, with their keys, although the video block has
        // SignalMask entries too. The two blocks are switched separately, so this one must be
        // complete without the other.
        XMLElement* signal = AddSubNodeElement(doc, mask, "SignalMask");
        AddSignalKeyElements(doc, signal, key);
        AddColorSpaceElements(doc, AddSubNodeElement(doc, signal, "InputColorSpace"), o.inputSignal->GetColorSpace(key),
                      false);
    }

    std::vector<SCabinetParam> params;
    o.cabinetLayout->GetUsedParamInfo(params);
    for (const SCabinetParam& p : params) {
        // Parameters with the null pack id get no entry. The recall calls its setter for stored
        // entries alone, so it does not touch the colour space of these.
        if (p.pack_id == GetNULL_UUID())
            continue;
        const SCabinetColorSpace& s = p.color_space;
        XMLElement* param = AddSubNodeElement(doc, mask, "CabinetParam");
        AddSubNodeElement(doc, param, "paramID", p.param_id);
        XMLElement* space = AddSubNodeElement(doc, param, "ColorSpace");
        // Stored are the chosen space, a space number and two points for each of red, green and
        // blue, and the full colour value. The luminances and the white point of the structure are
        // left out.
        AddSubNodeElement(doc, space, "eColorSpaceSelected", s.selected_space);
        AddSubNodeElement(doc, space, "redSpace", s.red_space);
        AddSubNodeElement(doc, space, "achievaleRedX", s.red_x);
        AddSubNodeElement(doc, space, "achievaleRedY", s.red_y);
        AddSubNodeElement(doc, space, "customRedX", s.red_custom_x);
        AddSubNodeElement(doc, space, "customRedY", s.red_custom_y);
        AddSubNodeElement(doc, space, "greenSpace", s.green_space);
        AddSubNodeElement(doc, space, "achievaleGreenX", s.green_x);
        AddSubNodeElement(doc, space, "achievaleGreenY", s.green_y);
        AddSubNodeElement(doc, space, "customGreenX", s.green_custom_x);
        AddSubNodeElement(doc, space, "customGreenY", s.green_custom_y);
        AddSubNodeElement(doc, space, "blueSpace", s.blue_space);
        AddSubNodeElement(doc, space, "achievaleBlueX", s.blue_x);
        AddSubNodeElement(doc, space, "achievaleBlueY", s.blue_y);
        AddSubNodeElement(doc, space, "customBlueX", s.blue_custom_x);
        AddSubNodeElement(doc, space, "customBlueY", s.blue_custom_y);
        AddSubNodeElement(doc, space, "fullColor", s.full_color);
    }
}

}  // namespace

// Builds the snapshot as text from the current model values. The four mask elements are written in
// all cases, with Enable saying whether the block was chosen, but the contents follow only for
// chosen blocks. ApplyPresetSnapshot goes by that Enable, so a block switched off here leaves the
// model alone on recall.
std::string BuildPresetSnapshot(const SPresetSnapshotObjects& o, int index, const SPresetConfig& config)
{
    // The same two options are used for parsing on recall. With entities on, a name holding & is
    // written as &amp; and read back as &, and white space in text is kept as it stands.
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.SetBOM(true);
    // The declaration has to be the first node, as tinyxml2 accepts declarations only at the
    // beginning of a document.
    doc.InsertEndChild(doc.NewDeclaration());
    // The elements from here on are siblings at the top level with no common root. tinyxml2 reads
    // this, but a strict XML parser would refuse a document with more than one root element.
    InsertElement(&doc, "Name", config.sName);
    InsertElement(&doc, "Index", int32_t(index));
    InsertElement(&doc, "Valid", config.bValid);

    // The cabinets are listed once for the colour and the position blocks.
    std::vector<SCabinetInfo> cabinets;
    // The video and dynamic colour blocks do not use the list, so it is left empty when just those
    // are chosen.
    if (config.bColorMask || config.bPositionMask)
        o.cabinetLayout->GetAllCabinetInfo(cabinets);

    // InsertElement adds to the document and returns the new element, which then serves as the
    // parent for the block's contents.
    XMLElement* color = InsertElement(&doc, "ColorMask");
    AddSubNodeElement(&doc, color, "Enable", config.bColorMask);
    if (config.bColorMask) {
        writeGlobalColor(&doc, color, *o.globalColor);
        writeGroupAndCabinetColor(&doc, color, *o.cabinetLayout, cabinets);
        writeColorTools(&doc, color, o);
    }
    XMLElement* position = InsertElement(&doc, "PositionMask");
    AddSubNodeElement(&doc, position, "Enable", config.bPositionMask);
    if (config.bPositionMask)
        writePositions(&doc, position, cabinets);
    XMLElement* video = InsertElement(&doc, "VideoMask");
    AddSubNodeElement(&doc, video, "Enable", config.bVideoMask);
    if (config.bVideoMask)
        writeVideo(&doc, video, *o.inputSignal);
    XMLElement* dyna = InsertElement(&doc, "DynaColorMask");
    AddSubNodeElement(&doc, dyna, "Enable", config.bDynamicColorMask);
    if (config.bDynamicColorMask)
        writeDynaGamut(&doc, dyna, o);

    // A null file makes the printer collect the text in memory, and false asks for the indented
    // form with line breaks.
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    // CStrSize counts the closing NUL.
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}
