#include <gtest/gtest.h>

#include <string>

#include "core/TestHome.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "inspector/Inspector.h"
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
        setCurrentDevice(&device);
        addWallRoutes(inspector);
        ASSERT_TRUE(inspector.start(kFirstPort));
        port = inspector.port();
    }
    void TearDown() override
    {
        inspector.stop();
        setCurrentDevice(nullptr);
    }

    CProcessorKestin device{SUUID("0A0B0C0D-0E0F-1011-1213141516171850"), true};
    CInspector inspector;
    uint16_t port = 0;
};

TEST_F(WallRoutes, ThePageIsWholeAndOnlyAtTheRoot)
{
    const httpprobe::Answer page = ask(port, get("/", port));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.body, inspector::pageHtml());
    // It follows the long poll and loads nothing from elsewhere.
    EXPECT_NE(page.body.find("/api/state?since="), std::string::npos);
    for (const char* outside : {"http://", "https://", "//cdn", "@import", "<link", "src="})
        EXPECT_EQ(page.body.find(outside), std::string::npos) << outside;
    // The root's route takes every path below it: the others are not found.
    for (const char* path : {"/index.html", "/wall", "/wall.svg/x", "/../etc/passwd"})
        EXPECT_EQ(ask(port, get(path, port)).status, 404) << path;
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
    EXPECT_EQ(ask(port, get("/wall.svg", port)).status, 503);
}

}  // namespace

}  // namespace wall_routes_test
