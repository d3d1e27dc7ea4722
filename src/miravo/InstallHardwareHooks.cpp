#include "miravo/InstallHardwareHooks.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/CurrentInstance.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/Rtaframe08.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareHooks.h"
#include "hardware/SimulatedHardware.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CPushLog2Host.h"
#include "miravo/miravoToHost.h"

namespace {

CMiravoHelper* installedRequestHelper()
{
    CMiravoBase* base = CMiravoBase::getInstance();
    return base != nullptr ? base->getHelper() : nullptr;
}

CTrans2Miravo* trans2Miravo()
{
    CMiravoHelper* helper = installedRequestHelper();
    return helper != nullptr ? helper->GetTrans2Miravo() : nullptr;
}

// Each intake call goes to the dispatcher's helper, when there is one.
template <typename Call>
auto toHelper(Call call)
{
    return [call](const auto&... args) {
        if (CMiravoHelper* helper = installedRequestHelper()) {
            call(*helper, args...);
        }
    };
}

// The board notices feed the port and signal intakes and the translator.
void installBoardNoticeHooks()
{
    SBoardNoticeHooks hooks;
    hooks.portConnectBegin = toHelper([](CMiravoHelper& h) { h.SetPortConnectBegin(); });
    hooks.fiberConnect = toHelper([](CMiravoHelper& h, const SOutputMask& m, bool on) { h.SetFiberConnect(m, on); });
    hooks.portConnect = toHelper([](CMiravoHelper& h, const SOutputMask& m, bool on) { h.SetPortConnect(m, on); });
    hooks.portConnectFinished = toHelper([](CMiravoHelper& h) { h.SetPortConnectFinished(); });
    hooks.portCardsGone = toHelper([](CMiravoHelper& h, const SOutputMask& m) { h.DropPortReceivers(m); });
    hooks.signalUpdateBegin = toHelper([](CMiravoHelper& h) { h.SetSignalUpdateBegin(); });
    hooks.addDisCnntSignal = toHelper([](CMiravoHelper& h, const SSignalMask& m) { h.AddDisCnntSignal(m); });
    hooks.addCnntSignalStatus = toHelper(
        [](CMiravoHelper& h, const SSignalMask& m, const SCnntSignalStatus& s) { h.AddCnntSignalStatus(m, s); });
    hooks.signalUpdateFinished = toHelper([](CMiravoHelper& h) { h.SetSignalUpdateFinished(); });
    hooks.signalType = [](uint8_t portType) { return CTrans2Miravo::TransSignalType(portType); };
    hooks.signalStatus = [](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        return CTrans2Miravo::SignalStatusOf(board, port);
    };
    hooks.temperatureInfo = [](bool push, bool replace) {
        if (CTrans2Miravo* trans = trans2Miravo()) {
            trans->SetTemperatureInfo(push, replace);
        }
    };
    hooks.curGenlockInfo = [](bool push) {
        if (CTrans2Miravo* trans = trans2Miravo()) {
            trans->SetReportedGenlockInfo(push);
        }
    };
    CFpgaBoardInfoProcessor::setNoticeHooks(std::move(hooks));
}

// The receiving cards' replies as the receiver intake takes them: views of
// the collector's records.
std::vector<SRcvBuffer> rcvBuffers(const RcvRecords& records)
{
    std::vector<SRcvBuffer> buffers;
    buffers.reserve(records.size());
    for (const auto& record : records) {
        buffers.push_back(SRcvBuffer{record.data(), static_cast<int>(record.size())});
    }
    return buffers;
}

// The detection's hand-over and plausibility tests go to the receiver intake.
void installRcvCardIntakeHooks()
{
    SRcvCardIntakeHooks hooks;
    hooks.updateBegin = toHelper([](CMiravoHelper& h, int port) { h.SetRcvUpdateBegin(port); });
    hooks.updateData = toHelper([](CMiravoHelper& h, int type, const RcvRecords& records, bool keep) {
        h.SetRcvReplies(type, rcvBuffers(records), keep);
    });
    hooks.updateFinished = toHelper([](CMiravoHelper& h) { h.SetRcvUpdateFinished(); });
    hooks.turn = [](const std::function<void()>& handOver) {
        if (CMiravoHelper* h = installedRequestHelper()) {
            h->InRcvIntakeTurn(handOver);
        } else {
            handOver();
        }
    };
    hooks.plausible = [](int type, const RcvRecords& records) {
        CMiravoHelper* h = installedRequestHelper();
        if (h == nullptr) {
            return false;
        }
        const std::vector<SRcvBuffer> buffers = rcvBuffers(records);
        switch (type) {
        case 0xFF:
            return h->ReceiverBasicInfoValidity(buffers);
        case 0x0B:
            return h->RcvModuleColorGamutInfoOriginal0t15Validity(buffers);
        case 0x0F:
            return h->RcvModuleColorGamutInfoAfter0t15Validity(buffers);
        case 0x0D:
            return h->RcvModuleCabinetTypeInfo0t15Validity(buffers);
        default:
            return false;
        }
    };
    hooks.cardsChanged = [](int changed) { CDeviceSimulator::m_helper.DealParamRcvCardChange(changed); };
    setRcvCardIntakeHooks(std::move(hooks));
}

CMiravoTrans* miravoTrans()
{
    CMiravoHelper* helper = installedRequestHelper();
    return helper != nullptr ? helper->GetMiravoTrans() : nullptr;
}

}  // namespace

