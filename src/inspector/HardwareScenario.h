#pragma once

// The scenario file of BEXON_HARDWARE_SCENARIO: hardware events at their
// times from ready, replayed on a thread of their own, each event's report
// handed on before the next event changes it again.
namespace hardwareaccess {

// Reads BEXON_HARDWARE_SCENARIO, if set; its events start at ready.
void loadScenario();
// The device is ready: the scenario's clock starts.
void onReady();
// Ends the scenario's thread.
void stop();

}  // namespace hardwareaccess
