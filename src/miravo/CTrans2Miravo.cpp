/*
 * Copies the state of the hardware model into the application's device model, converting codes,
 * units and port numbers on the way. InitParamToMiravo makes the full copy: project, input
 * signals, output ports and gamut first, then the running values through SetRealParamInfo. The
 * later methods refresh single settings from the output group or the input ports after a change.
 * Where a push is possible, the frame goes to the host through the request dispatcher's helper.
 * Most methods write to m_pDeviceBase, but temperatures and the colour adjustment of a single
 * signal go to the dispatcher's device.
 */
#include "miravo/CTrans2Miravo.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"
#include "core/PublicFunction.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"
#include "miravo/CMiravoTransShared.h"
#include "core/LittleEndian.h"

namespace {
using littleendian::le16;
using transshared::basicData;
using transshared::groupInUse;
// Processor model value of this build.
constexpr PROCESSOR::ProcType kProcessorType = PROCESSOR::ProcType_Kestin;
// Added to the output frame rate before the device stores it.
constexpr float kVsyncFrameRateOffset = 0.000009f;
// Output board whose fibres and net ports have fixed backups (+4 and +40).
constexpr uint8_t kBackupFibreBoard = 135;
constexpr uint8_t kFibreBackupOffset = 4;
constexpr uint8_t kNetportBackupOffset = 40;
constexpr uint8_t kSt2110Board = 45;

// Four address bytes, first octet first, as a host-order value.
uint32_t hostOrder(const uint8_t (&bytes)[4])
{
    // Bytes 1, 2, 3, 4 give 0x01020304. Each byte is widened before the shift, because a first
    // octet of 128 or more shifted by 24 would not fit in a signed int.
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

// Shared by the three genlock setters, so they all derive the status in the same way.
SReferenceInStatus referenceIn(const tagSVsyncInfo& vsync)
{
    SReferenceInStatus status;
    status.bConnected = vsync.genlock.present != 0;
    status.dFrameRate = static_cast<double>(vsync.genlock.frameRate);
    return status;
}

SSignalMask signalMask(const CInputBoardSimulator& board, const CInputPortSimulator& port)
{
    return signalMaskOf(board, port);
}

// port_index is always 0, so ports of one board differ only in global_port_index. Callers pass the
// flat number from TransPortIdx for net ports and the plain port index for fibres; a lookup by
// mask works only if they keep to this.
SOutputMask outputMask(const CBaseBoard& board, int32_t globalIndex)
{
    SOutputMask mask;
    mask.slot_number = board.GetSlot();
    mask.board_type = board.GetBoardType();
    mask.port_index = 0;
    mask.global_port_index = globalIndex;
    return mask;
}

bool portConnected(const COutputPortSimulator& port)
{
    return (port.GetPortInfo().connected & 0x01) != 0;
}

std::vector<std::shared_ptr<CInputBoardSimulator>> presentInputBoards()
{
    return CDeviceSimulator::getInstance()->getInputBoardSimulators(1);
}

std::vector<std::shared_ptr<COutputBoardSimulator>> presentOutputBoards()
{
    return CDeviceSimulator::getInstance()->getOutputBoardSimulators(1);
}

// Runs fn(board, port) for every port of every present input board.
template <typename Fn>
void forEachInputPort(Fn fn)
{
    // The vector lives for the whole loop and its shared pointers hold the boards meanwhile. fn
    // gets plain references, so it must not keep them after it returns.
    for (const auto& board : presentInputBoards()) {
        if (board == nullptr) {
            continue;
        }
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port != nullptr) {
                fn(*board, *port);
            }
        }
    }
}

// Runs fn(board, port) for every net port of every present output board.
template <typename Fn>
void forEachNetport(Fn fn)
{
    for (const auto& board : presentOutputBoards()) {
        if (board == nullptr) {
            continue;
        }
        for (COutputPortSimulator* port : board->getNetportSimulators()) {
            if (port != nullptr) {
                fn(*board, *port);
            }
        }
    }
}

// The flat numbers of the net ports behind a fibre port.
std::vector<SOutputMask> fibreNetports(const COutputBoardSimulator& board, const COutputPortSimulator& fibre)
{
    std::vector<SOutputMask> masks;
    for (COutputPortSimulator* net : fibre.getOutputPortSimulators()) {
        if (net != nullptr) {
            masks.push_back(outputMask(board, TransPortIdx(net->GetPortIdx())));
        }
    }
    return masks;
}

// The chip type a firmware or temperature record names, as the application knows it.
int applicationChipType(const CBaseBoard& board, uint8_t chipType, uint8_t chipIdx)
{
    // A board that is not a sub-board gives a null cast, and type 0 is translated instead.
    const auto* sub = dynamic_cast<const CSubBoardSimulator*>(&board);
    tagEBoardActualChipType actual =
        sub != nullptr ? sub->getActualChipType(tagEBoardChipType{chipType}, chipIdx) : tagEBoardActualChipType{0};
    return CTrans2Miravo::TransFirmwareType(actual);
}

CMiravoHelper* requestHelper()
{
    // May return null when there is no helper, so callers test the result before use.
    return CMiravoBase::getInstance()->getHelper();
}

