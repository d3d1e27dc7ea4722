#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>

#include "hardware/VsyncInfo.h"

#pragma pack(push, 1)
// Network setting of the device (32 bytes, kept as the host command carries it).
struct tagSNetworkSetting {
    uint8_t dhcp = 0;           // 0: static address
    uint8_t ip[4] = {};         // first octet first
    uint8_t mask[4] = {};
    uint8_t gateway[4] = {};
    uint16_t tcpPort = 0;       // port of the host TCP server
    uint8_t further[17] = {};   // stored unchanged

    bool operator==(const tagSNetworkSetting& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(tagSNetworkSetting) == 32, "tagSNetworkSetting is 32 bytes");

// Current vsync source as the back board reports it; stored unchanged.
struct tagSVsyncInfoCurVsyncSource {
    uint8_t data[11] = {};
};

struct tagSVsyncInfoGenlockInfo {
    uint8_t present = 0;
    float frameRate = 0.0f;
};

// Synchronisation block of the device.
struct tagSVsyncInfo {
    uint8_t mode = 2;
    float frameInterval = 6000.0f;
    tagSVsyncInfoVsyncSource source;
    tagSVsyncInfoCurVsyncSource curSource;
    tagSVsyncInfoGenlockInfo genlock;
    uint32_t phase = 0;
    float outputFrameInterval = 0.0f;
};
#pragma pack(pop)

// Name of the device: 64 bytes of text padded with zero bytes.
struct tagSDeviceName {
    uint8_t name[64] = {};

    bool operator==(const tagSDeviceName& other) const = default;
};

// Scale of a frame interval: way 1 is times 100, way 2 times 1000.
enum tagECalWay : int {
    ECalWay_None = 0,
    ECalWay_100 = 1,
    ECalWay_1000 = 2,
};

// Device-wide data of the hardware model.
class CBasicData {
public:
    // Device name "Processor"; the other fields take their defaults.
    CBasicData();

    tagSNetworkSetting GetDeviceNetWork() const;
    // 1 when the setting differed from the stored one, 0 when equal.
    int SetDeviceNetwork(const tagSNetworkSetting& setting);
    tagSDeviceName GetDeviceName() const;
    void SetDeviceName(const tagSDeviceName& name);

    // Bit 0 layout enable; high byte the output bit-width code (0, 1, 2 for 8, 10, 12 bits).
    uint16_t GetVpMiscellaneous() const;
    int EnableLayout(uint8_t enable);
    int SetOutputBitWidth(uint8_t code);

    // 40 bits: the low word, then the high byte at bits 32 to 39.
    uint64_t GetVpSupportFlag() const;
    // Bit 31 takes bit 0 of zeroDelay, bit 32 bit 0 of lowDelay.
    void Set0DelayAndLowDealyFlag(uint8_t zeroDelay, uint8_t lowDelay);
    uint16_t GetVpBasicRealTimeChangeFlag() const;
    // Bit 11 of the real-time change flags.
    void SetObtainFrontInfo(uint8_t obtain);

    tagSVsyncInfo GetVsyncInfo() const;
    int SetVsync(uint8_t mode);
    int SetVsyncSource(const tagSVsyncInfoVsyncSource& source);
    // Stores value/100 (way 1), value/1000 (way 2) or the value; always 1.
    int SetFrameInterval(double value, tagECalWay way);
    // The stored interval times 100 (way 1), times 1000 (way 2) or unscaled.
    int64_t GetVsyncSrcFrameInterval(tagECalWay way) const;
    void SetCurVsyncSource(tagSVsyncInfoCurVsyncSource source);

private:
    mutable std::mutex m_mutex;
    tagSNetworkSetting m_network;
    tagSDeviceName m_deviceName;
    uint16_t m_vpMiscellaneous = 0x0001;
    uint32_t m_vpSupportLow = 0x085F5FA5;
    uint8_t m_vpSupportHigh = 0;
    uint16_t m_vpBasicRealTimeChange = 0x0010;
    tagSVsyncInfo m_vsync;
};
