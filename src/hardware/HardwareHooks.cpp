/*
 * Keeps one shared, immutable set of hook functions and forwards each hardware_hooks call to the
 * matching member. setHardwareHooks swaps in a whole new set under the mutex; a forwarding call
 * takes its own reference under the same mutex and runs the hook after releasing it. With no set
 * installed, or an empty member in it, nothing runs and the calls that return a bool answer false.
 */
#include "hardware/HardwareHooks.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {
std::mutex g_hooksMutex;
std::shared_ptr<const SHardwareHooks> g_hooks;

// The installed hooks, kept alive while a call runs.
std::shared_ptr<const SHardwareHooks> hooks()
{
    // The lock covers only the copy of the pointer, so a hook may itself call hardware_hooks or
    // setHardwareHooks without deadlocking here.
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_hooks;
}
}  // namespace

void setHardwareHooks(SHardwareHooks installed)
{
    // Built before the lock is taken, so allocation does not hold up callers. A call already
    // running keeps the old set.
    auto next = std::make_shared<const SHardwareHooks>(std::move(installed));
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks = std::move(next);
}

namespace hardware_hooks {

bool setParamToFpga(uint64_t mask, bool powerOn)
{
    if (auto h = hooks(); h && h->setParamToFpga) {
        h->setParamToFpga(mask, powerOn);
        // True means that a hook ran, not that the command succeeded: the hook returns nothing.
        return true;
    }
    return false;
}

void whenOtherSoftwareConnect(bool enable)
{
    if (auto h = hooks(); h && h->whenOtherSoftwareConnect) {
        h->whenOtherSoftwareConnect(enable);
    }
}

void setColorSpaceConversionCoefficient(uint16_t slot, uint8_t boardType, uint16_t portIdx)
{
    if (auto h = hooks(); h && h->setColorSpaceConversionCoefficient) {
        h->setColorSpaceConversionCoefficient(slot, boardType, portIdx);
    }
}

void setGrayRangeExtend(uint16_t slot, uint8_t boardType, uint8_t unused)
{
    if (auto h = hooks(); h && h->setGrayRangeExtend) {
        h->setGrayRangeExtend(slot, boardType, unused);
    }
}

bool connectNotice(bool connected, bool noPush)
{
    auto h = hooks();
    return h && h->connectNotice && h->connectNotice(connected, noPush);
}

void vsyncNotice(double frameRate)
{
    if (auto h = hooks(); h && h->vsyncNotice) {
        h->vsyncNotice(frameRate);
    }
}

void signalChangedLog(uint16_t slot, uint16_t boardType, uint16_t videoType, uint16_t portIdx)
{
    if (auto h = hooks(); h && h->signalChangedLog) {
        h->signalChangedLog(slot, boardType, videoType, portIdx);
    }
}

bool rcvBrightnessFollowUp()
{
    auto h = hooks();
    return h && h->rcvBrightnessFollowUp && h->rcvBrightnessFollowUp();
}

void rcvColourFollowUp()
{
    if (auto h = hooks(); h && h->rcvColourFollowUp) {
        h->rcvColourFollowUp();
    }
}

void loadUsedCabinetLxy()
{
    if (auto h = hooks(); h && h->loadUsedCabinetLxy) {
        h->loadUsedCabinetLxy();
    }
}

void calcBackupNetportRcvColorSpace()
{
    if (auto h = hooks(); h && h->calcBackupNetportRcvColorSpace) {
        h->calcBackupNetportRcvColorSpace();
    }
}

void cabinetRealMaxBrightNotice(const std::map<uint32_t, uint32_t>& brightness)
{
    if (auto h = hooks(); h && h->cabinetRealMaxBrightNotice) {
        h->cabinetRealMaxBrightNotice(brightness);
    }
}

}  // namespace hardware_hooks
