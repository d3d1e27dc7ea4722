#pragma once

#include <functional>
#include <cstdint>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ValueTypes.h"
#include "core/frameWrapper.h"
#include "device/CInputSignal.h"
#include "device/CNetwork.h"
#include "device/COutputPort.h"
#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"
#include "device/CabinetLayoutRecords.h"
#include "device/ICabinetLibrary.h"
#include "device/IDeviceBase.h"
#include "hardware/DeviceColourState.h"
#include "miravo/MiravoTypes.h"
#include "miravo/StoreLimits.h"
#include "upgrade/CKestinFwUnpack.h"

class CAbstractProjectBak;
class CDeviceBase;
class CMiravoAuxiliary;
class CProjectFiles;
class CmiravoOptLog;
class CTrans2Miravo;
class CMiravoTrans;
class CActivePushToHostThread;
struct SPushToHostFrame;

namespace Nmiravo {
// The three parts of a cabinet's parameter id.
struct SRcvCabinetInfoParam {
    uint16_t manufacturerID = 0;
    uint16_t productFamily = 0;
    uint16_t quendaTVSID = 0;
};

// One basic-information reply of a receiving card, decoded.
struct SRcvCardInfo {
    uint8_t cardType = 0;
    uint8_t fpgaMain = 0;
    uint8_t fpgaSub = 0;
    bool temperatureValid = false;
    float temperature = 0.0f;  // degrees Celsius
    bool humidityValid = false;
    float humidity = 0.0f;  // percent
    uint32_t frameSum = 0;
    uint32_t errorFrames = 0;
    uint32_t workTime = 0;
    bool supportPemraBit = false;
    int32_t calibrationType = 0;
    uint16_t receiverIndex = 0;
    float voltages[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // volts
    uint8_t armMain = 0;
    uint8_t armSub = 0;
    bool support22a = false;
    bool supportBrightCali = false;
    bool supportColorCali = false;
    bool powerNormal[5] = {false, false, false, false, false};
    bool crcCheck = false;
    bool fanValid[2] = {false, false};
    uint16_t fanSpeed[2] = {0, 0};
    std::string serialNumber;
    uint16_t manufacturerID = 0;
    uint16_t productFamily = 0;
    uint16_t quendaTVSID = 0;
    uint16_t maxBrightness = 0;
    bool beacon = false;
    int32_t testModuleType = 0;
    SDColorGamutInfo originGamut;
    SDColorGamutInfo afterGamut;
};
}  // namespace Nmiravo

// ---- processor upgrade ----
// One program of the uploaded firmware package as the application sees it.
struct SRkUpgradeProgram {
    int32_t boardType = 0;
    int32_t programType = 0;
    int32_t programIndex = 0;
    int32_t mainVersion = 0;
    int32_t subVersion = 0;
    int32_t svnVersion = 0;
    std::string pcbVersion;
};
// ---- end of processor upgrade ----

// One module's gamut block of a module reply and whether its CRC matched.
struct SModuleColorGamutInfo {
    bool bCrcValid = false;
    float values[12] = {};
};

// One module's cabinet block: CRC match, the three identifiers and bytes
// 6..13 of the block.
struct SModuleCabinetInfo {
    bool bCrcValid = false;
    uint16_t manufacturerID = 0;
    uint16_t productFamily = 0;
    uint16_t quendaTVSID = 0;
    uint8_t extra[8] = {};
};

// Operations of the desktop application's requests on the device model.
class CMiravoHelper {
public:
    CMiravoHelper();
    // Removes the folder of this run below the simulator root.
    ~CMiravoHelper();
    CMiravoHelper(const CMiravoHelper&) = delete;
    CMiravoHelper& operator=(const CMiravoHelper&) = delete;

    CDeviceBase* getDeviceBase() const { return m_pDeviceBase; }
    // Record of the application's operations.
    CmiravoOptLog* GetMiravoLog() const { return m_optLog.get(); }
    // Translators between the hardware model and the device model.
    CTrans2Miravo* GetTrans2Miravo() const { return m_trans2Miravo.get(); }
    CMiravoTrans* GetMiravoTrans() const { return m_miravoTrans.get(); }
    CAbstractProjectBak* GetAbstractProjectBak() const { return m_projectBak.get(); }
    CMiravoAuxiliary* GetMiravoAuxiliary() const { return m_auxiliary.get(); }
    CKestinFwUnpack* GetFwUnpack() const { return m_fwUnpack.get(); }

    // The processor id and the current project id as text.
    std::string GetPrcUUID() const;
    std::string GetCurrentProjectID() const;
    // The simulator root, the processor id and "/": the folder of this run.
    std::string GetSimulatorPath() const;
    bool IsInit() const { return m_bInit; }

    // Stage 1: first start-up stage finished; stage 0: the second. Once both
    // are, every report writes the ready marker.
    void InitFinished(int stage);
    bool isInitFinished(int stage) const;
    // Path of the ready marker: the simulator root and the UDP port bound;
    // empty while no port is bound.
    static std::string readyMarkerPath();
    // Removes this run's ready marker when one is left from an earlier run.
    static void removeStaleReadyMarker();
    // Where to read the UDP port the event loop bound for the host (0 while
    // none is bound); an empty function while the loop has no UDP server.
    static void setUdpBoundPort(std::function<uint16_t()> port);

    // Copies the hardware model into the device model and on to the processor.
    void InitParamInfo();
    // The refresh before each request. It leaves the device model as it is,
    // so what the application set survives every request.
    void SetRealParamInfo() {}

    // The parameter-id parts and brightness of a receiving card's cabinet:
    // port 0xFFFF looks through every cabinet, card 0xFFFF takes the first
    // cabinet of the list. Outputs are left alone when nothing matches.
    void getCabinetInfo(unsigned short netportIdx, unsigned short rcvIdx, Nmiravo::SRcvCabinetInfoParam& info,
                        unsigned short& brightness);

