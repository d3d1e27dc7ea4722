/*
 * Exercises the colour side of COutputGroup: brightness, HDR, colour temperature, colour
 * adjustment and precise colour management. The tests build their own groups, so the values a new
 * group holds are the baseline and no group is shared between tests. A setter is judged twice: by
 * its answer, 1 for a change and 0 for an equal value, and by what a getter then returns. Records
 * are also flattened with bytesOf, which pins the byte offset of a field as well as its value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hardware/COutputGroup.h"
#include "hardware/RecordBytes.h"

namespace {

// Later tests lean on these values: a setter given one of them has to answer 0, and a setter table
// only works when its values differ from them.
TEST(OutputGroupColour, NewGroupDefaults)
{
    const COutputGroup group;
    EXPECT_EQ(group.GetOGBright(), 10000u);  // maximum 0 in the high half
    EXPECT_EQ(group.GetOGMaxBright(), 0);
    EXPECT_EQ(group.GetOGBrightNits(), 4000);
    EXPECT_EQ(group.GetOGBrightGain(), 10000);
    EXPECT_EQ(group.GetOGHdr(), 0);
    EXPECT_EQ(group.GetOGDynamicColorTemperatureSwitch(), 0u);

    // One flags byte, then four little-endian 16-bit values: 0x68 0x19 is 0x1968 = 6504, the
    // temperature, and 0x10 0x27 is 0x2710 = 10000 for each of red, green and blue.
    EXPECT_EQ(bytesOf(group.GetOGColorTemperature()),
              (std::vector<uint8_t>{0x02, 0x68, 0x19, 0x10, 0x27, 0x10, 0x27, 0x10, 0x27}));
    // Five little-endian 16-bit values: 0, 10000, 0, 10000, 0.
    EXPECT_EQ(bytesOf(group.GetOGColorAdjust()),
              (std::vector<uint8_t>{0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0}));

    // The size has to be asserted before the fixed offsets are read, because a shorter record
    // would send the copies below past the end of the vector.
    const std::vector<uint8_t> precise = bytesOf(group.GetOGpreciseColorManagement());
    ASSERT_EQ(precise.size(), 169u);
    uint16_t afterBright = 0;
    // Values are copied out with memcpy because a field may start at an unaligned offset, such as
    // the float at byte 3, where reading through a cast pointer would be undefined.
    std::memcpy(&afterBright, &precise[86], sizeof(afterBright));
    EXPECT_EQ(afterBright, 1000);
    float firstPrimary = 0;
    std::memcpy(&firstPrimary, &precise[3], sizeof(firstPrimary));
    EXPECT_EQ(firstPrimary, 0.64F);
    // The unary plus promotes the byte to int, so a failure prints a number and not a character.
    EXPECT_EQ(+precise[0], 0);  // precise management off
    float beforeRedL = 0;
    std::memcpy(&beforeRedL, &precise[36], sizeof(beforeRedL));
    EXPECT_EQ(beforeRedL, 244.0F);
    // Bytes 137 to 168 are the last 32 of the record, the eight floats of one colour space. ASSERT
    // stops at the first non-zero byte, which avoids a message for each one.
    for (size_t i = 137; i < precise.size(); ++i) {
        ASSERT_EQ(+precise[i], 0) << "custom target colour space byte " << i;
    }
}

// Two switches share one flags byte: enable is bit 0 and better gray is bit 1, which a new group
// has set. The steps build on each other, so each expected byte depends on the calls before it and
// shows that the other bit was kept.
TEST(OutputGroupColour, FlagBitsAreSetSeparately)
{
    COutputGroup group;
    EXPECT_EQ(group.EnableOGColorTemperature(1), 1);
    EXPECT_EQ(+group.GetOGColorTemperature().flags, 0x03);
    EXPECT_EQ(group.EnableOGColorTemperature(1), 0);
    EXPECT_EQ(group.SetOGBetterGray(0), 1);
    EXPECT_EQ(+group.GetOGColorTemperature().flags, 0x01);
    EXPECT_EQ(group.SetOGBetterGray(0), 0);
    // 3 is binary 11, so its bit 0 turns better gray on and the byte goes from 0x01 to 0x03.
    EXPECT_EQ(group.SetOGBetterGray(3), 1);  // bit 0 of the argument
    EXPECT_EQ(+group.GetOGColorTemperature().flags, 0x03);
    EXPECT_EQ(group.EnableOGColorTemperature(0), 1);
    EXPECT_EQ(+group.GetOGColorTemperature().flags, 0x02);
    // Only bit 0 is stored, but the stored bit is compared with the whole
    // argument: 2 counts as a change and leaves the bit 0.
    EXPECT_EQ(group.EnableOGColorTemperature(2), 1);
    EXPECT_EQ(+group.GetOGColorTemperature().flags, 0x02);
    // Passing 0 now matches the stored bit, which confirms that the call with 2 left it clear.
    EXPECT_EQ(group.EnableOGColorTemperature(0), 0);
}

// The mode sits in the low byte and the dynamic calibration in the high byte, so mode 2 with
// calibration 1 reads 0x0102. Setting the calibration must leave the mode as it was.
TEST(OutputGroupColour, HdrPacksModeAndCalibration)
{
    COutputGroup group;
    EXPECT_EQ(group.SetOGHDRMode(2), 1);
    EXPECT_EQ(group.GetOGHdr(), 0x0002);
    EXPECT_EQ(group.SetOGHDRDynamicCali(1), 1);
    EXPECT_EQ(group.GetOGHdr(), 0x0102);
    EXPECT_EQ(group.SetOGHDRDynamicCali(1), 0);
}

// Setting the maximum must not disturb the brightness in the low 16 bits: 500 * 65536 + 10000 =
// 32778000.
TEST(OutputGroupColour, MaximumBrightnessIsTheHighHalf)
{
    COutputGroup group;
    EXPECT_EQ(group.SetOGMaxBright(500), 1);
    EXPECT_EQ(group.GetOGBright(), (500u << 16) | 10000u);
    EXPECT_EQ(group.GetOGMaxBright(), 500);
}

// One row of the setter table. The value written by set must differ from the one in a new group,
// or the first call would answer 0 and the row would fail.
struct SetterCase {
    std::string name;
    std::function<int(COutputGroup&)> set;
    // Reads the group back through a getter, so that an answer of 1 without a stored value is
    // noticed.
    std::function<bool(const COutputGroup&)> stored;
};

// Runs the same three checks on each setter: the first call answers 1, the value can be read back,
// and the same call again answers 0.
TEST(OutputGroupColour, SettersAnswerOneOnlyForAChange)
{
    tagSOGCustomOutputColorSpace space{0.7F, 0.3F, 0.2F, 0.7F, 0.1F, 0.05F, 0.31F, 0.33F};
    // Only whiteL is changed, so the other members keep their initial values. The same record
    // serves the screen data before and after calibration.
    tagSOGScreenCustomLxy lxy;
    lxy.whiteL = 900.0F;
    auto precise = [](const COutputGroup& g) { return g.GetOGpreciseColorManagement(); };
    // Rows that capture by reference use space, lxy and precise from this scope, so the table must
    // not outlive the test body.
    const std::vector<SetterCase> cases = {
        {"temperature", [](COutputGroup& g) { return g.SetOGColorTemperature(3200); },
         [](const COutputGroup& g) { return g.GetOGColorTemperature().temperature == 3200; }},
        {"red", [](COutputGroup& g) { return g.SetOGR(9000); },
         [](const COutputGroup& g) { return g.GetOGColorTemperature().r == 9000; }},
        {"green", [](COutputGroup& g) { return g.SetOGG(9100); },
         [](const COutputGroup& g) { return g.GetOGColorTemperature().g == 9100; }},
        {"blue", [](COutputGroup& g) { return g.SetOGB(9200); },
         [](const COutputGroup& g) { return g.GetOGColorTemperature().b == 9200; }},
        {"gain", [](COutputGroup& g) { return g.SetOGBrightGain(8000); },
         [](const COutputGroup& g) { return g.GetOGBrightGain() == 8000; }},
        {"nits", [](COutputGroup& g) { return g.SetOGBrightNits(1200); },
         [](const COutputGroup& g) { return g.GetOGBrightNits() == 1200; }},
        {"hue", [](COutputGroup& g) { return g.SetOGHue(-30); },
         [](const COutputGroup& g) { return g.GetOGColorAdjust().hue == -30; }},
        {"saturation", [](COutputGroup& g) { return g.SetOGSaturation(5000); },
         [](const COutputGroup& g) { return g.GetOGColorAdjust().saturation == 5000; }},
        {"compensation", [](COutputGroup& g) { return g.SetOGBrightCompensation(-7); },
         [](const COutputGroup& g) { return g.GetOGColorAdjust().brightCompensation == -7; }},
        {"contrast", [](COutputGroup& g) { return g.SetOGContrast(12000); },
         [](const COutputGroup& g) { return g.GetOGColorAdjust().contrast == 12000; }},
        {"black level", [](COutputGroup& g) { return g.SetOGBlackLevel(16); },
         [](const COutputGroup& g) { return g.GetOGColorAdjust().blackLevel == 16; }},
        {"precise enable", [](COutputGroup& g) { return g.EnableOGPreciseColorManagement(1); },
         [&](const COutputGroup& g) { return precise(g).enable == 1; }},
        {"output space", [](COutputGroup& g) { return g.SetOGOutputColorSpace(3); },
         [&](const COutputGroup& g) { return precise(g).outputColorSpace == 3; }},
        {"info-frame space", [](COutputGroup& g) { return g.SetOGOutputColorSpaceRcvInfoFrame(4); },
         [&](const COutputGroup& g) { return precise(g).outputColorSpaceRcvInfoFrame == 4; }},
        {"custom output", [&](COutputGroup& g) { return g.SetOGCustomOutputColorSpace(space); },
         [&](const COutputGroup& g) { return precise(g).customOutputColorSpace.redX == 0.7F; }},
        {"target space", [](COutputGroup& g) { return g.SetOGTargetColorSpace(5); },
         [&](const COutputGroup& g) { return precise(g).targetColorSpace == 5; }},
        {"custom target", [&](COutputGroup& g) { return g.SetOGCustomTargetColorSpace(space); },
         [&](const COutputGroup& g) { return precise(g).customTargetColorSpace.whiteY == 0.33F; }},
        {"before mode", [](COutputGroup& g) { return g.SetOGBeforeCaliScreenLxyMode(1); },
         [&](const COutputGroup& g) { return precise(g).beforeCaliScreenLxyMode == 1; }},
        {"before Lxy", [&](COutputGroup& g) { return g.SetOGBeforeCaliScreenCustomLxy(lxy); },
         [&](const COutputGroup& g) { return precise(g).beforeCaliScreenCustomLxy.whiteL == 900.0F; }},
        {"after mode", [](COutputGroup& g) { return g.SetOGAfterCaliScreenLxyMode(2); },
         [&](const COutputGroup& g) { return precise(g).afterCaliScreenLxyMode == 2; }},
        {"after space", [](COutputGroup& g) { return g.SetOGAfterCaliScreenColorSpace(6); },
         [&](const COutputGroup& g) { return precise(g).afterCaliScreenColorSpace == 6; }},
        {"after bright", [](COutputGroup& g) { return g.SetOGAfterCaliScreenColorSpaceBright(600); },
         [&](const COutputGroup& g) { return precise(g).afterCaliScreenColorSpaceBright == 600; }},
        {"after Lxy", [&](COutputGroup& g) { return g.SetOGAfterCaliScreenCustomLxy(lxy); },
         [&](const COutputGroup& g) { return precise(g).afterCaliScreenCustomLxy.whiteL == 900.0F; }},
        {"dynamic temperature", [](COutputGroup& g) { return g.SetOGDynamicColorTemperatureSwitch(1); },
         [](const COutputGroup& g) { return g.GetOGDynamicColorTemperatureSwitch() == 1; }},
    };
    for (const SetterCase& c : cases) {
        // A new group for each row keeps one setter's change from hiding or causing another's.
        COutputGroup group;
        // Taken before the first call, as the reference for finding out which fields moved.
        const tagSOGInfo before = group.GetOGInfo();
        EXPECT_EQ(c.set(group), 1) << c.name;
        EXPECT_TRUE(c.stored(group)) << c.name;
        EXPECT_EQ(c.set(group), 0) << c.name;
        // Nothing else of the colour fields moved.
        tagSOGInfo after = group.GetOGInfo();
        // Each comparison yields 0 or 1, so the sum is the number of records or single values that
        // differ. 9, 10 and 169 are the byte sizes of the three records. Several members changing
        // inside one record still count once: a new red value adds 1 through colorTemperature and
        // nothing elsewhere.
        int changedFields = (std::memcmp(&before.colorTemperature, &after.colorTemperature, 9) != 0) +
                            (std::memcmp(&before.colorAdjust, &after.colorAdjust, 10) != 0) +
                            (std::memcmp(&before.preciseColorManagement, &after.preciseColorManagement, 169) != 0) +
                            (before.brightGain != after.brightGain) + (before.brightNits != after.brightNits) +
                            (before.dynamicColorTemperatureSwitch != after.dynamicColorTemperatureSwitch);
        EXPECT_EQ(changedFields, 1) << c.name;
    }
}

// A setter given the value already held answers 0. For colour spaces, equal means the same bytes
// and not the same numbers, which matters for floats that have more than one encoding of a value.
TEST(OutputGroupColour, EqualValuesAnswerZeroAndFloatsCompareByBytes)
{
    COutputGroup group;
    // The values in these four calls are the ones a new group starts with.
    EXPECT_EQ(group.SetOGR(10000), 0);
    EXPECT_EQ(group.SetOGBright(10000), 0);
    EXPECT_EQ(group.SetOGColorTemperature(6504), 0);
    EXPECT_EQ(group.SetOGAfterCaliScreenColorSpaceBright(1000), 0);
    // A default-constructed colour space is all zero, like the custom target of a new group, so
    // storing it changes nothing.
    tagSOGCustomOutputColorSpace zero;
    EXPECT_EQ(group.SetOGCustomTargetColorSpace(zero), 0);
    // Under IEEE 754, -0.0F == 0.0F is true but the sign bit differs. Comparing members with ==
    // would answer 0 here; comparing bytes answers 1.
    zero.redX = -0.0F;  // the same number, other bytes
    EXPECT_EQ(group.SetOGCustomTargetColorSpace(zero), 1);
    // signbit is needed because an equality check could not tell the two zeros apart.
    EXPECT_TRUE(std::signbit(group.GetOGpreciseColorManagement().customTargetColorSpace.redX));
}

// These setters replace a record in one go, so the checks read the group back instead of testing
// an answer.
TEST(OutputGroupColour, WholeRecordSettersOverwrite)
{
    COutputGroup group;
    tagSOGColorAdjust adjust;
    adjust.hue = 12;
    group.SetOGColorAdjustInfo(adjust);
    EXPECT_EQ(+group.GetOGColorAdjust().hue, 12);
    group.SetOGColorAdjustInfo(adjust);  // equal: still no result, still stored
    // Answering 0 shows that the single-value setter compares against the record stored above.
    EXPECT_EQ(group.SetOGHue(12), 0);

    tagSOGColorTemperature temperature;
    temperature.flags = 0x01;
    temperature.b = 1;
    group.SetOGColorTemperatureInfo(temperature);
    // Comparing all bytes shows that flags 0x01 replaced the initial 0x02 and was not merged with
    // it.
    EXPECT_EQ(bytesOf(group.GetOGColorTemperature()), bytesOf(temperature));

    tagSOGPreciseColorManagement precise;
    precise.enable = 1;
    precise.customTargetColorSpace.blueY = 0.5F;
    group.SetOGPreciseColorManagement(precise);
    EXPECT_EQ(bytesOf(group.GetOGpreciseColorManagement()), bytesOf(precise));

    // The reset has to undo the records stored above. A default-constructed record is the expected
    // value, so its member initialisers and the reset must agree.
    group.outputGroupDataInit(0);
    EXPECT_EQ(bytesOf(group.GetOGpreciseColorManagement()), bytesOf(tagSOGPreciseColorManagement{}));
    EXPECT_EQ(+group.GetOGColorAdjust().hue, 0);
}

}  // namespace
