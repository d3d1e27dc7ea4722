#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/CInputSignal.h"
#include "device/CNetwork.h"
#include "hardware/BoardRecords.h"
#include "hardware/HardwareRecords.h"
#include "hardware/VsyncInfo.h"

class CDeviceBase;
class CInputBoardSimulator;
class CInputPortSimulator;
struct SProcessorSupportInfo;
struct tagSULbSupportFlag;
struct tagSVibVideoColorAdjust;

// Test-pattern code a receiving card reports (bits 3..7 of its state byte).
typedef int EFpgaRcvCardTestMode;

// Copies the hardware model's state into the device model and converts the
// hardware model's codes into the desktop application's. It holds no state
// and takes no lock of its own: every call reads the hardware model afresh.
class CTrans2Miravo {
public:
    // The device model is not owned.
    explicit CTrans2Miravo(CDeviceBase* device);

    // The initial copy at parameter initialisation: signal, fibre and port
    // lists, cabinet gamut, current project, then the per-request copy.
    void InitParamToMiravo();
    void SetCurrentProjectID();
    // Builds the device's input-signal list from the present input boards.
    void SetInputSignalInfos();
    // Builds the device's fibre and net-port lists from the present output boards.
    void SetOutputPortInfos();
    void LoadCabinetGamutFromFile();
    void LoadCurrentProjectFromFile() {}

    // The copy of the hardware values that every request sees; pushes nothing.
    void SetRealParamInfo();
    void SetProcessorType();
    void SetProcessorMACAddr();
    void SetFirmwareInfos();
    void SetPreEchoViewAddress();
    // Whole seconds since the data manager was created; nothing while it
    // does not exist (it is never created here).
    void SetProcessorHardwareWorkTime();
    // Whole seconds of a microsecond time stamp.
    void SetProcessorHardwareWorkTime(uint64_t timeStampUs);
    // Chip and ambient temperatures; replace stores the whole list first,
    // push sends each changed entry to the desktop application.
    void SetTemperatureInfo(const bool& push, const bool& replace);
    void SetNetworkControl();
    void SetGenlockInfo();
    void SetProcessorVsyncFrameRate();
    // Current genlock source and reference input; push sends what changed.
    void SetCurGenlockinfo(const bool& push);
    // After a board report: the reference input as above, and the current
    // genlock source only when the boards report another one than at the
    // last report, so that a source the application chose stands until the
    // boards' own source changes.
    void SetReportedGenlockInfo(bool push);
    void SetSignalConnected();
    void SetSignalStatus();
    // The reported state of an input port from its video source (defaults
    // without one); an ST 2110 board adds its own part.
    static SCnntSignalStatus SignalStatusOf(const CInputBoardSimulator& board, const CInputPortSimulator& port);
    void SetOutputPortConnected();
    void SetNetworkPortSpeed();
    void SetSupportFlags();
    // The support record of the three capability words of the hardware
    // model: the video-processing flags, the second flag word and the
    // twelve-word block.
    static SProcessorSupportInfo SupportInfoOf(uint64_t vp, uint32_t udl, const tagSULbSupportFlag& ulb);
    void SetPrcName();
    void SetSerdesInfo();
    void SetCabinetRealMaxBriList();
    void SetEDIDSupport();

    // Operations that copy one hardware value into the device model. Those
    // reading the output group in use are false without one.
    bool SetPrcTestpattern(bool, int);
    bool SetPrcFreezeout(bool);
    bool SetPrcBlackout(bool);
    bool SetGlobalBrightness();
    bool SetGlobalColorTemperature();
    bool SetVideoNetworkBitDepth(int);
    bool SetSignalEDID(int, int, int, int, int, int, int);
    bool SetSignalFormat(int, int, int, int, int, int, int);
    // Every input's colour adjustment, without notification.
    bool SetSignalColorAdjust(int, int, int, int, int, int, int, int);
    // One input's colour adjustment after a host command changed it: stored
    // and pushed (0x010805) even when unchanged; false without that port.
    bool SetSignalColorAdjust(const SSignalMask& mask);
    std::string GetPrcUUID() const { return std::string(); }
    int GetPrcType() const { return 0; }
    std::string GetPrcMacAddr() const { return std::string(); }

