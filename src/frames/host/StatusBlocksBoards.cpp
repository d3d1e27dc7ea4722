// Status blocks read from the boards: inputs, outputs and chips.
#include <cmath>
#include <functional>
#include <vector>

#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"
#include "frames/host/StatusBlockModel.h"

namespace {
using statusblock::kHeader;

constexpr size_t kBoardCountAt = 0x12;
constexpr size_t kBoardsAt = 0x16;

struct SListedBoard {
    uint16_t slot;
    uint8_t type;
};

std::vector<SListedBoard> listedBoards(const SStatusBlockCall& call)
{
    std::vector<SListedBoard> boards;
    const uint8_t count = call.in8(kBoardCountAt);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kBoardsAt + 4 * i;
        boards.push_back({call.in16(at), call.in8(at + 2)});
    }
    return boards;
}

std::shared_ptr<CBaseBoard> presentBoard(const SListedBoard& listed)
{
    return CDeviceSimulator::getInstance()->getSubBoardSimulator(listed.slot, listed.type, 1);
}

void putInputKey(SStatusBlockCall& call, size_t at, const CBaseBoard& board, const CInputPortSimulator& port)
{
    call.put16(at, board.GetSlot());
    call.put8(at + 2, board.GetBoardType());
    call.put8(at + 4, port.GetPortType());
    call.put8(at + 5, port.GetPortIdx());
}

using InputRecord = std::function<void(SStatusBlockCall&, size_t, const CVideoSource&)>;

// One record per input port of the listed input boards; a board whose
// records do not all fit ends the block.
uint32_t inputBlock(SStatusBlockCall& call, uint32_t itemSize, const InputRecord& record)
{
    uint32_t at = kHeader;
    uint16_t count = 0;
    for (const auto& listed : listedBoards(call)) {
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(presentBoard(listed));
        if (board == nullptr) {
            continue;
        }
        const auto ports = board->getInputPortSimulators();
        if (ports.empty()) {
            continue;
        }
        if (!call.fits(at + itemSize * ports.size())) {
            break;
        }
        for (const CInputPortSimulator* port : ports) {
            putInputKey(call, at, *board, *port);
            if (const CVideoSource* source = port->getVideoSource()) {
                record(call, at, *source);
            }
            at += itemSize;
            ++count;
        }
    }
    return call.header(static_cast<uint16_t>(at), itemSize, count);
}

uint16_t wholeFrameRate(float rate)
{
    if (!(rate > 0.0F)) {
        return 0;
    }
    return rate >= 65535.0F ? 65535 : static_cast<uint16_t>(std::trunc(rate));
}

void putOutputKey(SStatusBlockCall& call, size_t at, const CBaseBoard& board, const COutputPortSimulator& port)
{
    call.put16(at, board.GetSlot());
    call.put8(at + 2, board.GetBoardType());
    call.put8(at + 4, port.GetPortType());
    call.put8(at + 5, port.GetPortIdx());
}

// The port's information record: its first four bytes at 7, the last at 11,
// and the backup flag as bit 1 of byte 10.
void putPortInfo(SStatusBlockCall& call, size_t at, const COutputPortSimulator& port)
{
    const tagSFobNetportOrNobInfoData info = port.GetPortInfo();
    call.put8(at + 7, info.nextLevelType);
    call.put8(at + 8, info.nextLevelCnt);
    call.put8(at + 9, info.speed);
    const uint8_t backup = static_cast<uint8_t>((port.GetBackup() & 1) << 1);
    call.put8(at + 10, static_cast<uint8_t>((info.connected & ~0x02) | backup));
    call.put8(at + 11, info.reserved);
}

// The ports a net-port block describes, in groups: every port of a board
// without next-level ports as one group, else the next-level ports under
// each of its ports as one group each.
std::vector<std::vector<COutputPortSimulator*>> portGroups(const COutputBoardSimulator& board)
{
    std::vector<std::vector<COutputPortSimulator*>> groups;
    if (!board.isWithNextLevelPort()) {
        groups.push_back(board.getOutputPortSimulators());
        return groups;
    }
    for (const COutputPortSimulator* port : board.getOutputPortSimulators()) {
        groups.push_back(port->getOutputPortSimulators());
    }
    return groups;
}

enum class ENoFit { EndBlock, NextBoard };
using OutputRecord = std::function<void(SStatusBlockCall&, size_t, const CBaseBoard&, const COutputPortSimulator&)>;

