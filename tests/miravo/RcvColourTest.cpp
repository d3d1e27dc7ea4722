// Which receiving-card colour commands a resend queues, the colour-space
// coefficients of backup ports, the output group's screen chromaticity and
// target, the chromaticity lists of the cabinet parameters, and PQ gains.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/configure.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/TransWall.h"

namespace fs = std::filesystem;

namespace {

using namespace transwall;

// Both dynamic switches are turned off before and after each test, because together they add
// colour-space commands to a brightness resend. The base class is set up first and torn down last,
// as the device is used in between.
class RcvColour : public TransWall {
protected:
    void SetUp() override
    {
        TransWall::SetUp();
        device()->SetDynaOnOff(false);
        device()->SetDynaColorTempAdjust(false);
    }
    void TearDown() override
    {
        device()->SetDynaOnOff(false);
        device()->SetDynaColorTempAdjust(false);
        TransWall::TearDown();
    }
};

// Counts of queued batches, not of single frames, for the two real-time commands of the receiving
// cards.
struct SQueued {
    size_t colour = 0;
    size_t colourSpace = 0;
    bool operator==(const SQueued& o) const { return colour == o.colour && colourSpace == o.colourSpace; }
};

SQueued queued(const FrameRecorder& recorder)
{
    return {recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor),
            recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColorSpace)};
}

// The colour command follows the brightness flag. The colour-space command goes out when its own
// flag is set, or when the brightness flag is set and both dynamic switches are on: {1, 0} with
// both on gives {1, 1}, with one of them on {1, 0}. The switches alone send nothing.
TEST_F(RcvColour, FlagsChooseTheCommands)
{
    struct Case {
        int bright;
        int space;
        bool dynamic;
        bool temperature;
        SQueued want;
    };
    const std::vector<Case> cases = {
        {0, 0, true, true, {0, 0}},  {0, 1, false, false, {0, 1}}, {1, 0, true, false, {1, 0}},
        {1, 0, false, true, {1, 0}}, {1, 0, true, true, {1, 1}},   {1, 1, false, false, {1, 1}},
    };
    for (const Case& c : cases) {
        device()->SetDynaOnOff(c.dynamic);
        device()->SetDynaColorTempAdjust(c.temperature);
        // A fresh recorder for each case starts its counts at zero.
        FrameRecorder recorder;
        trans()->DealAllNetportRcvColorInfo(c.bright, c.space);
        EXPECT_TRUE(queued(recorder) == c.want) << c.bright << c.space << c.dynamic << c.temperature << ": "
                                                << queued(recorder).colour << " " << queued(recorder).colourSpace;
        if (c.bright == 0 && c.space == 0) {
            // Not just these two commands: no frame of another type may be recorded either.
            EXPECT_EQ(recorder.total(), 0u);
        }
    }
}

// The expected 2 is one batch each for ports 6 and 7; sharing a board does not merge them, and
// port 8 stays out because its cabinet is not in the group.
TEST_F(RcvColour, GroupOnTwoPortsOfOneBoardSendsPerPort)
{
    const SUUID g = group(7);
    cabinet(6, 0, 0, g);
    cabinet(7, 0, 0, g);
    cabinet(8, 0);  // not in the group
    device()->SetFailOverRole(1);  // no cabinet-less port is reset and resent
    FrameRecorder recorder;
    uint8_t removed = 0;
    trans()->DealNetportRcvColorInfo(1, 0, g.ToString(), removed);
    EXPECT_EQ(queued(recorder).colour, 2u);
    EXPECT_EQ(queued(recorder).colourSpace, 0u);
}

// The index serves as a tag, so a test can tell which main card a copied record came from.
tagSDeviceColorSpaceConversionCoeff coeff(uint8_t n)
{
    tagSDeviceColorSpaceConversionCoeff c;
    c.valid = 1;
    c.brightListIdx = n;
    return c;
}

