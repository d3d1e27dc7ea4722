#include "inspector/InspectorStart.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/ActivityLog.h"
#include "core/AsyncLog.h"
#include "core/configure.h"
#include "inspector/HardwareScenario.h"
#include "inspector/HardwareToken.h"
#include "inspector/HardwareRoutes.h"
#include "inspector/Inspector.h"
#include "inspector/InspectorLog.h"
#include "inspector/StateRoutes.h"
#include "inspector/InspectorWall.h"
#include "inspector/ProcessorReset.h"
#include "service/RunAddOns.h"

uint16_t inspectPortSetting(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    auto [last, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || last != end || value > 65535) {
        spdlog::error("BEXON_INSPECT_PORT \"{}\" is no port (0 to 65535); the inspector stays off", text);
        return 0;
    }
    return static_cast<uint16_t>(value);
}

std::unique_ptr<CInspector> startInspector()
{
    const uint16_t port = inspectPortSetting(std::getenv("BEXON_INSPECT_PORT"));
    if (port == 0) {
        return nullptr;
    }
    auto inspector = std::make_unique<CInspector>();
    // Every route set of the inspector is added here, one call each.
    const auto tracker = addStateRoutes(*inspector);
    // The other route sets follow, one line each.
    addWallRoutes(*inspector, tracker);
    addHardwareRoutes(*inspector);
    addLogRoutes(*inspector);
    addStartRoutes(*inspector, tracker);
    if (!inspector->start(port)) {
        return nullptr;
    }
    // Whatever the log tells (a request answered, an event, a connection)
    // may have changed the state: the long polls look again at once.
    CActivityLog::instance().setChangeHook(inspector->waker());
    // Log lines handed in before this one come first on the console too.
    CAsyncLog::flush();
    std::cout << "inspector http://127.0.0.1:" << inspector->port() << "/" << std::endl;
    spdlog::info("inspector http://127.0.0.1:{}/", inspector->port());
    return inspector;
}

void installInspector()
{
    // Started before the loop, stopped right after it: one run at a time.
    static std::unique_ptr<CInspector> running;
    SRunAddOns addOns;
    // With the inspector on, the hardware events' token is made before
    // anything starts: a file that cannot be written stops the start.
    addOns.checkStart = [] {
        const char* port = std::getenv("BEXON_INSPECT_PORT");
        const bool inspected = port != nullptr && *port != '\0' && std::strcmp(port, "0") != 0;
        return !inspected || !hardwareaccess::enabled() || hardwareaccess::makeToken(CConfigure::getRunDataDir());
    };
    addOns.beforeLoop = [] {
        hardwareaccess::loadScenario();
        // Off unless BEXON_INSPECT_PORT names a port.
        running = startInspector();
    };
    addOns.afterLoop = [] {
        if (running) {
            CActivityLog::instance().setChangeHook(nullptr);
            running->stop();
            running.reset();
        }
    };
    addOns.onReady = [] { hardwareaccess::onReady(); };
    addOns.atStop = [] { hardwareaccess::stop(); };
    setRunAddOns(std::move(addOns));
}
