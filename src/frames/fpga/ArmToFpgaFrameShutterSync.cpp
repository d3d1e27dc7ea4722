// Receiving-card shutter sync: which boards need data, whether the settings
// changed, the per-board record, and command 0x4C in its four sub-commands.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"

using payloadbytes::putU16;
using payloadbytes::putU32;

SRcvGetShutterSyncData::SRcvGetShutterSyncData()
{
    blocks = new (std::nothrow) uint8_t*[kDefaultBlocks]();
    sizes = new (std::nothrow) uint32_t[kDefaultBlocks]();
    if (blocks == nullptr || sizes == nullptr) {
        release();
        return;
    }
    capacity = kDefaultBlocks;
    for (int i = 0; i < capacity; ++i) {
        blocks[i] = new (std::nothrow) uint8_t[kDefaultBlockSize]();
        if (blocks[i] == nullptr) {
            release();
            return;
        }
        sizes[i] = kDefaultBlockSize;
    }
    count = kDefaultBlocks;
}

SRcvGetShutterSyncData::~SRcvGetShutterSyncData() { release(); }

void SRcvGetShutterSyncData::release()
{
    if (blocks != nullptr) {
        for (int i = 0; i < capacity; ++i) {
            delete[] blocks[i];
        }
    }
    delete[] sizes;
    delete[] blocks;
    blocks = nullptr;
    sizes = nullptr;
    capacity = 0;
    count = 0;
}

namespace {
constexpr uint16_t kSubHeader = 42;
constexpr int kSchedulingPiece = 512;
constexpr int kLengthPiece = 128;
constexpr uint16_t kPieceFrameLength = 1070;

CDeviceBase* device() { return currentDevice(); }

bool portHasCabinets(CDeviceBase* dev, uint16_t portIdx)
{
    if (dev == nullptr) {
        return false;
    }
    std::vector<SCabinetInfo> cabinets;
    dev->GetCabinetInfoByPort(TransPortIdx(portIdx), cabinets);
    return !cabinets.empty();
}

// One board with the FPGA slot and chip records the 0x4C frames name.
struct SShutterBoard {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    std::vector<uint8_t> chips;
};

SShutterBoard shutterBoardOf(const COutputBoardSimulator& board)
{
    SShutterBoard out;
    out.slot = board.GetSlotToFPGA();
    out.boardType = board.GetBoardType();
    for (const tagSBoardAndSlotChip& chip : board.getChips()) {
        out.chips.push_back(chip.chipIdx);
    }
    return out;
}

// Every output board type (0xFFFF) or the board of that device port.
std::vector<SShutterBoard> targetBoards(uint16_t target, bool exTarget)
{
    std::vector<SShutterBoard> boards;
    if (exTarget && target != 0xFFFF) {
        auto board = CDeviceSimulator::getInstance()->getOutputBoardSimulator(static_cast<uint8_t>(target & 0xFF), 1);
        if (board != nullptr) {
            boards.push_back(shutterBoardOf(*board));
        }
        return boards;
    }
    for (const auto& board : CDeviceSimulator::m_helper.getOutputBoardTypesSimulators()) {
        if (board != nullptr) {
            SShutterBoard entry = shutterBoardOf(*board);
            entry.slot = 0xFFFF;
            boards.push_back(entry);
        }
    }
    return boards;
}

// The common part of a 0x4C frame; length is the whole payload.
tagSA2FCmdDeal shutterCmd(const SShutterBoard& board, uint8_t chip, uint16_t length, uint8_t sub)
{
    tagSA2FCmdDeal cmd;
    cmd.slot = board.slot;
    cmd.boardType = board.boardType;
    cmd.length = length;
    cmd.payload[0] = 1;
    putU16(&cmd.payload[1], board.slot);
    cmd.payload[6] = board.boardType;
    cmd.payload[8] = chip;
    putU16(&cmd.payload[14], static_cast<uint16_t>(length - CArmToFpgaFrame::kHeaderSize));
    cmd.payload[16] = A2FCmd_ShutterSync;
    cmd.payload[23] = sub;
    putU16(&cmd.payload[32], static_cast<uint16_t>(length - 34));
    return cmd;
}

// Offsets of every block: the sizes before it, each rounded up to 32 bytes.
std::vector<uint32_t> blockOffsets(const SRcvGetShutterSyncData& data)
{
    std::vector<uint32_t> offsets;
    uint32_t at = 0;
    for (int i = 0; i < data.count; ++i) {
        offsets.push_back(at);
        at += (data.sizes[i] + 31U) / 32U * 32U;
    }
    return offsets;
}

int blocksInUse(const SRcvGetShutterSyncData& data)
{
    if (data.blocks == nullptr || data.sizes == nullptr) {
        return 0;
    }
    return std::clamp(data.count, 0, data.capacity);
}

void logBlock(const uint8_t* block, uint32_t size)
{
    for (uint32_t line = 0; line * 16 < size; ++line) {
        std::string bytes;
        for (uint32_t i = line * 16; i < std::min(size, line * 16 + 16); ++i) {
            bytes += fmt::format(" {:02x}", block[i]);
        }
        spdlog::debug(" 0x{:02x}: {}", line, bytes);
    }
}

CArmToFpgaFrame::Wrappers enableFrames(uint16_t target, int enable, bool ex, const std::string& name)
{
    CArmToFpgaFrame::Wrappers out;
    for (const auto& board : targetBoards(target, ex)) {
        for (uint8_t chip : board.chips) {
            tagSA2FCmdDeal cmd = shutterCmd(board, chip, kSubHeader + 1, 0);
            putU16(&cmd.payload[24], 1);
            cmd.payload[42] = static_cast<uint8_t>(enable & 0xFF);
            out.push_back(CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, name));
        }
    }
    return out;
}

