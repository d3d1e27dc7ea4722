#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ReadWriteLock.h"

// One preset slot. The snapshot is shared and never changed once stored,
// so a copy handed out stays valid whatever happens to the slot.
struct SPresetConfig {
    bool bValid = false;
    bool bColorMask = false;
    bool bPositionMask = false;
    bool bVideoMask = false;
    bool bDynamicColorMask = false;
    std::shared_ptr<const std::string> data;
    uint64_t length = 0;
    std::string sName;
};

// The 128 preset slots of the current project.
class CPresetsParam {
public:
    static constexpr int kPresetCount = 128;

    CPresetsParam();

    int GetPresetCount();
    bool GetPresetValid(int slot);
    bool SetPresetName(int slot, const std::string& name);
    bool CancelPreset(int slot);
    bool SetPresetConfig(int slot, SPresetConfig config);
    SPresetConfig GetPresetConfig(int slot);
    void SetDefault();
    void Release();

private:
    CReadWriteLock m_lock;
    std::array<SPresetConfig, kPresetCount> m_slots;
};
