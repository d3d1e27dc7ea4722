#include "miravo/StoreLimits.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/RequestNote.h"

SStoreLimits SStoreLimits::FromEnvironment()
{
    SStoreLimits limits;
    const auto read = [](const char* name, size_t fallback) { return Setting(name, std::getenv(name), fallback); };
    limits.canvasLayers = read("BEXON_MAX_CANVAS_LAYERS", kDefaultCanvasLayers);
    limits.groups = read("BEXON_MAX_GROUPS", kDefaultGroups);
    limits.cabinets = read("BEXON_MAX_CABINETS", kDefaultCabinets);
    limits.expectedInputs = read("BEXON_MAX_EXPECTED_INPUTS", kDefaultExpectedInputs);
    return limits;
}

size_t SStoreLimits::Setting(const char* name, const char* text, size_t fallback)
{
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Digits only: no sign, no blank.
    const bool digits = text[0] >= '0' && text[0] <= '9' && *end == '\0';
    if (!digits || errno != 0 || value < 1 || value > kMostKeys) {
        spdlog::error("{} \"{}\" is not a count from 1 to {}, {} used", name, text, kMostKeys, fallback);
        return fallback;
    }
    return static_cast<size_t>(value);
}

bool RoomForKey(const char* store, bool held, size_t count, size_t limit)
{
    if (held || count < limit) {
        return true;
    }
    spdlog::warn("{}: the limit of {} is reached, a new one is not stored", store, limit);
    // The store's name without the class and operation before it.
    const char* space = std::strchr(store, ' ');
    requestnote::refuse(fmt::format("the limit of {} {} is reached", limit, space != nullptr ? space + 1 : store));
    return false;
}
