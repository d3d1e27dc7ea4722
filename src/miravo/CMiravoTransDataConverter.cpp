/*
 * Turns application-side codes and units into hardware values, mostly through small tables, range
 * tests and fixed-point scaling. Table conversions go through lookup, which replaces an index
 * outside the table with the caller's default. Scaled floating-point values go through the
 * saturating casts, so an oversized input ends at the limit of its field instead of wrapping. The
 * methods share no state and need no call order, but the tables for test modes and test patterns
 * mirror each other and have to be edited together.
 */
#include "miravo/CMiravoTransDataConverter.h"

#include <algorithm>
#include <limits>
#include <map>

#include "calc/SaturatedCast.h"
#include "device/CColorMagic.h"
#include "device/CGlobalColor.h"
#include "device/CNetwork.h"
#include "hardware/HardwareConversions.h"

namespace {
// Table lookup with a default for an index out of range (negative included).
template <typename T, size_t N>
T lookup(const T (&table)[N], int32_t index, T fallback)
{
    // The cast turns a negative index into a very large one, -1 into 4294967295, so the single
    // comparison below rejects both ends.
    const auto i = static_cast<uint32_t>(index);
    return i < N ? table[i] : fallback;
}
} // namespace

// The board type selects a family and the signal type an entry within it. 17 is the result for
// every unknown board and for signal types outside 0 to 3.
uint8_t CMiravoTransDataConverter::TransSignalType(uint8_t boardType, int32_t signalType) const
{
    // As an unsigned value, a negative signal type also exceeds 3. This test is what keeps the
    // four-entry tables below within bounds.
    const auto type = static_cast<uint32_t>(signalType);
    if (type > 3) {
        return 17;
    }
    switch (boardType) {
    case 17:
    case 27:
    case 46: {
        static const uint8_t kTypes[4] = {32, 32, 17, 17};
        return kTypes[type];
    }
    case 19:
    case 28:
        return type == 0 ? 34 : 17;
    case 21:
    case 23:
    case 47:
        return type <= 2 ? 33 : 17;
    case 22:
        return type == 0 ? 18 : 17;
    case 45:
        return 36;
    case 96: {
        static const uint8_t kTypes[4] = {34, 35, 33, 17};
        return kTypes[type];
    }
    default:
        return 17;
    }
}

std::string CMiravoTransDataConverter::TransSignalTypeToString(const tagEVideoPortType& type) const
{
    // The leading :: selects the free function. Without it the member would find its own name and
    // call itself without end.
    return ::TransSignalTypeToString(type);
}

int CMiravoTransDataConverter::TransTestMode(int32_t pattern) const
{
    // The position is the pattern: pattern 3 gives mode 22, and TransTestPatternType(22) gives 3
    // again. Patterns 18 and 19 share mode 0 with out-of-range input, so they come back as pattern
    // 0.
    static const int kModes[22] = {1, 2, 3, 22, 23, 24, 14, 4, 29, 30, 27, 28, 20, 35, 13, 34, 25, 21, 0, 0, 15, 26};
    return lookup(kModes, pattern, 0);
}

int CMiravoTransDataConverter::TransTestPatternType(int32_t mode) const
{
    // FPGA test modes 0..35.
    static const int kPatterns[36] = {0, 0, 1,  2,  7,  0,  0,  0,  0,  0, 0, 0, 0, 14, 6, 20, 0, 0,
                                      0, 0, 12, 17, 3,  4,  5,  16, 21, 10, 11, 8, 9, 0, 0, 0,  15, 13};
    return lookup(kPatterns, mode, 0);
}

int CMiravoTransDataConverter::TransRcvTestMode(int32_t pattern) const
{
    // Receiver patterns 2..22.
    static const int kModes[21] = {0, 1, 2, 3, 4, 10, 11, 5, 6, 7, 8, 19, 20, 12, 13, 14, 15, 16, 17, 18, 9};
    // The table starts at pattern 2, so 2 reads entry 0 and 22 reads entry 20. Testing for small
    // patterns first also keeps the subtraction from overflowing on a very negative value.
    return pattern < 2 ? -1 : lookup(kModes, pattern - 2, -1);
}

int CMiravoTransDataConverter::TransQuanRange(int32_t range) const { return range == 1 ? 1 : 0; }

uint16_t CMiravoTransDataConverter::TransEDIDFrameRates(float rate) const
{
    // Hundredths of a hertz in 16 bits: 60.0 becomes 6000, and rates too high for the field stay
    // at 65535.
    return SaturatedUnsigned<uint16_t>(rate * 100.0f);
}

