#include "hardware/CBasicData.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include <spdlog/spdlog.h>

#include "calc/SaturatedCast.h"
#include "core/networkUtils.h"
#include "hardware/HardwareRecords.h"

namespace {
constexpr uint32_t kVpSupportKeptOnReset = 0xB7A00000u;
constexpr uint32_t kVpSupportDefault = 0x085F5FA5u;
constexpr uint32_t kSupportFunction1Defaults = (1u << 7) | (1u << 28);
constexpr uint8_t kVirtualPixelStatus = 0x01;
constexpr uint8_t kVirtualPixelSecondOffset = 0x10;
constexpr uint8_t kVirtualPixelFirstOffset = 0x20;
constexpr uint8_t kMaxVirtualPixelMode = 3;
constexpr size_t kGroupCount = 16;
constexpr size_t kFreqMultFrames = 10;
constexpr float kGammaStep = 0.0001f;
constexpr tagSULbSupportFlag kULbDefaults{{4, 128, 33554432, 16384, 16384, 250, 1, 1, 1, 1, 1, 1}};

template <typename T>
int storeValue(T& field, T value)
{
    if (field == value) {
        return 0;
    }
    field = value;
    return 1;
}

double scaleOf(tagECalWay way)
{
    return way == ECalWay_1000 ? 1000.0 : way == ECalWay_100 ? 100.0 : 1.0;
}
} // namespace

CBasicData::CBasicData()
{
    static constexpr char kDefaultName[] = "Processor";
    std::memcpy(m_deviceName.name, kDefaultName, sizeof(kDefaultName) - 1);
    m_vpBasicRealTimeChange = 0x0010;
    BasicDataInit(0);
}

CBasicData& CBasicData::operator=(const CBasicData& other)
{
    if (this == &other) {
        return *this;
    }
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_network = other.m_network;
    m_boundTcpPort = other.m_boundTcpPort;
    m_deviceName = other.m_deviceName;
    m_vpMiscellaneous = other.m_vpMiscellaneous;
    m_netportGroups = other.m_netportGroups;
    m_vsync = other.m_vsync;
    m_vpSupportLow = other.m_vpSupportLow;
    m_vpSupportHigh = other.m_vpSupportHigh;
    m_udlSupport = other.m_udlSupport;
    m_ulbSupport = other.m_ulbSupport;
    m_colorTemperatureSwitchSupport = other.m_colorTemperatureSwitchSupport;
    m_vpBasicRealTimeChange = other.m_vpBasicRealTimeChange;
    m_supportFunction1 = other.m_supportFunction1;
    m_autoBright = other.m_autoBright;
    std::memcpy(m_convertCoefficient, other.m_convertCoefficient, sizeof(m_convertCoefficient));
    m_sendToFpgaFrameInterval = other.m_sendToFpgaFrameInterval;
    m_freqMult = other.m_freqMult;
    m_caliScreenEnable = other.m_caliScreenEnable;
    m_genlockFrameMulti = other.m_genlockFrameMulti;
    m_virtualPixelMode = other.m_virtualPixelMode;
    m_virtualPixelFlags = other.m_virtualPixelFlags;
    m_upgrade = other.m_upgrade;
    return *this;
}

