#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/ValueTypes.h"
#include "core/networkUtils.h"

#include "hardware/VsyncInfo.h"

#pragma pack(push, 1)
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
#pragma pack(pop)

// Name of the device: 64 bytes of text padded with zero bytes.
struct tagSDeviceName {
    uint8_t name[64] = {};

    bool operator==(const tagSDeviceName& other) const = default;
};

#pragma pack(push, 1)
// One net-port group: brightness, name and member bitmap (bit k of byte j =
// output port 8 j + k).
struct tagSNetportGroup {
    uint16_t brightness = 10000;
    uint8_t name[32] = {};
    uint8_t content[32] = {};
};

struct tagSNetportGroups {
    uint8_t enable = 0;
    tagSNetportGroup groups[16];
};
static_assert(sizeof(tagSNetportGroups) == 1057, "tagSNetportGroups is 1057 bytes");
static_assert(sizeof(tagSVsyncInfoCurVsyncSource) == 11, "tagSVsyncInfoCurVsyncSource is 11 bytes");

// Entries handed to the net-port group setters.
struct tagSNetportGroupText {
    uint16_t group = 0;
    uint8_t text[32] = {};
};
static_assert(sizeof(tagSNetportGroupText) == 34, "tagSNetportGroupText is 34 bytes");
struct tagSNetportGroupBright {
    uint16_t group = 0;
    uint16_t brightness = 0;
};
static_assert(sizeof(tagSNetportGroupBright) == 4, "tagSNetportGroupBright is 4 bytes");

struct tagSFreqMultRGB {
    uint16_t r = 0;
    uint16_t g = 0;
    uint16_t b = 0;
};

struct tagSFreqMultCoordinate {
    uint32_t x = 0;
    uint32_t y = 0;
};

// Frame-frequency multiplication; the per-frame arrays have entries 0 to 9.
struct tagSFreqMultInfo {
    uint8_t enable = 0;
    uint8_t mode = 0;
    uint8_t frameRemappingEnable = 0;
    uint8_t frameRemappingMultiple = 0;
    uint8_t multiple = 0;
    uint8_t content[10] = {};
    tagSFreqMultRGB rgb[10];
    tagSFreqMultCoordinate coordinate[10];
    uint8_t frameRemapping3DEnable = 0;
};
static_assert(sizeof(tagSFreqMultInfo) == 156, "tagSFreqMultInfo is 156 bytes");
#pragma pack(pop)

// Support words; the first of the ULb block is the maximum layer count.
using tagUDlSupportFlag = uint32_t;
struct tagSULbSupportFlag {
    uint32_t words[12] = {};
};
// Low byte enable, high byte brightness.
using tagSDeviceStatusAutoBright = uint16_t;

// A video file handed to the processor in chunks: its id and the chunk index.
struct tagSVideoFileKey {
    uint16_t id = 0;
    uint8_t index = 0;

    bool operator<(const tagSVideoFileKey& other) const
    {
        return id != other.id ? id < other.id : index < other.index;
    }
};

struct tagSVideoFile {
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> buffer;
};

// Progress of one firmware upgrade, as the upgrader reports it for a slot.
struct upgradeProcess {
    int32_t boardType = 0;
    int32_t boardIdx = 0;
    int32_t programType = 0;
    int32_t programIdx = 0;
    int32_t progress = 0;
    int32_t result = 0;
};

// Scale of a frame interval: way 1 is times 100, way 2 times 1000.
enum tagECalWay : int {
    ECalWay_None = 0,
    ECalWay_100 = 1,
    ECalWay_1000 = 2,
};

// Settings and reported states of the processor as a whole. One mutex
// guards every field, the upgrade statuses included; records are handed out
// as copies. Setters that report a change return 1 when they stored.
class CBasicData {
public:
    static constexpr uint16_t kDefaultControlPort = 1234;

    // Device name "Processor", then the factory defaults.
    CBasicData();
    CBasicData(const CBasicData&) = delete;
    // Every field but the video files, the project id, the additional delay
    // and the gamma brightness.
    CBasicData& operator=(const CBasicData& other);

