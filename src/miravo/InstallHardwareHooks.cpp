#include "miravo/InstallHardwareHooks.h"

#include <utility>

#include "core/CurrentInstance.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/HardwareHooks.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CPushLog2Host.h"
#include "miravo/miravoToHost.h"

namespace {

CMiravoHelper* requestHelper()
{
    CMiravoBase* base = CMiravoBase::getInstance();
    return base != nullptr ? base->getHelper() : nullptr;
}

CMiravoTrans* miravoTrans()
{
    CMiravoHelper* helper = requestHelper();
    return helper != nullptr ? helper->GetMiravoTrans() : nullptr;
}

}  // namespace

void installHardwareHooks()
{
    SHardwareHooks hooks;
    hooks.setParamToFpga = [](uint64_t mask, bool powerOn) { CArmToFpgaFrame::SetParamToFpga(mask, powerOn); };
    hooks.whenOtherSoftwareConnect = [](bool enable) { CArmToFpgaFrame::WhenOtherSoftWareConnect(enable); };
    hooks.setColorSpaceConversionCoefficient = [](uint16_t slot, uint8_t boardType, uint16_t portIdx) {
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(slot, boardType, portIdx);
    };
    hooks.setGrayRangeExtend = [](uint16_t slot, uint8_t boardType, uint8_t unused) {
        CArmToFpgaFrame::setGrayRangeExtend(slot, boardType, unused);
    };
    hooks.connectNotice = [](bool connected, bool noPush) {
        CActivePushToHostThread* push = currentinstance::get<CActivePushToHostThread>();
        if (push == nullptr) {
            return false;
        }
        SPushToHostFrame note = miravoToHost::getPrcConnectInfo(connected);
        if (!noPush) {
            push->setPushParams(note);
        }
        return true;
    };
    hooks.vsyncNotice = [](double frameRate) {
        if (CMiravoHelper* helper = requestHelper()) {
            helper->pushToHost(miravoToHost::getPrcVsyncInfo(frameRate));
        }
    };
    hooks.signalChangedLog = [](uint16_t slot, uint16_t boardType, uint16_t videoType, uint16_t portIdx) {
        CPushLog2Host().PushSignalChangedLog(slot, boardType, videoType, portIdx);
    };
    hooks.rcvBrightnessFollowUp = [] {
        CMiravoTrans* trans = miravoTrans();
        if (trans == nullptr) {
            return false;
        }
        trans->SetRcvsPQGain(1, 0);
        trans->DealAllNetportRcvColorInfo(1, 0);
        return true;
    };
    hooks.rcvColourFollowUp = [] {
        if (CMiravoTrans* trans = miravoTrans()) {
            trans->setScreenLxy();
            trans->setOGCustomTargetColorSpace();
        }
    };
    setHardwareHooks(std::move(hooks));
}