// The device model of the request dispatcher.
CDeviceBase* dispatcherDevice()
{
    CMiravoHelper* helper = requestHelper();
    return helper != nullptr ? helper->getDeviceBase() : nullptr;
}

void pushToHost(const SPushToHostFrame& frame)
{
    // Without a helper the frame is dropped silently; values already stored in the device model
    // stay there.
    if (CMiravoHelper* helper = requestHelper()) {
        helper->pushToHost(frame);
    }
}
}  // namespace

// A null device is accepted: the methods that use the pointer test it first.
CTrans2Miravo::CTrans2Miravo(CDeviceBase* device) : m_pDeviceBase(device) {}

// ---- Initial copy ----

void CTrans2Miravo::InitParamToMiravo()
{
    // The signal and port records go in first. SetRealParamInfo then supplies connection, status
    // and speed, addressed by masks built with the same helpers.
    SetCurrentProjectID();
    SetInputSignalInfos();
    SetOutputPortInfos();
    LoadCabinetGamutFromFile();
    SetRealParamInfo();
}

void CTrans2Miravo::SetCurrentProjectID()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    m_pDeviceBase->SetCurrentProjectID(basicData()->GetCurrentProjectUUID());
}

void CTrans2Miravo::SetInputSignalInfos()
{
    std::vector<std::shared_ptr<CInputBoardSimulator>> boards = presentInputBoards();
    spdlog::info("SetInputSignalInfos lst size = {}", boards.size());
    if (requestHelper() == nullptr) {
        spdlog::error("MiravoHelp is nullptr {} {}", __FILE__, __LINE__);
        return;
    }
    std::vector<SInputSignal> signals;
    for (const auto& board : boards) {
        if (board == nullptr) {
            continue;
        }
        const auto* st2110 = dynamic_cast<const CInputBoardST2110Simulator*>(board.get());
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
            // A starting value only. SetSignalConnected, later in the initial copy, takes the real
            // state from the port's video source.
            signal.bConnected = true;
            if (st2110 != nullptr) {
                st2110->UpdateSt2110Info2Miravo(signal);
            }
            signals.push_back(signal);
        }
    }
    // Runs on the complete list and before the hand-over, so the device model receives the
    // filtered signals.
    CInputBoardST2110Simulator::FilterST2110HDMInfo(signals);
    if (m_pDeviceBase != nullptr) {
        m_pDeviceBase->SetInputSignalInfos(signals);
    }
}

// Works in two passes, fibres and then net ports. On a board with fixed backups, a backup gets no
// record of its own but is attached to its main port.
void CTrans2Miravo::SetOutputPortInfos()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    const std::vector<std::shared_ptr<COutputBoardSimulator>> boards = presentOutputBoards();

    std::vector<SOutputFiber> fibers;
    for (const auto& board : boards) {
        // Boards without a next-level port have no fibre records; their net ports still appear in
        // the second pass.
        if (board == nullptr || !board->isWithNextLevelPort()) {
            continue;
        }
        const bool withBackups = board->GetBoardType() == kBackupFibreBoard;
        for (COutputPortSimulator* fibre : board->getOutputPortSimulators()) {
            if (fibre == nullptr || (withBackups && fibre->GetBackup() != 0)) {
                continue;
            }
            SOutputFiber record;
            record.mask = outputMask(*board, fibre->GetPortIdx());
            record.vecNetPorts = fibreNetports(*board, *fibre);
            if (withBackups) {
                // The backup sits a fixed distance above its main fibre: main fibre 1 has backup
                // 5. If the board has no such port, the record is still added, without a backup.
                const auto backupIdx = static_cast<uint8_t>(fibre->GetPortIdx() + kFibreBackupOffset);
                if (COutputPortSimulator* backup = board->getOutputPortSimulator(backupIdx)) {
                    record.bHasFixedBackup = true;
                    record.fixedBackup.mask = outputMask(*board, backupIdx);
                    record.fixedBackup.vecNetPorts = fibreNetports(*board, *backup);
                }
            }
            fibers.push_back(record);
        }
    }
    m_pDeviceBase->SetFiberInfos(fibers);

    std::vector<SOutputPort> ports;
    for (const auto& board : boards) {
        if (board == nullptr) {
            continue;
        }
        const bool withBackups = board->GetBoardType() == kBackupFibreBoard;
        for (COutputPortSimulator* net : board->getNetportSimulators()) {
            // The backup mark counts only on boards of the fixed-backup type. On other boards a
            // port with the mark is listed like any other.
            if (net == nullptr || (withBackups && net->GetBackup() != 0)) {
                continue;
            }
            // The device's own port number. The application's flat number comes from TransPortIdx,
            // and the two must not be mixed.
            const uint16_t d = net->GetPortIdx();
            SOutputPort record;
            record.mask = outputMask(*board, TransPortIdx(d));
            record.ePortType = TransOutPortType(net->GetPortType());
            // A starting value until SetNetworkPortSpeed supplies the speed from the device's
            // code.
            record.dSpeed = 1.0;
            record.color = SColor{193, 203, 206, 255};
            record.fixedBackup.dSpeed = 1.0;
            spdlog::info("SetOutputPortInfos main port: soft portIdx = {}, device portIdx = {}",
                         record.mask.global_port_index, d);
            if (withBackups) {
                // The offset is added to the device number, before the translation: device port 3
                // has its backup at 43, and the flat number is then TransPortIdx(43). Adding 40 to
                // the flat number instead would rely on the two numberings running in step.
                const auto backupId = static_cast<uint16_t>(d + kNetportBackupOffset);
                if (std::shared_ptr<COutputPortSimulator> backup =
                        model->getOutputPortSimulator(static_cast<uint8_t>(backupId & 0xFF), 1)) {
                    const uint16_t flat = TransPortIdx(backupId);
                    record.bHasFixedBackup = true;
                    record.fixedBackup.mask = outputMask(*board, flat);
                    record.fixedBackup.ePortType = TransOutPortType(backup->GetPortType());
                    spdlog::info("SetOutputPortInfos backup port: soft portIdx = {}, device portIdx = {}", flat,
                                 backupId);
                }
            }
            ports.push_back(record);
        }
    }
    m_pDeviceBase->SetOutputPortInfos(ports);
}

