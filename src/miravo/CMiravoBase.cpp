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
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

std::mutex g_instanceMutex;
CMiravoBase* g_instance = nullptr;
bool g_released = false;

// Each thread composes sync answers in a buffer of its own.
thread_local std::unique_ptr<uint8_t[]> t_sendBuffer;

using EAnswer = CMiravoBase::EAnswer;
using SOperation = CMiravoBase::SOperation;
constexpr int kAny = CMiravoBase::kAnyGrand;

// Upload finished: the application only waits for this acknowledgement.
void acknowledgeUpload(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    outcome.ret.op_result = 1;
}

// The scaler has no operations: every request of it fails.
void refuse(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    requestnote::refuse("the scaler has no operations");
    outcome.ret.op_result = 0;
}

// Detection: every sub frame answers with data.
const std::vector<SOperation> kMain1 = {
    {1, kAny, EAnswer::Data, detectanswers::AnswerBasicInfo},
    {2, kAny, EAnswer::Data, detectanswers::AnswerStatusInfo},
    {3, kAny, EAnswer::Data, detectanswers::AnswerInputSignals},
    {4, kAny, EAnswer::Data, detectanswers::AnswerOutputPorts},
    // Receiving cards, current project, cabinet packs, log and transceivers.
    {5, kAny, EAnswer::Data, detectanswers::AnswerReceivers},
    {6, kAny, EAnswer::Data, detectanswers::AnswerCurrentProject},
    {7, kAny, EAnswer::Data, detectanswers::AnswerCabinetPacks},
    {8, kAny, EAnswer::Data, detectanswers::AnswerHistoryLog},
    {9, kAny, EAnswer::Data, detectanswers::AnswerTransceivers},
};

// Processor settings and upgrade.
const std::vector<SOperation> kMain2 = {
    {1, kAny, EAnswer::Sync, prcset::Name},
    {2, kAny, EAnswer::Sync, prcset::Network},
    {3, kAny, EAnswer::Sync, prcset::RearLedLight},
    {4, kAny, EAnswer::Sync, prcset::RestoreFactory},
    {5, kAny, EAnswer::Sync, prcset::TestPattern},
    {6, kAny, EAnswer::Sync, prcset::Freeze},
    {7, kAny, EAnswer::Sync, prcset::Blackout},
    {8, kAny, EAnswer::Sync, prcset::TimeInfo},
    // Upgrade dialogue.
    {9, 0, EAnswer::Sync, prcupgrade::Upload},            {9, 1, EAnswer::Data, prcupgrade::Programs},
    {9, 2, EAnswer::None, prcupgrade::Select},            {9, 3, EAnswer::Sync, acknowledgeUpload},
    {9, 4, EAnswer::Data, prcupgrade::Progress},          {9, 5, EAnswer::Sync, prcupgrade::PartImport},
    {9, 6, EAnswer::Sync},
    {10, kAny, EAnswer::Sync, prcset::PushRule},
    {11, kAny, EAnswer::Sync, prcset::ResetTransceiver},
};

// Project management: the grand frame is only echoed.
const std::vector<SOperation> kMain3 = {
    {1, kAny, EAnswer::Sync, projectmanage::Open},   {2, kAny, EAnswer::Sync, projectmanage::Close},
    {3, kAny, EAnswer::Sync, projectmanage::AddNew}, {4, kAny, EAnswer::Sync, projectmanage::Delete},
    {5, kAny, EAnswer::Sync, projectmanage::Import}, {6, kAny, EAnswer::Data, projectmanage::Export},
    {7, kAny, EAnswer::Sync, projectmanage::Rename}, {8, kAny, EAnswer::Sync, projectmanage::Save},
    {9, kAny, EAnswer::Sync, projectmanage::SaveAs}, {10, kAny, EAnswer::Sync, projectmanage::ImportCanvasLayout},
};

// Cabinet parameter packs.
const std::vector<SOperation> kMain4 = {
    {1, kAny, EAnswer::Sync, cabinetpacks::Import},   {2, kAny, EAnswer::Data, cabinetpacks::Export},
    {3, kAny, EAnswer::Sync, cabinetpacks::Delete},   {4, 0, EAnswer::Sync, cabinetpacks::ZOrder},
    {4, 1, EAnswer::Sync, cabinetpacks::FirstPack},   {5, kAny, EAnswer::Sync, cabinetpacks::RestoreDefault},
};

