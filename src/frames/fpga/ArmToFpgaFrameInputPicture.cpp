// Builders of the per-input picture frames. Until they build their FPGA
// commands each records its call (leastFormCalls).
#include <string>

#include "frames/fpga/ArmToFpgaFrame.h"

namespace {
std::string text(unsigned value) { return std::to_string(value); }
}  // namespace

void CArmToFpgaFrame::setInputVideoEDID(uint16_t slot, uint8_t boardType, uint16_t boardIdx, uint16_t portIdx,
                                        bool powerOn)
{
    recordLeastFormCall("setInputVideoEDID",
                        {text(slot), text(boardType), text(boardIdx), text(portIdx), powerOn ? "true" : "false"});
}

void CArmToFpgaFrame::setLowDelay() { recordLeastFormCall("setLowDelay", {}); }

void CArmToFpgaFrame::setVideoBright(uint16_t slot, uint8_t boardType, uint8_t boardIdx, uint8_t port)
{
    recordLeastFormCall("setVideoBright", {text(slot), text(boardType), text(boardIdx), text(port)});
}

void CArmToFpgaFrame::setVideoPictureAdjust(uint16_t slot, uint8_t boardType, uint8_t boardIdx, uint8_t port)
{
    recordLeastFormCall("setVideoPictureAdjust", {text(slot), text(boardType), text(boardIdx), text(port)});
}

void CArmToFpgaFrame::setBalance(uint16_t slot, uint8_t boardType, uint8_t unused)
{
    recordLeastFormCall("setBalance", {text(slot), text(boardType), text(unused)});
}

void CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(uint16_t slot, uint8_t boardType, uint8_t port)
{
    setBlackLevelShadowHighlightAdjust(slot, boardType, port);
    setBlackLevelShadowHighlightAdjustEnable(slot, boardType, port, 1);
}

void CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(uint16_t slot, uint8_t boardType, uint8_t port)
{
    recordLeastFormCall("setBlackLevelShadowHighlightAdjust", {text(slot), text(boardType), text(port)});
}

void CArmToFpgaFrame::setBlackLevelShadowHighlightAdjustEnable(uint16_t slot, uint8_t boardType, uint8_t port,
                                                               int enable)
{
    recordLeastFormCall("setBlackLevelShadowHighlightAdjustEnable",
                        {text(slot), text(boardType), text(port), std::to_string(enable)});
}

void CArmToFpgaFrame::enable14DirectionColorAdjustVariable(uint16_t slot, uint8_t boardType, uint8_t port)
{
    recordLeastFormCall("enable14DirectionColorAdjustVariable", {text(slot), text(boardType), text(port)});
}

void CArmToFpgaFrame::set14DirectionColorAdjustVariable(uint16_t slot, uint8_t boardType, uint8_t port)
{
    recordLeastFormCall("set14DirectionColorAdjustVariable", {text(slot), text(boardType), text(port)});
}

void CArmToFpgaFrame::setInputColorCurveParam(uint16_t slot, uint8_t boardType, uint8_t port)
{
    recordLeastFormCall("setInputColorCurveParam", {text(slot), text(boardType), text(port)});
}

void CArmToFpgaFrame::setInput3DLUTParam(uint16_t slot, uint8_t boardType, uint8_t port)
{
    recordLeastFormCall("setInput3DLUTParam", {text(slot), text(boardType), text(port)});
}

void CArmToFpgaFrame::setInput3DLUTDestCoordinate(uint16_t slot, uint8_t boardType, uint8_t port, uint8_t chunk,
                                                  const uint8_t* data, uint8_t fromModel)
{
    constexpr uint8_t kLastChunk = 32;
    if (chunk > kLastChunk || (fromModel != 1 && data == nullptr)) {
        return;
    }
    recordLeastFormCall("setInput3DLUTDestCoordinate",
                        {text(slot), text(boardType), text(port), text(chunk), fromModel == 1 ? "model" : "data"});
}
