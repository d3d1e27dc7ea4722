/*
 * Turns device state into FPGA command records and queues them as frames. A builder starts from
 * newCmd, fills payload bytes and returns the record; wrapRecord then adds the transport form, and
 * frameroute takes the result. The net-port builders work on the plain board list of
 * getOutputBoards, so they need no access to the hardware model themselves. The last method joins
 * layout and area frames between batch markers into one serial frame, after holding back
 * receiving-card detection. The device model, the output groups and the flag for another control
 * program are shared state read at build time.
 */
#include "frames/fpga/ArmToFpgaFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include <spdlog/spdlog.h>

#include "calc/SaturatedCast.h"
#include "core/CurrentInstance.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/FpgaLanOutputThread.h"
#include "frames/output/OutputManager.h"
#include "frames/output/OutputFrames.h"
#include "device/CurrentDevice.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSubBoardSimulator.h"
#include "frames/fpga/PayloadBytes.h"

// While set, sendNetportAreaAndLayoutOnceTime drops every batch except one that carries areas
// only.
std::atomic<bool> CArmToFpgaFrame::m_bOtherSoftWareConnect{false};

namespace {
// The receiving-card tunnel interrupts a running detection through this builder.
[[maybe_unused]] const bool kDetectInterruptInstalled =
    (CArmToRcvCardFrame::setDetectInterruptSender(&CArmToFpgaFrame::setDetectRcvInterrupt), true);
// The cards' parameter sets load the original parameters through this one.
[[maybe_unused]] const bool kOriginalParamLoaderInstalled =
    (CArmToRcvCardFrame::setOriginalParamLoader(&CArmToFpgaFrame::LoadRcvCardOriginalParam), true);
} // namespace

namespace {
constexpr size_t kRawContextSize = sizeof(taSRawContextMac::bytes);
using payloadbytes::bit;
using payloadbytes::putU16;

// Net-port bit of FPGA port index i: bit (i mod 8) of byte 29 + i / 8, indices 0 to 15.
void orNetportBit(tagSA2FCmdDeal& cmd, uint8_t fpgaIdx, uint8_t value)
{
    // Indices from 16 up are ignored, which keeps the write inside bytes 29 and 30. Index 10 with
    // value 1 sets 0x04 in byte 30. The value must be 0 or 1, because a larger one would spill
    // into the bits of neighbouring ports.
    if (fpgaIdx < 16) {
        cmd.payload[29 + fpgaIdx / 8] |= static_cast<uint8_t>(value << (fpgaIdx % 8));
    }
}

bool outputGroupInUse()
{
    const CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    // The range test has to come first, since the index may point past the end of the list; an
    // entry inside it may still be null.
    return helper.m_curOutputGroupIdx < helper.m_outputGroups.size() &&
           helper.m_outputGroups[helper.m_curOutputGroupIdx] != nullptr;
}
} // namespace

// The length counts the 16 header bytes, while bytes 14 and 15 hold only what follows them: 31
// gives 15. Callers must therefore pass at least 16. Slot and board type are stored twice, in the
// record for the wrapper and in the payload for the receiver.
tagSA2FCmdDeal CArmToFpgaFrame::newCmd(uint16_t slot, uint8_t boardType, uint8_t chipIdx, uint8_t code,
                                       uint16_t length)
{
    tagSA2FCmdDeal cmd;
    cmd.slot = slot;
    cmd.boardType = boardType;
    cmd.length = length;
    cmd.payload[0] = 1;
    putU16(&cmd.payload[1], slot);
    cmd.payload[6] = boardType;
    cmd.payload[8] = chipIdx;
    putU16(&cmd.payload[14], static_cast<uint16_t>(length - kHeaderSize));
    cmd.payload[16] = code;
    return cmd;
}

