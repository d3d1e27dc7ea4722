/*
 * Registers the hardware routes with the inspector unless events are off, calling makeToken first
 * when no token exists yet.
 */
#include "inspector/HardwareRoutes.h"

#include "core/configure.h"
#include "inspector/HardwareHandlers.h"
#include "inspector/HardwareToken.h"
#include "inspector/Inspector.h"

namespace {
// An event's parameters are a small JSON object.
constexpr size_t kMaxEventBytes = 16 * 1024;
}  // namespace

void addHardwareRoutes(CInspector& inspector)
{
    if (!hardwareaccess::enabled()) {
        return;
    }
    // Made at the start's check, else here.
    if (!hardwareaccess::tokenMade()) {
        hardwareaccess::makeToken(CConfigure::getRunDataDir());
    }
    inspector::Route events;
    events.prefix = "/api/hardware/";
    events.methods = {"POST"};
    // A longer body is refused with 413 before postEvent runs.
    events.maxBodyBytes = kMaxEventBytes;
    events.handler = hardwareaccess::postEvent;
    inspector.addRoute(std::move(events));
    inspector::Route list;
    // Without a trailing slash routeFor matches this path exactly; anything below it goes to the
    // POST route.
    list.prefix = "/api/hardware";
    list.handler = hardwareaccess::listEvents;
    inspector.addRoute(std::move(list));
}
