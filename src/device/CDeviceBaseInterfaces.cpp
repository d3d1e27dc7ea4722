#include "device/CDeviceBase.h"

#include "device/CFailover.h"
#include "device/CNetwork.h"
#include "device/COSCM.h"
#include "device/COutputPort.h"
#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"
#include "device/CPresetsParam.h"
#include "device/CRcvStatusData.h"
#include "device/CScaler.h"
#include "device/CTestPattern.h"
#include "device/CViewParam.h"

// Facades: each forwards to the data object that owns the data; the
// setters of project settings mark the project when they report a change.

// ---- IPrcBasicData ----

PROCESSOR::ProcType CDeviceBase::GetProcessorType()
{
    return m_pPrcBasicData->GetProcessorType();
}

void CDeviceBase::SetProcessorType(PROCESSOR::ProcType type)
{
    m_pPrcBasicData->SetProcessorType(type);
}

void CDeviceBase::SetProcessorMACAddr(std::string mac)
{
    m_pPrcBasicData->SetProcessorMACAddr(mac);
}

std::string CDeviceBase::GetProcessorMACAddr()
{
    return m_pPrcBasicData->GetProcessorMACAddr();
}

void CDeviceBase::SetFirmwareInfos(std::vector<SFirmwareInfo> infos)
{
    m_pPrcBasicData->SetFirmwareInfos(infos);
}

void CDeviceBase::GetFirmwareInfos(std::vector<SFirmwareInfo>& infos)
{
    m_pPrcBasicData->GetFirmwareInfos(infos);
}

void CDeviceBase::SetSupportInfos(SProcessorSupportInfo info)
{
    m_pPrcBasicData->SetSupportInfos(info);
}

SProcessorSupportInfo CDeviceBase::GetSupportInfos()
{
    return m_pPrcBasicData->GetSupportInfos();
}

int CDeviceBase::GetFirmwareCount()
{
    return m_pPrcBasicData->GetFirmwareCount();
}

SFirmwareInfo CDeviceBase::GetFirmwareInfo(int index)
{
    return m_pPrcBasicData->GetFirmwareInfo(index);
}

void CDeviceBase::SetPreEchoViewAddress(std::string address)
{
    m_pPrcBasicData->SetPreEchoViewAddress(address);
}

std::string CDeviceBase::GetPreEchoViewAddress()
{
    return m_pPrcBasicData->GetPreEchoViewAddress();
}

SCanvasSupportInfo CDeviceBase::GetCanvasSupportInfo()
{
    return m_pPrcBasicData->GetCanvasSupportInfo();
}

void CDeviceBase::SetProcessorHardware(SHardwareInfo info)
{
    m_pPrcBasicData->SetProcessorHardware(info);
}

SHardwareInfo CDeviceBase::GetProcessorHardware()
{
    return m_pPrcBasicData->GetProcessorHardware();
}

bool CDeviceBase::SetProcessorVsyncFrameRate(double rate)
{
    return m_pPrcBasicData->SetProcessorVsyncFrameRate(rate);
}

double CDeviceBase::GetProcessorVsyncFrameRate()
{
    return m_pPrcBasicData->GetProcessorVsyncFrameRate();
}

bool CDeviceBase::AddNewSubboard(std::vector<SFirmwareInfo> infos)
{
    return m_pPrcBasicData->AddNewSubboard(infos);
}

bool CDeviceBase::RemoveSubboard(SBoardMask mask)
{
    return m_pPrcBasicData->RemoveSubboard(mask);
}

// ---- IPrcStatusData ----

bool CDeviceBase::SetProcessorName(std::string name)
{
    return m_pPrcStatusData->SetProcessorName(name);
}

std::string CDeviceBase::GetProcessorName()
{
    return m_pPrcStatusData->GetProcessorName();
}

void CDeviceBase::SetTemperatureInfo(std::vector<SDeviceTemperature> list)
{
    m_pPrcStatusData->SetTemperatureInfo(list);
}

bool CDeviceBase::SetTemperatureInfo(SDeviceTemperature reading)
{
    return m_pPrcStatusData->SetTemperatureInfo(reading);
}

