#include "core/htaFrame.h"

#include "core/frameFactory.h"

BEXON_REGISTER_FRAME(CHostToArmFrame00)
BEXON_REGISTER_FRAME(CHostToArmFrame04)
BEXON_REGISTER_FRAME(CHostToArmFrame0b)
BEXON_REGISTER_FRAME(CHostToArmFrame10)

// Keeps this file linked in with the frame registry.
extern const int g_frameLink_htaFrame;
const int g_frameLink_htaFrame = 1;
