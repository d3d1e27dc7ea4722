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
    uint8_t mode = 0;        // 0 none, 1 and 2 as the back board maps them
    uint16_t slot = 0;
    uint8_t boardType = 0;   // 255: no present input board in that slot
    uint8_t reserved = 0;
    uint8_t portType = 0;
    uint8_t portIdx = 0;
    float frequency = 0.0f;  // Hz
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
// Net-port groups: enable, then 16 groups of brightness, name and content
// (bit k of content byte b names device-wide output port 8 b + k).
struct tagSNetportGroup {
    uint16_t bright = 10000;
    uint8_t name[32] = {};
    uint8_t content[32] = {};
};
struct tagSNetportGroups {
    uint8_t enable = 0;
    tagSNetportGroup groups[16];
};
// One entry of the group name and content setters.
struct tagSNetportGroupBytes {
    uint16_t groupIdx = 0;
    uint8_t bytes[32] = {};
};
// One entry of the group brightness setter.
struct tagSNetportGroupBright {
    uint16_t groupIdx = 0;
    uint16_t bright = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagSVsyncInfoCurVsyncSource) == 11, "tagSVsyncInfoCurVsyncSource is 11 bytes");
static_assert(sizeof(tagSNetportGroups) == 1057, "tagSNetportGroups is 1057 bytes");
static_assert(sizeof(tagSNetportGroupBytes) == 34, "group entry is 34 bytes");

// Support flags the back board reports.
using tagUDlSupportFlag = uint32_t;

// Capability words; the first is the maximum layer count.
struct tagSULbSupportFlag {
    uint32_t words[12] = {4, 128, 33554432, 16384, 16384, 250, 1, 1, 1, 1, 1, 1};
};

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
    void SetGenlockInfo(tagSVsyncInfoGenlockInfo genlock);
    void SetOutputFrameInterval(float rate);

    void setUDlSupport(tagUDlSupportFlag flags);
    uint32_t getUDlSupporttFlag() const;
    // First word of the capability block; true when it changed.
    bool setMaxLayerCnt(uint32_t count);
    tagSULbSupportFlag getULbSupportFlag() const;

    int EnableNetportGroup(uint8_t enable);
    // Count 1 to 16 entries; an entry naming a group above 15 ends the visit.
    // 1 when any group changed.
    int SetNetportGroupName(uint16_t count, const tagSNetportGroupBytes* entries);
    int SetNetportGroupContent(uint16_t count, const tagSNetportGroupBytes* entries);
    int SetNetportGroupBright(uint16_t count, const tagSNetportGroupBright* entries);
    void GetNetPortGroups(tagSNetportGroups& out) const;

private:
    mutable std::mutex m_mutex;
    tagSNetworkSetting m_network;
    tagSDeviceName m_deviceName;
    uint16_t m_vpMiscellaneous = 0x0001;
    uint32_t m_vpSupportLow = 0x085F5FA5;
    uint8_t m_vpSupportHigh = 0;
    uint16_t m_vpBasicRealTimeChange = 0x0010;
    tagSVsyncInfo m_vsync;
    tagUDlSupportFlag m_udlSupport = 0;
    tagSULbSupportFlag m_ulbSupport;
    tagSNetportGroups m_netportGroups;
};
