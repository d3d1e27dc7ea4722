// Black level, shadow and highlight curves of the input ports, command 0x45.
#include <cstring>

#include "calc/SaturatedCast.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/InputPortWalk.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"

namespace {
constexpr uint16_t kTableFrameLength = 1052;
constexpr uint16_t kEnableFrameLength = 34;
constexpr size_t kPieceEntries = 512;
constexpr size_t kPieces = CArmToFpgaFrame::kBlackLevelEntries / kPieceEntries;

// One channel's curve from its offset, gain and lift.
void fillCurve(float offset, float gain, double lift, uint16_t* table)
{
    for (size_t i = 0; i < CArmToFpgaFrame::kBlackLevelEntries; ++i) {
        const float x = static_cast<float>(i) / 4095.0f;
        const float t = static_cast<float>((1.0 - x) * lift * 0.5 + x);
        const float v = ((t * gain) + offset) * 4095.0f + 0.4f;
        table[i] = SaturatedUnsigned<uint16_t>(v, 4095);
    }
}

float offsetOf(float ratio) { return static_cast<float>(static_cast<double>(ratio - 1.0f) * 0.3333333333333333); }
float gainOf(float ratio) { return static_cast<float>(static_cast<double>(ratio - 1.0f) * 0.3333333333333333 + 1.0); }

uint8_t bitWidthCode()
{
    return static_cast<uint8_t>(CDeviceSimulator::m_helper.getBasicData()->GetVpMiscellaneous() >> 8);
}

std::vector<tagSA2FCmdDeal> tableCmds(uint16_t slot, uint8_t boardType, uint8_t portIdx)
{
    std::vector<tagSA2FCmdDeal> cmds;
    const uint8_t width = bitWidthCode();
    CDeviceBase* device = currentDevice();
    inputport::forEach(slot, boardType, portIdx, [&](const CInputBoardSimulator& board,
                                                     const CInputPortSimulator& port, CVideoSource& source) {
        SColorShadow shadow;
        SColorHighlight highlight;
        if (device != nullptr) {
            shadow = device->GetColorShadow(signalMaskOf(board, port));
            highlight = device->GetColorHighlight(signalMaskOf(board, port));
        }
        uint16_t tables[3][CArmToFpgaFrame::kBlackLevelEntries] = {};
        CArmToFpgaFrame::BlackLevelShadowHightlighAdjust(
            shadow, highlight, static_cast<float>(source.getVideoColorAdjust().blackLevel), tables);
        std::vector<tagSA2FCmdDeal> port24 = CArmToFpgaFrame::blackLevelTableCmds(board, port, tables, width);
        cmds.insert(cmds.end(), port24.begin(), port24.end());
    });
    return cmds;
}

std::vector<tagSA2FCmdDeal> enableCmds(uint16_t slot, uint8_t boardType, uint8_t portIdx, int enable)
{
    std::vector<tagSA2FCmdDeal> cmds;
    inputport::forEach(slot, boardType, portIdx,
                       [&](const CInputBoardSimulator& board, const CInputPortSimulator& port, CVideoSource&) {
                           tagSA2FCmdDeal cmd = CArmToFpgaFrame::inputPortCmd(
                               board, port, A2FCmd_BlackLevelShadowHighlight, kEnableFrameLength);
                           cmd.payload[17] = 1;
                           cmd.payload[18] = port.GetPortIdx();
                           cmd.payload[19] = 1;
                           cmd.payload[25] = static_cast<uint8_t>(enable & 0xFF);
                           cmds.push_back(cmd);
                       });
    return cmds;
}

}  // namespace

void CArmToFpgaFrame::BlackLevelShadowHightlighAdjust(SColorShadow shadow, SColorHighlight highlight,
                                                      float blackLevel, BlackLevelTables& tables)
{
    const double lift = static_cast<double>(blackLevel / 10000.0f) - 1.0;
    const double s[3] = {shadow.red, shadow.green, shadow.blue};
    const double h[3] = {highlight.red, highlight.green, highlight.blue};
    for (int c = 0; c < 3; ++c) {
        fillCurve(offsetOf(static_cast<float>(s[c] / 100.0)), gainOf(static_cast<float>(h[c] / 100.0)), lift,
                  tables[c]);
    }
}

void CArmToFpgaFrame::BlackShadowHightlighAdjustOne(float shadow, float highlight, float black, uint8_t index,
                                                    uint16_t (*tables)[kBlackLevelEntries])
{
    if (tables != nullptr) {
        fillCurve(offsetOf(shadow), gainOf(highlight), static_cast<double>(black) - 1.0, tables[index]);
    }
}

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::blackLevelTableCmds(const CInputBoardSimulator& board,
                                                                 const CInputPortSimulator& port,
                                                                 const BlackLevelTables& tables,
                                                                 uint8_t bitWidthCode)
{
    std::vector<tagSA2FCmdDeal> cmds;
    cmds.reserve(3 * kPieces);
    tagSA2FCmdDeal cmd = inputPortCmd(board, port, A2FCmd_BlackLevelShadowHighlight, kTableFrameLength);
    cmd.payload[17] = 1;
    cmd.payload[18] = port.GetPortIdx();
    cmd.payload[26] = bitWidthCode;
    for (uint8_t c = 0; c < 3; ++c) {
        cmd.payload[25] = c;
        for (uint8_t k = 0; k < kPieces; ++k) {
            cmd.payload[27] = k;
            uint8_t* at = &cmd.payload[28];
            for (size_t i = 0; i < kPieceEntries; ++i) {
                const uint16_t wire = static_cast<uint16_t>(tables[c][k * kPieceEntries + i] << 4);
                at[2 * i] = static_cast<uint8_t>(wire & 0xFF);
                at[2 * i + 1] = static_cast<uint8_t>(wire >> 8);
            }
            cmds.push_back(cmd);
        }
    }
    return cmds;
}

void CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(uint16_t slot, uint8_t boardType, uint8_t port)
{
    sendAll(tableCmds(slot, boardType, port), "setBlackLevelShadowHighlightAdjust");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust_ex(uint16_t slot, uint8_t boardType,
                                                                                 uint8_t port)
{
    return wrapAll(tableCmds(slot, boardType, port), "setBlackLevelShadowHighlightAdjust_ex");
}

void CArmToFpgaFrame::setBlackLevelShadowHighlightAdjustEnable(uint16_t slot, uint8_t boardType, uint8_t port,
                                                               int enable)
{
    sendAll(enableCmds(slot, boardType, port, enable), "setBlackLevelShadowHighlightAdjustEnable");
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setBlackLevelShadowHighlightAdjustEnable_ex(uint16_t slot,
                                                                                       uint8_t boardType,
                                                                                       uint8_t port, int enable)
{
    return wrapAll(enableCmds(slot, boardType, port, enable), "setBlackLevelShadowHighlightAdjustEnable_ex");
}

void CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(uint16_t slot, uint8_t boardType, uint8_t port)
{
    setBlackLevelShadowHighlightAdjust(slot, boardType, port);
    setBlackLevelShadowHighlightAdjustEnable(slot, boardType, port, 1);
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp_ex(uint16_t slot, uint8_t boardType,
                                                                                   uint8_t port)
{
    Wrappers out = setBlackLevelShadowHighlightAdjust_ex(slot, boardType, port);
    Wrappers enable = setBlackLevelShadowHighlightAdjustEnable_ex(slot, boardType, port, 1);
    out.insert(out.end(), enable.begin(), enable.end());
    return out;
}
