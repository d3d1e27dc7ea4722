/*
 * Runs one host request at a time per calling thread and builds the frames that answer it. Packs
 * come in through bufferReceived, or through preBufferReceived for short requests; both fill an
 * SRequest and call dispatch, which looks up the row for main, sub and grand frame in the tables,
 * calls its handler with the shared m_pHelper and turns the outcome into frames. The row, not the
 * handler, decides whether the host gets a sync answer, data or nothing. A sync answer is one
 * frame composed in a buffer of the calling thread, while data is cut into numbered chunks. The
 * single instance is made on first use and cannot come back after releaseInstance.
 */
#include "miravo/CMiravoBase.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <google/protobuf/stubs/common.h>
#include <spdlog/spdlog.h>

#include "core/RequestNote.h"
#include "miravo/AnswerFrame.h"
#include "miravo/CabinetHandlers.h"
#include "miravo/DetectAnswers.h"
#include "miravo/HealthHandlers.h"
#include "miravo/InputColorHandlers.h"
#include "miravo/LayerGroupHandlers.h"
#include "miravo/PictureHandlers.h"
#include "miravo/PrcSetHandlers.h"
#include "miravo/ProjectHandlers.h"
#include "miravo/RcvCardHandlers.h"
#include "miravo/RequestRecord.h"
#include "miravo/SignalSplicingHandlers.h"
#include "miravo/UpgradeHandlers.h"
#include "miravo/NetworkHandlers.h"
#include "miravo/ViewHandlers.h"
#include "vprotocal/protobuf/CabinetParamManage.pb.h"
#include "vprotocal/protobuf/Detect.pb.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"
#include "vprotocal/protobuf/ProjectManage.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Blackout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorCurves.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorMagic.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorReplace.pb.h"
#include "vprotocal/protobuf/ProjectOperate.DynamicGamut.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Failover.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.HealthSet.pb.h"
#include "vprotocal/protobuf/ProjectOperate.InputSignal.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Network.pb.h"
#include "vprotocal/protobuf/ProjectOperate.OutputPort.pb.h"
#include "vprotocal/protobuf/ProjectOperate.PresetsParam.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Scaler.pb.h"
#include "vprotocal/protobuf/ProjectOperate.SignalSplicing.pb.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ViewParam.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.GeneralSet.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSCM.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSD.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

// Guards g_instance and g_released, not the object itself. getInstance hands out a bare pointer
// and drops the lock, so every user of that pointer has to be finished before releaseInstance
// deletes it.
std::mutex g_instanceMutex;
CMiravoBase* g_instance = nullptr;
// Set by releaseInstance and not set back here. It tells an instance not made yet, which
// getInstance creates, from one that is gone, for which getInstance returns nullptr.
bool g_released = false;

// Each thread composes sync answers in a buffer of its own.
thread_local std::unique_ptr<uint8_t[]> t_sendBuffer;

using EAnswer = CMiravoBase::EAnswer;
using SOperation = CMiravoBase::SOperation;
// In a row it stands for every grand frame. The rows also store the addresses of the descriptor
// functions rather than their results, so filling the tables at program start calls nothing in
// protobuf.
constexpr int kAny = CMiravoBase::kAnyGrand;

// Upload finished: the application only waits for this acknowledgement.
void acknowledgeUpload(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    // Nothing is left to do for the data itself. The other effect of this request, dropping the
    // partly received transfers of the upload, has already happened in
    // CDealHtaFrame0002Thread::process, which does it before the request reaches dispatch. 1
    // reports success, where a refused request reports 0.
    outcome.ret.op_result = 1;
}

// The scaler has no operations: every request of it fails.
void refuse(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    // The note has to be left while the handler runs, because dispatch writes the request's record
    // once the answer is built.
    requestnote::refuse("the scaler has no operations");
    outcome.ret.op_result = 0;
}

// Detection: every sub frame answers with data.
const std::vector<SOperation> kMain1 = {
    {1, kAny, EAnswer::Data, detectanswers::AnswerBasicInfo, &Detect::CPrcBasicInfo::descriptor, &DetectAnswer::AnswerDetectBasicInfo::descriptor},
    {2, kAny, EAnswer::Data, detectanswers::AnswerStatusInfo, &Detect::CPrcStatusInfo::descriptor, &DetectAnswer::AnswerDetectStatusInfo::descriptor},
    {3, kAny, EAnswer::Data, detectanswers::AnswerInputSignals, &Detect::CPrcInputSignal::descriptor, &DetectAnswer::AnswerDetectInputsignal::descriptor},
    {4, kAny, EAnswer::Data, detectanswers::AnswerOutputPorts, &Detect::CPrcOutputPort::descriptor, &DetectAnswer::AnswerDetectOutputPort::descriptor},
    // Receiving cards, current project, cabinet packs, log and transceivers.
    {5, kAny, EAnswer::Data, detectanswers::AnswerReceivers, &Detect::CPrcRcvStatus::descriptor, &DetectAnswer::AnswerDetectRcvInfo::descriptor},
    {6, kAny, EAnswer::Data, detectanswers::AnswerCurrentProject, &Detect::CPrcCurrentProject::descriptor, &DetectAnswer::AnswerDetectProject::descriptor},
    {7, kAny, EAnswer::Data, detectanswers::AnswerCabinetPacks, &Detect::CPrcRcvParamPacks::descriptor, &DetectAnswer::AnswerDetectCabinetPacks::descriptor},
    {8, kAny, EAnswer::Data, detectanswers::AnswerHistoryLog, &Detect::CPrcLogInfo::descriptor, &DetectAnswer::AnswerDetectHistoryLog::descriptor},
    {9, kAny, EAnswer::Data, detectanswers::AnswerTransceivers, &Detect::CPrcTranscInfo::descriptor, &DetectAnswer::AnswerDetectTranscInfo::descriptor},
};

