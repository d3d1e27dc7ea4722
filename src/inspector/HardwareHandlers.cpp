#include "inspector/HardwareHandlers.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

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

void logOutcome(const std::string& kind, const hwevents::SResult& result, const char* from)
{
    if (result.ok) {
        spdlog::info("hardware event {} from {} applied", kind, from);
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
    const std::string kind = request.path.substr(std::min(request.path.size(), std::strlen(kEventPrefix)));
    const hwevents::SResult result = hwevents::applyText(kind, request.body);
    logOutcome(kind, result, "the inspector");
    if (!result.ok) {
        return jsonResponse(400, {{"error", result.message}, {"field", result.field.empty() ? "event" : result.field}});
    }
    return jsonResponse(200, {{"event", kind}, {"applied", true}});
}

inspector::Response listEvents(const inspector::Request&) { return jsonResponse(200, hwevents::catalogue()); }

}  // namespace hardwareaccess