void CTrans2Miravo::LoadCabinetGamutFromFile()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CConfigure configure;
    m_pDeviceBase->ReadCustomColorGamutXml(configure.GetCabinetGamutFilePath());
}

// ---- Copy at every request ----

void CTrans2Miravo::SetRealParamInfo()
{
    SetProcessorType();
    SetProcessorMACAddr();
    SetFirmwareInfos();
    SetPreEchoViewAddress();
    SetProcessorHardwareWorkTime();
    // Replaces the stored list and pushes nothing. SetCurGenlockinfo below also gets false, so
    // this copy sends no frames to the host.
    SetTemperatureInfo(false, true);
    SetNetworkControl();
    SetGenlockInfo();
    SetProcessorVsyncFrameRate();
    SetCurGenlockinfo(false);
    SetSignalConnected();
    SetSignalStatus();
    SetOutputPortConnected();
    SetNetworkPortSpeed();
    SetSupportFlags();
    SetPrcName();
    SetSerdesInfo();
    SetCabinetRealMaxBriList();
    SetEDIDSupport();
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
    // Zeroed first, so a lookup that fills in nothing yields an address of zero bytes and not
    // indeterminate ones.
    tagSNetworkState state{};
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());
    m_pDeviceBase->SetProcessorMACAddr(TransMACAddr(state.mac, sizeof(state.mac)));
}

void CTrans2Miravo::SetFirmwareInfos()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    std::vector<SFirmwareInfo> infos;
    for (const auto& board : CDeviceSimulator::getInstance()->getSubBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        // The cast is tried for board type 45 only; for other boards the pointer stays null and
        // the ST 2110 block below is skipped.
        const auto* st2110 = board->GetBoardType() == kSt2110Board
                                 ? dynamic_cast<const CInputBoardST2110Simulator*>(board.get())
                                 : nullptr;
        const uint8_t count = board->GetChipVersionCnt();
        for (uint8_t i = 0; i < count; ++i) {
            const tagSEachFpgaVersion* record = board->GetChipVersionInfo(i);
            if (record == nullptr) {
                continue;
            }
            SFirmwareInfo info;
            info.slot_number = board->GetSlot();
            info.board_type = board->GetBoardType();
            info.board_index = 0;
            info.chip_index = record->chipIdx;
            info.chip_type = applicationChipType(*board, record->chipType, record->chipIdx);
            info.main_version = record->mianVer;
            info.sub_version = record->subVer;
            info.svn_version = record->svn;
            // Only 1 and 2 are translated. Any other value leaves both version fields at the
            // record's defaults.
            if (record->pcbVersion == 1) {
                info.pcb_version = "1.0";
                info.chip_version = TransPcbVersion(1);
            } else if (record->pcbVersion == 2) {
                info.pcb_version = "2.0";
                info.chip_version = TransPcbVersion(2);
            }
            // Must stay after the general assignments, because it replaces the PCB and chip
            // versions set from the record. The chip version is that of PCB version 2 here,
            // whatever the record says.
            if (st2110 != nullptr) {
                info.pcb_version = st2110->GetSubPcbVersionStr();
                info.chip_version = TransPcbVersion(2);
                info.software_version = st2110->GetSubSwMatroxVersionStr();
                info.fpga_version = st2110->GetSubFpgaVersionStr();
            }
            infos.push_back(info);
        }
    }
    m_pDeviceBase->SetFirmwareInfos(infos);
}

void CTrans2Miravo::SetPreEchoViewAddress()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    m_pDeviceBase->SetPreEchoViewAddress("rtsp://" + CConfigure::getPreviewHost() + ":8000/preview/data");
}

void CTrans2Miravo::SetProcessorHardwareWorkTime()
{
    // Without an installed route there is no time stamp, and the stored work time stays as it is.
    IFrameRoute* route = frameroute::installed();
    if (route == nullptr) {
        return;
    }
    SetProcessorHardwareWorkTime(route->getTimeStamp());
}