void CDeviceBase::GetTemperatureInfo(std::vector<SDeviceTemperature>& list)
{
    m_pPrcStatusData->GetTemperatureInfo(list);
}

bool CDeviceBase::SetCurrentProjectID(SUUID id)
{
    return m_pPrcStatusData->SetCurrentProjectID(id);
}

SUUID CDeviceBase::GetCurrentProjectID()
{
    return m_pPrcStatusData->GetCurrentProjectID();
}

void CDeviceBase::SetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo> infos)
{
    m_pPrcStatusData->SetProjectBasicInfos(infos);
}

void CDeviceBase::GetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>& infos)
{
    m_pPrcStatusData->GetProjectBasicInfos(infos);
}

bool CDeviceBase::AddProjectBasicInfo(SUUID id, SProjectBasicInfo info)
{
    return m_pPrcStatusData->AddProjectBasicInfo(id, info);
}

bool CDeviceBase::SetProjectBasicInfo(SUUID id, SProjectBasicInfo info)
{
    return m_pPrcStatusData->SetProjectBasicInfo(id, info);
}

SProjectBasicInfo CDeviceBase::GetProjectBasicInfo(SUUID id)
{
    return m_pPrcStatusData->GetProjectBasicInfo(id);
}

bool CDeviceBase::RemoveProject(SUUID id)
{
    return m_pPrcStatusData->RemoveProject(id);
}

bool CDeviceBase::SetProjectName(SUUID id, std::string name)
{
    return m_pPrcStatusData->SetProjectName(id, name);
}

void CDeviceBase::SetProjectLastTime(SUUID id, SDDateTime time)
{
    m_pPrcStatusData->SetProjectLastTime(id, time);
}

void CDeviceBase::SetNetworkControl(SNetworkControl control)
{
    m_pPrcStatusData->SetNetworkControl(control);
}

SNetworkControl CDeviceBase::GetNetworkControl()
{
    return m_pPrcStatusData->GetNetworkControl();
}

void CDeviceBase::SetCabinetBackLed(bool on)
{
    m_pPrcStatusData->SetCabinetBackLed(on);
}

bool CDeviceBase::GetCabinetBackLed()
{
    return m_pPrcStatusData->GetCabinetBackLed();
}

void CDeviceBase::SetOnlyRearIndicator(bool on)
{
    m_pPrcStatusData->SetOnlyRearIndicator(on);
}

bool CDeviceBase::GetOnlyRearIndicator()
{
    return m_pPrcStatusData->GetOnlyRearIndicator();
}

void CDeviceBase::SetLogInfo(SLogSetInfo info)
{
    m_pPrcStatusData->SetLogInfo(info);
}

SLogSetInfo CDeviceBase::GetLogInfo()
{
    return m_pPrcStatusData->GetLogInfo();
}

bool CDeviceBase::AddPrcLog(std::string line)
{
    return m_pPrcStatusData->AddPrcLog(line);
}

void CDeviceBase::SetInitPrcLogs(std::vector<std::string> lines)
{
    m_pPrcStatusData->SetInitPrcLogs(lines);
}

void CDeviceBase::GetPrcLogs(std::vector<std::string>& lines)
{
    m_pPrcStatusData->GetPrcLogs(lines);
}

bool CDeviceBase::SetTransceiverInfo(std::vector<STranscFirmInfo> infos)
{
    return m_pPrcStatusData->SetTransceiverInfo(infos);
}

void CDeviceBase::GetTransceiverInfo(std::vector<STranscFirmInfo>& infos)
{
    m_pPrcStatusData->GetTransceiverInfo(infos);
}

bool CDeviceBase::IsExistOtherSoftwareConnect()
{
    return m_pPrcStatusData->IsExistOtherSoftwareConnect();
}

bool CDeviceBase::SetExistOtherSoftwareConnect(bool connected)
{
    return m_pPrcStatusData->SetExistOtherSoftwareConnect(connected);
}

SGenlockSource CDeviceBase::GetCurGenlockSource()
{
    return m_pPrcStatusData->GetCurGenlockSource();
}

