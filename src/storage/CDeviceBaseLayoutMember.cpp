// Cabinet layout member of a project archive: layers, groups, the cabinet
// parameters in use and the cabinets, as four top-level elements.

#include <filesystem>
#include <system_error>
#include <vector>

#include <tinyxml2.h>

#include "device/CCabinetLayout.h"
#include "device/CDeviceBase.h"
#include "device/COutputPort.h"
#include "storage/MemberDocument.h"
#include "storage/SettingsXmlParts.h"
#include "storage/XmlElementHelpers.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// The gains are written as doubles and read back as whole numbers.
void writeGains(XMLDocument* doc, XMLElement* parent, const SOverrideGain& gain)
{
    AddSubNodeElement(doc, parent, "GainEnable", gain.bEnable);
    AddSubNodeElement(doc, parent, "iIntensityGain", gain.dIntensityGain);
    AddSubNodeElement(doc, parent, "iRedGain", gain.dRedGain);
    AddSubNodeElement(doc, parent, "iGreenGain", gain.dGreenGain);
    AddSubNodeElement(doc, parent, "iBlueGain", gain.dBlueGain);
}

SUUID readId(const XMLElement* parent, const char* name)
{
    return SUUID(GetElementNodeDataString(parent, name, ""));
}

// One primary of the colour space: its code, achievable and custom x and y.
struct SPrimaryFields {
    const char* space;
    const char* achievableX;
    const char* achievableY;
    const char* customX;
    const char* customY;
    int32_t SCabinetColorSpace::*code;
    double SCabinetColorSpace::*x;
    double SCabinetColorSpace::*y;
    double SCabinetColorSpace::*cx;
    double SCabinetColorSpace::*cy;
};

const SPrimaryFields kPrimaries[] = {
    {"redSpace", "achievaleRedX", "achievaleRedY", "customRedX", "customRedY", &SCabinetColorSpace::red_space,
     &SCabinetColorSpace::red_x, &SCabinetColorSpace::red_y, &SCabinetColorSpace::red_custom_x,
     &SCabinetColorSpace::red_custom_y},
    {"greenSpace", "achievaleGreenX", "achievaleGreenY", "customGreenX", "customGreenY",
     &SCabinetColorSpace::green_space, &SCabinetColorSpace::green_x, &SCabinetColorSpace::green_y,
     &SCabinetColorSpace::green_custom_x, &SCabinetColorSpace::green_custom_y},
    {"blueSpace", "achievaleBlueX", "achievaleBlueY", "customBlueX", "customBlueY", &SCabinetColorSpace::blue_space,
     &SCabinetColorSpace::blue_x, &SCabinetColorSpace::blue_y, &SCabinetColorSpace::blue_custom_x,
     &SCabinetColorSpace::blue_custom_y},
};

void writeColorSpace(XMLDocument* doc, XMLElement* parent, const SCabinetColorSpace& space)
{
    XMLElement* e = AddSubNodeElement(doc, parent, "ColorSpace");
    AddSubNodeElement(doc, e, "eColorSpaceSelected", space.selected_space);
    for (const SPrimaryFields& p : kPrimaries) {
        AddSubNodeElement(doc, e, p.space, space.*p.code);
        AddSubNodeElement(doc, e, p.achievableX, space.*p.x);
        AddSubNodeElement(doc, e, p.achievableY, space.*p.y);
        AddSubNodeElement(doc, e, p.customX, space.*p.cx);
        AddSubNodeElement(doc, e, p.customY, space.*p.cy);
    }
    AddSubNodeElement(doc, e, "fullColor", space.full_color);
}