// Reads the stored hardware record, changes the work time and writes the record back, so its other
// fields survive.
void CTrans2Miravo::SetProcessorHardwareWorkTime(uint64_t timeStampUs)
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    // The whole 64-bit count: a 32-bit one would wrap every 71.6 minutes.
    SHardwareInfo info = m_pDeviceBase->GetProcessorHardware();
    // Microseconds become whole seconds with the rest cut off: 90500000 gives 90. The divisions
    // run in 64 bits and only the result is narrowed.
    info.uiWorkTime = static_cast<uint32_t>(timeStampUs / 1000 / 1000);
    m_pDeviceBase->SetProcessorHardware(info);
}

// Gathers the chip readings of all present sub-boards plus the ambient one, then stores them. With
// replace the whole list is swapped in first; in either case each entry is then set singly, and
// push sends those whose setter returned true.
void CTrans2Miravo::SetTemperatureInfo(const bool& push, const bool& replace)
{
    std::vector<SDeviceTemperature> list;
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& board : model->getSubBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const uint8_t count = board->GetChipTempCnt();
        for (uint8_t i = 0; i < count; ++i) {
            const tagSBoardTempChipInfo* record = board->GetChipTempInfo(i);
            if (record == nullptr) {
                continue;
            }
            SDeviceTemperature entry;
            entry.iSlotNum = board->GetSlot();
            entry.iBoardType = board->GetBoardType();
            entry.iSameBoardIndex = 0;
            entry.iChipIndex = record->chipIdx;
            entry.iChipType = applicationChipType(*board, record->chipType, record->chipIdx);
            entry.bValid = (record->flags & 0x01) != 0 ? 1 : 0;
            // The record holds hundredths without a sign, and bit 1 of the flags marks a negative
            // value: magnitude 2550 with flags 0x03 becomes -25.5 and valid.
            entry.dTemperature = record->magnitude / 100.0;
            if ((record->flags & 0x02) != 0) {
                entry.dTemperature = -entry.dTemperature;
            }
            list.push_back(entry);
        }
    }
    std::shared_ptr<const CBackBoardSimulator> back = model->getBackBoardSimulator(1);
    // Without a back board nothing is stored, and the sub-board readings gathered above are
    // dropped too.
    if (back == nullptr) {
        spdlog::error("getBackBoardSimulator failed: nullptr!");
        return;
    }
    const tagSTemperatureEnv ambient = back->GetTemperatureEnv();
    // The ambient reading comes last in the list. It belongs to no sub-board, so slot, board type
    // and chip index keep their defaults and only the chip type sets it apart.
    SDeviceTemperature env;
    env.iChipType = 4;
    env.bValid = ambient.valid != 0 ? 1 : 0;
    env.dTemperature = ambient.temperature / 100.0;
    list.push_back(env);

    // The dispatcher's device is used here, not m_pDeviceBase, so the method also works when this
    // object was made without a device.
    CDeviceBase* device = dispatcherDevice();
    if (device == nullptr) {
        return;
    }
    if (replace) {
        device->SetTemperatureInfo(list);
    }
    for (const SDeviceTemperature& entry : list) {
        // The setter must stand left of the &&: the value has to be stored even when push is
        // false.
        if (device->SetTemperatureInfo(entry) && push) {
            pushToHost(miravoToHost::getPrcSubBoardTemp(entry));
        }
    }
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
    // Despite its name, outputFrameInterval is used as a rate. The sum is made in float, where
    // values near 60 lie about 0.0000038 apart, so the small offset still takes effect.
    // genlockSourceOf uses the same field without the offset.
    float rate = basicData()->GetVsyncInfo().outputFrameInterval + kVsyncFrameRateOffset;
    m_pDeviceBase->SetProcessorVsyncFrameRate(static_cast<double>(rate));
}

namespace {
// Builds the application's genlock source from the record's current source. Both genlock setters
// use it, so the sources they store and push are formed alike.
SGenlockSource genlockSourceOf(const CTrans2Miravo& trans, const tagSVsyncInfo& vsync)
{
    const tagSVsyncInfoCurVsyncSource& current = vsync.curSource;
    SGenlockSource source;
    source.source = trans.TransGenlockSource(tagEVsync{current.mode});
    source.signal.slotNum = current.slot;
    source.signal.boardType = current.boardType;
    source.signal.sameBoardIndex = 0;
    source.signal.sourceIndex = current.portIdx;
    source.signal.eSignalType = CTrans2Miravo::TransSignalType(current.portType);
    source.frameRate = static_cast<double>(vsync.outputFrameInterval);
    return source;
}

// Identifiers must match exactly, while rates may differ by 1e-6, so 60 and 59.94 count as two
// sources. sameBoardIndex is left out because genlockSourceOf always sets it to 0.
bool sameGenlockSource(const SGenlockSource& a, const SGenlockSource& b)
{
    return a.source == b.source && a.signal.slotNum == b.signal.slotNum && a.signal.boardType == b.signal.boardType &&
           a.signal.sourceIndex == b.signal.sourceIndex && a.signal.eSignalType == b.signal.eSignalType &&
           std::abs(a.frameRate - b.frameRate) <= 1e-6;
}
}  // namespace

