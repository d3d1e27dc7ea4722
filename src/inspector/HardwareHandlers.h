#pragma once

#include <string>

#include "hardware/HardwareEvents.h"
#include "inspector/InspectorRoute.h"

// The inspector's hardware paths: POST /api/hardware/<event>, which applies
// one event to the simulated hardware when the request carries the run's
// token, and GET /api/hardware, the catalogue of events and parameters.
namespace hardwareaccess {

inspector::Response postEvent(const inspector::Request& request);
inspector::Response listEvents(const inspector::Request& request);

// The log line of an event applied or refused; from: "the inspector" or
// "the scenario".
// Each goes to the activity log too, with its parameters (an object, else
// none are shown).
void logOutcome(const std::string& kind, const nlohmann::json& params, const hwevents::SResult& result,
                const char* from);

}  // namespace hardwareaccess
