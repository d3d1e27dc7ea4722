/*
 * Answers polls of the activity log with JSON and keeps no state of its own. logAnswer checks the
 * query and picks between 400, waiting, 304 and 200; for a 200, logDocument takes one page from
 * the log and logEntryJson turns each entry into an object whose members depend on its kind.
 * addLogRoutes registers this as a waiting route, so an empty optional from logAnswer keeps the
 * request open.
 */
#include "inspector/InspectorLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "inspector/Inspector.h"
#include "inspector/StateRoutes.h"
#include "miravo/LoggedMessage.h"

namespace inspector {
namespace {

using nlohmann::json;

// A time in ms to at most two decimals.
double roundedMs(double ms) { return std::round(ms * 100.0) / 100.0; }

// A message's members: its fields, its size and, when summarised, "cut".
void messageMembers(json& out, const CActivityLog::SEntry& entry)
{
    out["fields"] = loggedmessage::fieldsOf(entry);
    // The larger of the two counts, so the size shown is never below the bytes the entry holds.
    const size_t size = std::max(entry.size, entry.bytes.size());
    out["size"] = size;
    // Judged by the size alone: a message of exactly kMaxBytes is not marked, and without the mark
    // "cut" is absent, not false.
    if (size > CActivityLog::kMaxBytes) {
        out["cut"] = true;
    }
}

json connectionOf(uint64_t id) { return id == 0 ? json(nullptr) : json(id); }

}  // namespace

json logEntryJson(const CActivityLog::SEntry& entry)
{
    json out = {{"seq", entry.seq}, {"t_s", std::round(entry.t_s * 1000.0) / 1000.0}};
    switch (entry.kind) {
    case CActivityLog::EKind::Request:
        out["kind"] = "request";
        out["connection"] = connectionOf(entry.connection);
        if (entry.datagram) {
            out["transport"] = "udp";
        }
        out["main"] = entry.main;
        out["sub"] = entry.sub;
        out["grand"] = entry.grand;
        out["name"] = activitylog::shortName(entry.typeName);
        out["serial"] = entry.serial;
        out["result"] = entry.result;
        if (!entry.reason.empty()) {
            out["reason"] = entry.reason;
        }
        out["took_ms"] = roundedMs(entry.tookMs);
        messageMembers(out, entry);
        break;
    case CActivityLog::EKind::Notification:
        out["kind"] = "notification";
        out["id"] = entry.id;
        out["name"] = activitylog::shortName(entry.typeName);
        out["connection"] = connectionOf(entry.connection);
        messageMembers(out, entry);
        break;
    case CActivityLog::EKind::HardwareEvent: {
        out["kind"] = "hardware-event";
        out["event"] = entry.event;
        // With exceptions turned off, text that does not parse gives a discarded value; that is no
        // object either, so the entry shows {} instead of ending the whole document.
        json parameters = json::parse(entry.parameters, nullptr, false);
        out["parameters"] = parameters.is_object() ? parameters : json::object();
        out["applied"] = entry.applied;
        if (!entry.reason.empty()) {
            out["reason"] = entry.reason;
        }
        out["changed"] = entry.changed;
        out["from"] = entry.from;
        break;
    }
    case CActivityLog::EKind::Connection:
        out["kind"] = "connection";
        out["connection"] = entry.connection;
        out["what"] = entry.what;
        out["peer"] = entry.peer;
        if (*entry.why != '\0') {
            out["why"] = entry.why;
        }
        break;
    case CActivityLog::EKind::Reset:
        out["kind"] = "reset";
        out["keep_projects"] = entry.keepProjects;
        break;
    }
    return out;
}

json logDocument(uint64_t since)
{
    // The seq range, the dropped count and the entries come from this one page, so they belong
    // together.
    const CActivityLog::SPage page = CActivityLog::instance().since(since);
    json entries = json::array();
    for (const CActivityLog::SEntry& entry : page.entries) {
        entries.push_back(logEntryJson(entry));
    }
    return {{"schema", 1},
            {"first_seq", page.firstSeq},
            {"last_seq", page.lastSeq},
            {"dropped", page.dropped},
            {"entries", std::move(entries)}};
}

std::optional<Response> logAnswer(const Request& request, bool last)
{
    uint64_t since = 0;
    if (!request.query.empty()) {
        const std::string& q = request.query;
        const std::string key = "since=";
        // Clamped for a query shorter than the key: "x" gives begin == end rather than a pointer
        // past the text.
        const char* begin = q.data() + std::min(q.size(), key.size());
        const char* end = q.data() + q.size();
        auto [stop, ec] = q.rfind(key, 0) == 0 ? std::from_chars(begin, end, since)
                                               : std::from_chars_result{begin, std::errc::invalid_argument};
        // The digits must fill the rest of the query: "since=12" passes, while "since=",
        // "since=12&a=1" and a number too large for 64 bits get 400.
        if (ec != std::errc() || stop != end || begin == end) {
            return Response{400, "application/json", R"({"error":"the query takes since=<seq> only"})", {}};
        }
        const uint64_t lastSeq = CActivityLog::instance().lastSeq();
        // Only an explicit since can wait; a request without a query skips this block and is
        // answered at once.
        if (since == lastSeq) {
            if (last) {
                return Response{304, "application/json", "", {}};
            }
            return std::nullopt;
        }
        // Beyond the last seq: of an earlier run, answered with all there is.
        if (since > lastSeq) {
            since = 0;
        }
    }
    return Response{200, "application/json", dumped(logDocument(since)), {}};
}

}  // namespace inspector

void addLogRoutes(CInspector& inspector)
{
    inspector::WaitingRoute log;
    log.path = "/api/log";
    // Nothing to rebuild: logAnswer reads the log itself at each look.
    log.refresh = [] {};
    log.answer = [](const inspector::Request& request, bool last) { return inspector::logAnswer(request, last); };
    inspector.addWaitingRoute(log);
}
