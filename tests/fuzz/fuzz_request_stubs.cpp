// Stand-ins for the neighbours of the request road in the libFuzzer build,
// which compiles the reassembly and the dispatcher alone: an operations
// object without a device model, and no output threads (the fuzz target
// replaces the reassembly's answer sink).
#include "core/FrameRoute.h"
#include "core/configure.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "miravo/UpgradeHandlers.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CmiravoOptLog.h"
#include "storage/CMiravoAuxiliary.h"
#include "device/CAbstractProjectBak.h"
#include "upgrade/CKestinFwUnpack.h"
#include <spdlog/logger.h>

// Defaulted outside the class, so both bodies do no more than initialise and tear down members and
// bases, and they are emitted in this translation unit. Any member the helper holds by value or
// through a unique_ptr must be a complete type at this point, so trimming the includes above can
// break the build here.
CMiravoHelper::CMiravoHelper() = default;
CMiravoHelper::~CMiravoHelper() = default;
// The number is not read and no start-up work follows, so calling this once, twice or with a
// negative value makes no difference.
void CMiravoHelper::InitFinished(int) {}
// Makes and checks no folder in this build. It returns void, so a caller cannot tell from the call
// whether a folder exists.
void CMiravoHelper::CheckSimulatorFolder() {}
CmiravoOptLog::~CmiravoOptLog() = default;
// No operations object is made here; the helper's owner only destroys an empty one.
CMiravoTrans::~CMiravoTrans() = default;
CMiravoAuxiliary::~CMiravoAuxiliary() = default;

// Settings of the reassembly keep their defaults.
uint64_t CConfigure::byteCountSetting(const char*, const char*, uint64_t fallback, uint64_t, uint64_t)
{
    // The fallback comes back exactly as passed in: neither name is looked up, and the last two
    // numbers do not clamp it. A fallback of 4096, for example, yields 4096 whatever the other
    // arguments are. No setting of the host machine can therefore change how an input behaves.
    return fallback;
}
// The frame is dropped. The pointer arrives by const reference and is not copied, so this call
// adds no owner and does not extend the frame's life.
void frameroute::sendFrame(const std::shared_ptr<_stFrameWrapper>&) {}

