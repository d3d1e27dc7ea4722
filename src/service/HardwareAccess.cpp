#include "service/HardwareAccess.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/random.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "frames/output/DetectRcvThread.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareEvents.h"
#include "hardware/SimulatedHardware.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"

namespace hardwareaccess {
namespace {

using nlohmann::json;

constexpr size_t kTokenBytes = 32;
constexpr const char* kEventPrefix = "/api/hardware/";
// How long a scenario event waits for its report to be handed on before
// the next one goes.
constexpr std::chrono::seconds kScenarioFedWait{5};

std::mutex g_tokenMutex;
std::string g_token;

struct SScenarioEvent {
    double at = 0;
    std::string kind;
    json params;
};

struct SScenario {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<SScenarioEvent> events;
    std::thread thread;
    bool stopping = false;
    bool started = false;
};

SScenario& scenario()
{
    static SScenario s;
    return s;
}

inspector::Response jsonResponse(int status, const json& body)
{
    inspector::Response response;
    response.status = status;
    response.body = body.dump() + "\n";
    return response;
}

std::string hex(const std::array<unsigned char, kTokenBytes>& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

bool randomBytes(std::array<unsigned char, kTokenBytes>& bytes)
{
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Compares without an early end, so that the time taken tells nothing of
// where the texts first differ.
bool sameInConstantTime(const std::string& given, const std::string& token)
{
    unsigned char diff = given.size() == token.size() ? 0 : 1;
    for (size_t i = 0; i < token.size(); ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        diff = static_cast<unsigned char>(diff | (g ^ static_cast<unsigned char>(token[i])));
    }
    return diff == 0 && !token.empty();
}

void logOutcome(const std::string& kind, const hwevents::SResult& result, const char* from)
{
    if (result.ok) {
        spdlog::info("hardware event {} from {} applied", kind, from);
    } else {
        spdlog::info("hardware event {} from {} refused: {} ({})", kind, from, result.message,
                     result.field.empty() ? "event" : result.field);
    }
}

void runScenario()
{
    SScenario& s = scenario();
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (const SScenarioEvent& event : s.events) {
        const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(event.at));
        if (s.wake.wait_until(lock, due, [&] { return s.stopping; })) {
            return;
        }
        lock.unlock();
        const hwevents::SResult result = hwevents::apply(event.kind, event.params);
        logOutcome(event.kind, result, "the scenario");
        // Each event's report reaches the service before the next event
        // changes it again, so that every run sees the same reports.
        CSimulatedHardware& hardware = CSimulatedHardware::instance();
        hardware.waitFed(hardware.generation(), kScenarioFedWait);
        lock.lock();
    }
}

}  // namespace

bool enabled()
{
    const char* setting = std::getenv("BEXON_HARDWARE_EVENTS");
    return setting == nullptr || std::strcmp(setting, "off") != 0;
}

bool makeToken(const std::string& folder)
{
    std::array<unsigned char, kTokenBytes> bytes{};
    if (!randomBytes(bytes)) {
        spdlog::error("hardware events: no random bytes for the token ({}); events refused", std::strerror(errno));
        return false;
    }
    const std::string token = hex(bytes);
    const std::string path = folder + "/" + kTokenFileName;
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        spdlog::error("hardware events: token file {} not made: {}; events refused", path, std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, token + "\n") && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        spdlog::error("hardware events: token file {} not written: {}; events refused", path, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_tokenMutex);
        g_token = token;
    }
    spdlog::info("hardware events: token in {}", path);
    return true;
}

bool authorized(const std::string& authorization)
{
    std::string token;
    {
        std::lock_guard<std::mutex> lock(g_tokenMutex);
        token = g_token;
    }
    // "Bearer" in any case, one or more blanks, then the token.
    constexpr size_t kScheme = 6;
    if (authorization.size() <= kScheme) {
        return false;
    }
    std::string scheme = authorization.substr(0, kScheme);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t at = kScheme;
    if (scheme != "bearer" || authorization[at] != ' ') {
        return false;
    }
    while (at < authorization.size() && authorization[at] == ' ') {
        ++at;
    }
    return sameInConstantTime(authorization.substr(at), token);
}

inspector::Response postEvent(const inspector::Request& request)
{
    auto header = request.headers.find("authorization");
    if (header == request.headers.end() || !authorized(header->second)) {
        spdlog::info("hardware event {} refused: no valid token", request.path);
        inspector::Response response =
            jsonResponse(401, {{"error", "an event needs the token of the run's hardware-events.token file, as "
                                         "Authorization: Bearer <token>"}});
        response.headers.emplace_back("WWW-Authenticate", "Bearer");
        return response;
    }
    const std::string kind = request.path.substr(std::min(request.path.size(), std::strlen(kEventPrefix)));
    const hwevents::SResult result = hwevents::applyText(kind, request.body);
    logOutcome(kind, result, "the inspector");
    if (!result.ok) {
        return jsonResponse(400, {{"error", result.message}, {"field", result.field.empty() ? "event" : result.field}});
    }
    return jsonResponse(200, {{"event", kind}, {"applied", true}});
}

inspector::Response listEvents(const inspector::Request&) { return jsonResponse(200, hwevents::catalogue()); }

void installHooks()
{
    CSimulatedHardware::SHooks hooks;
    // A changed report goes out at once, by the road of every report.
    hooks.reportChanged = [] { CLibevent::getInstance()->replayNow(); };
    // Changed cards are found as the processor finds them: by its
    // detection passes, started with the first change.
    hooks.cardsChanged = [] {
        CDetectRcvThread* detection = CCenterManager::getInstance()->getThreadManager()->getDetectRcvThread();
        if (detection == nullptr) {
            spdlog::warn("hardware events: no detection thread, the cards' change is not detected");
            return;
        }
        detection->rcvCardChanged();
        if (!detection->hasThread()) {
            // Its passes wait for the power-on parameter push, which this
            // configuration never makes: only the detection reads that mark.
            CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
            if (!helper.GetInitParamSentPowOnFinish()) {
                helper.InitParamSentPowOnFinish(1);
            }
            spdlog::info("hardware events: receiving-card detection started");
            detection->Start();
        }
    };
    CSimulatedHardware::instance().setHooks(std::move(hooks));
}

void loadScenario()
{
    const char* path = std::getenv("BEXON_HARDWARE_SCENARIO");
    if (path == nullptr || *path == '\0') {
        return;
    }
    std::ifstream in(path);
    json document = in ? json::parse(in, nullptr, false) : json();
    if (!in || document.is_discarded() || !document.is_object() || !document.contains("events") ||
        !document["events"].is_array()) {
        spdlog::error("hardware scenario {}: not a JSON object with an \"events\" array; no scenario", path);
        return;
    }
    std::vector<SScenarioEvent> events;
    size_t index = 0;
    for (const json& entry : document["events"]) {
        const bool valid = entry.is_object() && entry.contains("at") && entry["at"].is_number() &&
                           entry["at"].get<double>() >= 0 && entry["at"].get<double>() <= 86400 &&
                           entry.contains("event") && entry["event"].is_string() &&
                           (!entry.contains("parameters") || entry["parameters"].is_object());
        if (!valid) {
            spdlog::error("hardware scenario {}: event {} needs \"at\" (seconds from ready, 0 to 86400), \"event\" "
                          "and an optional \"parameters\" object; dropped",
                          path, index);
        } else {
            events.push_back(SScenarioEvent{entry["at"].get<double>(), entry["event"].get<std::string>(),
                                            entry.value("parameters", json::object())});
        }
        ++index;
    }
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
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.thread.joinable()) {
        s.thread.join();
    }
}

}  // namespace hardwareaccess