    // Factory defaults (the argument is not used). The network setting takes
    // the LAN interface's addresses (zero when it cannot be read) and keeps
    // the TCP port the service bound; 1234 before one is bound.
    void BasicDataInit(int unused);

    tagSNetworkSetting GetDeviceNetWork() const;
    int SetDeviceNetwork(const tagSNetworkSetting& setting);
    // The TCP server's port, kept by later factory resets.
    void SetBoundTcpPort(uint16_t port);
    tagSDeviceName GetDeviceName() const;
    int SetDeviceName(const tagSDeviceName& name);

    // Bit 0 layout enable; high byte the output bit-width code (0, 1, 2 for 8, 10, 12 bits).
    uint16_t GetVpMiscellaneous() const;
    int EnableLayout(uint8_t enable);
    int SetOutputBitWidth(uint8_t code);

    int EnableNetportGroup(uint8_t enable);
    // count entries (1 to 16) of tagSNetportGroupText / tagSNetportGroupBright;
    // a group index above 15 ends the walk. 1 when any group changed.
    int SetNetportGroupName(uint16_t count, const uint8_t* entries);
    int SetNetportGroupContent(uint16_t count, const uint8_t* entries);
    int SetNetportGroupBright(uint16_t count, const uint8_t* entries);
    void GetNetPortGroups(tagSNetportGroups& out) const;

    tagSVsyncInfo GetVsyncInfo() const;
    int SetVsync(uint8_t mode);
    int SetVsyncSource(const tagSVsyncInfoVsyncSource& source);
    // Stores value/100 (way 1), value/1000 (way 2) or the value; always 1.
    int SetFrameInterval(double value, tagECalWay way);
    // The stored interval times 100 (way 1), times 1000 (way 2) or unscaled,
    // truncated and saturated to 64 bits; NaN gives 0 (as GetParamCalWay).
    int64_t GetVsyncSrcFrameInterval(tagECalWay way) const;
    // The two conversions on a value, touching no field.
    static float SetParamCalWay(double value, tagECalWay way);
    static int64_t GetParamCalWay(double value, tagECalWay way);
    void SetCurVsyncSource(tagSVsyncInfoCurVsyncSource source);
    void SetGenlockInfo(tagSVsyncInfoGenlockInfo info);
    void SetOutputFrameInterval(float interval);
    int SetVsyncPhase(uint32_t phase);

    // 40 bits: the low word, then the high byte at bits 32 to 39.
    uint64_t GetVpSupportFlag() const;
    // Bit 31 takes bit 0 of zeroDelay, bit 32 bit 0 of lowDelay.
    void Set0DelayAndLowDealyFlag(uint8_t zeroDelay, uint8_t lowDelay);
    void setUDlSupport(tagUDlSupportFlag flags);
    uint32_t getUDlSupporttFlag() const;
    bool setMaxLayerCnt(uint32_t count);
    tagSULbSupportFlag getULbSupportFlag() const;
    int setColorTemperatureSwitchSupportFlag(int flag);
    uint32_t getColorTemperatureSwitchSupportFlag() const;
    uint16_t GetVpBasicRealTimeChangeFlag() const;
    // Bit 11 of the real-time change flags.
    void SetObtainFrontInfo(uint8_t obtain);
    uint32_t GetSupportFunction1Flag() const;
    int SetAutoBright(tagSDeviceStatusAutoBright status);
    uint16_t GetAutoBright() const;

    // min(byteCount, 36) bytes of the nine coefficients; null does nothing.
    void SetConvertCoefficient(const float* coefficients, uint8_t byteCount);
    void GetConvertCoefficient(float* coefficients, uint8_t byteCount) const;
    int SetSendToFpgaFrameInterval(uint16_t interval);
    // The pending value, read once: it is reset to 0.
    uint16_t GetSendToFpgaFrameInterval();

