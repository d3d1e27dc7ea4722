#include "miravo/CTrans2Miravo.h"

#include <cstdio>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/PublicFunction.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"

namespace {
// Processor model value of this build.
constexpr PROCESSOR::ProcType kProcessorType = PROCESSOR::ProcType_Kestin;

// Four address bytes, first octet first, as a host-order value.
uint32_t hostOrder(const uint8_t (&bytes)[4])
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

CBasicData* basicData()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

// Added to the output frame rate before the device stores it.
constexpr float kVsyncFrameRateOffset = 0.000009f;

// The current vsync source record: kind, u16 slot, board type, 0, port type,
// port index, f32 source frequency.
struct SCurVsyncSource {
    uint8_t kind = 0;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t portType = 0;
    uint8_t portIdx = 0;
};

SCurVsyncSource curVsyncSource(const tagSVsyncInfoCurVsyncSource& record)
{
    SCurVsyncSource source;
    source.kind = record.mode;
    source.slot = record.slot;
    source.boardType = record.boardType;
    source.portType = record.portType;
    source.portIdx = record.portIdx;
    return source;
}

SReferenceInStatus referenceIn(const tagSVsyncInfo& vsync)
{
    SReferenceInStatus status;
    status.bConnected = vsync.genlock.present != 0;
    status.dFrameRate = static_cast<double>(vsync.genlock.frameRate);
    return status;
}

SSignalMask signalMask(const CInputBoardSimulator& board, const CInputPortSimulator& port)
{
    SSignalMask mask;
    mask.slotNum = board.GetSlot();
    mask.boardType = board.GetBoardType();
    mask.sameBoardIndex = 0;
    mask.sourceIndex = port.GetPortIdx();
    mask.eSignalType = CTrans2Miravo::TransSignalType(port.GetPortType());
    return mask;
}

std::vector<CInputBoardSimulator*> presentInputBoards()
{
    return CDeviceSimulator::getInstance()->getInputBoardSimulators(1);
}
}  // namespace

CTrans2Miravo::CTrans2Miravo(CDeviceBase* device) : m_pDeviceBase(device) {}

void CTrans2Miravo::InitParamToMiravo()
{
    SetInputSignalInfos();
    LoadCabinetGamutFromFile();
    SetRealParamInfo();
}

void CTrans2Miravo::SetRealParamInfo()
{
    SetProcessorType();
    SetProcessorMACAddr();
    SetNetworkControl();
    SetGenlockInfo();
    SetProcessorVsyncFrameRate();
    SetCurGenlockinfo();
    SetSignalConnected();
    SetPrcName();
}

void CTrans2Miravo::SetInputSignalInfos()
{
    std::vector<CInputBoardSimulator*> boards = presentInputBoards();
    spdlog::info("SetInputSignalInfos lst size = {}", boards.size());
    if (CMiravoBase::getInstance()->getHelper() == nullptr) {
        spdlog::error("MiravoHelp is nullptr {} {}", __FILE__, __LINE__);
        return;
    }
    std::vector<SInputSignal> signals;
    for (CInputBoardSimulator* board : boards) {
        if (board == nullptr) {
            continue;
        }
        std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        spdlog::info("SetInputSignalInfos ips size = {}", ports.size());
        for (CInputPortSimulator* port : ports) {
            if (port == nullptr) {
                continue;
            }
            // The record's defaults are the values before the first report:
            // 1920 x 1080 at 60 Hz, neutral colour settings.
            SInputSignal signal;
            signal.mask = signalMask(*board, *port);
            signal.bConnected = true;
            signals.push_back(signal);
        }
    }
    if (m_pDeviceBase != nullptr) {
        m_pDeviceBase->SetInputSignalInfos(signals);
    }
}

void CTrans2Miravo::SetProcessorType()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    m_pDeviceBase->SetProcessorType(kProcessorType);
}

void CTrans2Miravo::SetProcessorMACAddr()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSNetworkState state{};
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());
    m_pDeviceBase->SetProcessorMACAddr(TransMACAddr(state.mac, sizeof(state.mac)));
}

