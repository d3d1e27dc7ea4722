// Fail-over: the output ports re-marked from the device model's role,
// behaviour and backup pairs, and what depends on that marking sent again.
#include <cstdint>
#include <vector>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/MiravoTypes.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::kAreaBit;
using transshared::kLayoutBit;

}  // namespace

bool CMiravoTrans::refreshFailOver()
{
    if (!CalcNetportBackup()) {
        return false;
    }
    CArmToFpgaFrame::setNetportBackup();
    CArmToFpgaFrame::setProhibitProcNetport();
    uint64_t mask = CalcNetportArea(kAllPorts) ? kAreaBit : 0;
    const std::vector<uint16_t> layouts = CalcCabinetLayout(kAllPorts);
    mask |= layouts.empty() ? 0 : kLayoutBit;
    // Made also with mask 0: it then sends nothing.
    CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(mask, 0, layouts, 0xFF);
    DealAllNetportRcvColorInfo(1, 1);
    return true;
}

bool CMiravoTrans::SetFailOverRole() { return refreshFailOver(); }

bool CMiravoTrans::SetFailOverBehavior(int) { return refreshFailOver(); }

bool CMiravoTrans::SetNetportBackup(const std::vector<SRkPortBackup>&) { return refreshFailOver(); }

bool CMiravoTrans::SetForbiddenVSyncSwitch(bool)
{
    CArmToFpgaFrame::setProhibitVsyncSwitch();
    return true;
}
