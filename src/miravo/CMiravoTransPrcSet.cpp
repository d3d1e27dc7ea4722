// Processor-level settings on the hardware: name, network, factory reset,
// test pattern, freeze, blackout and the link error counters.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CPushLog2Host.h"
#include "storage/CSaveParam.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::basicData;
using transshared::helper;
using transshared::kAll;

// The test modes that show the stored picture.
constexpr int kPictureModes[] = {25, 26};

// Guards g_lanApplier, which one thread may replace while another is fetching it to run.
std::mutex g_lanMutex;
// Empty until setLanApplier installs one.
CMiravoTrans::LanApplier g_lanApplier;

// Most significant byte first.
void putAddress(uint8_t (&out)[4], int32_t value)
{
    // The unsigned copy lets the shifts work on plain bits: 0xC0A80001, negative as an int32_t,
    // gives 192, 168, 0, 1 from the shifts by 24, 16, 8 and 0.
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

std::string dotted(const uint8_t (&address)[4])
{
    tagUIPV4 ip;
    std::copy(std::begin(address), std::end(address), ip.octet);
    return CNetworkUtils::transIPNumToString(ip);
}

// Returns the applier's own result, or false when none is installed.
bool applyStoredLan(int wait)
{
    CMiravoTrans::LanApplier applier;
    {
        // The applier is copied under the lock and called after its release. A slow one does not
        // hold up setLanApplier, and one that calls setLanApplier itself does not deadlock.
        std::lock_guard<std::mutex> lock(g_lanMutex);
        applier = g_lanApplier;
    }
    if (!applier) {
        spdlog::warn("applyStoredLan: no LAN configuration installed, nothing applied");
        return false;
    }
    return applier(wait);
}

}  // namespace

// The front of the group list, or nullptr when the list is empty. Test patterns use this group,
// while freeze and blackout use currentOutputGroup().
std::shared_ptr<COutputGroup> CMiravoTrans::firstOutputGroup()
{
    const CDeviceSimulatorHelper& helper = transshared::helper();
    return helper.m_outputGroups.empty() ? nullptr : helper.m_outputGroups.front();
}

void CMiravoTrans::setLanApplier(LanApplier applier)
{
    std::lock_guard<std::mutex> lock(g_lanMutex);
    g_lanApplier = std::move(applier);
}

bool CMiravoTrans::Set0Delay(int32_t /*delay*/) { return true; }

// The log push and the save run whether or not the name changed; the result only tells if
// SetDeviceName returned nonzero.
bool CMiravoTrans::SetPrcName(const std::string& name)
{
    spdlog::info("SetPrcName string.name {}", name);
    tagSDeviceName record;
    // A name longer than the field is cut to its size, and one that fills it leaves no terminating
    // zero.
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof(record.name)));
    const bool changed = basicData()->SetDeviceName(record) != 0;
    CPushLog2Host().PushProcessorNameLog();
    CSaveParam::getInstance()->SaveParam();
    spdlog::info("CSaveParam::getInstance()->SaveParam() done");
    return changed;
}

bool CMiravoTrans::SetPrcNetwork(bool dhcp, int32_t address, int32_t mask, int32_t gateway)
{
    CBasicData& basic = *basicData();
    // Starts from the stored setting, so whatever is not overwritten below keeps its value.
    tagSNetworkSetting setting = basic.GetDeviceNetWork();
    setting.dhcp = dhcp ? 1 : 0;
    putAddress(setting.ip, address);
    putAddress(setting.mask, mask);
    putAddress(setting.gateway, gateway);
    spdlog::debug("static_ip:{}", dotted(setting.ip));
    spdlog::debug("subnet_mask:{}", dotted(setting.mask));
    spdlog::debug("default_gateway:{}", dotted(setting.gateway));
    const bool changed = basic.SetDeviceNetwork(setting) != 0;
    // Applied even when unchanged. The addresses reach the system's
    // configuration as arguments of their own, in dotted form.
    CNetworkUtils::SetIpAddress(setting, CNetworkUtils::GetConfigLanName());
    return changed;
}

bool CMiravoTrans::SetPrcRcvsRearLedlight(bool /*on*/, bool /*type*/)
{
    CArmToRcvCardFrame::A2FSetRcvCardBeacon(kAll, 0, kAll, kAll, 0);
    return true;
}

bool CMiravoTrans::SetPrcRestoreFactory(bool keepAddress, bool /*keepEdid*/, bool /*keepLayout*/)
{
    CBasicData& basic = *basicData();
    basic.SetCurrentProjectUUID(GetNULL_UUID());
    // Without a device only the id in the basic data is cleared.
    if (m_pDeviceBase != nullptr) {
        m_pDeviceBase->SetCurrentProjectID(GetNULL_UUID());
    }
    // The reset below sets the network back too, and the name's save
    // writes what is stored: a kept address is put back before it.
    const tagSNetworkSetting kept = basic.GetDeviceNetWork();
    helper().ModifyParamResetFactory(keepAddress ? 1 : 0);
    SetParamInfoToProcessor();
    if (keepAddress) {
        basic.SetDeviceNetwork(kept);
    }
    uint64_t mask = CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory();
    CArmToFpgaFrame::SetParamToFpga(mask, false);
    // SetPrcName ends in SaveParam, which is why no save is called here. Anything that must be
    // stored has to be in place before this call.
    SetPrcName("Processor");
    // A new address goes to the system last, after the reset values have been saved; a kept one is
    // already in force.
    if (!keepAddress) {
        applyStoredLan(0);
    }
    return true;
}

