// Colour tools of the input ports: 14-direction colour (0x90, 0x91),
// colour curves (0x96) and the 3D LUT (0x39).
#include <cmath>
#include <cstring>
#include <string>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "frames/fpga/InputPortWalk.h"
#include "hardware/CDeviceSimulator.h"

namespace {
using payloadbytes::putU16;
using payloadbytes::putU32;

int16_t i16At(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

uint8_t outputBitWidthCode()
{
    return static_cast<uint8_t>(CDeviceSimulator::m_helper.getBasicData()->GetVpMiscellaneous() >> 8);
}

// Pieces of a curve table sent at the output bit width.
uint8_t curvePieceCount()
{
    switch (outputBitWidthCode()) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 16;
    default: return 0;
    }
}

constexpr uint8_t kCurves = 4;
constexpr uint8_t kLastLutPiece = 32;

size_t lutPieceSize(uint8_t piece) { return piece == kLastLutPiece ? 102 : kLutBlockSize; }

// A table piece of command 0x96 sub-command 2.
tagSA2FCmdDeal curvePieceCmd(const CInputBoardSimulator& board, const CInputPortSimulator& port, uint8_t portByte,
                             uint8_t channel, uint8_t piece, const uint8_t* bytes)
{
    tagSA2FCmdDeal cmd = CArmToFpgaFrame::inputPortCmd(board, port, A2FCmd_InputColorCurve, 1066);
    cmd.payload[32] = portByte;
    cmd.payload[33] = 2;
    putU16(&cmd.payload[34], 1030);
    cmd.payload[40] = static_cast<uint8_t>(channel + 1);
    cmd.payload[41] = piece;
    std::memcpy(&cmd.payload[42], bytes, kColorCurvePieceSize);
    return cmd;
}

// A table piece of command 0x39 sub-command 2.
tagSA2FCmdDeal lutPieceCmd(const CInputBoardSimulator& board, const CInputPortSimulator& port, uint8_t piece,
                           const uint8_t* bytes)
{
    const size_t size = lutPieceSize(piece);
    tagSA2FCmdDeal cmd =
        CArmToFpgaFrame::inputPortCmd(board, port, A2FCmd_Input3DLUT, static_cast<uint16_t>(26 + size));
    cmd.payload[21] = port.GetPortIdxToFPGA();
    cmd.payload[22] = 2;
    putU16(&cmd.payload[23], static_cast<uint16_t>(size + 1));
    cmd.payload[25] = piece;
    std::memcpy(&cmd.payload[26], bytes, size);
    return cmd;
}
}  // namespace

// ---- 14-direction colour ----

void CArmToFpgaFrame::TurnNumberFormat(int16_t* out, const int16_t* in, uint8_t hue)
{
    if (out == nullptr || in == nullptr) {
        return;
    }
    const int fraction = hue != 0 ? 12 : 14;
    const float x = hue != 0 ? static_cast<float>(*in) / 10.0f / 60.0f : static_cast<float>(*in) / 1000.0f;
    const int n = static_cast<int>(x);
    uint32_t m = static_cast<uint32_t>(std::abs(n)) << fraction;
    if (x != static_cast<float>(n)) {
        const float f = x - static_cast<float>(n);
        m |= static_cast<uint32_t>(std::fabs(f * static_cast<float>(1 << fraction)));
    }
    const uint32_t word = x < 0.0f ? ((~m + 1U) | 0x8000U) : m;
    *out = static_cast<int16_t>(word & 0xFFFF);
}

void CArmToFpgaFrame::TurnNumberFormat12Hsv(tagSA2FSetInputVideo14DirectionColorHsv* out,
                                            const tagSVibVideo14DirectionColorAdjustVariableHsv* in)
{
    if (out == nullptr || in == nullptr) {
        return;
    }
    int16_t word = 0;
    TurnNumberFormat(&word, &in->value, 0);
    out->value = static_cast<uint16_t>(word);
    TurnNumberFormat(&word, &in->saturation, 0);
    out->saturation = static_cast<uint16_t>(word);
    TurnNumberFormat(&word, &in->hue, 1);
    out->hue = static_cast<uint16_t>(word);
    out->reserved = 0;
}

void CArmToFpgaFrame::enable14DirectionColorAdjustVariable(uint16_t slot, uint8_t boardType, uint8_t port)
{
    inputport::forEach(slot, boardType, port,
                       [](const CInputBoardSimulator& board, const CInputPortSimulator& input, CVideoSource& source) {
                           tagSA2FCmdDeal cmd = inputPortCmd(board, input, A2FCmd_14DirectionColorSwitch, 22);
                           cmd.payload[20] = input.GetPortIdxToFPGA();
                           cmd.payload[21] = source.GetVibVideo14DirectionColorAdjust().enable;
                           sendSFrameWrapper(cmd, "enable14DirectionColorAdjustVariable");
                       });
}

