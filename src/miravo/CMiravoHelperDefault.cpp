// The simulated processor's default data and the detection preamble that
// installs it.

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CTrans2Miravo.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {

const char* const kDefaultProjectId = "E4F8FE5F-5188-4933-B6450699940B9F58";
const char* const kDefaultPackId = "0447F96E-6278-4F3B-909DDB9F345C0E8D";
const char* const kDefaultProjectFile = "SimulatorData/123456.dodo";
const char* const kDefaultPackFile = "SimulatorData/Miravo_Public.cbp";
// The simulated processor's service, as its history log names it.
const char* const kServiceAddress = "simulator://127.0.0.1";

SFirmwareInfo firmware(int slot, int boardType, int chipType, int svn)
{
    SFirmwareInfo info;
    info.slot_number = slot;
    info.board_type = boardType;
    info.board_index = 0;
    info.chip_index = 0;
    info.chip_type = chipType;
    info.main_version = 1;
    info.sub_version = 0;
    info.svn_version = svn;
    return info;
}

SDeviceTemperature temperature(int slot, int boardType, int chipType, double degrees)
{
    SDeviceTemperature reading;
    reading.iSlotNum = slot;
    reading.iBoardType = boardType;
    reading.iSameBoardIndex = 0;
    reading.iChipIndex = 0;
    reading.iChipType = chipType;
    reading.bValid = 1;
    reading.dTemperature = degrees;
    return reading;
}

SProjectBasicInfo defaultProject()
{
    SProjectBasicInfo info;
    info.project_id = SUUID(kDefaultProjectId);
    info.project_name = "123456";
    info.first_version = 1;
    info.second_version = 0;
    info.modify_time = SDDateTime{2022, 7, 16, 10, 20, 20};
    info.file_size = 5000;
    return info;
}

SProcessorSupportInfo capabilities()
{
    SProcessorSupportInfo info;
    info.iMaxSignalLayerCount = 4;
    info.iMaxPresetCount = 128;
    info.iMaxCanvasWidth = 16384;
    info.iMaxCanvasHeight = 16384;
    info.iMaxCanvasPixelCount = 33554432;
    info.vecCanvasSupportList.clear();
    info.bHDR = info.b10Bit = info.b12Bit = info.bOSCM = info.bGenlock = info.bColorMagic = true;
    info.bColorCurves = info.b3DLUT = info.bColorReplace = info.bShutterSync = info.bLowLatency = true;
    info.bPreview = info.bEcho = info.bHistogram = info.bVector = info.bGrabImage = false;
    info.bImportImage = true;
    info.bVideoBackup = info.bExtraDelay = false;
    info.iMaxExtraDelayCount = 3;
    info.bPhaseOffset = info.bGamma = info.bScaler = true;
    info.bBlankNotLoad = info.bOSD = info.bFan = false;
    info.b3D = true;
    return info;
}

SInputSignal inputSignal(const SSignalMask& mask)
{
    SInputSignal signal;
    signal.mask = mask;
    signal.bConnected = true;

    SCnntSignalStatus& status = signal.status;
    status = SCnntSignalStatus{};
    status.iInterfaceType = 0;
    status.iWidth = 3840;
    status.iHeight = 2160;
    status.dFrameRate = 60.0;
    status.iColorDepth = 10;
    status.iSampling = 2;
    status.hdrStatus.eHDRFormat = 2;
    status.hdrStatus.eHDRColorSpace = 0;
    status.hdrStatus.dMinMasteringLuminance = 50.0;
    status.hdrStatus.iMaxMasteringLuminance = 1000;
    status.hdrStatus.iMaxCLL = 1000;
    status.hdrStatus.iMaxFALL = 1000;
    status.hdrStatus.redX = 0.687;
    status.hdrStatus.redY = 0.3128;
    status.hdrStatus.greenX = 0.188;
    status.hdrStatus.greenY = 0.711;
    status.hdrStatus.blueX = 0.137;
    status.hdrStatus.blueY = 0.051;
    status.hdrStatus.whiteX = 0.3127;
    status.hdrStatus.whiteY = 0.3295;
    status.bInterlaced = false;
    status.st2110Status = SST2110Status{};

    signal.edidSupport = SEDIDSupport{4096, 4096, 16777216};
    signal.edid = SSignalEDID{1920, 1080, 60.0, 2, 0};
    signal.colorFormat = SColorFormat{0, 0};
    signal.colorAdjust = SColorAdjust{100, 100, 0, 100};
    signal.highlight.red = signal.highlight.green = signal.highlight.blue = 100.0;
    signal.shadow.red = signal.shadow.green = signal.shadow.blue = 100.0;

    SInputColorSpace& space = signal.colorSpace;
    space.enQuickSet = space.enRedColorSpace = space.enGreenColorSpace = space.enBlueColorSpace = 0;
    space.redTargetX = 0.708;
    space.redTargetY = 0.292;
    space.greenTargetX = 0.170;
    space.greenTargetY = 0.797;
    space.blueTargetX = 0.131;
    space.blueTargetY = 0.046;
    space.enWhitePointType = 0;
    space.whiteTargetX = 0.3127;
    space.whiteTargetY = 0.329;
    space.colorTemperature = 6500.0;
    space.bHDMInfoframe = true;

    signal.balance = SBalance{8, 3, 3};
    signal.bLowLatency = false;
    signal.bCropEnable = false;
    signal.viewportRect = SDRect{0, 0, 1920, 1080};
    signal.eViewportType = 3;
    return signal;
}

// The inputs, output ports and fibres are those of the boards that the
// simulated processor's FPGAs report, so that the application and the
// hardware describe one processor; each record holds the table's values.
std::vector<SInputSignal> inputSignals()
{
    std::vector<SInputSignal> signals;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (const CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port == nullptr) {
                continue;
            }
            SInputSignal signal = inputSignal(signalMaskOf(*board, *port));
            const CVideoSource* source = port->getVideoSource();
            signal.bConnected = source != nullptr && (source->GetSignalInfo().signal & 0x01) != 0;
            if (source != nullptr) {
                SCnntSignalStatus reported = CTrans2Miravo::SignalStatusOf(*board, *port);
                CMiravoHelper::KeepUnreportedTargets(signal.status.hdrStatus, reported);
                signal.status = reported;
            }
            signals.push_back(signal);
        }
    }
    CInputBoardST2110Simulator::FilterST2110HDMInfo(signals);
    return signals;
}

