/*
 * Declares one object that answers for a whole processor: it inherits the device interfaces and
 * owns the data objects behind them through pointers. Callers reach it by interface id or by
 * interface pointer. Changes to project settings set an atomic modified mark, which can be read
 * and cleared in one step. A project is stored as member files of an archive, among them the
 * Functions document with its sixteen blocks. Several methods stay pure, so only a derived class
 * can be created. Separate mutexes guard the processor id, the final copy of a save and the work
 * folders.
 */
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/I3DLUT.h"
#include "device/IBlackout.h"
#include "device/ICabinetLayout.h"
#include "device/ICabinetLibrary.h"
#include "device/IColorCurves.h"
#include "device/IColorMagic.h"
#include "device/IColorReplace.h"
#include "device/IDeviceBase.h"
#include "device/IDynaGamut.h"
#include "device/IFailover.h"
#include "device/IFreeze.h"
#include "device/IGlobalColor.h"
#include "device/IHealthSetting.h"
#include "device/IInputSignal.h"
#include "device/INetwork.h"
#include "device/IOSCM.h"
#include "device/IOutputPort.h"
#include "device/IPrcBasicData.h"
#include "device/IPrcStatusData.h"
#include "device/IPresetsParam.h"
#include "device/IRcvStatusData.h"
#include "device/IScaler.h"
#include "device/ITestPattern.h"
#include "device/IViewParam.h"

