#pragma once

#include <cstdint>
#include <shared_mutex>
#include <vector>

// Settings of one output group that the service core touches.
struct tagSOutputGroupParam {
    uint8_t index = 0;
    // Loading preset scenes one after another.
    bool cyclicEnable = false;
    uint32_t cyclicIntervalMs = 0;
    std::vector<uint8_t> cyclicPresets;
    uint32_t cyclicCurrent = 0;

    bool operator==(const tagSOutputGroupParam& other) const = default;
};

class COutputGroup {
public:
    COutputGroup() = default;

    // Back to the factory defaults for the group of that index.
    void outputGroupDataInit(const uint8_t& index);
    tagSOutputGroupParam GetParam() const;
    void SetParam(const tagSOutputGroupParam& param);
    uint32_t initCount() const;

private:
    mutable std::shared_mutex m_lock;
    tagSOutputGroupParam m_param;
    uint32_t m_initCount = 0;
};
