#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "inspector/InspectorRoute.h"

class CInspector;

namespace inspector {

// The processor as the state document shows it, in two parts: the JSON
// members of the model's sections ("boards" to "wall", or "processor":null
// without a device model), and the service's section. Read through the
// device model's and the hardware model's interfaces, changing nothing in
// them.
struct StateParts {
    std::string sections;
    nlohmann::json service;
};
StateParts stateParts();

// The whole document as text, with its version.
std::string stateText(const StateParts& parts, uint64_t version);

// The same as a document, its version 0.
nlohmann::json stateDocument();

// The frames that left for the boards: counts by kind and the last ones.
nlohmann::json framesDocument();

// A document as the answers carry it; bytes that are not UTF-8 replaced.
std::string dumped(const nlohmann::json& doc);

// The state document and its version. The version grows whenever a
// rebuilt document differs from the last one in anything but the service's
// counters and gauges (uptime, bytes held, frames sent and counted, queue
// depths), which move with the clock and every heartbeat; a connection
// that comes or goes is a change. It starts at 1.
class CStateTracker {
public:
    // Rebuilds the document; the version grows when what it shows changed.
    void refresh();
    uint64_t version() const;
    // The document last built, with its version, as text.
    std::string text() const;

    // GET /api/state and GET /api/state?since=<version>, after a refresh:
    // the document, or nothing while since is the current version (304 on
    // the last look); any other version (older, or of another run) gets
    // the document at once. A bad query gets 400.
    std::optional<Response> answer(const Request& request, bool last);

private:
    mutable std::mutex m_mutex;
    uint64_t m_version = 0;
    std::string m_compared;
    std::string m_text;
};

} // namespace inspector

// Adds GET /api/state (with its long poll) and GET /api/frames; the
// state's tracker is shared with the routes that give its version.
std::shared_ptr<inspector::CStateTracker> addStateRoutes(CInspector& inspector);