// The carried values read as 0 when missing (all of them without the
// element); the others keep the record's defaults.
void readColorSpace(const XMLElement* parent, SCabinetColorSpace& space)
{
    const XMLElement* e = parent->FirstChildElement("ColorSpace");
    space.selected_space = GetElementNodeDataInt(e, "eColorSpaceSelected", 0);
    for (const SPrimaryFields& p : kPrimaries) {
        space.*p.code = GetElementNodeDataInt(e, p.space, 0);
        space.*p.x = GetElementNodeDataDouble(e, p.achievableX, 0.0);
        space.*p.y = GetElementNodeDataDouble(e, p.achievableY, 0.0);
        space.*p.cx = GetElementNodeDataDouble(e, p.customX, 0.0);
        space.*p.cy = GetElementNodeDataDouble(e, p.customY, 0.0);
    }
    space.full_color = GetElementNodeDataDouble(e, "fullColor", 0.0);
}

void writeParam(XMLDocument* doc, XMLElement* parent, const SCabinetParam& p)
{
    XMLElement* e = AddSubNodeElement(doc, parent, "CabinetParam");
    AddSubNodeElement(doc, e, "paramID", p.param_id);
    AddSubNodeElement(doc, e, "packID", p.pack_id.ToString());
    AddSubNodeElement(doc, e, "companyName", p.company_name);
    AddSubNodeElement(doc, e, "paramName", p.param_name);
    AddSubNodeElement(doc, e, "status", p.status);
    AddSubNodeElement(doc, e, "version", p.version);
    AddSubNodeElement(doc, e, "width", p.width);
    AddSubNodeElement(doc, e, "height", p.height);
    AddSubNodeElement(doc, e, "moduleHorCount", p.module_cols);
    AddSubNodeElement(doc, e, "moduleVerCount", p.module_rows);
    AddSubNodeElement(doc, e, "maxFrequence", p.max_frame_rate);
    AddSubNodeElement(doc, e, "maxLuminance", p.max_luminance);
    AddSubNodeElement(doc, e, "powerCount", p.power_count);
    AddSubNodeElement(doc, e, "chipType", p.chip_type);
    AddSubNodeElement(doc, e, "calibrationSource", p.calibration_source);
    AddSubNodeElement(doc, e, "bSupportVirtualPixels", p.support_virtual_pixel);
    AddSubNodeElement(doc, e, "bSupportTempDrift", p.support_temperature_drift);
    AddSubNodeElement(doc, e, "bSupportShutterLock", p.support_shutter_lock);
    AddSubNodeElement(doc, e, "iSupportGamma", p.gamma_support);
    AddSubNodeElement(doc, e, "bSupportGrayScale", p.support_grayscale_optimize);
    AddSubNodeElement(doc, e, "bFirstUse", p.first_use);
    AddSubNodeElement(doc, e, "physicalWidth", p.physical_width);
    AddSubNodeElement(doc, e, "physicalHeight", p.physical_height);
    AddSubNodeElement(doc, e, "DecodeIC", p.decode_ic);
    AddSubNodeElement(doc, e, "ScanMode", p.scan_mode);
    AddSubNodeElement(doc, e, "SplitMode", p.split_mode);
    AddSubNodeElement(doc, e, "SplitStyle", p.split_style);
    AddSubNodeElement(doc, e, "RefreshRate", p.refresh_rate);
    AddSubNodeElement(doc, e, "GrayLevel", p.gray_level);
    AddSubNodeElement(doc, e, "DCLK", p.dclk);
    AddSubNodeElement(doc, e, "BrighetnessEfficiency", p.brightness_efficiency);
    AddSubNodeElement(doc, e, "Capability", p.capability);
    AddSubNodeElement(doc, e, "ImageName", p.image_name);
    writeColorSpace(doc, e, p.color_space);
}