// Project operations, the sub frame naming the schema. Operations not built
// yet are listed only when they do not answer with a sync answer.
const std::vector<SOperation> kMain5 = {
    // Input signals, colour replacement, colour magic, colour curves and 3D LUT.
    {1, 2, EAnswer::Sync, inputcolor::SignalEDID},          {1, 3, EAnswer::Sync, inputcolor::SignalFormat},
    {1, 4, EAnswer::Sync, inputcolor::GlobalHDRInfo},       {1, 5, EAnswer::Sync, inputcolor::SignalColorAdjust},
    {1, 6, EAnswer::Sync, inputcolor::SignalHightlight},    {1, 7, EAnswer::Sync, inputcolor::SignalShadow},
    {1, 8, EAnswer::None, inputcolor::SignalColorspace},    {1, 9, EAnswer::Sync, inputcolor::SignalBalance},
    {1, 10, EAnswer::Sync, inputcolor::SignalLowLatency},
    {2, 1, EAnswer::Sync, inputcolor::ColorRepalceEnable},  {2, 2, EAnswer::Sync, inputcolor::OriTargetColor},
    {2, 3, EAnswer::Sync, inputcolor::ReplaceRule},         {2, 4, EAnswer::Sync, inputcolor::ColorReplaceShow},
    {3, 1, EAnswer::Sync, inputcolor::ColorMagicEnable},    {3, 2, EAnswer::Sync, inputcolor::ColorHSV},
    {3, 3, EAnswer::Sync, inputcolor::ColorRGB},
    {4, 1, EAnswer::Sync, inputcolor::ColorCurvesEnable},   {4, 2, EAnswer::None, inputcolor::CurCurvesType},
    {4, 3, EAnswer::Sync, inputcolor::CurCurvesLock},       {4, 4, EAnswer::None, inputcolor::CurvesPosition},
    {4, 5, EAnswer::None, inputcolor::CurvesTable},         {4, 6, EAnswer::None, inputcolor::ReferencesPosition},
    {5, 1, EAnswer::Sync, inputcolor::Lut3DEnable},         {5, 2, EAnswer::Sync, inputcolor::Lut3DClear},
    {5, 3, EAnswer::Sync, inputcolor::Lut3DStrength},       {5, 4, EAnswer::Sync, inputcolor::Lut3DFileInfo},
    {5, 5, EAnswer::Sync, inputcolor::Lut3DTable},          {5, kAny, EAnswer::Sync, inputcolor::Lut3DUnknown},
    // End of input signals and colour processing.
    {6, kAny, EAnswer::Sync, refuse},
    {7, 1, EAnswer::Sync, picture::TestpatternFormat},  {7, 2, EAnswer::Sync, picture::Adjustment},
    {7, 3, EAnswer::None, picture::CustomColor},        {7, 4, EAnswer::Sync, picture::ImportPicture},
    {7, 5, EAnswer::None, picture::CaptureSignalAsPic}, {7, 6, EAnswer::Sync, picture::ClearCustomPicture},
    {8, 1, EAnswer::Sync, picture::BlackoutFadeTime},
    {9, 1, EAnswer::Sync, picture::GlobalBrightness},   {9, 2, EAnswer::Sync, picture::GlobalColorTemperature},
    {9, 3, EAnswer::Sync, picture::Gamma},              {9, 4, EAnswer::Sync, picture::Glowmetry},
    {9, 5, EAnswer::Sync, picture::ColorGain},          {9, 6, EAnswer::Sync, picture::BrightnessAdjustType},
    {9, 7, EAnswer::Sync, picture::GrayscaleOptimization},
    {9, 8, EAnswer::Sync, picture::ThermalEffectRemoval},
    {9, 9, EAnswer::Sync, picture::PeakBrightness},
    // Canvas layers and cabinet groups.
    {13, 1, EAnswer::Sync, layergroup::AddNewLayer},       {13, 2, EAnswer::Sync, layergroup::DeleteLayer},
    {13, 3, EAnswer::Sync, layergroup::SetLayerName},      {13, 4, EAnswer::Sync, layergroup::SetLayerZOrder},
    {13, 5, EAnswer::Sync, layergroup::SetLayersShow},
    {14, 1, EAnswer::Sync, layergroup::AddNewGroup},       {14, 2, EAnswer::Sync, layergroup::DeleteGroup},
    {14, 3, EAnswer::Sync, layergroup::SetGroupName},      {14, 4, EAnswer::None, layergroup::SetGroupColor},
    {14, 5, EAnswer::Sync, layergroup::SetGroupLock},      {14, 6, EAnswer::Sync, layergroup::SetGroupPositon},
    {14, 7, EAnswer::Sync, layergroup::SetGroupOverrideColor},
    {14, 8, EAnswer::Sync, layergroup::SetGroupOverrideGain},
    // Cabinets of the wall layout.
    {15, 1, EAnswer::Sync, cabinets::AddNewCabinet},          {15, 2, EAnswer::Sync, cabinets::DeleteCabinet},
    {15, 3, EAnswer::Sync, cabinets::SetCabinetZOrder},       {15, 4, EAnswer::Sync, cabinets::SetCabinetBelongLayer},
    {15, 5, EAnswer::Sync, cabinets::SetCabinetBelongGroup},  {15, 6, EAnswer::Sync, cabinets::SetCabinetParamType},
    {15, 7, EAnswer::None, cabinets::SetCabinetPosition},     {15, 8, EAnswer::Sync, cabinets::SetCabinetStringIndex},
    {15, 9, EAnswer::Sync, cabinets::SetCabinetLocked},       {15, 10, EAnswer::Sync, cabinets::SetCabinetOverrideGain},
    {15, 11, EAnswer::None, cabinets::SetUsedParamColorSpace}, {15, 12, EAnswer::Sync, cabinets::AddMultiCabinet},
    {15, 13, EAnswer::Sync, cabinets::DeleteAndSetLayout},
    // Signal splicing.
    {18, 1, EAnswer::Sync, signalsplicing::AddNewSignalLayer},
    {18, 2, EAnswer::Sync, signalsplicing::DeleteSignalLayer},
    {18, 3, EAnswer::Sync, signalsplicing::LockSignalLayer},
    {18, 4, EAnswer::None, signalsplicing::SignalLayerScaler},
    {18, 5, EAnswer::Sync, signalsplicing::SignalLayerZOrder},
    {18, 6, EAnswer::Sync, signalsplicing::SignalCutInfo},
    {18, 7, EAnswer::Sync, signalsplicing::LayerLayoutInfo},
    {18, 8, EAnswer::Sync, signalsplicing::SignalCropSwith},
    {18, 9, EAnswer::Sync, signalsplicing::LayerInputSource},
    // Video network, failover, view, output ports and presets.
    {10, 1, EAnswer::Sync, network::BitDepth},          {10, 2, EAnswer::Sync, network::AdditionalVideoDelay},
    {10, 3, EAnswer::Sync, network::GenlockSource},     {10, 4, EAnswer::Sync, network::PhaseOffset},
    {10, 5, EAnswer::Sync, network::FramerateMulti},    {10, 6, EAnswer::Sync, network::FrameMultiplexing},
    {10, 7, EAnswer::Sync, network::Shuttersync},       {10, 8, EAnswer::Sync, network::GenLockFrameMulti},
    {10, 9, EAnswer::Sync, network::LowLatency},        {10, 10, EAnswer::Sync, network::VirtualPixels},
    {10, 11, EAnswer::Sync, network::Info3D},           {10, 12, EAnswer::Sync, network::FrameImage},
    {11, 1, EAnswer::Sync, network::FailOverRole},      {11, 2, EAnswer::Sync, network::FailOverBehavior},
    {11, 3, EAnswer::Sync, network::NetportBackup},     {11, 4, EAnswer::Sync, network::ForbiddenVSyncSwitch},
    {11, 5, EAnswer::Sync, network::FiberBackup},
    {12, 1, EAnswer::Sync, view::CanvasSize},           {12, 2, EAnswer::Sync, view::BackgroundConfig},
    {12, 3, EAnswer::Sync, view::ImportBackground},     {12, 4, EAnswer::Sync, view::ClearBackground},
    {12, 5, EAnswer::None, view::GridInfo},             {12, 6, EAnswer::Sync, view::HDREnable},
    {12, 7, EAnswer::Sync, view::CanvasEditEnable},     {12, 8, EAnswer::Sync, view::ShowGroupName},
    {12, 9, EAnswer::None, view::ViewScalingOffset},
    {16, 1, EAnswer::None, view::NetworkPortColor},     {16, 2, EAnswer::None, view::NetworkPortOrder},
    {17, 1, EAnswer::Sync, view::CancelPreset},         {17, 2, EAnswer::Sync, view::PresetName},
    {17, 3, EAnswer::Sync, view::PresetConfig},         {17, 4, EAnswer::Sync, view::LoadPreset},
    // Health alerts and dynamic gamut.
    {19, 1, EAnswer::Sync, health::InputAlert},         {19, 2, EAnswer::Sync, health::InputSignalInfo},
    {19, 3, EAnswer::Sync, health::CableErrorRate},     {19, 4, EAnswer::Sync, health::RcvTemperature},
    {19, 5, EAnswer::Sync, health::RcvHumidity},        {19, 6, EAnswer::Sync, health::Voltage},
    {19, 7, EAnswer::Sync, health::PowerSupply},        {19, 8, EAnswer::Sync, health::Fan},
    {19, 9, EAnswer::Sync, health::EmailNotify},        {19, 10, EAnswer::Sync, health::RecoveryNotify},
    {19, 11, EAnswer::Sync, health::SenderMail},        {19, 12, EAnswer::Sync, health::ReceiverMails},
    {19, 13, EAnswer::Sync, health::AlwaysDisplay},
    {20, 1, EAnswer::Sync, health::DynamicEnable},      {20, 2, EAnswer::None, health::DynaColorSpace},
    {20, 3, EAnswer::None, health::CustomColorGamut},   {20, 4, EAnswer::Sync, health::DynamicColorTemp},
};

