#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include <functional>
#include <map>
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
const std::string kHostileRead = "</text><script>alert(\"x\")</script>&'\xEF\xBF\xBD\xEF\xBF\xBD";

SUUID cabinetId(int n)
{
    SUUID id;
    id.data1 = 0xCAB00000u + static_cast<uint32_t>(n);
    return id;
}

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
            p.color = i == 0 ? SColor{255, 0, 0, 255} : SColor{0, 0, 255, 255};
            ports.push_back(p);
        }
        device.SetOutputPortInfos(ports);
        SCanvasLayerInfo layer;
        layer.id = kLayer;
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
        device.SetBrightness(4000);
    }

    // The drawing as it reads the device now, parsed.
    XMLElement* draw()
    {
        svg = inspector::wallSvg(inspector::readWall(device));
        EXPECT_EQ(doc.Parse(svg.c_str(), svg.size()), tinyxml2::XML_SUCCESS) << svg;
        XMLElement* root = doc.RootElement();
        EXPECT_NE(root, nullptr);
        return root;
    }

    std::vector<XMLElement*> all(const char* cls)
    {
        std::vector<XMLElement*> found;
        if (doc.RootElement() != nullptr)
            collect(doc.RootElement(), cls, found);
        return found;
    }

    // Fill of every cabinet by id text.
    std::map<std::string, std::string> fills()
    {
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
    ASSERT_EQ(byId.size(), 6u);
    XMLElement* third = byId.at(cabinetId(3).ToString());
    EXPECT_EQ(third->IntAttribute("x"), 100);
    EXPECT_EQ(third->IntAttribute("y"), 0);
    EXPECT_EQ(third->IntAttribute("width"), 100);
    EXPECT_EQ(third->IntAttribute("height"), 50);
    EXPECT_EQ(third->IntAttribute("data-port"), 0);
    // Filled with the port's colour.
    EXPECT_STREQ(third->Attribute("fill"), "#ff0000");
    EXPECT_STREQ(byId.at(cabinetId(4).ToString())->Attribute("fill"), "#0000ff");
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
    draw();
    EXPECT_EQ(all("cabinet").size(), 5u);
    EXPECT_EQ(fills().count(cabinetId(5).ToString()), 0u);
}

TEST_F(WallSvg, ChainsRunThroughTheirCabinetsInChainOrder)
{
    draw();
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
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    std::vector<XMLElement*> layers;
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
    layer.mask = input.mask;
    layer.rect = SDRect{10, 20, 640, 360};
    ASSERT_TRUE(device.AddSignalLayer(kGroup, layer));
    draw();
    const auto windows = all("window");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->IntAttribute("x"), 10);
    EXPECT_EQ(windows[0]->IntAttribute("width"), 640);
    // No such port in the hardware model: named by its place.
    EXPECT_STREQ(windows[0]->Attribute("data-source"), "slot 3 \u00b7 input 2");
    const auto labels = all("window-label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_STREQ(labels[0]->GetText(), "slot 3 \u00b7 input 2");
    // Drawn after every cabinet.
    EXPECT_GT(svg.find("class=\"window\""), svg.rfind("class=\"cabinet\""));
}

struct Case {
    const char* name;
    std::function<void(CDeviceBase&)> set;
    const char* attribute;  // on the root, "1" when on
    std::string fill;       // of the cabinets on port 0
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WallState : public WallSvg, public ::testing::WithParamInterface<Case> {};

TEST_P(WallState, ShowsWhatTheWallShows)
{
    const Case& c = GetParam();
    c.set(device);
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    if (c.attribute != nullptr) {
        EXPECT_STREQ(root->Attribute(c.attribute), "1");
    }
    const auto drawn = fills();
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(drawn.at(cabinetId(n).ToString()), c.fill) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, WallState,
    ::testing::Values(
        Case{"FullBrightness", [](CDeviceBase&) {}, nullptr, "#ff0000"},
        // Half the luminance: half the lightness of pure red.
        Case{"HalfBrightness", [](CDeviceBase& d) { d.SetBrightness(2000); }, nullptr, "#800000"},
        Case{"NoBrightness", [](CDeviceBase& d) { d.SetBrightness(0); }, nullptr, "#000000"},
        Case{"Blackout", [](CDeviceBase& d) { d.SetBlackoutOnOff(true); }, "data-blackout", "#000000"},
        Case{"TestPattern", [](CDeviceBase& d) { d.SetTestPatternOnOff(true); }, "data-test-pattern",
             "url(#test-pattern)"},
        Case{"Freeze", [](CDeviceBase& d) { d.SetFreezeOnOff(true); }, "data-freeze", "#ff0000"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(WallSvg, BrightnessDimsTheTestPatternAndIsWritten)
{
    device.SetTestPatternOnOff(true);
    device.SetBrightness(2000);
    XMLElement* root = draw();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->IntAttribute("data-brightness"), 2000);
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
    int top = 0;
    for (XMLElement* c : all("cabinet"))
        top = std::min(top, c->IntAttribute("y"));
    const auto captions = all("state");
    ASSERT_EQ(captions.size(), 3u);
    int viewTop = 0;
    ASSERT_EQ(std::sscanf(root->Attribute("viewBox"), "%*d %d", &viewTop), 1);
    for (XMLElement* caption : captions) {
        SCOPED_TRACE(caption->GetText());
        // Its baseline above the highest cabinet, less a descender; inside the view.
        EXPECT_LT(caption->IntAttribute("y") + caption->IntAttribute("font-size") / 4, top);
        EXPECT_GT(caption->IntAttribute("y") - caption->IntAttribute("font-size"), viewTop - 1);
    }
}

TEST_F(WallSvg, TheRootCarriesTheVersionItWasDrawnAt)
{
    svg = inspector::wallSvg(inspector::readWall(device), 42);
    ASSERT_EQ(doc.Parse(svg.c_str(), svg.size()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(doc.RootElement()->IntAttribute("data-version"), 42);
}

TEST(XmlEscaped, KeepsTextAndUtf8)
{
    EXPECT_EQ(inspector::xmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(inspector::xmlEscaped("Wand Ost \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80"),
              "Wand Ost \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80");
    // Truncated, overlong and surrogate sequences: one replacement a byte.
    EXPECT_EQ(inspector::xmlEscaped("\xC3"), "\xEF\xBF\xBD");
    EXPECT_EQ(inspector::xmlEscaped("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(inspector::xmlEscaped("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(inspector::xmlEscaped("tab\tline\n"), "tab\tline\n");
}

}  // namespace

}  // namespace wall_svg_test
