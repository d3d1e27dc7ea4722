// Preset configurations of the device object.

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CPresetsParam.h"

namespace {
const char* const kName = "CDeviceBase";
}  // namespace

bool CDeviceBase::SetPresetConfig(int index, SPresetConfig config)
{
    if (index < 0 || index >= CPresetsParam::kPresetCount) {
        spdlog::error("{}/{}: preset index {} out of range", kName, "SetPresetConfig", index);
        return false;
    }
    // The settings snapshot is not built yet: the slot keeps the masks and
    // the name without snapshot bytes.
    config.data.reset();
    config.length = 0;
    return MarkIfChanged(m_pPresetsParam->SetPresetConfig(index, config));
}

int CDeviceBase::LoadPresetConfig(int index)
{
    if (!m_pPresetsParam->GetPresetValid(index))
        return 0;
    spdlog::error("{}/{}: applying preset snapshots is not supported, preset {} not applied", kName,
                  "LoadPresetConfig", index);
    return 0;
}