void CArmToFpgaFrame::set14DirectionColorAdjustVariable(uint16_t slot, uint8_t boardType, uint8_t port)
{
    inputport::forEach(slot, boardType, port, [](const CInputBoardSimulator& board, const CInputPortSimulator& input,
                                                 CVideoSource& source) {
        const tagSVibVideo14DirectionColorAdjust block = source.GetVibVideo14DirectionColorAdjust();
        tagSA2FCmdDeal cmd = inputPortCmd(board, input, A2FCmd_14DirectionColorValues, 134);
        cmd.payload[20] = input.GetPortIdxToFPGA();
        cmd.payload[21] = static_cast<uint8_t>((block.sLimit * 256 / 100) & 0xFF);
        const uint8_t* stored = block.variable.bytes;
        for (int adjust = 0; adjust < 2; ++adjust) {
            const uint8_t* rgb = stored + 6 * adjust;  // red, green, blue
            uint8_t* at = &cmd.payload[22 + 8 * adjust];
            for (int c : {1, 2, 0}) {  // sent green, blue, red
                const int16_t value = i16At(rgb + 2 * c);
                int16_t word = 0;
                TurnNumberFormat(&word, &value, 0);
                putU16(at, static_cast<uint16_t>(word));
                at += 2;
            }
        }
        for (int sector = 0; sector < 12; ++sector) {
            const uint8_t* entry = stored + 12 + 6 * sector;
            tagSVibVideo14DirectionColorAdjustVariableHsv hsv;
            hsv.hue = i16At(entry);
            hsv.saturation = i16At(entry + 2);
            hsv.value = i16At(entry + 4);
            tagSA2FSetInputVideo14DirectionColorHsv record;
            TurnNumberFormat12Hsv(&record, &hsv);
            uint8_t* at = &cmd.payload[38 + 8 * sector];
            putU16(at, record.value);
            putU16(at + 2, record.saturation);
            putU16(at + 4, record.hue);
        }
        sendSFrameWrapper(cmd, "set14DirectionColorAdjustVariable");
    });
}

// ---- Colour curves ----

void CArmToFpgaFrame::setInputColorCurveParam(uint16_t slot, uint8_t boardType, uint8_t port)
{
    inputport::forEach(slot, boardType, port,
                       [](const CInputBoardSimulator& board, const CInputPortSimulator& input, CVideoSource& source) {
                           const tagSVibVideoColorCurve curve = source.GetVibVideoColorCurve();
                           tagSA2FCmdDeal cmd = inputPortCmd(board, input, A2FCmd_InputColorCurve, 46);
                           cmd.payload[32] = input.GetPortIdxToFPGA();
                           cmd.payload[33] = 1;
                           putU16(&cmd.payload[34], 10);
                           cmd.payload[36] = curve.enable;
                           cmd.payload[37] = curve.bitWidth;
                           sendSFrameWrapper(cmd, "setInputColorCurveParam");
                       });
}

void CArmToFpgaFrame::setInputColorCurveTable(uint16_t slot, uint8_t boardType, uint8_t /*port*/, uint8_t curve)
{
    if (curve > 3 && curve != 0xFF) {
        return;
    }
    const uint8_t firstCurve = curve == 0xFF ? 0 : curve;
    const uint8_t lastCurve = curve == 0xFF ? 3 : curve;
    const uint8_t pieces = curvePieceCount();
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1)) {
        if (board == nullptr) {
            continue;
        }
        const std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        spdlog::info("3d lut send input size{}", ports.size());
        CInputPortSimulator* first = board->getInputPortSimulator(0);
        if (first == nullptr || first->getVideoSource() == nullptr) {
            continue;
        }
        const auto stored = std::make_unique<tagSVibVideoColorCurve>(first->getVideoSource()->GetVibVideoColorCurve());
        for (uint8_t c = firstCurve; c <= lastCurve; ++c) {
            for (uint8_t k = 0; k < pieces; ++k) {
                sendSFrameWrapper(curvePieceCmd(*board, *first, 0xFF, c, k, stored->tables[c][k]),
                                  "setInputColorCurveTable");
            }
        }
    }
}