// Processor settings and upgrade.
const std::vector<SOperation> kMain2 = {
    {1, kAny, EAnswer::Sync, prcset::Name, &PrcStatuSet::CPrcName::descriptor},
    {2, kAny, EAnswer::Sync, prcset::Network, &PrcStatuSet::CPrcNetwork::descriptor},
    {3, kAny, EAnswer::Sync, prcset::RearLedLight, &PrcStatuSet::CPrcRcvsRearLedlight::descriptor},
    {4, kAny, EAnswer::Sync, prcset::RestoreFactory, &PrcStatuSet::CPrcRestoreFactory::descriptor},
    {5, kAny, EAnswer::Sync, prcset::TestPattern, &PrcStatuSet::CPrcTestpattern::descriptor},
    {6, kAny, EAnswer::Sync, prcset::Freeze, &PrcStatuSet::CPrcFreezeout::descriptor},
    {7, kAny, EAnswer::Sync, prcset::Blackout, &PrcStatuSet::CPrcBlackout::descriptor},
    {8, kAny, EAnswer::Sync, prcset::TimeInfo, &PrcStatuSet::CPrcTimeInfo::descriptor},
    // Upgrade dialogue.
    {9, 0, EAnswer::Sync, prcupgrade::Upload, &PrcStatuSet::CPrcUpgrade::descriptor},
    {9, 1, EAnswer::Data, prcupgrade::Programs, &PrcStatuSet::CAskForUpgradePack::descriptor, &PrcStatuSet::CAskForUpgradePackAns::descriptor},
    {9, 2, EAnswer::None, prcupgrade::Select, &PrcStatuSet::CPrcUpgradeSelect::descriptor},
    {9, 3, EAnswer::Sync, acknowledgeUpload, nullptr, nullptr, "UpgradeUploadDone"},
    {9, 4, EAnswer::Data, prcupgrade::Progress, &PrcStatuSet::CAskForUpgradeProcess::descriptor, &PrcStatuSet::CAnswerForUpgradeProcess::descriptor},
    {9, 5, EAnswer::Sync, prcupgrade::PartImport, &PrcStatuSet::CPartImportUpgradeFile::descriptor},
    {9, 6, EAnswer::Sync, nullptr, nullptr, nullptr, "UpgradeGrand6"},
    {10, kAny, EAnswer::Sync, prcset::PushRule, &PrcStatuSet::CPrcPushrule::descriptor},
    {11, kAny, EAnswer::Sync, prcset::ResetTransceiver, &PrcStatuSet::CPrcResetTranscInfo::descriptor},
};

// Project management: the grand frame is only echoed.
const std::vector<SOperation> kMain3 = {
    {1, kAny, EAnswer::Sync, projectmanage::Open, &ProjectManage::COpenProject::descriptor},
    {2, kAny, EAnswer::Sync, projectmanage::Close, &ProjectManage::CCloseCurProject::descriptor},
    {3, kAny, EAnswer::Sync, projectmanage::AddNew, &ProjectManage::CAddNewProject::descriptor},
    {4, kAny, EAnswer::Sync, projectmanage::Delete, &ProjectManage::CDeleteProject::descriptor},
    {5, kAny, EAnswer::Sync, projectmanage::Import, &ProjectManage::CImportProject::descriptor},
    {6, kAny, EAnswer::Data, projectmanage::Export, &ProjectManage::CExportProject::descriptor},
    {7, kAny, EAnswer::Sync, projectmanage::Rename, &ProjectManage::CRenameProject::descriptor},
    {8, kAny, EAnswer::Sync, projectmanage::Save, &ProjectManage::CSaveCurProject::descriptor},
    {9, kAny, EAnswer::Sync, projectmanage::SaveAs, &ProjectManage::CSaveAsCurProject::descriptor},
    {10, kAny, EAnswer::Sync, projectmanage::ImportCanvasLayout, &ProjectManage::CImportCanvasLayout::descriptor},
};

// Cabinet parameter packs.
const std::vector<SOperation> kMain4 = {
    {1, kAny, EAnswer::Sync, cabinetpacks::Import, &CabinetParamManage::CImportCabinetParamPack::descriptor},
    {2, kAny, EAnswer::Data, cabinetpacks::Export, &CabinetParamManage::CExportCabinetParamPack::descriptor},
    {3, kAny, EAnswer::Sync, cabinetpacks::Delete, &CabinetParamManage::CDeleteCabinetParamPack::descriptor},
    {4, 0, EAnswer::Sync, cabinetpacks::ZOrder, &CabinetParamManage::CSetCabinetParamPackZOrder::descriptor},
    {4, 1, EAnswer::Sync, cabinetpacks::FirstPack, &CabinetParamManage::CSetCabinetParamFirstPack::descriptor},
    {5, kAny, EAnswer::Sync, cabinetpacks::RestoreDefault, &CabinetParamManage::CRestoreDefaultParamPack::descriptor},
};