// Receiving-card general settings and on-screen display.
const std::vector<SOperation> kMain6 = {
    {1, 1, EAnswer::Sync, rcvcard::SetBeaconEnable},     {1, 2, EAnswer::Sync, rcvcard::AbandonAllBeacon},
    {1, 3, EAnswer::Sync, rcvcard::ResetCabinetRcv},     {1, 4, EAnswer::Sync, rcvcard::ReloadCabinet},
    {1, 5, EAnswer::Sync, rcvcard::SetRcvTestPattern},   {1, 6, EAnswer::Sync, rcvcard::SetRcvCalibration},
    {1, 7, EAnswer::Sync, rcvcard::SaveCabinetParam},
    {2, 1, EAnswer::Sync, rcvcard::SetOSDEnable},        {2, 2, EAnswer::Sync, rcvcard::SetOSDShowType},
    {2, 3, EAnswer::Sync, rcvcard::SetOSDBigFontEnable}, {2, 4, EAnswer::Sync, rcvcard::SetOSDShowFrontPage},
    {2, 5, EAnswer::Sync, rcvcard::ClearCableError},
};

// Seam correction and colour calibration: sub frames 1 to 3 echo any grand frame.
const std::vector<SOperation> kMain7 = {
    {1, kAny, EAnswer::Sync, oscm::SetOSCMStatus},
    {2, kAny, EAnswer::Sync, oscm::SetGlobalCalibration},
    {3, kAny, EAnswer::Sync, oscm::SetScreenShowInfo},
    {4, 1, EAnswer::Data, oscm::SeamsReadbackTargetData}, {4, 2, EAnswer::None, oscm::SeamsSendTargetData},
    {4, 3, EAnswer::None, oscm::SeamsCrosshair},          {4, 4, EAnswer::Sync, oscm::SetSeamsEnable},
    {4, 5, EAnswer::Sync, oscm::ResetAllSeam},            {4, 6, EAnswer::None, oscm::SeamDeltaData},
    {4, 7, EAnswer::None, oscm::MultiSeamDeltaData},      {4, 8, EAnswer::None, oscm::MultiSeamRealData},
    {5, 1, EAnswer::None, oscm::ColorAdjustReadbackData}, {5, 2, EAnswer::Sync, oscm::ColorAdjustSetTargetData},
};

