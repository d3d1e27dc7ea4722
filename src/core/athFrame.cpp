#include "core/athFrame.h"

#include "core/frameFactory.h"

BEXON_REGISTER_FRAME(CArmToHostFrame00)

// Keeps this file linked in with the frame registry.
extern const int g_frameLink_athFrame;
const int g_frameLink_athFrame = 1;