// Project operations, the sub frame naming the schema. Operations not built
// yet are listed only when they do not answer with a sync answer.
const std::vector<SOperation> kMain5 = {
    // Input signals, colour replacement, colour magic, colour curves and 3D LUT.
    {1, 2, EAnswer::Sync, inputcolor::SignalEDID, &ProjectOperate::InputSignal::CSetSignalEDID::descriptor},
    {1, 3, EAnswer::Sync, inputcolor::SignalFormat, &ProjectOperate::InputSignal::CSetSignalFormat::descriptor},
    {1, 4, EAnswer::Sync, inputcolor::GlobalHDRInfo, &ProjectOperate::InputSignal::CSetGlobalHDRInfo::descriptor},
    {1, 5, EAnswer::Sync, inputcolor::SignalColorAdjust, &ProjectOperate::InputSignal::CSetSignalColorAdjust::descriptor},
    {1, 6, EAnswer::Sync, inputcolor::SignalHightlight, &ProjectOperate::InputSignal::CSetSignalHightlight::descriptor},
    {1, 7, EAnswer::Sync, inputcolor::SignalShadow, &ProjectOperate::InputSignal::CSetSignalShadow::descriptor},
    {1, 8, EAnswer::None, inputcolor::SignalColorspace, &ProjectOperate::InputSignal::CSetSignalColorspace::descriptor},
    {1, 9, EAnswer::Sync, inputcolor::SignalBalance, &ProjectOperate::InputSignal::CSetSignalBalance::descriptor},
    {1, 10, EAnswer::Sync, inputcolor::SignalLowLatency, &ProjectOperate::InputSignal::CSetSignalLowLatency::descriptor},
    {2, 1, EAnswer::Sync, inputcolor::ColorRepalceEnable, &ProjectOperate::ColorReplace::CSetColorRepalceEnable::descriptor},
    {2, 2, EAnswer::Sync, inputcolor::OriTargetColor, &ProjectOperate::ColorReplace::CSetOriTargetColor::descriptor},
    {2, 3, EAnswer::Sync, inputcolor::ReplaceRule, &ProjectOperate::ColorReplace::CSetReplaceRule::descriptor},
    {2, 4, EAnswer::Sync, inputcolor::ColorReplaceShow, &ProjectOperate::ColorReplace::CSetColorReplaceShow::descriptor},
    {3, 1, EAnswer::Sync, inputcolor::ColorMagicEnable, &ProjectOperate::ColorMagic::CSetColorMagicEnable::descriptor},
    {3, 2, EAnswer::Sync, inputcolor::ColorHSV, &ProjectOperate::ColorMagic::CSetColorHSV::descriptor},
    {3, 3, EAnswer::Sync, inputcolor::ColorRGB, &ProjectOperate::ColorMagic::CSetColorRGB::descriptor},
    {4, 1, EAnswer::Sync, inputcolor::ColorCurvesEnable, &ProjectOperate::ColorCurves::CSetColorCurvesEnable::descriptor},
    {4, 2, EAnswer::None, inputcolor::CurCurvesType, &ProjectOperate::ColorCurves::CSetCurCurvesType::descriptor},
    {4, 3, EAnswer::Sync, inputcolor::CurCurvesLock, &ProjectOperate::ColorCurves::CSetCurCurvesLock::descriptor},
    {4, 4, EAnswer::None, inputcolor::CurvesPosition, &ProjectOperate::ColorCurves::CSetCurvesPosition::descriptor},
    {4, 5, EAnswer::None, inputcolor::CurvesTable, &ProjectOperate::ColorCurves::CSetCurvesTable::descriptor},
    {4, 6, EAnswer::None, inputcolor::ReferencesPosition, &ProjectOperate::ColorCurves::CSetReferencePosition::descriptor},
    {5, 1, EAnswer::Sync, inputcolor::Lut3DEnable, &ProjectOperate::C3DLUT::CSet3DLUTEnable::descriptor},
    {5, 2, EAnswer::Sync, inputcolor::Lut3DClear, &ProjectOperate::C3DLUT::CClear3DLUTData::descriptor},
    {5, 3, EAnswer::Sync, inputcolor::Lut3DStrength, &ProjectOperate::C3DLUT::CSet3DLUTStrength::descriptor},
    {5, 4, EAnswer::Sync, inputcolor::Lut3DFileInfo, &ProjectOperate::C3DLUT::CSet3DLUTFileInfo::descriptor},
    {5, 5, EAnswer::Sync, inputcolor::Lut3DTable, &ProjectOperate::C3DLUT::CSet3DLUTTable::descriptor},
    {5, kAny, EAnswer::Sync, inputcolor::Lut3DUnknown, nullptr, nullptr, "C3DLUTOther"},
    // End of input signals and colour processing.
    {6, kAny, EAnswer::Sync, refuse, nullptr, nullptr, "Scaler"},
    {7, 1, EAnswer::Sync, picture::TestpatternFormat, &ProjectOperate::TestPattern::CSetTestpatternFormat::descriptor},
    {7, 2, EAnswer::Sync, picture::Adjustment, &ProjectOperate::TestPattern::CSetAdjustment::descriptor},
    {7, 3, EAnswer::None, picture::CustomColor, &ProjectOperate::TestPattern::CSetCustomColor::descriptor},
    {7, 4, EAnswer::Sync, picture::ImportPicture, &ProjectOperate::TestPattern::CImportPicture::descriptor},
    {7, 5, EAnswer::None, picture::CaptureSignalAsPic, &ProjectOperate::TestPattern::CCaptureSignalAsPic::descriptor},
    {7, 6, EAnswer::Sync, picture::ClearCustomPicture, &ProjectOperate::TestPattern::CClearCustomPicture::descriptor},
    {8, 1, EAnswer::Sync, picture::BlackoutFadeTime, &ProjectOperate::Blackout::CSetBlackoutFadeTime::descriptor},
    {9, 1, EAnswer::Sync, picture::GlobalBrightness, &ProjectOperate::GlobalColor::CSetGlobalBrightness::descriptor},
    {9, 2, EAnswer::Sync, picture::GlobalColorTemperature, &ProjectOperate::GlobalColor::CSetGlobalColorTemperature::descriptor},
    {9, 3, EAnswer::Sync, picture::Gamma, &ProjectOperate::GlobalColor::CSetGamma::descriptor},
    {9, 4, EAnswer::Sync, picture::Glowmetry, &ProjectOperate::GlobalColor::CSetGlowmetry::descriptor},
    {9, 5, EAnswer::Sync, picture::ColorGain, &ProjectOperate::GlobalColor::CSetColorGain::descriptor},
    {9, 6, EAnswer::Sync, picture::BrightnessAdjustType, &ProjectOperate::GlobalColor::CSetBrightnessAdjustType::descriptor},
    {9, 7, EAnswer::Sync, picture::GrayscaleOptimization, &ProjectOperate::GlobalColor::CSetGrayscaleOptimization::descriptor},
    {9, 8, EAnswer::Sync, picture::ThermalEffectRemoval, &ProjectOperate::GlobalColor::CSetThermalEffectRemoval::descriptor},
    {9, 9, EAnswer::Sync, picture::PeakBrightness, &ProjectOperate::GlobalColor::CSetPeakBrightness::descriptor},
    // Canvas layers and cabinet groups.
    {13, 1, EAnswer::Sync, layergroup::AddNewLayer, &ProjectOperate::CabinetLayout::CAddNewLayer::descriptor},
    {13, 2, EAnswer::Sync, layergroup::DeleteLayer, &ProjectOperate::CabinetLayout::CDeleteLayer::descriptor},
    {13, 3, EAnswer::Sync, layergroup::SetLayerName, &ProjectOperate::CabinetLayout::CSetLayerName::descriptor},
    {13, 4, EAnswer::Sync, layergroup::SetLayerZOrder, &ProjectOperate::CabinetLayout::CSetLayersZorder::descriptor},
    {13, 5, EAnswer::Sync, layergroup::SetLayersShow, &ProjectOperate::CabinetLayout::CSetLayersShow::descriptor},
    {14, 1, EAnswer::Sync, layergroup::AddNewGroup, &ProjectOperate::CabinetLayout::CAddNewGroup::descriptor},
    {14, 2, EAnswer::Sync, layergroup::DeleteGroup, &ProjectOperate::CabinetLayout::CDeleteGroup::descriptor},
    {14, 3, EAnswer::Sync, layergroup::SetGroupName, &ProjectOperate::CabinetLayout::CSetGroupName::descriptor},
    {14, 4, EAnswer::None, layergroup::SetGroupColor, &ProjectOperate::CabinetLayout::SetGroupColor::descriptor},
    {14, 5, EAnswer::Sync, layergroup::SetGroupLock, &ProjectOperate::CabinetLayout::CSetGroupLock::descriptor},
    {14, 6, EAnswer::Sync, layergroup::SetGroupPositon, &ProjectOperate::CabinetLayout::CSetGroupPositon::descriptor},
    {14, 7, EAnswer::Sync, layergroup::SetGroupOverrideColor, &ProjectOperate::CabinetLayout::CSetGroupOverrideColor::descriptor},
    {14, 8, EAnswer::Sync, layergroup::SetGroupOverrideGain, &ProjectOperate::CabinetLayout::CSetGroupOverrideGain::descriptor},
    // Cabinets of the wall layout.
    {15, 1, EAnswer::Sync, cabinets::AddNewCabinet, &ProjectOperate::CabinetLayout::CAddNewCabinet::descriptor},
    {15, 2, EAnswer::Sync, cabinets::DeleteCabinet, &ProjectOperate::CabinetLayout::CDeleteCabinet::descriptor},
    {15, 3, EAnswer::Sync, cabinets::SetCabinetZOrder, &ProjectOperate::CabinetLayout::CSetCabinetZOrder::descriptor},
    {15, 4, EAnswer::Sync, cabinets::SetCabinetBelongLayer, &ProjectOperate::CabinetLayout::CSetCabinetBelongLayer::descriptor},
    {15, 5, EAnswer::Sync, cabinets::SetCabinetBelongGroup, &ProjectOperate::CabinetLayout::CSetCabinetBelongGroup::descriptor},
    {15, 6, EAnswer::Sync, cabinets::SetCabinetParamType, &ProjectOperate::CabinetLayout::CSetCabinetParamType::descriptor},
    {15, 7, EAnswer::None, cabinets::SetCabinetPosition, &ProjectOperate::CabinetLayout::CSetCabinetPosition::descriptor},
    {15, 8, EAnswer::Sync, cabinets::SetCabinetStringIndex, &ProjectOperate::CabinetLayout::CSetCabinetStringIndex::descriptor},
    {15, 9, EAnswer::Sync, cabinets::SetCabinetLocked, &ProjectOperate::CabinetLayout::CSetCabinetLocked::descriptor},
    {15, 10, EAnswer::Sync, cabinets::SetCabinetOverrideGain, &ProjectOperate::CabinetLayout::CSetCabinetOverrideGain::descriptor},
    {15, 11, EAnswer::None, cabinets::SetUsedParamColorSpace, &ProjectOperate::CabinetLayout::CSetUsedParamColorSpace::descriptor},
    {15, 12, EAnswer::Sync, cabinets::AddMultiCabinet, &ProjectOperate::CabinetLayout::CAddMultiCabinet::descriptor},
    {15, 13, EAnswer::Sync, cabinets::DeleteAndSetLayout, &ProjectOperate::CabinetLayout::CDeleteAndSetLayout::descriptor},
    // Signal splicing.
    {18, 1, EAnswer::Sync, signalsplicing::AddNewSignalLayer, &ProjectOperate::SignalSplicing::CAddNewSignalLayer::descriptor},
    {18, 2, EAnswer::Sync, signalsplicing::DeleteSignalLayer, &ProjectOperate::SignalSplicing::CDeleteSignalLayer::descriptor},
    {18, 3, EAnswer::Sync, signalsplicing::LockSignalLayer, &ProjectOperate::SignalSplicing::CLockSignalLayer::descriptor},
    {18, 4, EAnswer::None, signalsplicing::SignalLayerScaler, &ProjectOperate::SignalSplicing::CSetSignalLayerScaler::descriptor},
    {18, 5, EAnswer::Sync, signalsplicing::SignalLayerZOrder, &ProjectOperate::SignalSplicing::CSetSignalLayerZOrder::descriptor},
    {18, 6, EAnswer::Sync, signalsplicing::SignalCutInfo, &ProjectOperate::SignalSplicing::CSetSignalCutInfo::descriptor},
    {18, 7, EAnswer::Sync, signalsplicing::LayerLayoutInfo, &ProjectOperate::SignalSplicing::CSetLayerLayoutInfo::descriptor},
    {18, 8, EAnswer::Sync, signalsplicing::SignalCropSwith, &ProjectOperate::SignalSplicing::CSetSignalCropSwith::descriptor},
    {18, 9, EAnswer::Sync, signalsplicing::LayerInputSource, &ProjectOperate::SignalSplicing::CSetLayerInputSource::descriptor},
    // Video network, failover, view, output ports and presets.
    {10, 1, EAnswer::Sync, network::BitDepth, &ProjectOperate::Network::CSetVideoNetworkBitDepth::descriptor},
    {10, 2, EAnswer::Sync, network::AdditionalVideoDelay, &ProjectOperate::Network::CSetAdditionalVideoDelay::descriptor},
    {10, 3, EAnswer::Sync, network::GenlockSource, &ProjectOperate::Network::CSetGenlockSource::descriptor},
    {10, 4, EAnswer::Sync, network::PhaseOffset, &ProjectOperate::Network::CSetPhaseOffset::descriptor},
    {10, 5, EAnswer::Sync, network::FramerateMulti, &ProjectOperate::Network::CSetFramerateMulti::descriptor},
    {10, 6, EAnswer::Sync, network::FrameMultiplexing, &ProjectOperate::Network::CSetFrameMultiplexing::descriptor},
    {10, 7, EAnswer::Sync, network::Shuttersync, &ProjectOperate::Network::CSetShuttersync::descriptor},
    {10, 8, EAnswer::Sync, network::GenLockFrameMulti, &ProjectOperate::Network::CSetGenLockFrameMulti::descriptor},
    {10, 9, EAnswer::Sync, network::LowLatency, &ProjectOperate::Network::CSetLowLatency::descriptor},
    {10, 10, EAnswer::Sync, network::VirtualPixels, &ProjectOperate::Network::CSetVirtualPixels::descriptor},
    {10, 11, EAnswer::Sync, network::Info3D, &ProjectOperate::Network::CSet3DInfo::descriptor},
    {10, 12, EAnswer::Sync, network::FrameImage, &ProjectOperate::Network::CSetFrameImage::descriptor},
    {11, 1, EAnswer::Sync, network::FailOverRole, &ProjectOperate::Failover::CSetFailOverRole::descriptor},
    {11, 2, EAnswer::Sync, network::FailOverBehavior, &ProjectOperate::Failover::CSetFailOverBehavior::descriptor},
    {11, 3, EAnswer::Sync, network::NetportBackup, &ProjectOperate::Failover::CSetNetportBackup::descriptor},
    {11, 4, EAnswer::Sync, network::ForbiddenVSyncSwitch, &ProjectOperate::Failover::CSetForbiddenVSyncSwitch::descriptor},
    {11, 5, EAnswer::Sync, network::FiberBackup, &ProjectOperate::Failover::CSetFiberBackup::descriptor},
    {12, 1, EAnswer::Sync, view::CanvasSize, &ProjectOperate::ViewParam::CSetCanvasSizeFramerate::descriptor},
    {12, 2, EAnswer::Sync, view::BackgroundConfig, &ProjectOperate::ViewParam::CSetBackgroundConfig::descriptor},
    {12, 3, EAnswer::Sync, view::ImportBackground, &ProjectOperate::ViewParam::CImportBackground::descriptor},
    {12, 4, EAnswer::Sync, view::ClearBackground, &ProjectOperate::ViewParam::CClearBackground::descriptor},
    {12, 5, EAnswer::None, view::GridInfo, &ProjectOperate::ViewParam::CSetGridInfo::descriptor},
    {12, 6, EAnswer::Sync, view::HDREnable, &ProjectOperate::ViewParam::CSetHDREnable::descriptor},
    {12, 7, EAnswer::Sync, view::CanvasEditEnable, &ProjectOperate::ViewParam::CSetCanvasEditEnable::descriptor},
    {12, 8, EAnswer::Sync, view::ShowGroupName, &ProjectOperate::ViewParam::CSetShowGroupName::descriptor},
    {12, 9, EAnswer::None, view::ViewScalingOffset, &ProjectOperate::ViewParam::CSetViewScalingOffset::descriptor},
    {16, 1, EAnswer::None, view::NetworkPortColor, &ProjectOperate::OutputPort::CSetNetworkPortColor::descriptor},
    {16, 2, EAnswer::None, view::NetworkPortOrder, &ProjectOperate::OutputPort::CSetNetworkPortOrder::descriptor},
    {17, 1, EAnswer::Sync, view::CancelPreset, &ProjectOperate::PresetsParam::CCancelPreset::descriptor},
    {17, 2, EAnswer::Sync, view::PresetName, &ProjectOperate::PresetsParam::CSetPresetName::descriptor},
    {17, 3, EAnswer::Sync, view::PresetConfig, &ProjectOperate::PresetsParam::CSetPresetConfig::descriptor},
    {17, 4, EAnswer::Sync, view::LoadPreset, &ProjectOperate::PresetsParam::CLoadPreset::descriptor},
    // Health alerts and dynamic gamut.
    {19, 1, EAnswer::Sync, health::InputAlert, &ProjectOperate::HealthSet::CSetBInputAlert::descriptor},
    {19, 2, EAnswer::Sync, health::InputSignalInfo, &ProjectOperate::HealthSet::CSetInputSignalInfo::descriptor},
    {19, 3, EAnswer::Sync, health::CableErrorRate, &ProjectOperate::HealthSet::CSetCableErrorRate::descriptor},
    {19, 4, EAnswer::Sync, health::RcvTemperature, &ProjectOperate::HealthSet::CSetRcvTemperatureInfo::descriptor},
    {19, 5, EAnswer::Sync, health::RcvHumidity, &ProjectOperate::HealthSet::CSetRcvHumidity::descriptor},
    {19, 6, EAnswer::Sync, health::Voltage, &ProjectOperate::HealthSet::CSetVoltage::descriptor},
    {19, 7, EAnswer::Sync, health::PowerSupply, &ProjectOperate::HealthSet::CSetPSU::descriptor},
    {19, 8, EAnswer::Sync, health::Fan, &ProjectOperate::HealthSet::CSetBFan::descriptor},
    {19, 9, EAnswer::Sync, health::EmailNotify, &ProjectOperate::HealthSet::CSetBEmailNotify::descriptor},
    {19, 10, EAnswer::Sync, health::RecoveryNotify, &ProjectOperate::HealthSet::CSetBRecoveryNotify::descriptor},
    {19, 11, EAnswer::Sync, health::SenderMail, &ProjectOperate::HealthSet::CSetSenderMail::descriptor},
    {19, 12, EAnswer::Sync, health::ReceiverMails, &ProjectOperate::HealthSet::CSetReceiverMails::descriptor},
    {19, 13, EAnswer::Sync, health::AlwaysDisplay, &ProjectOperate::HealthSet::CSetAlwaysDisplay::descriptor},
    {20, 1, EAnswer::Sync, health::DynamicEnable, &ProjectOperate::DynamicGamut::CSetDynamicEnable::descriptor},
    {20, 2, EAnswer::None, health::DynaColorSpace, &ProjectOperate::DynamicGamut::CSetDynaColorSpace::descriptor},
    {20, 3, EAnswer::None, health::CustomColorGamut, &ProjectOperate::DynamicGamut::CSetCustomColorGamut::descriptor},
    {20, 4, EAnswer::Sync, health::DynamicColorTemp, &ProjectOperate::DynamicGamut::CSetDynamicColorTemp::descriptor},
};

