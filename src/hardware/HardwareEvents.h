#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Events that change the simulated hardware on purpose: an input's signal,
// an output link, a board pulled, receiving cards, temperatures, the
// genlock reference, a silent FPGA link. Each is checked whole before it
// changes anything.
namespace hwevents {

struct SResult {
    bool ok = false;
    // Applied: whether the hardware's state changed (an event that finds
    // it so already changes nothing and sends nothing).
    bool changed = false;
    // On a refusal: the member of the event that is wrong ("" for the event
    // as a whole) and what is wrong with it.
    std::string field;
    std::string message;
};

// Applies the event of that kind with its parameters (a JSON object).
SResult apply(const std::string& kind, const nlohmann::json& params);
// Checks the event's kind and parameters (names, types, ranges) as apply
// does, without looking at or changing the hardware: whether its slot,
// port or card exists is left to apply.
SResult check(const std::string& kind, const nlohmann::json& params);
// Parses the body first: bad JSON is refused naming the "body".
SResult applyText(const std::string& kind, const std::string& body);

// The events and their parameters, as {"events": [{"name", "description",
// "parameters": [{"name", "type", "required", "minimum", "maximum", ...}]}]}.
nlohmann::json catalogue();

// The FPGA link as the state shows it: {"silent", "silence_ends"} (the end
// as UTC text while silent, else null).
nlohmann::json linkState();
// Seconds since the last board report was handed on; null before the first.
nlohmann::json reportAgeSeconds();

}  // namespace hwevents
