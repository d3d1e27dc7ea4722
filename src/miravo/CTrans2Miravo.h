#pragma once

#include <cstdint>
#include <string>

class CDeviceBase;

// Test-pattern code a receiving card reports (bits 3..7 of its state byte).
typedef int EFpgaRcvCardTestMode;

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

    // The application's test module type of a card's test-pattern code:
    // codes 0..20 give 2, 3, 4, 5, 6, 9, 10, 11, 12, 22, 7, 8, 15..21, 13,
    // 14; any other code 0.
    static int TransRcvTestMode(const EFpgaRcvCardTestMode& mode);

    // Application signal type of an input-port type.
    static int TransSignalType(uint8_t portType);

    // Six bytes give "xx-xx-xx-xx-xx-xx"; empty for a null pointer or no bytes.
    std::string TransMACAddr(const uint8_t* bytes, uint8_t count) const;

private:
    CDeviceBase* m_pDeviceBase = nullptr;
};
