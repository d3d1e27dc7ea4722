// Colour space and balance of an input on the hardware: recorded with the
// other builders that do not reach the video sources and the FPGAs yet.
#include <string>
#include <vector>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"

namespace {

std::vector<std::string> texts(std::initializer_list<int> values)
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (int value : values) {
        out.push_back(std::to_string(value));
    }
    return out;
}

// The present input port at slot, board type and port index. Values the
// hardware model's narrower fields cannot hold find nothing, so that no
// key wraps onto another port (255 would also match any board type).
std::shared_ptr<CInputPortSimulator> presentInputPort(int slot, int boardType, int portIndex)
{
    if (slot < 0 || slot > 0xFFFF || boardType < 0 || boardType >= 0xFF || portIndex < 0 || portIndex > 0xFF) {
        return nullptr;
    }
    return CDeviceSimulator::getInstance()->getInputPortSimulator(
        static_cast<uint16_t>(slot), static_cast<uint8_t>(boardType), static_cast<uint8_t>(portIndex), 1);
}

}  // namespace

bool CMiravoTrans::SetSignalColorspace(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                       int globalSelect, int redSelect, int redX, int redY, int greenSelect,
                                       int greenX, int greenY, int blueSelect, int blueX, int blueY, int whiteSelect,
                                       int whiteX, int whiteY, bool hdmiInfoFrame)
{
    std::vector<std::string> args =
        texts({slot, boardType, sameBoardIndex, signalIndex, signalType, globalSelect, redSelect, redX, redY,
               greenSelect, greenX, greenY, blueSelect, blueX, blueY, whiteSelect, whiteX, whiteY});
    args.emplace_back(hdmiInfoFrame ? "true" : "false");
    CArmToFpgaFrame::recordLeastFormCall("SetSignalColorspace", std::move(args));
    return true;
}

bool CMiravoTrans::SetSignalBalance(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                    int balance, int deEmphasis, int outputSwing)
{
    CArmToFpgaFrame::recordLeastFormCall(
        "SetSignalBalance",
        texts({slot, boardType, sameBoardIndex, signalIndex, signalType, balance, deEmphasis, outputSwing}));
    return presentInputPort(slot, boardType, signalIndex) != nullptr;
}
