#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ActivityLog.h"
#include "inspector/InspectorRoute.h"

class CInspector;

// GET /api/log and GET /api/log?since=<seq>: the activity log as a document
// {"schema":1,"first_seq","last_seq","dropped","entries":[...]}, entries
// oldest first. With since: the entries after it; while there are none, the
// request waits (up to 25 s, 304 then); a since beyond the last seq (an
// earlier run's) answers at once with all that is kept. Requests and
// notifications are decoded here (loggedmessage::fieldsOf), secrets masked.
namespace inspector {

// One entry as the document shows it.
nlohmann::json logEntryJson(const CActivityLog::SEntry& entry);
// The document of the entries after since.
nlohmann::json logDocument(uint64_t since);
// The answer to a request, or nothing while it is to wait (never on the last look).
std::optional<Response> logAnswer(const Request& request, bool last);

}  // namespace inspector

void addLogRoutes(CInspector& inspector);
