// Colour conversion of the input ports: the colour-space matrices (0x4a),
// and the per-chip balance (0x2e), grey-range extension (0x6b) and colour
// format (0x4d).
#include <algorithm>
#include <cstring>
#include <string>

#include <spdlog/spdlog.h>

#include "calc/ColorSpaceMatrix.h"
#include "calc/InputColorSpace.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "frames/fpga/InputPortWalk.h"
#include "hardware/CDeviceSimulator.h"

namespace {
using payloadbytes::putU16;
using payloadbytes::putU32;
bool isSdiPort(uint8_t portType) { return portType == 18 || portType == 34; }

// ---- Colour-space matrices ----

std::vector<tagSA2FCmdDeal> colourSpaceCmds(uint16_t slot, uint8_t boardType, uint16_t port)
{
    std::vector<tagSA2FCmdDeal> cmds;
    if (slot != inputport::kAllSlots && (boardType == 0 || port > 5)) {
        return cmds;
    }
    CColorSpaceMatrix matrix;
    CDeviceBase* device = currentDevice();
    const SInputColorSpace dyna = device != nullptr ? device->GetDynaColorSpace() : SInputColorSpace{};
    const auto boards = CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1);
    for (const auto& board : boards) {
        if (board == nullptr) {
            continue;
        }
        const size_t count = board->getInputPortSimulators().size();
        const size_t first = slot == inputport::kAllSlots ? 0 : port;
        const size_t end = std::min<size_t>(count, slot == inputport::kAllSlots ? 6 : port + 1);
        for (size_t p = first; p < end; ++p) {
            const CInputPortSimulator* input = board->getInputPortSimulator(static_cast<uint8_t>(p));
            if (input == nullptr) {
                continue;
            }
            CVideoSource* source = input->getVideoSource();
            if (source == nullptr) {
                spdlog::error("setColorSpaceConversionCoefficient find video source fail!");
                continue;
            }
            const uint8_t grayRange = isSdiPort(input->GetPortType()) ? 1 : source->getVideoGrayRangeExtend();
            tagSSenderTargetCordinate target;
            const uint8_t targetCode = matrix.confirmTargetCordinate(&target, source->GetHdrInfo().colorSpace, dyna);
            for (uint8_t kind = 0; kind < 2; ++kind) {
                float values[12] = {};
                matrix.calcColorSpaceMatrix(&target, 2, grayRange, kind, values);
                tagSCSMComplement words;
                matrix.TransFormCSCCoefComplementForFpga(&words, values);
                const uint32_t ordered[12] = {words.M11, words.M12, words.M13, words.M21, words.M22, words.M23,
                                              words.M31, words.M32, words.M33, words.A1,  words.A2,  words.A3};
                tagSA2FCmdDeal cmd = CArmToFpgaFrame::inputPortCmd(*board, *input, A2FCmd_ColorSpaceConversion, 76);
                cmd.payload[17] = 1;
                cmd.payload[18] = input->GetPortIdxToFPGA();
                cmd.payload[19] = kind;
                cmd.payload[27] = targetCode;
                for (int i = 0; i < 12; ++i) {
                    putU32(&cmd.payload[28 + 4 * i], ordered[i]);
                }
                cmds.push_back(cmd);
            }
        }
    }
    return cmds;
}

// ---- Per-chip balance, grey range and colour format ----

enum class EChipKind { Balance, GrayRange, ColorFormat };

uint8_t effectiveGrayRange(const CInputPortSimulator& port, const CVideoSource& source)
{
    uint8_t value = source.getVideoGrayRangeExtend();
    if (isSdiPort(port.GetPortType())) {
        value = 1;
    }
    const uint8_t space = source.getVideoColorSpace();
    const tagSVibEachSignalInfo signal = source.GetSignalInfo();
    uint8_t raw[sizeof(signal)];
    std::memcpy(raw, &signal, sizeof(signal));
    const uint16_t word = static_cast<uint16_t>(raw[19] | (raw[20] << 8));
    const bool keeps = space == 1 || (space == 0 && (word & 0x000C) == 0);
    return keeps ? value : 0;
}