tagSA2FCmdDeal CArmToFpgaFrame::inputPortCmd(const CInputBoardSimulator& board, const CInputPortSimulator& port,
                                             uint8_t code, uint16_t length)
{
    tagSA2FCmdDeal cmd = newCmd(board.GetSlotToFPGA(), board.GetBoardType(), port.GetChipIdxToFPGA(), code, length);
    // newCmd leaves byte 7 at zero, so the chip type is added here, cut to its low byte.
    cmd.payload[7] = static_cast<uint8_t>(port.GetChipTypeToFpga() & 0xFF);
    return cmd;
}

namespace {
template <typename Record>
std::shared_ptr<_stFrameWrapper> wrapRecord(const Record& cmd, const std::string& debug)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    // Caps the copy at the payload array, so a record whose length is too large cannot read past
    // its end.
    const size_t length = std::min<size_t>(cmd.length, sizeof(cmd.payload));
    std::vector<uint8_t> bytes;
    if (cmd.transport == 1) {
        wrapper->channelType = FrameChannelType_ATF_SPI;
        bytes.assign(cmd.payload, cmd.payload + length);
    } else {
        wrapper->channelType = FrameChannelType_ATF_LAN;
        // On the LAN path the payload follows a raw Ethernet context and is padded with zeros to
        // at least the size of that context; SPI frames above carry the payload bytes alone.
        bytes.assign(kRawContextSize + std::max<size_t>(length, kRawContextSize), 0);
        taSRawContextMac mac;
        devicelinks::rawEthernetHeader(mac);
        std::memcpy(bytes.data(), mac.bytes, kRawContextSize);
        std::memcpy(bytes.data() + kRawContextSize, cmd.payload, length);
    }
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    wrapper->slot = cmd.slot;
    wrapper->boardType = cmd.boardType;
    wrapper->interval = cmd.interval;
    wrapper->priority = static_cast<int32_t>(cmd.priority);
    wrapper->controlType = cmd.controlType;
    wrapper->debug = debug;
    return wrapper;
}
} // namespace

std::shared_ptr<_stFrameWrapper> CArmToFpgaFrame::sendSFrameWrapper_ex(const tagSA2FCmdDeal& cmd,
                                                                      const std::string& debug)
{
    return wrapRecord(cmd, debug);
}

void CArmToFpgaFrame::sendSFrameWrapper(const tagSA2FCmdDeal& cmd, const std::string& debug)
{
    // The result of queuing is not passed on, so callers that must know about a refusal use
    // sendOutputFrame.
    frameroute::sendFrame(sendSFrameWrapper_ex(cmd, debug));
}

std::shared_ptr<_stFrameWrapper> CArmToFpgaFrame::sendSFrameWrapper_ex(const tagSA2FCmdDealLarge& cmd,
                                                                      const std::string& debug)
{
    return wrapRecord(cmd, debug);
}

void CArmToFpgaFrame::sendSFrameWrapper(const tagSA2FCmdDealLarge& cmd, const std::string& debug)
{
    frameroute::sendFrame(sendSFrameWrapper_ex(cmd, debug));
}

void CArmToFpgaFrame::sendAll(const std::vector<tagSA2FCmdDeal>& cmds, const std::string& debug)
{
    for (const tagSA2FCmdDeal& cmd : cmds) {
        sendSFrameWrapper(cmd, debug);
    }
}

bool CArmToFpgaFrame::sendOutputFrame(const std::shared_ptr<COutputSerialFrame>& frame)
{
    return frame && frameroute::sendFrame(std::shared_ptr<COutputBaseFrame>(frame));
}

bool CArmToFpgaFrame::sendOutputFrame(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
{
    return !wrappers.empty() && sendOutputFrame(std::make_shared<COutputSerialFrame>(wrappers));
}

void CArmToFpgaFrame::log(const std::string& /*text*/) {}

void CArmToFpgaFrame::enableSequentialSending(bool /*enable*/) {}

std::vector<SA2FOutputBoard> CArmToFpgaFrame::getOutputBoards()
{
    std::vector<SA2FOutputBoard> boards;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        SA2FOutputBoard entry;
        entry.slotToFpga = board->GetSlotToFPGA();
        entry.boardType = board->GetBoardType();
        // Every chip entry carries all of the board's net ports.
        std::vector<SA2FNetport> netports;
        for (const COutputPortSimulator* port : board->getNetportSimulators()) {
            SA2FNetport netport;
            // An empty port still gets an entry, so list positions match the board's port
            // numbering. netportBackupCmds relies on this, as it uses the position as the bit
            // number.
            netport.exists = port != nullptr;
            if (port != nullptr) {
                netport.fpgaIdx = port->GetPortIdxToFPGA();
                netport.prohibit = port->GetProhibit();
                netport.backup = port->GetBackup();
            }
            netports.push_back(netport);
        }
        for (const tagSBoardAndSlotChip& chip : board->getChips()) {
            entry.chips.push_back({chip.chipIdx, netports});
        }
        boards.push_back(std::move(entry));
    }
    return boards;
}