// With three records on port 4, card k of port 5 receives record 2 - k, turning 10, 11, 12 into
// 12, 11, 10. Port 3 has no cabinet in this test, yet its records 20 to 22 are mirrored onto port
// 43 in the same way.
TEST_F(RcvColour, CoefficientsLandReversedOnTheBackup)
{
    cabinet(4, 0);
    for (uint8_t k = 0; k < 3; ++k) {
        cards()->SetRcvCardColorSpaceConversionCoeff(4, k, coeff(static_cast<uint8_t>(10 + k)));
        cards()->SetRcvCardColorSpaceConversionCoeff(3, k, coeff(static_cast<uint8_t>(20 + k)));
    }
    const std::vector<uint16_t> ports = trans()->CalcBackupNetportRcvColorSpace();
    const auto backup = cards()->GetNetPortRcvCardColorSpaceConversionCoeff(5);
    ASSERT_EQ(backup.size(), 3u);
    EXPECT_EQ(backup.at(0).brightListIdx, 12);
    EXPECT_EQ(backup.at(1).brightListIdx, 11);
    EXPECT_EQ(backup.at(2).brightListIdx, 10);
    // The fixed pair: 3 onto 43.
    const auto fixed = cards()->GetNetPortRcvCardColorSpaceConversionCoeff(43);
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed.at(0).brightListIdx, 22);
    // Both ends of each pair are reported, the sources as well as the ports written.
    for (uint16_t d : {3, 43, 4, 5}) {
        EXPECT_NE(std::find(ports.begin(), ports.end(), d), ports.end()) << d;
    }
}

// Under role 0 each of the two receivers gets a record marked as not valid; under role 1 the port
// gets none.
TEST_F(RcvColour, CabinetlessPortGetsResetRecordsUnderRoleZero)
{
    port(7)->SetAvailabRcvNum(2);
    std::vector<uint16_t> ports = trans()->CalcBackupNetportRcvColorSpace();
    EXPECT_EQ(cards()->GetNetPortRcvCardColorSpaceConversionCoeff(7).size(), 2u);
    EXPECT_EQ(cards()->GetNetPortRcvCardColorSpaceConversionCoeff(7, 1).valid, 0);
    EXPECT_NE(std::find(ports.begin(), ports.end(), 7), ports.end());

    // Removes the records of the first run, which would otherwise make the empty check under role
    // 1 fail.
    cards()->ClearRcvCardSimulator();
    device()->SetFailOverRole(1);
    trans()->CalcBackupNetportRcvColorSpace();
    EXPECT_TRUE(cards()->GetNetPortRcvCardColorSpaceConversionCoeff(7).empty());
}

// Green is set to 0 while red and blue are set to 1. As the target test shows, this makes green
// come from its custom coordinates (0.21, 0.72) and not from green_x = 0.3, while red and blue use
// the plain ones.
SCabinetParam colourParam(uint32_t id)
{
    SCabinetParam p;
    p.param_id = id;
    p.pack_id.data1 = 0xABCD;
    SCabinetColorSpace& c = p.color_space;
    c.selected_space = 3;
    c.red_space = 1;
    c.green_space = 0;
    c.blue_space = 1;
    c.red_x = 0.61;
    c.red_y = 0.33;
    c.red_luminance = 120.5;
    c.green_custom_x = 0.21;
    c.green_custom_y = 0.72;
    c.green_x = 0.3;
    c.blue_x = 0.14;
    c.blue_y = 0.07;
    c.white_luminance = 650.7;
    return p;
}

