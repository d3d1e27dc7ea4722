/*
 * Passes each method's name, and those arguments it uses as text, to
 * CArmToFpgaFrame::recordLeastFormCall, and changes no card or port state here.
 */
#include <string>
#include <vector>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "miravo/CMiravoTrans.h"

// The record holds useStored alone; the first argument leaves no trace.
void CMiravoTrans::SetRcvsPQGain(const int& /*unused*/, const int& useStored)
{
    CArmToFpgaFrame::recordLeastFormCall("SetRcvsPQGain", {std::to_string(useStored)});
}

// The list is empty on each call, so a caller that merges it gains no port.
std::vector<uint16_t> CMiravoTrans::CalcBackupNetportRcvColorSpace()
{
    CArmToFpgaFrame::recordLeastFormCall("CalcBackupNetportRcvColorSpace", {});
    return {};
}

void CMiravoTrans::LoadUsedCabinetLxy() { CArmToFpgaFrame::recordLeastFormCall("LoadUsedCabinetLxy", {}); }

void CMiravoTrans::DealAllNetportRcvColorInfo(int bright, int colourSpace)
{
    CArmToFpgaFrame::recordLeastFormCall("DealAllNetportRcvColorInfo", {std::to_string(bright), std::to_string(colourSpace)});
}

void CMiravoTrans::setScreenLxy()
{
    CArmToFpgaFrame::recordLeastFormCall("setScreenLxy", {});
}

void CMiravoTrans::setOGCustomTargetColorSpace()
{
    CArmToFpgaFrame::recordLeastFormCall("setOGCustomTargetColorSpace", {});
}
