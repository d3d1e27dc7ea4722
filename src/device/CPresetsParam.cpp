#include "device/CPresetsParam.h"

CPresetsParam::CPresetsParam() : m_lock("") {}

static bool ValidSlot(int slot) { return static_cast<unsigned>(slot) < static_cast<unsigned>(CPresetsParam::kPresetCount); }

int CPresetsParam::GetPresetCount() { return kPresetCount; }

bool CPresetsParam::GetPresetValid(int slot)
{
    if (!ValidSlot(slot))
        return false;
    CReadLocker lock(&m_lock);
    return m_slots[slot].bValid;
}

bool CPresetsParam::SetPresetName(int slot, const std::string& name)
{
    if (!ValidSlot(slot))
        return false;
    CWriteLocker lock(&m_lock);
    if (m_slots[slot].sName == name)
        return false;
    m_slots[slot].sName = name;
    return true;
}

bool CPresetsParam::CancelPreset(int slot)
{
    if (!ValidSlot(slot))
        return false;
    CWriteLocker lock(&m_lock);
    m_slots[slot] = SPresetConfig();
    return true;
}

bool CPresetsParam::SetPresetConfig(int slot, SPresetConfig config)
{
    if (!ValidSlot(slot))
        return false;
    // The length never claims more bytes than the snapshot holds.
    if (!config.data)
        config.length = 0;
    else if (config.length > config.data->size())
        config.length = config.data->size();
    CWriteLocker lock(&m_lock);
    SPresetConfig& s = m_slots[slot];
    // Compared before anything is dropped: a call that changes nothing
    // keeps the slot's snapshot.
    if (s.bValid == config.bValid && s.bColorMask == config.bColorMask && s.bPositionMask == config.bPositionMask &&
        s.bVideoMask == config.bVideoMask && s.bDynamicColorMask == config.bDynamicColorMask &&
        config.length == 0 && s.sName == config.sName)
        return false;
    s = std::move(config);
    return true;
}

SPresetConfig CPresetsParam::GetPresetConfig(int slot)
{
    if (!ValidSlot(slot))
        return SPresetConfig();
    CReadLocker lock(&m_lock);
    return m_slots[slot];
}

void CPresetsParam::SetDefault()
{
    CWriteLocker lock(&m_lock);
    for (auto& s : m_slots)
        s = SPresetConfig();
}

void CPresetsParam::Release()
{
    CWriteLocker lock(&m_lock);
    for (auto& s : m_slots) {
        s.data.reset();
        s.length = 0;
    }
}
