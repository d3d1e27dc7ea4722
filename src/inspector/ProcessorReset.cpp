/*
 * Puts the simulated hardware and the project helper back to their start on a POST, and tells on a
 * GET whether that is possible yet. A POST passes the token check, has its body parsed into an
 * SAsk, and then runs a list of steps one after another under a single mutex. Both routes judge
 * readiness with the same function, and both refresh the state tracker before they read its
 * version. The list is open: addStep appends to it behind the three built-in steps.
 */
#include "inspector/ProcessorReset.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/ActivityLog.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/SimulatedHardware.h"
#include "inspector/HardwareToken.h"
#include "inspector/Inspector.h"
#include "inspector/StateRoutes.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

namespace processorreset {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Set while the program's static objects are initialised; the steady clock keeps uptime_s from
// jumping when the system's time is changed.
const auto kStarted = Clock::now();
// A reset's body is one small JSON object.
constexpr size_t kMaxResetBytes = 1024;
// How long the reset waits for the simulated boards' report to be taken in.
constexpr std::chrono::milliseconds kReportWait{500};

CMiravoHelper* miravoHelper()
{
    CMiravoBase* base = CMiravoBase::getInstance();
    return base != nullptr ? base->getHelper() : nullptr;
}

// One mutex guards both appending to the list and walking it. The built-in steps come with
// construction, so whatever addStep appends runs after them.
struct SSteps {
    std::mutex mutex;
    std::vector<SStep> steps{
        // First, so that the log shows what the reset itself makes happen.
        {"log", [](const SAsk& ask) { activitylog::reset(ask.keepProjects); }},
        {"hardware",
         [](const SAsk&) {
             CSimulatedHardware& hardware = CSimulatedHardware::instance();
             hardware.restoreStart();
             // The generation is read after restoreStart, so the wait is for the restored values
             // and not for those before. Its result is not used: the project's step follows in
             // either case.
             hardware.waitFed(hardware.generation(), kReportWait);
         }},
        {"project",
         [](const SAsk& ask) {
             CMiravoBase* base = CMiravoBase::getInstance();
             if (CMiravoHelper* helper = miravoHelper()) {
                 // No request is in work beside it: those under way end
                 // first, new ones wait.
                 const std::unique_lock<std::shared_mutex> road = base->holdRequests();
                 helper->ResetToStart(ask.keepProjects);
             }
         }},
    };
};

SSteps& steps()
{
    // Built at the first call, so addStep works even from another file's static initialisation.
    static SSteps s;
    return s;
}

inspector::Response jsonAnswer(int status, const json& body)
{
    return inspector::Response{status, "application/json", body.dump() + "\n", {}};
}

bool ready()
{
    // The helper is tested first because isInitFinished is called through it; both 0 and 1 must
    // have finished.
    CMiravoHelper* helper = miravoHelper();
    return helper != nullptr && CDeviceSimulator::m_helper.GetDeviceParamReady() && helper->isInitFinished(0) &&
           helper->isInitFinished(1);
}

// The body's ask; a refusal's message when it is not one.
std::optional<std::string> parseAsk(const std::string& body, SAsk& ask)
{
    // An empty body counts as {}, which leaves the ask at its defaults. With exceptions turned
    // off, broken JSON comes back as a discarded value, tested next.
    const json doc = json::parse(body.empty() ? std::string("{}") : body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return "the body is one JSON object, {} or {\"keep_projects\": true}";
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "keep_projects") {
            return "a reset takes no member \"" + it.key().substr(0, 64) + "\"";
        }
        if (!it.value().is_boolean()) {
            return "\"keep_projects\" is true or false";
        }
        ask.keepProjects = it.value().get<bool>();
    }
    return std::nullopt;
}

}  // namespace

void addStep(SStep step)
{
    SSteps& s = steps();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.steps.push_back(std::move(step));
}

bool reset(const SAsk& ask)
{
    if (!ready()) {
        return false;
    }
    SSteps& s = steps();
    // One reset at a time, its steps in order.
    std::lock_guard<std::mutex> lock(s.mutex);
    // The steps run with the list's mutex held, and that mutex is not recursive: a step must not
    // call addStep or reset itself.
    for (const SStep& step : s.steps) {
        step.run(ask);
    }
    return true;
}

}  // namespace processorreset

void addStartRoutes(CInspector& inspector, std::shared_ptr<inspector::CStateTracker> state)
{
    using processorreset::jsonAnswer;
    inspector.addRoute({"/api/health", {"GET"}, 0, [state](const inspector::Request&) {
                            state->refresh();
                            const double uptime =
                                std::chrono::duration<double>(processorreset::Clock::now() - processorreset::kStarted)
                                    .count();
                            return jsonAnswer(200, {{"ready", processorreset::ready()},
                                                    {"uptime_s", uptime},
                                                    {"version", state->version()}});
                        }});
    if (!hardwareaccess::enabled()) {
        return;
    }
    inspector::Route reset;
    reset.prefix = "/api/reset";
    reset.methods = {"POST"};
    reset.maxBodyBytes = processorreset::kMaxResetBytes;
    reset.handler = [state](const inspector::Request& request) {
        // The token is checked before the body is parsed, so a caller without it learns nothing
        // about the body's form.
        if (std::optional<inspector::Response> refusal = hardwareaccess::refusedWithoutToken(request)) {
            return *refusal;
        }
        processorreset::SAsk ask;
        if (const std::optional<std::string> wrong = processorreset::parseAsk(request.body, ask)) {
            spdlog::info("reset refused: {}", *wrong);
            return jsonAnswer(400, {{"error", *wrong}});
        }
        const auto start = processorreset::Clock::now();
        if (!processorreset::reset(ask)) {
            spdlog::info("reset refused: the processor is not ready");
            return jsonAnswer(503, {{"error", "the processor is not ready yet; GET /api/health tells when it is"}});
        }
        // Refreshed after the steps, so the version in the answer already counts what they changed
        // in the state.
        state->refresh();
        const uint64_t version = state->version();
        spdlog::info("reset: the processor is back at its start{} in {:.0f} ms, state version {}",
                     ask.keepProjects ? ", its projects kept," : "",
                     std::chrono::duration<double, std::milli>(processorreset::Clock::now() - start).count(), version);
        return jsonAnswer(200, {{"version", version}, {"keep_projects", ask.keepProjects}});
    };
    inspector.addRoute(std::move(reset));
}
