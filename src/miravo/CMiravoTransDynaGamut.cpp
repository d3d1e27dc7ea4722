// Dynamic gamut on the hardware: recorded with the other builders that do
// not reach the output group and the FPGAs yet.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/ValueTypes.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "miravo/CMiravoTrans.h"

namespace {
std::string flag(bool on) { return on ? "true" : "false"; }
}  // namespace

bool CMiravoTrans::SetDynaOnOff(bool enable)
{
    CArmToFpgaFrame::recordLeastFormCall("SetDynaOnOff", {flag(enable)});
    return true;
}

bool CMiravoTrans::SetDynaColorspace(int globalSelect, int redSelect, int redX, int redY, int greenSelect,
                                     int greenX, int greenY, int blueSelect, int blueX, int blueY, int whiteSelect,
                                     int whiteX, int whiteY, int colorTemperature, bool hdmiInfoFrame)
{
    std::vector<std::string> args;
    for (int value : {globalSelect, redSelect, redX, redY, greenSelect, greenX, greenY, blueSelect, blueX, blueY,
                      whiteSelect, whiteX, whiteY, colorTemperature}) {
        args.push_back(std::to_string(value));
    }
    args.push_back(flag(hdmiInfoFrame));
    CArmToFpgaFrame::recordLeastFormCall("SetDynaColorspace", std::move(args));
    return true;
}

bool CMiravoTrans::SetCustomColorGamut(const SDColorGamutInfo& gamut)
{
    std::vector<std::string> args;
    for (float value : {gamut.rb, gamut.rx, gamut.ry, gamut.gb, gamut.gx, gamut.gy, gamut.bb, gamut.bx, gamut.by,
                        gamut.wb, gamut.wx, gamut.wy}) {
        args.push_back(fmt::format("{}", value));
    }
    CArmToFpgaFrame::recordLeastFormCall("SetCustomColorGamut", std::move(args));
    return true;
}

bool CMiravoTrans::SetDynaColorTempAdjust(bool enable)
{
    CArmToFpgaFrame::recordLeastFormCall("SetDynaColorTempAdjust", {flag(enable)});
    return true;
}
