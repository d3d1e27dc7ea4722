// Recalling a preset's settings snapshot into the device model.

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
#include "storage/PresetSnapshot.h"
#include "storage/SettingsXmlParts.h"
#include "storage/XmlElementHelpers.h"

using tinyxml2::XMLElement;

namespace {

// A child element or null; null parents give null, so a missing container
// reads like one whose children are all missing.
const XMLElement* child(const XMLElement* parent, const char* name)
{
    // The search covers direct children only and gives the first match. That keeps equal names in
    // different blocks apart: VideoMask and DynaColorMask both hold SignalMask elements, with
    // different contents.
    return parent == nullptr ? nullptr : parent->FirstChildElement(name);
}

// Calls f for the direct children with this name, in document order, and not at all when the
// parent or the name is missing. f therefore never receives null, unlike the code that uses child
// directly.
template <typename F>
void forEach(const XMLElement* parent, const char* name, F f)
{
    for (const XMLElement* e = child(parent, name); e != nullptr; e = e->NextSiblingElement(name))
        f(e);
}

// Gains are stored as reals and recalled as whole numbers.
void applyGlobalColor(const XMLElement* e, CGlobalColor& color)
{
    // The setters below run even when e is null or lacks a field, so a gap in an enabled block
    // recalls the default given here and does not keep the model's current value. Most defaults
    // are zero or off, but the override percentage falls back to 100 and the colour temperature
    // switch to on.
    color.SetBrightness(GetElementNodeDataInt(e, "Brightness", 0));
    SBrightAdjustType adjust;
    adjust.eType = GetElementNodeDataInt(e, "BrightnessAdjustType", 0);
    adjust.iOverridePercent = GetElementNodeDataInt(e, "OverridePercent", 100);
    color.SetBrightnessAdjustType(adjust);
    color.SetColorTemperatureOnOff(GetElementNodeDataBool(e, "ColorTemperatureOnOff", true));
    color.SetColorTemperature(GetElementNodeDataInt(e, "ColorTemperature", 0));
    color.SetGamma(GetElementNodeDataDouble(e, "Gamma", 0.0));

    const XMLElement* glow = child(e, "Glowmetry");
    SGlowmetry glowmetry;
    glowmetry.bPEMRA_Bit = GetElementNodeDataBool(glow, "bPEMRA_Bit", false);
    glowmetry.bGrayscaleRefinement = GetElementNodeDataBool(glow, "bGrayscaleRefinement", false);
    color.SetGlowmetry(glowmetry);
    // This switch is stored inside the Glowmetry element but is not a field of SGlowmetry, so it
    // needs its own setter after the structure has been passed on.
    color.SetGrayscaleOptimization(GetElementNodeDataBool(glow, "bGrayscaleOptimization", false));

    const XMLElement* gainElement = child(e, "ColorGain");
    SColorGain gain;
    gain.iIntensityGain = ReadWholeGain(gainElement, "iIntensityGain");
    gain.iRedGain = ReadWholeGain(gainElement, "iRedGain");
    gain.iGreenGain = ReadWholeGain(gainElement, "iGreenGain");
    gain.iBlueGain = ReadWholeGain(gainElement, "iBlueGain");
    color.SetGain(gain);

    const XMLElement* thermalElement = child(e, "ThermalEffectRemoval");
    SThermalRemoval thermal;
    thermal.bThermalRemoval = GetElementNodeDataBool(thermalElement, "bThermalRemoval", false);
    thermal.iSource = GetElementNodeDataInt(thermalElement, "iSource", 0);
    thermal.dCustomTemperature = GetElementNodeDataDouble(thermalElement, "dCustomTemperature", 0.0);
    color.SetThermalEffectRemoval(thermal);

    const XMLElement* peakElement = child(e, "PeakBrightness");
    SPeakBrightness peak;
    peak.bPeakBrightness = GetElementNodeDataBool(peakElement, "bPeakBrightness", false);
    peak.dataPeakBrightness = ReadTruncatedInt32(peakElement, "dataPeakBrightness");
    color.SetPeakBrightness(peak);
}

// Recalls the overrides by id: the loops walk the stored elements, not the model's groups and
// cabinets, so one that has no element in the snapshot gets no call here.
void applyGroupAndCabinetColor(const XMLElement* mask, CCabinetLayout& layout)
{
    forEach(child(mask, "GroupColor"), "Group", [&](const XMLElement* e) {
        const SUUID id(GetElementNodeDataString(e, "id", ""));
        SOverrideColor color;
        // A Group element carries two switches side by side. The colour override's is
        // ColorBEnable, while the writer stores the gain's as GainEnable, so the two names must
        // stay distinct.
        color.bEnable = GetElementNodeDataBool(e, "ColorBEnable", false);
        // Not in the snapshot; the group colour request stores 4000 there too.
        color.iExtra = 4000;
        color.iBrightness = GetElementNodeDataInt(e, "iBrightness", 0);
        color.bOverdriveEnable = GetElementNodeDataBool(e, "bOverdriveEnable", false);
        color.iColorTemperature = GetElementNodeDataInt(e, "iColorTemperature", 0);
        color.dGamma = GetElementNodeDataDouble(e, "dGamma", 0.0);
        color.bPEMRA_Bit = GetElementNodeDataBool(e, "bPEMRA_Bit", false);
        color.bGrayscaleRefinement = GetElementNodeDataBool(e, "bGrayscaleRefinement", false);
        layout.SetGroupOverrideColor(id, color);
        // The gain fields lie directly in the Group element, with no container of their own, so
        // the reader gets e itself. The Cabinet elements below have the same shape.
        layout.SetGroupOverrideGain(id, ReadOverrideGainElements(e));
    });
    forEach(child(mask, "CabinetColor"), "Cabinet", [&](const XMLElement* e) {
        layout.SetCabinetOverrideGain(SUUID(GetElementNodeDataString(e, "id", "")), ReadOverrideGainElements(e));
    });
}

// Reads the Point children in stored order, which becomes the order of the curve's points. A null
// curve gives an empty list, and a point without x or y gets 0 for that coordinate. The values are
// read as double and narrowed to the float that SPointF holds.
SCurvePoints readSnapshotPoints(const XMLElement* curve)
{
    SCurvePoints points;
    forEach(curve, "Point", [&](const XMLElement* p) {
        points.push_back(SPointF{static_cast<float>(GetElementNodeDataDouble(p, "x", 0.0)),
                                 static_cast<float>(GetElementNodeDataDouble(p, "y", 0.0))});
    });
    return points;
}

// Recalls the replace, magic, curve and 3D LUT settings, which belong to four separate objects.
// The structures are filled completely before their setter is called, so the model receives whole
// sets of values and not single fields.
void applyColorTools(const XMLElement* mask, const SPresetSnapshotObjects& o)
{
    const XMLElement* replace = child(mask, "ColorReplace");
    o.colorReplace->SetColorReplaceOnOff(GetElementNodeDataBool(replace, "OnOff", false));
    const XMLElement* oriTarget = child(replace, "OriTargetColor");
    SOriTargetColor colors;
    colors.original[0] = GetElementNodeDataInt(oriTarget, "originalR", 0);
    colors.original[1] = GetElementNodeDataInt(oriTarget, "originalG", 0);
    colors.original[2] = GetElementNodeDataInt(oriTarget, "originalB", 0);
    colors.target[0] = GetElementNodeDataInt(oriTarget, "targetR", 0);
    colors.target[1] = GetElementNodeDataInt(oriTarget, "targetG", 0);
    colors.target[2] = GetElementNodeDataInt(oriTarget, "targetB", 0);
    o.colorReplace->SetOriTargetColor(colors);
    const XMLElement* ruleElement = child(replace, "ReplaceRule");
    SReplaceRule rule;
    rule.dColorTolerance = GetElementNodeDataDouble(ruleElement, "dColorTolerance", 0.0);
    rule.dBrightnessTolerance = GetElementNodeDataDouble(ruleElement, "dBrightnessTolerance", 0.0);
    rule.bApplyToHue = GetElementNodeDataBool(ruleElement, "bApplyToHue", false);
    rule.bApplyToSaturation = GetElementNodeDataBool(ruleElement, "bApplyToSaturation", false);
    rule.bApplyToBrightness = GetElementNodeDataBool(ruleElement, "bApplyToBrightness", false);
    o.colorReplace->SetColorReplaceRule(rule);
    const XMLElement* showElement = child(replace, "ReplaceShow");
    SReplaceShow show;
    show.dSoftness = GetElementNodeDataDouble(showElement, "dSoftness", 0.0);
    show.dStrength = GetElementNodeDataDouble(showElement, "dStrength", 0.0);
    show.bViewMatte = GetElementNodeDataBool(showElement, "bViewMatte", false);
    show.eMethod = GetElementNodeDataInt(showElement, "eMethod", 0);
    show.bSkinToneProtection = GetElementNodeDataBool(showElement, "bSkinToneProtection", false);
    o.colorReplace->SetColorReplaceShow(show);

    const XMLElement* magic = child(mask, "ColorMagic");
    o.colorMagic->SetColorMagicOnOff(GetElementNodeDataBool(magic, "OnOff", false));
    SColorMagicData data;
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i) {
        // Entries are found by a numbered name, Color0 for i = 0, Color1 for i = 1 and so on. If
        // one is missing, e is null and its entry becomes 0, 0, 0 without shifting the others. The
        // temporary string behind c_str() lives until the end of this statement, which is long
        // enough because child does not keep the pointer.
        const XMLElement* e = child(magic, ("Color" + std::to_string(i)).c_str());
        data.hsv[i] = SColorMagicHSV{GetElementNodeDataDouble(e, "hue", 0.0),
                                     GetElementNodeDataDouble(e, "saturation", 0.0),
                                     GetElementNodeDataDouble(e, "value", 0.0)};
    }
    for (int i = 0; i < SColorMagicData::kRgbCount; ++i) {
        const XMLElement* e = child(magic, ("WhiteBlack" + std::to_string(i)).c_str());
        data.rgb[i] = SColorMagicRGB{GetElementNodeDataDouble(e, "red", 0.0), GetElementNodeDataDouble(e, "green", 0.0),
                                     GetElementNodeDataDouble(e, "blue", 0.0)};
    }
    // Both arrays travel in one structure, so the call has to wait until the two loops have filled
    // it.
    o.colorMagic->SetAllColorHSVRGB(data);

