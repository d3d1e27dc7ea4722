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

class CDeviceBase;
class COutputGroup;
struct SDColorGamutInfo;
struct SPrcProgressInfo;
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
    // Wakes and joins the progress reporter; no report leaves after.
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
    // Replacements for tests: the clock of the waits, where reports go
    // (default: the push thread's queue) and how threads are started.
    using ProgressSink = std::function<void(const SPrcProgressInfo&)>;
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;
    void setProgressClock(std::shared_ptr<IProgressClock> clock);
    void setProgressSink(ProgressSink sink);
    void setThreadStarter(ThreadStarter starter);
    // ---- end of picture-transfer progress ----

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
    // The ten frame-multiplexing entries into the device-wide data.
    void CalcFrameFreqMultCoordinate();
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
    // ---- Receiving-card order indication of output ports ----
    // Port -1 names every port. Records its call and arguments with the
    // other builders that do not reach the hardware yet, and returns true.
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
