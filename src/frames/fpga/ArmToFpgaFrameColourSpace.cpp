#include <string>

#include "frames/fpga/ArmToFpgaFrame.h"

void CArmToFpgaFrame::setColorSpaceConversionCoefficient(uint16_t slot, uint8_t boardType, uint16_t portIdx)
{
    recordLeastFormCall("setColorSpaceConversionCoefficient",
                        {std::to_string(slot), std::to_string(boardType), std::to_string(portIdx)});
}

void CArmToFpgaFrame::setGrayRangeExtend(uint16_t slot, uint8_t boardType, uint8_t unused)
{
    recordLeastFormCall("setGrayRangeExtend", {std::to_string(slot), std::to_string(boardType), std::to_string(unused)});
}