SOutputMask portKey(const CBaseBoard& board, int globalIndex)
{
    return SOutputMask{board.GetSlot(), board.GetBoardType(), 0, globalIndex};
}

// No port: slot 0, board type 0, board index 0, global index -1.
constexpr SOutputMask kNoPort{0, 0, 0, -1};

bool linked(const COutputPortSimulator& port) { return (port.GetPortInfo().connected & 0x01) != 0; }

std::vector<SOutputPort> outputPorts(const CTrans2Miravo* trans)
{
    std::vector<SOutputPort> ports;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (const COutputPortSimulator* net : board->getNetportSimulators()) {
            if (net == nullptr || net->GetBackup() != 0) {
                continue;
            }
            SOutputPort port;
            port.mask = portKey(*board, TransPortIdx(net->GetPortIdx()));
            port.ePortType = trans != nullptr ? trans->TransOutPortType(net->GetPortType()) : 0;
            port.bConnected = linked(*net);
            port.bBackup = false;
            port.primaryMask = kNoPort;
            port.dSpeed = 1.0;
            port.color = SColor{193, 203, 206, 255};
            port.bHasFixedBackup = false;
            port.fixedBackup.mask = kNoPort;
            port.fixedBackup.ePortType = 0;
            port.fixedBackup.bConnected = false;
            port.fixedBackup.dSpeed = 1.0;
            ports.push_back(port);
        }
    }
    return ports;
}

std::vector<SOutputFiber> fibers()
{
    std::vector<SOutputFiber> list;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr || !board->isWithNextLevelPort()) {
            continue;
        }
        for (const COutputPortSimulator* fibre : board->getOutputPortSimulators()) {
            if (fibre == nullptr || fibre->GetBackup() != 0) {
                continue;
            }
            SOutputFiber fiber;
            fiber.mask = portKey(*board, fibre->GetPortIdx());
            fiber.bConnected = linked(*fibre);
            fiber.primaryMask = kNoPort;
            for (const COutputPortSimulator* net : fibre->getOutputPortSimulators()) {
                if (net != nullptr) {
                    fiber.vecNetPorts.push_back(portKey(*board, TransPortIdx(net->GetPortIdx())));
                }
            }
            fiber.bHasFixedBackup = false;
            fiber.fixedBackup.mask = kNoPort;
            list.push_back(fiber);
        }
    }
    return list;
}