const std::vector<SOperation> kNone = {};

const SOperation* findOperation(int main, int sub, int grand)
{
    for (const SOperation& op : CMiravoBase::operations(main)) {
        if (op.sub == sub && (op.grand == kAny || op.grand == grand)) {
            return &op;
        }
    }
    return nullptr;
}

uint16_t readU16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

}  // namespace

CMiravoBase::CGarbo CMiravoBase::garbo;

CMiravoBase::CMiravoBase() : m_pHelper(new CMiravoHelper()) {}

CMiravoBase::~CMiravoBase()
{
    // Uploads build progress messages: none may run once protobuf is shut down.
    if (m_pHelper != nullptr) {
        m_pHelper->StopPrcUpgrades();
    }
    google::protobuf::ShutdownProtobufLibrary();
    delete m_pHelper;
    m_pHelper = nullptr;
}

CMiravoBase* CMiravoBase::getInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr && !g_released) {
        g_instance = new CMiravoBase();
    }
    return g_instance;
}

void CMiravoBase::releaseInstance()
{
    CMiravoBase* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
        g_released = true;
    }
    delete instance;
}

void CMiravoBase::InitFinished(int stage) { m_pHelper->InitFinished(stage); }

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

std::vector<FrameWrapperPtr> CMiravoBase::bufferReceived(const std::vector<SPackData*>& packs,
                                                         std::shared_ptr<_stFrameWrapper> frame)
{
    std::vector<FrameWrapperPtr> answers;
    if (packs.empty() || packs.front() == nullptr || packs.front()->length < static_cast<int>(kPackHeaderSize)) {
        return answers;
    }
    size_t joined = 0;
    for (const SPackData* pack : packs) {
        if (pack != nullptr && pack->length > static_cast<int>(kPackHeaderSize)) {
            joined += static_cast<size_t>(pack->length) - kPackHeaderSize;
        }
    }
    // An empty payload is a message whose fields all hold their defaults.
    std::vector<char> payload(joined);
    size_t at = 0;
    for (const SPackData* pack : packs) {
        if (pack != nullptr && pack->length > static_cast<int>(kPackHeaderSize)) {
            const size_t n = static_cast<size_t>(pack->length) - kPackHeaderSize;
            std::memcpy(payload.data() + at, pack->pPackData + kPackHeaderSize, n);
            at += n;
        }
    }
    char header[kPackHeaderSize];
    std::memcpy(header, packs.front()->pPackData, kPackHeaderSize);
    static const char kEmpty = 0;
    SRequest request;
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

std::vector<FrameWrapperPtr> CMiravoBase::preBufferReceived(SPackData* pack, std::shared_ptr<_stFrameWrapper> frame)
{
    std::vector<FrameWrapperPtr> answers;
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
    request.header = pack->pPackData;
    request.payload = length > 0 ? payload.data() : &kEmpty;
    request.length = length;
    request.frame = std::move(frame);
    spdlog::debug("{}/{} len {} cmd 0x{:02x} sub 0x{:02x}", m_className, "preBufferReceived", length,
                  static_cast<uint8_t>(request.main), static_cast<uint8_t>(request.sub));
    // Only short detection and processor-setting requests are taken here; the
    // current project and the upgrade wait for the frame thread.
    if ((request.main == 1 && request.sub != 6) || (request.main == 2 && request.sub != 9)) {
        return dispatch(request);
    }
    return answers;
}

std::unique_lock<std::shared_mutex> CMiravoBase::holdRequests()
{
    std::lock_guard<std::mutex> gate(m_roadGate);
    return std::unique_lock<std::shared_mutex>(m_road);
}

std::vector<FrameWrapperPtr> CMiravoBase::dispatch(const SRequest& request)
{
    std::shared_lock<std::shared_mutex> road;
    {
        std::lock_guard<std::mutex> gate(m_roadGate);
        road = std::shared_lock<std::shared_mutex>(m_road);
    }
    std::vector<FrameWrapperPtr> answers;
    const auto began = std::chrono::steady_clock::now();
    requestnote::begin();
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
    if (op == nullptr || op->handler == nullptr) {
        requestnote::refuse(op == nullptr ? "no such operation" : "the operation is not built");
        if (op != nullptr && op->answer == EAnswer::None) {
            requestrecord::record(request, 0, began);
            return answers;
        }
        // Unknown, or not built yet: empty data in detection, op_result 0 elsewhere.
        answer(request, request.main == 1 ? EAnswer::Data : EAnswer::Sync, outcome, answers);
        requestrecord::record(request, 0, began);
        return answers;
    }
    op->handler(*m_pHelper, request, outcome);
    answer(request, op->answer, outcome, answers);
    requestrecord::record(request, requestrecord::resultOf(op->answer, outcome), began);
    return answers;
}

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
        break;
    }
}

