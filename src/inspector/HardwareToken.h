#pragma once

#include <optional>
#include <string>

#include "inspector/InspectorRoute.h"

// Who may send hardware events: a token made at start, written owner-only
// to the run's data folder (or the file BEXON_HARDWARE_TOKEN_FILE names),
// and checked on every event as "Authorization: Bearer <token>".
namespace hardwareaccess {

// The token file's name in the run's data folder.
inline constexpr const char* kTokenFileName = "hardware-events.token";

// False when BEXON_HARDWARE_EVENTS is "off": no paths, no token, no scenario.
bool enabled();

// Where the token goes: the file BEXON_HARDWARE_TOKEN_FILE names, else
// kTokenFileName in the folder.
std::string tokenPath(const std::string& folder);
// Makes the token and writes it to tokenPath(folder) (mode 0600 from its
// creation, under a temporary name renamed over it); false, with one error
// line saying that the service does not start, when it cannot be written.
bool makeToken(const std::string& folder);
// Whether a token was made in this run.
bool tokenMade();
// Whether an Authorization header value carries the token, compared in
// constant time; false while no token was made.
bool authorized(const std::string& authorization);
// The 401 answer to a request without the token, logged naming what it
// asked for; nothing when it carries the token.
std::optional<inspector::Response> refusedWithoutToken(const inspector::Request& request);

}  // namespace hardwareaccess
