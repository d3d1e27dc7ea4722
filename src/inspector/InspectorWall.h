#pragma once

#include <map>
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
// "chain"; names from the model escaped.
std::string wallSvg(const WallView& wall);

// Text for XML content and attribute values: the five special characters as
// entities, control characters and bytes that are not UTF-8 as U+FFFD.
std::string xmlEscaped(const std::string& text);

// The inspector's single page, with its script and style inline.
const std::string& pageHtml();

}  // namespace inspector

// Registers GET "/wall.svg" and "/" on the inspector.
void addWallRoutes(CInspector& inspector);
