#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ValueTypes.h"
#include "miravo/MiravoTypes.h"

class CDeviceBase;
class COutputGroup;
struct S3DLUTPoint;
struct SDColorGamutInfo;
struct SDouble3D;
struct SPrcProgressInfo;
struct SRkFrameMultiplexing;
struct SRkPoint;
struct SSigle3D;
struct SThermalRemoval;
struct SRkPortBackup;
struct SRkSignalLayerZOrder;
struct SSignalLayer;

// The time base of the picture-progress reporter's waits.
class IProgressClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~IProgressClock() = default;
    virtual TimePoint now() = 0;
    // Waits on wake, lock held, until the deadline or until stop() holds;
    // returns stop().
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline,
                           const std::function<bool()>& stop) = 0;
};

// Turns the device model's settings into the hardware model's state.
class CMiravoTrans {
public:
    // The device model is not owned.
    explicit CMiravoTrans(CDeviceBase* device);
    // Joins the test pattern's picture thread, wakes and joins the progress
    // reporter; no report leaves after.
    ~CMiravoTrans();
    CMiravoTrans(const CMiravoTrans&) = delete;
    CMiravoTrans& operator=(const CMiravoTrans&) = delete;

    // ---- Picture-transfer progress ----
    // Starts the reporter of a picture transfer unless one runs (false
    // then); false, logged, when its thread cannot start. The caller clears
    // the done flag first. Without the done flag the climb ends after
    // kProgressBound, as if it were set.
    static constexpr std::chrono::minutes kProgressBound{10};
    bool ThreadSendHandlePicProgress();
    // 1 when the done flag changed to the argument, 0 when it had it already.
    int8_t SetPicSendDoneFlag(bool done);
    // One report at once: task type 14 when kind is not 0, else 13.
    bool SendHandlePorcess(const uint16_t& percent, const uint8_t& kind);
    // Whether a reporter exists (its flag clears after its last report).
    bool isProgressReporterRunning() const { return m_bProgressThreadStarted.load(); }
    // Replacements for tests: the clock of the waits, where reports go
    // (default: the push thread's queue) and how threads are started.
    using ProgressSink = std::function<void(const SPrcProgressInfo&)>;
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;
    void setProgressClock(std::shared_ptr<IProgressClock> clock);
    void setProgressSink(ProgressSink sink);
    void setThreadStarter(ThreadStarter starter);
    // ---- end of picture-transfer progress ----

    // ---- Processor settings ----
    // Each runs on the caller's thread and returns true when accepted or
    // changed, as said per operation.
    // Accepted, nothing done.
    bool Set0Delay(int32_t delay);
    // The name's first 64 bytes as the device name, announced and saved;
    // true when it changed.
    bool SetPrcName(const std::string& name);
    // DHCP flag and addresses (most significant byte the first octet) into
    // the device network, applied to the LAN interface even when
    // unchanged; true when it changed.
    bool SetPrcNetwork(bool dhcp, int32_t address, int32_t mask, int32_t gateway);
    // Switches every card's locate beacon off; the flags have no effect.
    bool SetPrcRcvsRearLedlight(bool on, bool type);
    // Factory values, name "Processor", no current project. With
    // keepAddress the network setting survives the reset and the LAN is
    // left alone; without it the LAN gets the reset setting.
    bool SetPrcRestoreFactory(bool keepAddress, bool keepEdid, bool keepLayout);
    // Test pattern of the first output group; a picture pattern sends its
    // picture on a thread of its own. False without a group or when that
    // thread cannot start; else whether the mode changed.
    bool SetPrcTestpattern(bool enable, int32_t item);
    // Freeze and blackout of the output group in use; true when changed
    // and sent.
    bool SetPrcFreezeout(bool freeze);
    bool SetPrcBlackout(bool blackout);
    // Resets the link error-rate counters.
    bool ResetTransceiverInfo();
    // Accepted, nothing done.
    bool SetPrcUpgrade(const char* data, int32_t length);
    bool SetPrcPushrule(bool temperature, bool voltage, bool fan, bool signal, bool card, bool port, bool vector);
    // Applies the stored LAN setting (argument: wait 1 s first when
    // non-zero); installed by the service. Until then nothing is applied.
    using LanApplier = std::function<bool(int)>;
    static void setLanApplier(LanApplier applier);
    // ---- end of processor settings ----