bool CDeviceBase::SetCurGenlockSource(SGenlockSource source)
{
    return m_pPrcStatusData->SetCurGenlockSource(source);
}

bool CDeviceBase::GetCabinetRealMaxBright(std::map<uint32_t, int>& bright)
{
    return m_pPrcStatusData->GetCabinetRealMaxBright(bright);
}

bool CDeviceBase::SetCabinetRealMaxBright(std::map<uint32_t, int> bright)
{
    return m_pPrcStatusData->SetCabinetRealMaxBright(bright);
}

void CDeviceBase::ClearUpgradingInfo()
{
    m_pPrcStatusData->ClearUpgradingInfo();
}

void CDeviceBase::ClearUpgradeStatusInfo()
{
    m_pPrcStatusData->ClearUpgradeStatusInfo();
}

void CDeviceBase::SetLastUpgradeError(EnUpgradeError error)
{
    m_pPrcStatusData->SetLastUpgradeError(error);
}

EnUpgradeError CDeviceBase::GetLastUpgradeError()
{
    return m_pPrcStatusData->GetLastUpgradeError();
}

bool CDeviceBase::SetUpgradeFileInfo(std::string info)
{
    return m_pPrcStatusData->SetUpgradeFileInfo(info);
}

void CDeviceBase::GetUpgradeFileInfo(std::string& info)
{
    m_pPrcStatusData->GetUpgradeFileInfo(info);
}

bool CDeviceBase::SetUpgradeTargetInfo(std::vector<SPrcUpgradeTarget> targets)
{
    return m_pPrcStatusData->SetUpgradeTargetInfo(targets);
}

void CDeviceBase::SetAllUpgradeTargetsSelect(bool select)
{
    m_pPrcStatusData->SetAllUpgradeTargetsSelect(select);
}

void CDeviceBase::SetAllUpgradeTargetEnable(bool enable)
{
    m_pPrcStatusData->SetAllUpgradeTargetEnable(enable);
}

bool CDeviceBase::SetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus status)
{
    return m_pPrcStatusData->SetUpgradeTargetStatus(target, status);
}

void CDeviceBase::GetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus& status)
{
    m_pPrcStatusData->GetUpgradeTargetStatus(target, status);
}

void CDeviceBase::GetAllUpgradeTargetStatus(std::map<SPrcUpgradeTarget, STargetStatus>& all)
{
    m_pPrcStatusData->GetAllUpgradeTargetStatus(all);
}

bool CDeviceBase::GetAllTargetCurFinished()
{
    return m_pPrcStatusData->GetAllTargetCurFinished();
}

void CDeviceBase::SetUpgradeImportError(SUpgradeErrorEx error)
{
    m_pPrcStatusData->SetUpgradeImportError(error);
}

SUpgradeErrorEx CDeviceBase::GetUpgradeImportError()
{
    return m_pPrcStatusData->GetUpgradeImportError();
}

bool CDeviceBase::SetPrcImportingFile(bool importing)
{
    return m_pPrcStatusData->SetPrcImportingFile(importing);
}

bool CDeviceBase::GetPrcImportingFile()
{
    return m_pPrcStatusData->GetPrcImportingFile();
}

bool CDeviceBase::SetPrcImportingProgress(int progress)
{
    return m_pPrcStatusData->SetPrcImportingProgress(progress);
}

int CDeviceBase::GetPrcImportingProgress()
{
    return m_pPrcStatusData->GetPrcImportingProgress();
}

bool CDeviceBase::SetPrcImportingFinished(bool finished)
{
    return m_pPrcStatusData->SetPrcImportingFinished(finished);
}

bool CDeviceBase::GetPrcImportingFinished()
{
    return m_pPrcStatusData->GetPrcImportingFinished();
}

bool CDeviceBase::SetPrcImportCancelEnable(bool enable)
{
    return m_pPrcStatusData->SetPrcImportCancelEnable(enable);
}

bool CDeviceBase::GetPrcImportCancelEnable()
{
    return m_pPrcStatusData->GetPrcImportCancelEnable();
}