// Receiving-card general settings and on-screen display.
const std::vector<SOperation> kMain6 = {
    {1, 1, EAnswer::Sync, rcvcard::SetBeaconEnable, &ReceiverOperate::GeneralSet::CSetBeaconEnable::descriptor},
    {1, 2, EAnswer::Sync, rcvcard::AbandonAllBeacon, &ReceiverOperate::GeneralSet::CAbandonAllBeacon::descriptor},
    {1, 3, EAnswer::Sync, rcvcard::ResetCabinetRcv, &ReceiverOperate::GeneralSet::CResetCabinetRcv::descriptor},
    {1, 4, EAnswer::Sync, rcvcard::ReloadCabinet, &ReceiverOperate::GeneralSet::CReloadCabinet::descriptor},
    {1, 5, EAnswer::Sync, rcvcard::SetRcvTestPattern, &ReceiverOperate::GeneralSet::CSetRcvTestPattern::descriptor},
    {1, 6, EAnswer::Sync, rcvcard::SetRcvCalibration, &ReceiverOperate::GeneralSet::CSetRcvCalibration::descriptor},
    {1, 7, EAnswer::Sync, rcvcard::SaveCabinetParam, &ReceiverOperate::GeneralSet::CSaveCabinetParam::descriptor},
    {2, 1, EAnswer::Sync, rcvcard::SetOSDEnable, &ReceiverOperate::OSD::CSetOSDEnable::descriptor},
    {2, 2, EAnswer::Sync, rcvcard::SetOSDShowType, &ReceiverOperate::OSD::CSetOSDShowType::descriptor},
    {2, 3, EAnswer::Sync, rcvcard::SetOSDBigFontEnable, &ReceiverOperate::OSD::CSetOSDBigFontEnable::descriptor},
    {2, 4, EAnswer::Sync, rcvcard::SetOSDShowFrontPage, &ReceiverOperate::OSD::CSetOSDShowFrontPage::descriptor},
    {2, 5, EAnswer::Sync, rcvcard::ClearCableError, &ReceiverOperate::OSD::CClearCableError::descriptor},
};