    // Operations of the application that have no hardware value to copy:
    // they take the operation's arguments and do nothing.
    template <typename... Args>
    void LoadProjectBasicInfos(const Args&...) {}
    template <typename... Args>
    void LoadCabinetPackBasicInfos(const Args&...) {}
#define BEXON_TRANS_NOTHING_TO_COPY(name) \
    template <typename... Args>           \
    bool name(const Args&...)             \
    {                                     \
        return false;                     \
    }
    BEXON_TRANS_NOTHING_TO_COPY(SetPrcRcvsRearLedlight)
    BEXON_TRANS_NOTHING_TO_COPY(SetPrcRestoreFactory)
    BEXON_TRANS_NOTHING_TO_COPY(SetPrcTimeInfo)
    BEXON_TRANS_NOTHING_TO_COPY(SetPrcUpgrade)
    BEXON_TRANS_NOTHING_TO_COPY(SetPrcPushrule)
    BEXON_TRANS_NOTHING_TO_COPY(OpenProject)
    BEXON_TRANS_NOTHING_TO_COPY(CloseCurProject)
    BEXON_TRANS_NOTHING_TO_COPY(AddNewProject)
    BEXON_TRANS_NOTHING_TO_COPY(DeleteProject)
    BEXON_TRANS_NOTHING_TO_COPY(ImportProject)
    BEXON_TRANS_NOTHING_TO_COPY(ExportProject)
    BEXON_TRANS_NOTHING_TO_COPY(RenameProject)
    BEXON_TRANS_NOTHING_TO_COPY(ImportCabinetParamPack)
    BEXON_TRANS_NOTHING_TO_COPY(ExportCabinetParamPack)
    BEXON_TRANS_NOTHING_TO_COPY(DeleteCabinetParamPack)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetParamPackZOrder)
    BEXON_TRANS_NOTHING_TO_COPY(RestoreDefaultParamPack)
    BEXON_TRANS_NOTHING_TO_COPY(SetSignalEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetPQInfo)
    BEXON_TRANS_NOTHING_TO_COPY(SetSignalHightlight)
    BEXON_TRANS_NOTHING_TO_COPY(SetSignalShadow)
    BEXON_TRANS_NOTHING_TO_COPY(SetSignalColorspace)
    BEXON_TRANS_NOTHING_TO_COPY(SetSignalBalance)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorRepalceEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetOriTargetColor)
    BEXON_TRANS_NOTHING_TO_COPY(SetReplaceRule)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorReplaceShow)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorMagicEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorHSV)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorRGB)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorCurvesEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetCurCurvesType)
    BEXON_TRANS_NOTHING_TO_COPY(SetCurCurvesLock)
    BEXON_TRANS_NOTHING_TO_COPY(SetCurvesPosition)
    BEXON_TRANS_NOTHING_TO_COPY(SetCurvesTable)
    BEXON_TRANS_NOTHING_TO_COPY(Set3DLUTEnable)
    BEXON_TRANS_NOTHING_TO_COPY(Clear3DLUTData)
    BEXON_TRANS_NOTHING_TO_COPY(Set3DLUTStrength)
    BEXON_TRANS_NOTHING_TO_COPY(Set3DLUTFileInfo)
    BEXON_TRANS_NOTHING_TO_COPY(Set3DLUTTable)
    BEXON_TRANS_NOTHING_TO_COPY(SetScalerEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetViewportRect)
    BEXON_TRANS_NOTHING_TO_COPY(SetViewportScalerMode)
    BEXON_TRANS_NOTHING_TO_COPY(SetActiveAreaAspectRatio)
    BEXON_TRANS_NOTHING_TO_COPY(SetActiveAreaRect)
    BEXON_TRANS_NOTHING_TO_COPY(SetTestpatternFormat)
    BEXON_TRANS_NOTHING_TO_COPY(SetAdjustment)
    BEXON_TRANS_NOTHING_TO_COPY(SetCustomColor)
    BEXON_TRANS_NOTHING_TO_COPY(ImportPicture)
    BEXON_TRANS_NOTHING_TO_COPY(CaptureSignalAsPic)
    BEXON_TRANS_NOTHING_TO_COPY(ClearCustomPicture)
    BEXON_TRANS_NOTHING_TO_COPY(SetBlackoutFadeTime)
    BEXON_TRANS_NOTHING_TO_COPY(SetGamma)
    BEXON_TRANS_NOTHING_TO_COPY(SetGlowmetry)
    BEXON_TRANS_NOTHING_TO_COPY(SetColorGain)
    BEXON_TRANS_NOTHING_TO_COPY(SetAdditionalVideoDelay)
    BEXON_TRANS_NOTHING_TO_COPY(SetGenlockSource)
    BEXON_TRANS_NOTHING_TO_COPY(SetPhaseOffset)
    BEXON_TRANS_NOTHING_TO_COPY(SetFramerateMulti)
    BEXON_TRANS_NOTHING_TO_COPY(SetFrameMultiplexing)
    BEXON_TRANS_NOTHING_TO_COPY(SetShuttersync)
    BEXON_TRANS_NOTHING_TO_COPY(SetFailOverRole)
    BEXON_TRANS_NOTHING_TO_COPY(SetFailOverBehavior)
    BEXON_TRANS_NOTHING_TO_COPY(SetNetportBackup)
    BEXON_TRANS_NOTHING_TO_COPY(SetForbiddenVsyncSwitch)
    BEXON_TRANS_NOTHING_TO_COPY(SetCanvasSize)
    BEXON_TRANS_NOTHING_TO_COPY(SetBackgroundConfig)
    BEXON_TRANS_NOTHING_TO_COPY(ImportBackground)
    BEXON_TRANS_NOTHING_TO_COPY(ClearBackground)
    BEXON_TRANS_NOTHING_TO_COPY(SetGridInfo)
    BEXON_TRANS_NOTHING_TO_COPY(SetHDREnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetCanvasEditEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetShowGroupName)
    BEXON_TRANS_NOTHING_TO_COPY(SetViewScalingOffset)
    BEXON_TRANS_NOTHING_TO_COPY(AddNewLayer)
    BEXON_TRANS_NOTHING_TO_COPY(DeleteLayer)
    BEXON_TRANS_NOTHING_TO_COPY(SetGroupName)
    BEXON_TRANS_NOTHING_TO_COPY(SetLayerZOrder)
    BEXON_TRANS_NOTHING_TO_COPY(SetLayersShow)
    BEXON_TRANS_NOTHING_TO_COPY(AddNewGroup)
    BEXON_TRANS_NOTHING_TO_COPY(DeleteGroup)
    BEXON_TRANS_NOTHING_TO_COPY(SetLayerName)
    BEXON_TRANS_NOTHING_TO_COPY(SetGroupColor)
    BEXON_TRANS_NOTHING_TO_COPY(SetGroupLock)
    BEXON_TRANS_NOTHING_TO_COPY(SetGroupPositon)
    BEXON_TRANS_NOTHING_TO_COPY(SetGroupOverrideColor)
    BEXON_TRANS_NOTHING_TO_COPY(SetGroupOverrideGain)
    BEXON_TRANS_NOTHING_TO_COPY(AddNewCabinet)
    BEXON_TRANS_NOTHING_TO_COPY(DeleteCabinet)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetZOrder)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetBelongLayer)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetBelongGroup)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetParamType)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetPosition)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetStringIndex)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetLocked)
    BEXON_TRANS_NOTHING_TO_COPY(SetCabinetOverrideGain)
    BEXON_TRANS_NOTHING_TO_COPY(SetUsedParamColorSpace)
    BEXON_TRANS_NOTHING_TO_COPY(SetNetworkPortColor)
    BEXON_TRANS_NOTHING_TO_COPY(CancelPreset)
    BEXON_TRANS_NOTHING_TO_COPY(SetPresetName)
    BEXON_TRANS_NOTHING_TO_COPY(SetPresetConfig)
    BEXON_TRANS_NOTHING_TO_COPY(LoadPreset)
    BEXON_TRANS_NOTHING_TO_COPY(SetBeaconEnable)
    BEXON_TRANS_NOTHING_TO_COPY(AbandonAllBeacon)
    BEXON_TRANS_NOTHING_TO_COPY(ResetCabinetRcv)
    BEXON_TRANS_NOTHING_TO_COPY(ReloadCabinet)
    BEXON_TRANS_NOTHING_TO_COPY(SetRcvTestPattern)
    BEXON_TRANS_NOTHING_TO_COPY(SetRcvCalibration)
    BEXON_TRANS_NOTHING_TO_COPY(SetOSDEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetOSDShowType)
    BEXON_TRANS_NOTHING_TO_COPY(SetOSDBigFontEnable)
    BEXON_TRANS_NOTHING_TO_COPY(SetOSDShowFrontPage)
    BEXON_TRANS_NOTHING_TO_COPY(SetOSCMStatus)
    BEXON_TRANS_NOTHING_TO_COPY(SetGlobalCalibration)
    BEXON_TRANS_NOTHING_TO_COPY(SetScreenShowInfo)
    BEXON_TRANS_NOTHING_TO_COPY(SeamsReadbackTargetData)
    BEXON_TRANS_NOTHING_TO_COPY(SeamsSendTargetData)
    BEXON_TRANS_NOTHING_TO_COPY(ColorAdjustReadbackData)
    BEXON_TRANS_NOTHING_TO_COPY(ColorAdjustSetTargetData)