std::vector<SA2FOutputBoard> CArmToFpgaFrame::firstBoardOfEachType(const std::vector<SA2FOutputBoard>& boards)
{
    std::vector<SA2FOutputBoard> first;
    std::set<uint8_t> seen;
    for (const auto& board : boards) {
        // The insert succeeds only for a type not met before, so list order decides which board
        // stands for its type: types 5, 5, 7 keep the first and third board.
        if (seen.insert(board.boardType).second) {
            first.push_back(board);
        }
    }
    return first;
}

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::inputTypeChipCopies(const tagSA2FCmdDeal& cmd, uint8_t& lastChipType)
{
    std::vector<tagSA2FCmdDeal> copies;
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (uint8_t type : CDeviceSimulator::m_helper.getInputBoardTypes()) {
        auto board = std::dynamic_pointer_cast<CSubBoardSimulator>(model->getSubBoardSimulator(0xFFFF, type, 1));
        // A type without a matching board adds no copies. If no type yields one, lastChipType
        // keeps the caller's value.
        if (board == nullptr) {
            continue;
        }
        for (const tagSFpgaChipType& chip : board->getFpgaChips()) {
            tagSA2FCmdDeal copy = cmd;
            copy.slot = 0xFFFF;
            copy.boardType = type;
            // The payload repeats the address, so it must change together with the record's slot
            // and board type, or envelope and content would name different boards.
            putU16(&copy.payload[1], 0xFFFF);
            copy.payload[6] = type;
            copy.payload[7] = static_cast<uint8_t>(chip.fpgaChipType & 0xFF);
            copy.payload[8] = chip.chipIdx;
            lastChipType = copy.payload[7];
            copies.push_back(copy);
        }
    }
    return copies;
}

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::outputTypeChipCopies(const tagSA2FCmdDeal& cmd)
{
    std::vector<tagSA2FCmdDeal> copies;
    for (const auto& board : firstBoardOfEachType(getOutputBoards())) {
        for (const auto& chip : board.chips) {
            tagSA2FCmdDeal copy = cmd;
            copy.slot = 0xFFFF;
            copy.boardType = board.boardType;
            putU16(&copy.payload[1], 0xFFFF);
            copy.payload[6] = board.boardType;
            // Cleared because the source record may carry an input chip type here.
            copy.payload[7] = 0;
            copy.payload[8] = chip.chipIdx;
            copies.push_back(copy);
        }
    }
    return copies;
}

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::netportEnableCmds(const std::vector<SA2FOutputBoard>& boards,
                                                               uint8_t flag)
{
    // Serves only as a store for the bits. The frames below address a whole board type through
    // slot 0xFFFF, so the ports of all boards are merged into one mask first. Ports 0 and 9 with
    // flag 1 give 0x01 in byte 29 and 0x02 in byte 30; flag 0 leaves both zero.
    tagSA2FCmdDeal mask;
    for (const auto& board : boards) {
        for (const auto& chip : board.chips) {
            for (const auto& port : chip.netports) {
                if (port.exists) {
                    orNetportBit(mask, port.fpgaIdx, flag);
                }
            }
        }
    }
    std::vector<tagSA2FCmdDeal> cmds;
    for (const auto& board : firstBoardOfEachType(boards)) {
        for (const auto& chip : board.chips) {
            tagSA2FCmdDeal cmd = newCmd(0xFFFF, board.boardType, chip.chipIdx, 0x38, 31);
            cmd.payload[29] = mask.payload[29];
            cmd.payload[30] = mask.payload[30];
            cmds.push_back(cmd);
        }
    }
    return cmds;
}

