// Receiving cards addressed by cabinet: beacon, test pattern, calibration,
// the parameter save, the on-screen display and the cable error counters.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/SaveRcvCardParamOp.h"
#include "miravo/TransPortPairs.h"
#include "miravo/miravoToHost.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::kAll;
using transshared::kConvert;

using namespace transpairs;

// The card command for one port and card on the named board.
using CardSend = void (*)(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card, int value);

// The device-wide index of the flat port's backup, when it has one that
// the commands are to be repeated on.
std::optional<int> backupIndex(CMiravoTrans& trans, CDeviceBase& device, uint16_t flat, const SNetPort& main)
{
    if (main.port->GetBackup() != 0) {
        return std::nullopt;
    }
    if (main.board->GetBoardType() == kFixedPairBoard) {
        return main.index + kFixedPairOffset;
    }
    if (markedBackup(device, flat)) {
        return std::nullopt;
    }
    uint16_t backup = 0;
    if (trans.GetBackupPort(flat, backup) == 0) {
        return std::nullopt;
    }
    return backup;
}

// Repeats a card command on the backup port, the card counted from the far
// end of the chain (all cards stay all cards). A card the main port does not
// count has no far-end twin: no mirror.
void mirror(CMiravoTrans& trans, CDeviceBase& device, uint16_t flat, const SNetPort& main, uint16_t card, int value,
            CardSend send)
{
    const std::optional<int> index = backupIndex(trans, device, flat, main);
    if (!index) {
        return;
    }
    const NetPort backup = presentPort(*index);
    if (backup == nullptr || backup->GetBackup() == main.port->GetBackup()) {
        return;
    }
    uint16_t twin = kAll;
    if (card != kAll) {
        const uint16_t count = main.port->GetAvailabRcvSize();
        if (card >= count) {
            return;
        }
        twin = static_cast<uint16_t>(count - 1 - card);
    }
    send(main.board->GetSlot(), main.board->GetBoardType(), backup->GetPortIdxToFPGA(), twin, value);
}

void beacon(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card, int on)
{
    CArmToRcvCardFrame::A2FSetRcvCardBeacon(slot, boardType, port, card, on);
}

void testMode(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card, int mode)
{
    CArmToRcvCardFrame::A2FSetRcvCardTestMode(slot, boardType, port, card, mode);
}

// The selected cards of one flat port, and how many card records the
// device model holds for it.
struct SSelection {
    std::set<int> cards;
    size_t records = 0;
};

}  // namespace

bool CMiravoTrans::SetBeaconEnable(const std::vector<std::string>& cabinetIds, bool on)
{
    if (cabinetIds.size() > kMaxBeaconIds) {
        return false;
    }
    if (m_pDeviceBase == nullptr) {
        return true;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const int value = on ? 1 : 0;
    std::unordered_map<uint16_t, SSelection> ports;
    for (const std::string& id : cabinetIds) {
        const SCabinetInfo cabinet = device.GetCabinetInfo(SUUID(id));
        const int card = device.GetRcvIndexByCabinet(cabinet.iPortIndex, cabinet.iStringIndex);
        // No place in a chain (an unknown cabinet among them): no card.
        if (card < 0) {
            continue;
        }
        const auto flat = static_cast<uint16_t>(cabinet.iPortIndex);
        auto [entry, fresh] = ports.try_emplace(flat);
        entry->second.cards.insert(card);
        if (fresh) {
            std::map<int, SReceiverStatus> records;
            device.GetPortReceiversInfo(device.GetOutputPortMask(flat), records);
            entry->second.records = records.size();
        }
    }

    // Every card of a port named: one command for the whole chain.
    for (auto it = ports.begin(); it != ports.end();) {
        const uint16_t flat = it->first;
        std::vector<SCabinetInfo> cabinets;
        device.GetCabinetInfoByPort(flat, cabinets);
        const std::optional<SNetPort> net = netPortOf(flat);
        if (cabinets.size() != it->second.records || it->second.cards.size() != it->second.records || !net) {
            ++it;
            continue;
        }
        spdlog::info("SetBeaconEnable A2FSetRcvCardBeacon portIdx = {}", net->index);
        beacon(net->board->GetSlot(), net->board->GetBoardType(), net->port->GetPortIdxToFPGA(), kAll, value);
        it = ports.erase(it);
        mirror(*this, device, flat, *net, kAll, value, beacon);
    }

    // The others card by card.
    for (const auto& [flat, selection] : ports) {
        std::vector<SCabinetInfo> cabinets;
        device.GetCabinetInfoByPort(flat, cabinets);
        const std::optional<SNetPort> net = netPortOf(flat);
        if (!net || cabinets.empty()) {
            continue;
        }
        for (int card : selection.cards) {
            for (const SCabinetInfo& cabinet : cabinets) {
                if (device.GetRcvIndexByCabinet(flat, cabinet.iStringIndex) != card) {
                    continue;
                }
                const auto index = static_cast<uint16_t>(card);
                spdlog::info("SetBeaconEnable A2FSetRcvCardBeacon portIdx = {},index = {}", net->index, index);
                beacon(net->board->GetSlot(), net->board->GetBoardType(), net->port->GetPortIdxToFPGA(), index,
                       value);
                mirror(*this, device, flat, *net, index, value, beacon);
                break;
            }
        }
    }
    return true;
}

bool CMiravoTrans::AbandonAllBeacon()
{
    CArmToRcvCardFrame::A2FSetRcvCardBeacon(kAll, 0, kAll, kAll, 0);
    return true;
}

bool CMiravoTrans::ResetCabinetRcv(const std::string&) { return true; }

bool CMiravoTrans::ReloadCabinet(const std::string&) { return true; }

bool CMiravoTrans::SetRcvTestPattern(const std::string& cabinetId, int pattern)
{
    SReceiverStatus record;
    if (m_pDeviceBase == nullptr || !m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), record)) {
        return false;
    }
    const SOutputMask& mask = record.mask;
    spdlog::debug("SetBeaconEnable slot={}, boardType={}, portIdx={}, rcvCardIndx={}", mask.slot_number,
                  mask.board_type, mask.global_port_index, record.rcv_index);
    const int mode = kConvert.TransRcvTestMode(pattern);
    if (mask.global_port_index == -1) {
        testMode(kAll, 0, kAll, kAll, mode);
        return true;
    }
    const auto flat = static_cast<uint16_t>(mask.global_port_index);
    const std::optional<uint8_t> index = deviceIndex(flat);
    const NetPort port = index ? presentPort(*index) : nullptr;
    if (port == nullptr) {
        return false;
    }
    const auto card = static_cast<uint16_t>(record.rcv_index);
    testMode(static_cast<uint16_t>(mask.slot_number), static_cast<uint8_t>(mask.board_type), port->GetPortIdxToFPGA(),
             card, mode);
    const auto board = model()->getOutputBoardSimulator(*index, 1);
    if (board != nullptr) {
        mirror(*this, *m_pDeviceBase, flat, SNetPort{port, board, *index}, card, mode, testMode);
    }
    return true;
}

