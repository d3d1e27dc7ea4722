#pragma once

#include <cstdint>
#include <string>

class CDeviceBase;

// Copies the hardware model's state into the device model.
class CTrans2Miravo {
public:
    // The device model is not owned.
    explicit CTrans2Miravo(CDeviceBase* device);

    // The initial copy at parameter initialisation.
    void InitParamToMiravo();
    // The copy of the hardware values that every request sees.
    void SetRealParamInfo();

    void SetProcessorType();
    void SetProcessorMACAddr();
    void SetNetworkControl();
    void SetPrcName();
    void LoadCabinetGamutFromFile();

    // Six bytes give "xx-xx-xx-xx-xx-xx"; empty for a null pointer or no bytes.
    std::string TransMACAddr(const uint8_t* bytes, uint8_t count) const;

private:
    CDeviceBase* m_pDeviceBase = nullptr;
};
