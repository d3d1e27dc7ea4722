// Global colour through the translator: brightness and gamma brightness,
// colour temperature and gains in the output group, and what is resent.
#include <gtest/gtest.h>

#include "core/LogCapture.h"
#include "core/Packed.h"
#include "miravo/translate/TranslateChassis.h"

namespace {

using translate::TranslateChassis;

class GlobalColourTranslation : public TranslateChassis {
protected:
    void TearDown() override
    {
        device().SetGrayscaleOptimization(false);
        device().SetBrightnessAdjustType({0, 100});
        TranslateChassis::TearDown();
    }
    static size_t shutterSyncResends(const LogCapture& log)
    {
        return log.count("setShutterSync send failed,other software exist");
    }
};

TEST_F(GlobalColourTranslation, GammaBrightnessFollowsTheRatioOnlyWithOptimisation)
{
    struct Case {
        const char* what;
        bool optimise;
        int nits;
        int adjustType;
        uint16_t ratio;
        float gamma;
    };
    // Without cabinet parameters in use the maximum counts as 4000 nits.
    const std::vector<Case> cases = {
        {"ratio 5000 with optimisation", true, 2000, 0, 5000, 0.5F},
        {"without optimisation", false, 1000, 0, 2500, 1.0F},
        {"ratio above 10000", true, 6000, 1, 15000, 1.0F},
        {"ratio 10000", true, 4000, 1, 10000, 1.0F},
        {"ratio 2000", true, 800, 0, 2000, 0.2F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device().SetGrayscaleOptimization(c.optimise);
        device().SetBrightnessAdjustType({c.adjustType, 100});
        device().SetBrightness(c.nits);
        EXPECT_TRUE(trans().SetGlobalBrightness(-1, false));
        EXPECT_EQ(group().GetOGBright(), c.ratio);
        EXPECT_EQ(group().GetOGBrightNits(), c.nits);
        EXPECT_NEAR(helper().getBasicData()->GetGammaBirght(), c.gamma, 1e-6);
    }
    clearSent();
    EXPECT_FALSE(trans().SetGlobalBrightness(800, true));
    EXPECT_TRUE(nothingQueued());
}

TEST_F(GlobalColourTranslation, ShutterSyncIsResentWithOptimisationOrTheFlag)
{
    struct Case {
        bool optimise;
        bool flag;
        size_t resends;
    };
    CArmToFpgaFrame::m_bOtherSoftWareConnect = true;
    int nits = 100;
    for (const Case& c : {Case{false, false, 0}, Case{false, true, 1}, Case{true, false, 1}, Case{true, true, 1}}) {
        device().SetGrayscaleOptimization(c.optimise);
        device().SetBrightness(nits += 100);
        LogCapture log;
        EXPECT_TRUE(trans().SetGlobalBrightness(nits, c.flag));
        EXPECT_EQ(shutterSyncResends(log), c.resends) << c.optimise << c.flag;
    }
    LogCapture log;
    EXPECT_TRUE(trans().SetGamma());
    EXPECT_TRUE(trans().SetGlowmetry(true, false));
    EXPECT_EQ(shutterSyncResends(log), 2u);
}

TEST_F(GlobalColourTranslation, ColourTemperatureWithoutTheSwitchIsAlwaysOn)
{
    EXPECT_TRUE(trans().SetGlobalColorTemperature(6500, false, false));
    EXPECT_EQ(group().GetOGColorTemperature().flags & 1, 1);
    EXPECT_EQ(copyOf(group().GetOGColorTemperature().temperature), 6500);
    EXPECT_EQ(helper().getBasicData()->getColorTemperatureSwitchSupportFlag(), 0u);
    EXPECT_FALSE(nothingQueued());
    clearSent();
    EXPECT_FALSE(trans().SetGlobalColorTemperature(6500, false, false));
    EXPECT_TRUE(nothingQueued());
    EXPECT_TRUE(trans().SetGlobalColorTemperature(6500, false, true));
    EXPECT_EQ(group().GetOGColorTemperature().flags & 1, 0);
    helper().m_curOutputGroupIdx = 200;
    EXPECT_FALSE(trans().SetGlobalColorTemperature(5000, true, true));
    helper().m_curOutputGroupIdx = 0;
}

TEST_F(GlobalColourTranslation, GainsAreTruncatedAndAnIdenticalCallSendsNothing)
{
    device().SetGain({99.999, 50.5, 100.0, 0.004});
    EXPECT_TRUE(trans().SetColorGain(0, 0, 0, 0));
    EXPECT_EQ(group().GetOGBrightGain(), 9999);
    EXPECT_EQ(copyOf(group().GetOGColorTemperature().r), 5050);
    EXPECT_EQ(copyOf(group().GetOGColorTemperature().g), 10000);
    EXPECT_EQ(copyOf(group().GetOGColorTemperature().b), 0);
    EXPECT_FALSE(nothingQueued());
    clearSent();
    EXPECT_FALSE(trans().SetColorGain(1, 2, 3, 4));
    EXPECT_TRUE(nothingQueued());
}

}  // namespace
