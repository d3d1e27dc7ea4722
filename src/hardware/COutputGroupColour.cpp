// Brightness gain, colour temperature, picture adjustment, precise colour
// management and dynamic colour temperature of an output group.

#include <mutex>

#include "hardware/COutputGroup.h"

namespace {
// Stores bit `bit` of the flags from bit 0 of `value`; 1 when it changed.
// The stored bit is compared with the whole value, so a value other than 0
// or 1 always counts as a change; bit 0 of the value is stored.
int storeFlagBit(uint8_t& flags, int bit, int value)
{
    const auto mask = static_cast<uint8_t>(1U << bit);
    if (((flags >> bit) & 0x01) == value) {
        return 0;
    }
    flags = static_cast<uint8_t>((flags & ~mask) | ((value & 0x01) << bit));
    return 1;
}
}  // namespace

uint16_t COutputGroup::GetOGMaxBright() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.maxBright;
}

int COutputGroup::EnableOGColorTemperature(int enable)
{
    return changeInfo([&](tagSOGInfo& info) { return storeFlagBit(info.colorTemperature.flags, 0, enable); });
}

int COutputGroup::SetOGBetterGray(uint8_t betterGray)
{
    return changeInfo([&](tagSOGInfo& info) { return storeFlagBit(info.colorTemperature.flags, 1, betterGray); });
}

int COutputGroup::SetOGColorTemperature(uint16_t temperature)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorTemperature.temperature, temperature); });
}

int COutputGroup::SetOGR(uint16_t r)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorTemperature.r, r); });
}

int COutputGroup::SetOGG(uint16_t g)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorTemperature.g, g); });
}

int COutputGroup::SetOGB(uint16_t b)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorTemperature.b, b); });
}

uint16_t COutputGroup::GetOGBrightGain() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.brightGain;
}

int COutputGroup::SetOGBrightGain(uint16_t gain)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.brightGain, gain); });
}

int COutputGroup::SetOGHue(int16_t hue)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorAdjust.hue, hue); });
}

int COutputGroup::SetOGSaturation(uint16_t saturation)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorAdjust.saturation, saturation); });
}

int COutputGroup::SetOGBrightCompensation(int16_t compensation)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.colorAdjust.brightCompensation, compensation); });
}

int COutputGroup::SetOGContrast(uint16_t contrast)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorAdjust.contrast, contrast); });
}

int COutputGroup::SetOGBlackLevel(uint16_t blackLevel)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.colorAdjust.blackLevel, blackLevel); });
}

tagSOGPreciseColorManagement COutputGroup::GetOGpreciseColorManagement() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.preciseColorManagement;
}

void COutputGroup::SetOGPreciseColorManagement(const tagSOGPreciseColorManagement& precise)
{
    changeInfo([&](tagSOGInfo& info) {
        info.preciseColorManagement = precise;
        return 0;
    });
}

int COutputGroup::EnableOGPreciseColorManagement(uint8_t enable)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.enable, enable); });
}

int COutputGroup::SetOGOutputColorSpace(uint8_t colorSpace)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.outputColorSpace, colorSpace); });
}

int COutputGroup::SetOGOutputColorSpaceRcvInfoFrame(uint8_t colorSpace)
{
    return changeInfo([&](tagSOGInfo& info) {
        return STORE_FIELD(info.preciseColorManagement.outputColorSpaceRcvInfoFrame, colorSpace);
    });
}

int COutputGroup::SetOGCustomOutputColorSpace(const tagSOGCustomOutputColorSpace& colorSpace)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.customOutputColorSpace, colorSpace); });
}

int COutputGroup::SetOGTargetColorSpace(uint8_t colorSpace)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.targetColorSpace, colorSpace); });
}

int COutputGroup::SetOGCustomTargetColorSpace(const tagSOGCustomOutputColorSpace& colorSpace)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.customTargetColorSpace, colorSpace); });
}

int COutputGroup::SetOGBeforeCaliScreenLxyMode(uint8_t mode)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.beforeCaliScreenLxyMode, mode); });
}

int COutputGroup::SetOGBeforeCaliScreenCustomLxy(const tagSOGBeforeCaliScreenCustomLxy& lxy)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.beforeCaliScreenCustomLxy, lxy); });
}

int COutputGroup::SetOGAfterCaliScreenLxyMode(uint8_t mode)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.afterCaliScreenLxyMode, mode); });
}

int COutputGroup::SetOGAfterCaliScreenColorSpace(uint8_t colorSpace)
{
    return changeInfo([&](tagSOGInfo& info) {
        return STORE_FIELD(info.preciseColorManagement.afterCaliScreenColorSpace, colorSpace);
    });
}

int COutputGroup::SetOGAfterCaliScreenColorSpaceBright(uint16_t bright)
{
    return changeInfo([&](tagSOGInfo& info) {
        return STORE_FIELD(info.preciseColorManagement.afterCaliScreenColorSpaceBright, bright);
    });
}

int COutputGroup::SetOGAfterCaliScreenCustomLxy(const tagSOGAfterCaliScreenCustomLxy& lxy)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.preciseColorManagement.afterCaliScreenCustomLxy, lxy); });
}

uint32_t COutputGroup::GetOGDynamicColorTemperatureSwitch() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.dynamicColorTemperatureSwitch;
}

int COutputGroup::SetOGDynamicColorTemperatureSwitch(uint8_t on)
{
    return changeInfo([&](tagSOGInfo& info) {
        return storeBytes(info.dynamicColorTemperatureSwitch, static_cast<uint32_t>(on));
    });
}