// Seam correction and colour calibration: sub frames 1 to 3 echo any grand frame.
const std::vector<SOperation> kMain7 = {
    {1, kAny, EAnswer::Sync, oscm::SetOSCMStatus, &ReceiverOperate::OSCM::CSetOSCMStatus::descriptor},
    {2, kAny, EAnswer::Sync, oscm::SetGlobalCalibration, &ReceiverOperate::OSCM::CSetGlobalCalibration::descriptor},
    {3, kAny, EAnswer::Sync, oscm::SetScreenShowInfo, &ReceiverOperate::OSCM::CSetScreenShowInfo::descriptor},
    {4, 1, EAnswer::Data, oscm::SeamsReadbackTargetData, &ReceiverOperate::OSCM::CSeamsReadbackTargetData::descriptor},
    {4, 2, EAnswer::None, oscm::SeamsSendTargetData, &ReceiverOperate::OSCM::CSeamsSendTargetData::descriptor},
    {4, 3, EAnswer::None, oscm::SeamsCrosshair, &ReceiverOperate::OSCM::CSeamsCrosshair::descriptor},
    {4, 4, EAnswer::Sync, oscm::SetSeamsEnable, &ReceiverOperate::OSCM::CSetSeamsEnable::descriptor},
    {4, 5, EAnswer::Sync, oscm::ResetAllSeam, &ReceiverOperate::OSCM::CResetAllSeam::descriptor},
    {4, 6, EAnswer::None, oscm::SeamDeltaData, &ReceiverOperate::OSCM::CSeamDeltaData::descriptor},
    {4, 7, EAnswer::None, oscm::MultiSeamDeltaData, &ReceiverOperate::OSCM::CMultiSeamDeltaData::descriptor},
    {4, 8, EAnswer::None, oscm::MultiSeamRealData, &ReceiverOperate::OSCM::CMultiSeamRealData::descriptor},
    {5, 1, EAnswer::None, oscm::ColorAdjustReadbackData, &ReceiverOperate::OSCM::CColorAdjustReadbackData::descriptor},
    {5, 2, EAnswer::Sync, oscm::ColorAdjustSetTargetData, &ReceiverOperate::OSCM::CColorAdjustSetTargetData::descriptor},
};