bool CDeviceBase::GetPrcImportNeedAskInfo()
{
    return m_pPrcStatusData->GetPrcImportNeedAskInfo();
}

// ---- IOutputPort ----

bool CDeviceBase::GetAllPortInfo(std::map<SOutputMask, SOutputPort>& ports)
{
    return m_pOutputPort->GetAllPortInfo(ports);
}

bool CDeviceBase::GetOutputPortInfo(const SOutputMask& mask, SOutputPort& port)
{
    return m_pOutputPort->GetOutputPortInfo(mask, port);
}

void CDeviceBase::GetOutputPortMasks(std::vector<SOutputMask>& masks)
{
    m_pOutputPort->GetOutputPortMasks(masks);
}

int CDeviceBase::GetAccessPortCount()
{
    return m_pOutputPort->GetAccessPortCount();
}

int CDeviceBase::GetMaxPortCount()
{
    return m_pOutputPort->GetMaxPortCount();
}

SOutputMask CDeviceBase::GetAccessPortMask(int n)
{
    return m_pOutputPort->GetAccessPortMask(n);
}

SOutputMask CDeviceBase::GetOutputPortMask(int n)
{
    return m_pOutputPort->GetOutputPortMask(n);
}

bool CDeviceBase::SetOutputPortType(SOutputMask mask, EOutPortType type)
{
    return m_pOutputPort->SetOutputPortType(mask, type);
}

EOutPortType CDeviceBase::GetOutputPortType(SOutputMask mask)
{
    return m_pOutputPort->GetOutputPortType(mask);
}

bool CDeviceBase::SetNetworkportConnected(SOutputMask mask, bool connected)
{
    return m_pOutputPort->SetNetworkportConnected(mask, connected);
}

bool CDeviceBase::IsPortConnected(SOutputMask mask)
{
    return m_pOutputPort->IsPortConnected(mask);
}

bool CDeviceBase::SetNetworkPortBackup(SOutputMask mask, bool backup, SOutputMask primary)
{
    return MarkIfChanged(m_pOutputPort->SetNetworkPortBackup(mask, backup, primary));
}

bool CDeviceBase::GetNetworkPortBackup(SOutputMask mask)
{
    return m_pOutputPort->GetNetworkPortBackup(mask);
}

SOutputMask CDeviceBase::GetPortBackupPrimaryMask(SOutputMask mask)
{
    return m_pOutputPort->GetPortBackupPrimaryMask(mask);
}

bool CDeviceBase::SetNetworkPortColor(SOutputMask mask, SColor color)
{
    return MarkIfChanged(m_pOutputPort->SetNetworkPortColor(mask, color));
}

SColor CDeviceBase::GetNetworkPortColor(SOutputMask mask)
{
    return m_pOutputPort->GetNetworkPortColor(mask);
}

bool CDeviceBase::SetNetworkBanPortOutput(SOutputMask mask, bool ban)
{
    return MarkIfChanged(m_pOutputPort->SetNetworkBanPortOutput(mask, ban));
}

bool CDeviceBase::GetNetworkBanPortOutput(SOutputMask mask)
{
    return m_pOutputPort->GetNetworkBanPortOutput(mask);
}

bool CDeviceBase::SetNetworkPortSpeed(SOutputMask mask, double speed)
{
    return m_pOutputPort->SetNetworkPortSpeed(mask, speed);
}

double CDeviceBase::GetNetworkPortSpeed(SOutputMask mask)
{
    return m_pOutputPort->GetNetworkPortSpeed(mask);
}

SOutputMask CDeviceBase::GetOutputFiberMask(int n)
{
    return m_pOutputPort->GetOutputFiberMask(n);
}

bool CDeviceBase::SetFiberInfos(std::vector<SOutputFiber> fibers)
{
    return m_pOutputPort->SetFiberInfos(fibers);
}

SOutputFiber CDeviceBase::GetFiberInfo(SOutputMask mask)
{
    return m_pOutputPort->GetFiberInfo(mask);
}

bool CDeviceBase::GetAllFiberInfo(std::map<SOutputMask, SOutputFiber>& fibers)
{
    return m_pOutputPort->GetAllFiberInfo(fibers);
}

