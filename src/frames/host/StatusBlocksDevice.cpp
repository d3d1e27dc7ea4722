// Status blocks that describe the device as a whole.
#include <algorithm>
#include <map>

#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "frames/host/StatusBlockModel.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

CDeviceBase* statusblock::deviceModel()
{
    CMiravoHelper* helper = dispatcherHelper();
    return helper != nullptr ? helper->getDeviceBase() : nullptr;
}

CBasicData* statusblock::basicData()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

namespace {
using statusblock::kHeader;

using statusblock::deviceModel;

constexpr size_t kDeviceNameSize = 64;

CDeviceSimulatorHelper& model()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper;
}

tagSNetworkState lanState()
{
    tagSNetworkState state{};
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());
    return state;
}

void putText(SStatusBlockCall& call, size_t at, const std::string& text)
{
    call.putBytes(at, text.data(), std::min(text.size(), kDeviceNameSize));
}

void putUuid(SStatusBlockCall& call, size_t at, const SUUID& id)
{
    static_assert(sizeof(SUUID) == 16, "an id is 16 bytes");
    call.putRecord(at, id);
}

// Bytes 12 and 13 of the project blocks.
void putProjectHeader(SStatusBlockCall& call, size_t projects)
{
    call.put8(12, model().m_curOutputGroupIdx);
    call.put8(13, static_cast<uint8_t>(projects));
}

std::map<SUUID, SProjectBasicInfo> projects(CDeviceBase* device)
{
    std::map<SUUID, SProjectBasicInfo> infos;
    if (device != nullptr) {
        device->GetProjectBasicInfos(infos);
    }
    return infos;
}

}  // namespace

uint32_t CHostToArmFrame000100::detect4a(SStatusBlockCall& call)
{
    call.header(33, 1, 0);
    call.put8(12, static_cast<uint8_t>(model().m_outputGroups.size()));
    call.put8(13, model().m_curOutputGroupIdx);
    return 33;
}

uint32_t CHostToArmFrame000100::detect4b(SStatusBlockCall& call)
{
    const auto group = model().currentOutputGroup();
    if (!group) {
        return 0;
    }
    const tagSOGRealTimeParam realTime = group->GetOGRealTimeParam();
    call.put8(32, model().m_curOutputGroupIdx);
    call.put8(33, realTime.screenEnable);
    call.put8(34, realTime.freeze);
    call.put8(39, realTime.mode);
    call.put16(40, realTime.r);
    call.put16(42, realTime.g);
    call.put16(44, realTime.b);
    call.put8(46, realTime.testByte10);
    return call.header(50, 18, 1);
}

uint32_t CHostToArmFrame000100::detect58(SStatusBlockCall& call)
{
    CDeviceBase* device = deviceModel();
    const auto infos = projects(device);
    call.header(120, 0, 0);
    putProjectHeader(call, infos.size());
    if (device != nullptr) {
        const SUUID current = device->GetCurrentProjectID();
        putUuid(call, 40, current);
        putText(call, 56, device->GetProjectBasicInfo(current).project_name);
    }
    return 120;
}

uint32_t CHostToArmFrame000100::detect59(SStatusBlockCall& call)
{
    constexpr uint32_t kRecordSize = 88;
    const auto infos = projects(deviceModel());
    // The header gives the whole list's length; the block ends at the last record that fits.
    call.header(static_cast<uint16_t>(kHeader + kRecordSize * infos.size()), 0, 0);
    putProjectHeader(call, infos.size());
    uint32_t at = kHeader;
    for (const auto& [id, info] : infos) {
        if (!call.fits(at + kRecordSize)) {
            break;
        }
        putUuid(call, at + 8, id);
        putText(call, at + 24, info.project_name);
        at += kRecordSize;
    }
    return at;
}

