// Factory reset 0x0051, the push of pending parameter groups 0x0052, the
// receiving cards' frame interval 0x005D and the error-rate reset 0x005E.
#include "frames/host/htaframe0051.h"

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"

BEXON_REGISTER_FRAME(CHostToArmFrame005100)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005200)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005d00)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005e00)

namespace {
// The hardware model back to its factory values; the flag is handed on
// and not consulted.
void resetHardwareModel(bool keepAddress)
{
    CDeviceSimulator::getInstance();
    CDeviceSimulator::m_helper.ModifyParamResetFactory(keepAddress ? 1 : 0);
}
}  // namespace

CHostToArmFrame005100::SKeep CHostToArmFrame005100::keepFlags(uint16_t flags)
{
    SKeep keep;
    keep.address = (flags & 0x01) != 0;
    keep.layout = (flags & 0x02) != 0;
    keep.edid = (flags & 0x04) != 0;
    return keep;
}

FrameList CHostToArmFrame005100::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 4, data)) {
        return {};
    }
    const SKeep keep = keepFlags(data.u16(0));
    resetHardwareModel(keep.address);

    CMiravoHelper* helper = dispatcherHelper();
    CDeviceBase* device = helper != nullptr ? helper->getDeviceBase() : nullptr;
    std::string name;
    if (device != nullptr) {
        helper->SetPrcRestoreFactory(keep.address, keep.edid, keep.layout);
        SPrcSetFactory factory;
        factory.bOnlyRearIndicator = device->GetOnlyRearIndicator();
        factory.bCabinetRearLed = device->GetCabinetBackLed();
        factory.strPrcName = device->GetProcessorName();
        factory.networkControl = device->GetNetworkControl();
        factory.logInfo = device->GetLogInfo();
        name = factory.strPrcName;
        helper->pushToHost(miravoToHost::getPrcSetFactory(factory));
    }
    spdlog::info("CHostToArmFrame005100 factory restore name {}", name);
    pushSendParamFlag(CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory());
    return {};
}

FrameList CHostToArmFrame005200::localProcess()
{
    pushSendParamFlag();
    return {};
}

FrameList CHostToArmFrame005d00::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2, data)) {
        return {};
    }
    CArmToFpgaFrame::setRcvFrameInterval(data.u16(0));
    return {};
}

FrameList CHostToArmFrame005e00::localProcess()
{
    CArmToFpgaFrame::setResetErrorRate();
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0051;
const int g_frameLink_htaframe0051 = 1;