    // Receiving-card replies (each reply is read only within its length; a
    // reply shorter than its layout is skipped with a log line).
    // Decodes one basic-information reply; false when it is too short.
    bool InitRcvBuf08Ex(const SRcvBuffer& reply, Nmiravo::SRcvCardInfo& info) const;
    // Copies one 48-byte gamut block or 32-byte cabinet block and checks it
    // against its stored CRC.
    static void InitModuleOriginGamutInfoBuf08Ex(const unsigned char* block, SModuleColorGamutInfo& info,
                                                 const unsigned char* crc);
    static void InitModuleCabintInfoBuf08Ex(const unsigned char* block, SModuleCabinetInfo& info,
                                            const unsigned char* crc);
    void SetRcvModuleColorGamutInfoOriginal0t15(const std::vector<SRcvBuffer>& replies);
    void SetRcvModuleColorGamutInfoAfter0t15(const std::vector<SRcvBuffer>& replies);
    void SetRcvModuleCabinetTypeInfo0t15(const std::vector<SRcvBuffer>& replies);
    void SetRcvModuleColorGamutInfoOriginal16t31(const std::vector<SRcvBuffer>& replies);
    void SetRcvModuleColorGamutInfoAfter16t31(const std::vector<SRcvBuffer>& replies);
    void SetRcvModuleCabinetTypeInfo16t31(const std::vector<SRcvBuffer>& replies);
    bool ReceiverBasicInfoValidity(const std::vector<SRcvBuffer>& replies) const;
    bool RcvModuleColorGamutInfoOriginal0t15Validity(const std::vector<SRcvBuffer>& replies) const;
    bool RcvModuleColorGamutInfoAfter0t15Validity(const std::vector<SRcvBuffer>& replies) const;
    bool RcvModuleCabinetTypeInfo0t15Validity(const std::vector<SRcvBuffer>& replies) const;

    // Receiver update of one output port: Begin, the replies, Finished.
    void SetRcvUpdateBegin(int portNumber);
    void SetReceiverBasicInfos(const std::vector<SRcvBuffer>& replies, bool keepModules);
    void SetReceiverUpgradeStatus(const std::vector<SRcvBuffer>& replies);
    // The replies to one detect type (0xFF with the keep flag, 0x0B, 0x0F,
    // 0x0D or 0x09) to the reader of that type.
    void SetRcvReplies(int detectType, const std::vector<SRcvBuffer>& replies, bool keepModules);
    // notify false stores the port's cards without telling the application.
    // A port's update of one basic reply list with the keep flag, whose
    // replies read as those of the port's last such update, which stored
    // and told nothing, while the receivers have not changed since, reads,
    // stores and tells nothing: it would come to the same.
    void SetRcvUpdateFinished(bool notify = true);
    // The cards behind a port whose board is gone: dropped, and told as
    // missed.
    void DropPortReceivers(const SOutputMask& port);

    // Output-port connection intake.
    void SetPortConnectBegin();
    void SetPortConnect(const SOutputMask& mask, const bool& connected);
    void SetFiberConnect(const SOutputMask& mask, const bool& connected);
    void SetPortConnectFinished();

    // Input-signal intake.
    // A report's target primaries when the board reports some, else those
    // stored (the default data's).
    static void KeepUnreportedTargets(const SHDRStatus& stored, SCnntSignalStatus& reported);
    void SetSignalUpdateBegin();
    void AddCnntSignalStatus(const SSignalMask& mask, const SCnntSignalStatus& status);
    void AddDisCnntSignal(const SSignalMask& mask);
    void SetSignalUpdateFinished();

    // Where the intake's notifications go: the service's push thread unless
    // another thread is named here (null: the service's again).
    void SetPushThread(CActivePushToHostThread* thread) { m_pushThread = thread; }
    // Queues one notification there (also for the hardware-state copy).
    void pushToHost(const SPushToHostFrame& frame);

    // ---- Picture settings of the current project: scaler, test pattern,
    // blackout fade time and global colour. Each writes its line on the
    // operation log and changes only the device model; each returns true
    // whatever the device model stored, but for a refused picture.
    bool SetScalerEnable(bool enable);
    bool SetViewportRect(int left, int top, int width, int height);
    bool SetViewportScalerMode(int mode);
    bool SetActiveAreaAspectRatio(int ratio);
    bool SetActiveAreaRect(int left, int top, int width, int height);
    bool SetTestpatternFormat(int format, bool restrictTo);
    bool SetAdjustment(int speed, int spacing, int gradientStretch);
    // Alpha is always 255.
    bool SetCustomColor(int red, int green, int blue);
    // The bytes are the whole picture file. False, with the stored picture
    // kept, for a picture of 8 MiB or more.
    bool ImportPicture(const char* data, int length);
    // Only logged: buffer and length are left as they are.
    bool CaptureSignalAsPic(char* buffer, int& length);
    bool ClearCustomPicture();
    // Tenths.
    bool SetBlackoutFadeTime(int fadeTime);
    bool SetGlobalBrightness(int brightness, bool overdrive);
    // supportEnable is not used.
    bool SetGlobalColorTemperature(int kelvin, bool enable, bool supportEnable);
    // Hundredths.
    bool SetGamma(int gamma);
    bool SetGlowmetry(bool pemraBit, bool grayscaleRefinement);
    // Hundredths of a percent each.
    bool SetColorGain(int intensity, int red, int green, int blue);
    bool SetBrightnessAdjustType(int type, int overridePercent);
    bool SetGrayscaleOptimization(bool on);
    // The custom temperature in hundredths.
    bool SetThermalEffectRemoval(bool on, int source, int customTemperature);
    bool SetPeakBrightness(bool on, int peak);
    // ---- end of picture settings

