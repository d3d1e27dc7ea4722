// Processor-wide settings of the desktop application (main frame 2): they
// change the device model only, except the time, which reaches the hardware
// model's clock through the setting translator.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CmiravoOptLog.h"

namespace {

// The name as one log line: control characters are shown escaped, so a
// name cannot start a line of its own.
std::string printable(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool CMiravoHelper::SetPrcName(const std::string& name)
{
    m_optLog->operation(m_className, "SetPrcName", printable(name));
    m_pDeviceBase->SetProcessorName(name);
    return true;
}

bool CMiravoHelper::SetPrcNetwork(bool dhcp, int ip, int mask, int gateway)
{
    m_optLog->operation(m_className, "SetPrcNetwork");
    SNetworkControl control;
    control.bDHCP = dhcp;
    control.uiIPAddress = static_cast<uint32_t>(ip);
    control.uiSubnetMask = static_cast<uint32_t>(mask);
    control.uiDefaultGateway = static_cast<uint32_t>(gateway);
    control.uiTcpPort = 0;
    m_pDeviceBase->SetNetworkControl(control);
    return true;
}

bool CMiravoHelper::SetPrcRcvsRearLedlight(bool on, bool onlyRear)
{
    m_optLog->operation(m_className, "SetPrcRcvsRearLedlight");
    m_pDeviceBase->SetCabinetBackLed(on);
    m_pDeviceBase->SetOnlyRearIndicator(onlyRear);
    return true;
}

bool CMiravoHelper::SetPrcRestoreFactory(bool keepAddress, bool keepEdid, bool keepLayout)
{
    m_optLog->operation(m_className, "SetPrcRestoreFactory");
    // The current project and the list change as one project operation:
    // never inside an autosave, a save or a switch.
    const std::unique_lock<std::mutex> projects = LockProjects();
    SRecoverFactory recover;
    recover.bKeepNetworkAddress = keepAddress;
    recover.bKeepEDID = keepEdid;
    recover.bKeepLayout = keepLayout;
    m_pDeviceBase->SetRecoverFactory(recover);
    m_pDeviceBase->SetCurrentProjectID(GetNULL_UUID());
    m_pDeviceBase->SetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>{});
    m_pDeviceBase->SetProcessorName("Simulator");
    return true;
}

bool CMiravoHelper::SetPrcTestpattern(bool enable, int item)
{
    m_optLog->operation(m_className, "SetPrcTestpattern");
    m_pDeviceBase->SetTestPatternOnOff(enable);
    if (enable) {
        m_pDeviceBase->SetTestPatternType(static_cast<EPatternType>(item));
    }
    return true;
}

bool CMiravoHelper::SetPrcFreezeout(bool on)
{
    m_optLog->operation(m_className, "SetPrcFreezeout");
    m_pDeviceBase->SetFreezeOnOff(on);
    return true;
}

bool CMiravoHelper::SetPrcBlackout(bool on)
{
    m_optLog->operation(m_className, "SetPrcBlackout");
    m_pDeviceBase->SetBlackoutOnOff(on);
    return true;
}

bool CMiravoHelper::SetPrcTimeInfo(int year, int month, int day, int hour, int minute, int second)
{
    m_optLog->operation(m_className, "SetPrcTimeInfo");
    if (m_miravoTrans) {
        m_miravoTrans->SetPrcTimeInfo(year, month, day, hour, minute, second);
    }
    return true;
}

bool CMiravoHelper::SetPrcPushrule(bool, bool, bool, bool, bool, bool, bool)
{
    m_optLog->operation(m_className, "SetPrcPushrule");
    return true;
}

bool CMiravoHelper::ResetTransceiverInfo(bool all, const std::vector<SChipMask>& selection)
{
    m_optLog->operation(m_className, "ResetTransceiverInfo");
    std::vector<STranscFirmInfo> infos;
    m_pDeviceBase->GetTransceiverInfo(infos);
    for (STranscFirmInfo& info : infos) {
        bool selected = all;
        for (size_t i = 0; !selected && i < selection.size(); ++i) {
            selected = selection[i].matches(info);
        }
        if (selected) {
            info.vecSerDes.clear();
        }
    }
    m_pDeviceBase->SetTransceiverInfo(infos);
    return true;
}