// One record per output port of the listed output boards; a board whose
// records do not all fit ends the block.
uint32_t outputBlock(SStatusBlockCall& call, uint32_t itemSize, const OutputRecord& record)
{
    uint32_t at = kHeader;
    uint16_t count = 0;
    for (const auto& listed : listedBoards(call)) {
        auto board = std::dynamic_pointer_cast<COutputBoardSimulator>(presentBoard(listed));
        if (board == nullptr) {
            continue;
        }
        const auto ports = board->getOutputPortSimulators();
        if (!call.fits(at + itemSize * ports.size())) {
            break;
        }
        for (const COutputPortSimulator* port : ports) {
            record(call, at, *board, *port);
            at += itemSize;
            ++count;
        }
    }
    return call.header(static_cast<uint16_t>(at), itemSize, count);
}

// Net-port records per group of ports; what a group that does not fit does
// depends on whether its board has next-level ports.
uint32_t netportBlock(SStatusBlockCall& call, uint32_t itemSize, ENoFit flat, ENoFit nextLevel,
                      const OutputRecord& record)
{
    uint32_t at = kHeader;
    uint16_t count = 0;
    bool ended = false;
    for (const auto& listed : listedBoards(call)) {
        if (ended) {
            break;
        }
        auto board = std::dynamic_pointer_cast<COutputBoardSimulator>(presentBoard(listed));
        if (board == nullptr) {
            continue;
        }
        const ENoFit noFit = board->isWithNextLevelPort() ? nextLevel : flat;
        for (const auto& group : portGroups(*board)) {
            if (!call.fits(at + itemSize * group.size())) {
                ended = noFit == ENoFit::EndBlock;
                break;
            }
            for (const COutputPortSimulator* port : group) {
                record(call, at, *board, *port);
                at += itemSize;
                ++count;
            }
        }
    }
    return call.header(static_cast<uint16_t>(at), itemSize, count);
}

void putNetportKey(SStatusBlockCall& call, size_t at, const CBaseBoard& board, const COutputPortSimulator& port)
{
    call.put16(at, board.GetSlot());
    call.put8(at + 2, board.GetBoardType());
    call.put8(at + 4, port.GetUpLevelPortIdx());
    call.put16(at + 5, port.GetPortIdx());
}

// Board header and records of each listed board's chips.
template <typename Record>
uint32_t chipBlock(SStatusBlockCall& call, uint32_t itemSize, uint8_t (CBaseBoard::*countOf)() const,
                   Record* (CBaseBoard::*recordAt)(uint8_t))
{
    const auto boards = listedBoards(call);
    uint32_t at = kHeader;
    for (const auto& listed : boards) {
        std::shared_ptr<CBaseBoard> board = presentBoard(listed);
        if (board == nullptr) {
            continue;
        }
        const uint8_t n = ((*board).*countOf)();
        if (n == 0) {
            continue;
        }
        if (!call.fits(at + kHeader + itemSize * n)) {
            break;
        }
        call.put16(at, static_cast<uint16_t>(kHeader));
        call.put16(at + 2, board->GetSlot());
        call.put8(at + 4, board->GetBoardType());
        call.put8(at + 6, n);
        at += kHeader;
        for (uint8_t i = 0; i < n; ++i) {
            if (const Record* chip = ((*board).*recordAt)(i)) {
                call.putRecord(at, *chip);
            }
            at += itemSize;
        }
    }
    return call.header(static_cast<uint16_t>(at), itemSize, static_cast<uint16_t>(boards.size()));
}

// Board types and their ports: the first present board of each type.
template <typename Board, typename Ports>
uint32_t boardTypesBlock(SStatusBlockCall& call, const std::vector<uint8_t>& types, Ports portsOf)
{
    uint32_t at = kHeader;
    for (uint8_t type : types) {
        std::shared_ptr<Board> board;
        for (const auto& candidate : CDeviceSimulator::getInstance()->getSubBoardSimulatorByBoardType(type, 1)) {
            if ((board = std::dynamic_pointer_cast<Board>(candidate)) != nullptr) {
                break;
            }
        }
        if (board == nullptr) {
            continue;
        }
        const auto ports = portsOf(*board);
        if (!call.fits(at + 8 + 2 * ports.size())) {
            break;
        }
        call.put8(at, type);
        call.put8(at + 1, static_cast<uint8_t>(ports.size()));
        at += 8;
        for (const auto* port : ports) {
            call.put8(at, port->GetPortType());
            call.put8(at + 1, port->GetPortIdx());
            at += 2;
        }
    }
    return call.header(static_cast<uint16_t>(at), 2, static_cast<uint8_t>(types.size()));
}

}  // namespace