    // A missing curve element recalls an empty curve; the reference curve
    // only when present.
    const XMLElement* curves = child(mask, "ColorCurves");
    o.colorCurves->SetColorCurvesOnOff(GetElementNodeDataBool(curves, "OnOff", false));
    // The curve type is stored as the number of its ECurvesType value. Renumbering that enum would
    // change what existing snapshots recall, both here and in the numbered curve names below.
    o.colorCurves->SetCurCurvesType(static_cast<ECurvesType>(GetElementNodeDataInt(curves, "CurCurvesType", 0)));
    // Goes through all kCurveCount types and not through the stored elements, so points left over
    // from before the recall are replaced for types the snapshot does not mention as well.
    for (int type = 0; type < CColorCurves::kCurveCount; ++type)
        o.colorCurves->SetCurvesPosition(static_cast<ECurvesType>(type),
                                         readSnapshotPoints(child(curves, ("curve" + std::to_string(type)).c_str())));
    if (const XMLElement* reference = child(curves, "referenceCurve"))
        o.colorCurves->SetReferencePosition(readSnapshotPoints(reference));

    // The switch stays off without a 3D LUT file to apply.
    const XMLElement* lut = child(mask, "D3DLUT");
    // The file name comes from the model, as the snapshot holds just the switch and the strength.
    // The same snapshot can therefore give different results: a stored OnOff of true ends as true
    // when the model has a file name and as false when it has none. The strength is set in both
    // cases.
    const bool lutOn = !o.lut3d->Get3DLUTFileName().empty() && GetElementNodeDataBool(lut, "OnOff", false);
    o.lut3d->Set3DLUTOnOff(lutOn);
    o.lut3d->SetStrength(GetElementNodeDataDouble(lut, "Strength", 0.0));
}

