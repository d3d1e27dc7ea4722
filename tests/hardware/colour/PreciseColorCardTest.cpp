/*
 * Tests the colour calculation for a single receiving card, where a cabinet parameter chooses the
 * target gamut and the screen gamut comes either from a temperature drift list or from the
 * device's custom gamut. CardColour extends the common fixture with one drift list, a BT.2020
 * input colour space and a parameter builder. The first argument of the calculation calls picks
 * the screen source: 1 takes the drift list, 0 the custom gamut. The last test needs no simulator
 * state, since it reads everything from a card status that it builds itself.
 */
#include <cstring>

#include "ColourFixture.h"
#include "hardware/PreciseColorManagement.h"

namespace precise_color_card_test {

using namespace colour_test;

namespace {

// The key of the stored drift list. Other ids, such as 42 and 43 below, are used to provoke a
// lookup that finds nothing.
constexpr uint32_t kDriftParam = 0x00050607;

tagSSenderColorCordinate cordinate(const tagSOGScreenCustomLxy& l)
{
    return precise_color::toCordinate(l);
}

// The drifted Lxy of the cabinet at every degree: a P3-like screen.
STemperatureDriftData driftEntry()
{
    STemperatureDriftData d;
    d.RL = 200, d.RX = 0.68f, d.RY = 0.32f;
    d.GL = 650, d.GX = 0.265f, d.GY = 0.69f;
    d.BL = 50, d.BX = 0.15f, d.BY = 0.06f;
    d.WL = 900, d.WX = 0.3127f, d.WY = 0.329f;
    return d;
}

// The common fixture doesn't reset the device's input colour space and custom gamut, so both are
// saved here and put back in TearDown.
struct CardColour : ColourGroupFixture {
    SInputColorSpace savedDyna;
    SDColorGamutInfo savedCustom;

    void SetUp() override
    {
        ColourGroupFixture::SetUp();
        savedDyna = device()->GetDynaColorSpace();
        savedCustom = device()->GetCustomColorGamut();
        // All 101 entries are equal, so the 25 and 40 degrees used below lead to the same gamut.
        CDeviceSimulator::m_helper.getRcvCardSimulator()->SetCabinetScreenLxyList(
            kDriftParam, std::vector<STemperatureDriftData>(101, driftEntry()));
        SInputColorSpace dyna;  // BT.2020 with a D65 white
        dyna.bHDMInfoframe = false;
        device()->SetDynaColorSpace(dyna);
    }
    void TearDown() override
    {
        device()->SetDynaColorSpace(savedDyna);
        device()->SetCustomColorGamut(savedCustom);
    }