void CArmToFpgaFrame::A2FDisableNetport(uint8_t flag)
{
    for (const auto& cmd : netportEnableCmds(getOutputBoards(), flag)) {
        sendSFrameWrapper(cmd, "A2FDisableNetport");
    }
}

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::prohibitNetportCmds(const std::vector<SA2FOutputBoard>& boards)
{
    std::vector<tagSA2FCmdDeal> cmds;
    for (const auto& board : boards) {
        // Cleared once per board: a later chip frame carries the bits of the earlier chips too.
        uint8_t mask[2] = {0, 0};
        for (const auto& chip : board.chips) {
            tagSA2FCmdDeal cmd = newCmd(board.slotToFpga, board.boardType, chip.chipIdx, 0x38, 31);
            cmd.payload[29] = mask[0];
            cmd.payload[30] = mask[1];
            for (const auto& port : chip.netports) {
                if (port.exists) {
                    orNetportBit(cmd, port.fpgaIdx, port.prohibit);
                }
            }
            // With boards from getOutputBoards each chip lists the same ports, so the carried bits
            // change nothing there; they matter for lists whose chips differ.
            mask[0] = cmd.payload[29];
            mask[1] = cmd.payload[30];
            cmds.push_back(cmd);
        }
    }
    return cmds;
}

void CArmToFpgaFrame::setProhibitProcNetport()
{
    for (const auto& cmd : prohibitNetportCmds(getOutputBoards())) {
        sendSFrameWrapper(cmd, "setProhibitProcNetport");
    }
}

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::netportBackupCmds(const std::vector<SA2FOutputBoard>& boards)
{
    std::vector<tagSA2FCmdDeal> cmds;
    for (const auto& board : boards) {
        for (const auto& chip : board.chips) {
            const size_t count = chip.netports.size();
            // One bit per port, rounded up to whole bytes: 10 ports take 2.
            const size_t mapBytes = (count + 7) / 8;
            // The count must fit its 16-bit field and the bitmap must fit behind byte 29. A chip
            // that fails is logged and skipped, while the remaining chips still get their frames.
            if (count > 0xFFFF || 30 + mapBytes > sizeof(tagSA2FCmdDeal::payload)) {
                spdlog::error("{}: {} net ports on slot {} do not fit one frame, dropped", "setNetportBackup", count,
                              board.slotToFpga);
                continue;
            }
            tagSA2FCmdDeal cmd =
                newCmd(board.slotToFpga, board.boardType, chip.chipIdx, 0x36, static_cast<uint16_t>(30 + mapBytes));
            cmd.payload[20] = 0x3C;
            cmd.payload[21] = 0x1E;
            cmd.payload[22] = 0x10;
            cmd.payload[23] = 0x04;
            // Counts empty entries too, because the bitmap is laid out by list position.
            putU16(&cmd.payload[28], static_cast<uint16_t>(count));
            for (size_t j = 0; j < count; ++j) {
                const auto& port = chip.netports[j];
                if (port.exists && port.backup != 0) {
                    // The bit follows the list position j, not fpgaIdx as in command 0x38. A
                    // backup port at position 9 sets 0x02 in byte 31.
                    cmd.payload[30 + j / 8] |= static_cast<uint8_t>(1U << (j % 8));
                }
            }
            cmds.push_back(cmd);
        }
    }
    return cmds;
}

void CArmToFpgaFrame::setNetportBackup()
{
    for (const auto& cmd : netportBackupCmds(getOutputBoards())) {
        sendSFrameWrapper(cmd, "setNetportBackup");
    }
}

tagSA2FCmdDeal CArmToFpgaFrame::screenCmd(uint8_t black)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, 0x81, 18);
    cmd.payload[17] = black;
    return cmd;
}