// Picture settings: accepted, as the helper's own operations are.
bool CMiravoHelper::SetTestpatternFormat(int, bool) { return true; }
// As member definitions, these must match the declarations in the class header exactly, or this
// file does not compile. A non-inline helper operation that the dispatcher calls needs a body
// here, or the target does not link. Adding the source with the real bodies to the same build
// would define them twice.
bool CMiravoHelper::SetAdjustment(int, int, int) { return true; }
bool CMiravoHelper::SetCustomColor(int, int, int) { return true; }
// Neither the pointer nor the length is looked at, so a null pointer or a negative length is
// accepted too. A length that runs past the buffer goes unnoticed here, because no byte is read.
bool CMiravoHelper::ImportPicture(const char*, int) { return true; }
// Reports success without writing to the buffer or the length. The caller gets back whatever it
// put into both, so the length needs a defined value before the call.
bool CMiravoHelper::CaptureSignalAsPic(char*, int&) { return true; }
bool CMiravoHelper::ClearCustomPicture() { return true; }
bool CMiravoHelper::SetBlackoutFadeTime(int) { return true; }
// There is no range check: -1 returns true just as 100 does. The same goes for the numbers of the
// other picture setters, so a true from them says nothing about the limits of a value.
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
// The outcome is left exactly as it arrived, op_result included. The answer therefore rests on the
// values the outcome held before the call, and those must already make a well-formed answer, since
// the fuzz target passes each answer it gets back to checkAnswer.
void detectanswers::AnswerStatusInfo(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerInputSignals(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerOutputPorts(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerReceivers(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerCurrentProject(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerCabinetPacks(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerHistoryLog(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void detectanswers::AnswerTransceivers(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
// The upgrade dialogue: uploads acknowledged and nothing started, no
// programs, no progress, no piece written.
void prcupgrade::Upload(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    // Set whatever the request holds: the payload is not parsed, so an empty or malformed upload
    // also gets 1. No state is kept, so a second upload is not refused because of the first.
    outcome.ret.op_result = 1;
}
void prcupgrade::Programs(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
// Leaves op_result untouched, unlike Upload and PartImport, which each set it. A selection made
// here has no effect on what Progress reports afterwards.
void prcupgrade::Select(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void prcupgrade::Progress(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome&) {}
void prcupgrade::PartImport(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    // Written explicitly so that the result does not depend on what the outcome held before. The
    // piece is not examined, so a repeated piece, a gap in the order and a valid first piece all
    // end with 0.
    outcome.ret.op_result = 0;
}
// Upload above starts nothing, so there is nothing to stop or wait for and the call returns at
// once.
void CMiravoHelper::StopPrcUpgrades() {}
// The path is not opened and nothing is written to disk. With no return value and no exception,
// the caller gets no sign that nothing was unpacked.
void CKestinFwUnpack::unpackFw(const std::string&, bool) {}
// Processor settings: accepted, as the helper's own operations always are.
bool CMiravoHelper::SetPrcName(const std::string&) { return true; }
bool CMiravoHelper::SetPrcNetwork(bool, int, int, int) { return true; }
bool CMiravoHelper::SetPrcRcvsRearLedlight(bool, bool) { return true; }
// Nothing is reset, and none of these setters stores what it is given. Their results therefore do
// not depend on earlier calls: a test pattern set before or after this call is accepted either
// way.
bool CMiravoHelper::SetPrcRestoreFactory(bool, bool, bool) { return true; }
bool CMiravoHelper::SetPrcTestpattern(bool, int) { return true; }
bool CMiravoHelper::SetPrcFreezeout(bool) { return true; }
bool CMiravoHelper::SetPrcBlackout(bool) { return true; }
// The six numbers are dropped and no clock is set, so fuzzed values cannot shift the time of the
// host. Impossible combinations return true as well.
bool CMiravoHelper::SetPrcTimeInfo(int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetPrcPushrule(bool, bool, bool, bool, bool, bool, bool) { return true; }
bool CMiravoHelper::ResetTransceiverInfo(bool, const std::vector<SChipMask>&) { return true; }
// Receiving cards and seam correction: accepted, as most of the helper's own
// operations are.
bool CMiravoHelper::SetBeaconEnable(const std::vector<std::string>&, bool) { return true; }
bool CMiravoHelper::AbandonAllBeacon() { return true; }
// The id is not looked up, so an empty or unknown one is accepted. The same holds for the other
// operations of this block that take an id.
bool CMiravoHelper::ResetCabinetRcv(const std::string&) { return true; }
bool CMiravoHelper::ReloadCabinet(const std::vector<SPortRcvIndexs>&) { return true; }
bool CMiravoHelper::SetRcvTestPattern(const std::string&, int) { return true; }
bool CMiravoHelper::SetRcvCalibration(const std::string&, int) { return true; }
bool CMiravoHelper::SaveRcvParam(const std::vector<std::string>&) { return true; }
bool CMiravoHelper::SetOSDEnable(const std::string&, bool) { return true; }
bool CMiravoHelper::SetOSDShowType(const std::string&, int) { return true; }
bool CMiravoHelper::SetOSDBigFontEnable(const std::string&, bool) { return true; }
bool CMiravoHelper::SetOSDShowFrontPage(const std::string&, int) { return true; }
bool CMiravoHelper::ClearCableError(int) { return true; }
bool CMiravoHelper::SetOSCMStatus(bool, bool) { return true; }
bool CMiravoHelper::SetGlobalCalibration(int) { return true; }
bool CMiravoHelper::SetScreenShowInfo(int) { return true; }
// Returns true but leaves the pointer and the length as the caller set them. A caller that starts
// with null and 0 still has null and 0 afterwards, so success does not mean there is data to read.
// Nothing is allocated here, so the call hands over no memory to free.
bool CMiravoHelper::SeamsReadbackTargetData(int, int, int, int, int, int, char*&, int&) { return true; }
bool CMiravoHelper::SeamsSendTargetData(int, int, int, int, int, int, const char*, int) { return true; }
bool CMiravoHelper::SeamsSetCrosshair(bool, int, int, int, bool, int, int, int) { return true; }
bool CMiravoHelper::SetSeamEnable(bool) { return true; }
bool CMiravoHelper::ResetAllSeam(int, int) { return true; }
// The point list is taken by value, so this call owns its own vector, which is destroyed once the
// call is over whatever its size. The caller keeps no link to it.
bool CMiravoHelper::SeamsSendDeltaData(int, int, int, int, int, int, int, int, bool, std::vector<SRKSeamPointData>)
{
    return true;
}
bool CMiravoHelper::MultiSeamsSendDeltaData(SRKMultiSeamData) { return true; }
bool CMiravoHelper::MultiSeamsSendRealData(SRKMultiSeamRealData) { return true; }
bool CMiravoHelper::ColorAdjustSetTargetData() { return true; }

// Cabinets of the wall layout: no cabinet library in this build, so the
// adds fail; the other operations are accepted, as the helper's own are.
bool CMiravoHelper::AddNewCabinet(SRkAddCaninets) { return false; }
// An empty list succeeds because there is nothing to add. One or more entries fail, which agrees
// with AddNewCabinet refusing every single cabinet.
bool CMiravoHelper::AddMultiCabinet(const std::vector<SRkAddCaninets>& cabinets) { return cabinets.empty(); }
// The limit is inclusive: exactly kMaxCabinetList ids pass and one more is refused. Only the count
// matters, so an empty list, unknown ids and duplicates are accepted, and each duplicate counts
// towards the limit.
bool CMiravoHelper::DeleteCabinet(const std::vector<std::string>& ids) { return ids.size() <= kMaxCabinetList; }
bool CMiravoHelper::DelteCabinetAndSetLayout(const std::vector<std::string>& ids,
                                             const std::vector<SRkCabinetStringIndex>&)
{
    // Same limit as DeleteCabinet, so both ways of deleting refuse the same id lists. The layout
    // entries are not counted: a long second list does not cause a refusal.
    return ids.size() <= kMaxCabinetList;
}
bool CMiravoHelper::SetCabinetZOrder(const std::string&, int) { return true; }
bool CMiravoHelper::SetCabinetBelongLayer(const std::vector<std::string>&, const std::string&) { return true; }
bool CMiravoHelper::SetCabinetBelongGroup(const std::vector<std::string>&, const std::string&) { return true; }
bool CMiravoHelper::SetCabinetParamType(const std::vector<std::string>&, int, int, int) { return true; }
// No limit on the list length here, unlike the deletions above, and an empty list is accepted.
bool CMiravoHelper::SetCabinetPosition(const std::vector<SRkCabinetPosition>&) { return true; }
bool CMiravoHelper::SetCabinetStringIndex(const std::vector<SRkCabinetStringIndex>&) { return true; }
bool CMiravoHelper::SetCabinetLocked(const std::vector<std::string>&, bool) { return true; }
bool CMiravoHelper::SetCabinetOverrideGain(const std::vector<std::string>&, bool, int, int, int, int) { return true; }
bool CMiravoHelper::SetUsedParamColorSpace(const std::vector<SRkUsedParamColorSpace>&) { return true; }

// Health alerts and dynamic gamut: accepted, as the helper's own operations are.
bool CMiravoHelper::SetBInputAlert(bool) { return true; }
bool CMiravoHelper::SetInputSignalInfo(int, int, int, int, int, bool, bool, int, int, int) { return true; }
bool CMiravoHelper::SetCableErrorRate(bool) { return true; }
bool CMiravoHelper::SetRcvTemperatureInfo(bool, int) { return true; }
bool CMiravoHelper::SetRcvHumidity(bool, int) { return true; }
// Four groups of one flag and two numbers. Since bool and int convert to each other implicitly, a
// call with its arguments shifted by one still compiles and returns true here, so this body cannot
// reveal a mixed-up order.
bool CMiravoHelper::SetRcvVoltage(bool, int, int, bool, int, int, bool, int, int, bool, int, int) { return true; }
bool CMiravoHelper::SetRcvPSU(bool) { return true; }
bool CMiravoHelper::SetRcvFan(bool) { return true; }
bool CMiravoHelper::SetBEmailNotify(bool) { return true; }
bool CMiravoHelper::SetBRecoveryNotify(bool) { return true; }
// The strings are dropped when the call ends: nothing is stored, no connection is opened and no
// mail goes out, whatever text the input supplies.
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

// Signal splicing: accepted, as the helper's own operations are.
bool CMiravoHelper::AddNewSignalLayer(const std::string&, int, int, int, int, int, int, int, int, int, int, int)
{
    return true;
}
// No list of layers is kept, so deleting a layer that was never added, or the same one twice,
// succeeds.
bool CMiravoHelper::DeleteSignalLayer(const std::string&, bool) { return true; }
bool CMiravoHelper::LockSignalLayer(const std::string&, bool) { return true; }
bool CMiravoHelper::SetSignalLayerScaler(const std::string&, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetSignalLayerZOrder(const std::vector<SRkSignalLayerZOrder>&) { return true; }
bool CMiravoHelper::SetSignalCutInfo(int, int, int, int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetLayerLayoutInfo(int) { return true; }
bool CMiravoHelper::SetSignalCropSwith(int, int, int, int, int, bool) { return true; }
bool CMiravoHelper::SetLayerInputSource(const std::string&, int, int, int, int, int) { return true; }

// Projects and cabinet parameter packs: no archives in this build, so every
// operation fails and the exports send no data.
bool CMiravoHelper::OpenProject(const std::string&) { return false; }
// Fails on every call, in keeping with OpenProject, which never opens a project that could be
// closed.
bool CMiravoHelper::CloseCurProject() { return false; }
bool CMiravoHelper::AddNewProject(SNewProjectInfo) { return false; }
bool CMiravoHelper::DeleteProject(const std::string&) { return false; }
// Returns before the data pointer or length is touched, so a null pointer and a wrong length end
// in the same refusal as a proper archive.
bool CMiravoHelper::ImportProject(const std::string&, const std::string&, const char*, int) { return false; }
// The vector is not cleared or filled. If the caller passes one that already holds bytes, they are
// still there after the failure, so its contents mean nothing once this returns false.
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

// Input signals and colour processing: accepted as the helper's own
// operations are; no hardware model here, so no balance, and a 3D LUT only
// of exactly 4913 entries.
bool CMiravoHelper::SetSignalEDID(int, int, int, int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetSignalFormat(int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetGlobalHDRInfo(int, bool, int, int, bool, bool) { return true; }
bool CMiravoHelper::SetSignalColorAdjust(int, int, int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetSignalHightlight(int, int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetSignalShadow(int, int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetSignalColorspace(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                                        int, int, int, bool)
{
    return true;
}
// The one refusal among the signal setters of this block, whatever the eight numbers are. It must
// not be folded into the accepting ones, as callers would then be told of a balance that was not
// made.
bool CMiravoHelper::SetSignalBalance(int, int, int, int, int, int, int, int) { return false; }
bool CMiravoHelper::SetSignalLowLatency(int, int, int, int, int, bool) { return true; }
bool CMiravoHelper::SetColorRepalceEnable(bool) { return true; }
bool CMiravoHelper::SetOriTargetColor(int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetReplaceRule(int, int, bool, bool, bool) { return true; }
bool CMiravoHelper::SetColorReplaceShow(int, int, bool, int, bool) { return true; }
bool CMiravoHelper::SetColorMagicEnable(bool) { return true; }
bool CMiravoHelper::SetColorHSV(int, int, int, int) { return true; }
bool CMiravoHelper::SetColorRGB(int, int, int, int) { return true; }
bool CMiravoHelper::SetColorCurvesEnable(bool) { return true; }
bool CMiravoHelper::SetCurCurvesType(int) { return true; }
bool CMiravoHelper::SetCurCurvesLock(bool) { return true; }
bool CMiravoHelper::SetCurvesPosition(int, const std::vector<SRkPoint>&) { return true; }
// The table may have any length, even zero, in contrast to the fixed count that Set3DLUTTable asks
// for.
bool CMiravoHelper::SetCurvesTable(int, const std::vector<int>&) { return true; }
bool CMiravoHelper::SetReferencesPosition(const std::vector<SRkPoint>&) { return true; }
bool CMiravoHelper::Set3DLUTEnable(bool) { return true; }
bool CMiravoHelper::Clear3DLUTData() { return true; }
bool CMiravoHelper::Set3DLUTStrength(int) { return true; }
// Both strings are ignored and no file is opened, so a name that points nowhere is accepted.
bool CMiravoHelper::Set3DLUTFileInfo(const std::string&, const std::string&) { return true; }
// Only the count is compared: 4912 and 4914 entries are refused, and so is an empty table. The
// entries themselves are not read, so duplicates or odd values among exactly 4913 still pass.
bool CMiravoHelper::Set3DLUTTable(const std::vector<SRkCubePosition>& entries) { return entries.size() == 4913; }
// Video network, failover, view, output ports and presets: accepted, as the
// helper's own operations are (more than ten multiplexed frames refused).
bool CMiravoHelper::SetVideoNetworkBitDepth(int) { return true; }
bool CMiravoHelper::SetAdditionalVideoDelay(int) { return true; }
bool CMiravoHelper::SetGenlockSource(int, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetPhaseOffset(int, int, int, int, int) { return true; }
bool CMiravoHelper::SetFramerateMulti(int, int, int) { return true; }
bool CMiravoHelper::SetFrameMultiplexing(const std::vector<SRkFrameMultiplexing>& entries)
{
    // Ten entries pass and eleven are refused; an empty list passes too. The count is the whole
    // test, so two entries for the same frame are accepted.
    return entries.size() <= 10;
}
bool CMiravoHelper::SetShuttersync(int, int, bool, int, int, int, int, int, int) { return true; }
bool CMiravoHelper::SetGenLockFrameMulti(int) { return true; }
bool CMiravoHelper::SetLowLatency(bool) { return true; }
bool CMiravoHelper::SetVirtualPixels(int, int, int, int) { return true; }
bool CMiravoHelper::Set3DInfo(int, SSigle3D, SDouble3D) { return true; }
// The image bytes are not read, so the pointer and length need not fit together for this to return
// true. ImportBackground below behaves the same way.
bool CMiravoHelper::SetFrameMultiplexingImage(int, const char*, int) { return true; }
bool CMiravoHelper::SetFailOverRole(int) { return true; }
bool CMiravoHelper::SetFailOverBehavior(int) { return true; }
bool CMiravoHelper::SetNetportBackup(const std::vector<SRkPortBackup>&) { return true; }
bool CMiravoHelper::SetForbiddenVSyncSwitch(bool) { return true; }
bool CMiravoHelper::SetFiberBackup(const std::vector<SRkPortBackup>&) { return true; }
// Zero and negative sizes are accepted, and no canvas is kept, so later calls are not measured
// against the size given here.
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
// No presets are stored, so loading a number that was never configured, or one just cancelled,
// succeeds as well.
bool CMiravoHelper::LoadPreset(int) { return true; }
// Canvas layers and cabinet groups: accepted, as the helper's own operations are.
bool CMiravoHelper::AddNewLayer(const std::string&, const std::string&, int, bool) { return true; }
bool CMiravoHelper::DeleteLayer(const std::string&) { return true; }
bool CMiravoHelper::SetLayerName(const std::string&, const std::string&) { return true; }
bool CMiravoHelper::SetLayerZOrder(const std::string&, int) { return true; }
bool CMiravoHelper::SetLayersShow(const std::string&, bool) { return true; }
bool CMiravoHelper::AddNewGroup(const std::string&, const std::string&, int, int, int, int, int) { return true; }
// Groups are not recorded, so the group need not exist and may be deleted repeatedly. Names and
// colours can likewise be set for a group that was never added.
bool CMiravoHelper::DeleteGroup(const std::string&) { return true; }
bool CMiravoHelper::SetGroupName(const std::string&, const std::string&) { return true; }
bool CMiravoHelper::SetGroupColor(const std::string&, int, int, int, int) { return true; }
bool CMiravoHelper::SetGroupLock(const std::string&, bool) { return true; }
bool CMiravoHelper::SetGroupPositon(const std::string&, int, int) { return true; }
bool CMiravoHelper::SetGroupOverrideColor(const std::string&, bool, int, bool, int, int, bool, bool) { return true; }
// The flag does not decide whether the four numbers count: on or off, they are ignored and the
// call is accepted.
bool CMiravoHelper::SetGroupOverrideGain(const std::string&, bool, int, int, int, int) { return true; }