void CBasicData::BasicDataInit(int /*unused*/)
{
    // Asked before the lock: the query logs and reaches the platform.
    tagSNetworkState lan;
    if (!CNetworkUtils::getNetworkState(lan, CNetworkUtils::GetConfigLanName())) {
        lan = tagSNetworkState{};
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_network.dhcp = 0;
    m_network.tcpPort = m_boundTcpPort != 0 ? m_boundTcpPort : kDefaultControlPort;
    std::memcpy(m_network.ip, lan.ip, sizeof(m_network.ip));
    std::memcpy(m_network.mask, lan.other1, sizeof(m_network.mask));
    std::memcpy(m_network.gateway, lan.other2, sizeof(m_network.gateway));

    m_vsync.mode = 2;
    m_vsync.frameInterval = 6000.0f;
    m_vsync.source = tagSVsyncInfoVsyncSource{};
    m_vsync.phase = 0;
    m_vpMiscellaneous = 0x0001;
    m_vpSupportLow = (m_vpSupportLow & kVpSupportKeptOnReset) | kVpSupportDefault;
    m_ulbSupport = kULbDefaults;
    m_supportFunction1 |= kSupportFunction1Defaults;
    m_netportGroups = tagSNetportGroups{};
    std::memset(m_convertCoefficient, 0, sizeof(m_convertCoefficient));
    m_sendToFpgaFrameInterval = 0;
    m_freqMult = tagSFreqMultInfo{};
    m_currentProjectId = SUUID{};
    m_caliScreenEnable = 0;
    m_additionVideoDelay = 0;
    m_genlockFrameMulti = 0;
    m_virtualPixelMode = 0;
    m_virtualPixelFlags &= static_cast<uint8_t>(~(kVirtualPixelStatus | kVirtualPixelFirstOffset |
                                                  kVirtualPixelSecondOffset));
    m_gammaBright = 1.0f;
    m_upgrade.clear();
}

tagSNetworkSetting CBasicData::GetDeviceNetWork() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_network;
}

int CBasicData::SetDeviceNetwork(const tagSNetworkSetting& setting)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeBytes(m_network, setting);
}

void CBasicData::SetBoundTcpPort(uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boundTcpPort = port;
    m_network.tcpPort = port;
}

tagSDeviceName CBasicData::GetDeviceName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceName;
}

int CBasicData::SetDeviceName(const tagSDeviceName& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeBytes(m_deviceName, name);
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

int CBasicData::EnableNetportGroup(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_netportGroups.enable, enable);
}

int CBasicData::setNetportGroupText(uint16_t count, const uint8_t* entries, bool name)
{
    if (count < 1 || count > kGroupCount || entries == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    int changed = 0;
    for (uint16_t i = 0; i < count; ++i) {
        tagSNetportGroupText entry;
        std::memcpy(&entry, entries + i * sizeof(entry), sizeof(entry));
        if (entry.group >= kGroupCount) {
            break;
        }
        tagSNetportGroup& group = m_netportGroups.groups[entry.group];
        uint8_t* stored = name ? group.name : group.content;
        if (std::memcmp(stored, entry.text, sizeof(entry.text)) == 0) {
            continue;
        }
        if (name) {
            std::memset(stored, 0, sizeof(group.name));
            const void* zero = std::memchr(entry.text, 0, sizeof(entry.text));
            const size_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - entry.text : sizeof(entry.text);
            std::memcpy(stored, entry.text, length);
        } else {
            std::memcpy(stored, entry.text, sizeof(entry.text));
        }
        changed = 1;
    }
    return changed;
}

int CBasicData::SetNetportGroupName(uint16_t count, const uint8_t* entries)
{
    return setNetportGroupText(count, entries, true);
}

int CBasicData::SetNetportGroupContent(uint16_t count, const uint8_t* entries)
{
    return setNetportGroupText(count, entries, false);
}

int CBasicData::SetNetportGroupBright(uint16_t count, const uint8_t* entries)
{
    if (count < 1 || count > kGroupCount || entries == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    int changed = 0;
    for (uint16_t i = 0; i < count; ++i) {
        tagSNetportGroupBright entry;
        std::memcpy(&entry, entries + i * sizeof(entry), sizeof(entry));
        if (entry.group >= kGroupCount) {
            break;
        }
        // A packed field: compared and assigned in place, never bound to a reference.
        if (m_netportGroups.groups[entry.group].brightness != entry.brightness) {
            m_netportGroups.groups[entry.group].brightness = entry.brightness;
            changed = 1;
        }
    }
    return changed;
}

void CBasicData::GetNetPortGroups(tagSNetportGroups& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_netportGroups;
}

tagSVsyncInfo CBasicData::GetVsyncInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vsync;
}

int CBasicData::SetVsync(uint8_t mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_vsync.mode, mode);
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

float CBasicData::SetParamCalWay(double value, tagECalWay way)
{
    return static_cast<float>(value / scaleOf(way));
}

int64_t CBasicData::GetParamCalWay(double value, tagECalWay way)
{
    return SaturatedSigned<int64_t>(value * scaleOf(way));
}

int CBasicData::SetFrameInterval(double value, tagECalWay way)
{
    const float stored = SetParamCalWay(value, way);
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
    return SaturatedSigned<int64_t>(interval);
}

void CBasicData::SetCurVsyncSource(tagSVsyncInfoCurVsyncSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.curSource = source;
}

void CBasicData::SetGenlockInfo(tagSVsyncInfoGenlockInfo info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.genlock = info;
}

void CBasicData::SetOutputFrameInterval(float interval)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vsync.outputFrameInterval = interval;
}