SCabinetParam readParam(const XMLElement* e)
{
    SCabinetParam p;
    p.param_id = GetElementNodeDataUnsigned(e, "paramID", 0);
    p.pack_id = readId(e, "packID");
    p.company_name = GetElementNodeDataString(e, "companyName", "");
    p.param_name = GetElementNodeDataString(e, "paramName", "");
    p.status = GetElementNodeDataString(e, "status", "");
    p.version = GetElementNodeDataString(e, "version", "");
    p.width = GetElementNodeDataInt(e, "width", 0);
    p.height = GetElementNodeDataInt(e, "height", 0);
    p.module_cols = GetElementNodeDataInt(e, "moduleHorCount", 0);
    p.module_rows = GetElementNodeDataInt(e, "moduleVerCount", 0);
    p.max_frame_rate = GetElementNodeDataDouble(e, "maxFrequence", 0.0);
    p.max_luminance = GetElementNodeDataInt(e, "maxLuminance", 0);
    p.power_count = GetElementNodeDataInt(e, "powerCount", 0);
    p.chip_type = GetElementNodeDataInt(e, "chipType", 0);
    p.calibration_source = GetElementNodeDataInt(e, "calibrationSource", 0);
    p.support_virtual_pixel = GetElementNodeDataBool(e, "bSupportVirtualPixels", false);
    p.support_temperature_drift = GetElementNodeDataBool(e, "bSupportTempDrift", false);
    p.support_shutter_lock = GetElementNodeDataBool(e, "bSupportShutterLock", true);
    p.gamma_support = GetElementNodeDataInt(e, "iSupportGamma", 0);
    p.support_grayscale_optimize = GetElementNodeDataBool(e, "bSupportGrayScale", true);
    p.first_use = GetElementNodeDataBool(e, "bFirstUse", true);
    p.physical_width = GetElementNodeDataInt(e, "physicalWidth", 500);
    p.physical_height = GetElementNodeDataInt(e, "physicalHeight", 500);
    p.decode_ic = GetElementNodeDataString(e, "DecodeIC", "");
    p.scan_mode = GetElementNodeDataInt(e, "ScanMode", -1);
    p.split_mode = GetElementNodeDataInt(e, "SplitMode", -1);
    p.split_style = GetElementNodeDataInt(e, "SplitStyle", -1);
    p.refresh_rate = GetElementNodeDataInt(e, "RefreshRate", 0);
    p.gray_level = GetElementNodeDataInt(e, "GrayLevel", -1);
    p.dclk = GetElementNodeDataDouble(e, "DCLK", -1.0);
    p.brightness_efficiency = GetElementNodeDataDouble(e, "BrighetnessEfficiency", -1.0);
    p.capability = GetElementNodeDataString(e, "Capability", "");
    p.image_name = GetElementNodeDataString(e, "ImageName", "");
    readColorSpace(e, p.color_space);
    return p;
}

void writeCabinet(XMLDocument* doc, XMLElement* parent, const SCabinetInfo& c)
{
    XMLElement* e = AddSubNodeElement(doc, parent, "CabinetInfo");
    AddSubNodeElement(doc, e, "id", c.id.ToString());
    AddSubNodeElement(doc, e, "PortIndex", c.iPortIndex);
    AddSubNodeElement(doc, e, "ZOrder", c.iZOrder);
    AddSubNodeElement(doc, e, "BelongLayer", c.layerId.ToString());
    AddSubNodeElement(doc, e, "BelongGroup", c.groupId.ToString());
    AddSubNodeElement(doc, e, "ParamType", c.uParamType);
    AddSubNodeElement(doc, e, "PositonX", c.position.x);
    AddSubNodeElement(doc, e, "PositonY", c.position.y);
    AddSubNodeElement(doc, e, "Width", c.size.width);
    AddSubNodeElement(doc, e, "Height", c.size.height);
    AddSubNodeElement(doc, e, "LockOnOff", c.bLock);
    AddSubNodeElement(doc, e, "LayoutIndex", c.iStringIndex);
    writeGains(doc, e, c.overrideGain);
}

// Every field the member does not carry is cleared.
SCabinetInfo readCabinet(const XMLElement* e, const SUUID& id, int32_t port)
{
    SCabinetInfo c;
    c.id = id;
    c.iPortIndex = port;
    c.iZOrder = GetElementNodeDataInt(e, "ZOrder", 0);
    c.layerId = readId(e, "BelongLayer");
    c.groupId = readId(e, "BelongGroup");
    c.uParamType = GetElementNodeDataUnsigned(e, "ParamType", 0);
    c.position.x = GetElementNodeDataInt(e, "PositonX", 0);
    c.position.y = GetElementNodeDataInt(e, "PositonY", 0);
    c.size.width = GetElementNodeDataInt(e, "Width", 0);
    c.size.height = GetElementNodeDataInt(e, "Height", 0);
    c.bLock = GetElementNodeDataBool(e, "LockOnOff", false);
    c.iStringIndex = GetElementNodeDataInt(e, "LayoutIndex", 0);
    c.bSelect = false;
    c.overrideGain = ReadOverrideGainElements(e);
    return c;
}