bool CDeviceBase::SetFiberConnected(SOutputMask mask, bool connected)
{
    return m_pOutputPort->SetFiberConnected(mask, connected);
}

bool CDeviceBase::GetFiberBackup(SOutputMask mask)
{
    return m_pOutputPort->GetFiberBackup(mask);
}

SOutputMask CDeviceBase::GetFiberBackupPrimaryMask(SOutputMask mask)
{
    return m_pOutputPort->GetFiberBackupPrimaryMask(mask);
}

// ---- IScaler ----

bool CDeviceBase::SetScalerOnOff(bool on)
{
    return MarkIfChanged(m_pScaler->SetScalerOnOff(on));
}

bool CDeviceBase::GetScalerOnOff()
{
    return m_pScaler->GetScalerOnOff();
}

bool CDeviceBase::SetViewportRect(SDRect rect)
{
    return MarkIfChanged(m_pScaler->SetViewportRect(rect));
}

SDRect CDeviceBase::GetViewportRect()
{
    return m_pScaler->GetViewportRect();
}

bool CDeviceBase::SetViewportScalerMode(EZoomMode mode)
{
    return MarkIfChanged(m_pScaler->SetViewportScalerMode(mode));
}

EZoomMode CDeviceBase::GetViewportScalerMode()
{
    return m_pScaler->GetViewportScalerMode();
}

bool CDeviceBase::SetActiveAreaAspectRatio(EAspectRatio ratio)
{
    return MarkIfChanged(m_pScaler->SetActiveAreaAspectRatio(ratio));
}

EAspectRatio CDeviceBase::GetActiveAreaAspectRatio()
{
    return m_pScaler->GetActiveAreaAspectRatio();
}

bool CDeviceBase::SetActiveAreaRect(SDRect rect)
{
    return MarkIfChanged(m_pScaler->SetActiveAreaRect(rect));
}

SDRect CDeviceBase::GetActiveAreaRect()
{
    return m_pScaler->GetActiveAreaRect();
}

// ---- ITestPattern ----

bool CDeviceBase::SetTestPatternOnOff(bool on)
{
    return MarkIfChanged(m_pTestPattern->SetTestPatternOnOff(on));
}

bool CDeviceBase::GetTestPatternOnOff()
{
    return m_pTestPattern->GetTestPatternOnOff();
}

bool CDeviceBase::SetTestPatternType(EPatternType type)
{
    return MarkIfChanged(m_pTestPattern->SetTestPatternType(type));
}

EPatternType CDeviceBase::GetTestPatternType()
{
    return m_pTestPattern->GetTestPatternType();
}

bool CDeviceBase::SetPictureInfo(SPictureInfo info)
{
    return MarkIfChanged(m_pTestPattern->SetPictureInfo(info));
}

SPictureInfo CDeviceBase::GetPictureInfo()
{
    return m_pTestPattern->GetPictureInfo();
}

std::string CDeviceBase::GetCustomPicture()
{
    return m_pTestPattern->GetCustomPicture();
}

bool CDeviceBase::SetTestAdjustment(STestAdjustment adjustment)
{
    return MarkIfChanged(m_pTestPattern->SetTestAdjustment(adjustment));
}

STestAdjustment CDeviceBase::GetTestAdjustment()
{
    return m_pTestPattern->GetTestAdjustment();
}

bool CDeviceBase::SetCustomColor(SColor color)
{
    return MarkIfChanged(m_pTestPattern->SetCustomColor(color));
}

SColor CDeviceBase::GetCustomColor()
{
    return m_pTestPattern->GetCustomColor();
}

bool CDeviceBase::SetTestPatternPicture(const char* data, unsigned long long length)
{
    return MarkIfChanged(m_pTestPattern->SetTestPatternPicture(data, length));
}

const char* CDeviceBase::GetTestPatternPicture()
{
    return m_pTestPattern->GetTestPatternPicture();
}

unsigned long long CDeviceBase::GetTestPatternPictureLength()
{
    return m_pTestPattern->GetTestPatternPictureLength();
}

