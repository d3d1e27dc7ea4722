#pragma once
// The hardware model's calls out of its layer: FPGA commands, notices to the
// desktop application and the translator's receiving-card follow-ups. Each
// does nothing (or answers false) until the service installs its hooks.

#include <cstdint>
#include <functional>
#include <map>

struct SHardwareHooks {
    // ---- FPGA commands ----
    std::function<void(uint64_t mask, bool powerOn)> setParamToFpga;
    // enable: no other control program is connected.
    std::function<void(bool enable)> whenOtherSoftwareConnect;
    std::function<void(uint16_t slot, uint8_t boardType, uint16_t portIdx)> setColorSpaceConversionCoefficient;
    std::function<void(uint16_t slot, uint8_t boardType, uint8_t unused)> setGrayRangeExtend;

    // ---- Notices to the desktop application ----
    // The connect notice for the push thread (queued unless noPush); false
    // when there is no push thread.
    std::function<bool(bool connected, bool noPush)> connectNotice;
    // The output frame rate notice.
    std::function<void(double frameRate)> vsyncNotice;
    // The run-log line of an input signal that locks or is lost.
    std::function<void(uint16_t slot, uint16_t boardType, uint16_t videoType, uint16_t portIdx)> signalChangedLog;

    // ---- Receiving-card follow-ups of the translator ----
    // PQ gains and colour data of every card; false without a translator.
    std::function<bool()> rcvBrightnessFollowUp;
    // Screen chromaticities and the groups' target colour space again.
    std::function<void()> rcvColourFollowUp;
    // The temperature-dependent Lxy lists of the cabinet sets in use into
    // the receiving-card model.
    std::function<void()> loadUsedCabinetLxy;
    // The cards' colour-space coefficients between main and backup net ports.
    std::function<void()> calcBackupNetportRcvColorSpace;
    // The cabinets' real maximum brightness (parameter id -> brightness)
    // for the desktop application.
    std::function<void(const std::map<uint32_t, uint32_t>& brightness)> cabinetRealMaxBrightNotice;
};

// Replaces the installed hooks; an empty member does nothing.
void setHardwareHooks(SHardwareHooks hooks);

namespace hardware_hooks {
// False when no push hook is installed (nothing was done).
bool setParamToFpga(uint64_t mask, bool powerOn);
void whenOtherSoftwareConnect(bool enable);
void setColorSpaceConversionCoefficient(uint16_t slot, uint8_t boardType, uint16_t portIdx);
void setGrayRangeExtend(uint16_t slot, uint8_t boardType, uint8_t unused);
bool connectNotice(bool connected, bool noPush);
void vsyncNotice(double frameRate);
void signalChangedLog(uint16_t slot, uint16_t boardType, uint16_t videoType, uint16_t portIdx);
bool rcvBrightnessFollowUp();
void rcvColourFollowUp();
void loadUsedCabinetLxy();
void calcBackupNetportRcvColorSpace();
void cabinetRealMaxBrightNotice(const std::map<uint32_t, uint32_t>& brightness);
}  // namespace hardware_hooks
