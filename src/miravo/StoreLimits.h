#pragma once

#include <cstddef>

// How many keys each per-key store that requests fill may hold. A request
// that would add a key past its store's limit answers 0 and stores nothing;
// one that names a key already held still updates it.
struct SStoreLimits {
    // Far above what a wall of the largest canvas needs.
    static constexpr size_t kDefaultCanvasLayers = 4096;
    static constexpr size_t kDefaultGroups = 4096;
    static constexpr size_t kDefaultCabinets = 65536;
    static constexpr size_t kDefaultExpectedInputs = 4096;
    // The most a setting may ask for.
    static constexpr size_t kMostKeys = size_t(1) << 20;

    size_t canvasLayers = kDefaultCanvasLayers;
    size_t groups = kDefaultGroups;
    size_t cabinets = kDefaultCabinets;
    size_t expectedInputs = kDefaultExpectedInputs;

    // BEXON_MAX_CANVAS_LAYERS, BEXON_MAX_GROUPS, BEXON_MAX_CABINETS and
    // BEXON_MAX_EXPECTED_INPUTS, each read by Setting.
    static SStoreLimits FromEnvironment();
    // The count a setting's text gives: from 1 to kMostKeys in decimal; unset
    // or empty gives the default, anything else is logged and gives it too.
    static size_t Setting(const char* name, const char* text, size_t fallback);
};

// Whether a store holding count keys may take one more key: held tells
// whether the key is among them already. A refusal is logged as a warning
// naming the store and its limit.
bool RoomForKey(const char* store, bool held, size_t count, size_t limit);
