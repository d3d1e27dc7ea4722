#include "core/athFrame.h"
#include "core/frameFactory.h"

BEXON_REGISTER_FRAME(CArmToHostFrame00ef)
BEXON_REGISTER_FRAME(CArmToHostFrame00F1)
BEXON_REGISTER_FRAME(CArmToHostFrame00F2)
BEXON_REGISTER_FRAME(CArmToHostFrame00F3)
BEXON_REGISTER_FRAME(CArmToHostFrame00F4)
BEXON_REGISTER_FRAME(CArmToHostFrame00F5)

// Keeps this file linked in with the frame registry.
extern const int g_frameLink_athFrame00xx;
const int g_frameLink_athFrame00xx = 1;