// Moves the cabinets listed in the snapshot. The entries lie directly under the mask, next to its
// Enable element, and the spelling PositonX and PositonY is part of the stored format, shared with
// writePositions.
void applyPositions(const XMLElement* mask, CCabinetLayout& layout)
{
    forEach(mask, "CabinetPosition", [&](const XMLElement* e) {
        layout.SetCabinetPosition(SUUID(GetElementNodeDataString(e, "id", "")),
                                  SPoint{GetElementNodeDataInt(e, "PositonX", 0), GetElementNodeDataInt(e, "PositonY", 0)});
    });
}

// Recalls the global HDR values, then the settings of the stored signals, then the layers. The
// signals are addressed by a key read from their own elements, not by their position in the list,
// so the recall does not depend on the model listing its inputs in the same order.
void applyVideo(const XMLElement* mask, CInputSignal& input)
{
    const XMLElement* hdrElement = child(mask, "GlobalHDRInfo");
    SGlobalHDRInfo hdr;
    hdr.eHDRFormat = GetElementNodeDataInt(hdrElement, "eHDRFormat", 0);
    hdr.bPQMaxCLLOverrideOnOff = GetElementNodeDataBool(hdrElement, "bPQMaxCLLOverrideOnOff", false);
    hdr.iPQMaxCLLOverrideValue = GetElementNodeDataInt(hdrElement, "iPQMaxCLLOverrideValue", 0);
    hdr.dPQGain = GetElementNodeDataDouble(hdrElement, "dPQGain", 0.0);
    hdr.bPQAutoBrighten = GetElementNodeDataBool(hdrElement, "bPQAutoBrighten", false);
    hdr.bHLGHDRDynamicCalibration = GetElementNodeDataBool(hdrElement, "bHLGHDRDynamicCalibration", false);
    input.SetGlobalHDRInfo(hdr);

    forEach(mask, "SignalMask", [&](const XMLElement* e) {
        const SSignalMask key = ReadSignalKeyElements(e);

        // This reader is handed the input object and the key as well as the element, and gives
        // nothing back that is used here. The settings after it are read and set one by one.
        ReadSignalPictureElements(e, input, key);

        // Only the balance value is stored; the other two fields are 3.
        SBalance balance;
        balance.iBalance = GetElementNodeDataInt(child(e, "Balance"), "iBalance", 0);
        balance.iDeEmphasis = 3;
        balance.iOutputSwing = 3;
        input.SetBalance(key, balance);

        input.SetLowLatency(key, GetElementNodeDataBool(e, "bLowLatency", false));

        const XMLElement* rectElement = child(e, "ViewportRect");
        input.SetViewportRt(key, SDRect{GetElementNodeDataInt(rectElement, "x", 0), GetElementNodeDataInt(rectElement, "y", 0),
                                        GetElementNodeDataInt(rectElement, "width", 0),
                                        GetElementNodeDataInt(rectElement, "height", 0)});
        // Despite its name this is a container: it holds the viewport type and also the crop
        // switch. The crop switch is recalled as on when it is missing.
        const XMLElement* viewport = child(e, "eViewportType");
        input.SetViewportType(key, GetElementNodeDataInt(viewport, "ViewportType", 0));
        input.SetViewportCropEnable(key, GetElementNodeDataBool(viewport, "ViewportCropSwitch", true));
    });

    // The snapshot's layers replace every layer.
    input.ClearAllSignalLayer();
    const XMLElement* layout = child(mask, "SignalLayerLayout");
    if (layout == nullptr)
        return;
    input.SetSignalLayerLayoutType(GetElementNodeDataInt(layout, "eLayoutType", 0));
    forEach(layout, "SignalLayer", [&](const XMLElement* e) {
        SSignalLayer layer;
        layer.id = SUUID(GetElementNodeDataString(e, "id", ""));
        // The layer names its input with the same key elements as a SignalMask entry, placed
        // directly in the SignalLayer element.
        layer.mask = ReadSignalKeyElements(e);
        layer.zValue = GetElementNodeDataInt(e, "zValue", 0);
        layer.rect = SDRect{GetElementNodeDataInt(e, "sScalerRectx", 0), GetElementNodeDataInt(e, "sScalerRecty", 0),
                            GetElementNodeDataInt(e, "sScalerRectw", 0), GetElementNodeDataInt(e, "sScalerRecth", 0)};
        layer.eAspectRatio = GetElementNodeDataInt(e, "eAspectRatio", 0);
        layer.bLock = GetElementNodeDataBool(e, "bLock", false);
        // A layer whose input the model does not hold is refused.
        input.AddSignalLayer(layer.id, layer);
    });
}

