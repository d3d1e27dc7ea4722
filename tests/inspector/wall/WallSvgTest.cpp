/*
 * Draws the wall of a device model as SVG, parses the result with tinyxml2 and checks the elements
 * by class and data attributes. The WallSvg fixture builds six cabinets on three ports; draw()
 * reads the device together with a description of how each port is driven, and all() and fills()
 * then query the parsed drawing. Three parameterised suites reuse the fixture for the wall's
 * states, for hardware faults and for the brightness caption. Each test has its own device, so
 * changes need no undoing.
 */
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/TestHome.h"
#include "device/CProcessorKestin.h"
#include "inspector/InspectorWall.h"

namespace wall_svg_test {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

const SUUID kProcessor{"0A0B0C0D-0E0F-1011-1213141516171830"};
const SUUID kLayer{"AAAA0000-0000-1111-2222333344440001"};
const SUUID kGroup{"BBBB0000-0000-1111-2222333344440001"};
// Markup, both quotes, an ampersand, a control character and a byte that
// is no UTF-8.
const std::string kHostile = "</text><script>alert(\"x\")</script>&'\x01\xff";
// What a parser must give back for kHostile: the markup and quotes unchanged, as escaping is
// undone on reading, but the control character and the stray byte each replaced by U+FFFD, which
// is EF BF BD in UTF-8.
const std::string kHostileRead = "</text><script>alert(\"x\")</script>&'\xEF\xBF\xBD\xEF\xBF\xBD";
// Port 0's colour (hue 10 degrees, saturation 0.75, lightness 0.5), and at half its lightness.
const char* const kPort0 = "#df4020";
// Hue and saturation stay, so each channel halves: df becomes 70 after rounding, 40 becomes 20 and
// 20 becomes 10.
const char* const kPort0Half = "#702010";

SUUID cabinetId(int n)
{
    SUUID id;
    id.data1 = 0xCAB00000u + static_cast<uint32_t>(n);
    return id;
}

// All cabinets share one size, layer and group, so the expected numbers follow from x and y: the
// centre is x + 50, y + 25, and the group's outline is the box round them all.
SCabinetInfo cabinet(int n, int port, int chain, int x, int y)
{
    SCabinetInfo c;
    c.id = cabinetId(n);
    c.iPortIndex = port;
    c.iStringIndex = chain;
    c.layerId = kLayer;
    c.groupId = kGroup;
    c.position = SPoint{x, y};
    c.size = SSize{100, 50};
    return c;
}

// Every element below e (e too) with that class among its classes.
void collect(XMLElement* e, const std::string& cls, std::vector<XMLElement*>& found)
{
    const char* c = e->Attribute("class");
    if (c != nullptr) {
        // Compares whole words, so "window" does not match an element of class "window-label". The
        // break keeps an element that names the class twice from being collected twice.
        std::istringstream words(c);
        for (std::string w; words >> w;)
            if (w == cls) {
                found.push_back(e);
                break;
            }
    }
    for (XMLElement* child = e->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        collect(child, cls, found);
}

class WallSvg : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        std::vector<SOutputPort> ports;
        for (int i = 0; i < 3; ++i) {
            SOutputPort p;
            p.mask = SOutputMask{1, 2, i, i};
            // The red given to port 0 is not the fill the tests expect, which is kPort0: the
            // drawing chooses its port colours itself.
            p.color = i == 0 ? SColor{255, 0, 0, 255} : SColor{0, 0, 255, 255};
            ports.push_back(p);
        }
        device.SetOutputPortInfos(ports);
        SCanvasLayerInfo layer;
        layer.id = kLayer;
        // The layer and the group both carry the difficult name, so every test that parses the
        // drawing also shows that it stays well-formed with it.
        layer.name = kHostile;
        device.AddNewLayer(layer);
        SGroupInfo group;
        group.id = kGroup;
        group.name = kHostile;
        group.color = SColor{0, 255, 0, 255};
        device.AddNewGroup(group);
        device.SetCanvasSize(SSize{1000, 500});
        // Port 0's chain added out of its order; one cabinet without a place in it.
        for (const SCabinetInfo& c : {cabinet(1, 0, 2, 200, 0), cabinet(2, 0, 0, 0, 0), cabinet(3, 0, 1, 100, 0),
                                      cabinet(4, 1, 0, 0, 100), cabinet(5, 1, 1, 100, 100),
                                      cabinet(6, 2, -1, 300, 300)})
            ASSERT_TRUE(device.AddNewCabinet(c));
        // This is full brightness, because the cabinets' maximum counts as 4000 here. Tests that
        // lower it get a share of it, such as 2000 for one half.
        device.SetBrightness(4000);
    }

