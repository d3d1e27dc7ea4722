#pragma once

#include <functional>
#include <memory>
#include <string>

class CInspector;
namespace inspector {
class CStateTracker;
}

// The processor's start on demand: POST /api/reset (with the hardware
// events' token) brings the processor back to its start, keeping the
// desktop's connection; GET /api/health tells whether it is ready.
namespace processorreset {

// What the caller of a reset asked for.
struct SAsk {
    // The project archives saved since the start stay (and stay listed).
    bool keepProjects = false;
};

// One step of a reset; the steps run in the order they were added, on the
// inspector's thread. The project's step holds the request road: no
// request is in work beside it.
struct SStep {
    std::string name;
    std::function<void(const SAsk&)> run;
};

// Appends a step (after the simulated hardware's and the project's).
void addStep(SStep step);

// Runs every step; false while the device is not ready (nothing done).
bool reset(const SAsk& ask);

}  // namespace processorreset

// Adds POST /api/reset and GET /api/health, both reading the state's
// version from its tracker. POST /api/reset is added only when the
// hardware events are on, since it takes their token.
void addStartRoutes(CInspector& inspector, std::shared_ptr<inspector::CStateTracker> state);