    // ---- Scaler, test pattern and picture import ----
    // The test pattern's speed (8 bits), spacing (16) and stretch (8) of the
    // first output group; true when any changed and was sent.
    bool SetAdjustment(int32_t speed, int32_t spacing, int32_t stretch);
    // The test pattern's colour (16 bits each); true when changed and sent.
    bool SetCustomColor(int32_t red, int32_t green, int32_t blue);
    // Stores the uploaded picture as the custom test picture when last is
    // set: written under a temporary name and renamed over the old one,
    // then the old scaled and mask files go. False on an invalid canvas, a
    // negative length or a file that cannot be written (the old picture
    // stays); else true.
    static constexpr const char* kTestPicture = "/data/local/videoProcess/logo/testMode/imageSrc";
    static constexpr const char* kTestPictureScaled = "/data/local/videoProcess/logo/testMode/imageSrc.jpg";
    static constexpr const char* kTestPictureMask = "/data/local/videoProcess/logo/testMode/imageSrc.mask";
    static constexpr const char* kTestPictureTemporary = "/data/local/videoProcess/logo/testMode/imageSrc.part";
    bool ImportPicture(const char* data, int32_t length, bool last);
    // Removes the three picture files; true.
    bool ClearCustomPicture();
    // Imports counted since the test pattern last consumed one.
    uint16_t pictureImportMark() const { return m_pictureCount; }
    // Accepted, nothing done; true.
    bool SetScalerEnable(bool enable);
    bool SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height);
    bool SetViewportScalerMode(int32_t mode);
    bool SetActiveAreaAspectRatio(int32_t ratio);
    bool SetActiveAreaRect(int32_t x, int32_t y, int32_t width, int32_t height);
    bool SetTestpatternFormat(int32_t format, bool on);
    bool CaptureSignalAsPic(char* data, int32_t& length);
    // ---- end of scaler, test pattern and picture import ----

    // Start-up push of the device model's parameter set into the hardware model.
    void SetParamInfoToProcessor();

    // Largest maximum luminance among the cabinet parameters in use; 0 when none.
    uint32_t CalcUsedCabinetMaxBrightness();

    // Stores the date and time (year cut to 16 bits, the others to 8) in the
    // hardware model's device data, which sets the clocks when it changed;
    // true when it changed.
    bool SetPrcTimeInfo(int year, int month, int day, int hour, int minute, int second);

    // ---- Dynamic gamut: the output group in use, then the gamut and the
    // receiving cards' colour resent. Each returns true.
    bool SetDynaOnOff(bool enable);
    // The fifteen request values as received (units of 1e-5).
    bool SetDynaColorspace(int globalSelect, int redSelect, int redX, int redY, int greenSelect, int greenX,
                           int greenY, int blueSelect, int blueX, int blueY, int whiteSelect, int whiteX, int whiteY,
                           int colorTemperature, bool hdmiInfoFrame);
    bool SetCustomColorGamut(const SDColorGamutInfo& gamut);
    bool SetDynaColorTempAdjust(bool enable);
    // ---- end of dynamic gamut

    // ---- Receiving cards addressed by cabinet (CMiravoTransRcvCard.cpp) ----
    // The cabinets' cards, whole ports where every card of a port is named,
    // each repeated on the port's backup with the card counted from the far
    // end. More than kMaxBeaconIds ids: false, nothing sent.
    bool SetBeaconEnable(const std::vector<std::string>& cabinetIds, bool on);
    static constexpr size_t kMaxBeaconIds = 65535;
    // Beacon off on every card of every port.
    bool AbandonAllBeacon();
    bool ResetCabinetRcv(const std::string& cabinetId);
    bool ReloadCabinet(const std::string& cabinetId);
    // False when the cabinet has no card or its port is not in the hardware.
    bool SetRcvTestPattern(const std::string& cabinetId, int pattern);
    // Whether the cabinet's card is found.
    bool SetRcvCalibration(const std::string& cabinetId, int type);
    // Reports the save's start, then saves on a thread of its own; false
    // for no ids or when that thread cannot start.
    bool SaveRcvParam(const std::vector<std::string>& cabinetIds);
    // On-screen display: accepted, nothing sent.
    bool SetOSDEnable(const std::string& cabinetId, bool enable);
    bool SetOSDShowType(const std::string& cabinetId, int type);
    bool SetOSDBigFontEnable(const std::string& cabinetId, bool enable);
    bool SetOSDShowFrontPage(const std::string& cabinetId, int page);
    // Clears the cable error counters of a flat port's cards (-1: of every
    // card); false when the port is not in the hardware model.
    bool ClearCableError(int port);
    // ---- end of receiving cards addressed by cabinet ----
    // ---- Seam correction (CMiravoTransSeams.cpp): trimming factors on the
    // cards, the trimming record of the output group in use. Ports are flat.
    bool SetOSCMStatus(bool enter, bool saveAndQuit);
    bool SetGlobalCalibration(uint8_t type);
    // True when the trimming record changed.
    bool SetScreenShowInfo(int type);
    bool SeamsReadbackTargetData(int port, int card, int x, int y, int width, int height,
                                 std::vector<std::vector<uint8_t>>& data);
    bool SeamsSendTargetData(int port, int card, int x, int y, int width, int height, const char* data, int length);
    // Sends the trimming command on every call; false without a group in use.
    bool SeamsSetCrosshair(bool rowValid, int rowPos, int rowStart, int rowEnd, bool colValid, int colPos,
                           int colStart, int colEnd);
    // Always false.
    bool SetSeamEnable(bool enable);
    bool seamsResetData(int port, int card);
    bool SendSeamsDeltaData(int port, int card, int moduleWidth, int moduleHeight, int x, int y, int width, int height,
                            bool vertical, const std::vector<SRKSeamPointData>& points);
    // One serial frame from batch start to batch end.
    bool MultiSeamsSendDeltaData(SRKMultiSeamData seams);
    bool MultiSeamsSendRealData(SRKMultiSeamRealData seams);
    bool ColorAdjustReadbackData();
    bool ColorAdjustSetTargetData();
    // The processor type code of this model.
    int GetPrcType();
    // ---- end of seam correction ----
    // ---- Canvas layers and cabinet groups (CMiravoTransGroups.cpp). The
    // device model holds them; these return true. The three group colour
    // operations recompute the group's cards from the device model (their
    // arguments are not read) and send what changed.
    bool AddNewLayer(const std::string& layerId, const std::string& name, int zOrder, bool show);
    bool DeleteLayer(const std::string& layerId);
    bool SetLayerName(const std::string& layerId, const std::string& name);
    bool SetLayerZOrder(const std::string& layerId, int zOrder);
    bool SetLayersShow(const std::string& layerId, bool show);
    bool AddNewGroup(const std::string& groupId, const std::string& name, int red, int green, int blue, int x, int y);
    bool SetGroupName(const std::string& groupId, const std::string& name);
    bool SetGroupColor(const std::string& groupId, int red, int green, int blue);
    bool SetGroupLock(const std::string& groupId, bool lock);
    bool SetGroupPositon(const std::string& groupId, int x, int y);
    // Its cabinets' cards without the group's settings.
    bool DeleteGroup(const std::string& groupId);
    // Also resends the gamut and every port's colour space.
    bool SetGroupOverrideColor(const std::string& groupId, bool enable, int brightness, bool overdrive,
                               int temperature, int gamma, bool pemraBit, bool grayscaleRefinement);
    bool SetGroupOverrideGain(const std::string& groupId, bool enable, int intensity, int red, int green, int blue);
    // ---- end of canvas layers and cabinet groups ----
    // ---- Input signals on the hardware. A signal is named by slot, board
    // type, same-board index, signal index and signal type; its port by
    // slot, board type and signal index among present boards. Without that
    // port each returns false and changes nothing.
    // The EDID stored in the device model; the four EDID values are not read.
    // True when the source's EDID changed.
    bool SetSignalEDID(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int select,
                       int width, int height, int frameRate);
    // True when the grey range or the colour format changed.
    bool SetSignalFormat(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                         int colorFormat, int quanRange);
    // The device model's HDR settings into the group in use and the cards; true.
    bool SetGlobalHDRInfo();
    bool SetSignalColorAdjust(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                              int blackLevel, int contrast, int hue, int saturation);
    // Resend the source's black level, shadow and highlight tables; true.
    bool SetSignalHightlight(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int red,
                             int green, int blue);
    bool SetSignalShadow(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int red,
                         int green, int blue);
    // The nineteen request values as received (chromaticities in 1e-4);
    // false also without an output group in use (the source keeps its values).
    bool SetSignalColorspace(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                             int globalSelect, int redSelect, int redX, int redY, int greenSelect, int greenX,
                             int greenY, int blueSelect, int blueX, int blueY, int whiteSelect, int whiteX, int whiteY,
                             bool hdmiInfoFrame);
    // Stores the balance with de-emphasis and swing 3.
    bool SetSignalBalance(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType, int balance,
                          int deEmphasis, int outputSwing);
    // ---- end of input signals on the hardware

    // ---- Input colour tools: device-wide, each change sent to every input
    // board. The setters of values read them from the device model.
    bool SetColorMagicEnable(bool enable);
    // False for an index outside 0..11 (HSV) or 0..1 (RGB).
    bool SetColorHSV(int index);
    bool SetColorRGB(int index);
    bool SetColorCurvesEnable(bool enable);
    // Curve types above 3 give false; the points are stored, never sent.
    bool SetCurvesPosition(int type, const std::vector<SRkPoint>& points);
    bool SetCurvesTable(int type, const std::vector<int32_t>& table);
    bool Set3DLUTEnable(bool enable);
    bool Set3DLUTStrength();
    bool Set3DLUTFileInfo(const std::string& fileName, const std::string& title);
    // A table shorter than 17^3 points is dropped with an error line.
    bool Set3DLUTTable(const std::vector<S3DLUTPoint>& points);
    // Answered, with nothing to carry out.
    bool SetColorRepalceEnable(bool enable);
    bool SetOriTargetColor(int srcRed, int srcGreen, int srcBlue, int dstRed, int dstGreen, int dstBlue);
    bool SetReplaceRule(int colourTolerance, int brightnessTolerance, bool a, bool b, bool c);
    bool SetColorReplaceShow(int softness, int strength, bool a, int method, bool b);
    bool SetCurCurvesType(int type);
    bool SetCurCurvesLock(bool lock);
    bool Clear3DLUTData();
    // ---- end of input colour tools

    // ---- Global colour: into the output group, then the cards' colour.
    // The brightness is read from the device model (the argument is logged);
    // true when something changed. Works on the first output group.
    bool SetGlobalBrightness(int brightness, bool sendGammaBright);
    bool SetGlobalColorTemperature(int kelvin, bool enable, bool supported);
    bool SetGamma();
    bool SetGlowmetry(bool pemraBit, bool grayscaleRefinement);
    // The gains are read from the device model; true when one changed.
    bool SetColorGain(int intensity, int red, int green, int blue);
    // Both apply the device model's brightness again; true.
    bool SetBrightnessAdjustType(int type, int overridePercent);
    bool SetGrayscaleOptimization(bool on);
    bool SetThermalEffectRemoval(const SThermalRemoval& removal);
    bool SetPeakBrightness(bool on, int value);
    bool SetBlackoutFadeTime(int milliseconds);
    // ---- end of global colour

    // ---- Video network ----
    // False when the bit width is unchanged or the frame coordinates did not move.
    bool SetVideoNetworkBitDepth(int depth);
    // The extra-delay support flag.
    bool SetAdditionalVideoDelay(int frames);
    // The device model's genlock source; true when the vsync setting changed.
    bool SetGenlockSource();
    bool SetPhaseOffset();
    // Mode 0 off, 1 and 2 frequency multiplication, 3 frame remapping, 4 3D
    // remapping; true when a multiplication or remapping setting changed.
    bool SetFramerateMulti(int mode, int frequencyMulti, int framerateMulti);
    // The device model already holds the entries; true when a coordinate moved.
    bool SetFrameMultiplexing(const std::vector<SRkFrameMultiplexing>& frames);
    // Frame 0..9; no data or length 0 removes the frame's pictures. False
    // for a frame outside 0..9, a negative length, or a file that cannot be written.
    bool SetFrameMultiplexingImage(int frame, const char* data, int length, bool replace);
    // ---- end of video network

    // ---- Synchronisation, latency, virtual pixels and 3D ----
    bool SetShuttersync();
    // The device model's multiple minus one; true when it changed.
    bool SetGenLockFrameMulti();
    // Every present input; 1 when any changed, else 0.
    int SetLowLatency(int value);
    bool SetSignalLowLatency(const SSignalMask& input, const int& value);
    bool SetVirtualPixels(int mode, int routing, int rowOffset, int columnOffset);
    // False without an output group in use.
    bool Set3DInfo(int type, const SSigle3D& single, SDouble3D twin);
    // ---- end of synchronisation, latency, virtual pixels and 3D

    // ---- Output-port numbering and backup pairs ----
    // Ports here are the application's flat numbers unless named device-wide
    // port indexes; the flat-to-device mapping is TransFlatPortIdx.
    static constexpr uint16_t kAllPorts = 0xFFFF;
    // True when the device model does not mark the port as a backup port.
    bool IsMainPort(uint16_t port);
    // 1 with the recorded backup of main in backup; else 0, backup untouched.
    int GetBackupPort(uint16_t main, uint16_t& backup);
    // 1 with the main of a recorded backup port in main; else 0.
    int GetMainPort(uint16_t backup, uint16_t& main);
    // The prohibit and backup bytes of every present net port from the
    // fail-over role and behaviour; true when any byte changed.
    bool CalcNetportBackup();
    // ---- end of output-port numbering and backup pairs ----

    // ---- Net-port areas ----
    // The area of the port (kAllPorts: of every port that feeds a cabinet)
    // from its cabinets, copied onto its backup; true when any area changed.
    bool CalcNetportArea(const uint16_t& port);
    // The area {0, 0, width, height} on the port, copied onto its backup.
    void setNetPortArea(uint16_t port, int width, int height);
    // ---- end of net-port areas ----

    // ---- Cabinet layout blocks ----
    // The receiving-card layout block of the port (kAllPorts: of every port
    // that feeds a cabinet) and of its backup; the device-wide port indexes
    // whose block changed, each once, in the order of the changes.
    std::vector<uint16_t> CalcCabinetLayout(int port);
    // Every card of the port gets {0, 0, width, height}; its backup the
    // reverse copy. The port's device-wide index and its partner's.
    std::vector<uint16_t> setCabinetLayout(int port, int width, int height);
    // ---- end of cabinet layout blocks ----

    // ---- Clean-up of the run's data folder ----
    // Removes the projects folder with everything in it.
    static void DeleteAllProjects();
    // Removes the stored cabinet parameter packs that the cabinet library no
    // longer lists: "<id>.cbp", "<id>_sub.scbp" and the folder "<id>".
    void DeleteAllPackParams();
    // ---- end of clean-up ----
    // ---- Input clips, layer windows and frame multiplexing ----
    // The layer windows of the output group in use and clip 0 of the input
    // from the signal's viewport; the layer id is not read. True on a change.
    bool CalcInputClipAndLayerInfo(SSignalMask mask, SUUID& layer);
    // The ten frame-multiplexing entries into the device-wide data; true
    // when any content, colour or coordinate changed.
    bool CalcFrameFreqMultCoordinate();
    // ---- end of input clips, layer windows and frame multiplexing ----

    // ---- Receiving-card brightness ----
    // Cards' brightness, gains and colour temperature for one group's
    // cabinets (groupRemoved: its overrides no longer count) or, with
    // allCabinets, for every cabinet and cabinet-less card; then mirrored onto
    // backups. Device-wide port indexes touched, each once.
    std::vector<uint16_t> CalcNetportRcvBrightness(const std::string& groupId, uint8_t& groupRemoved,
                                                   uint8_t allCabinets);
    // The main step: flat numbers of the cabinets written.
    std::vector<uint16_t> CalcMainNetportRcvBrightness(const std::string& groupId, uint8_t& groupRemoved,
                                                       uint8_t allCabinets);
    // Mirrors the flat ports' cards onto their partners (reverse card
    // order) and, under fail-over role 0, resets cabinet-less ports.
    std::vector<uint16_t> CalcBackupNetportRcvBrightness(const std::vector<uint16_t>& ports);
    // Only the gains of the cabinets' cards, then the mirror step.
    std::vector<uint16_t> CalcNetportRcvCabinetOverride(const std::vector<std::string>& cabinetIds);
    // ---- end of receiving-card brightness ----

    // ---- Receiving-card colour ----
    // Recomputes and queues the cards' real-time colour and colour space
    // as the two flags ask, for all cards or for one group's.
    void DealAllNetportRcvColorInfo(int bright, int colourSpace);
    void DealNetportRcvColorInfo(int bright, int colourSpace, const std::string& groupId, uint8_t& groupRemoved);
    // Screen chromaticity and target colour space of the output group in use
    // from the first cabinet parameter in use.
    void setScreenLxy();
    void setOGCustomTargetColorSpace();
    // The cards' colour-space coefficients of each main net port copied onto
    // its backup (reverse card order); under role 0 cabinet-less ports reset.
    std::vector<uint16_t> CalcBackupNetportRcvColorSpace();
    // Reads the chromaticity list of each cabinet parameter in use that has none yet.
    void LoadUsedCabinetLxy();
    // The cards' PQ gains from the HDR settings, or (restore non-zero) the
    // stored per-parameter gains written again to the cards' records.
    void SetRcvsPQGain(const int& restore);
    // ---- end of receiving-card colour ----
    // ---- Cabinets (CMiravoTransCabinets.cpp): the device model holds them
    // already; ports are flat. The areas and card layouts of the ports are
    // recomputed and pushed in one batch (also with nothing to push), then
    // the cards' colour data of all ports is resent.
    // Also the shutter sync and the card parameters of the changed layouts;
    // true when an area or a layout changed.
    bool AddNewCabinet(const std::vector<uint16_t>& ports);
    bool DeleteCabinet(const std::vector<uint16_t>& ports);
    // DeleteCabinet; true.
    bool DelteCabinetAndSetLayout(const std::vector<uint16_t>& ports);
    // The moved cabinets' port layouts always go; true when an area changed.
    bool SetCabinetPosition(const std::vector<SRkCabinetPosition>& positions);
    bool SetCabinetStringIndex(const std::vector<SRkCabinetStringIndex>& entries);
    // The overrides are read from the device model, not the arguments; true.
    bool SetCabinetOverrideGain(const std::vector<std::string>& cabinetIds, bool enable, int intensity, int red,
                                int green, int blue);
    // The first entry's gamut as the target of the first output group; false
    // without one, true for an empty list (nothing changes).
    bool SetUsedParamColorSpace(const std::vector<SRkUsedParamColorSpace>& entries);
    // Nothing to carry out; true.
    bool SetCabinetZOrder(const std::string& cabinetId);
    bool SetCabinetBelongLayer(const std::vector<std::string>& cabinetIds, const std::string& layerId);
    bool SetCabinetBelongGroup(const std::vector<std::string>& cabinetIds, const std::string& groupId);
    bool SetCabinetParamType(const std::vector<std::string>& cabinetIds, int a, int b, int c);
    bool SetCabinetLocked(const std::vector<std::string>& cabinetIds, bool locked);
    bool SetNetworkPortColor(int a, int b, int c, int d, int e);
    // ---- end of cabinets ----

    // ---- Receiving-card order indication of output ports ----
    // Port -1 names every port. The display goes off everywhere and the
    // layouts of ports with cards but no cabinets are redone first; a port
    // switched on without cabinets gets a one-cabinet layout after its first
    // card, false when that card is not recorded. Then on or off for the
    // port and its partner.
    bool SetNetworkPortOrder(int port, bool enable);
    // ---- end of receiving-card order indication ----

    // ---- Presets of the output group in use ----
    // Takes the index out of the id list and deletes its scene (0xFFFF: all);
    // false without a group in use.
    bool CancelPreset(int index);
    // Lists the index, names its scene and snapshots it; false unless group 0
    // or 1 is in use. Names past 64 bytes keep 63 and a zero.
    bool SetPresetName(int index, const std::string& name);
    // Inserts the index in order and names its scene, no snapshot; the flags are not used.
    bool SetPresetConfig(int index, const std::string& text, bool colour, bool position, bool video, bool dynamic);
    // The device model's parameters into the hardware model, then the
    // preset's parameter families pushed; marks an open project modified.
    bool LoadPreset(int index);
    // ---- end of presets ----

    // ---- Signal layers of the output group in use: the group changes
    // first, then one push of the collected mask ----
    // The layer id and the third int are not used; true on a change.
    bool AddNewSignalLayer(const std::string& layerId, int slot, int boardType, int sameBoardIndex, int sourceIndex,
                           int signalType, int zOrder, int x, int y, int width, int height);
    bool DeleteSignalLayer(const std::string& layerId, bool deleteAll);
    // Does nothing; true.
    bool LockSignalLayer(const std::string& layerId, bool lock);
    bool SetSignalLayerScaler(const std::string& layerId, int x, int y, int width, int height);
    // The new z values must be 0 to n - 1 for the group's n layers, each
    // once; else false and the group is left as it is. The layer list is not read.
    bool SetSignalLayerZOrder(const std::vector<SRkSignalLayerZOrder>& zOrders,
                              const std::vector<SSignalLayer>& layers);
    bool SetSignalCutInfo(int slot, int boardType, int sameBoardIndex, int sourceIndex, int signalType, int x, int y,
                          int width, int height);
    // Always false, also after a push.
    bool SetViewportCropEnable(int slot, int boardType, int sameBoardIndex, int sourceIndex, int signalType,
                               bool enable);
    bool SetLayerInputSource(const SUUID& layerId, const SSignalMask& source);
    // ---- end of signal layers ----

    // ---- Fail-over: the device model's settings are read, the arguments not ----
    // The ports re-marked; on a change the backup pairing, the prohibited
    // ports, the areas and layouts and the cards' colour data are sent
    // again and the answer is true; false, sending nothing, when no mark changed.
    bool SetFailOverRole();
    bool SetFailOverBehavior(int behaviour);
    bool SetNetportBackup(const std::vector<SRkPortBackup>& pairs);
    // Sends the stored setting; true.
    bool SetForbiddenVSyncSwitch(bool forbidden);
    // ---- end of fail-over ----

    // ---- Projects, canvas-layout import and cabinet packs; all but the
    // import answer true, and those not named here do nothing ----
    // The hardware model back to factory values, then the id current.
    bool OpenProject(const std::string& id);
    // No project current.
    bool CloseCurProject();
    bool AddNewProject(const std::string& id);
    bool DeleteProject(const std::string& id);
    bool ImportProject(const char* data, int32_t length);
    bool ExportProject(const std::string& id);
    bool RenameProject(const std::string& id, const std::string& name);
    bool SaveAsCurProject(const std::string& fileName);
    // The areas and layouts of the ports the device model's cabinets are on,
    // pushed as one batch; then their shutter sync, card parameters and the
    // cards' colour data of all ports.
    void ImportCanvasLayout();
    bool ImportCabinetParamPack(const char* data, int32_t length);
    bool ExportCabinetParamPack(const std::string& packId);
    // Both empty the receiving-card model's tables.
    bool DeleteCabinetParamPack(const std::string& packId);
    bool SetCabinetParamPackZOrder(const std::string& packId, int32_t zOrder);
    bool RestoreDefaultParamPack();
    // ---- end of projects and packs ----

    // ---- Canvas and view of the output group in use ----
    // A new size is pushed, the preset scenes re-checked and the canvas-size
    // pictures scaled and sent again; false without a group in use. The
    // select item is only logged.
    bool SetCanvasSize(int selectItem, int width, int height);
    // HDR mode 1 (HDR when the input is) or 0; on a change the gamut and
    // the cards' colour are pushed.
    bool SetHDREnable(bool enable);
    // The project keeps these; here they do nothing and answer true.
    bool SetBackgroundConfig(bool enable, int type, int colour, int picture);
    bool ImportBackground(const char* data, int length);
    bool ClearBackground();
    bool SetGridInfo(int enable, int type, int width, int height, int colour);
    bool SetCanvasEditEnable(bool enable);
    bool SetShowGroupName(bool show);
    bool SetViewScalingOffset(int scale, int x, int y);
    // ---- end of canvas and view ----

