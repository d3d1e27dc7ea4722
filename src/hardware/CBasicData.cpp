#include "hardware/CBasicData.h"

CBasicData::CBasicData()
{
    static constexpr char kDefaultName[] = "Processor";
    std::memcpy(m_deviceName.name, kDefaultName, sizeof(kDefaultName) - 1);
}

tagSNetworkSetting CBasicData::GetDeviceNetWork() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_network;
}

int CBasicData::SetDeviceNetwork(const tagSNetworkSetting& setting)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_network == setting) {
        return 0;
    }
    m_network = setting;
    return 1;
}

tagSDeviceName CBasicData::GetDeviceName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceName;
}

void CBasicData::SetDeviceName(const tagSDeviceName& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = name;
}

uint16_t CBasicData::GetVpMiscellaneous() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vpMiscellaneous;
}

int CBasicData::EnableLayout(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((m_vpMiscellaneous & 0x0001) == (enable & 0x01)) {
        return 0;
    }
    m_vpMiscellaneous = static_cast<uint16_t>((m_vpMiscellaneous & ~0x0001) | (enable & 0x01));
    return 1;
}

int CBasicData::SetOutputBitWidth(uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((m_vpMiscellaneous >> 8) == code) {
        return 0;
    }
    m_vpMiscellaneous = static_cast<uint16_t>((m_vpMiscellaneous & 0x00FF) | (code << 8));
    return 1;
}

uint64_t CBasicData::GetVpSupportFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (static_cast<uint64_t>(m_vpSupportHigh) << 32) | m_vpSupportLow;
}

void CBasicData::Set0DelayAndLowDealyFlag(uint8_t zeroDelay, uint8_t lowDelay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vpSupportLow = (m_vpSupportLow & 0x7FFFFFFFu) | (static_cast<uint32_t>(zeroDelay & 0x01) << 31);
    m_vpSupportHigh = static_cast<uint8_t>((m_vpSupportHigh & 0xFE) | (lowDelay & 0x01));
}

uint16_t CBasicData::GetVpBasicRealTimeChangeFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vpBasicRealTimeChange;
}

void CBasicData::SetObtainFrontInfo(uint8_t obtain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vpBasicRealTimeChange = static_cast<uint16_t>((m_vpBasicRealTimeChange & ~(1u << 11)) | ((obtain & 0x01u) << 11));
}

tagSVsyncInfo CBasicData::GetVsyncInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vsync;
}

int CBasicData::SetVsync(uint8_t mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vsync.mode == mode) {
        return 0;
    }
    m_vsync.mode = mode;
    return 1;
}

int CBasicData::SetVsyncSource(const tagSVsyncInfoVsyncSource& source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vsync.source == source) {
        return 0;
    }
    m_vsync.source = source;
    return 1;
}

int CBasicData::SetFrameInterval(double value, tagECalWay way)
{
    float stored = static_cast<float>(value);
    if (way == ECalWay_1000) {
        stored = static_cast<float>(value / 1000.0);
    } else if (way == ECalWay_100) {
        stored = static_cast<float>(value / 100.0);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.frameInterval = stored;
    return 1;
}

int64_t CBasicData::GetVsyncSrcFrameInterval(tagECalWay way) const
{
    float interval = 0.0f;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        interval = m_vsync.frameInterval;
    }
    // Scaled in single precision, as stored: 59.94 gives 5994.
    if (way == ECalWay_1000) {
        interval *= 1000.0f;
    } else if (way == ECalWay_100) {
        interval *= 100.0f;
    }
    return static_cast<int64_t>(interval);
}

void CBasicData::SetCurVsyncSource(tagSVsyncInfoCurVsyncSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.curSource = source;
}

void CBasicData::SetGenlockInfo(tagSVsyncInfoGenlockInfo genlock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.genlock = genlock;
}

void CBasicData::SetOutputFrameInterval(float rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.outputFrameInterval = rate;
}

void CBasicData::setUDlSupport(tagUDlSupportFlag flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_udlSupport = flags;
}

uint32_t CBasicData::getUDlSupporttFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_udlSupport;
}

bool CBasicData::setMaxLayerCnt(uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ulbSupport.words[0] == count) {
        return false;
    }
    m_ulbSupport.words[0] = count;
    return true;
}

tagSULbSupportFlag CBasicData::getULbSupportFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ulbSupport;
}

int CBasicData::EnableNetportGroup(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_netportGroups.enable == enable) {
        return 0;
    }
    m_netportGroups.enable = enable;
    return 1;
}

namespace {
constexpr uint16_t kNetportGroups = 16;

// Visits the entries in order until one names a group above 15; 1 when the
// step changed any group.
template <typename Entry, typename Step>
int visitGroupEntries(uint16_t count, const Entry* entries, Step step)
{
    if (entries == nullptr || count < 1 || count > kNetportGroups) {
        return 0;
    }
    int changed = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (entries[i].groupIdx >= kNetportGroups) {
            break;
        }
        changed |= step(entries[i]);
    }
    return changed;
}
}  // namespace

int CBasicData::SetNetportGroupName(uint16_t count, const tagSNetportGroupBytes* entries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return visitGroupEntries(count, entries, [this](const tagSNetportGroupBytes& e) {
        uint8_t* stored = m_netportGroups.groups[e.groupIdx].name;
        if (std::memcmp(stored, e.bytes, sizeof(e.bytes)) == 0) {
            return 0;
        }
        std::memset(stored, 0, sizeof(e.bytes));
        const void* end = std::memchr(e.bytes, 0, sizeof(e.bytes));
        size_t length = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - e.bytes) : sizeof(e.bytes);
        std::memcpy(stored, e.bytes, length);
        return 1;
    });
}

int CBasicData::SetNetportGroupContent(uint16_t count, const tagSNetportGroupBytes* entries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return visitGroupEntries(count, entries, [this](const tagSNetportGroupBytes& e) {
        uint8_t* stored = m_netportGroups.groups[e.groupIdx].content;
        if (std::memcmp(stored, e.bytes, sizeof(e.bytes)) == 0) {
            return 0;
        }
        std::memcpy(stored, e.bytes, sizeof(e.bytes));
        return 1;
    });
}

int CBasicData::SetNetportGroupBright(uint16_t count, const tagSNetportGroupBright* entries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return visitGroupEntries(count, entries, [this](const tagSNetportGroupBright& e) {
        tagSNetportGroup& group = m_netportGroups.groups[e.groupIdx];
        const uint16_t bright = e.bright;
        if (group.bright == bright) {
            return 0;
        }
        group.bright = bright;
        return 1;
    });
}

void CBasicData::GetNetPortGroups(tagSNetportGroups& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_netportGroups;
}