    // Every port on a present board, linked, its cards 0 to 3 detected.
    static inspector::Drive allLit()
    {
        // Keyed by the port's global number. Cards 0 to 3 cover every chain index the tests use,
        // including the extra cabinet at index 3, so a cabinet is dark only through a fault, a
        // black-out or a missing place. Slot 7 and the place give the port names the legend is
        // checked for.
        inspector::Drive drive;
        for (int port = 0; port < 3; ++port) {
            inspector::PortDrive d;
            d.slot = 7;
            d.place = port;
            d.detected = {0, 1, 2, 3};
            drive[port] = d;
        }
        return drive;
    }

    // The drawing as it reads the device now with that drive, parsed.
    XMLElement* draw() { return draw(allLit()); }
    // The text and the parsed document are members and are replaced by each call, so elements
    // obtained from an earlier drawing must not be used after the next one.
    XMLElement* draw(const inspector::Drive& drive)
    {
        svg = inspector::wallSvg(inspector::readWall(device, drive));
        EXPECT_EQ(doc.Parse(svg.c_str(), svg.size()), tinyxml2::XML_SUCCESS) << svg;
        XMLElement* root = doc.RootElement();
        EXPECT_NE(root, nullptr);
        return root;
    }

    std::vector<XMLElement*> all(const char* cls)
    {
        // Stays empty when nothing was parsed, so a failed drawing shows up as a wrong count and
        // not as a crash.
        std::vector<XMLElement*> found;
        if (doc.RootElement() != nullptr)
            collect(doc.RootElement(), cls, found);
        return found;
    }

    // Fill of every cabinet by id text.
    std::map<std::string, std::string> fills()
    {
        // Keyed by id, so a cabinet drawn twice would fill one entry. Whether each is drawn once
        // has to be checked on the list from all().
        std::map<std::string, std::string> out;
        for (XMLElement* e : all("cabinet"))
            out[e->Attribute("data-id")] = e->Attribute("fill");
        return out;
    }

    CProcessorKestin device{kProcessor, true};
    std::string svg;
    XMLDocument doc;
};

TEST_F(WallSvg, EveryCabinetOnceAtItsPlace)
{
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(all("cabinet").size(), static_cast<size_t>(device.GetCabinetCount()));
    EXPECT_EQ(root->IntAttribute("data-cabinets"), 6);
    std::map<std::string, XMLElement*> byId;
    for (XMLElement* e : all("cabinet"))
        byId[e->Attribute("data-id")] = e;
    // Six elements and six different ids together mean that no cabinet is missing or drawn twice.
    ASSERT_EQ(byId.size(), 6u);
    XMLElement* third = byId.at(cabinetId(3).ToString());
    EXPECT_EQ(third->IntAttribute("x"), 100);
    EXPECT_EQ(third->IntAttribute("y"), 0);
    EXPECT_EQ(third->IntAttribute("width"), 100);
    EXPECT_EQ(third->IntAttribute("height"), 50);
    EXPECT_EQ(third->IntAttribute("data-port"), 0);
    // Filled with the port's own colour, another one for each port.
    EXPECT_STREQ(third->Attribute("fill"), kPort0);
    EXPECT_STRNE(byId.at(cabinetId(4).ToString())->Attribute("fill"), kPort0);
    // The view holds the canvas and the cabinet outside it.
    std::istringstream box(root->Attribute("viewBox"));
    double x = 0, y = 0, w = 0, h = 0;
    box >> x >> y >> w >> h;
    EXPECT_LE(x, 0);
    EXPECT_LE(y, 0);
    EXPECT_GE(x + w, 1000);
    EXPECT_GE(y + h, 500);

    // A cabinet removed leaves the drawing.
    ASSERT_TRUE(device.DeleteCabinet(cabinetId(5)));
    // Draws again because the parsed document still shows the wall from before the removal.
    draw();
    EXPECT_EQ(all("cabinet").size(), 5u);
    EXPECT_EQ(fills().count(cabinetId(5).ToString()), 0u);
}

