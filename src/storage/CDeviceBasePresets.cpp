// Preset slots of the device object: saving a snapshot of the masked
// settings and recalling it.

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CPresetsParam.h"
#include "storage/PresetSnapshot.h"
#include "storage/StorageLogNames.h"

namespace {
using storagelog::kDeviceBase;
}  // namespace

// Freezes the live settings into one block of bytes for a preset slot and later applies that block
// to the same set of objects. SetPresetConfig builds the bytes under the given config's masks and
// stores them with their length; LoadPresetConfig fetches them and returns 1 when they were
// applied, 0 for an unused slot or a failed apply.
bool CDeviceBase::SetPresetConfig(int index, SPresetConfig config)
{
    if (index < 0 || index >= CPresetsParam::kPresetCount) {
        spdlog::error("{}/{}: preset index {} out of range", kDeviceBase, "SetPresetConfig", index);
        return false;
    }
    const SPresetSnapshotObjects objects{m_pGlobalColor, m_pCabinetLayout, m_pColorReplace, m_pColorMagic,
                                         m_pColorCurves,  m_p3DLUT,         m_pInputSignal,  m_pDynaGamut};
    auto bytes = std::make_shared<const std::string>(BuildPresetSnapshot(objects, index, config));
    // The length must be read before the move below, which leaves bytes null.
    config.length = bytes->size();
    config.data = std::move(bytes);
    if (!m_pPresetsParam->SetPresetConfig(index, std::move(config)))
        return false;
    // Reached only once the slot is stored, so a refused preset does not mark the project as
    // modified.
    SetProjectModify(true);
    return true;
}

int CDeviceBase::LoadPresetConfig(int index)
{
    // The slot's snapshot is shared and never changed once stored.
    const SPresetConfig config = m_pPresetsParam->GetPresetConfig(index);
    if (!config.bValid || !config.data)
        return 0;
    const SPresetSnapshotObjects objects{m_pGlobalColor, m_pCabinetLayout, m_pColorReplace, m_pColorMagic,
                                         m_pColorCurves,  m_p3DLUT,         m_pInputSignal,  m_pDynaGamut};
    return ApplyPresetSnapshot(objects, config.data->data(), config.length) ? 1 : 0;
}