int CBasicData::SetVsyncPhase(uint32_t phase)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vsync.phase == phase) {
        return 0;
    }
    m_vsync.phase = phase;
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
    return storeValue(m_ulbSupport.words[0], count) != 0;
}

tagSULbSupportFlag CBasicData::getULbSupportFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ulbSupport;
}

int CBasicData::setColorTemperatureSwitchSupportFlag(int flag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_colorTemperatureSwitchSupport, static_cast<uint32_t>(flag));
}

uint32_t CBasicData::getColorTemperatureSwitchSupportFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_colorTemperatureSwitchSupport;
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

uint32_t CBasicData::GetSupportFunction1Flag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_supportFunction1;
}

int CBasicData::SetAutoBright(tagSDeviceStatusAutoBright status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_autoBright = status;
    return 1;
}

uint16_t CBasicData::GetAutoBright() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_autoBright;
}

void CBasicData::SetConvertCoefficient(const float* coefficients, uint8_t byteCount)
{
    if (coefficients == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(m_convertCoefficient, coefficients, std::min<size_t>(byteCount, sizeof(m_convertCoefficient)));
}

void CBasicData::GetConvertCoefficient(float* coefficients, uint8_t byteCount) const
{
    if (coefficients == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(coefficients, m_convertCoefficient, std::min<size_t>(byteCount, sizeof(m_convertCoefficient)));
}

int CBasicData::SetSendToFpgaFrameInterval(uint16_t interval)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sendToFpgaFrameInterval = interval;
    return 1;
}

uint16_t CBasicData::GetSendToFpgaFrameInterval()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_sendToFpgaFrameInterval, uint16_t{0});
}

int CBasicData::EnableFreqMult(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.enable, enable);
}

int CBasicData::SetFreqMultMode(uint8_t mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.mode, mode);
}

int CBasicData::SetFreqMultMultiple(uint8_t multiple)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.multiple, multiple);
}

int CBasicData::EnableFrameRemapping(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.frameRemappingEnable, enable);
}

int CBasicData::SetFrameRemappingMultiple(uint8_t multiple)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.frameRemappingMultiple, multiple);
}

int CBasicData::Enable3DFrameRemapping(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.frameRemapping3DEnable, enable);
}

int CBasicData::SetFreqMultContent(uint8_t frame, uint8_t content)
{
    if (frame >= kFreqMultFrames) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_freqMult.content[frame], content);
}

int CBasicData::SetFreqMultRGB(uint8_t frame, tagSFreqMultRGB rgb)
{
    if (frame >= kFreqMultFrames) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeBytes(m_freqMult.rgb[frame], rgb);
}

int CBasicData::SetFreqMultCoordinate(uint8_t frame, tagSFreqMultCoordinate coordinate)
{
    if (frame >= kFreqMultFrames) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeBytes(m_freqMult.coordinate[frame], coordinate);
}

tagSFreqMultInfo CBasicData::GetFreqMultInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_freqMult;
}

int CBasicData::SetGammaBirght(float gamma)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A value that is not a number never differs enough to be stored.
    if (!(std::fabs(gamma - m_gammaBright) >= kGammaStep)) {
        return 0;
    }
    m_gammaBright = gamma;
    return 1;
}

float CBasicData::GetGammaBirght() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gammaBright;
}

int CBasicData::EnableCaliScreen(uint8_t enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_caliScreenEnable, enable);
}

uint8_t CBasicData::GetEnableCaliScreen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_caliScreenEnable;
}

