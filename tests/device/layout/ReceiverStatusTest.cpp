/*
 * Checks what a device derives from its receiver cards: the global calibration mode, the flag for
 * differing gamuts per parameter, and the achievable colour stored with the parameter. The fixture
 * supplies a device with parameter 7 and one cabinet using it; the tests then add, replace and
 * remove cards singly or as lists and read the derived values back. Cards are runtime state, so
 * adding or removing them must leave the project unmarked.
 */
#include <gtest/gtest.h>

#include "LayoutTestUtil.h"
#include "device/CProcessorKestin.h"

using namespace layout_test;

namespace {

struct ReceiverStatus : ::testing::Test {
    CProcessorKestin device{SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true};

    void SetUp() override
    {
        SCabinetParam param = Param(7, Id(1, 1));
        device.AddCabinetParam(param);
        device.AddNewCabinet(Cabinet(1, 0, 0, 7));
        // Passing true returns the modified mark and clears it, so that the tests can tell whether
        // later calls set it again. SetUp's own additions would otherwise hide that.
        device.IsProjectModify(true);
    }

    bool add(int port, int index, int calib, SDColorGamutInfo gamut = SDColorGamutInfo(), uint32_t product = 7)
    {
        SReceiverStatus card = Card(port, index, product, calib);
        card.after_gamut = gamut;
        return device.AddReceiverInfo(card.mask, card);
    }
};

TEST_F(ReceiverStatus, SingleAddsSetTheCalibrationMode)
{
    struct SRow {
        int calib;
        int mode;
    };
    int index = 0;
    // The first type 2 card gives mode 2. Once a type 3 card joins it the mode is 5, and a further
    // type 2 card does not bring it back.
    for (const SRow row : {SRow{2, 2}, SRow{3, 5}, SRow{2, 5}}) {
        ASSERT_TRUE(add(0, index++, row.calib));
        EXPECT_EQ(device.GetGlobalCalibration(), row.mode) << "after type " << row.calib;
    }
    EXPECT_FALSE(device.IsProjectModify(false));
}

TEST_F(ReceiverStatus, SingleAddComparesStoredGamutsOfTheSameParameter)
{
    struct SRow {
        const char* name;
        float delta;
        bool different;
    };
    // A difference of 5e-7 lies within the comparison's tolerance, one of 1e-3 does not.
    const SRow rows[] = {{"5e-7 apart", 5e-7f, false}, {"1e-3 apart", 1e-3f, true}};
    for (const SRow& row : rows) {
        // Both the cards and the flag are reset, so that the outcome of one row cannot carry over
        // to the next.
        device.ClearReceiverInfos();
        device.SetHasDiffColorGamut(7, false);
        ASSERT_TRUE(add(0, 0, 0));
        SDColorGamutInfo second;
        second.rx += row.delta;
        ASSERT_TRUE(add(0, 1, 0, second));
        EXPECT_EQ(device.IsHasDiffColorGamut(7), row.different) << row.name;
    }
    // The achievable colour came from the first card only (the parameter was
    // entered in the dynamic gamut by then).
    EXPECT_DOUBLE_EQ(device.GetUsedCabinetParamByID(7).color_space.white_luminance, 883.0);
    EXPECT_DOUBLE_EQ(device.GetCabinetParamById(7).color_space.white_luminance, 883.0);
}

TEST_F(ReceiverStatus, InvalidGamutAddsNoAchievableColour)
{
    SDColorGamutInfo invalid;
    for (float* v : {&invalid.rb, &invalid.rx, &invalid.ry, &invalid.gb, &invalid.gx, &invalid.gy, &invalid.bb,
                     &invalid.bx, &invalid.by, &invalid.wb, &invalid.wx, &invalid.wy})
        *v = 0.0f;
    // The flag is raised beforehand to show that a card with an all-zero gamut leaves it as it
    // was.
    device.SetHasDiffColorGamut(7, true);
    std::vector<SReceiverStatus> cards{Card(0, 0, 7)};
    cards[0].after_gamut = invalid;
    ASSERT_TRUE(device.AddReceiverInfos(cards));
    EXPECT_TRUE(device.IsHasDiffColorGamut(7));
    // The luminance stays at the parameter's own value instead of the 883 a valid default gamut
    // gives. It is a float widened to double, which differs from the double literal 144.53 by more
    // than this check allows.
    EXPECT_DOUBLE_EQ(device.GetUsedCabinetParamByID(7).color_space.white_luminance,
                     static_cast<double>(144.53f));
}

TEST_F(ReceiverStatus, ListOperationsRecomputeFlagsAndMode)
{
    std::vector<SReceiverStatus> cards{Card(0, 0, 7, 2), Card(0, 1, 7, 2), Card(1, 0, 7, 2)};
    cards[1].after_gamut = Shifted(1e-3f);
    std::vector<SReceiverStatus> given = {cards[0], cards[1]};
    ASSERT_TRUE(device.AddReceiverInfos(given));
    EXPECT_EQ(device.GetGlobalCalibration(), 2);
    EXPECT_TRUE(device.IsHasDiffColorGamut(7));
    std::vector<SReceiverStatus> more = {cards[2]};
    ASSERT_TRUE(device.AddReceiverInfos(more));
    // The list is also an output: one card goes in and the two added before come back with it.
    EXPECT_EQ(more.size(), 3u);  // every card of the device

    // Without the shifted card the two remaining ones have equal gamuts, so the flag drops.
    // Removing the same card again finds nothing and returns false.
    ASSERT_TRUE(device.RemoveReceiverInfo(cards[1].mask, 1));
    EXPECT_FALSE(device.IsHasDiffColorGamut(7));
    EXPECT_EQ(device.GetGlobalCalibration(), 2);
    EXPECT_FALSE(device.RemoveReceiverInfo(cards[1].mask, 1));

    // Port 1 now holds a type 3 card in place of its type 2 card, while port 0 still has type 2,
    // hence mode 5.
    std::map<int, SReceiverStatus> port1{{0, Card(1, 0, 7, 3)}};
    ASSERT_TRUE(device.SetPortReceiversInfo(cards[2].mask, port1));
    EXPECT_EQ(device.GetGlobalCalibration(), 5);

    std::vector<SReceiverMask> masks{{cards[0].mask, 0}, {cards[2].mask, 0}};
    ASSERT_TRUE(device.RemoveReceiverInfos(masks));
    EXPECT_EQ(device.GetGlobalCalibration(), 0);
    // The parameter keeps its colour data but leaves the dynamic gamut.
    EXPECT_DOUBLE_EQ(device.GetUsedCabinetParamByID(7).color_space.white_luminance, 883.0);
    SReceiverStatus again = Card(0, 0, 7);
    again.after_gamut = Shifted(0.01f);
    ASSERT_TRUE(device.AddReceiverInfo(again.mask, again));
    // With the parameter out of the dynamic gamut, the next card sets its colour anew: the default
    // white x of 0.3127 plus the shift of 0.01. The tolerance absorbs float rounding.
    EXPECT_NEAR(device.GetUsedCabinetParamByID(7).color_space.white_x, 0.3227, 1e-5);
    EXPECT_FALSE(device.IsProjectModify(false));
}

TEST_F(ReceiverStatus, RefusedAddChangesNothing)
{
    ASSERT_TRUE(add(0, 0, 2));
    device.SetHasDiffColorGamut(7, false);
    SReceiverStatus same = Card(0, 0, 7, 2);
    // Port 0, index 0 is already taken, so the add is refused, even though the card is identical.
    EXPECT_FALSE(device.AddReceiverInfo(same.mask, same));
    EXPECT_EQ(device.GetGlobalCalibration(), 2);
    EXPECT_FALSE(device.IsHasDiffColorGamut(7));
}

TEST_F(ReceiverStatus, CardIndexOfACabinetChain)
{
    for (uint32_t n = 2; n <= 5; ++n)
        device.AddNewCabinet(Cabinet(n, 0, static_cast<int>(n - 1), 7));
    EXPECT_EQ(device.GetRcvIndexByCabinet(0, 0), 0);
    device.SetFailOverRole(2);
    // Role 2 counts the chain from its other end: with five cabinets, index i becomes 4 - i.
    EXPECT_EQ(device.GetRcvIndexByCabinet(0, 0), 4);
    EXPECT_EQ(device.GetRcvIndexByCabinet(0, 4), 0);
}

}  // namespace
