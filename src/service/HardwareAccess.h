#pragma once

#include <string>

#include "service/InspectorRoute.h"

// The service's side of the hardware events: who may send them (a token
// made at start), the answers to the inspector's hardware paths, the
// scenario file replayed from ready, and what follows a change of the
// simulated hardware (the board report sent at once, a detection pass).
namespace hardwareaccess {

// The token file's name in the run's data folder.
inline constexpr const char* kTokenFileName = "hardware-events.token";

// False when BEXON_HARDWARE_EVENTS is "off": no paths, no token.
bool enabled();

// Makes the token and writes it to the file (mode 0600 from its creation)
// in the folder; false, with an error logged, when it cannot be written.
bool makeToken(const std::string& folder);
// Whether an Authorization header value carries the token, compared in
// constant time; false while no token was made.
bool authorized(const std::string& authorization);

// POST /api/hardware/<event> and GET /api/hardware.
inspector::Response postEvent(const inspector::Request& request);
inspector::Response listEvents(const inspector::Request& request);

// Installs what a change of the simulated hardware sets going.
void installHooks();

// Reads BEXON_HARDWARE_SCENARIO, if set; its events start at ready.
void loadScenario();
// The device is ready: the scenario's clock starts.
void onReady();
// Ends the scenario's thread.
void stop();

}  // namespace hardwareaccess