void CArmToFpgaFrame::A2FDisableScreen(uint8_t disable)
{
    if (!outputGroupInUse()) {
        return;
    }
    sendSFrameWrapper(screenCmd(disable), "A2FDisableScreen");
}

void CArmToFpgaFrame::A2FEnableScreen()
{
    spdlog::info("{}", "A2FEnableScreen");
    CDeviceBase* device = currentDevice();
    if (device == nullptr || device->GetCurrentProjectID() == GetNULL_UUID()) {
        spdlog::info("{} null", "A2FEnableScreen");
        return;
    }
    // Must precede the lookup below, which uses the current index without a check of its own.
    if (!outputGroupInUse()) {
        return;
    }
    const CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    // First byte of the real-time block: 1 while the screen output is black.
    const uint8_t black = helper.m_outputGroups[helper.m_curOutputGroupIdx]->GetOGRealTimeParam().screenEnable;
    spdlog::info("{} disable = {}", "A2FEnableScreen", black);
    // Sends the stored state rather than a fixed "on", so a group that is set to black stays
    // black.
    sendSFrameWrapper(screenCmd(black), "A2FEnableScreen");
}

uint32_t CArmToFpgaFrame::framePeriodsMs(float periods, float freq)
{
    // Written as a negated comparison so that a frequency that is not a number also returns 0,
    // just like one near zero.
    if (!(std::fabs(freq) > 1e-6f)) {
        return 0;
    }
    // One period in milliseconds times the count: 5 periods at 50 Hz are 5 x 20 = 100 ms.
    return SaturatedUnsigned<uint32_t>(periods * (1.0f / freq * 1000.0f));
}

std::shared_ptr<_stFrameWrapper> CArmToFpgaFrame::setBatchStart_ex(tagEBatchParamType type)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, 0x48, 24);
    cmd.payload[18] = type;
    return sendSFrameWrapper_ex(cmd, "setBatchStart_ex");
}

std::shared_ptr<_stFrameWrapper> CArmToFpgaFrame::setBatchEnd_ex(tagEBatchParamType type)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, 0x49, 24);
    cmd.payload[18] = type;
    const float freq = calCurSyncFreq();
    // The pause depends on the batch kind and follows the sync frequency; a kind not listed gets
    // no pause.
    const float periods = type == BatchParamType_LayerScale             ? 5.0f
                          : type == BatchParamType_NetportAreaAndLayout ? 3.0f
                                                                        : 0.0f;
    cmd.interval = framePeriodsMs(periods, freq);
    spdlog::info("setBatchEnd_ex cmdBuf.frameInterval = {}", cmd.interval);
    return sendSFrameWrapper_ex(cmd, "setBatchEnd_ex");
}

// Must run before the batch is queued, so that the interrupt for a running detection goes out
// ahead of it. Without a LAN output thread there is nothing to hold back.
void CArmToFpgaFrame::holdBackAutoDetection()
{
    COutputManager* manager = currentinstance::get<COutputManager>();
    auto* lan = manager != nullptr
                    ? dynamic_cast<CFpgaLanOutputThread*>(manager->getOutputThread(FrameChannelType_ATF_LAN))
                    : nullptr;
    if (lan == nullptr) {
        return;
    }
    CDetectRcvThread* detect = currentinstance::get<CDetectRcvThread>();
    // A missing detection object counts as not paused, so the mode below is still switched. A
    // paused detection leaves the mode as it is.
    const bool paused = detect != nullptr && detect->isPauseStatus();
    if (lan->getOthToRcvMode() == OTH_AUTODETECT_RCV && !paused) {
        lan->setOthToRcvMode(OTH_INCOMPATIBLE_AUTODETECT_RCV);
        if (detect != nullptr && detect->isDetecting()) {
            setDetectRcvInterrupt();
        }
    }
    // Detection waits until 6000 ms after the newest batch.
    lan->setDelayToAutoDetectTimer();
}

