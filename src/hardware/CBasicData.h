#pragma once

#include <cstdint>
#include <mutex>

// Network setting of the device.
struct tagSNetworkSetting {
    uint8_t dhcp = 0;           // 0: static address
    uint8_t ip[4] = {};         // first octet first
    uint8_t mask[4] = {};
    uint8_t gateway[4] = {};
    uint16_t tcpPort = 0;       // port of the host TCP server

    bool operator==(const tagSNetworkSetting& other) const = default;
};

// Name of the device: 64 bytes of text padded with zero bytes.
struct tagSDeviceName {
    uint8_t name[64] = {};

    bool operator==(const tagSDeviceName& other) const = default;
};

// Device-wide data of the hardware model.
class CBasicData {
public:
    tagSNetworkSetting GetDeviceNetWork() const;
    // 1 when the setting differed from the stored one, 0 when equal.
    int SetDeviceNetwork(const tagSNetworkSetting& setting);
    tagSDeviceName GetDeviceName() const;
    void SetDeviceName(const tagSDeviceName& name);

private:
    mutable std::mutex m_mutex;
    tagSNetworkSetting m_network;
    tagSDeviceName m_deviceName;
};