// Colour-format code of a colour space; false for one of 4 or more.
bool colorFormatCode(uint8_t space, uint8_t& code)
{
    static const uint8_t kCodes[] = {0x00, 0x80, 0x90, 0xA0};
    if (space >= 4) {
        return false;
    }
    code = kCodes[space];
    return true;
}

std::vector<tagSA2FCmdDeal> chipCmds(EChipKind kind, uint16_t slot, uint8_t boardType)
{
    std::vector<tagSA2FCmdDeal> cmds;
    const uint8_t code = kind == EChipKind::Balance     ? A2FCmd_InputBalance
                         : kind == EChipKind::GrayRange ? A2FCmd_GrayRangeExtend
                                                        : A2FCmd_ColorFormat;
    const uint16_t length = kind == EChipKind::Balance ? 69 : kind == EChipKind::GrayRange ? 27 : 67;
    // One payload for the whole call: a chip rewrites only its own entries.
    uint8_t data[69] = {};
    size_t taken = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1)) {
        if (board == nullptr) {
            continue;
        }
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port == nullptr) {
                continue;
            }
            const CVideoSource* source = port->getVideoSource();
            const size_t k = std::min<size_t>(taken, 6);
            if (kind == EChipKind::Balance) {
                if (source != nullptr && k < 6) {
                    const uint32_t balance = source->getVideoBlance();
                    for (int b = 0; b < 3; ++b) {
                        data[21 + 8 * k + b] = static_cast<uint8_t>(balance >> (8 * b));
                    }
                }
            } else {
                if (source == nullptr) {
                    continue;
                }
                if (kind == EChipKind::GrayRange) {
                    if (k < 6) {
                        data[21 + k] = effectiveGrayRange(*port, *source);
                    }
                } else {
                    uint8_t format = 0;
                    if (colorFormatCode(source->getVideoColorSpace(), format)) {
                        data[21 + k] = format;
                    }
                }
            }
            ++taken;
            if (board->isToSendOneChip(port->GetChipTypeToFpga(), port->GetChipIdxToFPGA(), port->GetPortIdx())) {
                tagSA2FCmdDeal cmd = CArmToFpgaFrame::inputPortCmd(*board, *port, code, length);
                std::memcpy(&cmd.payload[20], &data[20], length - 20);
                if (kind != EChipKind::Balance) {
                    cmd.payload[20] = static_cast<uint8_t>(taken);
                }
                cmds.push_back(cmd);
                taken = 0;
            }
        }
    }
    return cmds;
}

}  // namespace

void CArmToFpgaFrame::setColorSpaceConversionCoefficient(uint16_t slot, uint8_t boardType, uint16_t port)
{
    sendAll(colourSpaceCmds(slot, boardType, port), "setColorSpaceConversionCoefficient");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setColorSpaceConversionCoefficient_ex(uint16_t slot, uint8_t boardType,
                                                                                 uint16_t port)
{
    return wrapAll(colourSpaceCmds(slot, boardType, port), "setColorSpaceConversionCoefficient_ex");
}

void CArmToFpgaFrame::setBalance(uint16_t slot, uint8_t boardType, uint8_t /*unused*/)
{
    sendAll(chipCmds(EChipKind::Balance, slot, boardType), "setBalance");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setBalance_ex(uint16_t slot, uint8_t boardType, uint8_t /*unused*/)
{
    return wrapAll(chipCmds(EChipKind::Balance, slot, boardType), "setBalance_ex");
}

void CArmToFpgaFrame::setGrayRangeExtend(uint16_t slot, uint8_t boardType, uint8_t /*unused*/)
{
    sendAll(chipCmds(EChipKind::GrayRange, slot, boardType), "setGrayRangeExtend");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setGrayRangeExtend_ex(uint16_t slot, uint8_t boardType,
                                                                 uint8_t /*unused*/)
{
    return wrapAll(chipCmds(EChipKind::GrayRange, slot, boardType), "setGrayRangeExtend_ex");
}

void CArmToFpgaFrame::setColorFormat(uint16_t slot, uint8_t boardType)
{
    sendAll(chipCmds(EChipKind::ColorFormat, slot, boardType), "setColorFormat");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setColorFormat_ex(uint16_t slot, uint8_t boardType)
{
    return wrapAll(chipCmds(EChipKind::ColorFormat, slot, boardType), "setColorFormat_ex");
}
