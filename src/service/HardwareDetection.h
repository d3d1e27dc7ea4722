#pragma once

// What a change of the simulated hardware sets going, in every run (the
// inspector or not): a changed board report goes out at once by the road
// of every report, and changed receiving cards are found by the
// processor's detection passes, whose thread is started with the first
// change.
void installHardwareDetection();
