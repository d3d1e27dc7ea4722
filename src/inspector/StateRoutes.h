#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/ValueTypes.h"
#include "inspector/InspectorRoute.h"
#include "inspector/InspectorWall.h"

class CInspector;

namespace inspector {

// One read of the processor, through the device model's and the hardware
// model's interfaces, changing nothing in them: the state document's
// sections and the wall its drawing shows, copied at one time. What may
// be large (the cabinets, the receiving cards) is kept as read, the rest
// as JSON text, so that two reads compare without writing the document.
struct ModelRead {
    bool device = false;            // false: no device model yet
    const void* deviceAt = nullptr; // the device model read, to compare its counts only with its own
    std::string head;               // "boards" to "project", JSON members
    std::shared_ptr<const Receivers> receivers;
    uint64_t receiversCount = 0;    // the device model's change count of them
    std::shared_ptr<const Detected> detected;  // of those cards, made again only with them
    PortPlaces portFirsts;          // of the output ports read
    std::string upgrades;           // JSON
    std::string signalLayers;       // JSON
    WallView wall;
    uint64_t cabinetEdits = 0;      // the device model's edit count of the wall's cabinets
    std::string wallHead;           // the wall's canvas, layers and groups
    std::string peers;              // the connections' peers, JSON
    nlohmann::json service;         // counters and gauges, not compared
    // Whether the two reads show the same processor (the service's counters aside).
    bool sameModel(const ModelRead& other) const;
};
// The cards are shared with the last read when the device model's change
// count of them has not moved since; the wall's cabinets (and why each is
// dark, while the drive is the same) are taken from it when their edit
// count has not.
ModelRead readModels(const ModelRead* last = nullptr);

// The model's sections as JSON members ("boards" to "wall", or
// "processor":null without a device model).
std::string sectionsText(const ModelRead& read);
// The same, with its two large parts apart: the cabinets and the receiving
// cards, taken from the last read's texts when they show the same.
struct SectionTexts {
    std::string all;
    std::string cabinets;
    std::string receivers;
};
SectionTexts sectionTexts(const ModelRead& read, const ModelRead* last, const SectionTexts* lastTexts);

// The frames that left for the boards: counts by kind and the last ones.
nlohmann::json framesDocument();

// A document as the answers carry it; bytes that are not UTF-8 replaced.
std::string dumped(const nlohmann::json& doc);

// The state document and its version. The version grows whenever a read
// of the models differs from the last one in anything but the service's
// counters and gauges (uptime, bytes held, frames sent and counted, queue
// depths), which move with the clock and every heartbeat; a connection
// that comes or goes is a change. It starts at 1. A read that shows no
// change costs its copy and comparison only: the document is written
// once a version, the drawing once a version when it is asked for.
class CStateTracker {
public:
    // Reads the models; the version grows when what they show changed.
    void refresh();
    uint64_t version() const;
    // The document at the current version, as text.
    std::string text() const;
    // The wall drawn from the read of the current version; version 0
    // (and no drawing) without a device model.
    struct Drawing {
        uint64_t version = 0;
        std::string svg;
    };
    Drawing drawing();

    // GET /api/state and GET /api/state?since=<version>, after a refresh:
    // the document, or nothing while since is the current version (304 on
    // the last look); any other version (older, or of another run) gets
    // the document at once. A bad query gets 400.
    std::optional<Response> answer(const Request& request, bool last);

private:
    mutable std::mutex m_mutex;
    uint64_t m_version = 0;
    std::shared_ptr<const ModelRead> m_read;  // of the current version
    SectionTexts m_texts;
    std::string m_service;
    uint64_t m_drawnVersion = 0;
    std::string m_svg;
};

} // namespace inspector

// Adds GET /api/state (with its long poll) and GET /api/frames; the
// tracker is the one the wall's drawing is drawn from, and the routes that
// give the state's version share it.
std::shared_ptr<inspector::CStateTracker> addStateRoutes(CInspector& inspector);