TEST_F(RcvColour, TargetAndScreenFromTheFirstParameterInUse)
{
    useFlaggedDevice();
    SCabinetParam first = colourParam(0x31);
    ASSERT_TRUE(device()->AddCabinetParam(first));
    SCabinetParam second = colourParam(0x32);
    // The second parameter differs in red, so a value taken from it instead of the first would
    // show as 0.5 or 99.
    second.color_space.red_x = 0.5;
    second.color_space.red_luminance = 99;
    ASSERT_TRUE(device()->AddCabinetParam(second));
    cabinet(6, 0, 0x31);
    cabinet(7, 0, 0x32);
    SInputColorSpace dyna = device()->GetDynaColorSpace();
    dyna.bHDMInfoframe = false;
    // The white point is derived from the colour temperature set next: 6500 K lies close to D65 at
    // (0.3127, 0.3290). The result is an approximation, hence the tolerances below, wider for y
    // than for x.
    dyna.enWhitePointType = 2;
    dyna.colorTemperature = 6500;
    device()->SetDynaColorSpace(dyna);

    trans()->setOGCustomTargetColorSpace();
    const tagSOGCustomOutputColorSpace target = m_group->GetOGpreciseColorManagement().customTargetColorSpace;
    EXPECT_FLOAT_EQ(target.redX, 0.61F);
    EXPECT_FLOAT_EQ(target.greenX, 0.21F);
    EXPECT_FLOAT_EQ(target.greenY, 0.72F);
    EXPECT_FLOAT_EQ(target.blueY, 0.07F);
    EXPECT_NEAR(target.whiteX, 0.3127F, 5e-4);
    EXPECT_NEAR(target.whiteY, 0.3290F, 5e-3);
    EXPECT_EQ(m_group->GetOGpreciseColorManagement().targetColorSpace, 0);

    trans()->setScreenLxy();
    // Mode 1 goes together with the custom luminance and chromaticity values read next, which come
    // from the same parameter.
    EXPECT_EQ(m_group->GetOGpreciseColorManagement().afterCaliScreenLxyMode, 1);
    const tagSOGAfterCaliScreenCustomLxy lxy = m_group->GetOGpreciseColorManagement().afterCaliScreenCustomLxy;
    EXPECT_FLOAT_EQ(lxy.redL, 120.5F);
    EXPECT_FLOAT_EQ(lxy.redX, 0.61F);
    EXPECT_FLOAT_EQ(lxy.whiteL, 650.7F);

    // With the custom gamut its values are taken as they stand.
    SDColorGamutInfo gamut;
    gamut.rb = 300;
    gamut.rx = 0.66F;
    gamut.wx = 0.31F;
    device()->SetCustomColorGamut(gamut);
    // Marks parameter 0x31 as using the custom gamut, so both calls now take red at 300 and 0.66
    // from it, and white x is the given 0.31 and no longer follows from the temperature.
    m_flagged->m_custom.insert(0x31);
    trans()->setScreenLxy();
    trans()->setOGCustomTargetColorSpace();
    EXPECT_FLOAT_EQ(m_group->GetOGpreciseColorManagement().afterCaliScreenCustomLxy.redL, 300.0F);
    EXPECT_FLOAT_EQ(m_group->GetOGpreciseColorManagement().customTargetColorSpace.redX, 0.66F);
    EXPECT_FLOAT_EQ(m_group->GetOGpreciseColorManagement().customTargetColorSpace.whiteX, 0.31F);
}

// The file is named after the parameter id in eight lower-case hex digits, leading zero kept:
// 0x0A0B0C0D becomes 0a0b0c0d.
TEST_F(RcvColour, ChromaticityListIsReadFromThePackAndRetried)
{
    SCabinetParam p = colourParam(0x0A0B0C0D);
    ASSERT_TRUE(device()->AddCabinetParam(p));
    cabinet(6, 0, 0x0A0B0C0D);
    const std::string path = CConfigure().GetCabLxyListPath(p.pack_id.ToString(), "0a0b0c0d");
    ASSERT_NE(path.find("/ParamPacks/" + p.pack_id.ToString() + "/CabinetPackage/0a0b0c0d.ctda"), std::string::npos);
    // A copy left by a run that stopped early would make the first load succeed.
    fs::remove(path);

    trans()->LoadUsedCabinetLxy();
    EXPECT_FALSE(cards()->IsCabinetScreenListExist(0x0A0B0C0D));

    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(fs::path(BEXON_SOURCE_DIR) / "tests/miravo/fixtures/0a0b0c0d.ctda", path,
                  fs::copy_options::overwrite_existing);
    // The failed first load must not be remembered: the same call has to look for the file again
    // and find it now.
    trans()->LoadUsedCabinetLxy();
    ASSERT_TRUE(cards()->IsCabinetScreenListExist(0x0A0B0C0D));
    EXPECT_FLOAT_EQ(cards()->GetCabinetScreenLxyList(0x0A0B0C0D, 1.0F).WL, 848.0F);
    EXPECT_FLOAT_EQ(cards()->GetCabinetScreenLxyList(0x0A0B0C0D, 0.0F).RL, 210.5F);
    fs::remove(path);
}