// operations returns a reference, so an unknown main frame needs a vector that lives as long as
// the program. findOperation then loops over nothing and returns nullptr.
const std::vector<SOperation> kNone = {};

// Finds the row that serves a request, or nullptr. The result points into a table that lives as
// long as the program, so it may be kept without copying.
const SOperation* findOperation(int main, int sub, int grand)
{
    // The first match wins, so a kAny row has to stand after the exact rows of the same sub frame.
    // In main 5, sub 5, grand 3 stops at Lut3DStrength, while grand 9 passes the five exact rows
    // and ends at Lut3DUnknown. With the kAny row moved to the front, it would swallow all of
    // them. Main 2, sub 9 has no such row, so grand 7 finds nothing there.
    for (const SOperation& op : CMiravoBase::operations(main)) {
        if (op.sub == sub && (op.grand == kAny || op.grand == grand)) {
            return &op;
        }
    }
    return nullptr;
}

// Reads two bytes, low byte first. The casts to uint8_t matter where char is signed: bytes 80 01
// give 0x0180, that is 384, but without the cast 0x80 would be widened to a negative number and
// its sign bits would cover the high byte.
uint16_t readU16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

}  // namespace

CMiravoBase::CGarbo CMiravoBase::garbo;

// The helper belongs to this object alone and is deleted in the destructor. getInstance runs this
// constructor while it holds g_instanceMutex, which is not recursive, so nothing in the helper's
// construction may call getInstance on the same thread.
CMiravoBase::CMiravoBase() : m_pHelper(new CMiravoHelper()) {}

// The order is fixed: stop the uploads, shut protobuf down, then delete the helper. The uploads
// are reached through the helper, so it has to be alive for the first step.
CMiravoBase::~CMiravoBase()
{
    // Uploads build progress messages: none may run once protobuf is shut down.
    if (m_pHelper != nullptr) {
        m_pHelper->StopPrcUpgrades();
    }
    // Frees what the library allocated globally, so no message may be built or read in this
    // process afterwards. Since getInstance does not make a second instance, no request is
    // dispatched after this point. The helper is deleted only on the next line, so its destructor
    // must not use a message either.
    google::protobuf::ShutdownProtobufLibrary();
    delete m_pHelper;
    m_pHelper = nullptr;
}

// Creates the instance on the first call, under the lock, so that two threads calling at once get
// the same one. After releaseInstance it returns nullptr, which is why callers test the result
// before using it.
CMiravoBase* CMiravoBase::getInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr && !g_released) {
        g_instance = new CMiravoBase();
    }
    return g_instance;
}

// Can be called more than once: the second call finds g_instance null, and deleting a null pointer
// does nothing. Called before any getInstance it still sets g_released, so no instance is made
// later.
void CMiravoBase::releaseInstance()
{
    CMiravoBase* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
        g_released = true;
    }
    // Done outside the lock, because the destructor stops the uploads first. Code that runs
    // meanwhile can still call getInstance without blocking on the mutex, and it gets nullptr
    // instead of an object that is being torn down.
    delete instance;
}

void CMiravoBase::InitFinished(int stage) { m_pHelper->InitFinished(stage); }

// The cases cover the same range, 1 to 7, that dispatch tests before it searches. A new main frame
// needs a case here and a wider range there; with only the case, its requests would be turned away
// before the table is looked at.
const std::vector<CMiravoBase::SOperation>& CMiravoBase::operations(int main)
{
    switch (main) {
    case 1: return kMain1;
    case 2: return kMain2;
    case 3: return kMain3;
    case 4: return kMain4;
    case 5: return kMain5;
    case 6: return kMain6;
    case 7: return kMain7;
    default: return kNone;
    }
}

// Joins the slices of a complete request into one payload and runs it. The packs stay the property
// of the caller and are only read. Their order in the vector is the order of the payload, and for
// the frame thread that is the order of arrival; the index in a pack's header is not looked at
// here.
std::vector<FrameWrapperPtr> CMiravoBase::bufferReceived(const std::vector<SPackData*>& packs,
                                                         std::shared_ptr<_stFrameWrapper> frame)
{
    std::vector<FrameWrapperPtr> answers;
    // The first pack supplies the header for the whole request, so it must hold a full one.
    // Otherwise nothing runs and the caller gets no answers.
    if (packs.empty() || packs.front() == nullptr || packs.front()->length < static_cast<int>(kPackHeaderSize)) {
        return answers;
    }
    // A first pass adds up the slices so that the payload is allocated once. With pack headers of
    // 16 bytes, packs of 1040, 1040 and 216 bytes give 1024 + 1024 + 200 = 2248.
    size_t joined = 0;
    for (const SPackData* pack : packs) {
        if (pack != nullptr && pack->length > static_cast<int>(kPackHeaderSize)) {
            joined += static_cast<size_t>(pack->length) - kPackHeaderSize;
        }
    }
    // An empty payload is a message whose fields all hold their defaults.
    std::vector<char> payload(joined);
    size_t at = 0;
    // Must skip exactly the packs that the first pass skipped. If this test let through one more,
    // the copy would run past the end of payload. A pack that holds only its header adds nothing
    // in either pass.
    for (const SPackData* pack : packs) {
        if (pack != nullptr && pack->length > static_cast<int>(kPackHeaderSize)) {
            const size_t n = static_cast<size_t>(pack->length) - kPackHeaderSize;
            std::memcpy(payload.data() + at, pack->pPackData + kPackHeaderSize, n);
            at += n;
        }
    }
    // A copy of the first header; the headers of later packs are left out of the payload. Both
    // this array and payload live on this call's stack frame, so the pointers in request are good
    // only until dispatch returns, and a handler that needs the bytes longer has to copy them.
    char header[kPackHeaderSize];
    std::memcpy(header, packs.front()->pPackData, kPackHeaderSize);
    // data() of an empty vector may be a null pointer. An empty request therefore points at this
    // one static byte with a length of 0, and handlers get a pointer that is not null in both
    // cases.
    static const char kEmpty = 0;
    SRequest request;
    // Read as signed, so a byte from 0x80 on becomes negative: 0x90 gives -112. For the main frame
    // that falls below 1 and dispatch turns the request away.
    request.main = static_cast<signed char>(header[0]);
    request.sub = static_cast<signed char>(header[1]);
    request.grand = static_cast<signed char>(header[2]);
    request.serial = readU16(header + 3);
    request.header = header;
    request.payload = joined > 0 ? payload.data() : &kEmpty;
    request.length = static_cast<int>(joined);
    request.frame = std::move(frame);
    spdlog::debug("{}/{} len {} cmd 0x{:02x} sub 0x{:02x} third 0x{:02x}", m_className, "bufferReceived", joined,
                  static_cast<uint8_t>(header[0]), static_cast<uint8_t>(header[1]), static_cast<uint8_t>(header[2]));
    return dispatch(request);
}

