#include "hardware/COutputGroup.h"

#include <algorithm>
#include <cstring>
#include <mutex>

void COutputGroup::outputGroupDataInit(const uint8_t& index)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_param = tagSOutputGroupParam{};
    m_param.index = index;
    resetRecordsLocked();
    ++m_initCount;
}

void COutputGroup::resetRecordsLocked()
{
    m_bright = 10000;
    m_maxBright = 0;
    m_brightNits = 4000;
    m_colorTemperature = tagSOGColorTemperature{};
    m_colorAdjust = tagSOGColorAdjust{};
    m_hdr = tagSOGHdr{};
    m_realTime = tagSOGRealTimeParam{};
    m_presetScenes = tagSPresetSceneCnt{};
}

tagSOutputGroupParam COutputGroup::GetParam() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_param;
}

void COutputGroup::SetParam(const tagSOutputGroupParam& param)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_param = param;
}

uint32_t COutputGroup::initCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_initCount;
}

namespace {
// Stores the value when it differs; 1 when it did.
template <typename T>
int storeIfChanged(T& field, T value)
{
    if (field == value) {
        return 0;
    }
    field = value;
    return 1;
}

// The same for a packed record, compared byte for byte: its multi-byte fields
// may be unaligned, so they are changed on a copy, never bound by reference.
template <typename T>
int replaceIfChanged(T& stored, const T& next)
{
    if (std::memcmp(&stored, &next, sizeof(T)) == 0) {
        return 0;
    }
    stored = next;
    return 1;
}
}  // namespace

uint32_t COutputGroup::GetOGBright() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return (static_cast<uint32_t>(m_maxBright) << 16) | m_bright;
}

int COutputGroup::SetOGBright(uint16_t bright)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return storeIfChanged(m_bright, bright);
}

int COutputGroup::SetOGMaxBright(uint16_t bright)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return storeIfChanged(m_maxBright, bright);
}

uint16_t COutputGroup::GetOGBrightNits() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_brightNits;
}

int COutputGroup::SetOGBrightNits(uint16_t nits)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return storeIfChanged(m_brightNits, nits);
}

tagSOGColorTemperature COutputGroup::GetOGColorTemperature() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_colorTemperature;
}

void COutputGroup::SetOGColorTemperatureInfo(const tagSOGColorTemperature& info)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_colorTemperature = info;
}

tagSOGColorAdjust COutputGroup::GetOGColorAdjust() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_colorAdjust;
}

void COutputGroup::SetOGColorAdjustInfo(const tagSOGColorAdjust& info)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_colorAdjust = info;
}

uint16_t COutputGroup::GetOGHdr() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return static_cast<uint16_t>(m_hdr.mode | (m_hdr.dynamicCali << 8));
}

int COutputGroup::SetOGHDRMode(uint8_t mode)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSOGHdr next = m_hdr;
    next.mode = mode;
    return replaceIfChanged(m_hdr, next);
}

int COutputGroup::SetOGHDRDynamicCali(uint8_t cali)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSOGHdr next = m_hdr;
    next.dynamicCali = cali;
    return replaceIfChanged(m_hdr, next);
}

tagSOGRealTimeParam COutputGroup::GetOGRealTimeParam() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_realTime;
}

int COutputGroup::EnableScreen(uint8_t enable)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSOGRealTimeParam next = m_realTime;
    next.screenEnable = enable;
    return replaceIfChanged(m_realTime, next);
}

int COutputGroup::FreezeScreen(uint8_t freeze)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSOGRealTimeParam next = m_realTime;
    next.freeze = freeze;
    return replaceIfChanged(m_realTime, next);
}

int COutputGroup::SetTestMode(uint8_t mode, uint8_t measuringColorSpace)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSOGRealTimeParam next = m_realTime;
    next.mode = mode;
    next.measuringColorSpace = measuringColorSpace;
    return replaceIfChanged(m_realTime, next);
}

int COutputGroup::SetTestModeRGB(uint16_t r, uint16_t g, uint16_t b)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSOGRealTimeParam next = m_realTime;
    next.r = r;
    next.g = g;
    next.b = b;
    return replaceIfChanged(m_realTime, next);
}

tagSPresetSceneCnt COutputGroup::GetPresetSceneCnt() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_presetScenes;
}

void COutputGroup::SetPresetSceneCnt(uint16_t id, uint8_t op)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    auto& list = m_presetScenes.list;
    auto entry = std::find_if(list.begin(), list.end(), [id](const tagSPresetSceneCntValid& e) { return e.id == id; });
    switch (op) {
    case 0:
        if (entry != list.end()) {
            entry->valid = 1;
        } else {
            list.push_back({id, 1});
        }
        break;
    case 1:
        if (id == 0xFFFF) {
            list.clear();
        } else if (entry != list.end()) {
            list.erase(entry);
        }
        break;
    case 2:
        if (entry != list.end()) {
            entry->valid = 1;
        }
        break;
    default:
        if (entry != list.end()) {
            entry->valid = 0;
        }
        break;
    }
}