CArmToFpgaFrame::Wrappers paramFrames(uint16_t target, const SRcvGetShutterSyncData& data, bool ex,
                                      const std::string& name)
{
    CArmToFpgaFrame::Wrappers out;
    const int count = blocksInUse(data);
    const std::vector<uint32_t> offsets = blockOffsets(data);
    const std::vector<SShutterBoard> boards = targetBoards(target, ex);
    for (int i = 0; i < count; ++i) {
        const uint32_t size = data.sizes[i];
        if (data.blocks[i] == nullptr || size > sizeof(tagSA2FCmdDeal::payload) - kSubHeader) {
            spdlog::error("setShutterSyncParam block {} of {} bytes does not fit a frame, not sent", i, size);
            continue;
        }
        for (const auto& board : boards) {
            for (uint8_t chip : board.chips) {
                tagSA2FCmdDeal cmd = shutterCmd(board, chip, static_cast<uint16_t>(kSubHeader + size), 1);
                putU16(&cmd.payload[24], static_cast<uint16_t>(count));
                putU16(&cmd.payload[26], static_cast<uint16_t>(i));
                putU32(&cmd.payload[38], offsets[static_cast<size_t>(i)]);
                std::memcpy(&cmd.payload[42], data.blocks[i], size);
                out.push_back(CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, name));
                spdlog::info("setShutterSyncParam cmdBuf.length = {}", cmd.length);
                logBlock(data.blocks[i], size);
            }
        }
    }
    return out;
}

// Sub-command 2 data of one piece into a payload cleared once per call.
void fillScheduling(uint8_t* payload, int first, int n)
{
    putU16(&payload[42], static_cast<uint16_t>(n));
    putU16(&payload[44], static_cast<uint16_t>((n + 3) / 4));
    for (int k = 0; k < n; ++k) {
        putU16(&payload[46 + 2 * k], static_cast<uint16_t>((first + k) | 0x8000));
    }
}

void fillLengths(uint8_t* payload, const SRcvGetShutterSyncData& data, const std::vector<uint32_t>& offsets,
                 int count, int first, int n)
{
    putU16(&payload[42], static_cast<uint16_t>(count));
    putU16(&payload[44], static_cast<uint16_t>(n));
    for (int k = 0; k < n; ++k) {
        putU32(&payload[46 + 8 * k], offsets[static_cast<size_t>(first + k)]);
        putU16(&payload[50 + 8 * k], static_cast<uint16_t>(data.sizes[first + k] & 0xFFFF));
        putU16(&payload[52 + 8 * k], 0);
    }
}