TEST_F(WallSvg, ChainsRunThroughTheirCabinetsInChainOrder)
{
    draw();
    // A centre is the corner plus half of 100 by 50: cabinet 2 at 0,0 gives 50,25 and cabinet 4 at
    // 0,100 gives 50,125. Cabinet 1 was added first but has index 2, so it must come last on its
    // line.
    std::map<int, std::string> chains;
    for (XMLElement* e : all("chain"))
        chains[e->IntAttribute("data-port")] = e->Attribute("points");
    // Centres in chain order: 2 (index 0), 3 (1), 1 (2); the cabinet with no
    // place makes no chain.
    EXPECT_EQ(chains, (std::map<int, std::string>{{0, "50,25 150,25 250,25"}, {1, "50,125 150,125"}}));
}

TEST_F(WallSvg, NamesFromTheModelStayText)
{
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    // Searched in the raw text, because the parser undoes the escaping and the parsed names
    // contain the markup again.
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    std::vector<XMLElement*> layers;
    // The layer is picked by its id, so the test does not depend on other layers the device may
    // hold.
    for (XMLElement* e : all("canvas-layer"))
        if (std::string(e->Attribute("data-id")) == kLayer.ToString())
            layers.push_back(e);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->Attribute("data-name"), kHostileRead);
    const auto groups = all("group");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->Attribute("data-name"), kHostileRead);
    EXPECT_STREQ(groups[0]->Attribute("stroke"), "#00ff00");
    const auto labels = all("group-label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->GetText(), kHostileRead);
    // The group's outline goes round its cabinets.
    EXPECT_EQ(groups[0]->IntAttribute("x"), 0);
    // Cabinet 6 sets the far corner: at 300,300 with 100 by 50 it reaches 400 and 350, and the box
    // starts at 0,0 with cabinet 2.
    EXPECT_EQ(groups[0]->IntAttribute("width"), 400);
    EXPECT_EQ(groups[0]->IntAttribute("height"), 350);
}

TEST_F(WallSvg, SignalLayerWindowsAreOutlinedAboveTheCabinets)
{
    SInputSignal input;
    input.mask.slotNum = 3;
    input.mask.sourceIndex = 1;
    input.mask.eSignalType = 1;
    ASSERT_TRUE(device.AddInputSignalInfo(input));
    SSignalLayer layer;
    // The window refers to its input through the same mask, from which the drawing takes the slot
    // and the port for the label.
    layer.mask = input.mask;
    layer.rect = SDRect{10, 20, 640, 360};
    ASSERT_TRUE(device.AddSignalLayer(kGroup, layer));
    draw();
    const auto windows = all("window");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->IntAttribute("x"), 10);
    EXPECT_EQ(windows[0]->IntAttribute("width"), 640);
    // No such port in the hardware model: named by its place.
    EXPECT_STREQ(windows[0]->Attribute("data-source"), "slot 3 \u00b7 input port 1");
    const auto labels = all("window-label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_STREQ(labels[0]->GetText(), "slot 3 \u00b7 input port 1");
    // Drawn after every cabinet.
    EXPECT_GT(svg.find("class=\"window\""), svg.rfind("class=\"cabinet\""));
}

struct Case {
    const char* name;
    std::function<void(CDeviceBase&)> set;
    const char* attribute;  // on the root, "1" when on
    std::string fill;       // of the cabinets on port 0
};

// GoogleTest finds this overload by the type of its argument and uses it for the parameter in
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WallState : public WallSvg, public ::testing::WithParamInterface<Case> {};