void CTrans2Miravo::SetNetworkControl()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSNetworkSetting setting = basicData()->GetDeviceNetWork();
    SNetworkControl control;
    control.bDHCP = setting.dhcp != 0;
    control.uiIPAddress = hostOrder(setting.ip);
    control.uiSubnetMask = hostOrder(setting.mask);
    control.uiDefaultGateway = hostOrder(setting.gateway);
    control.uiTcpPort = setting.tcpPort;
    m_pDeviceBase->SetNetworkControl(control);
}

void CTrans2Miravo::SetGenlockInfo()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    SReferenceInStatus status = referenceIn(basicData()->GetVsyncInfo());
    m_pDeviceBase->SetReferenceInStatus(status);
}

void CTrans2Miravo::SetProcessorVsyncFrameRate()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    float rate = basicData()->GetVsyncInfo().outputFrameInterval + kVsyncFrameRateOffset;
    m_pDeviceBase->SetProcessorVsyncFrameRate(static_cast<double>(rate));
}

void CTrans2Miravo::SetCurGenlockinfo()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSVsyncInfo vsync = basicData()->GetVsyncInfo();
    SCurVsyncSource current = curVsyncSource(vsync.curSource);
    SGenlockSource source;
    source.source = current.kind <= 2 ? 2 - current.kind : 2;
    source.signal.slotNum = current.slot;
    source.signal.boardType = current.boardType;
    source.signal.sameBoardIndex = 0;
    source.signal.sourceIndex = current.portIdx;
    source.signal.eSignalType = TransSignalType(current.portType);
    source.frameRate = static_cast<double>(vsync.outputFrameInterval);
    m_pDeviceBase->SetCurGenlockSource(source);
    SReferenceInStatus status = referenceIn(vsync);
    m_pDeviceBase->SetReferenceInStatus(status);
}

void CTrans2Miravo::SetSignalConnected()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    for (CInputBoardSimulator* board : presentInputBoards()) {
        if (board == nullptr) {
            continue;
        }
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port == nullptr || port->getVideoSource() == nullptr) {
                continue;
            }
            bool connected = (port->getVideoSource()->GetSignalInfo().signal & 0x01) != 0;
            m_pDeviceBase->SetSignalConnected(signalMask(*board, *port), connected);
        }
    }
}

void CTrans2Miravo::SetPrcName()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    tagSDeviceName record = basicData()->GetDeviceName();
    std::string name;
    CPublicFunction::Bytes2String(record.name, sizeof(record.name), name);
    m_pDeviceBase->SetProcessorName(name);
}

void CTrans2Miravo::LoadCabinetGamutFromFile()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CConfigure configure;
    m_pDeviceBase->ReadCustomColorGamutXml(configure.GetCabinetGamutFilePath());
}

uint32_t CTrans2Miravo::TransSFPSelected(const uint8_t& selected)
{
    return selected <= 1 ? selected + 1U : 0U;
}

int CTrans2Miravo::TransRcvTestMode(const EFpgaRcvCardTestMode& mode)
{
    static constexpr int kTypes[] = {2, 3, 4, 5, 6, 9, 10, 11, 12, 22, 7, 8, 15, 16, 17, 18, 19, 20, 21, 13, 14};
    if (mode < 0 || mode >= static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]))) {
        return 0;
    }
    return kTypes[mode];
}

int CTrans2Miravo::TransSignalType(uint8_t portType)
{
    switch (portType) {
    case 17:
    case 32:
    case 35:
        return 1;
    case 33:
        return 2;
    case 36:
        return 3;
    default:
        return 0;
    }
}

std::string CTrans2Miravo::TransMACAddr(const uint8_t* bytes, uint8_t count) const
{
    std::string text;
    if (bytes == nullptr || count == 0) {
        return text;
    }
    char pair[3];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
        if (i <= 4) {
            text += '-';
        }
    }
    return text;
}