void CTrans2Miravo::SetCurGenlockinfo(const bool& push)
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    // One snapshot serves both the source and the reference status, so the two cannot come from
    // different moments.
    const tagSVsyncInfo vsync = basicData()->GetVsyncInfo();
    const SGenlockSource source = genlockSourceOf(*this, vsync);
    // Stored first and pushed second: the setter's result decides about the push, and with push
    // false the value is still stored.
    if (m_pDeviceBase->SetCurGenlockSource(source) && push) {
        pushToHost(miravoToHost::getPrcCurGenlockSource(source));
    }
    SReferenceInStatus status = referenceIn(vsync);
    if (m_pDeviceBase->SetReferenceInStatus(status) && push) {
        pushToHost(miravoToHost::getReferenceInChange(status));
    }
}

// Unlike SetCurGenlockinfo, this compares with the source of the previous call. The first call
// only remembers its source: with reports A, A, B, the first sets the baseline, the second does
// nothing with the source, and the third stores B and may push it.
void CTrans2Miravo::SetReportedGenlockInfo(bool push)
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    const tagSVsyncInfo vsync = basicData()->GetVsyncInfo();
    const SGenlockSource source = genlockSourceOf(*this, vsync);
    if (m_reportedGenlock && !sameGenlockSource(*m_reportedGenlock, source) &&
        m_pDeviceBase->SetCurGenlockSource(source) && push) {
        pushToHost(miravoToHost::getPrcCurGenlockSource(source));
    }
    // Remembered on each call, even when nothing was pushed, so the next comparison is with the
    // latest report. It must follow the comparison, which would otherwise find the source equal to
    // itself.
    m_reportedGenlock = source;
    SReferenceInStatus status = referenceIn(vsync);
    // The reference status has no baseline: it is stored from the first call on, and pushed when
    // its setter returns true.
    if (m_pDeviceBase->SetReferenceInStatus(status) && push) {
        pushToHost(miravoToHost::getReferenceInChange(status));
    }
}

void CTrans2Miravo::SetSignalConnected()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    forEachInputPort([this](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        // A port without a video source is passed over, so no connection state is written for it.
        if (port.getVideoSource() == nullptr) {
            return;
        }
        bool connected = (port.getVideoSource()->GetSignalInfo().signal & 0x01) != 0;
        m_pDeviceBase->SetSignalConnected(signalMask(board, port), connected);
    });
}

// Converts the signal and HDR records of one port into the application's status. A port without a
// video source yields a default status, not an error.
SCnntSignalStatus CTrans2Miravo::SignalStatusOf(const CInputBoardSimulator& board, const CInputPortSimulator& port)
{
    SCnntSignalStatus status;
    const CVideoSource* source = port.getVideoSource();
    if (source == nullptr) {
        return status;
    }
    const tagSVibEachSignalInfo s = source->GetSignalInfo();
    const tagSVibVideoHDRInfo h = source->GetHdrInfo();
    status.iInterfaceType = TransSDISignalSpeed(s.interfaceCode);
    status.iWidth = s.width;
    status.iHeight = s.height;
    status.dFrameRate = static_cast<double>(s.frameRate);
    // The format byte packs three values: bits 0-1 the bit width code, bits 2-3 the sampling code
    // and bit 4 the interlaced mark. 0x16 gives width code 2, sampling code 1 and interlaced.
    status.iColorDepth = TransSignalBitWidth(s.format & 0x03);
    status.iSampling = TransYCbCrSampling((s.format >> 2) & 0x03);
    status.bInterlaced = (s.format & 0x10) != 0;
    SHDRStatus& hdr = status.hdrStatus;
    hdr.eHDRFormat = TransSignalHDRFormat(h.hdrFlag, h.eotf);
    hdr.eHDRColorSpace = TransHDRColorSpace(h.colorSpace);
    // Primaries from byte 7 on: green, blue, red, white, x then y, in 0.00002.
    const uint8_t* p = h.primaries;
    constexpr double kChromaUnit = 0.00002;
    // Each coordinate is two bytes, low byte first: 0x13 0x3D is 0x3D13 = 15635, and 15635 *
    // 0.00002 = 0.3127.
    hdr.greenX = le16(p + 0) * kChromaUnit;
    hdr.greenY = le16(p + 2) * kChromaUnit;
    hdr.blueX = le16(p + 4) * kChromaUnit;
    hdr.blueY = le16(p + 6) * kChromaUnit;
    hdr.redX = le16(p + 8) * kChromaUnit;
    hdr.redY = le16(p + 10) * kChromaUnit;
    hdr.whiteX = le16(p + 12) * kChromaUnit;
    hdr.whiteY = le16(p + 14) * kChromaUnit;
    hdr.iMaxMasteringLuminance = h.maxMasteringLuminance;
    // The minimum is kept in steps of 0.0001, unlike the maximum, which is taken as it stands: 50
    // becomes 0.005.
    hdr.dMinMasteringLuminance = h.minMasteringLuminance * 0.0001;
    hdr.iMaxCLL = h.maxCLL;
    hdr.iMaxFALL = h.maxFALL;
    // Comes last so that what the ST 2110 board fills in is not overwritten by the general values
    // above.
    if (const auto* st2110 = dynamic_cast<const CInputBoardST2110Simulator*>(&board)) {
        st2110->UpdateSt2110Info2Miravo(status);
    }
    return status;
}

