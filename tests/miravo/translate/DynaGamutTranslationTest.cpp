// Dynamic gamut through the translator: the output group in use, then the
// gamut and receiving-card colour frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/LogCapture.h"
#include "miravo/translate/TranslateChassis.h"

namespace {

using translate::TranslateChassis;

class DynaGamutTranslation : public TranslateChassis {};

// The colour-space matrices of every input port: two frames a port.
std::string everyPortsMatrices()
{
    std::string out;
    for (int i = 0; i < 2 * 6 * 2; ++i) {
        out += " 0x4a";
    }
    return out;
}

// 6500 K is the D65 white as BT.709 writes it, not the locus formula's value.
TEST_F(DynaGamutTranslation, TemperatureGivesTheWhitePoint)
{
    LogCapture log;
    EXPECT_TRUE(trans().SetDynaColorspace(1, 1, 64000, 33000, 2, 30000, 60000, 3, 15000, 6000, 2, 1, 1, 650000000,
                                          true));
    const tagSOGPreciseColorManagement pcm = group().GetOGpreciseColorManagement();
    EXPECT_NEAR(pcm.customOutputColorSpace.whiteX, 0.3127, 1e-6);
    EXPECT_NEAR(pcm.customOutputColorSpace.whiteY, 0.3290, 1e-6);
    EXPECT_FLOAT_EQ(pcm.customOutputColorSpace.redX, 0.64F);
    EXPECT_FLOAT_EQ(pcm.customOutputColorSpace.blueY, 0.06F);
    EXPECT_EQ(pcm.outputColorSpace, CMiravoTransDataConverter().TransSignalColorSpace(1));
    EXPECT_EQ(pcm.outputColorSpaceRcvInfoFrame, 1);
    size_t lines = 0;
    for (const std::string& line : log.lines()) {
        if (line.rfind("SetDynaColorspace x = ", 0) == 0) {
            ++lines;
            float x = 0;
            float y = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "SetDynaColorspace x = %f,y = %f", &x, &y), 2) << line;
            EXPECT_NEAR(x, 0.3127, 1e-6);
            EXPECT_NEAR(y, 0.3290, 1e-6);
        }
    }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(tokens(), "0x5c B7 B2" + everyPortsMatrices());
    // Another temperature takes the daylight locus.
    clearSent();
    EXPECT_TRUE(trans().SetDynaColorspace(1, 1, 64000, 33000, 2, 30000, 60000, 3, 15000, 6000, 2, 1, 1, 500000000,
                                          true));
    EXPECT_NEAR(group().GetOGpreciseColorManagement().customOutputColorSpace.whiteX, 0.34574, 1e-4);
    EXPECT_NEAR(group().GetOGpreciseColorManagement().customOutputColorSpace.whiteY, 0.35867, 1e-4);
    EXPECT_FALSE(nothingQueued());

    // The same again: nothing changes, nothing is sent.
    clearSent();
    EXPECT_TRUE(trans().SetDynaColorspace(1, 1, 64000, 33000, 2, 30000, 60000, 3, 15000, 6000, 2, 1, 1, 500000000,
                                          true));
    EXPECT_TRUE(nothingQueued());
}

TEST_F(DynaGamutTranslation, QuickSetAndWhiteAsGiven)
{
    struct Case {
        int quickSet;
        uint8_t space;
    };
    for (const Case& c : {Case{5, 0}, Case{0, 7}, Case{-1, 0}, Case{4, 15}}) {
        EXPECT_TRUE(trans().SetDynaColorspace(c.quickSet, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 31270, 32900, 0, false));
        EXPECT_EQ(group().GetOGpreciseColorManagement().outputColorSpace, c.space) << c.quickSet;
    }
    EXPECT_FLOAT_EQ(group().GetOGpreciseColorManagement().customOutputColorSpace.whiteX, 0.3127F);
    // A temperature outside what the conversion takes keeps the white given.
    LogCapture log;
    EXPECT_TRUE(trans().SetDynaColorspace(4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 30000, 32900, 100, false));
    EXPECT_FLOAT_EQ(group().GetOGpreciseColorManagement().customOutputColorSpace.whiteX, 0.3F);
    EXPECT_EQ(log.count("is outside 1000 to 25000 K"), 1u);
    // No group in use: nothing changes, nothing is sent, still true.
    clearSent();
    helper().m_curOutputGroupIdx = 200;
    EXPECT_TRUE(trans().SetDynaColorspace(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true));
    helper().m_curOutputGroupIdx = 0;
    EXPECT_TRUE(nothingQueued());
}

TEST_F(DynaGamutTranslation, CustomGamutAlwaysSendsItsThree)
{
    SDColorGamutInfo gamut;
    gamut.rb = 300.0F;
    gamut.wy = 0.33F;
    for (int round = 0; round < 2; ++round) {
        clearSent();
        EXPECT_TRUE(trans().SetCustomColorGamut(gamut));
        EXPECT_EQ(tokens(), "0x5c B7 B2") << round;
    }
    const tagSOGPreciseColorManagement pcm = group().GetOGpreciseColorManagement();
    EXPECT_EQ(pcm.afterCaliScreenLxyMode, 1);
    EXPECT_FLOAT_EQ(pcm.afterCaliScreenCustomLxy.redL, 300.0F);
    EXPECT_FLOAT_EQ(pcm.afterCaliScreenCustomLxy.redX, gamut.rx);
    EXPECT_FLOAT_EQ(pcm.afterCaliScreenCustomLxy.whiteY, 0.33F);
}

TEST_F(DynaGamutTranslation, SwitchesSetTheGroupAndResendEveryTime)
{
    for (bool on : {true, true, false}) {
        clearSent();
        EXPECT_TRUE(trans().SetDynaOnOff(on));
        EXPECT_EQ(group().GetOGpreciseColorManagement().enable, on ? 1 : 0);
        EXPECT_EQ(tokens(), "0x5c B7 B2") << on;
        clearSent();
        EXPECT_TRUE(trans().SetDynaColorTempAdjust(on));
        EXPECT_EQ(group().GetOGDynamicColorTemperatureSwitch(), on ? 1 : 0);
        EXPECT_FALSE(nothingQueued());
    }
}

}  // namespace
