// Floating-point values into unsigned fields: in range truncated, out of
// range saturated, NaN as 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/SaturatedCast.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SaturatedUnsigned, EveryFieldWidth)
{
    const struct {
        double value;
        uint8_t u8;
        uint16_t u16;
        uint16_t of4095;
        uint32_t u32;
        uint64_t u64;
    } cases[] = {
        {kNan, 0, 0, 0, 0, 0},
        {-kNan, 0, 0, 0, 0, 0},
        {kInf, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, UINT64_MAX},
        {-kInf, 0, 0, 0, 0, 0},
        {-0.0, 0, 0, 0, 0, 0},
        {-0.9, 0, 0, 0, 0, 0},
        {-1e300, 0, 0, 0, 0, 0},
        {0.9, 0, 0, 0, 0, 0},
        {1.0, 1, 1, 1, 1, 1},
        {254.99, 254, 254, 254, 254, 254},
        {255.0, 0xFF, 255, 255, 255, 255},
        {4094.9, 0xFF, 4094, 4094, 4094, 4094},
        {4095.5, 0xFF, 4095, 4095, 4095, 4095},
        {65535.5, 0xFF, 0xFFFF, 4095, 65535, 65535},
        {4294967295.0, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, 4294967295ull},
        {4294967296.0, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, 4294967296ull},
        {5e9, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, 5000000000ull},
        {18446744073709549568.0, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, 18446744073709549568ull},
        {18446744073709551616.0, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, UINT64_MAX},
        {1e300, 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, UINT64_MAX},
        {static_cast<double>(std::numeric_limits<float>::max()), 0xFF, 0xFFFF, 4095, 0xFFFFFFFFu, UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturatedUnsigned<uint8_t>(c.value), c.u8);
        EXPECT_EQ(SaturatedUnsigned<uint16_t>(c.value), c.u16);
        EXPECT_EQ(SaturatedUnsigned<uint16_t>(c.value, 4095), c.of4095);
        EXPECT_EQ(SaturatedUnsigned<uint32_t>(c.value), c.u32);
        EXPECT_EQ(SaturatedUnsigned<uint64_t>(c.value), c.u64);
    }
    EXPECT_EQ(SaturatedUnsigned<uint32_t>(std::nextafter(4294967296.0f, 0.0f)), 4294967040u)
        << "the largest float below 2^32";
}

}  // namespace
