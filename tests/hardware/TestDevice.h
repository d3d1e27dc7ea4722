#pragma once
// The device model the hardware model reads in a test: the current one, or
// else one of the dispatcher's processor kind, made here and made current.

#include "core/TestHome.h"
#include "core/ValueTypes.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "hardware/HardwareConversions.h"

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

// Adds a cabinet of a parameter type on a device port (its application
// port number) at a layout index, its id numbered; false when refused.
inline bool addTestCabinet(CDeviceBase& device, uint16_t port, uint32_t paramType, uint32_t idNumber,
                           int layoutIndex = -1)
{
    SCabinetInfo cabinet;
    cabinet.id.data1 = idNumber;
    cabinet.iPortIndex = TransPortIdx(port);
    cabinet.iStringIndex = layoutIndex;
    cabinet.uParamType = paramType;
    return device.AddNewCabinet(cabinet);
}
