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

    // Builds the device's input-signal list from the present input boards.
    void SetInputSignalInfos();

    void SetProcessorType();
    void SetProcessorMACAddr();
    void SetNetworkControl();
    void SetGenlockInfo();
    void SetProcessorVsyncFrameRate();
    // Current genlock source and reference input; no notification.
    void SetCurGenlockinfo();
    void SetSignalConnected();
    void SetPrcName();
    void LoadCabinetGamutFromFile();

    // Number of the selected SFP: 0 gives 1, 1 gives 2, any other value 0.
    static uint32_t TransSFPSelected(const uint8_t& selected);

    // Application signal type of an input-port type.
    static int TransSignalType(uint8_t portType);

    // Six bytes give "xx-xx-xx-xx-xx-xx"; empty for a null pointer or no bytes.
    std::string TransMACAddr(const uint8_t* bytes, uint8_t count) const;

private:
    CDeviceBase* m_pDeviceBase = nullptr;
};