// The offset of a piece's frames: 0 for the first, else the last block of the piece before.
uint32_t pieceOffset(const std::vector<uint32_t>& offsets, int piece, int pieceSize)
{
    return piece == 0 ? 0 : offsets[static_cast<size_t>(piece * pieceSize - 1)];
}

// Sub-commands 2 and 3 share the layout of their pieces.
template <typename Fill>
CArmToFpgaFrame::Wrappers pieceFrames(const std::vector<SShutterBoard>& boards, bool perChip, uint8_t sub,
                                      int pieceSize, int count, const std::vector<uint32_t>& offsets,
                                      const std::string& name, Fill fill)
{
    CArmToFpgaFrame::Wrappers out;
    const int pieces = (count + pieceSize - 1) / pieceSize;
    for (const auto& board : boards) {
        const std::vector<uint8_t> chips = perChip ? board.chips : std::vector<uint8_t>{0};
        // Cleared once per board; later pieces keep what the earlier left past n.
        tagSA2FCmdDeal cmd = shutterCmd(board, 0, kPieceFrameLength, sub);
        for (uint8_t chip : chips) {
            for (int p = 0; p < pieces; ++p) {
                const int first = p * pieceSize;
                const int n = std::min(pieceSize, count - first);
                cmd.payload[8] = chip;
                putU16(&cmd.payload[24], static_cast<uint16_t>(pieces));
                putU16(&cmd.payload[26], static_cast<uint16_t>(p));
                putU32(&cmd.payload[38], pieceOffset(offsets, p, pieceSize));
                fill(cmd.payload, first, n);
                out.push_back(CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, name));
            }
        }
    }
    return out;
}

CArmToFpgaFrame::Wrappers schedulingFrames(uint16_t target, const SRcvGetShutterSyncData& data, bool ex,
                                           const std::string& name)
{
    const int count = blocksInUse(data);
    std::vector<SShutterBoard> boards;
    if (ex) {
        boards = targetBoards(target, true);
    } else {
        // The plain form walks the board types alone, chip 0.
        for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
            SShutterBoard entry;
            entry.slot = 0xFFFF;
            entry.boardType = type;
            boards.push_back(entry);
        }
    }
    return pieceFrames(boards, ex, 2, kSchedulingPiece, count, blockOffsets(data), name,
                       [](uint8_t* payload, int first, int n) { fillScheduling(payload, first, n); });
}

CArmToFpgaFrame::Wrappers lengthFrames(uint16_t target, const SRcvGetShutterSyncData& data, bool ex,
                                       const std::string& name)
{
    const int count = blocksInUse(data);
    const std::vector<uint32_t> offsets = blockOffsets(data);
    return pieceFrames(targetBoards(target, ex), true, 3, kLengthPiece, count, offsets, name,
                       [&](uint8_t* payload, int first, int n) { fillLengths(payload, data, offsets, count, first, n); });
}

void sendEach(const CArmToFpgaFrame::Wrappers& wrappers)
{
    for (const auto& w : wrappers) {
        frameroute::sendFrame(w);
    }
}
} // namespace

