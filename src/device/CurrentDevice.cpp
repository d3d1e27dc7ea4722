/*
 * Shares one unowned device pointer between threads through an atomic; null until first set.
 */
#include "device/CurrentDevice.h"

#include <atomic>

namespace {
std::atomic<CDeviceBase*> g_currentDevice{nullptr};
}  // namespace

CDeviceBase* currentDevice()
{
    return g_currentDevice.load();
}

void setCurrentDevice(CDeviceBase* device)
{
    g_currentDevice.store(device);
}
