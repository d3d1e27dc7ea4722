#include "frames/host/htaframe0001.h"

#include <vector>

#include <spdlog/spdlog.h>

#include "core/frameFactory.h"
#include "hardware/CDeviceSimulator.h"

namespace {

struct SDescription {
    uint8_t code;
    const char* text;
};

constexpr SDescription kDescriptions[] = {
    {0x01, "DB_InputBoardVideoName"},
    {0x02, "DB_InputBoardVideoSignal"},
    {0x03, "DB_InputBoardVideoClip"},
    {0x04, "DB_InputBoardVideoEDID"},
    {0x05, "DB_InputBoardVideoSubtitle"},
    {0x06, "DB_InputBoardVideoLogo"},
    {0x07, "DB_InputBoardVideoLogo"},
    {0x08, "DB_InputBoardVideoBalance"},
    {0x0c, "DB_InputBoardVideoMultiClip"},
    {0x0d, "DB_InputBoardVideoHDCPInfo"},
    {0x30, "DB_OGOutputPortName"},
    {0x31, "DB_OGOutputPortPos"},
    {0x32, "DB_OGOuputPortBackUp"},
    {0x37, "DB_OGOutputPortJoint"},
    {0x38, "DB_OGName"},
    {0x39, "DB_OGEDID"},
    {0x3a, "DB_OGLayerInfo"},
    {0x3b, "DB_OGSubtitle"},
    {0x3c, "DB_OGLogo"},
    {0x3d, "DB_OGColorAndBrightInfo"},
    {0x3e, "DB_OGPreciseColorManagement"},
    {0x3f, "DB_OGHDRInfo"},
    {0x46, "DB_OGPresetSceneCnt"},
    {0x47, "DB_PresetSceneName"},
    {0x48, "DB_PresetScene"},
    {0x49, "DB_OGSplitLine"},
    {0x4a, "DB_OGCnt"},
    {0x4b, "DB_OGScreenStatus"},
    {0x4c, "DB_OGLoadPresetSceneCyclically"},
    {0x4d, "DB_OGOutputPortSplitLine"},
    {0x4e, "DB_OGMultiPresetScene"},
    {0x50, "DB_OGSubtileLogoFilePath"},
    {0x51, "DB_OGSubtileLogoSendPecent"},
    {0x53, "DB_OG3DInfo"},
    {0x57, "DB_OG3DMisc"},
    {0x58, "DB_OGCurProjectInfo"},
    {0x59, "DB_OGProjectInfoList"},
    {0x60, "DB_ProcessorBasicInfo"},
    {0x61, "DB_Network"},
    {0x62, "DB_BoardCnt"},
    {0x63, "DB_InputBoardVideoInfo"},
    {0x64, "DB_outputBoardAndVideoInfo"},
    {0x65, "DB_DetectSimple"},
    {0x66, "DB_VsyncInfo"},
    {0x67, "DB_VPMiscellaneous"},
    {0x69, "DB_NetportGroup"},
    {0x6a, "DB_SimplyDetectNetport"},
    {0x6c, "DB_FreqMultInfo"},
    {0x6d, "DB_UpgradeStatus"},
    {0x6e, "DB_UpgradeFwInfo"},
    {0x6f, "DB_UDiskFileName"},
    {0x73, "DB_JsonFile"},
    {0x78, "DB_ImportFile"},
    {0x79, "DB_ExportFile"},
    {0x90, "DB_OutputBoardVideoSignal"},
    {0x91, "DB_OutputBoardVideoName"},
    {0xa0, "DB_FobOr5GobInfo"},
    {0xa1, "DB_FobNetportOrNobInfo"},
    {0xa2, "DB_OutputPortArea"},
    {0xa3, "DB_NetportGroup1"},
    {0xf0, "DB_VersionInfo"},
    {0xf1, "DB_BoardInfo"},
    {0xf2, "DB_BoardWrongCodeRate Done"},
};

// Codes whose block is empty: the answer is the 8-byte frame alone.
constexpr uint8_t kEmptyCodes[] = {0x50, 0x51, 0x65, 0x6a, 0x6d, 0x6e, 0x6f, 0x73,
                                   0x78, 0x79, 0x91, 0xa3, 0xf2};

}  // namespace

CHostToArmFrame000100::CHostToArmFrame000100(std::string name) : CHostToArmFrame00(std::move(name))
{
    initFuncDebugMessag();
    initFunc();
}

void CHostToArmFrame000100::initFuncDebugMessag()
{
    m_descriptions.fill("Unknown Command");
    for (const auto& entry : kDescriptions) {
        m_descriptions[entry.code] = entry.text;
    }
}