void CMiravoBase::appendSync(const SRequest& request, const SReturn& ret, std::vector<FrameWrapperPtr>& answers)
{
    const int length = SyncAnswer(request.main, request.sub, request.grand, request.serial, ret);
    if (length == 0) {
        return;
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(sendBuffer(), length);
    answers.push_back(std::move(wrapper));
}

void CMiravoBase::appendData(const SRequest& request, const std::vector<char>& data,
                             std::vector<FrameWrapperPtr>& answers)
{
    static const char kEmptyData[kEmptyDataSize] = {};
    if (data.empty()) {
        GetSendDataToHost(kEmptyData, static_cast<int>(kEmptyDataSize), request.header, answers);
    } else {
        GetSendDataToHost(data.data(), static_cast<int>(data.size()), request.header, answers);
    }
}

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
    if (n == 0 && !emptyAsZeroByte) {
        return 0;
    }
    std::vector<uint8_t> payload(n < 2 ? 1 : n, 0);
    if (n > 0) {
        message.SerializeToArray(payload.data(), static_cast<int>(n));
    }
    uint8_t* out = CMiravoBase::sendBuffer();
    std::memset(out, 0, CMiravoBase::kSendBufferSize);
    answerframe::write(out, answerframe::kAnswer, ids, serial, 1, 0, payload.data(), payload.size());
    return static_cast<int>(payload.size() + answerframe::kOverhead);
}
}  // namespace