// Recalls the colour spaces on three objects: the dynamic one on dynaGamut, one per stored signal
// on inputSignal and one per stored parameter on cabinetLayout.
void applyDynaGamut(const XMLElement* mask, const SPresetSnapshotObjects& o)
{
    o.dynaGamut->SetDynaOnOff(GetElementNodeDataBool(child(mask, "DynamicInfo"), "DynaOnOff", false));
    o.dynaGamut->SetDynaColorSpace(ReadDynaColorSpaceElements(child(mask, "DynaColorSpace")));

    forEach(mask, "SignalMask", [&](const XMLElement* e) {
        SInputColorSpace space = ReadColorSpaceElements(child(e, "InputColorSpace"));
        // Set after the reading so that it overrides whatever the reader left in this field; the
        // recalled input colour space has the flag on in all cases.
        space.bHDMInfoframe = true;
        o.inputSignal->SetColorSpace(ReadSignalKeyElements(e), space);
    });

    forEach(mask, "CabinetParam", [&](const XMLElement* e) {
        const XMLElement* c = child(e, "ColorSpace");
        // The luminances and the white point are not in the snapshot.
        SCabinetColorSpace s;
        // The element names, with their spelling achievale, must match those in writeDynaGamut. A
        // name changed on one side raises no error, it just makes the field read as its default of
        // 0.
        s.selected_space = GetElementNodeDataInt(c, "eColorSpaceSelected", 0);
        s.red_space = GetElementNodeDataInt(c, "redSpace", 0);
        s.red_x = GetElementNodeDataDouble(c, "achievaleRedX", 0.0);
        s.red_y = GetElementNodeDataDouble(c, "achievaleRedY", 0.0);
        s.red_custom_x = GetElementNodeDataDouble(c, "customRedX", 0.0);
        s.red_custom_y = GetElementNodeDataDouble(c, "customRedY", 0.0);
        s.green_space = GetElementNodeDataInt(c, "greenSpace", 0);
        s.green_x = GetElementNodeDataDouble(c, "achievaleGreenX", 0.0);
        s.green_y = GetElementNodeDataDouble(c, "achievaleGreenY", 0.0);
        s.green_custom_x = GetElementNodeDataDouble(c, "customGreenX", 0.0);
        s.green_custom_y = GetElementNodeDataDouble(c, "customGreenY", 0.0);
        s.blue_space = GetElementNodeDataInt(c, "blueSpace", 0);
        s.blue_x = GetElementNodeDataDouble(c, "achievaleBlueX", 0.0);
        s.blue_y = GetElementNodeDataDouble(c, "achievaleBlueY", 0.0);
        s.blue_custom_x = GetElementNodeDataDouble(c, "customBlueX", 0.0);
        s.blue_custom_y = GetElementNodeDataDouble(c, "customBlueY", 0.0);
        s.full_color = GetElementNodeDataDouble(c, "fullColor", 0.0);
        // The parameter is addressed by its stored number, which is read as unsigned, and not by a
        // cabinet id.
        o.cabinetLayout->SetUsedParamColorspace(GetElementNodeDataUnsigned(e, "paramID", 0), s);
    });
}

