#include "core/LeastFormCalls.h"
#include "frames/output/ArmToRcvCardFrame.h"

void CArmToRcvCardFrame::loadRcvCardParam() { leastformcalls::record("loadRcvCardParam", {}); }
