// Receiving-card order indication of the output ports: recorded with the
// other builders that do not reach the receiving cards yet.
#include <string>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "miravo/CMiravoTrans.h"

bool CMiravoTrans::SetNetworkPortOrder(int port, bool enable)
{
    CArmToFpgaFrame::recordLeastFormCall("SetNetworkPortOrder", {std::to_string(port), enable ? "true" : "false"});
    return true;
}