namespace tinyxml2 {
// The names are enough here because the block readers and writers take these types by pointer.
// Files that include this header need tinyxml2 itself only when they work on the elements.
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// Declared by name only, since the class merely holds pointers to them. Code that calls into one
// of these objects, creates it or deletes it needs the full type, so the constructor and
// destructor have to stand in a source file that includes all the headers.
class CPrcBasicData;
class CPrcStatusData;
class CRcvStatusData;
class CInputSignal;
class COutputPort;
class CCabinetLibraryData;
class CColorReplace;
class CColorMagic;
class CColorCurves;
class C3DLUT;
class CScaler;
class CTestPattern;
class CFreeze;
class CBlackout;
class CGlobalColor;
class CNetwork;
class CFailover;
class CViewParam;
class CCabinetLayout;
class CPresetsParam;
class CHealthSetting;
class COSCM;
class CDynaGamut;

// The device model of one processor: identity, status and the current
// project in 23 data objects, reached through the interfaces. Setters of
// project settings mark the project modified when they change something.
class CDeviceBase : public IDeviceBase,
                    public IPrcBasicData,
                    public IPrcStatusData,
                    public IRcvStatusData,
                    public IInputSignal,
                    public IOutputPort,
                    public ICabinetLibrary,
                    public IColorReplace,
                    public IColorMagic,
                    public IColorCurves,
                    public I3DLUT,
                    public IScaler,
                    public ITestPattern,
                    public IFreeze,
                    public IBlackout,
                    public IGlobalColor,
                    public INetwork,
                    public IFailover,
                    public IViewParam,
                    public ICabinetLayout,
                    public IPresetsParam,
                    public IHealthSetting,
                    public IOSCM,
                    public IDynaGamut {
public:
    // Interface ids answered by QueryInterface.
    static constexpr const char* IID_IDUnknown = "12559EEB-2F16-4431-9370-3CBA5A21344C";
    // The ids are matched as plain text, letter case included, against the table in
    // QueryInterface. A new interface needs a base class above, an id here and a row there;
    // without the row the query falls through the table and gives false.
    static constexpr const char* IID_IDeviceBase = "D8667845-5291-431E-AC77-DFADDD76B512";
    static constexpr const char* IID_IPrcBasicData = "01DC769E-C7CE-401E-92D5-12345588132C";
    static constexpr const char* IID_IPrcStatusData = "CE8B5E26-D5BA-466A-8129-76A3907F38E1";
    static constexpr const char* IID_IRcvStatusData = "C2FA1493-E102-4FED-B37F-0DAB2EBC3B32";
    static constexpr const char* IID_ICabinetLibrary = "0447F96E-6278-4F3B-909D-DB9F345C0E8D";
    static constexpr const char* IID_IInputSignal = "51B39597-6C1B-4A01-AC5C-C36AA18DC5EA";
    static constexpr const char* IID_IOutputPort = "B38EFFDE-9888-4E50-B55F-6259EAA6E679";
    // This id and those of colour magic, colour curves, the 3D LUT and the scaler are refused
    // until a current project is set.
    static constexpr const char* IID_IColorReplace = "D31F113D-AECD-4B6F-914A-E631D4A99CF3";
    static constexpr const char* IID_IColorMagic = "D60699B0-4DDA-4259-9CB8-A1B7B9A9EFC6";
    static constexpr const char* IID_IColorCurves = "CC52ACE5-8FFF-4510-AB17-C1B6B915F68A";
    static constexpr const char* IID_I3DLUT = "7CDBA994-6D03-4FF3-834B-D7B311870659";
    static constexpr const char* IID_IScaler = "F7125388-46C7-491F-AF59-7916F7888FE6";
    // Test pattern, freeze and blackout are answered with no current project, unlike the five ids
    // above them.
    static constexpr const char* IID_ITestPattern = "8C9CF217-6298-4D83-8274-8FA5E40FD617";
    static constexpr const char* IID_IFreeze = "E2B9FDF0-C8ED-40AC-85D4-50BCE88376CC";
    static constexpr const char* IID_IBlackout = "5D75728E-0F7A-42D3-AACF-14F2DEED0AE2";
    static constexpr const char* IID_IGlobalColor = "6D3ADEEB-D073-477C-9913-B33DE49C1A64";
    // Answered without a current project, while failover, view, presets, cabinet layout, health
    // and OSCM below need one.
    static constexpr const char* IID_INetwork = "E8B776E7-AB9E-478B-9A19-C56FB7FD95AB";
    static constexpr const char* IID_IFailover = "2A823D18-C441-41BA-93C5-B64BFB40F110";
    static constexpr const char* IID_IViewParam = "6E270213-34C1-4E3A-B879-74B7B4A9ACE9";
    static constexpr const char* IID_IPresetsParam = "803790AD-AF1C-4769-8501-3EC09EEB0783";
    static constexpr const char* IID_ICabinetLayout = "3AA1E483-1049-45E7-9725-B7837E3299B4";
    static constexpr const char* IID_IHealthSetting = "3ACE6239-FCAB-443C-910D-70A7A1BFA98D";
    static constexpr const char* IID_IOSCM = "B8164D1A-64B6-4730-BC37-6C4A168D56A3";
    // Not tied to a current project in the query table, although the dynamic gamut takes part in
    // copying, comparing and diffing devices.
    static constexpr const char* IID_IDynaGamut = "E6BFAC88-08A5-4FB0-A227-8554C90BA591";

    // Fills all 23 object pointers below, which lets the methods use them without a null check.
    CDeviceBase();
    // The class owns its data objects through raw pointers and deletes them in its destructor. A
    // member-wise copy would lead to a second delete of the same objects, so copying is ruled out;
    // CopyToOther transfers contents between two existing devices instead.
    CDeviceBase(const CDeviceBase&) = delete;
    CDeviceBase& operator=(const CDeviceBase&) = delete;

    // IDUnknown / IDeviceBase
    bool QueryInterface(std::string iid, void** out) override;
    // Copies from this device into other, not the other way round. The method itself does not
    // reach the colour objects, the presets or the network settings, so a target keeps its own
    // values there.
    void CopyToOther(IDeviceBase* other) override;
    // A null pointer or a device of another class gives false, and a device compared with itself
    // gives true without looking at its data.
    bool CompareWithOther(IDeviceBase* other) override;
    // The steps come in a fixed order: input signal, cabinet layout, view, dynamic gamut. A device
    // compared with itself gives an empty list.
    std::vector<SStepInfo> GetDiffData(IDeviceBase* other) override;
    void Release() override;
    void MakeProjectToBuffer(std::string path, char* buffer, int& length) override;
    void LoadProjectFromBuffer(char* buffer, int length) override;
    // Unpacks the archive beside itself and reads its BasicInformation
    // into info, changing nothing; false when either step fails.
    bool ReadProjectArchiveInfo(const std::string& path, SNewProjectInfo& info);
    // Declared again as pure, so CDeviceBase stays abstract. A derived class has to implement this
    // and the other pure methods before an object can be created.
    bool SaveProjectToFile(std::string path, bool withPresetsAndCabinets, bool removeCabinetFolder,
                           SProjectContainInfo contain) override = 0;
    // The archive SaveProjectToFile (path, false, ...) would write, built in
    // memory: no file is made, nothing waits for the disk. The path names
    // the members as that save would (in its log). False, archive empty,
    // when the path is refused or a member cannot be made.
    bool MakeProjectArchive(const std::string& path, SProjectContainInfo contain, std::vector<char>& archive);
    bool LoadProjectFromFile(std::string path, SProjectContainInfo contain, bool flag) override = 0;
    // Returns a copy made under m_processorIdMutex, so a reader gets either the old id or the new
    // one, never a mixture of both.
    SUUID GetProcessorID() override;
    void SetProcessorID(SUUID id) override;
    bool IsSimulator() override;
    bool ImportLayout(std::string path) override = 0;
    bool ExportLayout(std::string path) override = 0;
    bool LoadProjectBasicInfos(std::string folder) override = 0;
    bool LoadCabinetPackBasicInfos(std::string folder) override = 0;
    bool ReadCabinetPackXml(std::string path) override = 0;
    // With clear true the answer is the state before the call, and the mark is false afterwards;
    // with clear false the mark is merely looked at. Code that just wants to show unsaved changes
    // must pass false, or the next caller finds nothing to save.
    bool IsProjectModify(bool clear) override;
    // The result says whether the mark flipped, not what it now is: marking a project that is
    // already marked gives false and leaves it marked.
    bool SetProjectModify(bool modified) override;
    bool SaveCustomColorGamutXml(std::string path) override = 0;
    bool ReadCustomColorGamutXml(std::string path) override = 0;
    bool SaveCabinetParamFirstPackXml(std::string path) override = 0;
    bool ReadCabinetParamFirstPackXml(std::string path) override = 0;

    // Virtual, so deleting a derived device through a CDeviceBase pointer runs the derived
    // destructor first. The data objects still exist at that moment and go away afterwards, in
    // this base destructor.
    virtual ~CDeviceBase();
    // Writes name as the project name into the archive at path.
    virtual bool RenameProjectToFile(std::string path, std::string name) = 0;
    // The base version answers true whatever the path is. A derived class that wants to refuse a
    // path has to override it.
    virtual bool IsProjectValid(std::string path);
    // ---- project and pack archives ----
    // Registers the archive at path in the project list (its id replaced by
    // projectId when that is not empty); false when it cannot be read.
    virtual bool LoadProjectBasicInfo(const std::string& path, std::string projectId) = 0;
    // Makes the sub-pack "<base>_sub.scbp" of the pack archive at path;
    // false when it is not written.
    virtual bool LoadCabinetPackBasicInfo(std::string path) = 0;
    // ---- end of project and pack archives ----

    // ---- cabinet pack files ----
    // The manufacturer list "manufacturers.xml" of a pack folder (the text
    // ends in "/"): manufacturer id (low 16 bits) to name. False, the map
    // empty, when the file cannot be parsed or has another root.
    static bool ReadManufacturerXml(std::string folder, std::map<unsigned short, std::string>& manufacturers);
    // Fills param from a cabinet parameter file; false, param unchanged, when
    // the file cannot be parsed or lacks a required element.
    static bool ReadCabinetParamXml(std::string path, std::map<unsigned short, std::string> manufacturers,
                                    SCabinetParam* param);
    // ---- end of cabinet pack files ----

    // IPrcBasicData
    PROCESSOR::ProcType GetProcessorType() override;
    void SetProcessorType(PROCESSOR::ProcType type) override;
    void SetProcessorMACAddr(std::string mac) override;
    std::string GetProcessorMACAddr() override;
    void SetFirmwareInfos(std::vector<SFirmwareInfo> infos) override;
    void GetFirmwareInfos(std::vector<SFirmwareInfo>& infos) override;
    void SetSupportInfos(SProcessorSupportInfo info) override;
    SProcessorSupportInfo GetSupportInfos() override;
    int GetFirmwareCount() override;
    SFirmwareInfo GetFirmwareInfo(int index) override;
    void SetPreEchoViewAddress(std::string address) override;
    std::string GetPreEchoViewAddress() override;
    SCanvasSupportInfo GetCanvasSupportInfo() override;
    void SetProcessorHardware(SHardwareInfo info) override;
    SHardwareInfo GetProcessorHardware() override;
    bool SetProcessorVsyncFrameRate(double rate) override;
    double GetProcessorVsyncFrameRate() override;
    bool AddNewSubboard(std::vector<SFirmwareInfo> infos) override;
    bool RemoveSubboard(SBoardMask mask) override;

    // IPrcStatusData
    bool SetProcessorName(std::string name) override;
    std::string GetProcessorName() override;
    // This overload takes a list of readings and reports nothing; the next one takes a single
    // reading and returns a result.
    void SetTemperatureInfo(std::vector<SDeviceTemperature> list) override;
    bool SetTemperatureInfo(SDeviceTemperature reading) override;
    void GetTemperatureInfo(std::vector<SDeviceTemperature>& list) override;
    // The current id decides what QueryInterface answers. AddProject sets it directly in the
    // status object, before it resets and fills the project objects.
    bool SetCurrentProjectID(SUUID id) override;
    SUUID GetCurrentProjectID() override;
    void SetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo> infos) override;
    // The records are keyed by project id, so an id appears once at most. The caller passes its
    // own map to be filled and walks it without touching the device.
    void GetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>& infos) override;
    bool AddProjectBasicInfo(SUUID id, SProjectBasicInfo info) override;
    bool SetProjectBasicInfo(SUUID id, SProjectBasicInfo info) override;
    SProjectBasicInfo GetProjectBasicInfo(SUUID id) override;
    // The member fiber_backup of info picks one of two lists: port_backups is applied when it is
    // false, fiber_backups when it is true, and the other list is ignored. Canvas item and size,
    // HDR and the failover role are applied in both cases. The method does not set the modified
    // mark itself, and it returns true in the end.
    bool AddProject(SNewProjectInfo& info) override;
    bool RemoveProject(SUUID id) override;
    bool SetProjectName(SUUID id, std::string name) override;
    void SetProjectLastTime(SUUID id, SDDateTime time) override;
    void SetNetworkControl(SNetworkControl control) override;
    SNetworkControl GetNetworkControl() override;
    void SetCabinetBackLed(bool on) override;
    bool GetCabinetBackLed() override;
    void SetOnlyRearIndicator(bool on) override;
    bool GetOnlyRearIndicator() override;
    void SetLogInfo(SLogSetInfo info) override;
    SLogSetInfo GetLogInfo() override;
    bool AddPrcLog(std::string line) override;
    void SetInitPrcLogs(std::vector<std::string> lines) override;
    void GetPrcLogs(std::vector<std::string>& lines) override;
    bool SetTransceiverInfo(std::vector<STranscFirmInfo> infos) override;
    void GetTransceiverInfo(std::vector<STranscFirmInfo>& infos) override;
    bool IsExistOtherSoftwareConnect() override;
    bool SetExistOtherSoftwareConnect(bool connected) override;
    SGenlockSource GetCurGenlockSource() override;
    bool SetCurGenlockSource(SGenlockSource source) override;
    bool GetCabinetRealMaxBright(std::map<uint32_t, int>& bright) override;
    bool SetCabinetRealMaxBright(std::map<uint32_t, int> bright) override;
    void ClearUpgradingInfo() override;
    void ClearUpgradeStatusInfo() override;
    void SetLastUpgradeError(EnUpgradeError error) override;
    EnUpgradeError GetLastUpgradeError() override;
    bool SetUpgradeFileInfo(std::string info) override;
    void GetUpgradeFileInfo(std::string& info) override;
    bool SetUpgradeTargetInfo(std::vector<SPrcUpgradeTarget> targets) override;
    void SetAllUpgradeTargetsSelect(bool select) override;
    void SetAllUpgradeTargetEnable(bool enable) override;
    bool SetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus status) override;
    void GetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus& status) override;
    // The target serves as the map key, so SPrcUpgradeTarget needs an ordering. Two targets that
    // neither sort before nor after each other share one status entry.
    void GetAllUpgradeTargetStatus(std::map<SPrcUpgradeTarget, STargetStatus>& all) override;
    bool GetAllTargetCurFinished() override;
    void SetUpgradeImportError(SUpgradeErrorEx error) override;
    SUpgradeErrorEx GetUpgradeImportError() override;
    bool SetPrcImportingFile(bool importing) override;
    bool GetPrcImportingFile() override;
    bool SetPrcImportingProgress(int progress) override;
    int GetPrcImportingProgress() override;
    bool SetPrcImportingFinished(bool finished) override;
    bool GetPrcImportingFinished() override;
    bool SetPrcImportCancelEnable(bool enable) override;
    bool GetPrcImportCancelEnable() override;
    bool GetPrcImportNeedAskInfo() override;
    // The content of recover does not change what happens: the project objects with freeze and
    // blackout and then the cabinet library are reset, and the project is marked modified. The
    // layout is reset with the null layer id and an empty layer name.
    bool SetRecoverFactory(SRecoverFactory recover) override;
    // Resets the project objects with the null layer id and an empty name. The current project id
    // is not touched, so the same project stays open with default settings.
    bool SetProjectDefault() override;

    // IOutputPort
    bool SetOutputPortInfos(std::vector<SOutputPort> ports) override;
    // The map is sorted by mask, which need not be the order of the indexes that GetOutputPortMask
    // takes. Code that needs a port by index should ask for its mask first and look that up.
    bool GetAllPortInfo(std::map<SOutputMask, SOutputPort>& ports) override;
    bool GetOutputPortInfo(const SOutputMask& mask, SOutputPort& port) override;
    virtual void GetOutputPortMasks(std::vector<SOutputMask>& masks);
    // Goes together with GetAccessPortMask: AddProject walks the numbers from 0 to the count less
    // one. With a count of 4 it asks for the masks 0, 1, 2 and 3.
    int GetAccessPortCount() override;
    int GetMaxPortCount() override;
    SOutputMask GetAccessPortMask(int n) override;
    // Takes the index that a backup entry carries in global_index and primary_index, not the
    // access number used by the method above. AddProject clears backups by access number and sets
    // them by this index, so the two must not be swapped.
    SOutputMask GetOutputPortMask(int n) override;
    bool SetOutputPortType(SOutputMask mask, EOutPortType type) override;
    EOutPortType GetOutputPortType(SOutputMask mask) override;
    bool SetNetworkportConnected(SOutputMask mask, bool connected) override;
    bool IsPortConnected(SOutputMask mask) override;
    // With backup true, mask names the spare port and primary the port it stands in for. With
    // backup false there is no primary, and AddProject passes a default-constructed mask.
    bool SetNetworkPortBackup(SOutputMask mask, bool backup, SOutputMask primary) override;
    bool GetNetworkPortBackup(SOutputMask mask) override;
    SOutputMask GetPortBackupPrimaryMask(SOutputMask mask) override;
    bool SetNetworkPortColor(SOutputMask mask, SColor color) override;
    SColor GetNetworkPortColor(SOutputMask mask) override;
    bool SetNetworkBanPortOutput(SOutputMask mask, bool ban) override;
    bool GetNetworkBanPortOutput(SOutputMask mask) override;
    bool SetNetworkPortSpeed(SOutputMask mask, double speed) override;
    double GetNetworkPortSpeed(SOutputMask mask) override;
    // Fibers are looked up apart from ports: AddProject sends an index from fiber_backups here and
    // one from port_backups to GetOutputPortMask. The same number can therefore mean two different
    // outputs.
    SOutputMask GetOutputFiberMask(int n) override;
    bool SetFiberInfos(std::vector<SOutputFiber> fibers) override;
    SOutputFiber GetFiberInfo(SOutputMask mask) override;
    bool GetAllFiberInfo(std::map<SOutputMask, SOutputFiber>& fibers) override;
    bool SetFiberConnected(SOutputMask mask, bool connected) override;
    // The output port object takes a fourth argument that AddProject passes as true. This
    // interface does not offer it, so callers here cannot choose it.
    bool SetFiberBackup(SOutputMask fiber, bool backup, SOutputMask primary) override;
    bool GetFiberBackup(SOutputMask mask) override;
    SOutputMask GetFiberBackupPrimaryMask(SOutputMask mask) override;

    // IScaler
    bool SetScalerOnOff(bool on) override;
    bool GetScalerOnOff() override;
    bool SetViewportRect(SDRect rect) override;
    SDRect GetViewportRect() override;
    bool SetViewportScalerMode(EZoomMode mode) override;
    EZoomMode GetViewportScalerMode() override;
    bool SetActiveAreaAspectRatio(EAspectRatio ratio) override;
    EAspectRatio GetActiveAreaAspectRatio() override;
    bool SetActiveAreaRect(SDRect rect) override;
    SDRect GetActiveAreaRect() override;

    // ITestPattern
    bool SetTestPatternOnOff(bool on) override;
    bool GetTestPatternOnOff() override;
    bool SetTestPatternType(EPatternType type) override;
    EPatternType GetTestPatternType() override;
    bool SetPictureInfo(SPictureInfo info) override;
    SPictureInfo GetPictureInfo() override;
    std::string GetCustomPicture() override;
    bool SetTestAdjustment(STestAdjustment adjustment) override;
    STestAdjustment GetTestAdjustment() override;
    bool SetCustomColor(SColor color) override;
    SColor GetCustomColor() override;
    // The picture is raw bytes and length counts them. Image data can contain zero bytes, so a
    // text function such as strlen must not be used to find its end.
    bool SetTestPatternPicture(const char* data, unsigned long long length) override;
    // A bare pointer carries no size, so it has to be used together with
    // GetTestPatternPictureLength.
    const char* GetTestPatternPicture() override;
    unsigned long long GetTestPatternPictureLength() override;
    std::string GetTestPatternPictureMd5() override;

    // INetwork
    bool SetVideoNetworkBitDepth(ENetworkBitDepth depth) override;
    ENetworkBitDepth GetVideoNetworkBitDepth() override;
    bool SetAdditionalVideoDelay(int delay) override;
    int GetAdditionalVideoDelay() override;
    bool SetGenlockSource(SGenlockSource source) override;
    SGenlockSource GetGenlockSource() override;
    bool SetGenLockFrameMulti(int multi) override;
    int GetGenLockFrameMulti() override;
    bool SetPhaseOffset(SPhaseOffset offset) override;
    SPhaseOffset GetPhaseOffset() override;
    bool SetFramerateMultiplication(SFrameMultiInfo info) override;
    SFrameMultiInfo GetFramerateMultiplication() override;
    bool SetFrameMultiplexing(SFrameMultiplexing info) override;
    SFrameMultiplexing GetFrameMultiplexing() override;
    bool SetFrameMultiplexingImage(int index, const char* data, unsigned long long length) override;
    // Gives the image as a string by value, so the caller's copy stays as it is when the image is
    // replaced later. GetFrameImage gives a pointer instead, to be read with GetFrameImageLength
    // for the same index.
    std::string GetFrameImageBuff(int index) override;
    const char* GetFrameImage(int index) override;
    unsigned long long GetFrameImageLength(int index) override;
    std::vector<std::string> GetFrameImageMd5() override;
    bool SetShuttersync(SShuttersync sync) override;
    SShuttersync GetShuttersync() override;
    bool SetLowLatency(bool on) override;
    bool GetLowLatency() override;
    bool SetVirtualPixels(SVirtualPixels pixels) override;
    SVirtualPixels GetVirtualPixels() override;
    bool Set3DInfo(S3DInfo info) override;
    S3DInfo Get3DInfo() override;

    // IFailover
    bool SetFailOverRole(EFailoverRole role) override;
    EFailoverRole GetFailOverRole() override;
    bool SetFailOverBehavior(EFailoverBehavior behavior) override;
    EFailoverBehavior GetFailOverBehavior() override;
    bool SetForbiddenVSyncSwitch(bool forbidden) override;
    bool GetForbiddenVSyncSwitch() override;

    // IViewParam
    bool SetCanvasSelectItem(int item) override;
    int GetCanvasSelectItem() override;
    bool SetCanvasSize(SSize size) override;
    SSize GetCanvasSize() override;
    bool SetBackgroundInfo(SBackgroundData info) override;
    SBackgroundData GetBackgroundInfo() override;
    // Raw bytes counted by length, as with the test picture. GetBackgroundPictrue returns no size
    // either and needs GetBackgroundPicLength beside it.
    bool SetBackgroundPicInfo(const char* data, unsigned long long length) override;
    unsigned long long GetBackgroundPicLength() override;
    const char* GetBackgroundPictrue() override;
    std::string GetBackgroundMd5() override;
    bool SetGridInfo(SGridData grid) override;
    SGridData GetGridInfo() override;
    bool SetHDREnable(bool on) override;
    bool GetHDREnable() override;
    bool SetCanvasEditEnable(bool on) override;
    bool GetCanvasEditEnable() override;
    bool GetShowGroupName() override;
    bool SetShowGroupName(bool on) override;
    bool SetViewScaling(double scaling) override;
    double GetViewScaling() override;
    bool SetViewStartPos(SPoint pos) override;
    SPoint GetViewStartPos() override;

    // IPresetsParam
    int GetPresetCount() override;
    bool CancelPreset(int index) override;
    bool GetPresetValid(int index) override;
    bool SetPresetName(int index, std::string name) override;
    // Storing and loading a preset configuration are pure here and left to the derived class,
    // while naming, cancelling and the validity check are not.
    bool SetPresetConfig(int index, SPresetConfig config) override = 0;
    SPresetConfig GetPresetConfig(int index) override;
    // Returns an int, so it must not be read like the true or false of the setters around it.
    int LoadPresetConfig(int index) override = 0;

    // IRcvStatusData
    void ClearReceiverInfos(int globalPortIndex) override;
    void ClearReceiverInfos() override;
    bool AddReceiverInfo(SOutputMask port, SReceiverStatus card) override;
    // The list is a non-const reference, so the compiler rejects a temporary. Callers need a named
    // vector and cannot conclude from the signature that it comes back unchanged.
    bool AddReceiverInfos(std::vector<SReceiverStatus>& cards) override;
    bool RemoveReceiverInfo(SOutputMask port, int card) override;
    bool RemoveReceiverInfos(std::vector<SReceiverMask>& cards) override;
    bool SetReceiverInfos(std::vector<SReceiverStatus>& cards) override;
    void GetAllReceiversInfo(std::vector<SReceiverStatus>& cards) override;
    // Nested by port mask and then by card number: cards[port][3] is card 3 of that port. The
    // index operator of a map inserts an empty record when the key is missing, so a mere lookup
    // should use find.
    void GetAllReceiversInfo(std::map<SOutputMask, std::map<int, SReceiverStatus>>& cards) override;
    // Grows with every call that may change the receiving cards.
    uint64_t ReceiversChangeCount() const;
    bool SetPortReceiversInfo(SOutputMask port, std::map<int, SReceiverStatus>& cards) override;
    void GetPortReceiversInfo(SOutputMask port, std::map<int, SReceiverStatus>& cards) override;
    // The port is given by its global index here and by its mask in the next overload; the type of
    // the first argument decides which one is called.
    bool GetReceiverInfo(int globalPortIndex, int card, SReceiverStatus& info) override;
    bool GetReceiverInfo(SOutputMask port, int card, SReceiverStatus& info) override;
    int GetRcvIndexByCabinet(int port, int index) override;
    bool SetReceiverBeacon(SOutputMask port, int card, bool on) override;
    bool SetReceiverTestPattern(SOutputMask port, int card, int type, float value) override;
    bool SetReceiverCalibType(SOutputMask port, int card, int type) override;
    bool SetAllReceiverCalibType(int type) override;
    bool SetReceiverOSDEnable(SOutputMask port, int card, bool on) override;
    bool SetReceiverOSDShowFont(SOutputMask port, int card, bool large) override;
    bool SetReceiverCalibData(SOutputMask port, int card, SDColorGamutInfo before, SDColorGamutInfo after) override;
    bool ClearCableError(SOutputMask port) override;
    bool SetReceiverUpgradeInfo(SOutputMask port, int card, SRcvUpgradeStatus status) override;
    bool SetReceiverUpgradeStatus(SOutputMask port, int card, int status) override;
    bool ClearAllReceiverUpgradeStatus() override;
    bool SetReceiverBrightness(SOutputMask port, int card, float brightness) override;
    bool SetReceiverModuleInfo(SOutputMask port, int card, int module, SDModuleInfo info) override;
    bool SetReceiverModuleColorGamut(bool after, SOutputMask port, int card, int jxIndex, int inIndex,
                                     SDColorGamutInfo& gamut) override;
    bool GetSeamEnable() override;
    bool SetSeamEnable(bool on) override;
    virtual bool GetReceiverModuleInfo(SOutputMask port, int card, int module, SDModuleInfo& info);

    // ICabinetLibrary
    bool SetCabinetLibData(char* data, int length) override;
    int GetCabinetLibPackCount() override;
    // Found by position here and by pack id in the next overload. An id goes on naming the same
    // pack when another one is deleted; a position need not.
    SCabinetLibPackInfo GetCabinetLibPackInfo(int index) override;
    SCabinetLibPackInfo GetCabinetLibPackInfo(SUUID pack) override;
    bool AddCabinetLibPackInfo(SCabinetLibPackInfo info) override;
    bool DeleteCabinetLibPack(SUUID pack) override;
    bool DeleteAllCabinetLibPack() override;
    bool SetCabinetPackZOrder(SUUID pack, int zOrder) override;
    int GetCabinetPackZOrder(SUUID pack) override;
    int GetCabinetParamCount() override;
    int GetCabinetParamCount(SUUID pack) override;
    bool AddCabinetParam(SCabinetParam param) override;
    SCabinetParam GetCabinetParamById(unsigned int id) override;
    // Both lookups return the record by value, so editing the result does not alter the library. A
    // change has to go back through one of the setters.
    SCabinetParam GetCabinetParamById(SUUID pack, unsigned int id) override;
    // The outer key is the pack and the inner key the parameter id, so the same parameter id can
    // stand under several packs. A search by id alone has to walk the packs.
    bool GetAllCabinetParam(std::map<SUUID, std::map<unsigned int, SCabinetParam>>& params) override;
    bool SetCabinetFirstUsePack(unsigned int id, SUUID pack) override;
    bool SetCabinetParamAchievaleColor(unsigned int id, SDColorGamutInfo gamut) override;
    SSize GetCabinetParamSize(unsigned int id) override;
    bool AddProjectTempCabinetParam(unsigned int id) override;
    // The factory reset runs this step on the library object after resetting the project objects.
    // A new project and the project defaults leave the library as it is.
    bool ResetCabinetLibrary() override;

    // ICabinetLayout
    bool AddNewLayer(SCanvasLayerInfo info) override;
    bool DeleteLayer(SUUID id) override;
    int GetLayerCount() override;
    // Turns a position into the id that the other layer calls take, so a walk over the layers
    // starts with GetLayerCount and this method.
    SUUID GetLayerID(int index) override;
    SCanvasLayerInfo GetLayerAllInfo(SUUID id) override;
    bool GetAllLayersInfo(std::vector<SCanvasLayerInfo>& layers) override;
    bool SetLayerName(SUUID id, std::string name) override;
    std::string GetLayerName(SUUID id) override;
    bool SetLayerZOrder(SUUID id, int zOrder) override;
    int GetLayerZOrder(SUUID id) override;
    bool SetLayerShowOnOff(SUUID id, bool show) override;
    bool GetLayerShowOnOff(SUUID id) override;
    bool AddNewGroup(SGroupInfo info) override;
    bool DeleteGroup(SUUID id) override;
    bool DeleteAllGroup() override;
    int GetGroupCount() override;
    SUUID GetGroupID(int index) override;
    SGroupInfo GetGroupInfo(SUUID id) override;
    void GetAllGroupInfo(std::vector<SGroupInfo>& groups) override;
    bool SetGroupSelect(SUUID id, bool select) override;
    bool GetGroupSelect(SUUID id) override;
    bool SetGroupName(SUUID id, std::string name) override;
    std::string GetGroupName(SUUID id) override;
    bool SetGroupColor(SUUID id, SColor color) override;
    SColor GetGroupColor(SUUID id) override;
    bool SetGroupLockOnOff(SUUID id, bool lock) override;
    bool GetGroupLockOnOff(SUUID id) override;
    bool SetGroupPositon(SUUID id, SPoint position) override;
    SPoint GetGroupPositon(SUUID id) override;
    bool SetGroupOverrideColor(SUUID id, SOverrideColor color) override;
    SOverrideColor GetGroupOverrideColor(SUUID id) override;
    bool SetGroupOverrideGain(SUUID id, SOverrideGain gain) override;
    SOverrideGain GetGroupOverrideGain(SUUID id) override;
    // The lookups start from a cabinet, a group or a cabinet type: the first fills one record, the
    // other two fill a list. The layout object is created with a pointer to the receiver status
    // object.
    bool GetRcvInfoByCabinet(SUUID id, SReceiverStatus& info) override;
    bool GetRcvInfoByGroup(SUUID id, std::vector<SReceiverStatus>& infos) override;
    bool GetRcvInfoByParam(unsigned int paramType, std::vector<SReceiverStatus>& infos) override;
    // Also keeps the project's copy of the type's receiving-card file.
    bool AddNewCabinet(SCabinetInfo info) override = 0;
    // Removes the type's receiving-card file with the last cabinet of the type.
    bool DeleteCabinet(SUUID id) override = 0;
    bool DeleteAllCabinet(bool keepUsedParams) override;
    int GetCabinetCount() override;
    // Grows with every change of the cabinets or their chain places.
    uint64_t GetCabinetGeneration() const;
    // Grows with every change of any cabinet's record.
    uint64_t GetCabinetEditCount() const;
    // The record is a copy, so changing its fields has no effect on the layout. Use the single
    // setters below, which name the cabinet by its id.
    SCabinetInfo GetCabinetInfo(SUUID id) override;
    void GetAllCabinetInfo(std::vector<SCabinetInfo>& cabinets) override;
    void GetCabinetInfoByPort(int port, std::vector<SCabinetInfo>& cabinets) override;
    bool GetCabinetInfoByGroup(SUUID group, std::vector<SCabinetInfo>& cabinets) override;
    SDRect GetAreaByPort(int port) override;
    int GetCabinetPortIndex(SUUID id) override;
    bool SetCabinetSelect(SUUID id, bool select) override;
    bool GetCabinetSelect(SUUID id) override;
    bool SetCabinetZOrder(SUUID id, int zOrder) override;
    int GetCabinetZOrder(SUUID id) override;
    bool SetCabinetBelongLayer(SUUID id, SUUID layer) override;
    SUUID GetCabinetBelongLayer(SUUID id) override;
    bool SetCabinetBelongGroup(SUUID id, SUUID group) override;
    SUUID GetCabinetBelongGroup(SUUID id) override;
    bool SetCabinetParamType(SUUID id, unsigned int paramType) override;
    unsigned int GetCabinetParamType(SUUID id) override;
    bool SetCabinetSize(SUUID id, SSize size) override;
    SSize GetCabinetSize(SUUID id) override;
    bool SetCabinetPosition(SUUID id, SPoint position) override;
    SPoint GetCabinetPosition(SUUID id) override;
    bool SetCabinetLayoutIndex(SUUID id, int stringIndex) override;
    int GetCabinetLayoutIndex(SUUID id) override;
    bool SetCabinetLockOnOff(SUUID id, bool lock) override;
    bool GetCabinetpLockOnOff(SUUID id) override;
    bool SetCabinetOverrideGain(SUUID id, SOverrideGain gain) override;
    SOverrideGain GetCabinetOverrideGain(SUUID id) override;
    void GetUsedParamInfo(std::vector<SCabinetParam>& params) override;
    SCabinetParam GetUsedCabinetParamByID(unsigned int id) override;
    bool SetUsedParamColorspace(unsigned int id, SCabinetColorSpace const& space) override;
    bool SetUsedParamAchievaleColor(unsigned int id, SDColorGamutInfo const& gamut) override;
    void GetUsedParamColorspace(unsigned int id, SCabinetColorSpace& space) override;
    bool IsHasDiffColorGamut(unsigned int id) override;
    bool SetHasDiffColorGamut(unsigned int id, bool different) override;

    // IDynaGamut
    bool SetDynaOnOff(bool on) override;
    bool GetDynaOnOff() override;
    bool SetDynaColorSpace(SInputColorSpace space) override;
    SInputColorSpace GetDynaColorSpace() override;
    bool SetCustomColorGamut(SDColorGamutInfo gamut) override;
    SDColorGamutInfo GetCustomColorGamut() override;
    bool IsUseCustomColorGamut(unsigned int id) override;
    bool SetUseCustomColorGamut(unsigned int id, bool use) override;
    void ClearUseCustomColorGamut() override;
    bool SetDynaColorTempAdjust(bool on) override;
    bool IsDynaColorTempAdjust() override;

    // IOSCM
    bool IsEnterOSCM() override;
    bool SetEnterOSCM(bool enter) override;
    ERcvCaliMode GetGlobalCalibration() override;
    bool SetGlobalCalibration(ERcvCaliMode mode) override;
    EScreenShowMode GetScreenShowMode() override;
    bool SetScreenShowMode(EScreenShowMode mode) override;
    bool AddSeamArea(SSeamData area) override;
    bool RemoveSeamArea(SSeamMask mask) override;
    bool ClearSeam() override;
    // The type of out picks the overload. The map suits a search by mask, the vector in the next
    // line a plain walk.
    bool GetAllSeam(std::map<SSeamMask, SSeamData>& out) override;
    bool GetAllSeam(std::vector<SSeamData>& out) override;
    bool SetSeamDataPercent(ESeamType type, double percent) override;
    // Addresses seams by their type, while the next overload addresses them by mask. The first
    // argument decides, so take care which of the two a caller holds.
    bool SetSeamDataValue(ESeamType type, int value) override;
    bool SetSeamDataValue(SSeamMask mask, int value) override;
    bool AddSeamDelta(SSeamDeltaData delta) override;
    bool RemoveSeamDelta(SSeamMask mask) override;
    bool ClearSeamDelta() override;
    bool GetAllSeamDelta(std::map<SSeamMask, SSeamDeltaData>& out) override;
    bool SetSeamDataDelta(ESeamType type, double delta) override;

    // IColorReplace
    bool SetColorReplaceOnOff(bool on) override;
    bool IsColorReplaceOnOff() override;
    // The parts of both colours are integers and compare exactly, so one step in a single
    // component makes the pairs differ.
    bool SetOriTargetColor(SOriTargetColor color) override;
    SOriTargetColor GetOriTargetColor() override;
    bool SetColorReplaceRule(SReplaceRule rule) override;
    SReplaceRule GetColorReplaceRule() override;
    // Softness and strength may differ by up to 1e-6 without counting as a change, while eMethod
    // and the two flags are compared exactly. A strength going from 100.0 to 99.5 stores the whole
    // struct.
    bool SetColorReplaceShow(SReplaceShow show) override;
    SReplaceShow GetColorReplaceShow() override;

    // IColorMagic
    bool SetColorMagicOnOff(bool on) override;
    bool GetColorMagicOnOff() override;
    // Takes fourteen colours with three doubles each in one go. CColorMagic stores them under one
    // hold of its lock, so a reader does not meet a mix of old and new colours, which a row of
    // single-colour calls can show in between.
    bool SetAllColorHSVRGB(SColorMagicData data) override;
    SColorMagicData GetAllColorHSVRGB() override;
    // CColorMagic answers false both for an index outside 0 to 11 and for a colour that is the
    // same as the stored one. The result alone does not tell the two cases apart, so check the
    // index beforehand where that matters.
    bool SetColorHSV(E12ColorMagic index, SColorMagicHSV hsv) override;
    // The three zeros given for a bad index look the same as a stored colour of zeros.
    SColorMagicHSV GetColorHSV(E12ColorMagic index) override;
    // Both index types are int32_t, so the compiler does not notice an index of the twelve colours
    // passed here: 5 is valid in SetColorHSV and refused in this call, which takes 0 and 1.
    bool SetColorRGB(E2ColorMagic index, SColorMagicRGB rgb) override;
    SColorMagicRGB GetColorRGB(E2ColorMagic index) override;

    // IColorCurves
    bool SetColorCurvesOnOff(bool on) override;
    bool GetColorCurvesOnOff() override;
    bool SetCurCurvesType(ECurvesType type) override;
    ECurvesType GetCurCurvesType() override;
    bool SetCurvesPosition(ECurvesType type, SCurvePoints points) override;
    SCurvePoints GetCurvesPosition(ECurvesType type) override;
    bool SetCurveLock(bool locked) override;
    bool GetCurvesIsLock() override;
    bool SetReferencePosition(SCurvePoints points) override;
    SCurvePoints GetReferencePosition() override;
    // The depth is an argument and not taken silently from the network settings, so the caller has
    // to pass the one the table is for. The table comes back as a vector of its own.
    std::vector<uint32_t> CalcCurveTable(ECurvesType type, ENetworkBitDepth depth) override;

    // I3DLUT
    bool Set3DLUTOnOff(bool on) override;
    bool Get3DLUTOnOff() override;
    bool SetStrength(double strength) override;
    double GetStrength() override;
    // The pointer carries no count, so caller and callee must agree on the number of points
    // beforehand. Get3DLUTData returns a vector, whose size is known.
    bool Set3DLUTData(const S3DLUTPoint* points) override;
    std::vector<S3DLUTPoint> Get3DLUTData() override;
    bool Set3DLUTFileName(std::string name) override;
    std::string Get3DLUTFileName() override;
    bool Set3DLUTTitle(std::string title) override;
    std::string Get3DLUTTitle() override;

    // IFreeze
    bool SetFreezeOnOff(bool on) override;
    bool GetFreezeOnOff() override;

    // IBlackout
    bool SetBlackoutOnOff(bool on) override;
    bool GetBlackoutOnOff() override;
    bool SetBlackoutFadeTime(double seconds) override;
    double GetBlackoutFadeTime() override;

    // IGlobalColor
    bool SetBrightness(int brightness) override;
    int GetBrightness() override;
    bool SetBrightnessOverride(bool on) override;
    bool GetBrightnessOverride() override;
    bool SetColorTemperatureOnOff(bool on) override;
    bool GetColorTemperatureOnOff() override;
    bool SetColorTemperature(int kelvin) override;
    int GetColorTemperature() override;
    bool SetGamma(double gamma) override;
    double GetGamma() override;
    // Settings grouped in a struct are passed as a whole. To change one field, get the struct,
    // change the field and set it again; a freshly made struct would bring its defaults for the
    // other fields.
    bool SetGlowmetry(SGlowmetry glowmetry) override;
    SGlowmetry GetGlowmetry() override;
    bool SetGain(SColorGain gain) override;
    SColorGain GetGain() override;
    bool SetBrightnessAdjustType(SBrightAdjustType type) override;
    SBrightAdjustType GetBrightnessAdjustType() override;
    bool SetGrayscaleOptimization(bool on) override;
    bool GetGrayscaleOptimization() override;
    bool SetThermalEffectRemoval(SThermalRemoval removal) override;
    SThermalRemoval GetThermalEffectRemoval() override;
    bool SetPeakBrightness(SPeakBrightness peak) override;
    SPeakBrightness GetPeakBrightness() override;

    // IInputSignal
    bool SetReferenceInStatus(SReferenceInStatus& status) override;
    void GetReferenceInStatus(SReferenceInStatus& status) override;
    bool SetInputSignalInfos(std::vector<SInputSignal>& infos) override;
    void GetInputSignalInfos(std::vector<SInputSignal>& infos) override;
    bool AddInputSignalInfo(SInputSignal& info) override;
    bool RemoveInputSignalInfo(SSignalMask& mask) override;
    void GetInputSignalMasks(std::vector<SSignalMask>& masks) override;
    int GetAccessCount() override;
    // Walk the signals with GetAccessCount and this method, and use the mask it gives in the calls
    // below, which name a signal by its mask.
    SSignalMask GetAccessMask(int index) override;
    SInputSignal GetInputSignal(const SSignalMask& mask) override;
    bool IsSignalConnected(SSignalMask mask) override;
    bool SetSignalConnected(SSignalMask mask, bool connected) override;
    SCnntSignalStatus GetStatus(SSignalMask mask) override;
    // Reported state of a held signal; does not mark.
    virtual void SetSignalStatus(SSignalMask mask, SCnntSignalStatus& status);
    bool SetEDID(SSignalMask mask, SSignalEDID edid) override;
    SSignalEDID GetEDID(SSignalMask mask) override;
    bool SetEDIDSupport(SSignalMask mask, SEDIDSupport support) override;
    SEDIDSupport GetEDIDSupport(SSignalMask mask) override;
    bool SetColorFormat(SSignalMask mask, SColorFormat format) override;
    SColorFormat GetColorFormat(SSignalMask mask) override;
    bool SetColorAdjust(SSignalMask mask, SColorAdjust adjust) override;
    SColorAdjust GetColorAdjust(SSignalMask mask) override;
    bool SetColorHighlight(SSignalMask mask, SColorHighlight highlight) override;
    SColorHighlight GetColorHighlight(SSignalMask mask) override;
    bool SetColorShadow(SSignalMask mask, SColorShadow shadow) override;
    SColorShadow GetColorShadow(SSignalMask mask) override;
    bool SetBalance(SSignalMask mask, SBalance balance) override;
    SBalance GetBalance(SSignalMask mask) override;
    bool SetSignalLowLatency(SSignalMask mask, bool on) override;
    bool GetSignalLowLatency(SSignalMask mask) override;
    bool SetColorSpace(SSignalMask mask, SInputColorSpace space) override;
    SInputColorSpace GetColorSpace(SSignalMask mask) override;
    // Takes no mask, so this is one setting for the input side as a whole, unlike the calls around
    // it that belong to a single signal.
    bool SetSignalLayerLayoutType(ESignalLayoutType type) override;
    ESignalLayoutType GetSignalLayerLayoutType() override;
    bool SetViewportRt(SSignalMask mask, SDRect rect) override;
    SDRect GetViewportRt(SSignalMask mask) override;
    bool SetViewportType(SSignalMask mask, EZoomMode type) override;
    EZoomMode GetViewportType(SSignalMask mask) override;
    bool SetViewportCropEnable(SSignalMask mask, bool on) override;
    bool GetViewportCropEnable(SSignalMask mask) override;
    void GetViewportShowRect(SSignalMask mask, std::map<int, SCropLayerInfo>& result) override;
    // Likewise without a mask: the HDR information is common to the signals and not kept for one
    // of them.
    bool SetGlobalHDRInfo(SGlobalHDRInfo info) override;
    SGlobalHDRInfo GetGlobalHDRInfo() override;
    bool AddSignalLayer(SUUID id, SSignalLayer layer) override;
    // Whether a key is held, and how many, for the limits of the stores
    // that requests fill.
    bool HoldsSignalLayer(SUUID id);
    int GetSignalLayerCount();
    bool HoldsLayer(SUUID id);
    bool HoldsGroup(SUUID id);
    bool HoldsCabinet(SUUID id);
    SSignalLayer GetSignalLayer(SUUID id) override;
    bool RemoveSignalLayer(SUUID id) override;
    bool ClearAllSignalLayer() override;
    bool GetAllSignalLayerInfos(std::vector<SSignalLayer>& layers) override;
    bool SetSignalLayerRect(SUUID id, SDRect rect) override;
    SDRect GetSignalLayerRect(SUUID id) override;
    bool SetSignalLayerAspectRatio(SUUID id, EAspectRatio ratio) override;
    EAspectRatio GetSignalLayerAspectRatio(SUUID id) override;
    // Leads from a layer id to the signal mask that the calls for single signals take.
    // SetSignalLayerSignalMask goes the other way and ties a layer to a signal.
    SSignalMask GetLayerMaskByID(SUUID id) override;
    bool SetSignalLayerZValue(SUUID id, int zValue) override;
    int GetSignalLayerZValue(SUUID id) override;
    bool SetSignalLayerLock(SUUID id, bool locked) override;
    bool GetSignalLayerLock(SUUID id) override;
    bool SetSignalLayerSignalMask(SUUID id, SSignalMask mask) override;

    // IHealthSetting
    void GetHealthSetting(SHealthSetting& out) override;
    bool SetBAlwaysDisplay(bool on) override;
    bool SetBInputAlert(bool on) override;
    bool SetInputSignalInfo(SInputInfo info) override;
    bool SetCableErrorRate(bool on) override;
    bool SetRcvTemperatureInfo(SRcvTemperature temperature) override;
    bool SetRcvHumidity(SRcvHumidity humidity) override;
    bool SetVoltage(SRcvVoltage voltage) override;
    bool SetPSU(SPSU psu) override;
    bool SetBFan(bool on) override;
    bool SetBEmailNotify(bool on) override;
    bool SetBRecoveryNotify(bool on) override;
    bool SetSenderMail(SSenderMail mail) override;
    bool SetReceiverMails(std::vector<SReceiverMail>& mails) override;

    // Cabinet layout member of a project (project storage).
    bool ReadCabinetLayout(std::string path, bool flag);
    // The layout is a member file of its own and not one of the blocks of the Functions document,
    // so a change of its format concerns this pair of methods.
    bool WriteCabinetLayout(std::string path);

    // ---- Archive members of a project (project storage) ----
    // Each takes the member file's path (a folder for presets and cabinet
    // files) inside the project's work folder.
    bool WriteBasicInformation(const std::string& path, SUUID projectId);
    // Fills the same record type that AddProject takes, so what was read from an archive can be
    // handed on to create the project.
    bool ReadBasicInformation(const std::string& path, SNewProjectInfo& info);
    bool WriteBackgroundFile(const std::string& path);
    bool ReadBackgroundFile(const std::string& path);
    bool Write3DLUTFile(const std::string& path);
    bool Read3DLUTFile(const std::string& path);
    bool WriteTestPatternPicture(const std::string& path);
    bool ReadTestPatternPicture(const std::string& path);
    bool WriteFramePicture(int index, const std::string& path);
    bool ReadFramePicture(int index, const std::string& path);
    bool WritePresetInfo(const std::string& folder);
    bool ReadPresetInfo(const std::string& folder);
    bool WriteCabinetParamFile(const std::string& folder, bool moveCabinetParams);
    bool ReadCabinetParamFile(const std::string& folder);
    // The receiving cards' gamut state against the loaded cabinet parameters.
    void UpdateReceiverColorGamut();
    // ---- end of archive members ----

    // The bytes of the members as the writers above write them: Functions
    // fails as WriteFunctions does (path: the file its log line names); a
    // side member is empty when it has nothing to write.
    std::string BasicInformationText(SUUID projectId);
    // Reports failure through the result and gives the text through the reference. The
    // neighbouring methods return their text directly and have an empty string to say that there
    // is nothing to write.
    bool FunctionsText(const std::string& path, std::string& text);
    std::string CabinetLayoutText();
    std::string BackgroundFileBytes();
    std::string LUTFileText();
    std::string TestPatternPictureBytes();
    std::string FramePictureBytes(int index);
    // The members every archive holds and the side members the contain info
    // selects that have bytes, by name, in the order of saving (no presets
    // nor cabinet files); folder is the work folder they would be written
    // to. False when one cannot be made.
    bool MakeProjectMembers(const std::string& folder, const SProjectContainInfo& contain,
                            std::vector<std::pair<std::string, std::string>>& members);

    // ---- Project basic information (project storage) ----
    // Rewrites the BasicInformation member with the record's id and name.
    bool ReWriteBasicInformation(const std::string& path, SNewProjectInfo& info);
    // Unpacks the archive and reads its BasicInformation into info; with a
    // name or an id text, rewrites the member with them and repacks the
    // archive in place. False, the archive kept, when any step fails.
    bool RestampProjectArchive(const char* method, const std::string& path, const std::string* name,
                               const std::string* idText, SNewProjectInfo& info);
    // ---- end of project basic information ----

    // ---- Functions member of a project (project storage) ----
    // The document with its sixteen blocks, written into / read from path.
    bool WriteFunctions(std::string path);
    // Its bool result speaks for the document as a whole. The block readers below return nothing,
    // so they have no way to report a missing block to this level.
    bool ReadFunctions(std::string path);
    // The InputSignal block, the first of the sixteen.
    bool WriteFunctionsInputSignal(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    // Gets the element as const, so reading a block cannot alter the document.
    void ReadFunctionsInputSignal(const tinyxml2::XMLElement* block);
    // One block each after InputSignal. A writer fills its block element (the
    // frame creates all sixteen, empty, in order) and gives false when a value
    // cannot be written; a reader gets the block element, null when the
    // document lacks it, and sets the data objects through their setters.
    bool WriteFunctionsOutputPort(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsOutputPort(const tinyxml2::XMLElement* block);
    bool WriteFunctionsColorReplace(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsColorReplace(const tinyxml2::XMLElement* block);
    bool WriteFunctionsColorMagic(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsColorMagic(const tinyxml2::XMLElement* block);
    bool WriteFunctionsColorCurves(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsColorCurves(const tinyxml2::XMLElement* block);
    // A 3D LUT also has a member file, written by Write3DLUTFile. When its data changes, look at
    // both places.
    bool WriteFunctionsD3DLUT(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsD3DLUT(const tinyxml2::XMLElement* block);
    bool WriteFunctionsScaler(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsScaler(const tinyxml2::XMLElement* block);
    // As with the 3D LUT, there is a separate member besides this block: WriteTestPatternPicture
    // writes the picture.
    bool WriteFunctionsTestPattern(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsTestPattern(const tinyxml2::XMLElement* block);
    // Blackout has a pair of block methods here, while freeze has none.
    bool WriteFunctionsBlackout(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsBlackout(const tinyxml2::XMLElement* block);
    bool WriteFunctionsGlobalColor(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsGlobalColor(const tinyxml2::XMLElement* block);
    bool WriteFunctionsNetwork(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsNetwork(const tinyxml2::XMLElement* block);
    bool WriteFunctionsFailover(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsFailover(const tinyxml2::XMLElement* block);
    bool WriteFunctionsDynaColorGamut(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsDynaColorGamut(const tinyxml2::XMLElement* block);
    // The view also has a member of its own outside this document, the background file handled by
    // WriteBackgroundFile and ReadBackgroundFile.
    bool WriteFunctionsViewParam(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsViewParam(const tinyxml2::XMLElement* block);
    bool WriteFunctionsPresetsParam(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsPresetsParam(const tinyxml2::XMLElement* block);
    // The last of the sixteen blocks. A further block needs a writer and reader pair here as well
    // as a place in the frame that creates the elements in order.
    bool WriteFunctionsHealthSetting(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* block);
    void ReadFunctionsHealthSetting(const tinyxml2::XMLElement* block);
    // ---- end of Functions member ----

protected:
    // Marks the project modified when changed; returns changed.
    bool MarkIfChanged(bool changed);

    // Go through GetProcessorID and SetProcessorID, which take the mutex below. A derived class
    // that touches the member directly has to lock that mutex itself.
    SUUID m_processorID;
    // The id is set again at the parameter initialisation while other
    // threads (the inspector's) read it.
    std::mutex m_processorIdMutex;
    // A plain bool that no mutex guards, so a derived class that sets it has to do so before other
    // threads call IsSimulator.
    bool m_bSimulator = false;
    // Atomic, so setters in different threads can mark the project without a common lock. When
    // several mark at once, the exchange in SetProjectModify succeeds for just one of them.
    std::atomic<bool> m_bProjectModify{false};

    // These objects are created in the constructor and deleted in the destructor of this class. A
    // derived class may use them but must not delete them, since the base destructor would delete
    // them again.
    CPrcBasicData* m_pPrcBasicData = nullptr;
    CPrcStatusData* m_pPrcStatusData = nullptr;
    // The output port and cabinet layout objects are given this same pointer. Putting another
    // object here later would leave them with the old one.
    CRcvStatusData* m_pRcvStatusData = nullptr;
    CInputSignal* m_pInputSignal = nullptr;
    COutputPort* m_pOutputPort = nullptr;
    // Also handed to the cabinet layout object. The shared project reset leaves it alone.
    CCabinetLibraryData* m_pCabinetLibrary = nullptr;
    CColorReplace* m_pColorReplace = nullptr;
    CColorMagic* m_pColorMagic = nullptr;
    CColorCurves* m_pColorCurves = nullptr;
    C3DLUT* m_p3DLUT = nullptr;
    CScaler* m_pScaler = nullptr;
    CTestPattern* m_pTestPattern = nullptr;
    CFreeze* m_pFreeze = nullptr;
    CBlackout* m_pBlackout = nullptr;
    CGlobalColor* m_pGlobalColor = nullptr;
    CNetwork* m_pNetwork = nullptr;
    // Also handed to the cabinet layout object, so it has to be created before that one.
    CFailover* m_pFailover = nullptr;
    CViewParam* m_pViewParam = nullptr;
    // Gets the pointers of four other objects when it is created. A further dependency has to be
    // added to its constructor call and respected in the order of creation.
    CCabinetLayout* m_pCabinetLayout = nullptr;
    CPresetsParam* m_pPresetsParam = nullptr;
    CHealthSetting* m_pHealthSetting = nullptr;
    COSCM* m_pOSCM = nullptr;
    // Reset last of all, and then only when the dynaGamut argument of ResetProjectObjects is true.
    CDynaGamut* m_pDynaGamut = nullptr;

    // Held around the final copy of a saved project archive.
    std::mutex m_saveMutex;
    // Serialises everything that uses a project work folder or the temporary
    // archive: save, load, rename, re-stamp, project list rebuild, pack reads.
    std::recursive_mutex m_storageMutex;

private:
    // The resets shared by new project, factory reset and project defaults,
    // in the device's fixed order. factory: full test-pattern reset plus
    // freeze and blackout; dynaGamut: the dynamic gamut last.
    void ResetProjectObjects(bool factory, bool dynaGamut, SUUID layerId, const std::string& layerName);

    // Receiver status: derived gamut state after a change of the cards.
    // Keep: the global calibration mode is left as it is.
    enum class ECalibRule { AddList, SetPort, FromList, Keep };
    // The value for hadCardsBefore has to be taken before the new cards are stored; afterwards the
    // earlier state can no longer be seen.
    void RecomputeReceiverGamuts(const std::vector<SReceiverStatus>& cards, ECalibRule rule, bool hadCardsBefore);
    // The project's receiving-card file of a cabinet type; empty when the
    // folder cannot be named.
    std::string CabinetParamFilePath(unsigned int paramType, bool createFolder);
};