    // In selected_space, 0 keeps the video colour space, 1 takes the screen's and 2 chooses for
    // each primary separately.
    static SCabinetParam param(int32_t selection, uint32_t id = kDriftParam)
    {
        SCabinetParam p;
        p.param_id = id;
        p.color_space.selected_space = selection;
        return p;
    }
};

TEST_F(CardColour, SelectionZeroKeepsTheVideoColourSpace)
{
    group->SetOGHDRMode(3);
    tagSSenderTargetCordinate target{};
    uint8_t eotf = 0xAA;
    ASSERT_TRUE(CPreciseColorManagement().confirmTargetCordinateAndGammaNew(0, 25.0f, param(0), 1, &target, &eotf));
    // Mode 3 with HDR enabled gives code 2, so the 0xAA set above must have been overwritten.
    EXPECT_EQ(eotf, 2);
    // Exactly the video's BT.2020 primaries with a D65 white: selection 0 does no fitting to the
    // screen.
    EXPECT_TRUE(sameTarget(target, tagSSenderTargetCordinate{0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f,
                                                             0.329f}));
    EXPECT_EQ(log.count("isRcvInFoFrame = FALSE"), 1u);
}

TEST_F(CardColour, BothSelectionsApproximateToTheSameSource)
{
    CPreciseColorManagement calc;
    tagSSenderTargetCordinate screenTarget{}, customTarget{};
    uint8_t eotf = 0;
    ASSERT_TRUE(calc.confirmTargetCordinateAndGammaNew(1, 25.0f, param(1), 0, &screenTarget, &eotf));
    SCabinetParam perPrimary = param(2);
    // A space of 1 takes that primary from the screen. With all three at 1, selection 2 describes
    // the same triangle as selection 1, so the targets must match bit for bit.
    perPrimary.color_space.red_space = perPrimary.color_space.green_space = perPrimary.color_space.blue_space = 1;
    ASSERT_TRUE(calc.confirmTargetCordinateAndGammaNew(1, 25.0f, perPrimary, 0, &customTarget, &eotf));
    EXPECT_TRUE(sameTarget(screenTarget, customTarget));
    // The BT.2020 video green is pulled into the drifted P3 triangle.
    EXPECT_LT(screenTarget.greenY, 0.70f);
    // As the targets are equal, only the two messages show that each selection went its own way.
    EXPECT_EQ(log.count("approximateEffectColorSpaceToScreen"), 1u);
    EXPECT_EQ(log.count("approximateEffectColorSpaceToCustom"), 1u);
}

TEST_F(CardColour, SourceGamutBySelectionAndScreenSource)
{
    CPreciseColorManagement calc;
    SDColorGamutInfo custom;
    custom.rx = 0.70f, custom.wx = 0.30f, custom.wy = 0.31f, custom.wb = 990.0f;
    device()->SetCustomColorGamut(custom);
    const tagSSenderColorCordinate drift = {{200, 0.68f, 0.32f}, {650, 0.265f, 0.69f}, {50, 0.15f, 0.06f},
                                            {900, 0.3127f, 0.329f}};

    // With selection 0, as with 3 on the next line, there is no source gamut to convert from, and
    // the result is an all-zero record.
    EXPECT_TRUE(sameScreen(cordinate(calc.calSrcInfoWhenTargetTransNeed(1, 25.0f, param(0))), {}));
    EXPECT_TRUE(sameScreen(cordinate(calc.calSrcInfoWhenTargetTransNeed(1, 25.0f, param(3))), {}));
    EXPECT_TRUE(sameScreen(cordinate(calc.calSrcInfoWhenTargetTransNeed(1, 25.0f, param(1))), drift));
    // Without the drift list the device's custom gamut (every id uses it here).
    EXPECT_TRUE(sameScreen(cordinate(calc.calSrcInfoWhenTargetTransNeed(0, 25.0f, param(1))),
                           precise_color::toCordinate(custom)));
    // A parameter the drift list does not hold gives all zero.
    EXPECT_TRUE(sameScreen(cordinate(calc.calSrcInfoWhenTargetTransNeed(1, 25.0f, param(1, 42))), {}));

    // Per primary: red from the screen, green and blue custom; zero luminances.
    SCabinetParam mixed = param(2);
    // The codes differ on purpose: 1 takes the screen's primary, while 0 and 2 both end at the
    // custom coordinates stored in the parameter.
    mixed.color_space.red_space = 1;
    mixed.color_space.green_space = 0;
    mixed.color_space.blue_space = 2;
    const tagSSenderColorCordinate s = cordinate(calc.calSrcInfoWhenTargetTransNeed(1, 25.0f, mixed));
    EXPECT_EQ(s.red.l, 0.0f);
    EXPECT_EQ(s.red.x, 0.68f);
    EXPECT_EQ(s.red.y, 0.32f);
    // The cast brings the parameter's value to the precision of the float record, so that exact
    // comparison is possible.
    EXPECT_EQ(s.green.x, static_cast<float>(mixed.color_space.green_custom_x));
    EXPECT_EQ(s.green.y, static_cast<float>(mixed.color_space.green_custom_y));
    EXPECT_EQ(s.blue.x, static_cast<float>(mixed.color_space.blue_custom_x));
    EXPECT_EQ(s.green.l, 0.0f);
    EXPECT_EQ(s.white.l, 900.0f);  // the drifted white, luminance included
    EXPECT_EQ(s.white.x, 0.3127f);

    // The same parameter with the other screen source: red and white now come from the device's
    // custom gamut, set to 0.70 and 990 above.
    const tagSSenderColorCordinate c = cordinate(calc.calSrcInfoWhenTargetTransNeed(0, 25.0f, mixed));
    EXPECT_EQ(c.red.x, 0.70f);
    EXPECT_EQ(c.white.l, 990.0f);
    EXPECT_EQ(c.white.x, 0.30f);
}

TEST_F(CardColour, WhiteFromTemperature)
{
    struct Row {
        double kelvin;
        float x, y, tolerance;
    };
    // Outside 1000..25000 K the white stays (0, 0); the coefficient step then
    // falls back to the identity.
    const Row rows[] = {{6500.0, 0.3127f, 0.3290f, 0.0f}, {5000.0, 0.3457f, 0.3586f, 0.0005f},
                        {500.0, 0.0f, 0.0f, 0.0f}, {30000.0, 0.0f, 0.0f, 0.0f}};
    for (const Row& r : rows) {
        SInputColorSpace dyna = device()->GetDynaColorSpace();
        // Type 2 makes the white follow colorTemperature instead of the coordinates stored in the
        // colour space.
        dyna.enWhitePointType = 2;
        dyna.colorTemperature = r.kelvin;
        device()->SetDynaColorSpace(dyna);
        tagSSenderTargetCordinate target{};
        uint8_t eotf = 0;
        ASSERT_TRUE(CPreciseColorManagement().confirmTargetCordinateAndGammaNew(0, 25.0f, param(0), 0, &target, &eotf));
        // 6500 K has to give the D65 white exactly, hence the tolerance of 0, while 5000 K may
        // differ by 0.0005.
        EXPECT_NEAR(target.whiteX, r.x, r.tolerance) << r.kelvin;
        EXPECT_NEAR(target.whiteY, r.y, r.tolerance) << r.kelvin;
    }
    EXPECT_EQ(log.count("SetParamInfoToProcessor CCTtoColorCoord colorTemperature = 500,x = 0,y = 0"), 1u);
}

TEST_F(CardColour, InfoFrameAndMissingSource)
{
    SInputColorSpace dyna = device()->GetDynaColorSpace();
    // With the info frame on, the colour space reported by the video source replaces the BT.2020
    // values set in SetUp.
    dyna.bHDMInfoframe = true;
    device()->SetDynaColorSpace(dyna);
    setHdrColorSpace(3);
    CPreciseColorManagement calc;
    tagSSenderTargetCordinate target{};
    uint8_t eotf = 0;
    ASSERT_TRUE(calc.confirmTargetCordinateAndGammaNew(0, 25.0f, param(0), 0, &target, &eotf));
    // Code 3 from the source stands for entry 6 of the standard table.
    EXPECT_TRUE(sameTarget(target, calc.StdColorSpace(6)));
    EXPECT_EQ(log.count("isRcvInFoFrame = TRUE,HDRColorSpace = 3"), 1u);

    // 5 is impossible as a chromaticity, so a single written field would show up in the
    // comparison.
    const tagSSenderTargetCordinate sentinel = {5, 5, 5, 5, 5, 5, 5, 5};
    target = sentinel;
    eotf = 0xAA;
    // The board has no port 9, so no video source is found; clearing the layers afterwards removes
    // the address as well. Both cases must fail without writing to the outputs.
    setLayer0(kSlot, kBoardType, 9);
    EXPECT_FALSE(calc.confirmTargetCordinateAndGammaNew(0, 25.0f, param(1), 0, &target, &eotf));
    group->ClearLayerInfoVector();
    EXPECT_FALSE(calc.confirmTargetCordinateAndGammaNew(0, 25.0f, param(1), 0, &target, &eotf));
    EXPECT_TRUE(sameTarget(target, sentinel));
    EXPECT_EQ(eotf, 0xAA);
}

TEST_F(CardColour, ScreenGamutOfTheCard)
{
    CPreciseColorManagement calc;
    SDColorGamutInfo custom;
    // One changed luminance is enough to tell this gamut from the default one and from the drift
    // entry, whose green is 650.
    custom.gb = 777.0f;
    device()->SetCustomColorGamut(custom);
    tagSSenderColorCordinate screen{};
    EXPECT_TRUE(calc.confirmScreenColorCordinateNew(1, 40.0f, param(1), &screen));
    EXPECT_EQ(screen.green.l, 650.0f);
    // An id without a drift list is no failure here: the call returns true and overwrites the
    // earlier result with zeros.
    EXPECT_TRUE(calc.confirmScreenColorCordinateNew(1, 40.0f, param(1, 43), &screen));
    EXPECT_TRUE(sameScreen(screen, {}));
    EXPECT_TRUE(calc.confirmScreenColorCordinateNew(0, 40.0f, param(1), &screen));
    EXPECT_TRUE(sameScreen(screen, precise_color::toCordinate(custom)));
    // The message appears for each of the three calls, including the one that found nothing.
    EXPECT_EQ(log.count("confirmScreenColorCordinate screen redl="), 3u);
}

TEST(CardOriginGamut, FirstValidModuleOrTheCard)
{
    SReceiverStatus card;
    card.origin_gamut.rb = 111.0f;
    SDModuleInfo m2, m5;
    // This module comes first and carries a gamut of its own, so a result of 222 would mean that
    // the valid flag was ignored.
    m2.valid = false;
    m2.origin_gamut.rb = 222.0f;
    m5.valid = true;
    m5.origin_gamut.rb = 555.0f;
    card.module_infos[2] = m2;
    card.module_infos[5] = m5;
    CPreciseColorManagement calc;
    tagSSenderColorCordinate out{};
    ASSERT_TRUE(calc.getScreenColorCordinateBeforeCaliNew(card, &out));
    EXPECT_EQ(out.red.l, 555.0f);
    EXPECT_FALSE(calc.getScreenColorCordinateBeforeCaliNew(card, nullptr));

    // With no valid module left, the gamut of the card itself, 111, is used.
    card.module_infos[5].valid = false;
    ASSERT_TRUE(calc.getScreenColorCordinateBeforeCaliNew(card, &out));
    EXPECT_EQ(out.red.l, 111.0f);

    // An all-zero gamut is invalid; nothing is written.
    card.origin_gamut = SDColorGamutInfo{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.red.l = 7.0f;
    EXPECT_FALSE(calc.getScreenColorCordinateBeforeCaliNew(card, &out));
    EXPECT_EQ(out.red.l, 7.0f);

    // A single non-zero coordinate is enough to make a gamut valid.
    SDColorGamutInfo onlyWhite{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.3f, 0};
    EXPECT_TRUE(onlyWhite.IsValid());
    // Every field is non-zero but out of range, a chromaticity of 1.5 being impossible, so none of
    // them makes the gamut valid.
    SDColorGamutInfo far{200000, 1.5f, 1.5f, 200000, 1.5f, 1.5f, 200000, 1.5f, 1.5f, 200000, 1.5f, 1.5f};
    EXPECT_FALSE(far.IsValid());
}

}  // namespace

}  // namespace precise_color_card_test