std::string CDeviceBase::GetTestPatternPictureMd5()
{
    return m_pTestPattern->GetTestPatternPictureMd5();
}

// ---- INetwork ----

bool CDeviceBase::SetVideoNetworkBitDepth(ENetworkBitDepth depth)
{
    return MarkIfChanged(m_pNetwork->SetVideoNetworkBitDepth(depth));
}

ENetworkBitDepth CDeviceBase::GetVideoNetworkBitDepth()
{
    return m_pNetwork->GetVideoNetworkBitDepth();
}

bool CDeviceBase::SetAdditionalVideoDelay(int delay)
{
    return MarkIfChanged(m_pNetwork->SetAdditionalVideoDelay(delay));
}

int CDeviceBase::GetAdditionalVideoDelay()
{
    return m_pNetwork->GetAdditionalVideoDelay();
}

bool CDeviceBase::SetGenlockSource(SGenlockSource source)
{
    return MarkIfChanged(m_pNetwork->SetGenlockSource(source));
}

SGenlockSource CDeviceBase::GetGenlockSource()
{
    return m_pNetwork->GetGenlockSource();
}

bool CDeviceBase::SetGenLockFrameMulti(int multi)
{
    return MarkIfChanged(m_pNetwork->SetGenLockFrameMulti(multi));
}

int CDeviceBase::GetGenLockFrameMulti()
{
    return m_pNetwork->GetGenLockFrameMulti();
}

bool CDeviceBase::SetPhaseOffset(SPhaseOffset offset)
{
    return MarkIfChanged(m_pNetwork->SetPhaseOffset(offset));
}

SPhaseOffset CDeviceBase::GetPhaseOffset()
{
    return m_pNetwork->GetPhaseOffset();
}

bool CDeviceBase::SetFramerateMultiplication(SFrameMultiInfo info)
{
    return MarkIfChanged(m_pNetwork->SetFramerateMultiplication(info));
}

SFrameMultiInfo CDeviceBase::GetFramerateMultiplication()
{
    return m_pNetwork->GetFramerateMultiplication();
}

bool CDeviceBase::SetFrameMultiplexing(SFrameMultiplexing info)
{
    return MarkIfChanged(m_pNetwork->SetFrameMultiplexing(info));
}

SFrameMultiplexing CDeviceBase::GetFrameMultiplexing()
{
    return m_pNetwork->GetFrameMultiplexing();
}

bool CDeviceBase::SetFrameMultiplexingImage(int index, const char* data, unsigned long long length)
{
    return MarkIfChanged(m_pNetwork->SetFrameMultiplexingImage(index, data, length));
}

std::string CDeviceBase::GetFrameImageBuff(int index)
{
    return m_pNetwork->GetFrameImageBuff(index);
}

const char* CDeviceBase::GetFrameImage(int index)
{
    return m_pNetwork->GetFrameImage(index);
}

unsigned long long CDeviceBase::GetFrameImageLength(int index)
{
    return m_pNetwork->GetFrameImageLength(index);
}

std::vector<std::string> CDeviceBase::GetFrameImageMd5()
{
    return m_pNetwork->GetFrameImageMd5();
}

bool CDeviceBase::SetShuttersync(SShuttersync sync)
{
    return MarkIfChanged(m_pNetwork->SetShuttersync(sync));
}

SShuttersync CDeviceBase::GetShuttersync()
{
    return m_pNetwork->GetShuttersync();
}

bool CDeviceBase::SetLowLatency(bool on)
{
    return MarkIfChanged(m_pNetwork->SetLowLatency(on));
}

bool CDeviceBase::GetLowLatency()
{
    return m_pNetwork->GetLowLatency();
}

bool CDeviceBase::SetVirtualPixels(SVirtualPixels pixels)
{
    return MarkIfChanged(m_pNetwork->SetVirtualPixels(pixels));
}

SVirtualPixels CDeviceBase::GetVirtualPixels()
{
    return m_pNetwork->GetVirtualPixels();
}

bool CDeviceBase::Set3DInfo(S3DInfo info)
{
    return MarkIfChanged(m_pNetwork->Set3DInfo(info));
}

