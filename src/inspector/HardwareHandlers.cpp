/*
 * Turns HTTP requests into hardware events and records how each one ended. postEvent checks the
 * token before anything else, takes the event's name from the path, applies the body and answers
 * 200 or 400. logOutcome, which the scenario's thread calls too, writes the outcome to the
 * activity log and the text log.
 */
#include "inspector/HardwareHandlers.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/ActivityLog.h"
#include "inspector/HardwareToken.h"

namespace hardwareaccess {
namespace {

using nlohmann::json;

constexpr const char* kEventPrefix = "/api/hardware/";

inspector::Response jsonResponse(int status, const json& body)
{
    inspector::Response response;
    response.status = status;
    response.body = body.dump() + "\n";
    return response;
}

}  // namespace

void logOutcome(const std::string& kind, const nlohmann::json& params, const hwevents::SResult& result,
                const char* from)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::HardwareEvent;
    entry.event = activitylog::bounded(kind);
    // A strict dump would throw on invalid UTF-8, so such bytes are replaced.
    const std::string parameters = params.is_object() ? params.dump(-1, ' ', false, json::error_handler_t::replace) : "{}";
    // Parameters that are too long become {} whole, since a cut text would no longer be JSON.
    entry.parameters = parameters.size() <= CActivityLog::kMaxText ? parameters : "{}";
    entry.applied = result.ok;
    entry.changed = result.ok && result.changed;
    entry.from = std::strcmp(from, "the scenario") == 0 ? "scenario" : "http";
    if (!result.ok) {
        entry.reason = activitylog::bounded(result.field.empty() ? result.message : result.field + ": " + result.message);
    }
    CActivityLog::instance().append(std::move(entry));
    if (result.ok) {
        spdlog::info("hardware event {} from {} applied{}", kind, from, result.changed ? "" : ": nothing changed");
    } else {
        spdlog::info("hardware event {} from {} refused: {} ({})", kind, from, result.message,
                     result.field.empty() ? "event" : result.field);
    }
}

inspector::Response postEvent(const inspector::Request& request)
{
    if (std::optional<inspector::Response> refusal = refusedWithoutToken(request)) {
        return *refusal;
    }
    // min keeps substr in range: a path shorter than the prefix gives an empty kind instead of an
    // exception.
    const std::string kind = request.path.substr(std::min(request.path.size(), std::strlen(kEventPrefix)));
    const hwevents::SResult result = hwevents::applyText(kind, request.body);
    // Parsed again for the log alone; with exceptions off, a malformed body becomes a discarded
    // value, which logOutcome shows as {}.
    logOutcome(kind, json::parse(request.body, nullptr, false), result, "the inspector");
    if (!result.ok) {
        return jsonResponse(400, {{"error", result.message}, {"field", result.field.empty() ? "event" : result.field}});
    }
    return jsonResponse(200, {{"event", kind}, {"applied", true}, {"changed", result.changed}});
}

inspector::Response listEvents(const inspector::Request&) { return jsonResponse(200, hwevents::catalogue()); }

}  // namespace hardwareaccess
