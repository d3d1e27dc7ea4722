/*
 * Reads the wall from the device model and the simulated hardware and draws it as one SVG text.
 * readWall fills a WallView with the device's cabinets, layers, groups, windows and picture
 * settings, adds the state of each output port from readDrive, and has darkReason judge each
 * cabinet. wallSvg then works from that view alone and does not go back to the device. The global
 * port index joins cabinets, ports and detected cards, and dark[i] belongs to cabinets[i]; both
 * must hold for the drawing to be right. Names and ids pass through xmlEscaped on their way into
 * the SVG.
 */
#include "inspector/InspectorWall.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/CVideoSource.h"
#include "hardware/HardwareConversions.h"
#include "hardware/SimulatedHardware.h"
#include "miravo/CMiravoTransDataConverter.h"

namespace inspector {

namespace {

// Cabinets up to this count carry a tooltip each; above it the drawing
// stays small enough for a browser to lay out quickly.
constexpr size_t kTooltipCabinets = 500;
// Group names are written on the wall up to this many groups.
constexpr size_t kLabelledGroups = 64;

std::shared_ptr<CInputPortSimulator> inputPort(int slot, int boardType, int index)
{
    CDeviceSimulator* simulator = CDeviceSimulator::getInstance();
    // Negative numbers are turned away before the casts below, which would otherwise turn slot -1
    // into 65535 and ask for a different port.
    if (simulator == nullptr || slot < 0 || index < 0)
        return nullptr;
    return simulator->getInputPortSimulator(static_cast<uint16_t>(slot), static_cast<uint8_t>(boardType),
                                            static_cast<uint8_t>(index), 1);
}

// The name an input port was given, else its type and place.
std::string sourceName(const SSignalMask& mask)
{
    if (mask.eSignalType < 0)
        return "no source";
    std::shared_ptr<CInputPortSimulator> port = inputPort(mask.slotNum, mask.boardType, mask.sourceIndex);
    if (port != nullptr && port->getVideoSource() != nullptr) {
        // Held in a local because bytes points into it until the text has been copied out.
        const tagSVibVideoName name = port->getVideoSource()->GetVideoName();
        const auto* bytes = reinterpret_cast<const char*>(name.name);
        // Bounded by the array's size, since a name that fills the array has no terminator; an
        // empty name falls through to the type and place.
        const std::string text(bytes, strnlen(bytes, sizeof(name.name)));
        if (!text.empty())
            return text;
    }
    return inputName(mask);
}

// The brightness ratio the processor drives (10000: the cabinets' maximum),
// by the adjust type, from the used cabinets' largest luminance.
int drivenRatio(CDeviceBase& device)
{
    std::vector<SCabinetParam> params;
    device.GetUsedParamInfo(params);
    // Stays 0 when no cabinet is in use, and the conversion is then asked with a maximum of 0.
    uint32_t maximum = 0;
    for (const SCabinetParam& p : params)
        maximum = std::max(maximum, static_cast<uint32_t>(p.max_luminance));
    const CMiravoTransDataConverter convert;
    return convert.TransGlobalBrightness(device.GetBrightness(), static_cast<int>(maximum),
                                         device.GetBrightnessAdjustType());
}

// ---- text output ----

void put(std::string& out, int64_t v)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room and its error code needs no check.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
    out.append(buffer, r.ptr);
}

// These overloads stand before add() because its calls on built-in types find only what is
// declared by then. A char is appended as a character, an int as a number. There is no overload
// for double: passing one would be ambiguous, so fractions are formatted to text first.
void put(std::string& out, const char* text) { out += text; }
void put(std::string& out, const std::string& text) { out += text; }
void put(std::string& out, char c) { out += c; }
void put(std::string& out, int v) { put(out, static_cast<int64_t>(v)); }
void put(std::string& out, size_t v) { put(out, static_cast<int64_t>(v)); }

// Appends the parts from left to right. Nothing is escaped here, so text from the model has to go
// through xmlEscaped before it is passed.
template <typename... Parts>
void add(std::string& out, const Parts&... parts)
{
    (put(out, parts), ...);
}

std::string hex(int r, int g, int b)
{
    // Room for '#', six digits and the terminator; the clamps keep each channel at two digits, so
    // hex(300, 0, 10) gives "#ff000a".
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", std::clamp(r, 0, 255), std::clamp(g, 0, 255),
                  std::clamp(b, 0, 255));
    return text;
}

