// Global colour: brightness, colour temperature, gains and gamma of the
// output group, then the receiving cards' colour resent.
#include <cstdint>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

using transshared::gainCode;
using transshared::outputGroupInUse;

namespace {
using transshared::basicData;

// The cards' shutter-sync parameters carry gamma and bit-depth state.
void resendShutterSync() { CArmToFpgaFrame::setShutterSync(1, {}, 1); }

}  // namespace

// Works from the brightness held in the device model; the argument is only logged. The model must
// therefore be updated before the call. False means either that something needed was absent or
// that no stored value changed, and in both cases no frame is sent.
bool CMiravoTrans::SetGlobalBrightness(int brightness, bool sendGammaBright)
{
    spdlog::info("brightness: {}  sendGammaBright: {}", brightness, sendGammaBright);
    CDeviceSimulator::getInstance();
    const auto& groups = CDeviceSimulator::m_helper.m_outputGroups;
    if (m_pDeviceBase == nullptr || groups.empty() || groups.front() == nullptr) {
        return false;
    }
    COutputGroup& group = *groups.front();
    const int nits = m_pDeviceBase->GetBrightness();
    const auto maximum = static_cast<int>(CalcUsedCabinetMaxBrightness());
    const CMiravoTransDataConverter convert;
    // The ratio is in ten-thousandths of the maximum of the cabinets in use, with the adjustment
    // type applied.
    const uint16_t ratio = convert.TransGlobalBrightness(nits, maximum, m_pDeviceBase->GetBrightnessAdjustType());
    bool changed = group.SetOGBright(ratio) != 0;
    changed = group.SetOGBrightNits(static_cast<uint16_t>(nits)) != 0 || changed;
    const bool optimise = m_pDeviceBase->GetGrayscaleOptimization();
    // With optimisation on, a ratio of 2500 gives a factor of 0.25. A ratio above 10000 or
    // optimisation off gives 1.0, so the factor never exceeds 1.
    const float gamma = optimise && ratio <= 10000 ? static_cast<float>(ratio / 10000.0) : 1.0F;
    CBasicData* basic = basicData();
    // Missing basic data skips only the gamma factor and keeps changes already found in the group.
    changed = (basic != nullptr && basic->SetGammaBirght(gamma) != 0) || changed;
    if (!changed) {
        return false;
    }
    // This is reached only after a change, so sendGammaBright cannot force a resend on its own.
    if (optimise || sendGammaBright) {
        resendShutterSync();
    }
    DealAllNetportRcvColorInfo(1, 0);
    return true;
}

bool CMiravoTrans::SetBrightnessAdjustType(int /*type*/, int /*overridePercent*/)
{
    if (m_pDeviceBase != nullptr) {
        // The new type is read from the device model inside SetGlobalBrightness, so it must be
        // stored there first.
        SetGlobalBrightness(m_pDeviceBase->GetBrightness(), true);
    }
    return true;
}

bool CMiravoTrans::SetGrayscaleOptimization(bool /*on*/)
{
    if (m_pDeviceBase != nullptr) {
        // The true flag matters when optimisation is switched off: the factor returns to 1.0, but
        // optimise is then false, and only the flag gets the shutter-sync frame sent.
        SetGlobalBrightness(m_pDeviceBase->GetBrightness(), true);
    }
    return true;
}

// Stores the support flag, switch and temperature, and resends the cards' colour if any of them
// changed. False also stands for an unchanged setting.
bool CMiravoTrans::SetGlobalColorTemperature(int kelvin, bool enable, bool supported)
{
    spdlog::info("color_temperature: {},bEnable: {},bSupport : {}", kelvin, enable, supported);
    COutputGroup* group = outputGroupInUse();
    CBasicData* basic = basicData();
    if (group == nullptr || basic == nullptr) {
        return false;
    }
    // Without the switch the colour temperature is always on.
    bool changed = basic->setColorTemperatureSwitchSupportFlag(supported ? 1 : 0) != 0;
    changed = group->EnableOGColorTemperature(supported ? (enable ? 1 : 0) : 1) != 0 || changed;
    // The temperature is narrowed to 16 bits, so values up to 65535 are kept exactly.
    changed = group->SetOGColorTemperature(static_cast<uint16_t>(kelvin)) != 0 || changed;
    if (!changed) {
        return false;
    }
    DealAllNetportRcvColorInfo(1, 0);
    return true;
}

// The arguments are only logged. The gains are taken from the device model and converted by
// gainCode, so the model has to hold the new gains before this call.
bool CMiravoTrans::SetColorGain(int intensity, int red, int green, int blue)
{
    spdlog::info("intensity_gain: {}, red_gain:{},green_gain:{},blue_gain{}", intensity, red, green, blue);
    COutputGroup* group = outputGroupInUse();
    if (group == nullptr || m_pDeviceBase == nullptr) {
        return false;
    }
    const SColorGain gain = m_pDeviceBase->GetGain();
    bool changed = group->SetOGBrightGain(gainCode(gain.iIntensityGain)) != 0;
    // Each setter precedes the ||, so all four gains are written whichever of them changed.
    changed = group->SetOGR(gainCode(gain.iRedGain)) != 0 || changed;
    changed = group->SetOGG(gainCode(gain.iGreenGain)) != 0 || changed;
    changed = group->SetOGB(gainCode(gain.iBlueGain)) != 0 || changed;
    if (changed) {
        DealAllNetportRcvColorInfo(1, 0);
    }
    return changed;
}

// Takes no value and tests for no change: each call resends the shutter-sync frame.
bool CMiravoTrans::SetGamma()
{
    resendShutterSync();
    return true;
}

// The flags are logged but not passed on. Both card switches go to all ports, followed by the
// shutter-sync frame, which is needed because it carries gamma and bit-depth state too.
bool CMiravoTrans::SetGlowmetry(bool pemraBit, bool grayscaleRefinement)
{
    spdlog::info("is_pemra_bit: {}, is_grayscale_refinement:{}", pemraBit, grayscaleRefinement);
    CArmToRcvCardFrame::setGammaCaliSwitch(kAllPorts, kAllPorts);
    CArmToRcvCardFrame::setPemraBitSwitch(kAllPorts, kAllPorts);
    resendShutterSync();
    return true;
}

bool CMiravoTrans::SetThermalEffectRemoval(const SThermalRemoval& /*removal*/)
{
    CArmToRcvCardFrame::setThermalEffectRemoval(kAllPorts, kAllPorts);
    return true;
}

bool CMiravoTrans::SetPeakBrightness(bool /*on*/, int /*value*/)
{
    CArmToFpgaFrame::setPeakBrightAndSharpen();
    return true;
}

bool CMiravoTrans::SetBlackoutFadeTime(int /*milliseconds*/) { return true; }