    // --- Detection queries: read-only views of the device model for the
    // answers of main frame 1. Getters that fill a list or map fill the one
    // they are handed (GetProjectInfos appends).
    int GetPrcType() const;
    std::string GetPrcMacAddr() const;
    std::string GetPreEchoViewAddress() const;
    void GetFirmwareInfos(std::vector<SFirmwareInfo>& infos) const;
    SProcessorSupportInfo GetSupportInfos() const;
    SHardwareInfo GetProcessorHardware() const;
    // Frames per second.
    double GetProcessorVysncFrame() const;
    std::string GetBkImageMd5() const;
    std::string GetTestImageMd5() const;
    std::vector<std::string> GetFrameImageMd5() const;
    std::string GetProcessorName() const;
    void GetChipTemperatures(std::vector<SDeviceTemperature>& temperatures) const;
    // Appends every stored project in ascending order of its id.
    void GetProjectInfos(std::vector<SProjectBasicInfo>& infos) const;
    void GetNetworkControl(SNetworkControl& network) const;
    bool GetCabinetBackLed() const;
    bool GetOnlyRearIndicator() const;
    bool GetFreezeOnOff() const;
    bool GetBlackoutOnOff() const;
    bool GetTestPatternOnOff() const;
    int GetTestPatternType() const;
    // Log duration and saved size as the application is told them: always 2 and 30.
    std::pair<int32_t, int32_t> GetLogInfo() const;
    SDColorGamutInfo GetCustomColorGamut() const;
    bool IsExistOtherSafewareConnect() const;
    SGenlockSource GetCurGenlockSource() const;
    void GetCabinetRealMaxBright(std::map<uint32_t, int>& brightness) const;
    void GetReferenceInStatus(SReferenceInStatus& status) const;
    void GetInputSignalMasks(std::vector<SSignalMask>& masks) const;
    bool IsSignalConnected(const SSignalMask& mask) const;
    SCnntSignalStatus GetStatus(const SSignalMask& mask) const;
    SEDIDSupport GetEDIDSupport(const SSignalMask& mask) const;
    void GetOutputPortMasks(std::vector<SOutputMask>& masks) const;
    // The port's record; a port the model does not hold reads as the default
    // record (no key, type 0, not connected, 1 Gbit/s, no fixed backup).
    SOutputPort GetOutputPortInfo(const SOutputMask& mask) const;
    int GetPortType(const SOutputMask& mask) const;
    bool IsPortConnected(const SOutputMask& mask) const;
    // Gbit/s.
    double GetNetworkPortSpeed(const SOutputMask& mask) const;
    void GetOutputFiberInfos(std::map<SOutputMask, SOutputFiber>& fibers) const;
    void GetAllReceiversInfo(std::map<SOutputMask, std::map<int, SReceiverStatus>>& receivers) const;
    int GetCabinetPackCount() const;
    SCabinetLibPackInfo GetCabinetLibPackInfo(int index) const;
    std::string GetCabinetPackId(int index) const;
    // The first-pack file of the running project's cabinet parameters, whole,
    // in a new[] buffer the caller frees with delete[]; data and size stay as
    // they were when the file cannot be opened, null and 0 when it reads short.
    void GetCabinetParamFirstPack(char*& data, int& size) const;
    void GetHistoryLogInfos(std::vector<std::string>& lines) const;
    void GetTransceiverInfos(std::vector<STranscFirmInfo>& infos) const;
    // Reads a whole file as GetCabinetParamFirstPack describes.
    static void ReadWholeFile(const std::string& path, char*& data, int& size);
    // --- end of detection queries
    // ---- Processor settings (main frame 2). Each logs itself on the
    // operation log and returns true whatever the device model reports.
    bool SetPrcName(const std::string& name);
    // The addresses as the application sends them (127.0.0.1 is 0x7F000001).
    bool SetPrcNetwork(bool dhcp, int ip, int mask, int gateway);
    bool SetPrcRcvsRearLedlight(bool on, bool onlyRear);
    // Resets the project groups, clears the current project and the project
    // list and names the processor "Simulator"; the keep flags are carried.
    // Holds the project lock throughout.
    bool SetPrcRestoreFactory(bool keepAddress, bool keepEdid, bool keepLayout);
    // The pattern type is stored only while the pattern is enabled.
    bool SetPrcTestpattern(bool enable, int item);
    bool SetPrcFreezeout(bool on);
    bool SetPrcBlackout(bool on);
    // Hands the date and time to the hardware model's clock.
    bool SetPrcTimeInfo(int year, int month, int day, int hour, int minute, int second);
    // Accepted and not kept.
    bool SetPrcPushrule(bool temperature, bool freeze, bool blackout, bool testPattern, bool signalPicture,
                        bool histogram, bool vectorDiagram);
    // Empties the link counters of every transceiver (all) or of those whose
    // five key values equal a selected chip's.
    bool ResetTransceiverInfo(bool all, const std::vector<SChipMask>& selection);
    // ---- end of processor settings
    // ---- Health alerts (main frame 5, sub frame 19) and dynamic gamut
    // (sub frame 20). Each writes only its own name on the operation log;
    // the health operations change only the device model and return true,
    // the dynamic-gamut ones then hand the setting to the translator and
    // return its result.
    bool SetBInputAlert(bool on);
    // Frame rate in hundredths of a hertz. False, with nothing stored, for
    // an input not listed yet when the list holds the expected-input limit.
    bool SetInputSignalInfo(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                            bool selected, bool expectFormat, int width, int height, int frameRate);
    bool SetCableErrorRate(bool on);
    bool SetRcvTemperatureInfo(bool on, int limit);
    bool SetRcvHumidity(bool on, int limit);
    // Bounds in tenths of a volt.
    bool SetRcvVoltage(bool on1, int min1, int max1, bool on2, int min2, int max2, bool on3, int min3, int max3,
                       bool on4, int min4, int max4);
    bool SetRcvPSU(bool allPower);
    bool SetRcvFan(bool on);
    bool SetBEmailNotify(bool on);
    bool SetBRecoveryNotify(bool on);
    // None of the five values is logged.
    bool SetSenderMail(const std::string& address, const std::string& password, const std::string& smtpServer,
                       bool sslOn, int port);
    // Replaces the recipient list with these, in order.
    bool SetReceiverMails(const std::vector<SRkRecevierMail>& mails);
    bool SetBAlwaysDisplay(bool on);
    bool SetDynaOnOff(bool enable);
    // Chromaticities and colour temperature in units of 1e-5.
    bool SetDynaColorspace(int globalSelect, int redSelect, int redX, int redY, int greenSelect, int greenX,
                           int greenY, int blueSelect, int blueX, int blueY, int whiteSelect, int whiteX, int whiteY,
                           int colorTemperature, bool hdmiInfoFrame);
    // Stored without marking the project, written to the custom gamut file
    // (a failed write is only logged) and handed to the translator.
    bool SetCustomColorGamut(SDColorGamutInfo gamut);
    bool SetDynaColorTemp(bool enable);
    // ---- end of health alerts and dynamic gamut
    // ---- Input signals (5,1,x) and colour processing (5,2,x) to (5,5,x).
    // Each writes its line on the operation log and changes the device model;
    // an input the device model does not hold under exactly these five keys
    // is left alone. Indexes reach the device model unchecked.
    // Frame rate in hundredths of a hertz.
    bool SetSignalEDID(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int width,
                       int height, int frameRate, int selectItem, int bitDepth);
    bool SetSignalFormat(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                         int colorFormat, int quantiRange);
    // PQ gain in hundredths.
    bool SetGlobalHDRInfo(int hdrFormat, bool maxCllOverride, int maxCllValue, int pqGain, bool pqAutoBrighten,
                          bool hlgDynamicCalibration);
    bool SetSignalColorAdjust(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                              int blackLevel, int contrast, int hue, int saturation);
    bool SetSignalHightlight(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int red,
                             int green, int blue);
    bool SetSignalShadow(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int red,
                         int green, int blue);
    // Chromaticities in units of 1e-4; the colour temperature stored is 6500 K.
    // Stores the colour space, then returns the translator's result.
    bool SetSignalColorspace(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                             int globalSelect, int redSelect, int redX, int redY, int greenSelect, int greenX,
                             int greenY, int blueSelect, int blueX, int blueY, int whiteSelect, int whiteX, int whiteY,
                             bool hdmiInfoFrame);
    // Stored only when the translator finds the input port; its result.
    bool SetSignalBalance(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int balance,
                          int deEmphasis, int outputSwing);
    bool SetSignalLowLatency(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                             bool enable);
    bool SetColorRepalceEnable(bool enable);
    bool SetOriTargetColor(int originalRed, int originalGreen, int originalBlue, int targetRed, int targetGreen,
                           int targetBlue);
    // Tolerances in hundredths.
    bool SetReplaceRule(int colorTolerance, int brightnessTolerance, bool applyToHue, bool applyToSaturation,
                        bool applyToBrightness);
    // Softness and strength in tenths.
    bool SetColorReplaceShow(int softness, int strength, bool viewMatte, int method, bool skinToneProtection);
    bool SetColorMagicEnable(bool enable);
    // Adjustments in tenths.
    bool SetColorHSV(int colorType, int hue, int saturation, int value);
    bool SetColorRGB(int colorType, int red, int green, int blue);
    bool SetColorCurvesEnable(bool enable);
    bool SetCurCurvesType(int curveType);
    bool SetCurCurvesLock(bool locked);
    // Points narrowed to floats, in order.
    bool SetCurvesPosition(int curveType, const std::vector<SRkPoint>& points);
    // Only logged: the table is not kept.
    bool SetCurvesTable(int curveType, const std::vector<int>& grayScale);
    bool SetReferencesPosition(const std::vector<SRkPoint>& points);
    bool Set3DLUTEnable(bool enable);
    // Only logged.
    bool Clear3DLUTData();
    // Tenths of a percent.
    bool Set3DLUTStrength(int strength);
    bool Set3DLUTFileInfo(const std::string& fileName, const std::string& title);
    // Exactly 4913 entries of 4-fraction-bit codes at the current video
    // network bit depth; false, with the stored table kept, for any other count.
    bool Set3DLUTTable(const std::vector<SRkCubePosition>& entries);
    // A signed fixed-point word with fracBits fraction bits as a float (both
    // parts keep the sign); intBits is not used. Logs itself on every call.
    float SetWordToFloat(int word, int intBits, int fracBits);
    // ---- end of input signals and colour processing
    // ---- Video network, failover, view, output ports and presets (main
    // frame 5, sub frames 10 to 12, 16 and 17). Each writes its line on the
    // operation log and changes only the device model (the port order goes
    // to the translator); each returns true unless said otherwise.
    bool SetVideoNetworkBitDepth(int depth);
    bool SetAdditionalVideoDelay(int delay);
    // Stores the setting and the current source, then the vsync rate it
    // gives (the input's current rate for source 2; 60 below 10 Hz); each
    // change is queued as its notification. Frame rate in thousandths.
    bool SetGenlockSource(int source, int slot, int boardType, int sameBoardIndex, int signalIndex,
                          int signalType, int internalFrameRate);
    // Degree in millionths, percent in hundred-thousandths.
    bool SetPhaseOffset(int offset, int degree, int percent, int rows, int pixels);
    bool SetFramerateMulti(int mode, int frequencyMulti, int framerateMulti);
    // All ten frames, those beyond the list at their defaults; false, with
    // nothing stored, for more than ten.
    bool SetFrameMultiplexing(const std::vector<SRkFrameMultiplexing>& entries);
    // Speed, angle and custom rate in thousandths; the camera rate is a flag.
    bool SetShuttersync(int mode, int position, bool prioritiseRefreshRate, int shutterSpeed, int shutterAngle,
                        int cameraFrameRate, int customFrameRate, int sensorType, int readoutTime);
    bool SetGenLockFrameMulti(int multi);
    bool SetLowLatency(bool on);
    bool SetVirtualPixels(int mode, int routing, int rowOffset, int colOffset);
    bool Set3DInfo(int type, SSigle3D single, SDouble3D twoInput);
    // The device model keeps images of frames 0 to 9 under 8 MiB.
    bool SetFrameMultiplexingImage(int index, const char* data, int length);
    bool SetFailOverRole(int role);
    bool SetFailOverBehavior(int behavior);
    // Records naming no port change nothing; the others are applied in order.
    bool SetNetportBackup(const std::vector<SRkPortBackup>& entries);
    bool SetForbiddenVSyncSwitch(bool forbidden);
    // The primary is looked up only for a backup; the fibre's net ports follow.
    bool SetFiberBackup(const std::vector<SRkPortBackup>& entries);
    bool SetCanvasSize(int selectItem, int width, int height);
    // Zoom in tenths; clears the file-present flag.
    bool SetBackgroundConfig(bool visible, int zoomRatio, int offsetX, int offsetY);
    // The device model keeps a picture under 8 MiB and its digest.
    bool ImportBackground(const char* data, int length);
    bool ClearBackground();
    bool SetGridInfo(int red, int green, int blue, int spacing, int alpha);
    bool SetHDREnable(bool on);
    bool SetCanvasEditEnable(bool on);
    bool SetShowGroupName(bool on);
    // Scaling in thousandths.
    bool SetViewScalingOffset(int scaling, int offsetX, int offsetY);
    bool SetNetworkPortColor(int port, int red, int green, int blue, int alpha);
    // The translator's result.
    bool SetNetworkPortOrder(int port, bool enable);
    bool CancelPreset(int index);
    bool SetPresetName(int index, const std::string& name);
    bool SetPresetConfig(int index, const std::string& name, bool colorMask, bool positionMask, bool videoMask,
                         bool dynaColorMask);
    // Applies the slot, then queues the current project's archive as the
    // preset-load notification when there is one.
    bool LoadPreset(int index);
    // ---- end of video network, failover, view, output ports and presets
    // ---- Simulator default data ----
    // Fills the device model with the simulated processor's defaults and
    // installs the default project and cabinet pack in this run's folder;
    // last, the current wall's cards as cabled (CableWall).
    void SetDefaultInfo();
    // Head of every detection request: runs SetDefaultInfo when this run's
    // folder is missing or the defaults were never loaded. Callers on other
    // threads wait for a run in progress and find the folder in place.
    void CheckSimulatorFolder();
    // Whether the default project loaded into the device model.
    bool IsProjectLoaded() const { return m_bProjectLoaded; }
    // The simulated hardware's receiving-card chains, as the wall's
    // cabinets make them (wallchains::derive); the hardware follows them
    // where it is read (CSimulatedHardware::followLayout).
    std::map<std::pair<uint16_t, uint8_t>, uint16_t> WallChains() const;
    // The receivers of every net port of the present output boards as the
    // simulated cards' replies make them, stored without notifications:
    // the cards the processor found at power-on. One turn of the receiver
    // intake.
    void TakeSimulatedCards();
    // The wall's cards as cabled before power-on: the simulated chains set
    // to the wall's without a notification, then their cards taken in.
    void CableWall();
    // Runs one hand-over to the receiver intake (SetRcvUpdateBegin to
    // SetRcvUpdateFinished, for any ports) while no other thread uses it.
    void InRcvIntakeTurn(const std::function<void()>& handOver);
    // The archive BEXON_START_PROJECT names, checked as an imported one is
    // (it unpacks and holds a project's basic information, here with an id
    // other than the null id): the defaults then make it the current
    // project. False, with one error line, when it is no such archive.
    bool SetStartProject(const std::string& file);
    // Back to the start: the project archives removed unless keepProjects
    // (those kept stay listed), the default data installed again as the
    // first detection installs it, then the current project's change
    // (0x010701) pushed to the desktop. Waits for project operations under
    // way.
    void ResetToStart(bool keepProjects);
    // ---- end of simulator default data ----
    // ---- Projects and cabinet parameter packs (main frames 3 and 4) ----
    // Each writes its line on the operation log. Project and pack ids that
    // name files must be id texts (CMiravoAuxiliary::IsIdText); any other id
    // changes nothing and fails. Open, close, the current project's data and
    // the other project operations run one at a time.
    // Loads the project's archive and makes it current; false, with nothing
    // changed, when there is no archive; false, with the project defaults
    // and no current project, when it does not load.
    bool OpenProject(const std::string& projectId);
    // Saves the current project and closes it, then resets the project
    // defaults; false, with the project kept open, when the save fails.
    bool CloseCurProject();
    bool AddNewProject(SNewProjectInfo info);
    bool DeleteProject(const std::string& projectId);
    // Stores the archive under the id with the name made unique ("_back"
    // appended while a listed project has it); an archive of that id is
    // replaced only by one written whole and readable.
    bool ImportProject(const std::string& name, const std::string& projectId, const char* data, int length);
    // The stored archive whole; false, with data empty, when it is missing
    // or reads short.
    bool ExportProject(const std::string& projectId, std::vector<char>& data);
    bool RenameProject(const std::string& projectId, const std::string& name);
    // Saves the current project into its archive; true without one.
    bool SaveCurProject();
    // Stores the current project as another project (never the null id).
    bool SaveAsCurProject(const std::string& name, const std::string& newProjectId);
    // Reads the bytes as a cabinet layout; false when they cannot be written.
    bool ImportCanvasLayout(const char* data, int length);
    // The current project as an archive: built in memory once the default
    // project loaded (no file is made), else the stored one read whole;
    // data empty when there is none.
    void GetCurProjectData(std::vector<char>& data, SProjectContainInfo contains, bool unused);
    // ---- Project switch of the host commands ----
    // Opens the project, first saving and closing the current one when one
    // is open (wasOpen), as one operation: no autosave falls between the
    // close and the open. False, with the project kept open and nothing
    // opened, when the close fails; the open's own result is not reported.
    bool SwitchToProject(const std::string& projectId, bool& wasOpen);
    // The project lock, which the project operations hold; the autosave and
    // the factory restore take it here, so that they fall between them.
    std::unique_lock<std::mutex> LockProjects();
    // Observers for tests: one called with the project lock held once a
    // switch's close is done and before its open; one called by LockProjects
    // before it waits for the lock. Set while no project operation runs.
    void SetProjectSwitchObservers(std::function<void()> betweenCloseAndOpen, std::function<void()> lockAsked);
    // ---- end of project switch ----

