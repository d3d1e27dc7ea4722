// Network setting 0x0010 and processor name 0x0011.
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/StatusBlockModel.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CPushLog2Host.h"
#include "miravo/CTrans2Miravo.h"
#include "storage/CSaveParam.h"

BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001000)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001100)

namespace {
// The device model holds addresses with the first octet in the top byte.
uint32_t firstOctetHigh(const uint8_t (&octets)[4])
{
    return (static_cast<uint32_t>(octets[0]) << 24) | (static_cast<uint32_t>(octets[1]) << 16) |
           (static_cast<uint32_t>(octets[2]) << 8) | octets[3];
}
}  // namespace

FrameList CHostToArmFrame001000::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, sizeof(tagSNetworkSetting), data)) {
        return {};
    }
    tagSNetworkSetting setting;
    std::memcpy(&setting, data.bytes, sizeof(setting));
    // The logger takes its arguments by reference: a wider field of a packed
    // record goes in as a copy.
    spdlog::info("bDHCP={}, port={},ip={}.{}.{}.{},gate={}.{}.{}.{},mask={}.{}.{}.{}", setting.dhcp,
                 uint16_t{setting.tcpPort}, setting.ip[0], setting.ip[1], setting.ip[2], setting.ip[3],
                 setting.gateway[0], setting.gateway[1], setting.gateway[2], setting.gateway[3], setting.mask[0],
                 setting.mask[1], setting.mask[2], setting.mask[3]);

    SNetworkControl control;
    control.bDHCP = setting.dhcp != 0;
    control.uiIPAddress = firstOctetHigh(setting.ip);
    control.uiSubnetMask = firstOctetHigh(setting.mask);
    control.uiDefaultGateway = firstOctetHigh(setting.gateway);
    control.uiTcpPort = 0;
    if (CDeviceBase* device = statusblock::deviceModel()) {
        device->SetNetworkControl(control);
    }

    CDeviceSimulator::getInstance();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    if (basic->SetDeviceNetwork(setting) != 0) {
        CSaveParam::getInstance()->SaveParam();
        CNetworkUtils::SetIpAddress(setting, CNetworkUtils::GetConfigLanName());
    }
    return {};
}

FrameList CHostToArmFrame001100::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, sizeof(tagSDeviceName::name), data)) {
        return {};
    }
    tagSDeviceName name;
    std::memcpy(name.name, data.bytes, sizeof(name.name));
    spdlog::info("name={}", printableField(name.name, sizeof(name.name)));

    CDeviceSimulator::getInstance();
    CDeviceSimulator::m_helper.getBasicData()->SetDeviceName(name);
    if (CMiravoHelper* h = dispatcherHelper(); h != nullptr) {
        if (CTrans2Miravo* trans = h->GetTrans2Miravo()) {
            trans->SetPrcName();
        }
    }
    CPushLog2Host().PushProcessorNameLog();
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0010;
const int g_frameLink_htaframe0010 = 1;