// The shortcut for a request that fits in one pack, called on the receiving thread. An empty
// result tells the caller that the request was not taken, and the frame then goes to the worker,
// which runs it through bufferReceived.
std::vector<FrameWrapperPtr> CMiravoBase::preBufferReceived(SPackData* pack, std::shared_ptr<_stFrameWrapper> frame)
{
    std::vector<FrameWrapperPtr> answers;
    // A pack without a full header is not taken. This also keeps length below from turning
    // negative, which would make the range for payload run backwards.
    if (pack == nullptr || pack->pPackData == nullptr || pack->length < static_cast<int>(kPackHeaderSize)) {
        return answers;
    }
    const int length = pack->length - static_cast<int>(kPackHeaderSize);
    std::vector<char> payload(pack->pPackData + kPackHeaderSize, pack->pPackData + pack->length);
    static const char kEmpty = 0;
    SRequest request;
    request.main = static_cast<signed char>(pack->pPackData[0]);
    request.sub = static_cast<signed char>(pack->pPackData[1]);
    request.grand = static_cast<signed char>(pack->pPackData[2]);
    request.serial = readU16(pack->pPackData + 3);
    // Points into the caller's pack, unlike payload, which is a copy. The caller may free the pack
    // only after this call has returned, as preProcess does.
    request.header = pack->pPackData;
    request.payload = length > 0 ? payload.data() : &kEmpty;
    request.length = length;
    request.frame = std::move(frame);
    spdlog::debug("{}/{} len {} cmd 0x{:02x} sub 0x{:02x}", m_className, "preBufferReceived", length,
                  static_cast<uint8_t>(request.main), static_cast<uint8_t>(request.sub));
    // Only short detection and processor-setting requests are taken here; the
    // current project and the upgrade wait for the frame thread.
    if ((request.main == 1 && request.sub != 6) || (request.main == 2 && request.sub != 9)) {
        // Detection of sub frame 1 passes, detection of sub frame 6 waits, and so does every grand
        // frame of main 2, sub 9. Main frames 3 to 7 always wait. A sub frame that has no row
        // passes as well and gets its failure answer from dispatch at once. What is let through
        // holds up the receiving thread while its handler runs.
        return dispatch(request);
    }
    return answers;
}

// Finds the operation, runs it, builds the answer and leaves one record, whichever way it returns.
// The record carries the time the request began, taken before anything else is done.
std::vector<FrameWrapperPtr> CMiravoBase::dispatch(const SRequest& request)
{
    std::vector<FrameWrapperPtr> answers;
    const auto began = std::chrono::steady_clock::now();
    // Starts the note of this request. It has to come before the first refuse, whether that is one
    // below or one inside a handler, so that the reason belongs to this request.
    requestnote::begin();
    // The only refusal here that the host does not hear about. An unknown sub or grand frame under
    // a valid main frame is answered below, but a main frame of 0, 8 or a negative value yields an
    // empty list.
    if (request.main < 1 || request.main > 7) {
        requestnote::refuse("no such main frame; not answered");
        requestrecord::record(request, 0, began);
        return answers;
    }
    // Every detection first makes sure the simulated processor is installed.
    if (request.main == 1) {
        m_pHelper->CheckSimulatorFolder();
    }
    const SOperation* op = findOperation(request.main, request.sub, request.grand);
    SOutcome outcome;
    // Two cases share this branch: no row fits, or a row fits but has no handler, such as main 2,
    // sub 9, grand 6. The note tells them apart in the record, while the host sees the same
    // failure for both.
    if (op == nullptr || op->handler == nullptr) {
        requestnote::refuse(op == nullptr ? "no such operation" : "the operation is not built");
        // A row without a handler still states how its operation answers. If that is None, the
        // host expects no frame, so the failure is only recorded.
        if (op != nullptr && op->answer == EAnswer::None) {
            requestrecord::record(request, 0, began);
            return answers;
        }
        // Unknown, or not built yet: empty data in detection, op_result 0 elsewhere.
        answer(request, request.main == 1 ? EAnswer::Data : EAnswer::Sync, outcome, answers);
        // Recorded with result 0 whether the answer above was empty data or a sync answer.
        requestrecord::record(request, 0, began);
        return answers;
    }
    // The handler does not build frames; it only fills outcome. The receiving thread can be here
    // through preBufferReceived while the worker is here through bufferReceived, and both pass the
    // same helper, so handlers of main 1 and 2 must cope with another handler running at the same
    // time.
    op->handler(*m_pHelper, request, outcome);
    // A request that changed the wall's cabinets changes the cards behind them.
    m_pHelper->SyncWallChains();
    // Built only after the handler and SyncWallChains have returned, so both are finished by the
    // time the host hears of the result.
    answer(request, op->answer, outcome, answers);
    requestrecord::record(request, requestrecord::resultOf(op->answer, outcome), began);
    return answers;
}

// Only the part of outcome that fits the kind is used: ret for Sync, data for Data. What a handler
// puts in the other part does not reach the host, so a handler and the kind in its row have to be
// changed together.
void CMiravoBase::answer(const SRequest& request, EAnswer kind, SOutcome& outcome,
                         std::vector<FrameWrapperPtr>& answers)
{
    switch (kind) {
    case EAnswer::Sync:
        appendSync(request, outcome.ret, answers);
        break;
    case EAnswer::Data:
        appendData(request, outcome.data, answers);
        break;
    case EAnswer::None:
        // Nothing is appended. For the frame thread an empty list means that no frame goes out;
        // dispatch still records the result of the request.
        break;
    }
}

