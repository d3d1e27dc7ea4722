#include "hardware/COutputGroup.h"

int COutputGroup::ModifyPresetSceneHotplug(uint16_t id)
{
    CWriteLocker lock(&m_presetLock);
    auto found = m_presetScenes.find(id);
    if (found == m_presetScenes.end()) {
        return 0;
    }
    return found->second.ModifyPresetSceneHotplug(*this);
}
