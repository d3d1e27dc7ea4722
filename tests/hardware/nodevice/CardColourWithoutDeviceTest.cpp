/*
 * Checks which colours the source gamut is taken from when no device is current: the cabinet's
 * standard primaries, its custom ones, or the whole colour space with its luminances. The suite
 * set-up clears the current device once, and each result is converted to a
 * tagSSenderColorCordinate and compared with the cabinet parameter it was made from.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "hardware/PreciseColorManagement.h"
#include "core/TestHome.h"
#include "device/CurrentDevice.h"

// The device model answers "custom gamut in use" for every cabinet parameter,
// so the paths without it are reached here, with no device model.
namespace {

struct NoDevice : ::testing::Test {
    static void SetUpTestSuite()
    {
        TestHome::path();
        setCurrentDevice(nullptr);
        ASSERT_EQ(currentDevice(), nullptr);
    }
};

// Selection 2 takes the primaries one by one, where 1 means the standard coordinates and 0 the
// custom ones. With selection 1 the 0 has no effect: green still comes from green_y.
SCabinetParam perPrimary(int32_t selection, int32_t primaries)
{
    SCabinetParam p;
    p.param_id = 0x00090909;
    p.color_space.selected_space = selection;
    p.color_space.red_space = p.color_space.green_space = p.color_space.blue_space = primaries;
    return p;
}

TEST_F(NoDevice, SourceGamutFromTheAchievableColours)
{
    CPreciseColorManagement calc;
    // Built with the same arguments as the input. The casts round these values to float as the
    // result's are, so the comparisons can be exact.
    const SCabinetColorSpace c = perPrimary(2, 1).color_space;
    const tagSSenderColorCordinate screen =
        precise_color::toCordinate(calc.calSrcInfoWhenTargetTransNeed(0, 20.0f, perPrimary(2, 1)));
    EXPECT_EQ(screen.red.x, static_cast<float>(c.red_x));
    EXPECT_EQ(screen.red.y, static_cast<float>(c.red_y));
    EXPECT_EQ(screen.green.x, static_cast<float>(c.green_x));
    EXPECT_EQ(screen.blue.y, static_cast<float>(c.blue_y));
    EXPECT_EQ(screen.red.l, 0.0f);
    EXPECT_EQ(screen.green.l, 0.0f);
    EXPECT_EQ(screen.blue.l, 0.0f);
    // The dynamic colour space follows the InfoFrame: the D65 white, no luminance.
    EXPECT_EQ(screen.white.x, 0.3127f);
    EXPECT_EQ(screen.white.y, 0.3290f);
    EXPECT_EQ(screen.white.l, 0.0f);

    const tagSSenderColorCordinate custom =
        precise_color::toCordinate(calc.calSrcInfoWhenTargetTransNeed(0, 20.0f, perPrimary(2, 0)));
    EXPECT_EQ(custom.red.x, static_cast<float>(c.red_custom_x));
    EXPECT_EQ(custom.blue.y, static_cast<float>(c.blue_custom_y));

    const tagSSenderColorCordinate whole =
        precise_color::toCordinate(calc.calSrcInfoWhenTargetTransNeed(0, 20.0f, perPrimary(1, 0)));
    EXPECT_EQ(whole.red.l, static_cast<float>(c.red_luminance));
    EXPECT_EQ(whole.white.l, static_cast<float>(c.white_luminance));
    EXPECT_EQ(whole.green.y, static_cast<float>(c.green_y));

    tagSSenderColorCordinate out{};
    // Both entry points must give the same result for the same parameter, bit for bit, as memcmp
    // compares it.
    EXPECT_TRUE(calc.confirmScreenColorCordinateNew(0, 20.0f, perPrimary(1, 0), &out));
    EXPECT_EQ(std::memcmp(&out, &whole, sizeof(out)), 0);
}

}  // namespace