    bool ImportCabinetParamPack(const std::string& packId, const char* data, int length);
    bool ExportCabinetParamPack(const std::string& packId, std::vector<char>& data);
    bool DeleteCabinetParamPack(const std::string& packId);
    bool SetCabinetParamPackZOrder(const std::string& packId, int zOrder);
    bool SetCabinetFirstUsePack(int typeId, const std::string& packId);
    bool RestoreDefaultParamPack();

    // The file layer of these operations; a test may hand in a stand-in.
    CProjectFiles* GetProjectFiles() const { return m_projectFiles.get(); }
    void SetProjectFiles(std::unique_ptr<CProjectFiles> files);
    // ---- end of projects and cabinet parameter packs ----
    // ---- Detection of cabinet packs (main frame 1, sub frame 7) ----
    // The sub-pack archive of a pack id, read as GetCabinetParamFirstPack
    // describes; nothing for an id that is not an id text.
    void GetAllCabinetPacks(const std::string& packId, char*& data, int& size) const;
    // ---- end of detection of cabinet packs ----
    // ---- Processor upgrade (main frame 2, sub frame 9) ----
    // One upload at a time: an upload holds the upgrade lock from its first
    // progress report to its last; part imports, program lists and upgrade
    // starts take it too and so wait for a running upload.
    // Starts the upload of one whole file on a thread of its own, which owns
    // the bytes and runs SetPrcUpgrade.
    void StartPrcUpgrade(int kind, std::vector<char> data);
    // The upload: a 2 s pause (a stop ends the upload there), then the file
    // of the kind written anew and handed to ParseUpgradeFile, with task
    // progress reports (type 1) on the way.
    void SetPrcUpgrade(int kind, const char* data, int length);
    // Processor type 12: report 15 % and hand the file to the package
    // reader; any other type: status 7 at 100 %.
    void ParseUpgradeFile(const std::string& path, int kind);
    // Queues one task-progress report {1, status, percent, 0, 0, 0, 0}.
    void pushParams(int status, int percent);
    // The programs of the last package read that fit present boards.
    bool GetPrcUpgradePrograms(std::vector<SRkUpgradeProgram>& programs);
    // Hands the targets and the file of the remembered kind to the upgrade manager.
    bool UpgradeProcessor(std::vector<SRkUpgradeProcessor>& targets, std::shared_ptr<_stFrameWrapper> request);
    // Appends one piece to the file of the kind (piece 0 starts it anew);
    // false when it cannot be opened, is not written whole (the file is then
    // removed) or would grow to 2 GiB (the file is then kept as it was).
    bool PartImportUpgradeFile(int packSum, int packIndex, int kind, const char* data, int length);
    // Wakes every upload in its pause, which then ends, and joins every
    // upload thread; later uploads run again.
    void StopPrcUpgrades();
    // The package reader; a test may hand in another.
    void SetFwUnpack(std::unique_ptr<CKestinFwUnpack> reader) { m_fwUnpack = std::move(reader); }
    // ---- end of processor upgrade ----

