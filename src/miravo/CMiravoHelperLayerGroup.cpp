// Canvas layers and cabinet groups of the current project's wall layout.
// They change the device model only and fail only for a new id past the
// store's limit.
#include <string>

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "device/CabinetLayoutRecords.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CmiravoOptLog.h"

namespace {
// The second brightness of a group's override colour, never sent.
constexpr int32_t kOverrideFixedValue = 4000;
}  // namespace

bool CMiravoHelper::AddNewLayer(const std::string& layerId, const std::string& name, int zorder, bool show)
{
    m_optLog->operation(m_className, "AddNewLayer");
    SCanvasLayerInfo layer;
    layer.id = SUUID(layerId);
    if (!RoomForKey("CMiravoHelper/AddNewLayer canvas layers", m_pDeviceBase->HoldsLayer(layer.id),
                    static_cast<size_t>(m_pDeviceBase->GetLayerCount()), m_storeLimits.canvasLayers)) {
        return false;
    }
    layer.name = name;
    layer.iZOrder = zorder;
    layer.bShow = show;
    m_pDeviceBase->AddNewLayer(layer);
    return true;
}

bool CMiravoHelper::DeleteLayer(const std::string& layerId)
{
    m_optLog->operation(m_className, "DeleteLayer");
    m_pDeviceBase->DeleteLayer(SUUID(layerId));
    return true;
}

bool CMiravoHelper::SetLayerName(const std::string& layerId, const std::string& name)
{
    m_optLog->operation(m_className, "SetLayerName");
    m_pDeviceBase->SetLayerName(SUUID(layerId), name);
    return true;
}

bool CMiravoHelper::SetLayerZOrder(const std::string& layerId, int zorder)
{
    m_optLog->operation(m_className, "SetLayerZOrder");
    m_pDeviceBase->SetLayerZOrder(SUUID(layerId), zorder);
    return true;
}

bool CMiravoHelper::SetLayersShow(const std::string& layerId, bool show)
{
    m_optLog->operation(m_className, "SetLayersShow");
    m_pDeviceBase->SetLayerShowOnOff(SUUID(layerId), show);
    return true;
}

bool CMiravoHelper::AddNewGroup(const std::string& groupId, const std::string& name, int red, int green, int blue,
                                int x, int y)
{
    m_optLog->operation(m_className, "AddNewGroup");
    spdlog::info("AddNewGroup1 = {}", groupId);
    spdlog::info("AddNewGroup2 = {}", groupId);
    SGroupInfo group;
    group.id = SUUID(groupId);
    if (!RoomForKey("CMiravoHelper/AddNewGroup groups", m_pDeviceBase->HoldsGroup(group.id),
                    static_cast<size_t>(m_pDeviceBase->GetGroupCount()), m_storeLimits.groups)) {
        return false;
    }
    group.name = name;
    group.color = SColor{red, green, blue, 255};
    group.position = SPoint{x, y};
    m_pDeviceBase->AddNewGroup(group);
    return true;
}

bool CMiravoHelper::DeleteGroup(const std::string& groupId)
{
    m_optLog->operation(m_className, "DeleteGroup");
    m_pDeviceBase->DeleteGroup(SUUID(groupId));
    return true;
}

bool CMiravoHelper::SetGroupName(const std::string& groupId, const std::string& name)
{
    m_optLog->operation(m_className, "SetGroupName");
    m_pDeviceBase->SetGroupName(SUUID(groupId), name);
    return true;
}

bool CMiravoHelper::SetGroupColor(const std::string& groupId, int red, int green, int blue, int alpha)
{
    m_optLog->operation(m_className, "SetGroupColor");
    m_pDeviceBase->SetGroupColor(SUUID(groupId), SColor{red, green, blue, alpha});
    return true;
}

bool CMiravoHelper::SetGroupLock(const std::string& groupId, bool locked)
{
    m_optLog->operation(m_className, "SetGroupLock");
    m_pDeviceBase->SetGroupLockOnOff(SUUID(groupId), locked);
    return true;
}

bool CMiravoHelper::SetGroupPositon(const std::string& groupId, int x, int y)
{
    m_optLog->operation(m_className, "SetGroupPositon");
    m_pDeviceBase->SetGroupPositon(SUUID(groupId), SPoint{x, y});
    return true;
}

bool CMiravoHelper::SetGroupOverrideColor(const std::string& groupId, bool enable, int brightness, bool overdrive,
                                          int colorTemperature, int gamma, bool pemraBit, bool grayscaleRefinement)
{
    m_optLog->operation(m_className, "SetGroupOverrideColor");
    SOverrideColor color;
    color.bEnable = enable;
    color.iExtra = kOverrideFixedValue;
    color.iBrightness = brightness;
    color.bOverdriveEnable = overdrive;
    color.iColorTemperature = colorTemperature;
    color.dGamma = static_cast<double>(static_cast<float>(gamma) / 100.0f);
    color.bPEMRA_Bit = pemraBit;
    color.bGrayscaleRefinement = grayscaleRefinement;
    m_pDeviceBase->SetGroupOverrideColor(SUUID(groupId), color);
    return true;
}

bool CMiravoHelper::SetGroupOverrideGain(const std::string& groupId, bool enable, int intensity, int red, int green,
                                         int blue)
{
    m_optLog->operation(m_className, "SetGroupOverrideGain");
    m_pDeviceBase->SetGroupOverrideGain(SUUID(groupId), overrideGainOf(enable, intensity, red, green, blue));
    return true;
}
