/*
 * Replays hardware events from a JSON file at set times after the device is ready. loadScenario
 * parses, checks and sorts the file into one shared record, onReady starts the thread that applies
 * the events in order, and stop ends and joins that thread. The record's mutex guards the list and
 * the flags, and its condition variable lets stop cut a timed wait short. loadScenario has to come
 * before onReady, which does nothing while the list is empty.
 */
#include "inspector/HardwareScenario.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "hardware/HardwareEvents.h"
#include "hardware/SimulatedHardware.h"
#include "inspector/HardwareHandlers.h"
#include "inspector/HardwareToken.h"

namespace hardwareaccess {
namespace {

using nlohmann::json;

// How long a scenario event waits for its report to be handed on before
// the next one goes.
constexpr std::chrono::seconds kScenarioFedWait{5};

struct SScenarioEvent {
    double at = 0;
    std::string kind;
    json params;
};

struct SScenario {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<SScenarioEvent> events;
    // Has to be joined before the record is destroyed at exit: destroying a joinable std::thread
    // ends the process.
    std::thread thread;
    // Set under the mutex; read also by the wait for a report's feed.
    std::atomic<bool> stopping{false};
    // Makes a second onReady do nothing, so the events are not replayed twice.
    bool started = false;
};

SScenario& scenario()
{
    static SScenario s;
    return s;
}

// Every due time counts from the one start, so time spent on an event does not shift the later
// ones. With events at 1.5 and 2 seconds, a first one that takes 0.8 seconds ends at 2.3, and the
// second follows at once.
void runScenario()
{
    SScenario& s = scenario();
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(s.mutex);
    // event refers into the list while the lock is open below, so the list must not be replaced
    // once this thread runs.
    for (const SScenarioEvent& event : s.events) {
        const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(event.at));
        // True means a stop, even one requested before the wait began; false means the event is
        // due.
        if (s.wake.wait_until(lock, due, [&] { return s.stopping.load(); })) {
            return;
        }
        // Open while the event is applied and its report awaited, so that stop can take the mutex
        // and set the flag meanwhile.
        lock.unlock();
        const hwevents::SResult result = hwevents::apply(event.kind, event.params);
        logOutcome(event.kind, event.params, result, "the scenario");
        // Each event's report reaches the service before the next event
        // changes it again, so that every run sees the same reports.
        CSimulatedHardware& hardware = CSimulatedHardware::instance();
        // A stop ends the wait: once the loop is gone nothing is fed.
        hardware.waitFed(hardware.generation(), kScenarioFedWait, &s.stopping);
        lock.lock();
    }
}

}  // namespace

void loadScenario()
{
    const char* path = std::getenv("BEXON_HARDWARE_SCENARIO");
    if (path == nullptr || *path == '\0') {
        return;
    }
    std::ifstream in(path);
    // With exceptions off, malformed text gives a discarded value, so it ends in the same error as
    // a file that did not open.
    json document = in ? json::parse(in, nullptr, false) : json();
    if (!in || document.is_discarded() || !document.is_object() || !document.contains("events") ||
        !document["events"].is_array()) {
        spdlog::error("hardware scenario {}: not a JSON object with an \"events\" array; no scenario", path);
        return;
    }
    // Checked whole before ready: one bad entry and none of the file's
    // events run.
    std::vector<SScenarioEvent> events;
    size_t index = 0;
    for (const json& entry : document["events"]) {
        // The type tests come before each get, which would throw on a value of another type.
        const bool valid = entry.is_object() && entry.contains("at") && entry["at"].is_number() &&
                           entry["at"].get<double>() >= 0 && entry["at"].get<double>() <= 86400 &&
                           entry.contains("event") && entry["event"].is_string() &&
                           (!entry.contains("parameters") || entry["parameters"].is_object());
        if (!valid) {
            spdlog::error("hardware scenario {}: event {} refused: it needs \"at\" (seconds from ready, 0 to 86400), "
                          "\"event\" and an optional \"parameters\" object; no event of the file is run",
                          path, index);
            return;
        }
        SScenarioEvent event{entry["at"].get<double>(), entry["event"].get<std::string>(),
                             entry.value("parameters", json::object())};
        if (const hwevents::SResult checked = hwevents::check(event.kind, event.params); !checked.ok) {
            spdlog::error("hardware scenario {}: event {} refused: {} ({}); no event of the file is run", path, index,
                          checked.message, checked.field.empty() ? "event" : checked.field);
            return;
        }
        events.push_back(std::move(event));
        ++index;
    }
    // The replay waits for one event after another, so times must ascend. Equal times keep the
    // file's order: entries at 5, 0 and 5 run as second, first, third.
    std::stable_sort(events.begin(), events.end(),
                     [](const SScenarioEvent& a, const SScenarioEvent& b) { return a.at < b.at; });
    spdlog::info("hardware scenario {}: {} events from ready", path, events.size());
    SScenario& s = scenario();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.events = std::move(events);
}

void onReady()
{
    SScenario& s = scenario();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The test of stopping keeps a ready that comes after stop from starting a thread that nobody
    // would join.
    if (s.started || s.stopping || s.events.empty()) {
        return;
    }
    if (!enabled()) {
        spdlog::info("hardware scenario not run: BEXON_HARDWARE_EVENTS is off");
        return;
    }
    s.started = true;
    s.thread = std::thread(runScenario);
}

void stop()
{
    SScenario& s = scenario();
    {
        // Without the mutex the notify could fall between the thread's test of the flag and its
        // sleep, and be lost.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    CSimulatedHardware::instance().wakeFedWaiters();
    // Joined with the mutex released, since the thread locks it again after each event. Not
    // joinable when no scenario ran or it was joined before.
    if (s.thread.joinable()) {
        s.thread.join();
    }
}

}  // namespace hardwareaccess