int CMiravoBase::SyncAnswer(char main, char sub, char grand, unsigned short serial, SReturn ret)
{
    ResponseFrame::CSyncResponse message;
    message.set_original_op_mainframe(static_cast<signed char>(main));
    message.set_original_op_subframe(static_cast<signed char>(sub));
    message.set_original_op_grandframe(static_cast<signed char>(grand));
    message.set_op_result(ret.op_result);
    message.set_res_addtion_1(ret.res_addtion_1);
    message.set_res_addtion_2(ret.res_addtion_2);
    message.set_res_addtion_3(ret.res_addtion_3);
    message.set_res_addtion_4(ret.res_addtion_4);
    const uint8_t ids[3] = {static_cast<uint8_t>(main), static_cast<uint8_t>(sub), static_cast<uint8_t>(grand)};
    return composeSync(message, ids, serial, true);
}

std::shared_ptr<_stFrameWrapper> CMiravoBase::DoSimpleSyncAnswer(int main, int sub, int grand, int serial, int result)
{
    ResponseFrame::CSyncResponse message;
    message.set_original_op_mainframe(main);
    message.set_original_op_subframe(sub);
    message.set_original_op_grandframe(grand);
    message.set_op_result(result);
    const uint8_t ids[3] = {static_cast<uint8_t>(main), static_cast<uint8_t>(sub), static_cast<uint8_t>(grand)};
    const int length = composeSync(message, ids, static_cast<uint16_t>(serial), false);
    if (length == 0) {
        return nullptr;
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(sendBuffer(), length);
    return wrapper;
}

void CMiravoBase::GetSendDataToHost(const char* payload, int length, const char* header,
                                    std::vector<FrameWrapperPtr>& answers)
{
    if (payload == nullptr || length <= 0 || header == nullptr) {
        return;
    }
    const size_t size = static_cast<size_t>(length);
    const size_t count = answerframe::chunkCount(size);
    if (count > UINT16_MAX) {
        spdlog::error("{}/{} answer of {} bytes is too long", m_className, "GetSendDataToHost", size);
        return;
    }
    const uint8_t ids[3] = {static_cast<uint8_t>(header[0]), static_cast<uint8_t>(header[1]),
                            static_cast<uint8_t>(header[2])};
    const uint16_t serial = readU16(header + 3);
    for (size_t index = 0; index < count; ++index) {
        const size_t slice = std::min(size - index * answerframe::kChunkSize, answerframe::kChunkSize);
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->setData(nullptr, static_cast<int64_t>(slice + answerframe::kOverhead));
        answerframe::write(wrapper->data, answerframe::kAnswer, ids, serial, static_cast<uint16_t>(count),
                           static_cast<uint16_t>(index),
                           reinterpret_cast<const uint8_t*>(payload) + index * answerframe::kChunkSize, slice);
        answers.push_back(std::move(wrapper));
    }
}