bool CMiravoTrans::SetRcvCalibration(const std::string& cabinetId, int type)
{
    spdlog::info("SetRcvCalibration id = {},type = {}", cabinetId, type);
    SReceiverStatus record;
    if (m_pDeviceBase == nullptr || !m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), record)) {
        return false;
    }
    spdlog::info("rceiverStatus.sPortMask.globalPortIndex = {},rceiverStatus.index = {}",
                 record.mask.global_port_index, record.rcv_index);
    CArmToRcvCardFrame::setCaliSwitch(TransFlatPortIdx(static_cast<uint16_t>(record.mask.global_port_index)),
                                      static_cast<uint16_t>(record.rcv_index), static_cast<uint8_t>(type));
    return true;
}

bool CMiravoTrans::SaveRcvParam(const std::vector<std::string>& cabinetIds)
{
    SPrcProgressInfo start;
    start.iTaskType = CSaveRcvCardParamOp::kTaskType;
    m_progressSink(start);
    if (cabinetIds.empty()) {
        return false;
    }
    try {
        std::thread saver = m_threadStarter([ids = cabinetIds] { CSaveRcvCardParamOp::SaveRcvCardParamOp(ids); });
        if (saver.joinable()) {
            saver.detach();
        }
    } catch (const std::system_error& e) {
        spdlog::error("SaveRcvParam: the save thread did not start: {}", e.what());
        return false;
    }
    return true;
}

bool CMiravoTrans::SetOSDEnable(const std::string&, bool) { return true; }

bool CMiravoTrans::SetOSDShowType(const std::string&, int) { return true; }

bool CMiravoTrans::SetOSDBigFontEnable(const std::string&, bool) { return true; }

bool CMiravoTrans::SetOSDShowFrontPage(const std::string&, int) { return true; }

bool CMiravoTrans::ClearCableError(int port)
{
    if (port == -1) {
        CArmToRcvCardFrame::ClearNetWorkErrors(kAll, 0, kAll);
        return true;
    }
    // A device index past the 8-bit ones names no port (it is not cut down
    // onto one).
    const uint16_t index = TransFlatPortIdx(static_cast<uint16_t>(port & 0xFFFF));
    if (index > 0xFF) {
        return false;
    }
    const auto d = static_cast<uint8_t>(index);
    const auto board = model()->getOutputBoardSimulator(d, 1);
    const NetPort net = model()->getOutputPortSimulator(d, 1);
    if (board == nullptr || net == nullptr) {
        return false;
    }
    CArmToRcvCardFrame::ClearNetWorkErrors(board->GetSlot(), board->GetBoardType(),
                                           static_cast<uint16_t>(net->GetPortIdxToFPGA() & 0xFF));
    return true;
}
