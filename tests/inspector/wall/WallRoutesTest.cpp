/*
 * Starts a real inspector server on a local port and asks it over HTTP for the wall page, its
 * script and style, and the drawing of the wall. The fixture fills a device model with three
 * cabinets, makes it the current device, adds the routes and then starts the server. One test runs
 * a second server with the state routes added, where both sets of routes share one tracker, to
 * show that the state and the drawing agree on the version.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/TestHome.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "inspector/Inspector.h"
#include "inspector/StateRoutes.h"
#include "inspector/InspectorWall.h"
#include "inspector/HttpProbe.h"

namespace wall_routes_test {

namespace {

using httpprobe::ask;
using httpprobe::get;

constexpr uint16_t kFirstPort = 39520;

class WallRoutes : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        for (int n = 0; n < 3; ++n) {
            SCabinetInfo c;
            c.id.data1 = 0xC0DE0000u + static_cast<uint32_t>(n);
            c.position = SPoint{n * 128, 0};
            device.AddNewCabinet(c);
        }
        // The routes find the model through this global pointer and not through an argument, so a
        // change of the pointer changes what they answer.
        setCurrentDevice(&device);
        addWallRoutes(inspector);
        ASSERT_TRUE(inspector.start(kFirstPort));
        // The port is read back from the running server and used for every request, so the tests
        // do not rely on getting the one asked for.
        port = inspector.port();
    }
    void TearDown() override
    {
        // The server stops before the device is withdrawn, so no request is being answered while
        // the pointer changes.
        inspector.stop();
        setCurrentDevice(nullptr);
    }

    // Declared before the inspector and so destroyed after it: the server's object is gone before
    // the model that its routes read.
    CProcessorKestin device{SUUID("0A0B0C0D-0E0F-1011-1213141516171850"), true};
    CInspector inspector;
    uint16_t port = 0;
};

std::string sourceFile(const std::string& name)
{
    std::ifstream in(std::string(BEXON_SOURCE_DIR) + "/src/inspector/page/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every href="..." and src="..." value of the text.
std::vector<std::string> references(const std::string& text)
{
    std::vector<std::string> found;
    // The leading space keeps attributes that merely end in href or src, such as data-src, from
    // matching.
    for (const std::string key : {" href=\"", " src=\""}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const size_t begin = at + key.size();
            found.push_back(text.substr(begin, text.find('"', begin) - begin));
        }
    }
    return found;
}

// The digits after the last `key`, 0 without them.
uint64_t numberAfter(const std::string& text, const std::string& key)
{
    // strtoull stops at the first character that is no digit, so the text may go on after the
    // number.
    const size_t at = text.rfind(key);
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + key.size(), nullptr, 10);
}

TEST_F(WallRoutes, ThePageIsItsFilesAsTheyAreInTheSourceAndOnlyAtTheirPaths)
{
    const std::vector<std::pair<const char*, const char*>> files = {
        {"/", "index.html"}, {"/page.css", "page.css"}, {"/page.js", "page.js"}};
    for (const auto& [path, name] : files) {
        SCOPED_TRACE(path);
        const httpprobe::Answer answer = ask(port, get(path, port));
        ASSERT_EQ(answer.status, 200);
        const std::string source = sourceFile(name);
        // A file that cannot be opened reads as empty, and this stops the test before an empty
        // page could equal it.
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(answer.body, source);
    }
    const std::string html = ask(port, get("/", port)).body;
    EXPECT_EQ(ask(port, get("/", port)).header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(ask(port, get("/page.js", port)).header("content-type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(ask(port, get("/page.css", port)).header("content-type"), "text/css; charset=utf-8");
    // It loads nothing from elsewhere: its own two files and an inline icon.
    const std::vector<std::string> used = references(html);
    EXPECT_EQ(used.size(), 3u);
    for (const std::string& r : used)
        EXPECT_TRUE(r == "/page.css" || r == "/page.js" || r.rfind("data:image/svg+xml;base64,", 0) == 0) << r;
    EXPECT_NE(html.find("rel=\"icon\""), std::string::npos);
    // The script follows the long poll.
    EXPECT_NE(ask(port, get("/page.js", port)).body.find("/api/state?since="), std::string::npos);
    // The root's route takes the root alone: the other paths are not found.
    for (const char* path : {"/index.html", "/wall", "/wall.svg/x", "/page.js/x", "/../etc/passwd"})
        EXPECT_EQ(ask(port, get(path, port)).status, 404) << path;
}

TEST_F(WallRoutes, TheDrawingIsOfTheStatesVersion)
{
    // The fixture's own server has the wall routes without a tracker; the version under test needs
    // a server where the tracker is handed from the state routes to the wall routes.
    CInspector both;
    const auto tracker = addStateRoutes(both);
    addWallRoutes(both, tracker);
    ASSERT_TRUE(both.start(kFirstPort + 10));
    const uint16_t at = both.port();
    // Round 0 starts at version 1 and its added cabinet makes 2. Round 1 must then find 2 without
    // a further step, and ends at 3.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const httpprobe::Answer state = ask(at, get("/api/state", at));
        const httpprobe::Answer svg = ask(at, get("/wall.svg", at));
        const uint64_t version = numberAfter(state.body, "\"version\":");
        EXPECT_EQ(version, static_cast<uint64_t>(round + 1));
        EXPECT_EQ(numberAfter(svg.body, "data-version=\""), version);
        EXPECT_EQ(svg.header("x-state-version"), std::to_string(version));
        // A change drawn is a change of the state's version too.
        SCabinetInfo more;
        more.id.data1 = 0xC0DE0100u + static_cast<uint32_t>(round);
        device.AddNewCabinet(more);
        // The drawing is asked for first, so that request has to notice the change by itself. The
        // state asked for afterwards must give the same version and not count the change again.
        const httpprobe::Answer drawnFirst = ask(at, get("/wall.svg", at));
        EXPECT_EQ(numberAfter(drawnFirst.body, "data-version=\""), version + 1);
        EXPECT_EQ(numberAfter(ask(at, get("/api/state", at)).body, "\"version\":"), version + 1);
    }
    both.stop();
}

TEST_F(WallRoutes, TheDrawingIsTheDeviceModelsWallNow)
{
    httpprobe::Answer svg = ask(port, get("/wall.svg", port));
    ASSERT_EQ(svg.status, 200);
    EXPECT_EQ(svg.header("content-type"), "image/svg+xml; charset=utf-8");
    EXPECT_NE(svg.body.find("data-cabinets=\"3\""), std::string::npos);
    SCabinetInfo more;
    more.id.data1 = 0xC0DE00FFu;
    device.AddNewCabinet(more);
    svg = ask(port, get("/wall.svg", port));
    EXPECT_NE(svg.body.find("data-cabinets=\"4\""), std::string::npos);
    // Without a device model there is nothing to draw yet.
    setCurrentDevice(nullptr);
    // The route exists but has nothing to show, which is a 503 and not the 404 of an unknown path.
    EXPECT_EQ(ask(port, get("/wall.svg", port)).status, 503);
}

}  // namespace

}  // namespace wall_routes_test