void CTrans2Miravo::SetSignalStatus()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    forEachInputPort([this](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        // SignalStatusOf would return a default status here; skipping the port avoids writing that
        // over the stored one.
        if (port.getVideoSource() == nullptr) {
            return;
        }
        SCnntSignalStatus status = SignalStatusOf(board, port);
        m_pDeviceBase->SetSignalStatus(signalMask(board, port), status);
    });
}

void CTrans2Miravo::SetOutputPortConnected()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    // Backup fibres and net ports are reported too, under their own masks, although
    // SetOutputPortInfos lists them only inside their main port's record.
    for (const auto& board : presentOutputBoards()) {
        if (board == nullptr || !board->isWithNextLevelPort()) {
            continue;
        }
        for (COutputPortSimulator* fibre : board->getOutputPortSimulators()) {
            if (fibre == nullptr) {
                continue;
            }
            // The plain index, as in the fibre masks of SetOutputPortInfos. The net ports further
            // down use the flat number; each must match the mask its record was made with.
            const int32_t index = fibre->GetPortIdx();
            const bool connected = portConnected(*fibre);
            spdlog::debug("SetFiberConnected begin {} {}", index, connected);
            m_pDeviceBase->SetFiberConnected(outputMask(*board, index), connected);
            spdlog::debug("SetFiberConnected finish {} {}", index, connected);
        }
    }
    forEachNetport([this](const COutputBoardSimulator& board, const COutputPortSimulator& net) {
        const int32_t index = TransPortIdx(net.GetPortIdx());
        const bool connected = portConnected(net);
        spdlog::debug("SetOutputPortConnected begin {} {}", index, connected);
        m_pDeviceBase->SetNetworkportConnected(outputMask(board, index), connected);
        spdlog::debug("SetOutputPortConnected finish {} {}", index, connected);
    });
}

void CTrans2Miravo::SetNetworkPortSpeed()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    forEachNetport([this](const COutputBoardSimulator& board, const COutputPortSimulator& net) {
        const int32_t index = TransPortIdx(net.GetPortIdx());
        const uint8_t code = net.GetPortInfo().speed;
        spdlog::debug("CTrans2Miravo::SetNetworkPortSpeed IN {} {}", index, code);
        // The speed code is translated together with the port type, so the same code may mean
        // different speeds on different ports.
        m_pDeviceBase->SetNetworkPortSpeed(outputMask(board, index), TransNetworkportSpeed(net.GetPortType(), code));
        spdlog::debug("CTrans2Miravo::SetNetworkPortSpeed OUT {} {}", index, code);
    });
}

void CTrans2Miravo::SetSupportFlags()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CBasicData* basic = basicData();
    m_pDeviceBase->SetSupportInfos(
        SupportInfoOf(basic->GetVpSupportFlag(), basic->getUDlSupporttFlag(), basic->getULbSupportFlag()));
}

