#pragma once

#include <functional>

// What a library above the service adds to a run: the inspector and the
// hardware events it carries. The executable installs it before
// bexonServiceMain; a run without it has neither. Each empty member does
// nothing.
struct SRunAddOns {
    // Before anything starts, after the settings the service checks itself:
    // false stops the start (the add-on logged why in one line).
    std::function<bool()> checkStart;
    // Before the event loop runs: the hardware hooks, the scenario file and
    // the HTTP server.
    std::function<void()> beforeLoop;
    // Right after the loop ends, while the models and the output still
    // live: what reads them stops.
    std::function<void()> afterLoop;
    // The device parameters are ready (the ready marker is written).
    std::function<void()> onReady;
    // Before the output stops: threads of the add-on end.
    std::function<void()> atStop;
};

// Replaces the installed add-ons.
void setRunAddOns(SRunAddOns addOns);

namespace run_addons {
// True when nothing is installed.
bool checkStart();
void beforeLoop();
void afterLoop();
void onReady();
void atStop();
}  // namespace run_addons
