// Output-port commands 0x0bxx: the command classes of the output ports.
#include "frames/host/HostCommandData.h"

#define BEXON_FAMILY_COMMAND(cls) BEXON_HOST_EMPTY_COMMAND(cls, CHostToArmFrame0b)

// Commands accepted and ignored: no answer, no log line, no change.
BEXON_FAMILY_COMMAND(CHostToArmFrame0b0100)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3200)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3601)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3602)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3701)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3702)
BEXON_FAMILY_COMMAND(CHostToArmFrame0bce00)
BEXON_FAMILY_COMMAND(CHostToArmFrame0bed00)

// Commands whose handlers are not built yet: accepted and ignored like the above.
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3000)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3100)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3300)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3401)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3402)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3403)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3500)

#undef BEXON_FAMILY_COMMAND

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0bxx;
const int g_frameLink_htaframe0bxx = 1;