    // ---- Receiving cards and on-screen display ----
    // Cabinets are named by their id text; a cabinet's card is the one the
    // device model finds for it.
    bool SetBeaconEnable(const std::vector<std::string>& cabinetIds, bool on);
    bool AbandonAllBeacon();
    bool ResetCabinetRcv(const std::string& cabinetId);
    // Simulated reload: the cards as they are, with progress, pushed.
    bool ReloadCabinet(const std::vector<SPortRcvIndexs>& ports);
    bool SetRcvTestPattern(const std::string& cabinetId, int pattern);
    bool SetRcvCalibration(const std::string& cabinetId, int type);
    // Simulated save: progress pushed, the ids not used.
    bool SaveRcvParam(const std::vector<std::string>& cabinetIds);
    bool SetOSDEnable(const std::string& cabinetId, bool on);
    bool SetOSDShowType(const std::string& cabinetId, int type);
    bool SetOSDBigFontEnable(const std::string& cabinetId, bool on);
    bool SetOSDShowFrontPage(const std::string& cabinetId, int page);
    bool ClearCableError(int portIndex);
    // Most positions one reload may name (80 ports of 128 cards).
    static constexpr size_t kMaxReloadCards = 10240;
    // ---- end of receiving cards and on-screen display ----

    // ---- Seam correction ----
    bool SetOSCMStatus(bool enter, bool saveQuit);
    bool SetGlobalCalibration(int type);
    bool SetScreenShowInfo(int mode);
    // Leaves data and length as they are: nothing is read back.
    bool SeamsReadbackTargetData(int port, int card, int x, int y, int width, int height, char*& data, int& length);
    bool SeamsSendTargetData(int port, int card, int x, int y, int width, int height, const char* data, int length);
    bool SeamsSetCrosshair(bool rowValid, int rowPos, int rowStart, int rowEnd, bool colValid, int colPos,
                           int colStart, int colEnd);
    bool SetSeamEnable(bool on);
    bool ResetAllSeam(int port, int card);
    bool SeamsSendDeltaData(int port, int card, int moduleWidth, int moduleHeight, int x, int y, int width,
                            int height, bool vertical, std::vector<SRKSeamPointData> points);
    bool MultiSeamsSendDeltaData(SRKMultiSeamData seams);
    bool MultiSeamsSendRealData(SRKMultiSeamRealData seams);
    bool ColorAdjustSetTargetData();
    // ---- end of seam correction ----
    // ---- Cabinets of the wall layout (main frame 5, sub frame 15) ----
    // Ids arrive as text and are parsed as far as they go; ids the layout
    // does not hold change nothing. Each returns true unless said otherwise.
    // Most entries one add or removal list may hold: a longer list fails
    // with nothing changed.
    static constexpr size_t kMaxCabinetList = 65535;
    // False, with nothing added, when the type is neither in the cabinet
    // library nor among the sets in use, or its parameter file is missing,
    // and for a new id when the layout holds the cabinet limit (for a list:
    // when its new ids would pass it).
    // An existing id is replaced, unlocked and with its override gain off.
    bool AddNewCabinet(SRkAddCaninets cabinet);
    // All or nothing: every entry is checked (cabinet library only) before
    // any is added; true for an empty list.
    bool AddMultiCabinet(const std::vector<SRkAddCaninets>& cabinets);
    // Beacons off, receiving-card test pattern 0, then the cabinets removed.
    bool DeleteCabinet(const std::vector<std::string>& cabinetIds);
    // Removes as DeleteCabinet does, then sets the string indexes.
    bool DelteCabinetAndSetLayout(const std::vector<std::string>& cabinetIds,
                                  const std::vector<SRkCabinetStringIndex>& stringIndexes);
    bool SetCabinetZOrder(const std::string& cabinetId, int zOrder);
    bool SetCabinetBelongLayer(const std::vector<std::string>& cabinetIds, const std::string& layerId);
    bool SetCabinetBelongGroup(const std::vector<std::string>& cabinetIds, const std::string& groupId);
    // The type is not checked against the library.
    bool SetCabinetParamType(const std::vector<std::string>& cabinetIds, int typeId, int width, int height);
    bool SetCabinetPosition(const std::vector<SRkCabinetPosition>& positions);
    bool SetCabinetStringIndex(const std::vector<SRkCabinetStringIndex>& stringIndexes);
    bool SetCabinetLocked(const std::vector<std::string>& cabinetIds, bool locked);
    // Gains in hundredths of a percent.
    bool SetCabinetOverrideGain(const std::vector<std::string>& cabinetIds, bool enable, int intensity, int red,
                                int green, int blue);
    // Only sets in use change; a later entry for the same type wins.
    bool SetUsedParamColorSpace(const std::vector<SRkUsedParamColorSpace>& spaces);
    // ---- end of cabinets of the wall layout ----