uint32_t CHostToArmFrame000100::detect01(SStatusBlockCall& call)
{
    return inputBlock(call, 72, [](SStatusBlockCall& c, size_t at, const CVideoSource& source) {
        c.putRecord(at + 8, source.GetVideoName());
    });
}

uint32_t CHostToArmFrame000100::detect02(SStatusBlockCall& call)
{
    return inputBlock(call, 28, [](SStatusBlockCall& c, size_t at, const CVideoSource& source) {
        const tagSVibEachSignalInfo signal = source.GetSignalInfo();
        c.put8(at + 6, signal.signal & 1);
        c.put8(at + 7, signal.interfaceCode);
        c.put8(at + 8, static_cast<uint8_t>((source.getVideoLowDelay() & 1) | ((source.getVideoGrayRangeExtend() & 1) << 1)));
        c.put16(at + 13, signal.width);
        c.put16(at + 15, signal.height);
        c.put16(at + 21, wholeFrameRate(signal.frameRate));
        c.put8(at + 23, signal.format);
    });
}

uint32_t CHostToArmFrame000100::detect03(SStatusBlockCall& call)
{
    return inputBlock(call, 20, [](SStatusBlockCall& c, size_t at, const CVideoSource& source) {
        const auto clips = source.GetVideoMultiClips().clips;
        if (clips.empty()) {
            return;
        }
        const tagSVibVideoMultiClip& clip = clips.front();
        c.put8(at + 6, clip.enable);
        c.put16(at + 7, clip.x);
        c.put16(at + 9, clip.y);
        c.put16(at + 11, clip.width);
        c.put16(at + 13, clip.height);
    });
}

uint32_t CHostToArmFrame000100::detect04(SStatusBlockCall& call)
{
    return inputBlock(call, 272, [](SStatusBlockCall& c, size_t at, const CVideoSource& source) {
        c.putRecord(at + 6, source.getVideoEDID());
    });
}

uint32_t CHostToArmFrame000100::detect07(SStatusBlockCall& call)
{
    return inputBlock(call, 32, [](SStatusBlockCall& c, size_t at, const CVideoSource& source) {
        const tagSVibVideoColorAdjust adjust = source.getVideoColorAdjust();
        c.put16(at + 6, source.getVideoBright().bright);
        c.putRecord(at + 8, source.getVideoColorTemp());
        c.put16(at + 21, static_cast<uint16_t>(adjust.hue & 0xFFFF));
        c.put16(at + 23, adjust.saturation);
        c.put16(at + 25, static_cast<uint16_t>(adjust.brightCompensation));
        c.put16(at + 27, adjust.contrast);
    });
}

uint32_t CHostToArmFrame000100::detect08(SStatusBlockCall& call)
{
    return inputBlock(call, 12, [](SStatusBlockCall& c, size_t at, const CVideoSource& source) {
        const uint32_t balance = source.getVideoBlance();
        c.put8(at + 6, static_cast<uint8_t>(balance));
        c.put8(at + 7, static_cast<uint8_t>(balance >> 8));
        c.put8(at + 8, static_cast<uint8_t>(balance >> 16));
    });
}

uint32_t CHostToArmFrame000100::detect0c(SStatusBlockCall& call)
{
    constexpr uint32_t kClipSize = 44;
    uint32_t at = kHeader;
    uint16_t count = 0;
    for (const auto& listed : listedBoards(call)) {
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(presentBoard(listed));
        if (board == nullptr) {
            continue;
        }
        for (const CInputPortSimulator* port : board->getInputPortSimulators()) {
            const CVideoSource* source = port->getVideoSource();
            const auto clips = source != nullptr ? source->GetVideoMultiClips().clips : std::vector<tagSVibVideoMultiClip>{};
            if (clips.empty()) {
                continue;
            }
            if (!call.fits(at + 10 + kClipSize * (clips.size() - 1))) {
                break;
            }
            putInputKey(call, at, *board, *port);
            call.put8(at + 6, static_cast<uint8_t>(clips.size() - 1));
            at += 10;
            ++count;
            for (size_t i = 1; i < clips.size(); ++i) {
                call.putRecord(at, clips[i]);
                at += kClipSize;
            }
        }
    }
    return call.header(static_cast<uint16_t>(at), kClipSize, count);
}