// Sets the mode on the first output group, then either starts a thread that sends the picture
// followed by the modes, or sends the modes directly. False means that the group's mode did not
// change, that there is no group, or that the thread did not start.
bool CMiravoTrans::SetPrcTestpattern(bool enable, int32_t item)
{
    // These statics carry the last request from call to call and are shared by all CMiravoTrans
    // objects.
    static bool lastEnable = enable;
    static int32_t lastType = item;
    // Seeded once from the group's mode at the first call, so a picture mode already in force then
    // is not sent again. It later changes only when a picture thread starts.
    static int32_t lastSendTestModePic = [] {
        const std::shared_ptr<COutputGroup> group = firstOutputGroup();
        return group == nullptr ? 0 : static_cast<int32_t>(group->GetOGRealTimeParam().mode);
    }();
    spdlog::info("enable: {}   bOverdrive: {}", enable, item);
    const std::shared_ptr<COutputGroup> group = firstOutputGroup();
    if (group == nullptr) {
        return false;
    }
    const int code = CMiravoTransDataConverter().TransTestMode(item);
    // Disabling stores mode 0 whatever the item is.
    const bool changed = group->SetTestMode(static_cast<uint8_t>(enable ? code : 0), 0) != 0;
    bool sendModes = true;
    if (m_pictureCount == 1) {
        // The picture just imported is on its way already.
        m_pictureCount = 0;
    } else if (changed && std::find(std::begin(kPictureModes), std::end(kPictureModes), code) != std::end(kPictureModes) &&
               code != lastSendTestModePic) {
        // The lock is held while restartThread joins the previous picture thread, so
        // sendTestPicture must never take it.
        std::lock_guard<std::mutex> lock(m_pictureThreadMutex);
        // The previous one only sends and returns.
        if (!restartThread(m_pictureThread, [this] { sendTestPicture(); }, "SetPrcTestpattern: the picture")) {
            return false;
        }
        // Set only after the thread has started, so a failed start leaves this picture due at the
        // next mode change.
        lastSendTestModePic = code;
        // The thread sends the modes itself after the data; sending them here as well could put
        // them ahead of the picture.
        sendModes = false;
    }
    // A repeated request sends nothing. Going from picture 25 to a plain pattern and back to 25
    // sends only the modes, because 25 is still the last picture sent.
    if (sendModes && (enable != lastEnable || item != lastType)) {
        CArmToFpgaFrame::setTestMode();
        CArmToFpgaFrame::setTestModeRgb();
    }
    lastEnable = enable;
    lastType = item;
    return changed;
}

void CMiravoTrans::sendTestPicture()
{
    // Cleared before the reporter starts: a reporter that read true would skip its slow climb and
    // run straight to 100.
    m_bPictureSendDone.store(false);
    ThreadSendHandlePicProgress();
    CArmToFpgaFrame::SendTestPicData(true);
    // Raised once SendTestPicData has returned; the reporter notices after its current wait and
    // goes to its finish.
    m_bPictureSendDone.store(true);
    CArmToFpgaFrame::setTestMode();
    CArmToFpgaFrame::setTestModeRgb();
}

bool CMiravoTrans::SetPrcFreezeout(bool freeze)
{
    spdlog::info("freeze: {}", freeze);
    const std::shared_ptr<COutputGroup> group = helper().currentOutputGroup();
    // FreezeScreen returning 0 ends the call with false, and no frame is sent.
    if (group == nullptr || group->FreezeScreen(freeze ? 1 : 0) == 0) {
        return false;
    }
    CArmToFpgaFrame::A2FFreezeScreen();
    return true;
}

bool CMiravoTrans::SetPrcBlackout(bool blackout)
{
    spdlog::info("blackout: {}", blackout);
    const std::shared_ptr<COutputGroup> group = helper().currentOutputGroup();
    // Same pattern as SetPrcFreezeout: the frame goes out only after the group has returned
    // nonzero.
    if (group == nullptr || group->EnableScreen(blackout ? 1 : 0) == 0) {
        return false;
    }
    CArmToFpgaFrame::A2FEnableScreen();
    return true;
}

bool CMiravoTrans::ResetTransceiverInfo()
{
    CArmToFpgaFrame::setResetErrorRate();
    return true;
}

bool CMiravoTrans::SetPrcUpgrade(const char* /*data*/, int32_t /*length*/) { return true; }

bool CMiravoTrans::SetPrcPushrule(bool /*temperature*/, bool /*voltage*/, bool /*fan*/, bool /*signal*/,
                                  bool /*card*/, bool /*port*/, bool /*vector*/)
{
    return true;
}