// The children of that name below the document's first top-level element
// of blockName, in document order.
template <typename Fn>
void forEachEntry(const XMLDocument& doc, const char* blockName, const char* entryName, Fn&& fn)
{
    const XMLElement* block = doc.FirstChildElement(blockName);
    if (block == nullptr)
        return;
    for (const XMLElement* e = block->FirstChildElement(entryName); e != nullptr; e = e->NextSiblingElement(entryName))
        fn(e);
}

}  // namespace

bool CDeviceBase::WriteCabinetLayout(std::string path)
{
    return SaveMemberBytes(path, CabinetLayoutText());
}

std::string CDeviceBase::CabinetLayoutText()
{
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.InsertEndChild(doc.NewDeclaration());
    XMLElement* layers = InsertElement(&doc, "Layer");
    XMLElement* groups = InsertElement(&doc, "Group");
    XMLElement* params = InsertElement(&doc, "CabinetParam");
    XMLElement* cabinets = InsertElement(&doc, "Cabinet");

    const int layerCount = m_pCabinetLayout->GetLayerCount();
    for (int i = 0; i < layerCount; ++i) {
        const SUUID id = m_pCabinetLayout->GetLayerID(i);
        XMLElement* e = AddSubNodeElement(&doc, layers, "LayerInfo");
        AddSubNodeElement(&doc, e, "id", id.ToString());
        AddSubNodeElement(&doc, e, "name", m_pCabinetLayout->GetLayerName(id));
        AddSubNodeElement(&doc, e, "zOrder", m_pCabinetLayout->GetLayerZOrder(id));
        AddSubNodeElement(&doc, e, "bShow", m_pCabinetLayout->GetLayerShowOnOff(id));
    }

    const int groupCount = m_pCabinetLayout->GetGroupCount();
    for (int i = 0; i < groupCount; ++i) {
        const SUUID id = m_pCabinetLayout->GetGroupID(i);
        XMLElement* e = AddSubNodeElement(&doc, groups, "GroupInfo");
        AddSubNodeElement(&doc, e, "id", id.ToString());
        AddSubNodeElement(&doc, e, "name", m_pCabinetLayout->GetGroupName(id));
        const SColor color = m_pCabinetLayout->GetGroupColor(id);
        AddSubNodeElement(&doc, e, "groupColorR", color.red);
        AddSubNodeElement(&doc, e, "groupColorG", color.green);
        AddSubNodeElement(&doc, e, "groupColorB", color.blue);
        AddSubNodeElement(&doc, e, "LockOnOff", m_pCabinetLayout->GetGroupLockOnOff(id));
        const SPoint position = m_pCabinetLayout->GetGroupPositon(id);
        AddSubNodeElement(&doc, e, "PositonX", position.x);
        AddSubNodeElement(&doc, e, "PositonY", position.y);
        const SOverrideColor overrideColor = m_pCabinetLayout->GetGroupOverrideColor(id);
        AddSubNodeElement(&doc, e, "ColorBEnable", overrideColor.bEnable);
        AddSubNodeElement(&doc, e, "iBrightness", overrideColor.iBrightness);
        AddSubNodeElement(&doc, e, "bOverdriveEnable", overrideColor.bOverdriveEnable);
        AddSubNodeElement(&doc, e, "iColorTemperature", overrideColor.iColorTemperature);
        AddSubNodeElement(&doc, e, "dGamma", overrideColor.dGamma);
        AddSubNodeElement(&doc, e, "bPEMRA_Bit", overrideColor.bPEMRA_Bit);
        AddSubNodeElement(&doc, e, "bGrayscaleRefinement", overrideColor.bGrayscaleRefinement);
        writeGains(&doc, e, m_pCabinetLayout->GetGroupOverrideGain(id));
    }

    std::vector<SCabinetParam> used;
    m_pCabinetLayout->GetUsedParamInfo(used);
    for (const SCabinetParam& p : used) {
        if (!p.pack_id.isEmpty())
            writeParam(&doc, params, p);
    }

    std::vector<SCabinetInfo> all;
    m_pCabinetLayout->GetAllCabinetInfo(all);
    for (const SCabinetInfo& c : all)
        writeCabinet(&doc, cabinets, c);

    return MemberDocumentText(doc);
}