int CMiravoTransDataConverter::TransEDIDBitWidth(int32_t depth) const
{
    return depth == 2 ? 1 : depth == 3 ? 2 : 0;
}

SSignalColorAdjustWords CMiravoTransDataConverter::TransSignalColorAdjust(int black, int contrast, int hue,
                                                                          int saturation) const
{
    SSignalColorAdjustWords out;
    out.word[0] = static_cast<uint32_t>(hue) << 10;
    // The mask keeps the low 16 bits in two's complement: a saturation of -50 becomes -5000,
    // stored as 0xEC78.
    out.word[1] = static_cast<uint32_t>(saturation * 100) & 0xFFFFU;
    // Black 1 and contrast -1 give 0x0064FF9C. Without the mask, the sign bits of a negative
    // contrast would overwrite the black level in the upper half.
    out.word[2] = (static_cast<uint32_t>(black * 100) << 16) | (static_cast<uint32_t>(contrast * 100) & 0xFFFFU);
    return out;
}

SConvertedTriple CMiravoTransDataConverter::TransColorHSV(const SColorMagicHSV& hsv) const
{
    return {{SaturatedSigned<int>(hsv.hue * 10.0), SaturatedSigned<int>(hsv.saturation * 10.0),
             SaturatedSigned<int>(hsv.value * 10.0)}};
}

SConvertedTriple CMiravoTransDataConverter::TransColorRGB(const SColorMagicRGB& rgb) const
{
    return {{SaturatedSigned<int>(rgb.red * 10.0), SaturatedSigned<int>(rgb.green * 10.0),
             SaturatedSigned<int>(rgb.blue * 10.0)}};
}

uint16_t CMiravoTransDataConverter::TransGlobalBrightness(int value, int maximum,
                                                          const SBrightAdjustType& adjust) const
{
    // A maximum of 0 or 65535 is replaced by 4000, which also rules out a division by zero.
    const float divisor = (maximum == 0 || maximum == 65535) ? 4000.0f : static_cast<float>(maximum);
    // A value of 1000 against a maximum of 4000 gives 2500, a quarter of full brightness.
    const uint32_t ratio = SaturatedUnsigned<uint32_t>(static_cast<float>(value) / divisor * 10000.0f);
    if (adjust.eType == 0) {
        return static_cast<uint16_t>(std::min<uint32_t>(ratio, 10000));
    }
    if (adjust.eType == 2) {
        // The ratio is capped at 10000 before the percentage applies. A ratio of 2500 at 50
        // percent gives 1250, while percentages above 100 can still lift the result past 10000.
        const float share = static_cast<float>(adjust.iOverridePercent) / 100.0f *
                            static_cast<float>(std::min<uint32_t>(ratio, 10000));
        return SaturatedUnsigned<uint16_t>(share);
    }
    // Types other than 0 and 2 may go beyond full brightness, up to 39999, which still fits 16
    // bits.
    return static_cast<uint16_t>(std::min<uint32_t>(ratio, 39999));
}

int CMiravoTransDataConverter::TransVideoNetworkBitDepth(int32_t depth) const
{
    return (depth == 1 || depth == 2) ? depth : 0;
}

int CMiravoTransDataConverter::TransGenlockSource(int32_t source) const
{
    static const int kSources[3] = {2, 1, 0};
    return lookup(kSources, source, 0);
}

int64_t CMiravoTransDataConverter::TransFrameRate(double rate) const { return SaturatedSigned<int64_t>(rate * 100.0); }

int CMiravoTransDataConverter::TransHDRFormat(int32_t format) const
{
    return format == 2 ? 2 : format == 3 ? 5 : 0;
}

uint8_t CMiravoTransDataConverter::TransFramerateMulti(uint8_t multiple) const
{
    // The hardware value is the multiple less one: 1 gives 0 and 2 gives 1. Zero is caught first
    // because the subtraction would wrap it to 255.
    return multiple == 0 ? 0 : static_cast<uint8_t>(multiple - 1);
}

uint8_t CMiravoTransDataConverter::TransFrameMultiWay(int32_t mode) const { return mode == 2 ? 1 : 0; }

uint8_t CMiravoTransDataConverter::TransFreqMultContent(int32_t frameType) const
{
    static const std::map<int32_t, uint8_t> kContents{{0, 0}, {1, 1}, {2, 2}};
    const auto it = kContents.find(frameType);
    return it != kContents.end() ? it->second : 0;
}