// Unpacks the three capability sources into one record, from the arguments alone: single bits of
// vp and udl, and whole words of ulb, where a mark is set when its word is non-zero.
SProcessorSupportInfo CTrans2Miravo::SupportInfoOf(uint64_t vp, uint32_t udl, const tagSULbSupportFlag& ulb)
{
    // Bits count from 0 at the low end: a vp of 0x28 has bits 3 and 5 set, which turns on bHDR and
    // b10Bit.
    auto vpBit = [vp](int bit) { return ((vp >> bit) & 1U) != 0; };
    auto udlBit = [udl](int bit) { return ((udl >> bit) & 1U) != 0; };
    SProcessorSupportInfo info;
    info.iMaxSignalLayerCount = static_cast<int32_t>(ulb.words[0]);
    info.iMaxPresetCount = static_cast<int32_t>(ulb.words[1]);
    info.iMaxCanvasWidth = static_cast<int32_t>(ulb.words[3]);
    info.iMaxCanvasHeight = static_cast<int32_t>(ulb.words[4]);
    // The pixel count is word 2, ahead of width and height in words 3 and 4; the words do not
    // follow the order of these assignments.
    info.iMaxCanvasPixelCount = static_cast<int32_t>(ulb.words[2]);
    info.vecCanvasSupportList.clear();
    info.bHDR = vpBit(3);
    info.b10Bit = vpBit(5);
    info.b12Bit = ulb.words[6] != 0;
    info.bOSCM = ulb.words[7] != 0;
    info.bGenlock = vpBit(12);
    info.bColorMagic = ulb.words[9] != 0;
    info.bColorCurves = vpBit(20);
    info.b3DLUT = vpBit(22);
    info.bColorReplace = udlBit(4);
    info.bShutterSync = ulb.words[11] != 0;
    info.bLowLatency = ulb.words[10] != 0;
    info.bPreview = udlBit(5);
    info.bEcho = udlBit(6);
    info.bHistogram = udlBit(0);
    info.bVector = udlBit(1);
    info.bGrabImage = udlBit(2);
    info.bImportImage = udlBit(3);
    info.bVideoBackup = udlBit(7);
    info.bExtraDelay = udlBit(8);
    // Three bits from bit 9 up, so the count runs from 0 to 7. A udl of 0x700 has bit 8 set for
    // bExtraDelay and gives (0x700 >> 9) & 7 = 3.
    info.iMaxExtraDelayCount = static_cast<int32_t>((udl >> 9) & 0x07);
    info.bPhaseOffset = ulb.words[8] != 0;
    // Depends on no flag: gamma is reported as supported on each call.
    info.bGamma = true;
    info.bScaler = udlBit(15);
    info.bBlankNotLoad = udlBit(16);
    info.bOSD = udlBit(18);
    info.bFan = udlBit(19);
    info.b3D = udlBit(22);
    return info;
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

namespace {
// At most eight SerDes entries of a board's lane records, in lane order.
template <typename Board>
STranscFirmInfo transceiverOf(const Board& board, bool sender)
{
    constexpr size_t kMaxLanes = 8;
    STranscFirmInfo info;
    info.bSender = sender;
    info.iSlotNum = board.GetSlot();
    info.iBoardType = board.GetBoardType();
    const std::vector<tagSBoardErrorRateEachSerdesInfo> lanes = board.GetBoardErrorRateSerdesInfo();
    // Lanes after the eighth are left out, and a board with fewer gives a shorter list. The lane
    // number is the position in the board's records.
    for (size_t i = 0; i < lanes.size() && i < kMaxLanes; ++i) {
        const tagSBoardErrorRateEachSerdesInfo& lane = lanes[i];
        SSerDesInfo serdes;
        serdes.iLane = static_cast<int32_t>(i);
        serdes.bTxPll = (lane.bTx_pll & 0x01) != 0;
        serdes.ullSendPackets = lane.iIssuedPack;
        serdes.bLink = (lane.statue & 0x01) != 0;
        serdes.ullRecvPackets = lane.rxPackCnt;
        serdes.ullCheckErrorPackets = lane.checkAndErroPackCnt;
        serdes.ullFEErrorPackets = lane.FEErrorPackCnt;
        spdlog::debug("i = {},bTx_pll= {},iIssuedPack = {},statue= {},rxPackCnt = {},checkAndErroPackCnt = "
                      "{},FEErrorPackCnt= {}",
                      i, serdes.bTxPll, serdes.ullSendPackets, serdes.bLink, serdes.ullRecvPackets,
                      serdes.ullCheckErrorPackets, serdes.ullFEErrorPackets);
        info.vecSerDes.push_back(serdes);
    }
    return info;
}
}  // namespace

void CTrans2Miravo::SetSerdesInfo()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    std::vector<STranscFirmInfo> infos;
    for (const auto& board : presentInputBoards()) {
        if (board != nullptr) {
            // Input boards are marked as senders and output boards as receivers. A board without
            // lane records still gets an entry, with an empty lane list.
            infos.push_back(transceiverOf(*board, true));
        }
    }
    for (const auto& board : presentOutputBoards()) {
        if (board != nullptr) {
            infos.push_back(transceiverOf(*board, false));
        }
    }
    m_pDeviceBase->SetTransceiverInfo(infos);
}

void CTrans2Miravo::SetCabinetRealMaxBriList()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CDeviceSimulator::getInstance();
    std::map<uint32_t, int> bright;
    for (const auto& [cabinet, value] : CDeviceSimulator::m_helper.getRcvCardSimulator()->getCabinetScreenActMaxList()) {
        // One value is kept per cabinet; should the list name a cabinet twice, the later value
        // wins.
        bright[cabinet] = static_cast<int>(value);
    }
    m_pDeviceBase->SetCabinetRealMaxBright(bright);
}

void CTrans2Miravo::SetEDIDSupport()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    forEachInputPort([this](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        // Zero beforehand, so a port that fills in no size is reported with a support of 0 x 0 and
        // 0 pixels.
        uint32_t width = 0;
        uint32_t height = 0;
        port.GetInportMaxEDIDSize(width, height);
        SEDIDSupport support;
        support.iMaxWidth = static_cast<int32_t>(width);
        support.iMaxHeight = static_cast<int32_t>(height);
        // The pixel limit is simply the product of the two maxima: 4096 x 2160 gives 8847360.
        support.iMaxPixels = static_cast<int32_t>(width * height);
        m_pDeviceBase->SetEDIDSupport(signalMask(board, port), support);
    });
}

// The arguments are ignored: the state is read back from the output group in use, so the group
// must already hold the new setting. The freeze and blackout methods below work the same way.
bool CTrans2Miravo::SetPrcTestpattern(bool, int)
{
    std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr || m_pDeviceBase == nullptr) {
        return false;
    }
    const uint8_t mode = group->GetOGRealTimeParam().mode;
    // Mode 0 means off and leaves the stored pattern type alone. The type is translated and stored
    // only for a running pattern.
    if (mode == 0) {
        m_pDeviceBase->SetTestPatternOnOff(false);
    } else {
        m_pDeviceBase->SetTestPatternOnOff(true);
        m_pDeviceBase->SetTestPatternType(TransTestMode(mode));
    }
    return true;
}

bool CTrans2Miravo::SetPrcFreezeout(bool)
{
    std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr || m_pDeviceBase == nullptr) {
        return false;
    }
    m_pDeviceBase->SetFreezeOnOff(group->GetOGRealTimeParam().freeze != 0);
    return true;
}