S3DInfo CDeviceBase::Get3DInfo()
{
    return m_pNetwork->Get3DInfo();
}

// ---- IFailover ----

bool CDeviceBase::SetFailOverRole(EFailoverRole role)
{
    return MarkIfChanged(m_pFailover->SetFailOverRole(role));
}

EFailoverRole CDeviceBase::GetFailOverRole()
{
    return m_pFailover->GetFailOverRole();
}

bool CDeviceBase::SetFailOverBehavior(EFailoverBehavior behavior)
{
    return MarkIfChanged(m_pFailover->SetFailOverBehavior(behavior));
}

EFailoverBehavior CDeviceBase::GetFailOverBehavior()
{
    return m_pFailover->GetFailOverBehavior();
}

bool CDeviceBase::SetForbiddenVSyncSwitch(bool forbidden)
{
    return MarkIfChanged(m_pFailover->SetForbiddenVSyncSwitch(forbidden));
}

bool CDeviceBase::GetForbiddenVSyncSwitch()
{
    return m_pFailover->GetForbiddenVSyncSwitch();
}

// ---- IViewParam ----

bool CDeviceBase::SetCanvasSelectItem(int item)
{
    return MarkIfChanged(m_pViewParam->SetCanvasSelectItem(item));
}

int CDeviceBase::GetCanvasSelectItem()
{
    return m_pViewParam->GetCanvasSelectItem();
}

bool CDeviceBase::SetCanvasSize(SSize size)
{
    return MarkIfChanged(m_pViewParam->SetCanvasSize(size));
}

SSize CDeviceBase::GetCanvasSize()
{
    return m_pViewParam->GetCanvasSize();
}

bool CDeviceBase::SetBackgroundInfo(SBackgroundData info)
{
    return MarkIfChanged(m_pViewParam->SetBackgroundInfo(info));
}

SBackgroundData CDeviceBase::GetBackgroundInfo()
{
    return m_pViewParam->GetBackgroundInfo();
}

bool CDeviceBase::SetBackgroundPicInfo(const char* data, unsigned long long length)
{
    return MarkIfChanged(m_pViewParam->SetBackgroundPicInfo(data, length));
}

unsigned long long CDeviceBase::GetBackgroundPicLength()
{
    return m_pViewParam->GetBackgroundPicLength();
}

const char* CDeviceBase::GetBackgroundPictrue()
{
    return m_pViewParam->GetBackgroundPictrue();
}

std::string CDeviceBase::GetBackgroundMd5()
{
    return m_pViewParam->GetBackgroundMd5();
}

bool CDeviceBase::SetGridInfo(SGridData grid)
{
    return MarkIfChanged(m_pViewParam->SetGridInfo(grid));
}

SGridData CDeviceBase::GetGridInfo()
{
    return m_pViewParam->GetGridInfo();
}

bool CDeviceBase::SetHDREnable(bool on)
{
    return MarkIfChanged(m_pViewParam->SetHDREnable(on));
}

bool CDeviceBase::GetHDREnable()
{
    return m_pViewParam->GetHDREnable();
}

bool CDeviceBase::SetCanvasEditEnable(bool on)
{
    return MarkIfChanged(m_pViewParam->SetCanvasEditEnable(on));
}

bool CDeviceBase::GetCanvasEditEnable()
{
    return m_pViewParam->GetCanvasEditEnable();
}

bool CDeviceBase::GetShowGroupName()
{
    return m_pViewParam->GetShowGroupName();
}

bool CDeviceBase::SetShowGroupName(bool on)
{
    return MarkIfChanged(m_pViewParam->SetShowGroupName(on));
}

bool CDeviceBase::SetViewScaling(double scaling)
{
    return MarkIfChanged(m_pViewParam->SetViewScaling(scaling));
}

double CDeviceBase::GetViewScaling()
{
    return m_pViewParam->GetViewScaling();
}

bool CDeviceBase::SetViewStartPos(SPoint pos)
{
    return MarkIfChanged(m_pViewParam->SetViewStartPos(pos));
}

SPoint CDeviceBase::GetViewStartPos()
{
    return m_pViewParam->GetViewStartPos();
}

