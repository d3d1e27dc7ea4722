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