SHardwareHooks serviceHardwareHooks()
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
        return currentinstance::use<CActivePushToHostThread>([&](CActivePushToHostThread& push) {
            SPushToHostFrame note = miravoToHost::getPrcConnectInfo(connected);
            if (!noPush) {
                push.setPushParams(note);
            }
        });
    };
    hooks.vsyncNotice = [](double frameRate) {
        if (CMiravoHelper* helper = installedRequestHelper()) {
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
        trans->SetRcvsPQGain(0);
        trans->DealAllNetportRcvColorInfo(1, 0);
        return true;
    };
    hooks.rcvColourFollowUp = [] {
        if (CMiravoTrans* trans = miravoTrans()) {
            trans->setScreenLxy();
            trans->setOGCustomTargetColorSpace();
        }
    };
    hooks.loadUsedCabinetLxy = [] {
        if (CMiravoTrans* trans = miravoTrans()) {
            trans->LoadUsedCabinetLxy();
        }
    };
    hooks.calcBackupNetportRcvColorSpace = [] {
        if (CMiravoTrans* trans = miravoTrans()) {
            trans->CalcBackupNetportRcvColorSpace();
        }
    };
    hooks.cabinetRealMaxBrightNotice = [](const std::map<uint32_t, uint32_t>& brightness) {
        currentinstance::use<CActivePushToHostThread>([&](CActivePushToHostThread& push) {
            std::map<unsigned, int> list;
            for (const auto& [id, value] : brightness) {
                list[id] = static_cast<int>(value);
            }
            push.setPushParams(miravoToHost::getPrcCabinetRealMaxBright(list));
        });
    };
    return hooks;
}

namespace {

// The simulated chains follow the dispatcher's wall.
void installWallLayout()
{
    CSimulatedHardware::SLayout layout;
    layout.generation = []() -> std::optional<uint64_t> {
        CMiravoHelper* h = installedRequestHelper();
        if (h == nullptr || h->getDeviceBase() == nullptr) {
            return std::nullopt;
        }
        return h->getDeviceBase()->GetCabinetGeneration();
    };
    layout.chains = [] {
        CMiravoHelper* h = installedRequestHelper();
        return h != nullptr && h->getDeviceBase() != nullptr ? h->WallChains() : CSimulatedHardware::Chains{};
    };
    CSimulatedHardware::instance().setLayout(std::move(layout));
}

}  // namespace

void installHardwareHooks()
{
    setHardwareHooks(serviceHardwareHooks());
    installBoardNoticeHooks();
    installRcvCardIntakeHooks();
    installWallLayout();
    CArmToRcvCardFrame::setCabinetInfoReader([](uint16_t portNumber, uint16_t card) {
        if (CMiravoHelper* helper = installedRequestHelper(); helper != nullptr && helper->getDeviceBase() != nullptr) {
            Nmiravo::SRcvCabinetInfoParam info;
            unsigned short brightness = 0;
            helper->getCabinetInfo(portNumber, card, info, brightness);
        }
    });
}
