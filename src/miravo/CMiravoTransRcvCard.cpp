// Receiving-card beacons and calibration, and the seam crosshair: recorded
// with the other builders that do not reach the cards and the FPGAs yet.
#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "miravo/CMiravoTrans.h"

namespace {
std::string flag(bool on) { return on ? "true" : "false"; }
}  // namespace

bool CMiravoTrans::SetBeaconEnable(const std::vector<std::string>& cabinetIds, bool on)
{
    if (cabinetIds.size() > kMaxBeaconIds) {
        return false;
    }
    std::vector<std::string> args(cabinetIds);
    args.push_back(flag(on));
    CArmToFpgaFrame::recordLeastFormCall("SetBeaconEnable", std::move(args));
    return true;
}

bool CMiravoTrans::AbandonAllBeacon()
{
    CArmToFpgaFrame::recordLeastFormCall("AbandonAllBeacon", {});
    return true;
}

bool CMiravoTrans::SetRcvCalibration(const std::string& cabinetId, int type)
{
    CArmToFpgaFrame::recordLeastFormCall("SetRcvCalibration", {cabinetId, std::to_string(type)});
    SReceiverStatus card;
    return m_pDeviceBase != nullptr && m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), card);
}

bool CMiravoTrans::SeamsSetCrosshair(bool rowValid, int rowPos, int rowStart, int rowEnd, bool colValid, int colPos,
                                     int colStart, int colEnd)
{
    CArmToFpgaFrame::recordLeastFormCall(
        "SeamsSetCrosshair", {flag(rowValid), std::to_string(rowPos), std::to_string(rowStart), std::to_string(rowEnd),
                              flag(colValid), std::to_string(colPos), std::to_string(colStart), std::to_string(colEnd)});
    return true;
}
