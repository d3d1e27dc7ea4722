#pragma once
// The device model the hardware model reads in a test: the current one, or
// else one of the dispatcher's processor kind, made here and made current.

#include "core/TestHome.h"
#include "core/ValueTypes.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"

inline CDeviceBase* testDevice()
{
    TestHome::path();
    if (CDeviceBase* current = currentDevice()) {
        return current;
    }
    // Kept to the end of the program, like the dispatcher's.
    static CDeviceBase* const own = new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true);
    setCurrentDevice(own);
    return own;
}
