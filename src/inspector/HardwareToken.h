#pragma once

#include <string>

// Who may send hardware events: a token made at start, written owner-only
// to the run's data folder (or the file BEXON_HARDWARE_TOKEN_FILE names),
// and checked on every event as "Authorization: Bearer <token>".
namespace hardwareaccess {

// The token file's name in the run's data folder.
inline constexpr const char* kTokenFileName = "hardware-events.token";

// False when BEXON_HARDWARE_EVENTS is "off": no paths, no token, no scenario.
bool enabled();

// Makes the token and writes it to the file (mode 0600 from its creation)
// in the folder; false, with an error logged, when it cannot be written.
bool makeToken(const std::string& folder);
// Whether an Authorization header value carries the token, compared in
// constant time; false while no token was made.
bool authorized(const std::string& authorization);

}  // namespace hardwareaccess