// The colour with its HSL lightness scaled by share.
std::string lit(const SColor& c, double share)
{
    const double r = std::clamp(c.red, 0, 255) / 255.0;
    const double g = std::clamp(c.green, 0, 255) / 255.0;
    const double b = std::clamp(c.blue, 0, 255) / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    // From here the colour is taken apart into hue, saturation and lightness. A grey has hi == lo
    // and keeps h and s at 0, which also avoids dividing by zero below.
    double l = (hi + lo) / 2;
    double h = 0;
    double s = 0;
    if (hi > lo) {
        const double d = hi - lo;
        s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
        // The hue is counted in sixths of the circle from the largest channel; the 6 added when
        // green is below blue keeps it from going negative. The division after it brings it into 0
        // to 1.
        if (hi == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (hi == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    // Only the lightness changes, so the hue survives dimming. Pure red with share 0.5 goes from l
    // = 0.5 to 0.25, then q = 0.5 and p = 0, and the result is "#800000".
    l *= std::clamp(share, 0.0, 1.0);
    // One channel from the hue, shifted a third of the circle up for red and down for blue; the
    // first two tests bring the shifted value back into 0 to 1.
    auto channel = [](double p, double q, double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double R = l, G = l, B = l;
    if (s > 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        R = channel(p, q, h + 1.0 / 3);
        G = channel(p, q, h);
        B = channel(p, q, h - 1.0 / 3);
    }
    return hex(static_cast<int>(std::lround(R * 255)), static_cast<int>(std::lround(G * 255)),
               static_cast<int>(std::lround(B * 255)));
}

// Starts inside out, with the lowest corner at the type's maximum and the highest at its minimum,
// so the first take() sets all four edges. A negative width or height counts as 0: the box still
// grows to include that point.
struct Box {
    int64_t x0 = std::numeric_limits<int64_t>::max();
    int64_t y0 = std::numeric_limits<int64_t>::max();
    int64_t x1 = std::numeric_limits<int64_t>::min();
    int64_t y1 = std::numeric_limits<int64_t>::min();

    void take(int64_t x, int64_t y, int64_t w, int64_t h)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + std::max<int64_t>(w, 0));
        y1 = std::max(y1, y + std::max<int64_t>(h, 0));
    }
    // Testing x is enough, because take() sets both axes together.
    bool empty() const { return x0 > x1; }
};

void putId(std::string& out, const SUUID& id) { out += xmlEscaped(id.ToString()); }

// A caption in the view's top left corner, line `row`.
void caption(std::string& out, const char* cls, const std::string& text, const Box& view, int64_t size, int row)
{
    // y is the text's baseline, hence row + 1: with size 48, row 0 sits 48 below the view's top
    // and row 1 sits 96 below, so a caption's letters do not rise out of the view.
    add(out, "<text class=\"", cls, "\" x=\"", view.x0 + size / 2, "\" y=\"", view.y0 + size * (row + 1),
        "\" font-size=\"", size, "\">", xmlEscaped(text), "</text>\n");
}

}  // namespace

std::string inputName(int slot, int boardType, int index)
{
    // A place without a port still gets a name, with "input" standing in for the type.
    const std::shared_ptr<CInputPortSimulator> port = inputPort(slot, boardType, index);
    const std::string type = port != nullptr ? TransSignalTypeToString(port->GetPortType()) : "input";
    return "slot " + std::to_string(slot) + " \u00b7 " + type + " port " + std::to_string(index);
}

int portPlace(const SOutputMask& mask, const PortPlaces& firsts)
{
    // The place is the distance from the first port of the same slot, board type and port index:
    // with a first global index of 8, global port 11 is at place 3. A group that firsts does not
    // hold gives place 0.
    const auto first = firsts.find({mask.slot_number, mask.board_type, mask.port_index});
    return first == firsts.end() ? 0 : mask.global_port_index - first->second;
}

std::string outputPortName(int slot, int place, int global)
{
    return "slot " + std::to_string(slot) + " \u00b7 port " + std::to_string(place) + " (global " +
           std::to_string(global) + ")";
}

// The tests run from the whole wall down to the single card and the first that applies wins, so a
// pulled board is not reported as a missing card. Null means lit. The texts are literals, so the
// pointers kept in a WallView stay valid however long it lives.
const char* darkReason(const SCabinetInfo& cabinet, const Drive& drive, bool blackout)
{
    if (blackout)
        return "black-out";
    const auto port = drive.find(cabinet.iPortIndex);
    if (port == drive.end())
        return "no such output port";
    const PortDrive& d = port->second;
    if (!d.boardPresent)
        return "board pulled";
    if (!d.linked)
        return "no link";
    if (cabinet.iStringIndex < 0)
        return "no place in a chain";
    // Chain positions count from 0: a chain of 4 cards covers 0 to 3, and a cabinet at 4 is beyond
    // it. Without a reported length this test is skipped and the detected cards decide.
    if (d.chainCards && cabinet.iStringIndex >= *d.chainCards)
        return "chain shorter than the wall";
    // The binary search needs an ascending list; detectedCards leaves it sorted.
    if (!std::binary_search(d.detected.begin(), d.detected.end(), cabinet.iStringIndex))
        return "card missing";
    return nullptr;
}

SColor portColour(int port)
{
    // Hues a golden angle apart: neighbouring ports differ most.
    const double hue = std::fmod(std::abs(static_cast<double>(port)) * 137.508 + 10.0, 360.0) / 60.0;
    const double c = 0.75;  // chroma at lightness 0.5 and saturation 0.75
    // The second-largest channel, rising and falling as the hue crosses each sixth. Port 0 has hue
    // 10 / 60 = 0.167, so x = 0.125 and, with m = 0.125 added, the colour is 223, 64, 32. The
    // absolute value taken above keeps the hue within 0 to 6 for negative port numbers too, so the
    // switch's default stands for the last sixth.
    const double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    // Lifts the channels so that their range is centred on lightness 0.5.
    const double m = 0.5 - c / 2;
    auto channel = [m](double v) { return static_cast<int>(std::lround((v + m) * 255)); };
    return SColor{channel(r), channel(g), channel(b), 255};
}

Detected detectedCards(const Receivers& receivers)
{
    Detected detected;
    for (const auto& [mask, cards] : receivers) {
        // Keyed by the global port index alone, so receivers listed under several masks with the
        // same index end up in one list.
        std::vector<int>& list = detected[mask.global_port_index];
        list.reserve(list.size() + cards.size());
        for (const auto& entry : cards)
            list.push_back(entry.first);
        // Sorted again after each addition, because darkReason searches the list by halves.
        std::sort(list.begin(), list.end());
    }
    return detected;
}

Drive readDrive(CDeviceBase& device, const Detected& detected)
{
    std::map<SOutputMask, SOutputPort> ports;
    device.GetAllPortInfo(ports);
    const PortPlaces firsts = firstPlaces(ports);
    // Copied once before the loop, so all ports are judged by the same report of boards, links and
    // chains.
    const CSimulatedHardware::SView hardware = CSimulatedHardware::instance().view();
    Drive drive;
    for (const auto& [mask, port] : ports) {
        PortDrive d;
        d.slot = mask.slot_number;
        d.place = portPlace(mask, firsts);
        // A board or cable the report does not name is not there.
        d.boardPresent = std::any_of(hardware.boards.begin(), hardware.boards.end(),
                                     [&](const auto& b) { return b.slot == d.slot && b.present; });
        d.linked = std::any_of(hardware.links.begin(), hardware.links.end(), [&](const auto& l) {
            return l.slot == d.slot && l.port == d.place && l.connected;
        });
        // A negative slot or place must not reach the casts, where it would wrap round to another
        // chain's key. A chain missing from the report leaves chainCards unset, which is not the
        // same as a length of 0.
        if (d.slot >= 0 && d.place >= 0) {
            const auto chain = hardware.chains.find({static_cast<uint16_t>(d.slot), static_cast<uint8_t>(d.place)});
            if (chain != hardware.chains.end())
                d.chainCards = chain->second;
        }
        // A port without an entry keeps an empty list, and its cabinets then count as having their
        // cards missing, unless an earlier reason applies.
        if (const auto cards = detected.find(mask.global_port_index); cards != detected.end())
            d.detected = cards->second;
        // Stored under the global index, the number cabinets carry as iPortIndex.
        drive[mask.global_port_index] = std::move(d);
    }
    return drive;
}

std::string inputName(const SSignalMask& mask) { return inputName(mask.slotNum, mask.boardType, mask.sourceIndex); }

std::string xmlEscaped(const std::string& text)
{
    // U+FFFD in UTF-8, written for whatever an XML document cannot hold.
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                // XML 1.0 allows no control characters below 0x20 but tab, line feed and carriage
                // return, not even as escapes; a single one would keep the browser from parsing
                // the drawing.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += kReplacement;
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence passes whole; anything else is one U+FFFD a byte.
        size_t len = 0;
        uint32_t cp = 0;
        // The first byte gives the length. Continuation bytes, 0xC0, 0xC1 and bytes above 0xF4
        // cannot start a sequence and leave len at 0.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        // The length is checked before any following byte is read, so a sequence cut off at the
        // end of the text is not read past it.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Refuses what has the right shape but is no valid character: three- and four-byte forms
        // of smaller values, surrogates, U+FFFE, U+FFFF and values above U+10FFFF. Overlong
        // two-byte forms are already excluded by the lower bound 0xC2.
        ok = ok && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)) &&
             !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            // Moves on by one byte only, so what follows is looked at afresh: 0xC3 followed by '('
            // becomes U+FFFD and then '('.
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

