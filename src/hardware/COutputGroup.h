#pragma once

#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "hardware/HardwareRecords.h"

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

    // Brightness in the low half, maximum brightness in the high half.
    uint32_t GetOGBright() const;
    int SetOGBright(uint16_t bright);
    int SetOGMaxBright(uint16_t bright);
    uint16_t GetOGBrightNits() const;
    int SetOGBrightNits(uint16_t nits);
    tagSOGColorTemperature GetOGColorTemperature() const;
    void SetOGColorTemperatureInfo(const tagSOGColorTemperature& info);
    tagSOGColorAdjust GetOGColorAdjust() const;
    void SetOGColorAdjustInfo(const tagSOGColorAdjust& info);
    // HDR mode in the low byte, dynamic calibration in the high byte.
    uint16_t GetOGHdr() const;
    int SetOGHDRMode(uint8_t mode);
    int SetOGHDRDynamicCali(uint8_t cali);

    tagSOGRealTimeParam GetOGRealTimeParam() const;
    int EnableScreen(uint8_t enable);
    int FreezeScreen(uint8_t freeze);
    int SetTestMode(uint8_t mode, uint8_t measuringColorSpace);
    int SetTestModeRGB(uint16_t r, uint16_t g, uint16_t b);

    tagSPresetSceneCnt GetPresetSceneCnt() const;
    // op 0 list/validate, 1 remove (0xFFFF empties), 2 mark valid, other mark invalid.
    void SetPresetSceneCnt(uint16_t id, uint8_t op);

private:
    void resetRecordsLocked();

    mutable std::shared_mutex m_lock;
    tagSOutputGroupParam m_param;
    uint32_t m_initCount = 0;
    uint16_t m_bright = 10000;
    uint16_t m_maxBright = 0;
    uint16_t m_brightNits = 4000;
    tagSOGColorTemperature m_colorTemperature;
    tagSOGColorAdjust m_colorAdjust;
    tagSOGHdr m_hdr;
    tagSOGRealTimeParam m_realTime;
    tagSPresetSceneCnt m_presetScenes;
};
