#include "hardware/CBasicData.h"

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
