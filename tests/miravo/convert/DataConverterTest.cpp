#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "device/CColorMagic.h"
#include "device/CGlobalColor.h"
#include "device/CNetwork.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

namespace {

const CMiravoTransDataConverter kC;

struct Case {
    const char* what;
    int64_t got;
    int64_t want;
};

SBrightAdjustType adjust(int type, int percent = 100)
{
    SBrightAdjustType a;
    a.eType = type;
    a.iOverridePercent = percent;
    return a;
}

SFrameMultiplexingItem colour(int r, int g, int b)
{
    SFrameMultiplexingItem e;
    e.color = SColor{r, g, b, 255};
    return e;
}

// Red, green and blue of a packed frame-multiplexing value.
std::vector<int> rgbOf(uint64_t v) { return {int(v & 0xFFFF), int((v >> 16) & 0xFFFF), int((v >> 32) & 0xFFFF)}; }

TEST(DataConverter, EdgeCases)
{
    const std::vector<Case> cases = {
        {"signal type board 45 / 3", kC.TransSignalType(45, 3), 36},
        {"signal type board 96 / 1", kC.TransSignalType(96, 1), 35},
        {"signal type board 16 / 0", kC.TransSignalType(16, 0), 17},
        {"signal type board 19 / 0", kC.TransSignalType(19, 0), 34},
        {"signal type board 22 / 0", kC.TransSignalType(22, 0), 18},
        {"signal type board 47 / 2", kC.TransSignalType(47, 2), 33},
        {"signal type board 17 / 4", kC.TransSignalType(17, 4), 17},
        {"signal type board 45 / -1", kC.TransSignalType(45, -1), 17},
        {"test mode -1", kC.TransTestMode(-1), 0},
        {"test mode 22", kC.TransTestMode(22), 0},
        {"test mode 13", kC.TransTestMode(13), 35},
        {"pattern of mode 1", kC.TransTestPatternType(1), 0},
        {"pattern of mode 36", kC.TransTestPatternType(36), 0},
        {"pattern of mode 34", kC.TransTestPatternType(34), 15},
        {"receiver test mode 1", kC.TransRcvTestMode(1), -1},
        {"receiver test mode 2", kC.TransRcvTestMode(2), 0},
        {"receiver test mode 22", kC.TransRcvTestMode(22), 9},
        {"receiver test mode 23", kC.TransRcvTestMode(23), -1},
        {"brightness type 0 above maximum", kC.TransGlobalBrightness(3000, 1000, adjust(0)), 10000},
        {"brightness type 1 five times maximum", kC.TransGlobalBrightness(5000, 1000, adjust(1)), 39999},
        {"brightness maximum 0", kC.TransGlobalBrightness(2000, 0, adjust(0)), 5000},
        {"brightness type 1", kC.TransGlobalBrightness(2000, 1000, adjust(1)), 20000},
        {"brightness type 2 at 50 %", kC.TransGlobalBrightness(500, 1000, adjust(2, 50)), 2500},
        {"show info 0", kC.TransSreenShowInfo(0), 0xFFFFFF},
        {"show info 7", kC.TransSreenShowInfo(7), 0xFFFFFF},
        {"show info red", kC.TransSreenShowInfo(1), 0x0000FF},
        {"show info yellow", kC.TransSreenShowInfo(6), 0x00FFFF},
        {"firmware type 0", kC.TransFirmwareType(0), 2},
        {"firmware type 6", kC.TransFirmwareType(6), 4},
        {"EDID rate 59.94", kC.TransEDIDFrameRates(59.94f), 5994},
        {"EDID rate 23.976", kC.TransEDIDFrameRates(23.976f), 2397},
        {"frame rate 59.94", kC.TransFrameRate(59.94), 5994},
        {"genlock source 0", kC.TransGenlockSource(0), 2},
        {"genlock source 3", kC.TransGenlockSource(3), 0},
        {"HDR format 3", kC.TransHDRFormat(3), 5},
        {"frame-rate multiple 0", kC.TransFramerateMulti(0), 0},
        {"frame-rate multiple 255", kC.TransFramerateMulti(255), 254},
        {"curve channel 0", kC.TransColorCurvesType(0), 3},
        {"input colour space 4", kC.TransSignalColorSpace(4), 15},
        {"input colour space 5", kC.TransSignalColorSpace(5), 0},
        {"3D LUT strength 1.25", kC.Trans3DLUTStrength(1.25), 12},
        {"shutter position 0", kC.TransShutterPosition(0), 1},
        {"shutter position 1", kC.TransShutterPosition(1), 0},
        {"shutter position 2", kC.TransShutterPosition(2), 0},
        {"virtual routing 1", kC.tanslateVirtualRouting(1), 0},
        {"virtual routing 0", kC.tanslateVirtualRouting(0), 1},
        {"virtual mode 4", kC.tanslateVirtualMode(4), 0},
        {"thermal source 1", kC.TransThermalRemoval(1), 1},
        {"thermal source 2", kC.TransThermalRemoval(2), 0},
        {"frequency content 3", kC.TransFreqMultContent(3), 0},
        {"frequency content 2", kC.TransFreqMultContent(2), 2},
        {"EDID bit width 3", kC.TransEDIDBitWidth(3), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
    EXPECT_EQ(kC.TransSignalTypeToString(36), "ST2110");
    EXPECT_EQ(kC.TransSignalTypeToString(19), "ErrorType");
}

TEST(DataConverter, TestModeRoundTrip)
{
    std::vector<int> patterns;
    for (int p = 0; p <= 17; ++p) {
        patterns.push_back(p);
    }
    patterns.push_back(20);
    patterns.push_back(21);
    for (int p : patterns) {
        EXPECT_EQ(kC.TransTestPatternType(kC.TransTestMode(p)), p) << p;
    }
}

TEST(DataConverter, FrameMultiplexingPerBitDepth)
{
    const struct {
        uint8_t code;
        std::vector<int> want;
    } cases[] = {{0, {4080, 2048, 0}}, {1, {4092, 2052, 0}}, {2, {4095, 2055, 0}}, {3, {0, 0, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(rgbOf(kC.TransFrameMultiplexing(colour(255, 128, 0), c.code)), c.want) << int(c.code);
    }
}

TEST(DataConverter, ColourWords)
{
    const SSignalColorAdjustWords w = kC.TransSignalColorAdjust(-2, 70000, 3, 50);
    EXPECT_EQ(w.word[0], 3u << 10);
    EXPECT_EQ(w.word[1], 5000u);
    EXPECT_EQ(w.word[2], (static_cast<uint32_t>(-200) << 16) | (7000000u & 0xFFFFu));
    SColorMagicHSV hsv{1.26, -0.5, 2.0};
    const SConvertedTriple t = kC.TransColorHSV(hsv);
    EXPECT_EQ((std::vector<int>{t.value[0], t.value[1], t.value[2]}), (std::vector<int>{12, -5, 20}));
}

// Scaled floating-point values outside their field saturate it; NaN gives 0.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

TEST(DataConverter, EdidRateAndGainSaturateTheirU16)
{
    const struct {
        double value;
        uint16_t rate;  // value x 100 in single precision
        uint16_t gain;  // value x 100
    } cases[] = {
        {kNan, 0, 0},         {kInf, 65535, 65535},   {-kInf, 0, 0},     {-60.0, 0, 0},
        {59.94, 5994, 5994},  {700.0, 65535, 65535},  {1e30, 65535, 65535}, {-1e30, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kC.TransEDIDFrameRates(static_cast<float>(c.value)), c.rate);
        EXPECT_EQ(transshared::gainCode(c.value), c.gain);
    }
}

TEST(DataConverter, ColourMagicFrameRateAndStrengthSaturate)
{
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    const struct {
        double value;
        int colourMagic;    // value x 10, each component of HSV and of RGB
        int64_t frameRate;  // value x 100
        uint32_t strength;  // value x 10 as 32 signed bits
    } cases[] = {
        {kNan, 0, 0, 0},
        {kInf, kIntMax, kMax64, 0x7FFFFFFFu},
        {-kInf, kIntMin, kMin64, 0x80000000u},
        {-1.25, -12, -125, static_cast<uint32_t>(-12)},
        {1e10, kIntMax, 1000000000000, 0x7FFFFFFFu},
        {1e300, kIntMax, kMax64, 0x7FFFFFFFu},
        {-1e300, kIntMin, kMin64, 0x80000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const SConvertedTriple hsv = kC.TransColorHSV(SColorMagicHSV{c.value, c.value, c.value});
        const SConvertedTriple rgb = kC.TransColorRGB(SColorMagicRGB{c.value, c.value, c.value});
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hsv.value[i], c.colourMagic) << "HSV " << i;
            EXPECT_EQ(rgb.value[i], c.colourMagic) << "RGB " << i;
        }
        EXPECT_EQ(kC.TransFrameRate(c.value), c.frameRate);
        EXPECT_EQ(kC.Trans3DLUTStrength(c.value), c.strength);
    }
}

// Levels and percentages below 0 give 0, those past the field give its top.
TEST(DataConverter, BrightnessOutOfRange)
{
    const struct {
        const char* what;
        int value, maximum, type, percent;
        uint16_t want;
    } cases[] = {
        {"negative level", -1000, 1000, 0, 100, 0},
        {"lowest level", kIntMin, 1000, 1, 100, 0},
        {"negative maximum", 1000, -1000, 1, 100, 0},
        {"highest level, type 0", kIntMax, 1, 0, 100, 10000},
        {"highest level, type 1", kIntMax, 1, 1, 100, 39999},
        {"highest percent", 500, 1000, 2, kIntMax, 65535},
        {"negative percent", 500, 1000, 2, -50, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kC.TransGlobalBrightness(c.value, c.maximum, adjust(c.type, c.percent)), c.want) << c.what;
    }
}

TEST(DataConverter, FrameMultiplexingHoldsComponentsInRange)
{
    const struct {
        uint8_t code;
        std::vector<int> want;  // of red -1, green 256, blue the highest int
    } cases[] = {{0, {0, 4080, 4080}}, {1, {0, 4092, 4092}}, {2, {0, 4095, 4095}}};
    for (const auto& c : cases) {
        EXPECT_EQ(rgbOf(kC.TransFrameMultiplexing(colour(-1, 256, kIntMax), c.code)), c.want) << int(c.code);
        EXPECT_EQ(rgbOf(kC.TransFrameMultiplexing(colour(kIntMin, kIntMin, kIntMin), c.code)),
                  (std::vector<int>{0, 0, 0}))
            << int(c.code);
    }
}

} // namespace
