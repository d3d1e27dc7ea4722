// Output-port colour and order, and the presets of the current project.
// Loading a preset sends the whole current project to the application.
#include <limits>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CPresetsParam.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/miravoToHost.h"

bool CMiravoHelper::SetNetworkPortColor(int port, int red, int green, int blue, int alpha)
{
    m_optLog->operation(m_className, "SetNetworkPortColor");
    // A port the device model does not know gives a mask that matches none.
    const SOutputMask mask = m_pDeviceBase->GetOutputPortMask(port);
    m_pDeviceBase->SetNetworkPortColor(mask, SColor{red, green, blue, alpha});
    return true;
}

bool CMiravoHelper::SetNetworkPortOrder(int port, bool enable)
{
    m_optLog->operation(m_className, "SetNetworkPortOrder");
    return m_miravoTrans->SetNetworkPortOrder(port, enable);
}

bool CMiravoHelper::CancelPreset(int index)
{
    m_optLog->operation(m_className, "CancelPreset");
    m_pDeviceBase->CancelPreset(index);
    return true;
}

bool CMiravoHelper::SetPresetName(int index, const std::string& name)
{
    m_optLog->operation(m_className, "SetPresetName");
    m_pDeviceBase->SetPresetName(index, name);
    return true;
}

bool CMiravoHelper::SetPresetConfig(int index, const std::string& name, bool colorMask, bool positionMask,
                                    bool videoMask, bool dynaColorMask)
{
    m_optLog->operation(m_className, "SetPresetConfig");
    SPresetConfig config;
    config.bValid = true;
    config.bColorMask = colorMask;
    config.bPositionMask = positionMask;
    config.bVideoMask = videoMask;
    config.bDynamicColorMask = dynaColorMask;
    config.sName = name;
    m_pDeviceBase->SetPresetConfig(index, std::move(config));
    return true;
}

bool CMiravoHelper::LoadPreset(int index)
{
    m_optLog->operation(m_className, "LoadPreset");
    m_pDeviceBase->LoadPresetConfig(index);
    std::vector<char> project;
    GetCurProjectData(project, SProjectContainInfo(), false);
    if (project.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        spdlog::warn("{}/{} project archive of {} bytes too long to send", m_className, "LoadPreset", project.size());
        return true;
    }
    if (!project.empty()) {
        pushToHost(miravoToHost::getPresetLoad(project.data(), static_cast<int>(project.size())));
    }
    return true;
}