uint64_t CMiravoTransDataConverter::TransFrameMultiplexing(SFrameMultiplexingItem entry, uint8_t bitDepthCode) const
{
    // Components outside 0 to 255 are held at the nearer end.
    const int colours[3] = {std::clamp(entry.color.red, 0, 255), std::clamp(entry.color.green, 0, 255),
                            std::clamp(entry.color.blue, 0, 255)};
    uint64_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const double c = colours[i];
        uint16_t v = 0;
        // Each code scales 0 to 255 towards 12 bits in its own steps. Component 128 gives 2048 for
        // code 0, 2052 for code 1 (513 times 4) and 2055 for code 2; full scale is 4080, 4092 and
        // 4095.
        switch (bitDepthCode) {
        case 0:
            v = static_cast<uint16_t>(colours[i] * 16);
            break;
        case 1:
            v = static_cast<uint16_t>(static_cast<int>(c / 255.0 * 1023.0) * 4);
            break;
        case 2:
            v = static_cast<uint16_t>(static_cast<int>(c / 255.0 * 4095.0));
            break;
        default:
            break;
        }
        // The value is widened before the shift because blue moves up by 32 bits, more than a
        // 32-bit integer allows.
        out |= static_cast<uint64_t>(v) << (16 * i);
    }
    return out;
}

uint8_t CMiravoTransDataConverter::TransColorCurvesType(int32_t type) const
{
    static const uint8_t kChannels[4] = {3, 0, 1, 2};
    return lookup(kChannels, type, uint8_t{0});
}

uint8_t CMiravoTransDataConverter::TransSignalColorSpace(int32_t colorSpace) const
{
    static const uint8_t kSpaces[5] = {7, 8, 6, 10, 15};
    return lookup(kSpaces, colorSpace, uint8_t{0});
}

uint32_t CMiravoTransDataConverter::Trans3DLUTStrength(double strength) const
{
    return static_cast<uint32_t>(SaturatedSigned<int32_t>(strength * 10.0));
}

int CMiravoTransDataConverter::TransOutputColorSpace(int32_t colorSpace) const
{
    return (colorSpace == 1 || colorSpace == 2) ? colorSpace : 0;
}

uint32_t CMiravoTransDataConverter::TransSreenShowInfo(int type) const
{
    // Red, green, blue, cyan, magenta, yellow; white for any other type.
    static const uint32_t kColours[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    // Types count from 1, the table from 0: type 1 reads the first entry, red.
    return type >= 1 && type <= 6 ? kColours[type - 1] : 0xFFFFFFU;
}

int CMiravoTransDataConverter::Trans3DType(int32_t mode) const { return (mode == 1 || mode == 2) ? mode : 0; }

int CMiravoTransDataConverter::Trans3DSourceFormat(int32_t format) const { return format == 1 ? 1 : 0; }

uint32_t CMiravoTransDataConverter::TransShutterPosition(const int32_t& position) const
{
    return ::TransShutterPosition(position);
}

int32_t CMiravoTransDataConverter::Trans3DDelay(int32_t ms, int32_t us, int32_t ns) const
{
    // Widening comes first, since 2148 ms in nanoseconds already exceeds a signed 32-bit integer.
    // 1 ms, 2 us and 3 ns make 1002003 ns, which is 125250 after the division by 8.
    const int64_t nanoseconds = (static_cast<int64_t>(ms) * 1000 + us) * 1000 + ns;
    const int64_t eighths = nanoseconds / 8;
    return static_cast<int32_t>(std::clamp<int64_t>(eighths, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool CMiravoTransDataConverter::TransThermalRemoval(const int32_t& source) const
{
    return ::TransThermalRemoval(source);
}

int CMiravoTransDataConverter::tanslateVirtualMode(int32_t mode) const
{
    return (mode >= 1 && mode <= 3) ? mode : 0;
}

int CMiravoTransDataConverter::tanslateVirtualRouting(int32_t routing) const { return routing == 1 ? 0 : 1; }

int CMiravoTransDataConverter::TransFirmwareType(int32_t type) const
{
    // Types 1 to 6 map by position, so 2 gives 5. Types 4 and 5 both give 2, the same code as any
    // type outside the range.
    static const int kTypes[6] = {1, 5, 3, 2, 2, 4};
    return type >= 1 && type <= 6 ? kTypes[type - 1] : 2;
}