    int EnableFreqMult(uint8_t enable);
    int SetFreqMultMode(uint8_t mode);
    int SetFreqMultMultiple(uint8_t multiple);
    int EnableFrameRemapping(uint8_t enable);
    int SetFrameRemappingMultiple(uint8_t multiple);
    int Enable3DFrameRemapping(uint8_t enable);
    // 0 for a frame index of 10 or more.
    int SetFreqMultContent(uint8_t frame, uint8_t content);
    int SetFreqMultRGB(uint8_t frame, tagSFreqMultRGB rgb);
    int SetFreqMultCoordinate(uint8_t frame, tagSFreqMultCoordinate coordinate);
    tagSFreqMultInfo GetFreqMultInfo() const;

    // Stored only when it differs by 0.0001 or more.
    int SetGammaBirght(float gamma);
    float GetGammaBirght() const;
    int EnableCaliScreen(uint8_t enable);
    uint8_t GetEnableCaliScreen() const;
    void SetCurrentProjectUUID(SUUID id);
    SUUID GetCurrentProjectUUID() const;
    bool setAddtionVideoDelay(uint8_t delay);
    uint8_t GetAdditonDelay() const;
    bool setGenLockFrameMulti(uint8_t multiple);
    uint8_t getGenLockFrameMulti() const;

    // Mode 0 to 3 and status bit 0; offsets in flag bits 5 (first) and 4 (second).
    int SetVirtualPixelStatusAndMode(uint8_t mode, uint8_t status);
    int SetVirtualPixelOffset(uint8_t first, uint8_t second);
    // Mode in bits 0 to 7, flags in bits 16 to 23.
    uint32_t getVirtualPixel() const;

    // A new buffer of `length` bytes for the key (length 0 frees it); always 1.
    int SetVideoFileLen(uint16_t id, uint8_t index, uint32_t length);
    // 0, out untouched, for a missing key.
    int GetVideoFileLen(uint16_t id, uint8_t index, uint32_t& length) const;
    int GetVideoFilePointer(uint16_t id, uint8_t index, uint8_t*& buffer) const;
    void ClearVideoFileMap();

    // The entry of a slot is replaced by its latest report.
    void setUpgradeStatus(int slot, upgradeProcess status);
    std::unordered_map<int, upgradeProcess> getUpgrade() const;
    void setClearUpgrade();
    // ---- upgrade progress query ----
    // The statuses, emptied in the same step: no report falls between the
    // copy and the clearing.
    std::unordered_map<int, upgradeProcess> takeUpgrade();
    // ---- end of upgrade progress query ----

private:
    int setNetportGroupText(uint16_t count, const uint8_t* entries, bool name);

    mutable std::mutex m_mutex;
    tagSNetworkSetting m_network;
    uint16_t m_boundTcpPort = 0;  // 0: none bound yet
    tagSDeviceName m_deviceName;
    uint16_t m_vpMiscellaneous = 0;
    tagSNetportGroups m_netportGroups;
    tagSVsyncInfo m_vsync;
    uint32_t m_vpSupportLow = 0;
    uint8_t m_vpSupportHigh = 0;
    tagUDlSupportFlag m_udlSupport = 0;
    tagSULbSupportFlag m_ulbSupport;
    uint32_t m_colorTemperatureSwitchSupport = 0;
    uint16_t m_vpBasicRealTimeChange = 0;
    uint32_t m_supportFunction1 = 0;
    tagSDeviceStatusAutoBright m_autoBright = 0;
    float m_convertCoefficient[9] = {};
    uint16_t m_sendToFpgaFrameInterval = 0;
    std::map<tagSVideoFileKey, tagSVideoFile> m_videoFiles;
    tagSFreqMultInfo m_freqMult;
    SUUID m_currentProjectId{};
    uint8_t m_caliScreenEnable = 0;
    uint8_t m_additionVideoDelay = 0;
    uint8_t m_genlockFrameMulti = 0;
    uint8_t m_virtualPixelMode = 0;
    uint8_t m_virtualPixelFlags = 0;
    std::unordered_map<int, upgradeProcess> m_upgrade;
    float m_gammaBright = 1.0f;
};
