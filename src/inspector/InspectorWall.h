#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <string>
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

// What the drawing shows, copied out of the models.
struct WallView {
    SSize canvas;
    std::vector<SCanvasLayerInfo> layers;
    std::vector<SGroupInfo> groups;
    std::vector<SCabinetInfo> cabinets;
    std::map<int, SColor> portColours;  // by global output port index
    std::vector<WallWindow> windows;
    bool blackout = false;
    bool freeze = false;
    bool testPattern = false;
    int patternType = 0;
    int brightness = 0;       // nits, as set
    double lightness = 1.0;   // the share of full brightness driven, 0 to 1
};

// Reads the device model (and the names of the input ports from the
// hardware model) through their interfaces; changes nothing.
WallView readWall(CDeviceBase& device);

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