void CBasicData::SetCurrentProjectUUID(SUUID id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_currentProjectId = id;
}

SUUID CBasicData::GetCurrentProjectUUID() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentProjectId;
}

bool CBasicData::setAddtionVideoDelay(uint8_t delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_additionVideoDelay, delay) != 0;
}

uint8_t CBasicData::GetAdditonDelay() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_additionVideoDelay;
}

bool CBasicData::setGenLockFrameMulti(uint8_t multiple)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeValue(m_genlockFrameMulti, multiple) != 0;
}

uint8_t CBasicData::getGenLockFrameMulti() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_genlockFrameMulti;
}

int CBasicData::SetVirtualPixelStatusAndMode(uint8_t mode, uint8_t status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_virtualPixelMode == mode && (m_virtualPixelFlags & kVirtualPixelStatus) == status) {
        return 0;
    }
    int result = 0;
    if (mode <= kMaxVirtualPixelMode) {
        m_virtualPixelMode = mode;
        result = 1;
    }
    if (status <= 1) {
        m_virtualPixelFlags = static_cast<uint8_t>((m_virtualPixelFlags & ~kVirtualPixelStatus) | status);
        result = 1;
    }
    return result;
}

int CBasicData::SetVirtualPixelOffset(uint8_t first, uint8_t second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint8_t firstBit = (m_virtualPixelFlags & kVirtualPixelFirstOffset) != 0 ? 1 : 0;
    const uint8_t secondBit = (m_virtualPixelFlags & kVirtualPixelSecondOffset) != 0 ? 1 : 0;
    if ((firstBit == first && secondBit == second) || m_virtualPixelMode > kMaxVirtualPixelMode) {
        return 0;
    }
    uint8_t flags = m_virtualPixelFlags & static_cast<uint8_t>(~(kVirtualPixelFirstOffset | kVirtualPixelSecondOffset));
    if ((first & 0x01) != 0) {
        flags |= kVirtualPixelFirstOffset;
    }
    if ((second & 0x01) != 0) {
        flags |= kVirtualPixelSecondOffset;
    }
    m_virtualPixelFlags = flags;
    return 1;
}

uint32_t CBasicData::getVirtualPixel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_virtualPixelMode) | (static_cast<uint32_t>(m_virtualPixelFlags) << 16);
}

int CBasicData::SetVideoFileLen(uint16_t id, uint8_t index, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const tagSVideoFileKey key{id, index};
    auto it = m_videoFiles.find(key);
    if (it != m_videoFiles.end()) {
        it->second.buffer.reset();
        it->second.length = 0;
    }
    if (length == 0) {
        return 1;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[length]);
    if (!buffer) {
        spdlog::error("CBasicData/SetVideoFileLen no memory for {} bytes of video file {} index {}", length, id,
                      index);
        return 1;
    }
    tagSVideoFile& file = m_videoFiles[key];
    file.buffer = std::move(buffer);
    file.length = length;
    return 1;
}

int CBasicData::GetVideoFileLen(uint16_t id, uint8_t index, uint32_t& length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_videoFiles.find(tagSVideoFileKey{id, index});
    if (it == m_videoFiles.end()) {
        return 0;
    }
    length = it->second.length;
    return 1;
}

int CBasicData::GetVideoFilePointer(uint16_t id, uint8_t index, uint8_t*& buffer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_videoFiles.find(tagSVideoFileKey{id, index});
    if (it == m_videoFiles.end()) {
        return 0;
    }
    buffer = it->second.buffer.get();
    return 1;
}

void CBasicData::ClearVideoFileMap()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoFiles.clear();
}

void CBasicData::setUpgradeStatus(int slot, upgradeProcess status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgrade[slot] = status;
}

std::unordered_map<int, upgradeProcess> CBasicData::getUpgrade() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_upgrade;
}

std::unordered_map<int, upgradeProcess> CBasicData::takeUpgrade()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::unordered_map<int, upgradeProcess> taken;
    taken.swap(m_upgrade);
    return taken;
}

void CBasicData::setClearUpgrade()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgrade.clear();
}