WallView readWall(CDeviceBase& device)
{
    Receivers cards;
    device.GetAllReceiversInfo(cards);
    return readWall(device, readDrive(device, detectedCards(cards)));
}

// A caller that passes sameCabinets vouches that the cabinets have not changed since that view was
// read; this is not checked here. Layers, groups, windows and settings are read anew either way.
WallView readWall(CDeviceBase& device, Drive drive, const WallView* sameCabinets)
{
    WallView wall;
    wall.canvas = device.GetCanvasSize();
    device.GetAllLayersInfo(wall.layers);
    device.GetAllGroupInfo(wall.groups);
    if (sameCabinets != nullptr)
        wall.cabinets = sameCabinets->cabinets;
    else
        device.GetAllCabinetInfo(wall.cabinets);
    wall.drive = std::move(drive);
    std::vector<SSignalLayer> layers;
    device.GetAllSignalLayerInfos(layers);
    for (const SSignalLayer& layer : layers)
        wall.windows.push_back({layer.rect, layer.zValue, sourceName(layer.mask)});
    wall.blackout = device.GetBlackoutOnOff();
    wall.freeze = device.GetFreezeOnOff();
    wall.testPattern = device.GetTestPatternOnOff();
    wall.patternType = device.GetTestPatternType();
    wall.brightness = device.GetBrightness();
    wall.ratio = drivenRatio(device);
    // A ratio of 5000 gives 0.5; ratios outside 0 to 10000 are held at the ends.
    wall.lightness = std::clamp(wall.ratio / 10000.0, 0.0, 1.0);
    // darkReason depends on the cabinet, its port's drive and the black-out alone, so with the
    // same cabinets and equal values for the other two the earlier reasons still hold. The
    // comparison uses wall.drive because the parameter has been moved from.
    if (sameCabinets != nullptr && sameCabinets->blackout == wall.blackout && sameCabinets->drive == wall.drive) {
        wall.dark = sameCabinets->dark;
        return wall;
    }
    wall.dark.reserve(wall.cabinets.size());
    // Filled in the cabinets' order; wallSvg finds a cabinet's reason by its index.
    for (const SCabinetInfo& c : wall.cabinets)
        wall.dark.push_back(darkReason(c, wall.drive, wall.blackout));
    return wall;
}

