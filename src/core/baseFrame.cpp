#include "core/baseFrame.h"

#include "core/FrameRoute.h"
#include "core/frameFactory.h"

void CFpgaToArmBaseFrame::response(const std::shared_ptr<_stFrameWrapper>& answer)
{
    if (!answer) {
        return;
    }
    frameroute::sendFrame(answer);
}

BEXON_REGISTER_FRAME(CBaseFrame)
BEXON_REGISTER_FRAME(CArmToHostBaseFrame)
BEXON_REGISTER_FRAME(CFpgaToArmBaseFrame)

// Keeps this file linked in with the frame registry.
extern const int g_frameLink_baseFrame;
const int g_frameLink_baseFrame = 1;
