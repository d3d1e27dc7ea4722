// Stand-ins for the neighbours of the request road in the libFuzzer build,
// which compiles the reassembly and the dispatcher alone: an operations
// object without a device model, and no output threads (the fuzz target
// replaces the reassembly's answer sink).
#include "core/CenterManager.h"
#include "core/DataManager.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CmiravoOptLog.h"
#include "storage/CMiravoAuxiliary.h"
#include "device/CAbstractProjectBak.h"
#include "upgrade/CKestinFwUnpack.h"
#include <spdlog/logger.h>

CMiravoHelper::CMiravoHelper() = default;
CMiravoHelper::~CMiravoHelper() = default;
void CMiravoHelper::InitFinished(int) {}
void CMiravoHelper::CheckSimulatorFolder() {}
CmiravoOptLog::~CmiravoOptLog() = default;
CMiravoAuxiliary::~CMiravoAuxiliary() = default;

CCenterManager* CCenterManager::getInstance() { return nullptr; }
void CDataManager::setOutputFrame(const std::shared_ptr<_stFrameWrapper>&) {}

// Picture settings: accepted, as the helper's own operations are.
bool CMiravoHelper::SetTestpatternFormat(int, bool) { return true; }
bool CMiravoHelper::SetAdjustment(int, int, int) { return true; }
bool CMiravoHelper::SetCustomColor(int, int, int) { return true; }
bool CMiravoHelper::ImportPicture(const char*, int) { return true; }
bool CMiravoHelper::CaptureSignalAsPic(char*, int&) { return true; }
bool CMiravoHelper::ClearCustomPicture() { return true; }
bool CMiravoHelper::SetBlackoutFadeTime(int) { return true; }
bool CMiravoHelper::SetGlobalBrightness(int, bool) { return true; }
bool CMiravoHelper::SetGlobalColorTemperature(int, bool, bool) { return true; }
bool CMiravoHelper::SetGamma(int) { return true; }
bool CMiravoHelper::SetGlowmetry(bool, bool) { return true; }
bool CMiravoHelper::SetColorGain(int, int, int, int) { return true; }
bool CMiravoHelper::SetBrightnessAdjustType(int, int) { return true; }
bool CMiravoHelper::SetGrayscaleOptimization(bool) { return true; }
bool CMiravoHelper::SetThermalEffectRemoval(bool, int, int) { return true; }
bool CMiravoHelper::SetPeakBrightness(bool, int) { return true; }