// ---- IPresetsParam ----

int CDeviceBase::GetPresetCount()
{
    return m_pPresetsParam->GetPresetCount();
}

bool CDeviceBase::CancelPreset(int index)
{
    return MarkIfChanged(m_pPresetsParam->CancelPreset(index));
}

bool CDeviceBase::GetPresetValid(int index)
{
    return m_pPresetsParam->GetPresetValid(index);
}

bool CDeviceBase::SetPresetName(int index, std::string name)
{
    return MarkIfChanged(m_pPresetsParam->SetPresetName(index, name));
}

SPresetConfig CDeviceBase::GetPresetConfig(int index)
{
    return m_pPresetsParam->GetPresetConfig(index);
}

// ---- IOSCM ----

bool CDeviceBase::IsEnterOSCM()
{
    return m_pOSCM->IsEnterOSCM();
}

bool CDeviceBase::SetEnterOSCM(bool enter)
{
    return m_pOSCM->SetEnterOSCM(enter);
}

ERcvCaliMode CDeviceBase::GetGlobalCalibration()
{
    return m_pOSCM->GetGlobalCalibration();
}

bool CDeviceBase::SetGlobalCalibration(ERcvCaliMode mode)
{
    return m_pOSCM->SetGlobalCalibration(mode);
}

EScreenShowMode CDeviceBase::GetScreenShowMode()
{
    return m_pOSCM->GetScreenShowMode();
}

bool CDeviceBase::SetScreenShowMode(EScreenShowMode mode)
{
    return m_pOSCM->SetScreenShowMode(mode);
}

bool CDeviceBase::AddSeamArea(SSeamData area)
{
    return m_pOSCM->AddSeamArea(area);
}

bool CDeviceBase::RemoveSeamArea(SSeamMask mask)
{
    return m_pOSCM->RemoveSeamArea(mask);
}

bool CDeviceBase::ClearSeam()
{
    return m_pOSCM->ClearSeam();
}

bool CDeviceBase::GetAllSeam(std::map<SSeamMask, SSeamData>& out)
{
    return m_pOSCM->GetAllSeam(out);
}

bool CDeviceBase::GetAllSeam(std::vector<SSeamData>& out)
{
    return m_pOSCM->GetAllSeam(out);
}

bool CDeviceBase::SetSeamDataPercent(ESeamType type, double percent)
{
    return m_pOSCM->SetSeamDataPercent(type, percent);
}

bool CDeviceBase::SetSeamDataValue(ESeamType type, int value)
{
    return m_pOSCM->SetSeamDataValue(type, value);
}

bool CDeviceBase::SetSeamDataValue(SSeamMask mask, int value)
{
    return m_pOSCM->SetSeamDataValue(mask, value);
}

bool CDeviceBase::AddSeamDelta(SSeamDeltaData delta)
{
    return m_pOSCM->AddSeamDelta(delta);
}

bool CDeviceBase::RemoveSeamDelta(SSeamMask mask)
{
    return m_pOSCM->RemoveSeamDelta(mask);
}

bool CDeviceBase::ClearSeamDelta()
{
    return m_pOSCM->ClearSeamDelta();
}

bool CDeviceBase::GetAllSeamDelta(std::map<SSeamMask, SSeamDeltaData>& out)
{
    return m_pOSCM->GetAllSeamDelta(out);
}

bool CDeviceBase::SetSeamDataDelta(ESeamType type, double delta)
{
    return m_pOSCM->SetSeamDataDelta(type, delta);
}
// ---- operations that do more than forward ----

bool CDeviceBase::SetOutputPortInfos(std::vector<SOutputPort> ports)
{
    const bool changed = m_pOutputPort->SetOutputPortInfos(ports);
    // The receiving-card store follows the port list whatever the result.
    m_pRcvStatusData->AdjustRcvStore(ports);
    return changed;
}

bool CDeviceBase::SetFiberBackup(SOutputMask fiber, bool backup, SOutputMask primary)
{
    return MarkIfChanged(m_pOutputPort->SetFiberBackup(fiber, backup, primary, true));
}