void CArmToFpgaFrame::setInputColorCurveTable(uint16_t slot, uint8_t boardType, uint8_t port, uint8_t curve,
                                              uint8_t piece, const uint8_t* table, size_t length, uint8_t fromStore)
{
    if (curve > 4 || piece > 15 || table == nullptr) {
        return;
    }
    if (fromStore == 0 && length < kColorCurvePieceSize) {
        spdlog::warn("setInputColorCurveTable: a curve piece of {} bytes, {} needed; nothing sent", length,
                     kColorCurvePieceSize);
        return;
    }
    const bool all = slot == inputport::kAllSlots;
    if (!all && curve == 0) {
        return;
    }
    const uint8_t firstChannel = all ? 0 : static_cast<uint8_t>(curve - 1);
    const uint8_t lastChannel = all ? 3 : static_cast<uint8_t>(curve - 1);
    const uint8_t firstPiece = all ? 0 : piece;
    const uint8_t pieceEnd = all ? curvePieceCount() : static_cast<uint8_t>(piece + 1);
    inputport::forEach(slot, boardType, port, [&](const CInputBoardSimulator& board, const CInputPortSimulator& input,
                                                  CVideoSource& source) {
        std::unique_ptr<tagSVibVideoColorCurve> stored;
        if (fromStore != 0) {
            stored = std::make_unique<tagSVibVideoColorCurve>(source.GetVibVideoColorCurve());
        }
        for (uint8_t c = firstChannel; c <= lastChannel; ++c) {
            for (uint8_t k = firstPiece; k < pieceEnd; ++k) {
                const uint8_t* bytes = stored ? stored->tables[c][k] : table;
                sendSFrameWrapper(curvePieceCmd(board, input, input.GetPortIdxToFPGA(), c, k, bytes),
                                  "setInputColorCurveTable");
            }
        }
    });
}

// ---- 3D LUT ----

void CArmToFpgaFrame::setInput3DLUTParam(uint16_t slot, uint8_t boardType, uint8_t port)
{
    const uint8_t width = outputBitWidthCode();
    inputport::forEach(slot, boardType, port, [width](const CInputBoardSimulator& board,
                                                      const CInputPortSimulator& input, CVideoSource& source) {
        const auto lut = std::make_unique<tagSVibVideo3DLutParam>(source.GetVibVideo3DLutParam());
        tagSA2FCmdDeal cmd = inputPortCmd(board, input, A2FCmd_Input3DLUT, 38);
        cmd.payload[21] = input.GetPortIdxToFPGA();
        cmd.payload[22] = 1;
        putU16(&cmd.payload[23], 13);
        cmd.payload[25] = lut->enable;
        putU16(&cmd.payload[33], 1734);
        cmd.payload[35] = width;
        const float strength = static_cast<float>(lut->strength) / 1000.0f * 32768.0f;
        putU16(&cmd.payload[36], static_cast<uint16_t>(static_cast<uint32_t>(strength)));
        sendSFrameWrapper(cmd, "setInput3DLUTParam");
    });
}

void CArmToFpgaFrame::setInput3DLUTDestCoordinate(uint16_t slot, uint8_t boardType, uint8_t port)
{
    const auto boards = CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1);
    spdlog::info("setInput3DLUTDestCoordinate lst size = {}", boards.size());
    inputport::forEach(slot, boardType, port, [](const CInputBoardSimulator& board, const CInputPortSimulator& input,
                                                 CVideoSource& source) {
        spdlog::info("setInput3DLUTDestCoordinate 3d lut video idx = {}", input.GetPortIdx());
        const auto lut = std::make_unique<tagSVibVideo3DLutParam>(source.GetVibVideo3DLutParam());
        for (uint8_t piece = 0; piece <= kLastLutPiece; ++piece) {
            spdlog::info("setInput3DLUTDestCoordinate 3d lut video idx = {},l = {}", input.GetPortIdx(), piece);
            sendSFrameWrapper(lutPieceCmd(board, input, piece, lut->coordinates[piece]),
                              "setInput3DLUTDestCoordinate");
        }
    });
}

void CArmToFpgaFrame::setInput3DLUTDestCoordinate(uint16_t slot, uint8_t boardType, uint8_t port, uint8_t piece,
                                                  const uint8_t* data, size_t length, uint8_t fromStore)
{
    if (piece > kLastLutPiece || data == nullptr) {
        return;
    }
    const bool all = slot == inputport::kAllSlots;
    const uint8_t first = all ? 0 : piece;
    const uint8_t last = all ? kLastLutPiece : piece;
    size_t needed = 0;
    for (uint8_t k = first; k <= last; ++k) {
        needed = std::max(needed, lutPieceSize(k));
    }
    if (fromStore == 0 && length < needed) {
        spdlog::warn("setInput3DLUTDestCoordinate: a LUT piece of {} bytes, {} needed; nothing sent", length, needed);
        return;
    }
    inputport::forEach(slot, boardType, port, [&](const CInputBoardSimulator& board, const CInputPortSimulator& input,
                                                  CVideoSource& source) {
        std::unique_ptr<tagSVibVideo3DLutParam> lut;
        if (fromStore != 0) {
            lut = std::make_unique<tagSVibVideo3DLutParam>(source.GetVibVideo3DLutParam());
        }
        for (uint8_t k = first; k <= last; ++k) {
            sendSFrameWrapper(lutPieceCmd(board, input, k, lut ? lut->coordinates[k] : data),
                              "setInput3DLUTDestCoordinate");
        }
    });
}
