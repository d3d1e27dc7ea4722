#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDeviceBase;
class COutputGroup;
struct SDColorGamutInfo;

// Turns the device model's settings into the hardware model's state.
class CMiravoTrans {
public:
    // The device model is not owned.
    explicit CMiravoTrans(CDeviceBase* device);

    // Start-up push of the device model's parameter set into the hardware model.
    void SetParamInfoToProcessor();

    // Largest maximum luminance among the cabinet parameters in use; 0 when none.
    uint32_t CalcUsedCabinetMaxBrightness();

    // Stores the date and time (year cut to 16 bits, the others to 8) in the
    // hardware model's device data, which sets the clocks when it changed;
    // true when it changed.
    bool SetPrcTimeInfo(int year, int month, int day, int hour, int minute, int second);

    // ---- Dynamic gamut. Each records its call and arguments with the other
    // builders that do not reach the hardware yet, and returns true.
    bool SetDynaOnOff(bool enable);
    // The fifteen request values as received (units of 1e-5).
    bool SetDynaColorspace(int globalSelect, int redSelect, int redX, int redY, int greenSelect, int greenX,
                           int greenY, int blueSelect, int blueX, int blueY, int whiteSelect, int whiteX, int whiteY,
                           int colorTemperature, bool hdmiInfoFrame);
    bool SetCustomColorGamut(const SDColorGamutInfo& gamut);
    bool SetDynaColorTempAdjust(bool enable);
    // ---- end of dynamic gamut

    // ---- Receiving cards and seams. Each records its call and arguments with
    // the other builders that do not reach the cards yet.
    // At most kMaxBeaconIds ids: more give false and nothing is recorded.
    bool SetBeaconEnable(const std::vector<std::string>& cabinetIds, bool on);
    static constexpr size_t kMaxBeaconIds = 65535;
    bool AbandonAllBeacon();
    // Whether the cabinet's card is found.
    bool SetRcvCalibration(const std::string& cabinetId, int type);
    bool SeamsSetCrosshair(bool rowValid, int rowPos, int rowStart, int rowEnd, bool colValid, int colPos,
                           int colStart, int colEnd);
    // ---- end of receiving cards and seams
    // ---- Input signals on the hardware. Each records its call and arguments
    // with the other builders that do not reach the hardware yet.
    // The nineteen request values as received (chromaticities in 1e-4); true.
    bool SetSignalColorspace(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                             int globalSelect, int redSelect, int redX, int redY, int greenSelect, int greenX,
                             int greenY, int blueSelect, int blueX, int blueY, int whiteSelect, int whiteX, int whiteY,
                             bool hdmiInfoFrame);
    // True when the hardware model has a present input port at this slot,
    // board type and port index (signalIndex).
    bool SetSignalBalance(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int balance,
                          int deEmphasis, int outputSwing);
    // ---- end of input signals on the hardware

    // ---- cabinet parameter packs ----
    // Removes the run-data root's pack archives whose pack has left the
    // cabinet library. Pack files are not translated in this build: the
    // call is only counted and logged.
    void DeleteAllPackParams();
    int DeleteAllPackParamsCalls() const { return m_deleteAllPackParamsCalls.load(); }
    // ---- end of cabinet parameter packs ----
    // ---- Receiving-card colour ----
    // Receiving-card colour updates; each records its call for now.
    void SetRcvsPQGain(const int& unused, const int& useStored);
    void DealAllNetportRcvColorInfo(int bright, int colourSpace);
    void setScreenLxy();
    void setOGCustomTargetColorSpace();
    // ---- end of receiving-card colour ----
    // ---- Receiving-card order indication of output ports ----
    // Port -1 names every port. Records its call and arguments with the
    // other builders that do not reach the hardware yet, and returns true.
    bool SetNetworkPortOrder(int port, bool enable);
    // ---- end of receiving-card order indication ----

private:
    // ---- cabinet parameter packs ----
    std::atomic<int> m_deleteAllPackParamsCalls{0};
    // ---- end of cabinet parameter packs ----
    void pushOutputGroup(COutputGroup& group);
    void pushDeviceWide();

    CDeviceBase* m_pDeviceBase = nullptr;
};