void CHostToArmFrame000100::initFunc()
{
    using C = CHostToArmFrame000100;
    m_functions.fill(&C::detectNull);
    for (uint8_t code : kEmptyCodes) {
        m_functions[code] = &C::detectEmpty;
    }
    const std::pair<uint8_t, BlockFunction> blocks[] = {
        {0x01, &C::detect01}, {0x02, &C::detect02}, {0x03, &C::detect03}, {0x04, &C::detect04},
        {0x05, &C::detect05}, {0x06, &C::detect06}, {0x07, &C::detect07}, {0x08, &C::detect08},
        {0x0c, &C::detect0c}, {0x0d, &C::detect0d}, {0x30, &C::detect30}, {0x31, &C::detect31},
        {0x32, &C::detect32}, {0x37, &C::detect37}, {0x38, &C::detect38}, {0x39, &C::detect39},
        {0x3a, &C::detect3a}, {0x3b, &C::detect3b}, {0x3c, &C::detect3c}, {0x3d, &C::detect3d},
        {0x3e, &C::detect3e}, {0x3f, &C::detect3f}, {0x46, &C::detect46}, {0x47, &C::detect47},
        {0x48, &C::detect48}, {0x49, &C::detect49}, {0x4a, &C::detect4a}, {0x4b, &C::detect4b},
        {0x4c, &C::detect4c}, {0x4d, &C::detect4d}, {0x4e, &C::detect4e}, {0x53, &C::detect53},
        {0x57, &C::detect57}, {0x58, &C::detect58}, {0x59, &C::detect59}, {0x60, &C::detect60},
        {0x61, &C::detect61}, {0x62, &C::detect62}, {0x63, &C::detect63}, {0x64, &C::detect64},
        {0x66, &C::detect66}, {0x67, &C::detect67}, {0x69, &C::detect69}, {0x6c, &C::detect6c},
        {0x90, &C::detect90}, {0xa0, &C::detecta0}, {0xa1, &C::detecta1}, {0xa2, &C::detecta2},
        {0xf0, &C::detectf0}, {0xf1, &C::detectf1},
    };
    for (const auto& [code, function] : blocks) {
        m_functions[code] = function;
    }
}

bool CHostToArmFrame000100::isReady()
{
    CDeviceSimulator::getInstance();
    if (!CDeviceSimulator::m_helper.GetDeviceParamReady()) {
        spdlog::warn("Class:  {}  {} :false", m_name, "isReady");
    }
    return CDeviceSimulator::m_helper.GetDeviceParamReady();
}

uint32_t CHostToArmFrame000100::buildBlock(SStatusBlockCall& call)
{
    if (call.code >= kCodes) {
        return 0;
    }
    return (this->*m_functions[call.code])(call);
}

FrameList CHostToArmFrame000100::localProcess()
{
    std::vector<uint8_t> bytes(kAnswerSize, 0);
    bytes[0] = 0xF1;
    SStatusBlockCall call;
    call.block = bytes.data() + kBlockAt;
    call.room = SStatusBlockCall::kRoom;
    const auto& request = m_frameWrapper;
    if (request->data != nullptr && request->bufferSize > static_cast<int64_t>(dataOffset)) {
        call.request = request->data + dataOffset;
        call.requestSize = static_cast<size_t>(request->bufferSize) - dataOffset;
    }
    call.code = call.in8(6);

    uint32_t length = 0;
    std::string debug;
    if (call.code >= kCodes) {
        spdlog::warn("Class:  {}  Code:  {:02x}  matched function not found ", m_name, call.code);
    } else {
        debug = m_descriptions[call.code];
        length = buildBlock(call);
        spdlog::info("Class:  {}  Code:  {:02x}  Desc:  {} blockAnswerLen: {}", m_name, call.code, debug, length);
    }
    const auto frameLength = static_cast<uint16_t>(kBlockAt + length);
    bytes[3] = static_cast<uint8_t>(frameLength);
    bytes[4] = static_cast<uint8_t>(frameLength >> 8);

    auto answer = std::make_shared<_stFrameWrapper>();
    tagSFrameRoute::of(*request).applyTo(*answer);
    answer->setData(bytes.data(), frameLength);
    answer->debug = debug;
    return {answer};
}

uint32_t CHostToArmFrame000100::detectNull(SStatusBlockCall& call)
{
    spdlog::info("detect 0x{:02x}", call.code);
    return 0;
}

uint32_t CHostToArmFrame000100::detectEmpty(SStatusBlockCall&) { return 0; }

uint32_t CHostToArmFrame000100::detect05(SStatusBlockCall& call) { return call.header(32, 161, 0); }
uint32_t CHostToArmFrame000100::detect06(SStatusBlockCall& call) { return call.header(32, 16, 0); }
uint32_t CHostToArmFrame000100::detect3b(SStatusBlockCall& call) { return call.header(32, 1184, 0); }
uint32_t CHostToArmFrame000100::detect3c(SStatusBlockCall& call) { return call.header(32, 24, 0); }

BEXON_REGISTER_FRAME(CHostToArmFrame000100)

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0001;
const int g_frameLink_htaframe0001 = 1;