bool CTrans2Miravo::SetPrcBlackout(bool)
{
    std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr || m_pDeviceBase == nullptr) {
        return false;
    }
    m_pDeviceBase->SetBlackoutOnOff(group->GetOGRealTimeParam().screenEnable != 0);
    return true;
}

bool CTrans2Miravo::SetGlobalBrightness()
{
    // Without a group in use or a device model the result is false and the stored brightness stays
    // as it was.
    std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr || m_pDeviceBase == nullptr) {
        return false;
    }
    m_pDeviceBase->SetBrightness(group->GetOGBrightNits());
    return true;
}

bool CTrans2Miravo::SetGlobalColorTemperature()
{
    std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr || m_pDeviceBase == nullptr) {
        return false;
    }
    m_pDeviceBase->SetColorTemperature(TransSetGlobalColorTemperature(group->GetOGColorTemperature()));
    return true;
}

bool CTrans2Miravo::SetVideoNetworkBitDepth(int)
{
    if (m_pDeviceBase != nullptr) {
        // The depth code is the second-lowest byte: 0x12030A shifted right by 8 is 0x1203, and the
        // cast keeps 0x03.
        const auto code = static_cast<uint8_t>(basicData()->GetVpMiscellaneous() >> 8);
        m_pDeviceBase->SetVideoNetworkBitDepth(static_cast<ENetworkBitDepth>(TransVideoNetworkBitDepth(code)));
    }
    return false;
}

// The arguments are ignored, and the EDID of each input port with a video source is copied anew.
// The result is true even without a device model.
bool CTrans2Miravo::SetSignalEDID(int, int, int, int, int, int, int)
{
    if (m_pDeviceBase == nullptr) {
        return true;
    }
    forEachInputPort([this](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        if (port.getVideoSource() == nullptr) {
            return;
        }
        const tagSVibVideoEDID record = port.getVideoSource()->getVideoEDID();
        SSignalEDID edid;
        edid.width = record.width;
        edid.height = record.height;
        // The record keeps hundredths of a hertz.
        edid.frameRate = TransFrameRate(static_cast<float>(record.rate));
        // This and the bit depth are constants for each port; the video source's record supplies
        // the size and rate only.
        edid.SelectIndex = 6;
        edid.bitDepth = 0;
        m_pDeviceBase->SetEDID(signalMask(board, port), edid);
    });
    return true;
}

bool CTrans2Miravo::SetSignalFormat(int, int, int, int, int, int, int)
{
    if (m_pDeviceBase == nullptr) {
        return true;
    }
    forEachInputPort([this](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        if (port.getVideoSource() == nullptr) {
            return;
        }
        const SSignalMask mask = signalMask(board, port);
        SColorFormat format;
        // The whole format record is written below, so the stored colour format is read first and
        // carried over. Only the quantisation range comes from the video source.
        format.eColorFormat = m_pDeviceBase->GetColorFormat(mask).eColorFormat;
        format.eQuanRange = TransQuanRange(port.getVideoSource()->getVideoGrayRangeExtend()) ? 1 : 0;
        m_pDeviceBase->SetColorFormat(mask, format);
    });
    return true;
}

// Refreshes all input ports and pushes nothing; the overload with a mask handles one port and
// informs the host.
bool CTrans2Miravo::SetSignalColorAdjust(int, int, int, int, int, int, int, int)
{
    if (m_pDeviceBase == nullptr) {
        return true;
    }
    forEachInputPort([this](const CInputBoardSimulator& board, const CInputPortSimulator& port) {
        if (port.getVideoSource() != nullptr) {
            m_pDeviceBase->SetColorAdjust(signalMask(board, port),
                                          TransSignalColorAdjust(port.getVideoSource()->getVideoColorAdjust()));
        }
    });
    return true;
}

// Copies the adjustment of one input port to the dispatcher's device and pushes it. When the mask
// or port does not resolve, the result is false and nothing is stored or sent.
bool CTrans2Miravo::SetSignalColorAdjust(const SSignalMask& mask)
{
    CDeviceBase* device = dispatcherDevice();
    // The mask's numbers are wider than the lookup's parameters, so they are checked before the
    // casts. Unchecked, a board type of 301 would be cut to 45 and could match a different board.
    if (device == nullptr || mask.slotNum < 0 || mask.slotNum > 0xFFFF || mask.boardType < 0 ||
        mask.boardType > 0xFF || mask.sourceIndex < 0 || mask.sourceIndex > 0xFF) {
        return false;
    }
    std::shared_ptr<CInputPortSimulator> port = CDeviceSimulator::getInstance()->getInputPortSimulator(
        static_cast<uint16_t>(mask.slotNum), static_cast<uint8_t>(mask.boardType),
        static_cast<uint8_t>(mask.sourceIndex), 1);
    if (port == nullptr || port->getVideoSource() == nullptr) {
        return false;
    }
    const SColorAdjust adjust = TransSignalColorAdjust(port->getVideoSource()->getVideoColorAdjust());
    device->SetColorAdjust(mask, adjust);
    // Sent on each successful call, whether or not the value changed, since the setter's result is
    // not consulted here.
    pushToHost(miravoToHost::getCurPrjSignalColorAdjust(mask, adjust));
    return true;
}