void CMiravoBase::appendSync(const SRequest& request, const SReturn& ret, std::vector<FrameWrapperPtr>& answers)
{
    // The frame is left in this thread's send buffer and only its length comes back. The call to
    // sendBuffer below returns the same array, so no other sync answer may be composed on this
    // thread between the two.
    const int length = SyncAnswer(request.main, request.sub, request.grand, request.serial, ret);
    if (length == 0) {
        return;
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(sendBuffer(), length);
    answers.push_back(std::move(wrapper));
}

// Passes the header of the request on, because the answer frames repeat its ids and serial. That
// is how the host can tell which request the data belongs to.
void CMiravoBase::appendData(const SRequest& request, const std::vector<char>& data,
                             std::vector<FrameWrapperPtr>& answers)
{
    static const char kEmptyData[kEmptyDataSize] = {};
    // GetSendDataToHost sends nothing for a length of 0. A block of kEmptyDataSize zero bytes goes
    // out instead, so that a detection that failed or found nothing still gets an answer.
    if (data.empty()) {
        GetSendDataToHost(kEmptyData, static_cast<int>(kEmptyDataSize), request.header, answers);
    } else {
        GetSendDataToHost(data.data(), static_cast<int>(data.size()), request.header, answers);
    }
}

// Allocated on the first call in each thread and freed when that thread ends. Two threads can
// compose answers at once without a lock, but the pointer must not be given to another thread, and
// the next composeSync on the same thread overwrites the contents.
uint8_t* CMiravoBase::sendBuffer()
{
    if (!t_sendBuffer) {
        t_sendBuffer = std::make_unique<uint8_t[]>(kSendBufferSize);
    }
    return t_sendBuffer.get();
}

namespace {
// Composes one sync frame in the calling thread's buffer; its length, 0 for none.
int composeSync(const ResponseFrame::CSyncResponse& message, const uint8_t ids[3], uint16_t serial,
                bool emptyAsZeroByte)
{
    size_t n = message.ByteSizeLong();
    // A message without any serialized bytes has two meanings, chosen by the caller. SyncAnswer
    // passes true and gets a frame with a single zero byte; DoSimpleSyncAnswer passes false and
    // gets no frame at all.
    if (n == 0 && !emptyAsZeroByte) {
        return 0;
    }
    // At least one byte, set to zero: a size of 0 gives a payload of 1, a size of 1 stays 1, and a
    // size of 12 stays 12. The zero is what goes out for an empty message, since the serialization
    // below is skipped for it.
    std::vector<uint8_t> payload(n < 2 ? 1 : n, 0);
    if (n > 0) {
        message.SerializeToArray(payload.data(), static_cast<int>(n));
    }
    uint8_t* out = CMiravoBase::sendBuffer();
    // Clears what the previous answer of this thread left behind, so bytes that the writer does
    // not set are zero. kSendBufferSize has to hold the payload plus kOverhead.
    std::memset(out, 0, CMiravoBase::kSendBufferSize);
    // A sync answer is always a single pack, hence a count of 1 and an index of 0. Longer answers
    // go through GetSendDataToHost.
    answerframe::write(out, answerframe::kAnswer, ids, serial, 1, 0, payload.data(), payload.size());
    return static_cast<int>(payload.size() + answerframe::kOverhead);
}
}  // namespace

int CMiravoBase::SyncAnswer(char main, char sub, char grand, unsigned short serial, SReturn ret)
{
    ResponseFrame::CSyncResponse message;
    // Whether plain char is signed depends on the platform. The cast makes the number in the
    // message the same everywhere: a byte of 0x90 is stored as -112. The ids for the frame header
    // below go the other way and keep the raw byte.
    message.set_original_op_mainframe(static_cast<signed char>(main));
    message.set_original_op_subframe(static_cast<signed char>(sub));
    message.set_original_op_grandframe(static_cast<signed char>(grand));
    message.set_op_result(ret.op_result);
    message.set_res_addtion_1(ret.res_addtion_1);
    message.set_res_addtion_2(ret.res_addtion_2);
    message.set_res_addtion_3(ret.res_addtion_3);
    message.set_res_addtion_4(ret.res_addtion_4);
    const uint8_t ids[3] = {static_cast<uint8_t>(main), static_cast<uint8_t>(sub), static_cast<uint8_t>(grand)};
    // With true as the last argument the length is never 0, so a sync operation gets its frame
    // even if the message serializes to nothing.
    return composeSync(message, ids, serial, true);
}

// Builds the acknowledgement of a pack, or the refusal of a request, for
// CDealHtaFrame0002Thread::process, without a look at the tables. Only the ids and the result are
// set; the four additions keep their defaults. The caller still has to copy the connection into
// the frame.
std::shared_ptr<_stFrameWrapper> CMiravoBase::DoSimpleSyncAnswer(int main, int sub, int grand, int serial, int result)
{
    ResponseFrame::CSyncResponse message;
    message.set_original_op_mainframe(main);
    message.set_original_op_subframe(sub);
    message.set_original_op_grandframe(grand);
    message.set_op_result(result);
    const uint8_t ids[3] = {static_cast<uint8_t>(main), static_cast<uint8_t>(sub), static_cast<uint8_t>(grand)};
    const int length = composeSync(message, ids, static_cast<uint16_t>(serial), false);
    // Happens when the message serializes to no bytes. The caller has to test for nullptr before
    // it uses the answer.
    if (length == 0) {
        return nullptr;
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(sendBuffer(), length);
    return wrapper;
}

// Cuts data into chunks of kChunkSize and appends one complete frame for each. header must hold at
// least five bytes: the three ids and the two bytes of the serial.
void CMiravoBase::GetSendDataToHost(const char* payload, int length, const char* header,
                                    std::vector<FrameWrapperPtr>& answers)
{
    if (payload == nullptr || length <= 0 || header == nullptr) {
        return;
    }
    const size_t size = static_cast<size_t>(length);
    const size_t count = answerframe::chunkCount(size);
    // Count and index travel as 16-bit numbers, so 65535 chunks are the most that can be numbered.
    // A longer answer is dropped whole before any frame is appended; cutting the count down to 16
    // bits would announce fewer packs than there are.
    if (count > UINT16_MAX) {
        spdlog::error("{}/{} answer of {} bytes is too long", m_className, "GetSendDataToHost", size);
        return;
    }
    const uint8_t ids[3] = {static_cast<uint8_t>(header[0]), static_cast<uint8_t>(header[1]),
                            static_cast<uint8_t>(header[2])};
    const uint16_t serial = readU16(header + 3);
    for (size_t index = 0; index < count; ++index) {
        // Full chunks, then the rest: two chunks' worth of data plus 10 bytes gives three frames,
        // the last with a slice of 10. The subtraction is unsigned, so count must not go beyond
        // the last chunk that has data, or it would wrap to a huge number.
        const size_t slice = std::min(size - index * answerframe::kChunkSize, answerframe::kChunkSize);
        auto wrapper = std::make_shared<_stFrameWrapper>();
        // Only the size is given here: the slice plus the header and sum bytes that kOverhead
        // covers. The frame is then written straight into wrapper->data, so these answers do not
        // use the thread's send buffer and all chunks can exist side by side.
        wrapper->setData(nullptr, static_cast<int64_t>(slice + answerframe::kOverhead));
        answerframe::write(wrapper->data, answerframe::kAnswer, ids, serial, static_cast<uint16_t>(count),
                           static_cast<uint16_t>(index),
                           reinterpret_cast<const uint8_t*>(payload) + index * answerframe::kChunkSize, slice);
        // Appended in index order. CDealHtaFrame0002Thread::send relies on the order of the list
        // when it marks every frame but the last as having more to follow.
        answers.push_back(std::move(wrapper));
    }
}
