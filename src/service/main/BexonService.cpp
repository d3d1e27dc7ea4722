#include "inspector/InspectorStart.h"
#include "service/BexonService.h"
#include "service/libevent.h"

// Before the other static initialisers run: an interrupt during them is
// kept for the loop instead of being lost or ignored.
__attribute__((constructor(101))) static void takeInterruptEarly() { CLibevent::catchEarlyInterrupt(); }

int main(int argc, char** argv)
{
    installInspector();
    return bexonServiceMain(argc, argv);
}
