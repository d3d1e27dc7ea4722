#include "miravo/CTrans2Miravo.h"

#include <cstdio>

#include "core/PublicFunction.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"

namespace {
// Processor model value of this build.
constexpr PROCESSOR::ProcType kProcessorType = PROCESSOR::ProcType_Kestin;

// Four address bytes, first octet first, as a host-order value.
uint32_t hostOrder(const uint8_t (&bytes)[4])
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

CBasicData* basicData()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}
}  // namespace

CTrans2Miravo::CTrans2Miravo(CDeviceBase* device) : m_pDeviceBase(device) {}

void CTrans2Miravo::InitParamToMiravo()
{
    LoadCabinetGamutFromFile();
    SetRealParamInfo();
}

void CTrans2Miravo::SetRealParamInfo()
{
    SetProcessorType();
    SetProcessorMACAddr();
    SetNetworkControl();
    SetPrcName();
}

void CTrans2Miravo::SetProcessorType()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    m_pDeviceBase->SetProcessorType(kProcessorType);
}

void CTrans2Miravo::SetProcessorMACAddr()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSNetworkState state{};
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());
    m_pDeviceBase->SetProcessorMACAddr(TransMACAddr(state.mac, sizeof(state.mac)));
}

void CTrans2Miravo::SetNetworkControl()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSNetworkSetting setting = basicData()->GetDeviceNetWork();
    SNetworkControl control;
    control.bDHCP = setting.dhcp != 0;
    control.uiIPAddress = hostOrder(setting.ip);
    control.uiSubnetMask = hostOrder(setting.mask);
    control.uiDefaultGateway = hostOrder(setting.gateway);
    control.uiTcpPort = setting.tcpPort;
    m_pDeviceBase->SetNetworkControl(control);
}

void CTrans2Miravo::SetPrcName()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSDeviceName record = basicData()->GetDeviceName();
    std::string name;
    CPublicFunction::Bytes2String(record.name, sizeof(record.name), name);
    m_pDeviceBase->SetProcessorName(name);
}

void CTrans2Miravo::LoadCabinetGamutFromFile()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CConfigure configure;
    m_pDeviceBase->ReadCustomColorGamutXml(configure.GetCabinetGamutFilePath());
}

std::string CTrans2Miravo::TransMACAddr(const uint8_t* bytes, uint8_t count) const
{
    std::string text;
    if (bytes == nullptr || count == 0) {
        return text;
    }
    char pair[3];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
        if (i <= 4) {
            text += '-';
        }
    }
    return text;
}
