#pragma once

#include <cstdint>

class CDeviceBase;
class COutputGroup;

// Turns the device model's settings into the hardware model's state.
class CMiravoTrans {
public:
    // The device model is not owned.
    explicit CMiravoTrans(CDeviceBase* device);

    // Start-up push of the device model's parameter set into the hardware model.
    void SetParamInfoToProcessor();

    // Largest maximum luminance among the cabinet parameters in use; 0 when none.
    uint32_t CalcUsedCabinetMaxBrightness();

private:
    void pushOutputGroup(COutputGroup& group);
    void pushDeviceWide();

    CDeviceBase* m_pDeviceBase = nullptr;
};
