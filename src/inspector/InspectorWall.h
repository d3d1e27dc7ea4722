#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <tuple>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CabinetLayoutRecords.h"

class CDeviceBase;
class CInspector;

// The wall as the processor drives it, read from the device model, and its
// drawing as SVG; the inspector's page that shows it.
namespace inspector {

// One signal layer's window on the canvas with the name of its source.
struct WallWindow {
    SDRect rect;
    int zValue = 0;
    std::string source;
};

// The receiving cards the detection found, by output port and chain index.
using Receivers = std::map<SOutputMask, std::map<int, SReceiverStatus>>;

// The first flat port number of each output board: slot, board type and
// the index among boards of that type (a mask's port_index tells boards of
// one type apart, not ports).
using PortPlaces = std::map<std::tuple<int, int, int>, int>;

template <typename Ports>
PortPlaces firstPlaces(const Ports& ports)
{
    PortPlaces firsts;
    for (const auto& entry : ports) {
        const SOutputMask& m = entry.first;
        const auto [at, added] = firsts.try_emplace({m.slot_number, m.board_type, m.port_index}, m.global_port_index);
        at->second = std::min(at->second, m.global_port_index);
    }
    return firsts;
}

// A port's place on its board, counted from 0: its flat number less the board's first.
int portPlace(const SOutputMask& mask, const PortPlaces& firsts);

// What one output port drives: its board and place, the simulated
// hardware's board, cable and chain, and the cards detected on it.
struct PortDrive {
    int slot = 0;
    int place = 0;                   // on its board, counted from 0
    bool boardPresent = true;
    bool linked = true;
    std::optional<int> chainCards;   // as the hardware set it; none: the port's default
    std::vector<int> detected;       // chain indexes of the cards found, ascending
    bool operator==(const PortDrive&) const = default;
};
// By global output port index.
using Drive = std::map<int, PortDrive>;

// Why a cabinet is dark, or nullptr while it is lit: lit only while its card
// is detected on a linked port of a present board and the output is not
// blacked out.
const char* darkReason(const SCabinetInfo& cabinet, const Drive& drive, bool blackout);

// The name of an output port by its place and its global index, as the
// events and the cabinets take them: "slot 7 · port 0 (global 0)".
std::string outputPortName(int slot, int place, int global);

// What the drawing shows, copied out of the models.
struct WallView {
    SSize canvas;
    std::vector<SCanvasLayerInfo> layers;
    std::vector<SGroupInfo> groups;
    std::vector<SCabinetInfo> cabinets;
    std::vector<const char*> dark;   // for each cabinet: why it is dark, nullptr while lit
    Drive drive;
    std::vector<WallWindow> windows;
    bool blackout = false;
    bool freeze = false;
    bool testPattern = false;
    int patternType = 0;
    int brightness = 0;       // nits (cd/m²), as set
    int ratio = 10000;        // the brightness ratio driven, 10000 is the cabinets' maximum
    double lightness = 1.0;   // the share of full brightness driven, 0 to 1
};

// The chain indexes of the cards detected, ascending, by global port index.
using Detected = std::map<int, std::vector<int>>;
Detected detectedCards(const Receivers& receivers);

// The drive of the device model's output ports: the simulated hardware's
// boards, cables and chains and the cards detected.
Drive readDrive(CDeviceBase& device, const Detected& detected);

// Reads the device model (and the names of the input ports from the
// hardware model) through their interfaces; changes nothing. Without a
// drive given, it is read with the device model's cards. With a wall of
// the same cabinets, its cabinets are taken instead of read, and why each
// is dark too while the drive and the black-out are the same.
WallView readWall(CDeviceBase& device, Drive drive, const WallView* sameCabinets = nullptr);
WallView readWall(CDeviceBase& device);

// A distinct colour for each output port, by its global index.
SColor portColour(int port);

// The drawing: a viewBox over the canvas, every cabinet a rect of class
// "cabinet" with its id in data-id, each port's chain a polyline of class
// "chain"; names from the model escaped; the root's data-version is the
// state's version the wall was read at.
std::string wallSvg(const WallView& wall, uint64_t version = 0);

// An input port by its place: "slot 1 · HDMI 1" (the type as the hardware
// model's port has it, else "input"; the port's index counted from 1).
std::string inputName(int slot, int boardType, int index);
std::string inputName(const SSignalMask& mask);

// Text for XML content and attribute values: the five special characters as
// entities, control characters and bytes that are not UTF-8 as U+FFFD.
std::string xmlEscaped(const std::string& text);

// The page's files, embedded at build time: its path ("/", "/page.css",
// "/page.js"), content type and bytes.
struct PageFile {
    const char* path;
    const char* contentType;
    std::string_view bytes;
};
const std::vector<PageFile>& pageFiles();

class CStateTracker;

}  // namespace inspector

// Registers GET "/wall.svg", the page's files and "/" on the inspector;
// the drawing is of the tracker's reads (one of its own when none is given).
void addWallRoutes(CInspector& inspector, std::shared_ptr<inspector::CStateTracker> tracker = nullptr);