uint32_t CHostToArmFrame000100::detect0d(SStatusBlockCall& call)
{
    constexpr uint32_t kItemsAt = 60;
    constexpr uint32_t kItemSize = 8;
    const auto boards = listedBoards(call);
    uint32_t at = kItemsAt;
    uint8_t items = 0;
    for (const auto& listed : boards) {
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(presentBoard(listed));
        if (board == nullptr) {
            continue;
        }
        const auto ports = board->getInputPortSimulators();
        if (!call.fits(at + kItemSize * ports.size())) {
            break;
        }
        call.put16(32, board->GetSlot());
        call.put8(34, board->GetBoardType());
        const std::vector<uint8_t> uid = board->getUid();
        call.putBytes(36, uid.data(), std::min<size_t>(uid.size(), 10));
        for (const CInputPortSimulator* port : ports) {
            call.put8(at, port->GetPortType());
            call.put8(at + 1, port->GetPortIdx());
            const CVideoSource* source = port->getVideoSource();
            call.put8(at + 2, source != nullptr ? source->GetHdcpMessage() : 0);
            at += kItemSize;
            ++items;
        }
    }
    call.put8(56, items);
    call.put8(57, kItemSize);
    return call.header(static_cast<uint16_t>(at), 0, static_cast<uint16_t>(boards.size()));
}

uint32_t CHostToArmFrame000100::detect63(SStatusBlockCall& call)
{
    return boardTypesBlock<CInputBoardSimulator>(call, CDeviceSimulator::m_helper.getInputBoardTypes(),
                                                 [](const CInputBoardSimulator& b) { return b.getInputPortSimulators(); });
}

uint32_t CHostToArmFrame000100::detect64(SStatusBlockCall& call)
{
    return boardTypesBlock<COutputBoardSimulator>(call, CDeviceSimulator::m_helper.getOutputBoardTypes(),
                                                  [](const COutputBoardSimulator& b) { return b.getOutputPortSimulators(); });
}

uint32_t CHostToArmFrame000100::detect90(SStatusBlockCall& call)
{
    return outputBlock(call, 16, [](SStatusBlockCall& c, size_t at, const CBaseBoard& board, const COutputPortSimulator& port) {
        putOutputKey(c, at, board, port);
        c.putRecord(at + 6, port.GetSignalInfo());
    });
}

uint32_t CHostToArmFrame000100::detecta0(SStatusBlockCall& call)
{
    return outputBlock(call, 12, [](SStatusBlockCall& c, size_t at, const CBaseBoard& board, const COutputPortSimulator& port) {
        c.put16(at, board.GetSlot());
        c.put8(at + 2, board.GetBoardType());
        c.put8(at + 4, port.GetPortIdx());
        putPortInfo(c, at, port);
    });
}

uint32_t CHostToArmFrame000100::detecta1(SStatusBlockCall& call)
{
    return netportBlock(call, 12, ENoFit::EndBlock, ENoFit::NextBoard,
                        [](SStatusBlockCall& c, size_t at, const CBaseBoard& board, const COutputPortSimulator& port) {
                            putNetportKey(c, at, board, port);
                            putPortInfo(c, at, port);
                        });
}

uint32_t CHostToArmFrame000100::detecta2(SStatusBlockCall& call)
{
    return netportBlock(call, 24, ENoFit::NextBoard, ENoFit::EndBlock,
                        [](SStatusBlockCall& c, size_t at, const CBaseBoard& board, const COutputPortSimulator& port) {
                            putNetportKey(c, at, board, port);
                            c.putRecord(at + 7, port.GetFobOrNobOutputPortArea());
                        });
}

uint32_t CHostToArmFrame000100::detectf0(SStatusBlockCall& call)
{
    return chipBlock<tagSEachFpgaVersion>(call, 32, &CBaseBoard::GetChipVersionCnt, &CBaseBoard::GetChipVersionInfo);
}

uint32_t CHostToArmFrame000100::detectf1(SStatusBlockCall& call)
{
    return chipBlock<tagSBoardTempChipInfo>(call, 16, &CBaseBoard::GetChipTempCnt, &CBaseBoard::GetChipTempInfo);
}