// Assembles start marker, layout, areas and end marker in that order, each part only when the mask
// asks for it. Returns null when there is nothing to send, when another control program blocks the
// batch, or when the output side refuses the frame.
std::shared_ptr<COutputSerialFrame> CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(
    uint64_t mask, uint16_t port, const std::vector<uint16_t>& ports, uint8_t frame)
{
    constexpr uint64_t kAreaGroup = bit(12) | bit(13) | bit(16) | bit(24) | bit(27) | bit(35) | bit(44) | bit(57);
    constexpr uint64_t kMarkerGroup = kAreaGroup | bit(29);
    const uint8_t vpMode = static_cast<uint8_t>(CDeviceSimulator::m_helper.getBasicData()->getVirtualPixel() & 0xFF);
    const bool virtualLayout = (mask & bit(24)) != 0 && vpMode != 0;

    // Content word: 0 layout only, 1 areas only, 2 both or neither.
    uint32_t content = 2;
    bool withLayout = false;
    std::vector<std::shared_ptr<COutputBaseFrame>> serial;
    // Bit 24 belongs to the area group and brings in the layout only while a virtual-pixel mode is
    // active; bits 29 and 57 request the layout in any mode.
    if ((mask & (bit(29) | bit(57))) != 0 || virtualLayout) {
        std::shared_ptr<COutputSerialFrame> layout;
        if (virtualLayout) {
            // Virtual pixels change every port's layout.
            layout = setLayoutConnection(0xFFFF, ports, 0, nullptr, 0, 1);
            // Also changes what the record at the end reports: all ports instead of the caller's
            // list.
            port = 0xFFFF;
        } else {
            layout = setLayoutConnection(port, ports, 0, nullptr, 0, 1);
        }
        if (layout) {
            serial.push_back(layout);
            content = 0;
            withLayout = true;
        }
    }
    if ((mask & kAreaGroup) != 0) {
        std::vector<std::shared_ptr<_stFrameWrapper>> areas = setOutputPortArea_ex();
        std::vector<std::shared_ptr<_stFrameWrapper>> freqMult = setFreqMultArea_ex(frame);
        // Multiplied-frame areas join the port areas in one parallel frame, which stays a single
        // step of the serial batch.
        areas.insert(areas.end(), freqMult.begin(), freqMult.end());
        if (!areas.empty()) {
            serial.push_back(std::make_shared<COutputParallelFrame>(areas));
            // With bits 29 and 12 set, a built layout first gives 0 and the areas then raise it to
            // 2; bit 12 alone gives 1.
            content = withLayout ? 2 : 1;
        }
    }
    if ((mask & kMarkerGroup) != 0) {
        // The start marker goes in front of parts already collected. The markers depend on the
        // mask alone, so they are added even if neither layout nor areas produced a frame.
        serial.insert(serial.begin(),
                      std::make_shared<COutputRawFrame>(setBatchStart_ex(BatchParamType_NetportAreaAndLayout)));
        serial.push_back(std::make_shared<COutputRawFrame>(setBatchEnd_ex(BatchParamType_NetportAreaAndLayout)));
    }
    // Tested on the content word, so a batch with markers only, which still has 2, is dropped like
    // one with a layout.
    if (content != 1 && m_bOtherSoftWareConnect.load()) {
        spdlog::info("sendNetportAreaAndLayoutOnceTime send failed,other software exist");
        return nullptr;
    }
    if (serial.empty()) {
        return nullptr;
    }
    // Called only once the batch is certain to be offered for sending, so a dropped or empty one
    // does not disturb detection.
    holdBackAutoDetection();
    auto out = std::make_shared<COutputSerialFrame>(std::move(serial));
    auto record = std::make_shared<CNetPortAreaAndLayoutCPFrame>();
    tagSNetportAreaAndLayoutParam param;
    param.word = content;
    param.ports = port == 0xFFFF ? std::vector<uint16_t>{0xFFFF} : ports;
    record->SetNetportAreaAndLayoutParam(param);
    // The record of content and ports is attached before queuing, so the output side never
    // receives the frame without it.
    out->setCpFrame(record);
    if (!sendOutputFrame(out)) {
        return nullptr;
    }
    return out;
}