    // ---- Signal splicing (main frame 5, sub frame 18) ----
    // Each writes its line on the operation log and changes only the device
    // model's signal layers and input viewports; each returns true, also
    // when the device model stored nothing. Layer ids are 8-4-4-16 text,
    // parsed as far as they go; an input is named by its five keys. A new
    // layer past the processor's signal layer count (its support
    // information) is not stored: a warning line, still true.
    bool AddNewSignalLayer(const std::string& layerId, int slot, int boardType, int sameBoardIndex, int signalIndex,
                           int signalType, int zOrder, int x, int y, int width, int height, int zoomMode);
    // deleteAll removes every layer whatever layerId holds.
    bool DeleteSignalLayer(const std::string& layerId, bool deleteAll);
    bool LockSignalLayer(const std::string& layerId, bool locked);
    bool SetSignalLayerScaler(const std::string& layerId, int x, int y, int width, int height, int zoomMode);
    // Applied in list order; no other layer is renumbered.
    bool SetSignalLayerZOrder(const std::vector<SRkSignalLayerZOrder>& orders);
    // The cut area and zoom mode of the input, shared by all its layers.
    bool SetSignalCutInfo(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int x, int y,
                          int width, int height, int zoomMode);
    // Stored without marking the project.
    bool SetLayerLayoutInfo(int layoutType);
    bool SetSignalCropSwith(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, bool enable);
    bool SetLayerInputSource(const std::string& layerId, int slot, int boardType, int sameBoardIndex, int signalIndex,
                             int signalType);
    // ---- end of signal splicing ----
    // ---- Canvas layers and cabinet groups (main frame 5, sub frames 13
    // and 14). Ids are SUUID texts, read as far as they go; each operation
    // writes its line on the operation log, changes only the device model
    // and returns true, also for an id that names nothing. Adding a new id
    // when the store holds its limit (canvas layers, groups) stores nothing
    // and returns false.
    bool AddNewLayer(const std::string& layerId, const std::string& name, int zorder, bool show);
    bool DeleteLayer(const std::string& layerId);
    bool SetLayerName(const std::string& layerId, const std::string& name);
    bool SetLayerZOrder(const std::string& layerId, int zorder);
    bool SetLayersShow(const std::string& layerId, bool show);
    // Alpha 255, unlocked, default overrides; the id also goes twice to the
    // default logger.
    bool AddNewGroup(const std::string& groupId, const std::string& name, int red, int green, int blue, int x,
                     int y);
    bool DeleteGroup(const std::string& groupId);
    bool SetGroupName(const std::string& groupId, const std::string& name);
    bool SetGroupColor(const std::string& groupId, int red, int green, int blue, int alpha);
    bool SetGroupLock(const std::string& groupId, bool locked);
    bool SetGroupPositon(const std::string& groupId, int x, int y);
    // Gamma in hundredths, divided in single precision.
    bool SetGroupOverrideColor(const std::string& groupId, bool enable, int brightness, bool overdrive,
                               int colorTemperature, int gamma, bool pemraBit, bool grayscaleRefinement);
    // Gains in hundredths of a percent.
    bool SetGroupOverrideGain(const std::string& groupId, bool enable, int intensity, int red, int green, int blue);
    // ---- end of canvas layers and cabinet groups ----

private:
    // ---- Processor upgrade ----
    struct SUploadThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_upgradeMutex;
    std::mutex m_uploadMutex;
    std::condition_variable m_uploadWake;
    bool m_uploadStop = false;
    std::list<SUploadThread> m_uploads;
    // ---- end of processor upgrade ----
    // ---- Projects and cabinet parameter packs ----
    // Saves the current project at path; on success refreshes its list
    // entry's size and time.
    bool saveCurrent(const std::string& path, bool removeRunCabinetFolder);
    // Names, registers and moves a written archive from temp onto path;
    // on failure temp is removed and the list entry restored.
    bool installArchive(const std::string& temp, const std::string& path, const std::string& name,
                        const std::string& projectId);
    // Shared, so that the helper can be destroyed where the type is unknown.
    std::shared_ptr<CProjectFiles> m_projectFiles;
    std::mutex m_projectMutex;
    std::function<void()> m_betweenCloseAndOpen;
    std::function<void()> m_projectLockAsked;
    // OpenProject and CloseCurProject with m_projectMutex held.
    bool openProjectLocked(const std::string& projectId);
    bool closeCurProjectLocked();
    // ---- end of projects and cabinet parameter packs ----
    // ---- Cabinets of the wall layout ----
    // Whether the type's parameter set (library, then the sets in use when
    // allowed) is known and its parameter file exists.
    bool cabinetTypeUsable(uint32_t typeId, bool alsoInUse);
    void addCabinet(const SRkAddCaninets& cabinet);
    // Whether the cabinet limit leaves room for the list's ids not held yet.
    bool roomForCabinets(const std::vector<SRkAddCaninets>& cabinets);
    void removeCabinets(const std::vector<std::string>& cabinetIds);
    // An override gain from the requests' hundredths (10000 is 100.0), for
    // groups and cabinets alike.
    static SOverrideGain overrideGainOf(bool enable, int intensity, int red, int green, int blue);
    // ---- end of cabinets of the wall layout ----
    // The module readers: which reply, which half of the module slots.
    enum class EModuleReply { OriginGamut, AfterGamut, CabinetType };
    void setRcvModuleInfo(const std::vector<SRcvBuffer>& replies, EModuleReply kind, int firstModule);
    bool moduleGamutValidity(const std::vector<SRcvBuffer>& replies) const;