namespace {

// The share of the cabinets' maximum a ratio drives: "50 %", "33.33 %".
std::string percentText(int ratio)
{
    char text[24];
    if (ratio % 100 == 0)
        std::snprintf(text, sizeof(text), "%d %%", ratio / 100);
    else
        std::snprintf(text, sizeof(text), "%.2f %%", ratio / 100.0);
    return text;
}

bool outsideCanvas(const SCabinetInfo& c, const SSize& canvas)
{
    // Widened before adding, so a position near the 32-bit limit cannot overflow. Touching the
    // edge is still inside: on a canvas 1920 wide, a cabinet at 1800 with width 120 ends at 1920
    // and is not marked.
    return c.position.x < 0 || c.position.y < 0 || int64_t{c.position.x} + c.size.width > canvas.width ||
           int64_t{c.position.y} + c.size.height > canvas.height;
}

// "slot 7 · port 0 (global 0)", or "port 5" when the model has no such port.
std::string portLabel(const Drive& drive, int port)
{
    const auto d = drive.find(port);
    return d == drive.end() ? "port " + std::to_string(port) : outputPortName(d->second.slot, d->second.place, port);
}

}  // namespace

// Works out all measures first, because the viewBox is written in the opening tag and has to cover
// the captions and the legend as well. SVG paints in document order, so what is written later lies
// on top: canvas, cabinets, chains, groups, windows, captions, legend.
std::string wallSvg(const WallView& wall, uint64_t version)
{
    // The view: the canvas and whatever lies outside it, with a margin.
    Box view;
    view.take(0, 0, wall.canvas.width, wall.canvas.height);
    for (const SCabinetInfo& c : wall.cabinets)
        view.take(c.position.x, c.position.y, c.size.width, c.size.height);
    for (const WallWindow& w : wall.windows)
        view.take(w.rect.x, w.rect.y, w.rect.width, w.rect.height);
    // An empty or tiny wall still gets a view of at least 16 by 16, as a viewBox without an extent
    // would show nothing.
    if (view.x1 - view.x0 < 16)
        view.x1 = view.x0 + 16;
    if (view.y1 - view.y0 < 16)
        view.y1 = view.y0 + 16;
    const int64_t longest = std::max(view.x1 - view.x0, view.y1 - view.y0);
    // Sizes follow the longer side so that the proportions look alike on any wall: 1920 gives a
    // margin of 38 and a font of 48, and the lower limits keep small walls readable.
    const int64_t margin = std::max<int64_t>(8, longest / 50);
    view.x0 -= margin;
    view.y0 -= margin;
    view.x1 += margin;
    view.y1 += margin;
    const int64_t font = std::max<int64_t>(8, longest / 40);
    // The captions' band above everything drawn, off the canvas's edge.
    const int captions = 1 + (wall.blackout ? 1 : 0) + (wall.freeze ? 1 : 0) + (wall.testPattern ? 1 : 0);
    // The count has to match the caption() calls near the end: brightness is written in any case,
    // the others by their flags. With only the black-out on, a font of 48 needs 48 * 2 + 24 = 120.
    view.y0 -= font * captions + font / 2;

    // The ports the legend names: those of the model and those cabinets name.
    std::map<int, size_t> portCabinets;
    // Ports without cabinets are entered with 0 so that the legend lists them too; a cabinet
    // naming a port the model lacks adds its own entry below.
    for (const auto& entry : wall.drive)
        portCabinets[entry.first] = 0;
    for (const SCabinetInfo& c : wall.cabinets)
        ++portCabinets[c.iPortIndex];
    // The legend's band below: the looks, then the ports, in columns.
    const int64_t legendFont = std::max<int64_t>(6, font * 2 / 3);
    const int64_t legendRow = legendFont * 3 / 2;
    const int64_t legendWidth = view.x1 - view.x0;
    const int64_t column = legendFont * 26;
    // At least one column, which also keeps the divisions by columns valid on a narrow view. A
    // font of 48 gives a legend font of 32 and columns 832 wide, so a view 1996 wide holds two.
    const int64_t columns = std::max<int64_t>(1, legendWidth / column);
    static const char* const kLooks[][2] = {
        {"lit", "lit: its card detected on a linked port of a present board"},
        {"dark", "dark: board pulled, no link, chain shorter than the wall or card missing (see its tooltip)"},
        {"blackout", "black: the output blacked out"},
        {"start", "first cabinet of a chain"},
        {"outside", "outside the canvas"},
    };
    const int64_t lookRows = static_cast<int64_t>(std::size(kLooks));
    // Rounded up: 5 ports in 2 columns take 3 rows.
    const int64_t portRows = (static_cast<int64_t>(portCabinets.size()) + columns - 1) / columns;
    const int64_t legendTop = view.y1 + legendRow / 2;
    view.y1 = legendTop + legendRow * (lookRows + portRows) + legendRow / 2;

    std::string out;
    // An estimate of the text's length that spares most regrowth on large walls; a longer text
    // still works.
    out.reserve(8192 + wall.cabinets.size() * 220);
    char lightness[16];
    std::snprintf(lightness, sizeof(lightness), "%.4f", wall.lightness);
    add(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"wall\" viewBox=\"", view.x0, ' ', view.y0, ' ',
        view.x1 - view.x0, ' ', view.y1 - view.y0, "\" preserveAspectRatio=\"xMidYMid meet\" data-cabinets=\"",
        wall.cabinets.size(), "\" data-brightness=\"", wall.brightness, "\" data-ratio=\"", wall.ratio,
        "\" data-lightness=\"", lightness, "\" data-blackout=\"", wall.blackout ? 1 : 0, "\" data-freeze=\"",
        wall.freeze ? 1 : 0, "\" data-test-pattern=\"", wall.testPattern ? 1 : 0, "\" data-pattern-type=\"",
        wall.patternType, "\" data-version=\"", static_cast<int64_t>(version), "\">\n");
    // Strokes keep one screen pixel at any zoom.
    add(out, "<style>*{vector-effect:non-scaling-stroke}.cabinet,.sample{stroke:#707070;stroke-width:0.5}"
             ".cabinet[data-dark],.sample.dark{stroke-width:1.5}"
             ".cabinet[data-outside],.sample.outside{stroke:#ff3030;stroke-width:2;stroke-dasharray:4 2}"
             ".chain{fill:none;opacity:0.9}.chain[data-dark]{stroke-dasharray:3 3;opacity:0.5}"
             ".chain-start{stroke:#ffffff;stroke-width:1.5}"
             ".group{fill:none;stroke-width:1.5;stroke-dasharray:6 3}"
             ".window{fill:none;stroke:#ffffff;stroke-width:2}.window-label{fill:#ffffff}"
             ".canvas{fill:#101010;stroke:#808080;stroke-width:1}.hidden{opacity:0.25}"
             ".frozen{fill:none;stroke:#40a0ff;stroke-width:3;stroke-dasharray:10 5}"
             "text{font-family:sans-serif;paint-order:stroke;stroke:#000;stroke-width:2}"
             ".state{fill:#ffd040}.legend text{fill:#e0e0e0}</style>\n");
    // The side of one hatch tile; the stripe in it is a quarter as wide, at least 1. A font of 48
    // gives a tile of 24 with a stripe of 6.
    const int64_t hatch = std::max<int64_t>(4, font / 2);
    add(out, "<defs><pattern id=\"dark\" patternUnits=\"userSpaceOnUse\" width=\"", hatch, "\" height=\"", hatch,
        "\" patternTransform=\"rotate(45)\"><rect width=\"", hatch, "\" height=\"", hatch,
        "\" fill=\"#141414\"/><rect width=\"", std::max<int64_t>(1, hatch / 4), "\" height=\"", hatch,
        "\" fill=\"#3a3a3a\"/></pattern>");
    // Defined under the same condition under which fillOf refers to it, so the reference does not
    // dangle.
    if (wall.testPattern) {
        // Colour bars at the driven lightness over the whole canvas.
        static const SColor kBars[] = {{255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},
                                       {0, 255, 0, 255},     {255, 0, 255, 255}, {255, 0, 0, 255},
                                       {0, 0, 255, 255},     {0, 0, 0, 255}};
        // At least 8 wide, so that each of the eight bars gets one unit or more.
        const int64_t width = std::max<int32_t>(wall.canvas.width, 8);
        add(out, "<pattern id=\"test-pattern\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"", width,
            "\" height=\"", std::max<int32_t>(wall.canvas.height, 8), "\">");
        // Each width is the difference of two rounded edges, so the bars meet without gaps: at a
        // width of 100 the first runs from 0 to 12 and the second from 12 to 25.
        for (int i = 0; i < 8; ++i)
            add(out, "<rect x=\"", width * i / 8, "\" y=\"0\" width=\"", width * (i + 1) / 8 - width * i / 8,
                "\" height=\"", std::max<int32_t>(wall.canvas.height, 8), "\" fill=\"", lit(kBars[i], wall.lightness),
                "\"/>");
        out += "</pattern>";
    }
    out += "</defs>\n";
    add(out, "<rect class=\"canvas\" x=\"0\" y=\"0\" width=\"", std::max<int32_t>(wall.canvas.width, 0),
        "\" height=\"", std::max<int32_t>(wall.canvas.height, 0), "\"/>\n");

    // The cabinets by canvas layer, lowest layer first, each layer's
    // cabinets by their own z-order; cabinets of no known layer first.
    std::vector<const SCanvasLayerInfo*> layers;
    // Pointers into the view rather than copies; they stay valid because the view is not changed
    // while it is drawn.
    for (const SCanvasLayerInfo& l : wall.layers)
        layers.push_back(&l);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const SCanvasLayerInfo* a, const SCanvasLayerInfo* b) { return a->iZOrder < b->iZOrder; });
    std::set<SUUID> known;
    for (const SCanvasLayerInfo* l : layers)
        known.insert(l->id);
    std::map<SUUID, std::vector<const SCabinetInfo*>> byLayer;
    std::vector<const SCabinetInfo*> loose;
    for (const SCabinetInfo& c : wall.cabinets) {
        if (known.count(c.layerId) != 0)
            byLayer[c.layerId].push_back(&c);
        else
            loose.push_back(&c);
    }
    std::map<int, std::string> colours;
    // Worked out once per port instead of once per cabinet. The returned reference stays good
    // while other ports are added, since a std::map does not move its entries.
    auto colourOf = [&](int port) -> const std::string& {
        auto it = colours.find(port);
        if (it == colours.end()) {
            const SColor c = portColour(port);
            it = colours.emplace(port, hex(c.red, c.green, c.blue)).first;
        }
        return it->second;
    };
    std::map<int, std::string> fills;
    auto fillOf = [&](int port) -> const std::string& {
        auto it = fills.find(port);
        if (it != fills.end())
            return it->second;
        // Under a test pattern all ports share one fill; otherwise each port's colour is dimmed to
        // the driven lightness.
        std::string fill = wall.testPattern ? "url(#test-pattern)" : lit(portColour(port), wall.lightness);
        return fills.emplace(port, std::move(fill)).first->second;
    };
    std::map<int, std::string> labels;
    // The label is stored already escaped and goes straight into tooltips, attributes and the
    // legend; escaping it again would show "&amp;" as text.
    auto labelOf = [&](int port) -> const std::string& {
        auto it = labels.find(port);
        if (it == labels.end())
            it = labels.emplace(port, xmlEscaped(portLabel(wall.drive, port))).first;
        return it->second;
    };
    // Without exactly one reason per cabinet the list is ignored and the cabinets are drawn as
    // lit, rather than matched to the wrong reasons.
    const bool reasons = wall.dark.size() == wall.cabinets.size();
    auto reasonOf = [&](const SCabinetInfo* c) -> const char* {
        // The index is the pointer's distance from the first cabinet, so c must point into
        // wall.cabinets and not at a copy.
        return reasons ? wall.dark[static_cast<size_t>(c - wall.cabinets.data())] : nullptr;
    };
    const bool tooltips = wall.cabinets.size() <= kTooltipCabinets;
    // Sorts the list it is given in place; cabinets with equal z-order keep the order in which the
    // device listed them.
    auto cabinets = [&](std::vector<const SCabinetInfo*>& list) {
        std::stable_sort(list.begin(), list.end(),
                         [](const SCabinetInfo* a, const SCabinetInfo* b) { return a->iZOrder < b->iZOrder; });
        for (const SCabinetInfo* c : list) {
            const char* dark = reasonOf(c);
            const bool outside = outsideCanvas(*c, wall.canvas);
            out += "<rect class=\"cabinet\" data-id=\"";
            putId(out, c->id);
            add(out, "\" data-port=\"", c->iPortIndex, "\" data-chain=\"", c->iStringIndex, '"');
            if (dark != nullptr)
                add(out, " data-dark=\"", dark, '"');
            if (outside)
                out += " data-outside=\"1\"";
            add(out, " x=\"", c->position.x, "\" y=\"", c->position.y, "\" width=\"",
                std::max<int32_t>(c->size.width, 0), "\" height=\"", std::max<int32_t>(c->size.height, 0), "\" fill=\"");
            // The fill attribute was opened above, so each branch has to close its quote. The
            // black-out is tested before the hatching, because then every reason from readWall is
            // the black-out.
            if (dark == nullptr)
                add(out, fillOf(c->iPortIndex), '"');
            else if (wall.blackout)
                add(out, "#000000\"");
            else
                add(out, "url(#dark)\" stroke=\"", colourOf(c->iPortIndex), '"');
            if (tooltips) {
                add(out, "><title>", labelOf(c->iPortIndex), " \u00b7 card ", c->iStringIndex,
                    dark != nullptr ? ": dark, " : ": lit", dark != nullptr ? dark : "",
                    outside ? "; outside the canvas" : "", "</title></rect>\n");
            } else {
                out += "/>\n";
            }
        }
    };
    // Written even when no cabinet is loose, with an empty id and name, and placed first so that
    // it lies beneath the known layers.
    out += "<g class=\"canvas-layer\" data-id=\"\" data-name=\"\">\n";
    cabinets(loose);
    out += "</g>\n";
    for (const SCanvasLayerInfo* l : layers) {
        out += "<g class=\"canvas-layer";
        // A layer that is not shown is still drawn, at a quarter of the opacity, so its cabinets
        // can be found.
        if (!l->bShow)
            out += " hidden";
        out += "\" data-id=\"";
        putId(out, l->id);
        add(out, "\" data-name=\"", xmlEscaped(l->name), "\" data-z=\"", l->iZOrder, "\" data-shown=\"",
            l->bShow ? "true" : "false", "\">\n");
        cabinets(byLayer[l->id]);
        out += "</g>\n";
    }

    // Each port's chain through the centres of its cabinets in chain order,
    // in a tint of the port's colour, its first cabinet marked; dashed when
    // none of its cabinets is lit.
    std::map<int, std::vector<const SCabinetInfo*>> chains;
    // A cabinet with a negative index has no place in a chain and would bend the line at a
    // meaningless point.
    for (const SCabinetInfo& c : wall.cabinets)
        if (c.iStringIndex >= 0)
            chains[c.iPortIndex].push_back(&c);
    out += "<g class=\"chains\">\n";
    const int64_t dot = std::max<int64_t>(3, font / 4);
    // Thin lines where many cabinets leave little room between them.
    const char* chainWidth = wall.cabinets.size() > kTooltipCabinets ? "1" : "2";
    for (auto& [port, list] : chains) {
        // The cabinets come in the device's order, which need not be the cabling order the line is
        // to follow.
        std::stable_sort(list.begin(), list.end(), [](const SCabinetInfo* a, const SCabinetInfo* b) {
            return a->iStringIndex < b->iStringIndex;
        });
        const bool anyLit = std::any_of(list.begin(), list.end(), [&](const SCabinetInfo* c) { return reasonOf(c) == nullptr; });
        // The tint below is one part port colour and two parts white: port 0's red of 223 becomes
        // (223 + 510) / 3 = 244.
        const SColor colour = portColour(port);
        add(out, "<polyline class=\"chain\"", anyLit ? "" : " data-dark=\"1\"", " data-port=\"", port,
            "\" stroke-width=\"", chainWidth, "\" stroke=\"",
            hex((colour.red + 2 * 255) / 3, (colour.green + 2 * 255) / 3, (colour.blue + 2 * 255) / 3), "\" points=\"");
        for (size_t i = 0; i < list.size(); ++i) {
            const SCabinetInfo* c = list[i];
            add(out, i == 0 ? "" : " ", int64_t{c->position.x} + c->size.width / 2, ',',
                int64_t{c->position.y} + c->size.height / 2);
        }
        out += "\"/>\n";
        // Safe to take from any list here? A list exists only because a cabinet was added to it,
        // so there is a first one.
        const SCabinetInfo* first = list.front();
        out += "<circle class=\"chain-start\" data-port=\"";
        add(out, port, "\" data-id=\"");
        putId(out, first->id);
        add(out, "\" cx=\"", int64_t{first->position.x} + first->size.width / 2, "\" cy=\"",
            int64_t{first->position.y} + first->size.height / 2, "\" r=\"", dot, "\" fill=\"", colourOf(port), "\"/>\n");
    }
    out += "</g>\n";

    // The groups: an outline around their cabinets in the group's colour.
    std::map<SUUID, Box> groupBoxes;
    for (const SCabinetInfo& c : wall.cabinets)
        groupBoxes[c.groupId].take(c.position.x, c.position.y, c.size.width, c.size.height);
    out += "<g class=\"groups\">\n";
    const bool groupLabels = wall.groups.size() <= kLabelledGroups;
    for (const SGroupInfo& g : wall.groups) {
        const auto box = groupBoxes.find(g.id);
        // A group without cabinets has no box and is left out, label included.
        if (box == groupBoxes.end() || box->second.empty())
            continue;
        const Box& b = box->second;
        const std::string name = xmlEscaped(g.name);
        const std::string colour = hex(g.color.red, g.color.green, g.color.blue);
        out += "<rect class=\"group\" data-id=\"";
        putId(out, g.id);
        add(out, "\" data-name=\"", name, "\" x=\"", b.x0, "\" y=\"", b.y0, "\" width=\"", b.x1 - b.x0,
            "\" height=\"", b.y1 - b.y0, "\" stroke=\"", colour, "\"><title>", name, "</title></rect>\n");
        // With many groups the names would cover the wall; the outline's title still carries the
        // name.
        if (groupLabels)
            add(out, "<text class=\"group-label\" x=\"", b.x0, "\" y=\"", b.y0 - font / 4, "\" font-size=\"",
                font * 2 / 3, "\" fill=\"", colour, "\">", name, "</text>\n");
    }
    out += "</g>\n";

    // The signal layers' windows above everything, highest z last.
    std::vector<const WallWindow*> windows;
    for (const WallWindow& w : wall.windows)
        windows.push_back(&w);
    // Drawn in rising z, so where windows overlap the higher one's frame and label lie on top.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const WallWindow* a, const WallWindow* b) { return a->zValue < b->zValue; });
    out += "<g class=\"windows\">\n";
    for (const WallWindow* w : windows) {
        const std::string source = xmlEscaped(w->source);
        add(out, "<rect class=\"window\" data-source=\"", source, "\" data-z=\"", w->zValue, "\" x=\"", w->rect.x,
            "\" y=\"", w->rect.y, "\" width=\"", std::max<int32_t>(w->rect.width, 0), "\" height=\"",
            std::max<int32_t>(w->rect.height, 0), "\"/>\n");
        add(out, "<text class=\"window-label\" x=\"", int64_t{w->rect.x} + font / 3, "\" y=\"",
            int64_t{w->rect.y} + font, "\" font-size=\"", font, "\">", source, "</text>\n");
    }
    out += "</g>\n";

    // What the wall shows beside the picture.
    int row = 0;
    // A frame around the canvas, drawn after the windows so that they do not hide it.
    if (wall.freeze)
        add(out, "<rect class=\"frozen\" x=\"0\" y=\"0\" width=\"", std::max<int32_t>(wall.canvas.width, 0),
            "\" height=\"", std::max<int32_t>(wall.canvas.height, 0), "\"/>\n");
    // The row moves on only for captions that are written, so they stand without gaps and the
    // brightness takes the next free row.
    if (wall.blackout)
        caption(out, "state blackout", "black-out", view, font, row++);
    if (wall.freeze)
        caption(out, "state freeze", "frozen", view, font, row++);
    if (wall.testPattern)
        caption(out, "state test-pattern", "test pattern " + std::to_string(wall.patternType), view, font, row++);
    caption(out, "state brightness", std::to_string(wall.brightness) + " cd/m\u00b2 (" + percentText(wall.ratio) + ")",
            view, font, row);

    // The legend: what each look means, then each port's colour.
    out += "<g class=\"legend\">\n";
    const int64_t swatch = legendFont;
    // Places the text beside its mark, with the baseline nine tenths down the swatch. The text is
    // written as given: the looks' literals need no escaping and labelOf has already done it for
    // the ports.
    auto entry = [&](int64_t x, int64_t y, const std::string& mark, const std::string& text) {
        add(out, mark, "<text x=\"", x + swatch * 3 / 2, "\" y=\"", y + swatch * 9 / 10, "\" font-size=\"", legendFont,
            "\">", text, "</text>\n");
    };
    const int64_t left = view.x0 + margin / 2;
    int64_t y = legendTop;
    for (const auto& [look, text] : kLooks) {
        std::string mark = "<g class=\"legend-look\" data-look=\"" + std::string(look) + "\">";
        const std::string box = "x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                                std::to_string(swatch) + "\" height=\"" + std::to_string(swatch) + "\"";
        // Compared as std::string because look is a plain pointer, and == on two pointers would
        // compare addresses. The sample's lightness is kept at 0.2 or more, so the lit swatch
        // stays visible when the wall is driven very dark. A look added to kLooks without a branch
        // of its own would get the last one's dashed box.
        if (look == std::string("lit"))
            mark += "<rect class=\"sample\" " + box + " fill=\"" + lit(portColour(0), std::max(wall.lightness, 0.2)) + "\"/>";
        else if (look == std::string("dark"))
            mark += "<rect class=\"sample dark\" " + box + " fill=\"url(#dark)\" stroke=\"" + colourOf(0) + "\"/>";
        else if (look == std::string("blackout"))
            mark += "<rect class=\"sample\" " + box + " fill=\"#000000\"/>";
        else if (look == std::string("start"))
            mark += "<circle class=\"sample chain-start\" cx=\"" + std::to_string(left + swatch / 2) + "\" cy=\"" +
                    std::to_string(y + swatch / 2) + "\" r=\"" + std::to_string(std::max<int64_t>(2, swatch / 3)) +
                    "\" fill=\"" + colourOf(0) + "\"/>";
        else
            mark += "<rect class=\"sample outside\" " + box + " fill=\"none\"/>";
        mark += "</g>";
        entry(left, y, mark, text);
        // y is carried on into the ports' loop, which starts right below the last look.
        y += legendRow;
    }
    int64_t n = 0;
    for (const auto& [port, count] : portCabinets) {
        // Fills the rows from left to right: with 2 columns, the fourth port (n = 3) lands in the
        // second column of the second row. The number of rows reserved above relies on this same
        // layout.
        const int64_t x = left + (n % columns) * column;
        const int64_t at = y + (n / columns) * legendRow;
        ++n;
        std::string mark = "<rect class=\"legend-port\" data-port=\"" + std::to_string(port) + "\" data-name=\"" +
                           labelOf(port) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(at) +
                           "\" width=\"" + std::to_string(swatch) + "\" height=\"" + std::to_string(swatch) +
                           "\" fill=\"" + colourOf(port) + "\"/>";
        entry(x, at, mark, labelOf(port) + ": " + std::to_string(count) + (count == 1 ? " cabinet" : " cabinets"));
    }
    out += "</g>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace inspector