uint32_t CHostToArmFrame000100::detect60(SStatusBlockCall& call)
{
    CDeviceSimulatorHelper& helper = model();
    CBasicData* basic = helper.getBasicData();
    const tagSNetworkState lan = lanState();
    const int outputType = helper.GetOutputType();

    call.put8(16, 0x0C);
    call.put16(17, 0x0200);
    uint16_t flags = static_cast<uint16_t>(outputType & 1);
    flags |= basic->GetVpBasicRealTimeChangeFlag() & ((1u << 4) | (1u << 6) | (1u << 11));
    flags |= (lan.running & 1u) << 7;
    flags |= 1u << 12;
    call.put16(19, flags);

    uint32_t supportMask = 0x1FFFu | (0xFu << 14) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 27) | (1u << 30);
    if ((outputType & 1) == 0) {
        supportMask |= 1u << 13;
    }
    call.put32(23, static_cast<uint32_t>(basic->GetVpSupportFlag()) & supportMask);
    call.put8(28, 1);
    call.put8(29, helper.getMaxLayerCnt());
    const std::array<uint32_t, 8> ports = helper.getOutputPortCntInfo();
    call.put16(30, static_cast<uint16_t>(ports[0]));
    call.put8(32, static_cast<uint8_t>(ports[4]));
    call.put8(33, static_cast<uint8_t>(ports[5]));
    const uint8_t fixed34[] = {0x01, 0x01, 0x80, 0x00};
    call.putBytes(34, fixed34, sizeof(fixed34));
    call.put8(40, static_cast<uint8_t>(helper.m_outputGroups.size()));
    const auto group = helper.currentOutputGroup();
    call.put8(41, group ? static_cast<uint8_t>(group->GetOGLayersInfo().size()) : 0);
    call.put16(42, static_cast<uint16_t>(ports[1]));
    call.put32(52, basic->GetSupportFunction1Flag() & ((1u << 7) | (1u << 28)));

    // The login record keeps its layout, but the password never leaves the device.
    const tagSDeviceUserAccountPassword login = helper.getSecurityData()->GetDeviceUserAccountPassword();
    call.put8(57, login.bNeedLogIn);
    call.putBytes(58, login.account, sizeof(login.account));

    call.putRecord(106, basic->GetDeviceName());
    call.put16(185, 0x10A0);
    call.put16(187, static_cast<uint16_t>(helper.getRkChipTemperature()));
    call.put8(203, basic->GetEnableCaliScreen());
    return call.header(256, 0, 0);
}

uint32_t CHostToArmFrame000100::detect61(SStatusBlockCall& call)
{
    const tagSNetworkSetting setting = model().getBasicData()->GetDeviceNetWork();
    const tagSNetworkState lan = lanState();
    call.putRecord(32, setting);
    call.putBytes(64, &lan, 13);
    return call.header(77, 0, 0);
}

uint32_t CHostToArmFrame000100::detect62(SStatusBlockCall& call)
{
    constexpr uint32_t kItemSize = sizeof(tagSEachBoardTypeAndIdx);
    const auto positions = model().GetBoardsIncludeInValid();
    if (!call.fits(kHeader + kItemSize * positions.size())) {
        return call.header(kHeader, kItemSize, 0);
    }
    uint32_t at = kHeader;
    for (const auto& position : positions) {
        call.putRecord(at, position);
        at += kItemSize;
    }
    return call.header(static_cast<uint16_t>(at), kItemSize, static_cast<uint8_t>(positions.size()));
}

uint32_t CHostToArmFrame000100::detect66(SStatusBlockCall& call)
{
    CBasicData* basic = model().getBasicData();
    const tagSVsyncInfo vsync = basic->GetVsyncInfo();
    call.put8(32, vsync.mode);
    call.put32(37, static_cast<uint32_t>(basic->GetVsyncSrcFrameInterval(ECalWay_100)));
    call.putRecord(45, vsync.source);
    return call.header(67, 0, 0);
}

uint32_t CHostToArmFrame000100::detect67(SStatusBlockCall& call)
{
    const uint16_t misc = model().getBasicData()->GetVpMiscellaneous();
    call.header(21, 0, 0);
    call.put8(12, static_cast<uint8_t>(misc & 0x03));
    call.put8(20, static_cast<uint8_t>(misc >> 8));
    return 21;
}

uint32_t CHostToArmFrame000100::detect69(SStatusBlockCall& call)
{
    constexpr uint32_t kItemSize = 72;
    tagSNetportGroups groups;
    model().getBasicData()->GetNetPortGroups(groups);
    uint32_t at = kHeader;
    for (const auto& group : groups.groups) {
        call.put16(at, group.brightness);
        call.putBytes(at + 8, group.name, sizeof(group.name));
        call.putBytes(at + 40, group.content, sizeof(group.content));
        at += kItemSize;
    }
    call.header(static_cast<uint16_t>(at), kItemSize, 16);
    call.put8(14, groups.enable);
    return at;
}

uint32_t CHostToArmFrame000100::detect6c(SStatusBlockCall& call)
{
    const tagSFreqMultInfo freq = model().getBasicData()->GetFreqMultInfo();
    call.header(kHeader, 20, 0);
    call.put8(13, freq.enable);
    call.put8(14, freq.mode);
    call.put8(15, freq.multiple);
    return kHeader;
}
