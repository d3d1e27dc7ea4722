/*
 * Checks named hardware events against one table and applies them to the simulated hardware.
 * applyText parses a body and passes it to apply, which runs checkShape and then the event's
 * handler; check stops after checkShape and leaves the hardware alone. The handlers change the
 * CSimulatedHardware singleton, or the thermal zone text, and answer with an SResult that names
 * the wrong field on refusal. The same table feeds catalogue, so what is listed and what is
 * enforced agree. linkState and reportAgeSeconds only read the hardware's state.
 */
#include "hardware/HardwareEvents.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/SimulatedHardware.h"
#include "platform/Platform.h"

namespace hwevents {
namespace {

using nlohmann::json;

// A new kind needs a case in typeName and in checkValue; catalogue gives a range for every kind
// but Text and Boolean.
enum class EType { Integer, Number, Boolean, Text, NumberOrNull };

// The table fills these fields by position, so their order is part of every entry below.
struct SParam {
    const char* name;
    EType type;
    bool required;
    // Both bounds are themselves allowed. For Boolean and Text they are set to 0 and not read.
    double minimum;
    double maximum;
    std::vector<std::string> choices;  // for a text, the words it may be
    const char* description;
};

// Checked parameters, by name; a missing optional one is absent.
using Params = json;
using Apply = std::function<SResult(const Params&)>;

// The handler in apply gets parameters that checkShape has passed: known names, required ones
// present, types and ranges right. That is why handlers read required ones with at() and ask
// contains() only for optional ones.
struct SEvent {
    const char* name;
    const char* description;
    std::vector<SParam> params;
    Apply apply;
};

// With changed false the event was accepted but the hardware was already in that state.
SResult ok(bool changed = true) { return SResult{true, changed, {}, {}}; }
SResult refused(std::string field, std::string message)
{
    return SResult{false, false, std::move(field), std::move(message)};
}

// A change of the report, or one that named nothing there.
SResult named(const CSimulatedHardware::SChange& change, const Params& p)
{
    // The missing name doubles as the field of the refusal. If the caller gave that parameter, its
    // value is quoted, as in "no such slot 9 on the processor"; otherwise there is no value to
    // show and the shorter message is used.
    const std::string& wrong = change.missing;
    if (wrong.empty()) {
        return ok(change.changed);
    }
    if (p.contains(wrong)) {
        return refused(wrong, fmt::format("no such {} {} on the processor", wrong, p.at(wrong).dump()));
    }
    return refused(wrong, fmt::format("the processor has no {}", wrong));
}

const char* typeName(EType type)
{
    switch (type) {
    case EType::Integer:
        return "integer";
    case EType::Number:
        return "number";
    case EType::Boolean:
        return "boolean";
    case EType::Text:
        return "string";
    case EType::NumberOrNull:
        return "number or null";
    }
    // There is no default case, so a compiler that warns about switches can point out a kind left
    // out above.
    return "";
}

// The ranges of slot and port are exactly those of uint16_t and uint8_t, so u16 and u8 below read
// them without wrapping.
SParam slot(const char* description) { return {"slot", EType::Integer, true, 0, 65535, {}, description}; }
SParam port(const char* description) { return {"port", EType::Integer, true, 0, 255, {}, description}; }
SParam flag(const char* name, bool required, const char* description)
{
    return {name, EType::Boolean, required, 0, 0, {}, description};
}

// For required parameters only: at() throws when the name is absent. The conversion does not check
// the range, so the table's maximum has to fit the type.
uint16_t u16(const Params& p, const char* name) { return p.at(name).get<uint16_t>(); }
uint8_t u8(const Params& p, const char* name) { return p.at(name).get<uint8_t>(); }

// An output port that holds receiving cards: a net port of an output board.
SResult checkCardPort(const Params& p)
{
    for (const CSimulatedHardware::SBoard& board : CSimulatedHardware::instance().boards()) {
        // A board without output ports is passed over, so the slot of an input board is refused as
        // a missing slot. On a board with 16 output ports, 0 to 15 pass and 16 is refused as the
        // port.
        if (board.slot == u16(p, "slot") && board.outputPorts > 0) {
            return u8(p, "port") < board.outputPorts ? ok() : named(CSimulatedHardware::SChange("port"), p);
        }
    }
    return named(CSimulatedHardware::SChange("slot"), p);
}

SResult receivingCard(const Params& p)
{
    // The slot and port are checked first, so the chain length is asked only for a port that
    // exists.
    if (SResult port = checkCardPort(p); !port.ok) {
        return port;
    }
    const uint16_t slotNumber = u16(p, "slot");
    const uint8_t position = u8(p, "port");
    const uint16_t number = u16(p, "card");
    const uint16_t chain = CFpgaLinkSimulator::getInstance()->chainLength(slotNumber, position);
    // Cards count from 0: a chain of 100 takes 0 to 99, and an empty chain refuses every number.
    if (number >= chain) {
        return refused("card", fmt::format("the port's chain holds {} cards: no card {}", chain, number));
    }
    // Starts from the card's current state and overwrites just what was given, so readings left
    // out of the event keep their values when the card is written back.
    CSimulatedHardware::SCard card = CSimulatedHardware::instance().card(slotNumber, position, number);
    if (p.contains("present")) {
        card.present = p.at("present").get<bool>();
    }
    if (p.contains("temperature")) {
        card.temperature = p.at("temperature").get<int>();
    }
    if (p.contains("fanSpeed")) {
        card.fanSpeed = p.at("fanSpeed").get<uint16_t>();
    }
    if (p.contains("powerNormal")) {
        card.powerNormal = p.at("powerNormal").get<bool>();
    }
    if (p.contains("voltage")) {
        card.voltage = p.at("voltage").get<double>();
    }
    if (p.contains("reply")) {
        const std::string reply = p.at("reply").get<std::string>();
        // checkValue has already limited the word to the three choices, so the last branch means
        // "normal". Without a reply parameter the earlier spoiling stays in force.
        card.spoil = reply == "wrong-checksum" ? CSimulatedHardware::ESpoil::Checksum
                     : reply == "cut"          ? CSimulatedHardware::ESpoil::Cut
                                               : CSimulatedHardware::ESpoil::None;
    }
    return ok(CSimulatedHardware::instance().setCard(slotNumber, position, number, card));
}

const std::vector<SEvent>& events()
{
    // Built on the first call and kept for the life of the program, so the event pointer that
    // checkShape hands out stays valid. The order here is the order in the catalogue.
    static const std::vector<SEvent> list = {
        {"input-signal",
         "An input's signal lost (present false) or locked again (present true).",
         {slot("slot of the input board"), port("input port on the board"),
          flag("present", true, "whether the port receives a signal")},
         [](const Params& p) {
             return named(CSimulatedHardware::instance().setInputSignal(u16(p, "slot"), u8(p, "port"),
                                                                        p.at("present").get<bool>()),
                          p);
         }},
        {"input-format",
         "An input signal's resolution, frame rate, colour depth or scanning changed; give at least one.",
         {slot("slot of the input board"), port("input port on the board"),
          {"width", EType::Integer, false, 1, 16384, {}, "active width in pixels"},
          {"height", EType::Integer, false, 1, 16384, {}, "active height in lines"},
          {"frameRate", EType::Number, false, 1, 240, {}, "frame rate in hertz"},
          {"colorDepth", EType::Integer, false, 8, 12, {}, "bits per colour: 8, 10 or 12"},
          flag("interlaced", false, "whether the signal is interlaced")},
         [](const Params& p) {
             // Holds only what the event names; a field that is not given is left unset.
             CSimulatedHardware::SFormat format;
             if (p.contains("width")) {
                 format.width = p.at("width").get<uint16_t>();
             }
             if (p.contains("height")) {
                 format.height = p.at("height").get<uint16_t>();
             }
             if (p.contains("frameRate")) {
                 format.frameRate = p.at("frameRate").get<double>();
             }
             if (p.contains("colorDepth")) {
                 const int depth = p.at("colorDepth").get<int>();
                 // The table's range of 8 to 12 lets 9 and 11 through, so they are refused here.
                 // As this is past checkShape, check() accepts such an event and only apply()
                 // turns it down.
                 if (depth != 8 && depth != 10 && depth != 12) {
                     return refused("colorDepth", "a colour depth is 8, 10 or 12 bits");
                 }
                 format.colorDepth = depth;
             }
             if (p.contains("interlaced")) {
                 format.interlaced = p.at("interlaced").get<bool>();
             }
             // The table can require a single parameter but not one of several, so that rule is
             // kept here. No one field is at fault, hence the empty field name.
             if (!format.width && !format.height && !format.frameRate && !format.colorDepth && !format.interlaced) {
                 return refused("", "give width, height, frameRate, colorDepth or interlaced");
             }
             return named(CSimulatedHardware::instance().setInputFormat(u16(p, "slot"), u8(p, "port"), format), p);
         }},
        {"output-link",
         "An output port's link lost or back: a net port's cable, or a fibre of a fibre board (a backup board's "
         "backup fibres follow its main ones).",
         {slot("slot of the output board"), port("net port or fibre on the board"),
          flag("connected", true, "whether the port has a link")},
         [](const Params& p) {
             return named(CSimulatedHardware::instance().setOutputLink(u16(p, "slot"), u8(p, "port"),
                                                                       p.at("connected").get<bool>()),
                          p);
         }},
        {"board",
         "A board pulled from its slot (present false) or inserted again.",
         {slot("slot of an input or output board"), flag("present", true, "whether the board is in its slot")},
         [](const Params& p) {
             return named(CSimulatedHardware::instance().setBoardPresent(u16(p, "slot"), p.at("present").get<bool>()),
                          p);
         }},
        {"receiving-chain",
         "The chain of receiving cards on an output port: its number of cards (0: the whole chain gone).",
         {slot("slot of the output board"), port("net port on the board"),
          {"cards", EType::Integer, true, 0, 1024, {}, "cards on the port"}},
         [](const Params& p) {
             if (SResult port = checkCardPort(p); !port.ok) {
                 return port;
             }
             // Asking for the length the chain already has is accepted as no change and does not
             // reach setChain. The limit of 1024 cards matches the highest card number, 1023, of
             // the event below.
             if (CFpgaLinkSimulator::getInstance()->chainLength(u16(p, "slot"), u8(p, "port")) == u16(p, "cards")) {
                 return ok(false);
             }
             return ok(CSimulatedHardware::instance().setChain(u16(p, "slot"), u8(p, "port"), u16(p, "cards")));
         }},
        {"receiving-card",
         "One receiving card gone or back, its readings, or its replies spoiled.",
         {slot("slot of the output board"), port("net port on the board"),
          {"card", EType::Integer, true, 0, 1023, {}, "the card's place in the port's chain, from 0"},
          flag("present", false, "whether the card answers"),
          {"temperature", EType::Integer, false, -40, 125, {}, "the card's temperature in degrees Celsius"},
          {"fanSpeed", EType::Integer, false, 0, 65535, {}, "both fans' speed in revolutions a minute"},
          flag("powerNormal", false, "whether every power supply is normal"),
          {"voltage", EType::Number, false, 0, 12, {}, "both voltages in volts"},
          {"reply", EType::Text, false, 0, 0, {"normal", "wrong-checksum", "cut"},
           "the card's replies: normal, with wrong module checksums, or cut short"}},
         receivingCard},
        {"soc-temperature",
         "The SoC's temperature, as its thermal zone reads.",
         {{"celsius", EType::Number, true, -40, 150, {}, "degrees Celsius"}},
         [](const Params& p) {
             // The zone's text is in thousandths of a degree with a line end: 45.5 becomes "45500"
             // and a newline. Rounding keeps a product that lands just under a whole number from
             // losing one.
             const auto milli = std::lround(p.at("celsius").get<double>() * 1000.0);
             const std::string text = fmt::format("{}\n", milli);
             char was[32] = {};
             const int n = platform::ReadSocThermalZone(was, sizeof(was));
             // Compares with what the zone reads now, line end included. A failed read (negative
             // length) counts as different, so the new text is written.
             if (n >= 0 && std::string(was, static_cast<size_t>(n)) == text) {
                 return ok(false);
             }
             // The text is set before socChanged, so whatever that call sets off finds the new
             // temperature.
             platform::desktop::SetThermalZoneText(text);
             CSimulatedHardware::instance().socChanged();
             return ok();
         }},
        {"board-temperature",
         "A board's chip temperature, as the board reports it.",
         {slot("slot of the board (0: the back board)"),
          {"celsius", EType::Number, true, -40, 150, {}, "degrees Celsius"}},
         [](const Params& p) {
             return named(CSimulatedHardware::instance().setBoardTemperature(u16(p, "slot"),
                                                                             p.at("celsius").get<double>()),
                          p);
         }},
        {"ambient-temperature",
         "The back board's ambient temperature sensor; null: no reading.",
         {{"sensor", EType::Integer, false, 1, 2, {}, "sensor 1 or 2 (1 when not given)"},
          {"celsius", EType::NumberOrNull, true, -40, 125, {}, "degrees Celsius, or null"}},
         [](const Params& p) {
             const int sensor = p.contains("sensor") ? p.at("sensor").get<int>() : 1;
             // An empty value stands for "no reading". As celsius is required, the caller has to
             // write null for it; leaving it out is refused by checkShape.
             std::optional<double> celsius;
             if (!p.at("celsius").is_null()) {
                 celsius = p.at("celsius").get<double>();
             }
             return named(CSimulatedHardware::instance().setAmbientTemperature(sensor, celsius), p);
         }},
        {"genlock",
         "The genlock reference lost (present false) or back.",
         {flag("present", true, "whether a reference signal is connected"),
          {"frameRate", EType::Number, false, 1, 240, {}, "the reference's frame rate in hertz"}},
         [](const Params& p) {
             // Without a frameRate the rate is passed on empty, not as 0.
             std::optional<double> rate;
             if (p.contains("frameRate")) {
                 rate = p.at("frameRate").get<double>();
             }
             return named(CSimulatedHardware::instance().setGenlock(p.at("present").get<bool>(), rate), p);
         }},
        {"fpga-link-silent",
         "The FPGA link silent for a while: no board report and no card reply, then back.",
         {{"seconds", EType::Number, true, 0.1, 3600, {}, "how long the link is silent"}},
         [](const Params& p) {
             // Rounded to whole milliseconds: the shortest silence, 0.1 s, gives 100 and the
             // longest, 3600 s, gives 3600000. The answer reports a change even if the link was
             // already silent.
             const auto ms = std::llround(p.at("seconds").get<double>() * 1000.0);
             CSimulatedHardware::instance().silenceLink(std::chrono::milliseconds(ms));
             return ok();
         }},
    };
    return list;
}

// The value's type and range; empty when it fits.
std::string checkValue(const SParam& param, const json& value)
{
    // A NaN would slip through both range comparisons at the end, and infinity equals its own
    // truncation, so only finite values count as numbers.
    const bool isNumber = value.is_number() && std::isfinite(value.get<double>());
    switch (param.type) {
    case EType::Boolean:
        return value.is_boolean() ? "" : "is not true or false";
    case EType::Text:
        if (!value.is_string()) {
            return "is not a text";
        }
        for (const std::string& choice : param.choices) {
            // The match is exact, upper and lower case included: "Cut" is not "cut".
            if (value.get<std::string>() == choice) {
                return "";
            }
        }
        return "is none of the words it may be";
    case EType::Integer:
        // Accepts a float without a fraction, so 3.0 passes and 3.5 does not; checkShape then
        // stores it as an integer.
        if (!value.is_number_integer() && !(value.is_number_float() && isNumber &&
                                             value.get<double>() == std::trunc(value.get<double>()))) {
            return "is not a whole number";
        }
        break;
    case EType::NumberOrNull:
        // Null has no range to check and leaves here; any other value is held to the rules of
        // Number.
        if (value.is_null()) {
            return "";
        }
        [[fallthrough]];
    case EType::Number:
        if (!isNumber) {
            return "is not a number";
        }
        break;
    }
    const double v = value.get<double>();
    if (v < param.minimum || v > param.maximum) {
        return fmt::format("is out of range ({} to {})", param.minimum, param.maximum);
    }
    return "";
}

// The event's kind and every parameter's name, type and range, without
// looking at the hardware; event and checked are set when it passes.
SResult checkShape(const std::string& kind, const json& params, const SEvent*& found, Params& checked)
{
    const SEvent* event = nullptr;
    for (const SEvent& e : events()) {
        if (kind == e.name) {
            event = &e;
        }
    }
    if (event == nullptr) {
        return refused("event", fmt::format("no event \"{}\"; GET /api/hardware lists them", kind));
    }
    if (!params.is_object()) {
        return refused("body", "the event's parameters are one JSON object");
    }
    checked = json::object();
    // A JSON object of this type iterates in key order, and the first bad parameter ends the
    // check: if port and slot are both wrong, port is the one reported.
    for (auto it = params.begin(); it != params.end(); ++it) {
        const SParam* param = nullptr;
        for (const SParam& p : event->params) {
            if (it.key() == p.name) {
                param = &p;
            }
        }
        if (param == nullptr) {
            return refused(it.key(), fmt::format("\"{}\" takes no parameter \"{}\"", kind, it.key()));
        }
        if (const std::string wrong = checkValue(*param, it.value()); !wrong.empty()) {
            return refused(it.key(), fmt::format("\"{}\" {}", it.key(), wrong));
        }
        // Whole numbers given as 3.0 are taken as 3.
        checked[it.key()] = param->type == EType::Integer ? json(static_cast<int64_t>(it.value().get<double>()))
                                                          : it.value();
    }
    // Runs after the names are checked, so a misspelt parameter is reported as unknown and not as
    // the required one being missing.
    for (const SParam& p : event->params) {
        if (p.required && !checked.contains(p.name)) {
            return refused(p.name, fmt::format("\"{}\" needs \"{}\"", kind, p.name));
        }
    }
    // Set only on success. After a refusal found is untouched and checked may be partly filled, so
    // callers must look at the result first.
    found = event;
    return ok();
}

}  // namespace

// A pass covers the shape only. apply can still refuse the same event, for instance for a slot
// without a board or a card past the end of its chain.
SResult check(const std::string& kind, const json& params)
{
    const SEvent* event = nullptr;
    Params checked;
    return checkShape(kind, params, event, checked);
}

SResult apply(const std::string& kind, const json& params)
{
    const SEvent* event = nullptr;
    Params checked;
    if (SResult shape = checkShape(kind, params, event, checked); !shape.ok) {
        return shape;
    }
    // The pointer is set whenever the shape passed, so it needs no test of its own.
    return event->apply(checked);
}

SResult applyText(const std::string& kind, const std::string& body)
{
    // An empty body is read as an object without parameters, so the refusal names the required
    // parameter and not the JSON. The last argument turns parse exceptions off; bad text gives a
    // discarded value instead. Valid JSON that is not an object, such as 5, gets past here and is
    // refused by checkShape.
    json params = json::parse(body.empty() ? std::string("{}") : body, nullptr, false);
    if (params.is_discarded()) {
        return refused("body", "the body is not JSON");
    }
    // The qualified name matters: the std::string argument would otherwise bring std::apply into
    // the overload choice.
    return hwevents::apply(kind, params);
}

json catalogue()
{
    json list = json::array();
    for (const SEvent& event : events()) {
        json params = json::array();
        for (const SParam& p : event.params) {
            json entry = {{"name", p.name}, {"type", typeName(p.type)}, {"required", p.required},
                          {"description", p.description}};
            // A text lists its words and a numeric kind its bounds; a boolean gets neither, as its
            // bounds in the table mean nothing.
            if (p.type == EType::Text) {
                entry["choices"] = p.choices;
            } else if (p.type != EType::Boolean) {
                entry["minimum"] = p.minimum;
                entry["maximum"] = p.maximum;
            }
            params.push_back(entry);
        }
        list.push_back({{"name", event.name}, {"description", event.description}, {"parameters", params}});
    }
    return json{{"events", list}};
}

json linkState()
{
    const auto ends = CSimulatedHardware::instance().silenceEnds();
    // Both answers carry the same two keys, so a reader need not test whether silence_ends exists.
    if (!ends) {
        return json{{"silent", false}, {"silence_ends", nullptr}};
    }
    // Taken as milliseconds since the Unix epoch, which needs silenceEnds to give wall-clock time.
    // 5250 ms splits into 5 s and 250 ms and prints as 1970-01-01T00:00:05.250Z.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ends->time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    // Writes into the local struct, where gmtime would use a buffer shared by the whole process.
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return json{{"silent", true}, {"silence_ends", text}};
}

json reportAgeSeconds()
{
    const auto fed = CSimulatedHardware::instance().lastFed();
    // Null until the first feed, so "never fed" cannot be mistaken for an age of 0.
    if (!fed) {
        return nullptr;
    }
    // Measured on the steady clock, so setting the system time does not make the age jump; lastFed
    // has to come from the same clock.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - *fed).count();
}

}  // namespace hwevents