// Tells whether a block is to be recalled. A missing block or a missing Enable counts as off, so
// the model keeps its values there, in contrast to a missing field inside an enabled block, which
// recalls a default.
bool enabled(const tinyxml2::XMLDocument& doc, const char* mask)
{
    return GetElementNodeDataBool(doc.FirstChildElement(mask), "Enable", false);
}

}  // namespace

// Returns true when the text could be parsed, even if no block is enabled and nothing changes. The
// parsing is finished before the first setter runs, so malformed text leaves the model as it was.
// The object pointers in o are used without a check and must be set for the enabled blocks.
bool ApplyPresetSnapshot(const SPresetSnapshotObjects& o, const char* data, size_t length)
{
    if (data == nullptr || length == 0)
        return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // The length is passed on, so data need not end with a NUL. The parser skips the byte order
    // mark that BuildPresetSnapshot puts at the start.
    if (doc.Parse(data, length) != tinyxml2::XML_SUCCESS)
        return false;
    // Each block by its own "Enable", whatever the slot's mask flags say.
    if (enabled(doc, "ColorMask")) {
        // Not null here, since enabled returns true only for a block that exists. The blocks are
        // separate top-level elements, so they are looked up on the document itself.
        const XMLElement* mask = doc.FirstChildElement("ColorMask");
        applyGlobalColor(child(mask, "GlobalColor"), *o.globalColor);
        applyGroupAndCabinetColor(mask, *o.cabinetLayout);
        applyColorTools(mask, o);
    }
    if (enabled(doc, "PositionMask"))
        applyPositions(doc.FirstChildElement("PositionMask"), *o.cabinetLayout);
    if (enabled(doc, "VideoMask"))
        applyVideo(doc.FirstChildElement("VideoMask"), *o.inputSignal);
    if (enabled(doc, "DynaColorMask"))
        applyDynaGamut(doc.FirstChildElement("DynaColorMask"), o);
    return true;
}