void CArmToFpgaFrame::setShutterSyncEnable(int enable)
{
    sendEach(enableFrames(0xFFFF, enable, false, "setShutterSyncEnable"));
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setShutterSyncEnable_ex(uint16_t target, int enable)
{
    return enableFrames(target, enable, true, "setShutterSyncEnable_ex");
}

void CArmToFpgaFrame::setShutterSyncParam(SRcvGetShutterSyncData& data)
{
    sendEach(paramFrames(0xFFFF, data, false, "setShutterSyncParam"));
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setShutterSyncParam_ex(uint16_t target, SRcvGetShutterSyncData& data)
{
    return paramFrames(target, data, true, "setShutterSyncParam_ex");
}

void CArmToFpgaFrame::setShutterSyncOrderScheduling(SRcvGetShutterSyncData& data)
{
    sendEach(schedulingFrames(0xFFFF, data, false, "setShutterSyncOrderScheduling"));
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setShutterSyncOrderScheduling_ex(uint16_t target,
                                                                            SRcvGetShutterSyncData& data)
{
    return schedulingFrames(target, data, true, "setShutterSyncOrderScheduling_ex");
}

void CArmToFpgaFrame::setShuttreSyncLengthIndication(SRcvGetShutterSyncData& data)
{
    sendEach(lengthFrames(0xFFFF, data, false, "setShuttreSyncLengthIndication"));
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setShuttreSyncLengthIndication_ex(uint16_t target,
                                                                             SRcvGetShutterSyncData& data)
{
    return lengthFrames(target, data, true, "setShuttreSyncLengthIndication_ex");
}

std::map<uint16_t, uint16_t> CArmToFpgaFrame::whichPortNeedSendShutterSync(int all, const std::vector<uint16_t>& ports)
{
    std::map<uint16_t, uint16_t> map;
    CDeviceBase* dev = device();
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    if (all != 0) {
        for (const auto& board : model->getOutputBoardSimulators(1)) {
            const uint16_t slot = board->GetSlotToFPGA();
            if (map.count(slot) != 0) {
                continue;
            }
            for (const COutputPortSimulator* port : board->getNetportSimulators()) {
                if (port != nullptr && portHasCabinets(dev, port->GetPortIdx())) {
                    map[slot] = port->GetPortIdx();
                    break;
                }
            }
        }
        return map;
    }
    for (uint16_t portIdx : ports) {
        const auto low = static_cast<uint8_t>(portIdx & 0xFF);
        if (model->getOutputPortSimulator(low, 1) == nullptr) {
            continue;
        }
        auto board = model->getOutputBoardSimulator(low, 1);
        if (board == nullptr || !portHasCabinets(dev, portIdx)) {
            continue;
        }
        map.emplace(board->GetSlotToFPGA(), portIdx);
    }
    return map;
}

int CArmToFpgaFrame::InitParamFromShutterSyncFile(uint32_t slot, uint16_t /*unused*/)
{
    tagSRcvInitShutterSync param;
    param.videoFrame = 60.0f;
    param.cameraFrame = 60.0f;
    param.angleSpeed = 360.0f;
    param.reserved1 = 1;
    CDeviceBase* dev = device();
    const SShuttersync sync = dev != nullptr ? dev->GetShuttersync() : SShuttersync{};
    const tagSVsyncInfo vsync = CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo();
    if (sync.eMode == 0) {
        param.shutterMode = 2;
        param.angleSpeed = 360.0f;
        param.videoFrame = vsync.outputFrameInterval;
        spdlog::info("setShutterSync shutterMode = shutter_frame_adapte,shutterSyncData.frame = {}",
                     float{param.videoFrame});
    } else {
        param.shutterType = static_cast<uint32_t>(sync.SensorType);
        param.shutterReadoutTime = static_cast<float>(sync.ReadoutTime / 1000.0);
        if (sync.eMode == 1) {
            param.shutterMode = 1;
            param.angleSpeed = static_cast<float>(sync.dShutterSpeed);
            param.cameraFrame = calCurSyncFreq();
        } else if (sync.eMode == 2) {
            param.shutterMode = 0;
            param.angleSpeed = static_cast<float>(sync.dShutterAngle);
            param.cameraFrame = sync.bCameraFrameRateMatchGenlock ? vsync.genlock.frameRate
                                                                  : static_cast<float>(sync.dCameraFrameRateCustom);
        }
        spdlog::info(
            "setShutterSync shutterMode = {},cameraFrame = {},videoFrame = {},angleSpeed = {},shutterType = "
            "{},shutterReadoutTime = {}",
            uint32_t{param.shutterMode}, float{param.cameraFrame}, float{param.videoFrame},
            float{param.angleSpeed}, uint32_t{param.shutterType}, float{param.shutterReadoutTime});
    }
    if (CDeviceSimulator::m_helper.getRcvCardSimulator()->IsShuttersyncFileParam(slot, param)) {
        spdlog::info("setShutterSync FileParam is same last");
        return 0;
    }
    return 1;
}

void CArmToFpgaFrame::setShutterSync(int all, const std::vector<uint16_t>& ports, int /*unused*/)
{
    if (m_bOtherSoftWareConnect.load()) {
        spdlog::info("setShutterSync send failed,other software exist");
        return;
    }
    std::lock_guard<std::mutex> lock(CDeviceSimulator::m_helper.rcvCardFrameMutex());
    CDeviceBase* dev = device();
    if (dev == nullptr) {
        return;
    }
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    for (const auto& [slot, portIdx] : whichPortNeedSendShutterSync(all, ports)) {
        std::vector<SCabinetInfo> cabinets;
        dev->GetCabinetInfoByPort(TransPortIdx(portIdx), cabinets);
        const uint32_t paramType = cabinets.empty() ? 0 : cabinets.front().uParamType;
        if (paramType == 0) {
            continue;
        }
        const int fileChange = InitParamFromShutterSyncFile(slot, 0);
        spdlog::info("setShutterSync fileChange = {}", fileChange);
        SRcvGetShutterSyncData data;
        if (data.capacity == 0) {
            spdlog::error("setShutterSync slot {}: the parameter blocks could not be allocated, board skipped", slot);
            continue;
        }
        const uint16_t misc = basic->GetVpMiscellaneous();
        const uint8_t width = static_cast<uint8_t>(misc >> 8);
        data.videoBit = misc < 0x100 ? 1 : width == 1 ? 2 : width == 2 ? 4 : 1;
        const int32_t hdr = dev->GetGlobalHDRInfo().eHDRFormat;
        data.gammaType = hdr == 2 ? 2 : hdr == 3 ? 4 : 1;
        const SGlowmetry glow = dev->GetGlowmetry();
        data.bPemraBit = glow.bPEMRA_Bit ? 1 : 0;
        data.bGammaCali = glow.bGrayscaleRefinement ? 1 : 0;
        data.shutterPosition = TransShutterPosition(dev->GetShuttersync().eShutterPos);
        data.maxLuminance = static_cast<int32_t>(CalcMaxCLL());
        data.gammaBright = basic->GetGammaBirght();
        data.gamma = hdr == 2 ? 2.4f : static_cast<float>(dev->GetGamma());
        spdlog::info("setShutterSync videoBit = {},gammaType = {},bPemraBit= {},bGammaCali= {},maxLuminance = "
                     "{},gamma = {}",
                     data.videoBit, data.gammaType, data.bPemraBit, data.bGammaCali, data.maxLuminance, data.gamma);
        tagSRcvGetShutterSync sent;
        sent.positionFlag = data.shutterPosition != 0 ? 1 : 0;
        sent.bPemraBit = data.bPemraBit;
        sent.bGammaCali = data.bGammaCali;
        sent.gamma = data.gamma;
        sent.maxLuminance = static_cast<uint32_t>(data.maxLuminance);
        sent.videoBit = static_cast<uint32_t>(data.videoBit);
        sent.gammaType = static_cast<uint32_t>(data.gammaType);
        sent.gammaBright = data.gammaBright;
        sent.cabinetParamType = static_cast<uint16_t>(paramType);
        if (CDeviceSimulator::m_helper.getRcvCardSimulator()->IsShutterSyncSent(slot, sent) && fileChange == 0) {
            spdlog::info("setShutterSync has sent,type = {}", paramType);
        }
    }
}

void CArmToFpgaFrame::TransParamToSdkNeed(uint16_t port, uint16_t card, int& portOut, int& cardOut)
{
    ::TransParamToSdkNeed(port, card, portOut, cardOut);
}

bool CArmToFpgaFrame::LoadRcvCardOriginalParam(uint16_t /*port*/, uint16_t /*card*/) { return true; }