TEST_P(WallState, ShowsWhatTheWallShows)
{
    const Case& c = GetParam();
    // Applied after SetUp(), which left the brightness at 4000, so a case that sets nothing shows
    // the wall at full brightness.
    c.set(device);
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    // A null attribute marks the cases that have no flag on the root, which are those that only
    // concern brightness.
    if (c.attribute != nullptr) {
        EXPECT_STREQ(root->Attribute(c.attribute), "1");
    }
    const auto drawn = fills();
    // Only port 0's cabinets are compared, since the expected fill is that port's colour.
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(drawn.at(cabinetId(n).ToString()), c.fill) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, WallState,
    ::testing::Values(
        Case{"FullBrightness", [](CDeviceBase&) {}, nullptr, kPort0},
        // Half the luminance: half the lightness of the port's colour.
        Case{"HalfBrightness", [](CDeviceBase& d) { d.SetBrightness(2000); }, nullptr, kPort0Half},
        Case{"NoBrightness", [](CDeviceBase& d) { d.SetBrightness(0); }, nullptr, "#000000"},
        Case{"Blackout", [](CDeviceBase& d) { d.SetBlackoutOnOff(true); }, "data-blackout", "#000000"},
        Case{"TestPattern", [](CDeviceBase& d) { d.SetTestPatternOnOff(true); }, "data-test-pattern",
             "url(#test-pattern)"},
        Case{"Freeze", [](CDeviceBase& d) { d.SetFreezeOnOff(true); }, "data-freeze", kPort0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(WallSvg, BrightnessDimsTheTestPatternAndIsWritten)
{
    device.SetTestPatternOnOff(true);
    device.SetBrightness(2000);
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->IntAttribute("data-brightness"), 2000);
    // 2000 of 4000 is 0.5, and half of 255 rounds to 128, which is the 80 in the grey looked for
    // below. Full white must be gone, or the pattern would be drawn undimmed.
    EXPECT_DOUBLE_EQ(root->DoubleAttribute("data-lightness"), 0.5);
    // The white bar at half lightness.
    EXPECT_NE(svg.find("fill=\"#808080\""), std::string::npos);
    EXPECT_EQ(svg.find("fill=\"#ffffff\""), std::string::npos);
}

TEST_F(WallSvg, TheCaptionsSitOffTheCanvasAboveEveryCabinet)
{
    // A cabinet at the canvas's top left corner, where a caption would cover it.
    ASSERT_TRUE(device.AddNewCabinet(cabinet(7, 0, 3, -64, -64)));
    device.SetBlackoutOnOff(true);
    device.SetFreezeOnOff(true);
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    // Starts at 0, the top of the canvas, and goes down to -64 through cabinet 7, so the captions
    // must clear whichever is higher.
    int top = 0;
    for (XMLElement* c : all("cabinet"))
        top = std::min(top, c->IntAttribute("y"));
    const auto captions = all("state");
    ASSERT_EQ(captions.size(), 3u);
    int viewTop = 0;
    // The first number of the view box is skipped and does not count as a conversion, so one value
    // read is success and viewTop gets the second.
    ASSERT_EQ(std::sscanf(root->Attribute("viewBox"), "%*d %d", &viewTop), 1);
    for (XMLElement* caption : captions) {
        SCOPED_TRACE(caption->GetText());
        // Its baseline above the highest cabinet, less a descender; inside the view.
        EXPECT_LT(caption->IntAttribute("y") + caption->IntAttribute("font-size") / 4, top);
        // An SVG text's y is its baseline, so the letters reach up by about the font size. With
        // whole numbers, greater than viewTop - 1 means at or below the view's upper edge.
        EXPECT_GT(caption->IntAttribute("y") - caption->IntAttribute("font-size"), viewTop - 1);
    }
}

TEST_F(WallSvg, TheRootCarriesTheVersionItWasDrawnAt)
{
    // Calls wallSvg() directly because draw() passes no version. readWall() is used without a
    // drive here, as only the root's attribute matters.
    svg = inspector::wallSvg(inspector::readWall(device), 42);
    ASSERT_EQ(doc.Parse(svg.c_str(), svg.size()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(doc.RootElement()->IntAttribute("data-version"), 42);
}

// The wall as driven: which cabinets a hardware fault darkens, and why.
struct DriveCase {
    const char* name;
    std::function<void(inspector::Drive&)> fault;
    std::map<int, std::string> dark;  // cabinet number: the reason its tooltip and data-dark give
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class WallDrive : public WallSvg, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(WallDrive, DarkensTheCabinetsConcernedAndLeavesTheOthersLit)
{
    const DriveCase& c = GetParam();
    // Each case starts with everything lit and breaks one thing or more, so every dark cabinet
    // comes from the fault, except number 6.
    inspector::Drive drive = allLit();
    c.fault(drive);
    ASSERT_NE(draw(drive), nullptr);
    // Cabinet 6 has no place in a chain: never lit.
    std::map<int, std::string> wanted = c.dark;
    // emplace() does not overwrite, so a case that names cabinet 6 itself keeps its own reason.
    wanted.emplace(6, "no place in a chain");
    std::map<int, std::string> dark;
    for (XMLElement* e : all("cabinet")) {
        const char* id = e->Attribute("data-id");
        int n = 0;
        // Turns the id back into the cabinet's number by trying all six; 0 remains for an id that
        // belongs to none of them.
        for (int k = 1; k <= 6; ++k)
            if (cabinetId(k).ToString() == id)
                n = k;
        ASSERT_NE(n, 0) << id;
        const char* reason = e->Attribute("data-dark");
        const char* title = e->FirstChildElement("title") != nullptr ? e->FirstChildElement("title")->GetText() : "";
        // The attribute, the fill and the tooltip must agree: a cabinet with a reason has the dark
        // pattern and the reason in its title, and one without has neither and says that it is
        // lit.
        if (reason != nullptr) {
            dark[n] = reason;
            EXPECT_STREQ(e->Attribute("fill"), "url(#dark)") << n;
            EXPECT_NE(std::string(title).find(std::string("dark, ") + reason), std::string::npos) << title;
        } else {
            EXPECT_NE(std::string(e->Attribute("fill")), "url(#dark)") << n;
            EXPECT_NE(std::string(title).find(": lit"), std::string::npos) << title;
        }
    }
    // Compares the whole map, so a cabinet that went dark without cause fails the case just as one
    // that stayed lit.
    EXPECT_EQ(dark, wanted);
}

// The faults are kept apart on purpose. A shortened chain leaves the list of detected cards whole,
// and a missing card leaves the chain's length alone: without card 1, only cabinet 3 at index 1
// goes dark, while the one behind it at index 2 stays lit.
INSTANTIATE_TEST_SUITE_P(
    Faults, WallDrive,
    ::testing::Values(
        DriveCase{"AllDriven", [](inspector::Drive&) {}, {}},
        DriveCase{"BoardPulled", [](inspector::Drive& d) { d[0].boardPresent = false; },
                  {{1, "board pulled"}, {2, "board pulled"}, {3, "board pulled"}}},
        DriveCase{"CablePulled", [](inspector::Drive& d) { d[1].linked = false; }, {{4, "no link"}, {5, "no link"}}},
        // Two cards left on port 0's chain: the one at index 2 (cabinet 1) has none.
        DriveCase{"ChainCut", [](inspector::Drive& d) { d[0].chainCards = 2; }, {{1, "chain shorter than the wall"}}},
        DriveCase{"CardNotDetected", [](inspector::Drive& d) { d[0].detected = {0, 2, 3}; }, {{3, "card missing"}}},
        DriveCase{"PortUnknown", [](inspector::Drive& d) { d.erase(1); },
                  {{4, "no such output port"}, {5, "no such output port"}}},
        // A pulled board outweighs a pulled cable and a cut chain.
        DriveCase{"EverythingAtOnce",
                  [](inspector::Drive& d) {
                      d[0].boardPresent = false;
                      d[0].linked = false;
                      d[0].chainCards = 0;
                  },
                  {{1, "board pulled"}, {2, "board pulled"}, {3, "board pulled"}}}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

TEST_F(WallSvg, BlackoutDarkensEveryCabinetBlack)
{
    device.SetBlackoutOnOff(true);
    draw();
    // Cabinet 6 is among them, so black-out outranks its missing place as the reason. The fill is
    // plain black here and not the dark pattern that faults use.
    for (XMLElement* e : all("cabinet")) {
        EXPECT_STREQ(e->Attribute("data-dark"), "black-out");
        EXPECT_STREQ(e->Attribute("fill"), "#000000");
    }
}

TEST_F(WallSvg, PortsChainStartsAndCabinetsOutsideTheCanvasAreMarked)
{
    // Cabinet 7 reaches past the canvas's right edge.
    ASSERT_TRUE(device.AddNewCabinet(cabinet(7, 1, 2, 950, 100)));
    draw();
    // Cabinet 7 spans 950 to 1050 on a canvas 1000 wide; the others end at 400 by 350 at most, so
    // it must be the only one marked.
    std::set<std::string> outside;
    // Collects the different fills of each port, so a set of size 1 means one colour for all its
    // cabinets. Port 2 is not asserted, as its only cabinet is dark.
    std::map<int, std::set<std::string>> portFills;
    for (XMLElement* e : all("cabinet")) {
        if (e->Attribute("data-outside") != nullptr)
            outside.insert(e->Attribute("data-id"));
        portFills[e->IntAttribute("data-port")].insert(e->Attribute("fill"));
    }
    EXPECT_EQ(outside, (std::set<std::string>{cabinetId(7).ToString()}));
    // One colour a port, no two ports alike.
    ASSERT_EQ(portFills[0].size(), 1u);
    ASSERT_EQ(portFills[1].size(), 1u);
    EXPECT_NE(*portFills[0].begin(), *portFills[1].begin());
    // Each chain's first cabinet marked in its port's colour.
    std::map<int, std::string> starts;
    // Elements of this class without a port belong to no chain and are skipped. Port 2 has no
    // entry, because its cabinet has index -1 and starts no chain.
    for (XMLElement* e : all("chain-start"))
        if (e->Attribute("data-port") != nullptr)
            starts[e->IntAttribute("data-port")] = e->Attribute("data-id");
    EXPECT_EQ(starts, (std::map<int, std::string>{{0, cabinetId(2).ToString()}, {1, cabinetId(4).ToString()}}));
    // The legend names every port with its colour and the looks.
    std::map<int, std::string> legend;
    for (XMLElement* e : all("legend-port"))
        legend[e->IntAttribute("data-port")] = e->Attribute("data-name");
    EXPECT_EQ(legend, (std::map<int, std::string>{{0, "slot 7 \u00b7 port 0 (global 0)"},
                                                  {1, "slot 7 \u00b7 port 1 (global 1)"},
                                                  {2, "slot 7 \u00b7 port 2 (global 2)"}}));
    std::set<std::string> looks;
    for (XMLElement* e : all("legend-look"))
        looks.insert(e->Attribute("data-look"));
    EXPECT_EQ(looks, (std::set<std::string>{"lit", "dark", "blackout", "start", "outside"}));
}

struct CaptionCase {
    const char* name;
    int brightness;
    // The first number is the type of the adjustment and the second its value in percent.
    SBrightAdjustType adjust;
    const char* caption;
    double lightness;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class WallCaption : public WallSvg, public ::testing::WithParamInterface<CaptionCase> {};

// The cabinets have no parameter set here: their maximum counts as 4000 cd/m².
TEST_P(WallCaption, GivesTheBrightnessInNitsAndItsShare)
{
    const CaptionCase& c = GetParam();
    device.SetBrightness(c.brightness);
    device.SetBrightnessAdjustType(c.adjust);
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    const auto captions = all("brightness");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_STREQ(captions[0]->GetText(), c.caption);
    EXPECT_DOUBLE_EQ(root->DoubleAttribute("data-lightness"), c.lightness);
    // The root carries the brightness as it was set, so 6000 stays 6000 even where the lightness
    // is capped at 1.
    EXPECT_EQ(root->IntAttribute("data-brightness"), c.brightness);
}

// 6000 of 4000 is 150 %. Type 0 caps this at 100 %, type 2 with 50 halves the capped share to 50
// %, and type 1 shows 150 % while the lightness still ends at 1. For 1333 the share is 33.325 %,
// which is cut to 33.32 and not rounded up.
INSTANTIATE_TEST_SUITE_P(
    Ratios, WallCaption,
    ::testing::Values(CaptionCase{"Half", 2000, {0, 100}, "2000 cd/m\u00b2 (50 %)", 0.5},
                      CaptionCase{"CappedAtFull", 6000, {0, 100}, "6000 cd/m\u00b2 (100 %)", 1.0},
                      CaptionCase{"OverrideHalvesTheCapped", 6000, {2, 50}, "6000 cd/m\u00b2 (50 %)", 0.5},
                      CaptionCase{"OtherTypeGoesPastFull", 6000, {1, 100}, "6000 cd/m\u00b2 (150 %)", 1.0},
                      CaptionCase{"Truncated", 1333, {0, 100}, "1333 cd/m\u00b2 (33.32 %)", 0.3332}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST(XmlEscaped, KeepsTextAndUtf8)
{
    EXPECT_EQ(inspector::xmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    // One character each of two, three and four bytes, so every length of a multi-byte UTF-8
    // sequence passes through unchanged.
    EXPECT_EQ(inspector::xmlEscaped("Wand Ost \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80"),
              "Wand Ost \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80");
    // Truncated, overlong and surrogate sequences: one replacement a byte.
    EXPECT_EQ(inspector::xmlEscaped("\xC3"), "\xEF\xBF\xBD");
    EXPECT_EQ(inspector::xmlEscaped("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(inspector::xmlEscaped("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Tab and line feed are control characters that XML allows, so they are kept, unlike the \x01
    // in kHostile.
    EXPECT_EQ(inspector::xmlEscaped("tab\tline\n"), "tab\tline\n");
}

}  // namespace

}  // namespace wall_svg_test