#undef BEXON_TRANS_NOTHING_TO_COPY

    // Converters. None fails: a value outside its table gives the default.
    // 12 for 12, else 0xFF00.
    int TransProcType(uint8_t type) const;
    // 1→1, 2→5, 3→3, 4→6, 5→2, any other 2.
    static int TransFirmwareType(tagEBoardActualChipType type);
    // Six bytes give "xx-xx-xx-xx-xx-xx"; empty for a null pointer or no bytes.
    std::string TransMACAddr(const uint8_t* bytes, uint8_t count) const;
    // Application pattern type of an output group's test mode 1..26; any other 255 (none).
    static int TransTestMode(const int& mode);
    // Application signal type of an input-port type.
    static int TransSignalType(uint8_t portType);
    bool TransQuanRange(uint8_t range) const;
    // Black level, contrast and saturation in hundredths, hue in 1/1024.
    SColorAdjust TransSignalColorAdjust(const tagSVibVideoColorAdjust& adjust) const;
    int TransVideoNetworkBitDepth(uint8_t depth) const;
    // maximum × ratio / 10000, truncated and saturated to u32.
    uint32_t TransGlobalBrightness(uint16_t ratio, uint32_t maximum) const;
    // The group's own temperature when its flag is set, else the device's.
    int TransSetGlobalColorTemperature(const tagSOGColorTemperature& temperature) const;
    // Hundredths of a hertz to hertz.
    static double TransFrameRate(float rate);
    static int TransYCbCrSampling(uint8_t code);
    static int TransSignalHDRFormat(uint8_t hdrFlag, uint8_t format);
    static int TransHDRColorSpace(uint8_t code);
    static int TransSignalBitWidth(uint8_t code);
    int TransOutPortType(uint8_t portType) const;
    // Gbit/s of a net port's speed code.
    double TransNetworkportSpeed(uint8_t portType, uint8_t code) const;
    int TransGenlockSource(const tagEVsync& kind) const;
    // SDI speed code of a live signal record to the application's; 255 for an unknown code.
    static int TransSDISignalSpeed(const uint8_t& speed);
    std::string TransPcbVersion(uint8_t code) const;
    // The application's test module type of a card's test-pattern code:
    // codes 0..20 give 2, 3, 4, 5, 6, 9, 10, 11, 12, 22, 7, 8, 15..21, 13,
    // 14; any other code 0.
    static int TransRcvTestMode(const EFpgaRcvCardTestMode& mode);

private:
    CDeviceBase* m_pDeviceBase = nullptr;
    // The genlock source of the last board report, once there was one.
    std::optional<SGenlockSource> m_reportedGenlock;
};