// The detection answers read the device model, which this build lacks: they
// answer with no data.
void detectanswers::AnswerBasicInfo(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerStatusInfo(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerInputSignals(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerOutputPorts(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
// Processor settings: accepted, as the helper's own operations always are.
bool CMiravoHelper::SetPrcName(const std::string&) { return true; }
bool CMiravoHelper::SetPrcNetwork(bool, int, int, int) { return true; }
bool CMiravoHelper::SetPrcRcvsRearLedlight(bool, bool) { return true; }
bool CMiravoHelper::SetPrcRestoreFactory(bool, bool, bool) { return true; }
bool CMiravoHelper::SetPrcTestpattern(bool, int) { return true; }
bool CMiravoHelper::SetPrcFreezeout(bool) { return true; }
bool CMiravoHelper::SetPrcBlackout(bool) { return true; }
bool CMiravoHelper::SetPrcTimeInfo(int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetPrcPushrule(bool, bool, bool, bool, bool, bool, bool) { return true; }
bool CMiravoHelper::ResetTransceiverInfo(bool, const std::vector<SChipMask>&) { return true; }
// Health alerts and dynamic gamut: accepted, as the helper's own operations are.
bool CMiravoHelper::SetBInputAlert(bool) { return true; }
bool CMiravoHelper::SetInputSignalInfo(int, int, int, int, int, bool, bool, int, int, int) { return true; }
bool CMiravoHelper::SetCableErrorRate(bool) { return true; }
bool CMiravoHelper::SetRcvTemperatureInfo(bool, int) { return true; }
bool CMiravoHelper::SetRcvHumidity(bool, int) { return true; }
bool CMiravoHelper::SetRcvVoltage(bool, int, int, bool, int, int, bool, int, int, bool, int, int) { return true; }
bool CMiravoHelper::SetRcvPSU(bool) { return true; }
bool CMiravoHelper::SetRcvFan(bool) { return true; }
bool CMiravoHelper::SetBEmailNotify(bool) { return true; }
bool CMiravoHelper::SetBRecoveryNotify(bool) { return true; }
bool CMiravoHelper::SetSenderMail(const std::string&, const std::string&, const std::string&, bool, int) { return true; }
bool CMiravoHelper::SetReceiverMails(const std::vector<SRkRecevierMail>&) { return true; }
bool CMiravoHelper::SetBAlwaysDisplay(bool) { return true; }
bool CMiravoHelper::SetDynaOnOff(bool) { return true; }
bool CMiravoHelper::SetDynaColorspace(int, int, int, int, int, int, int, int, int, int, int, int, int, int, bool)
{
    return true;
}
bool CMiravoHelper::SetCustomColorGamut(SDColorGamutInfo) { return true; }
bool CMiravoHelper::SetDynaColorTemp(bool) { return true; }

// Projects and cabinet parameter packs: no archives in this build, so every
// operation fails and the exports send no data.
bool CMiravoHelper::OpenProject(const std::string&) { return false; }
bool CMiravoHelper::CloseCurProject() { return false; }
bool CMiravoHelper::AddNewProject(SNewProjectInfo) { return false; }
bool CMiravoHelper::DeleteProject(const std::string&) { return false; }
bool CMiravoHelper::ImportProject(const std::string&, const std::string&, const char*, int) { return false; }
bool CMiravoHelper::ExportProject(const std::string&, std::vector<char>&) { return false; }
bool CMiravoHelper::RenameProject(const std::string&, const std::string&) { return false; }
bool CMiravoHelper::SaveCurProject() { return false; }
bool CMiravoHelper::SaveAsCurProject(const std::string&, const std::string&) { return false; }
bool CMiravoHelper::ImportCanvasLayout(const char*, int) { return false; }
bool CMiravoHelper::ImportCabinetParamPack(const std::string&, const char*, int) { return false; }
bool CMiravoHelper::ExportCabinetParamPack(const std::string&, std::vector<char>&) { return false; }
bool CMiravoHelper::DeleteCabinetParamPack(const std::string&) { return false; }
bool CMiravoHelper::SetCabinetParamPackZOrder(const std::string&, int) { return false; }
bool CMiravoHelper::SetCabinetFirstUsePack(int, const std::string&) { return false; }
bool CMiravoHelper::RestoreDefaultParamPack() { return false; }

// Video network, failover, view, output ports and presets: accepted, as the
// helper's own operations are (more than ten multiplexed frames refused).
bool CMiravoHelper::SetVideoNetworkBitDepth(int) { return true; }
bool CMiravoHelper::SetAdditionalVideoDelay(int) { return true; }
bool CMiravoHelper::SetGenlockSource(int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetPhaseOffset(int, int, int, int, int) { return true; }
bool CMiravoHelper::SetFramerateMulti(int, int, int) { return true; }
bool CMiravoHelper::SetFrameMultiplexing(const std::vector<SRkFrameMultiplexing>& entries)
{
    return entries.size() <= 10;
}
bool CMiravoHelper::SetShuttersync(int, int, bool, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetGenLockFrameMulti(int) { return true; }
bool CMiravoHelper::SetLowLatency(bool) { return true; }
bool CMiravoHelper::SetVirtualPixels(int, int, int, int) { return true; }
bool CMiravoHelper::Set3DInfo(int, SSigle3D, SDouble3D) { return true; }
bool CMiravoHelper::SetFrameMultiplexingImage(int, const char*, int) { return true; }
bool CMiravoHelper::SetFailOverRole(int) { return true; }
bool CMiravoHelper::SetFailOverBehavior(int) { return true; }
bool CMiravoHelper::SetNetportBackup(const std::vector<SRkPortBackup>&) { return true; }
bool CMiravoHelper::SetForbiddenVSyncSwitch(bool) { return true; }
bool CMiravoHelper::SetFiberBackup(const std::vector<SRkPortBackup>&) { return true; }
bool CMiravoHelper::SetCanvasSize(int, int, int) { return true; }
bool CMiravoHelper::SetBackgroundConfig(bool, int, int, int) { return true; }
bool CMiravoHelper::ImportBackground(const char*, int) { return true; }
bool CMiravoHelper::ClearBackground() { return true; }
bool CMiravoHelper::SetGridInfo(int, int, int, int, int) { return true; }
bool CMiravoHelper::SetHDREnable(bool) { return true; }
bool CMiravoHelper::SetCanvasEditEnable(bool) { return true; }
bool CMiravoHelper::SetShowGroupName(bool) { return true; }
bool CMiravoHelper::SetViewScalingOffset(int, int, int) { return true; }
bool CMiravoHelper::SetNetworkPortColor(int, int, int, int, int) { return true; }
bool CMiravoHelper::SetNetworkPortOrder(int, bool) { return true; }
bool CMiravoHelper::CancelPreset(int) { return true; }
bool CMiravoHelper::SetPresetName(int, const std::string&) { return true; }
bool CMiravoHelper::SetPresetConfig(int, const std::string&, bool, bool, bool, bool) { return true; }
bool CMiravoHelper::LoadPreset(int) { return true; }