    std::unique_ptr<CmiravoOptLog> m_optLog;
    std::unique_ptr<CMiravoAuxiliary> m_auxiliary;
    CDeviceBase* m_pDeviceBase = nullptr;
    std::unique_ptr<CAbstractProjectBak> m_projectBak;
    std::unique_ptr<CTrans2Miravo> m_trans2Miravo;
    std::unique_ptr<CMiravoTrans> m_miravoTrans;
    std::unique_ptr<CKestinFwUnpack> m_fwUnpack;
    SStoreLimits m_storeLimits;

    // Hardware-state intake between begin and finish of an update.
    SOutputMask m_rcvUpdatePortMask;
    std::map<int32_t, SReceiverStatus> m_tmpRcvInfos;
    // A port's last update that stored and told nothing: the receivers'
    // change count and model then, and each reply's length and read bytes.
    struct SRcvQuietUpdate {
        uint64_t changes = 0;
        CDeviceBase* device = nullptr;
        std::vector<uint8_t> replies;
    };
    std::map<SOutputMask, SRcvQuietUpdate> m_rcvQuietUpdates;
    // The update between Begin and Finished: its basic reply lists, whether
    // it is still one list with the keep flag, the change count before its
    // first read, its replies' bytes (when it may be remembered) and
    // whether it was found the same as the remembered one.
    struct SRcvUpdateWatch {
        int basicLists = 0;
        bool single = true;
        uint64_t changes = 0;
        std::vector<uint8_t> replies;
        bool same = false;
    };
    SRcvUpdateWatch m_rcvUpdate;
    // The basic replies of a port's update found the same as its last quiet
    // one; false (and the replies read) when they are not.
    bool RcvRepliesAsBefore(const std::vector<SRcvBuffer>& replies);
    // The remembered replies read, once the update turned out to need them.
    void ReadRcvRepliesAsBefore();
    void SetReceiverBasicInfosRead(const std::vector<SRcvBuffer>& replies, bool keepModules);
    std::map<SOutputMask, bool> m_tmpPortConnects;
    std::map<SOutputMask, bool> m_tmpFiberConnects;
    std::map<SSignalMask, SCnntSignalStatus> m_tmpCnntSignals;
    std::vector<SSignalMask> m_tmpDisCnntSignals;
    CActivePushToHostThread* m_pushThread = nullptr;

    std::string m_className = "CMiravoHelper";
    std::atomic<bool> m_bInit{false};
    std::atomic<bool> m_bProjectLoaded{false};
    std::mutex m_defaultInfoMutex;
    // The start project's archive and id; empty: the default project.
    std::vector<char> m_startProject;
    SUUID m_startProjectId;
    // Stores the start project's archive, lists it and loads it as the
    // current project (SetDefaultInfo's last step).
    void installStartProject();

    bool m_firstStage = false;
    bool m_secondStage = false;
    mutable std::mutex m_markerMutex;

    // The receiver intake's turns: its working map is one thread's at a time.
    std::mutex m_rcvIntakeMutex;
    // While the wall is set up (the defaults installed, a reset), the
    // simulated chains keep still and no detection pass runs: one under
    // way ends first. Cable then cables the wall (CableWall). Nests.
    class CWallSetUp {
    public:
        explicit CWallSetUp(CMiravoHelper& helper);
        ~CWallSetUp();
        CWallSetUp(const CWallSetUp&) = delete;
        CWallSetUp& operator=(const CWallSetUp&) = delete;
        void Cable();

    private:
        CMiravoHelper& m_helper;
        bool m_passesHeld = false;
    };
};