std::vector<std::string> historyLines()
{
    // Formatted, not concatenated: GCC 12 misreads the inlined concatenation
    // of a string temporary as a copy out of its bounds (-Warray-bounds).
    const std::string registered = fmt::format("[Info] Registered service: {}\n", kServiceAddress);
    std::vector<std::string> lines = {
        fmt::format("[2023-01-01 09:01:00] {}", registered),
        "[2023-01-01 09:01:01] [Info] Signal connection detected: HDMI\n",
        "[2023-01-01 09:01:02] [Info] Signal connection detected: DP\n",
    };
    for (const char* stamp : {"[2023-02-01 09:02:00] ", "[2023-03-01 09:03:00] ", "[2023-04-01 09:04:00] ",
                              "[2023-05-01 09:05:00] ", "[2023-06-01 09:06:00] "}) {
        lines.push_back(fmt::format("{}{}", stamp, registered));
    }
    return lines;
}

}  // namespace

void CMiravoHelper::CheckSimulatorFolder()
{
    std::lock_guard<std::mutex> lock(m_defaultInfoMutex);
    if (!CZipImplement::FolderExist(GetSimulatorPath()) || !IsInit()) {
        spdlog::info("{}/{} installing the simulator default data", m_className, "CheckSimulatorFolder");
        SetDefaultInfo();
    }
}

void CMiravoHelper::SetDefaultInfo()
{
    CWallSetUp setUp(*this);
    m_bInit = true;
    CDeviceBase* device = m_pDeviceBase;
    device->SetProcessorMACAddr("00-00-00-00-00-00");
    // What the boards reported stays; the table stands in only for none.
    std::vector<SFirmwareInfo> reportedFirmware;
    device->GetFirmwareInfos(reportedFirmware);
    if (reportedFirmware.empty()) {
        device->SetFirmwareInfos({firmware(0, 240, 2, 9527), firmware(1, 241, 1, 0)});
    }
    device->SetPreEchoViewAddress("rtsp://" + CConfigure::getPreviewHost() + ":8000/preview/data");
    device->SetProcessorName("Simulator");
    std::vector<SDeviceTemperature> reportedTemperatures;
    device->GetTemperatureInfo(reportedTemperatures);
    if (reportedTemperatures.empty()) {
        device->SetTemperatureInfo(
            std::vector<SDeviceTemperature>{temperature(0, 240, 2, 50.0), temperature(1, 241, 1, 52.0)});
    }
    const SProjectBasicInfo project = defaultProject();
    device->SetProjectBasicInfos({{project.project_id, project}});
    device->SetCurrentProjectID(project.project_id);
    device->SetNetworkControl(SNetworkControl{false, 0x7F000001u, 0xFFFFFF00u, 0x7F000001u, 0});
    device->SetCabinetBackLed(true);
    device->SetOnlyRearIndicator(true);
    device->SetLogInfo(SLogSetInfo{0, 100});
    device->SetSupportInfos(capabilities());
    std::vector<SInputSignal> signals = inputSignals();
    device->SetInputSignalInfos(signals);
    const std::vector<SOutputPort> ports = outputPorts(GetTrans2Miravo());
    device->SetOutputPortInfos(ports);
    if (CTrans2Miravo* trans = GetTrans2Miravo()) {
        // The speeds the output boards report.
        trans->SetNetworkPortSpeed();
    }
    device->SetFiberInfos(fibers());
    // The receiving cards are those the wall's cabinets carry: taken in
    // at the end, once the current project's layout is in.
    std::vector<SReceiverStatus> noCards;
    device->SetReceiverInfos(noCards);

    const std::string runDir = m_auxiliary->GetCurrentRunDirPath();
    const std::string processorId = GetPrcUUID();
    std::string projectPath = m_auxiliary->GetProjectDirPath(processorId, GetCurrentProjectID(), false);
    CZipImplement::CreatedFolder(projectPath, true);
    CZipImplement::DCopyFile(runDir + kDefaultProjectFile, projectPath);
    m_bProjectLoaded = device->LoadProjectFromFile(projectPath, SProjectContainInfo(), true);

    std::string packPath = m_auxiliary->GetParamPacksPath(processorId, kDefaultPackId);
    const std::string subPath = m_auxiliary->GetParamPacksSubPath(processorId, kDefaultPackId);
    CZipImplement::CreatedFolder(packPath, true);
    CZipImplement::DCopyFile(runDir + kDefaultPackFile, packPath);
    m_auxiliary->CreateSubData(packPath, subPath);
    device->LoadCabinetPackBasicInfos(packPath.substr(0, packPath.rfind('/')));

    device->SetInitPrcLogs(historyLines());
    installStartProject();
    // The current wall's cards were cabled before power-on: the chains are
    // set and their cards taken in without a notification.
    setUp.Cable();
}