private:
    // Sections of the start-up push, in their order.
    void pushInputSignals();
    void pushOutputGroup(COutputGroup& group);
    void pushLayers(COutputGroup& group);
    void push3D(COutputGroup& group);
    void pushDynamicColourSpace(COutputGroup& group);
    void pushDeviceWide();
    void pushPresetsAndCards(COutputGroup& group);

    // The test pattern's picture thread: its body, and the thread object
    // (joined before the next starts and by the destructor).
    void sendTestPicture();
    // The first output group of the hardware model; null when there is none.
    static std::shared_ptr<COutputGroup> firstOutputGroup();
    std::mutex m_pictureThreadMutex;
    std::thread m_pictureThread;

    // Joins the thread in the slot (one that has ended or only sends and
    // returns), then starts body in it; false, logged as "<what> thread
    // cannot start", when it cannot start.
    bool restartThread(std::thread& slot, std::function<void()> body, const char* what);
    // The fail-over refresh behind the three fail-over operations.
    bool refreshFailOver();
    // Steps shared by the signal-layer operations.
    void signalLayerHdrGain(uint64_t& mask);
    void signalLayerDynamicGamut(uint64_t& mask);
    bool signalLayerClip(const SSignalMask& signal);
    bool signalCut(int slot, int boardType, int sourceIndex, int signalType);

    // The reporter thread's body.
    void reportPicProgress();
    void pushProgress(int32_t type, uint16_t percent);

    CDeviceBase* m_pDeviceBase = nullptr;
    // Set by the sender of a picture when it is over, cleared before a transfer.
    std::atomic<bool> m_bPictureSendDone{false};
    // Set while a progress reporter exists.
    std::atomic<bool> m_bProgressThreadStarted{false};
    // The reporter's waits, and the stop the destructor gives them.
    std::mutex m_progressMutex;
    std::condition_variable m_progressWake;
    bool m_progressStop = false;
    std::shared_ptr<IProgressClock> m_progressClock;
    ProgressSink m_progressSink;
    ThreadStarter m_threadStarter;
    // Guards the thread object of the reporter.
    std::mutex m_progressThreadMutex;
    std::thread m_progressThread;
    // Picture imports so far; read and reset by the test pattern.
    uint16_t m_pictureCount = 0;
    std::mutex m_mutex;
};