bool CDeviceBase::ReadCabinetLayout(std::string path, bool removeAfterRead)
{
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!LoadMemberDocument(doc, path))
        return false;

    m_pCabinetLayout->DeleteAllLayers();
    forEachEntry(doc, "Layer", "LayerInfo", [&](const XMLElement* e) {
        SCanvasLayerInfo layer;
        layer.id = readId(e, "id");
        layer.name = GetElementNodeDataString(e, "name", "");
        layer.iZOrder = GetElementNodeDataInt(e, "zOrder", 0);
        layer.bShow = GetElementNodeDataBool(e, "bShow", false);
        if (!layer.id.isEmpty() && !layer.name.empty())
            m_pCabinetLayout->AddNewLayer(layer);
    });

    m_pCabinetLayout->DeleteAllGroup();
    forEachEntry(doc, "Group", "GroupInfo", [&](const XMLElement* e) {
        SGroupInfo group;
        group.id = readId(e, "id");
        group.name = GetElementNodeDataString(e, "name", "");
        group.color.red = GetElementNodeDataInt(e, "groupColorR", 0);
        group.color.green = GetElementNodeDataInt(e, "groupColorG", 0);
        group.color.blue = GetElementNodeDataInt(e, "groupColorB", 0);
        group.bLock = GetElementNodeDataBool(e, "LockOnOff", false);
        group.position.x = GetElementNodeDataInt(e, "PositonX", 0);
        group.position.y = GetElementNodeDataInt(e, "PositonY", 0);
        group.overrideColor.bEnable = GetElementNodeDataBool(e, "ColorBEnable", false);
        group.overrideColor.iBrightness = GetElementNodeDataInt(e, "iBrightness", 0);
        group.overrideColor.bOverdriveEnable = GetElementNodeDataBool(e, "bOverdriveEnable", false);
        group.overrideColor.iColorTemperature = GetElementNodeDataInt(e, "iColorTemperature", 0);
        group.overrideColor.dGamma = GetElementNodeDataDouble(e, "dGamma", 0.0);
        group.overrideColor.bPEMRA_Bit = GetElementNodeDataBool(e, "bPEMRA_Bit", false);
        group.overrideColor.bGrayscaleRefinement = GetElementNodeDataBool(e, "bGrayscaleRefinement", false);
        group.overrideGain = ReadOverrideGainElements(e);
        m_pCabinetLayout->AddNewGroup(group);
    });

    m_pCabinetLayout->DeleteAllUsedParams();
    forEachEntry(doc, "CabinetParam", "CabinetParam",
                 [&](const XMLElement* e) { m_pCabinetLayout->AddNullUsedParam(readParam(e)); });

    m_pCabinetLayout->DeleteAllCabinet(true);
    forEachEntry(doc, "Cabinet", "CabinetInfo", [&](const XMLElement* e) {
        const SUUID id = readId(e, "id");
        const int32_t port = GetElementNodeDataInt(e, "PortIndex", 0);
        // Only cabinets on one of the processor's own ports, not a backup port.
        if (port < 0)
            return;
        const SOutputMask mask = m_pOutputPort->GetOutputPortMask(port);
        if (mask.global_port_index != port || m_pOutputPort->GetNetworkPortBackup(mask))
            return;
        m_pCabinetLayout->AddNewCabinet(readCabinet(e, id, port));
    });

    if (removeAfterRead) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return true;
}