class PQGain : public TransWall {
protected:
    // The flagged device is dropped before the HDR settings are reset, so the reset goes to the
    // device that remains, and the base class comes last.
    void TearDown() override
    {
        dropFlaggedDevice();
        device()->SetGlobalHDRInfo(SGlobalHDRInfo{});
        TransWall::TearDown();
    }
    // Builds a fresh record each time, so nothing of an earlier case carries over into the next.
    static void hdr(int32_t format, bool override, int32_t value, double gain, bool autoBrighten)
    {
        SGlobalHDRInfo info;
        info.eHDRFormat = format;
        info.bPQMaxCLLOverrideOnOff = override;
        info.iPQMaxCLLOverrideValue = value;
        info.dPQGain = gain;
        info.bPQAutoBrighten = autoBrighten;
        device()->SetGlobalHDRInfo(info);
    }
    // at() throws when the card has no stored gain, so a missing entry fails the test instead of
    // reading as 0.
    static float stored(uint8_t d, uint32_t card) { return cards()->GetNetPortRcvCardPQGain(d).at(card); }
};

TEST_F(PQGain, GainFromTheReferenceLuminance)
{
    struct Case {
        int32_t format;
        bool override;
        int32_t value;
        double gain;
        float want;
    };
    const std::vector<Case> cases = {
        {2, true, 500, 1.0, 2.0F}, {2, true, 4000, 1.0, 1.0F}, {2, true, 1000, 1.5, 1.5F},
        {2, true, 1200, 1.25, 1.25F}, {1, true, 500, 1.0, 1.0F}, {2, true, 0, 1.5, 1.5F},
        {2, false, 0, 1.0, 1.0F},  // no signal layer: MaxCLL counts as 1000
    };
    param(0x41, 1000);
    cabinet(6, 2, 0x41);
    for (const Case& c : cases) {
        hdr(c.format, c.override, c.value, c.gain, false);
        trans()->SetRcvsPQGain(0);
        EXPECT_FLOAT_EQ(stored(6, 2), c.want) << c.format << " " << c.value;
        // One calculation fills three places: the store per port and card, the store per cabinet
        // parameter, and the card record of the port.
        EXPECT_FLOAT_EQ(cards()->GetRcvCabinetPQGain(0x41), c.want);
        EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(2).pqGain, c.want);
    }
}

// The white luminance takes the place of MaxCLL for each parameter. 650.7 is cut to 650 and gives
// about 1.54, 2000 is limited to 1.0, and 0x53 uses the custom gamut's 500 for a gain of 2.0,
// where its own 800 would give 1.25.
TEST_F(PQGain, AutoBrightenTakesEachParametersWhite)
{
    useFlaggedDevice();
    SCabinetParam a = colourParam(0x51);
    a.color_space.white_luminance = 650.7;
    ASSERT_TRUE(device()->AddCabinetParam(a));
    SCabinetParam b = colourParam(0x52);
    b.color_space.white_luminance = 2000;
    ASSERT_TRUE(device()->AddCabinetParam(b));
    SCabinetParam c = colourParam(0x53);
    c.color_space.white_luminance = 800;
    ASSERT_TRUE(device()->AddCabinetParam(c));
    SDColorGamutInfo gamut;
    gamut.wb = 500;
    device()->SetCustomColorGamut(gamut);
    m_flagged->m_custom.insert(0x53);
    cabinet(6, 0, 0x51);
    cabinet(7, 0, 0x52);
    cabinet(8, 0, 0x53);
    hdr(2, false, 0, 1.0, true);
    trans()->SetRcvsPQGain(0);
    EXPECT_FLOAT_EQ(stored(6, 0), static_cast<float>(1000.0 / 650));
    EXPECT_FLOAT_EQ(stored(7, 0), 1.0F);
    EXPECT_FLOAT_EQ(stored(8, 0), 2.0F);
}

// Argument 1 copies the gains stored per parameter to the cards without calculating. Parameter
// 0x61 has 1.75 stored; 0x62 has nothing stored, so its card goes from the planted 3.0 to 1.0. The
// store per port stays empty, unlike after a call with 0.
TEST_F(PQGain, RestoreWritesTheStoredGainToTheCardsOnly)
{
    param(0x61, 1000);
    param(0x62, 1000);
    cabinet(6, 0, 0x61);
    cabinet(7, 1, 0x62);
    cards()->SetRcvCabinetPQGain(0x61, 1.75F);
    port(7)->SetRcvCardPQGain(1, 3.0F);
    trans()->SetRcvsPQGain(1);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).pqGain, 1.75F);
    EXPECT_FLOAT_EQ(port(7)->getRcvCardColor(1).pqGain, 1.0F);
    EXPECT_TRUE(cards()->GetNetPortRcvCardPQGain(6).empty());
}

}  // namespace
