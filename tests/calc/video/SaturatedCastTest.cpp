// Floating-point values into integer fields: in range truncated, out of
// range saturated, NaN as 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/SaturatedCast.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each row holds one double and the result expected in each unsigned field. Negative values give
// 0, as do fractions below 1, because the conversion truncates toward zero.
TEST(SaturatedUnsigned, EveryFieldWidth)
{
    const struct {
        double value;
        uint8_t u8;
        uint16_t u16;
        // A 16-bit field with an explicit maximum of 4095, for values that fill 12 of its bits:
        // 65535.5 gives 65535 in the plain field and 4095 here.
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
    // The rows around 2^64 matter most for the 64-bit field. 18446744073709549568 is 2^64 - 2048,
    // the largest double below 2^64, and converts exactly; the next double is 2^64 itself and must
    // saturate, since converting it directly is undefined.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturatedUnsigned<uint8_t>(c.value), c.u8);
        EXPECT_EQ(SaturatedUnsigned<uint16_t>(c.value), c.u16);
        EXPECT_EQ(SaturatedUnsigned<uint16_t>(c.value, 4095), c.of4095);
        EXPECT_EQ(SaturatedUnsigned<uint32_t>(c.value), c.u32);
        EXPECT_EQ(SaturatedUnsigned<uint64_t>(c.value), c.u64);
    }
    // Floats just below 2^32 are 256 apart, so the neighbour is 4294967296 - 256 = 4294967040.
    // UINT32_MAX has no float of its own and would round up to 2^32, which is why a limit compared
    // as float needs care.
    EXPECT_EQ(SaturatedUnsigned<uint32_t>(std::nextafter(4294967296.0f, 0.0f)), 4294967040u)
        << "the largest float below 2^32";
}

// Saturation depends on the truncated value: -128.9 becomes -128 and fits 8 bits, while -129.0 is
// clamped to it.
TEST(SaturatedSigned, EveryFieldWidth)
{
    // The minimum cannot be written as a plain literal, because 9223372036854775808 does not fit
    // int64_t before the minus sign is applied.
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    const struct {
        double value;
        int8_t i8;
        int16_t i16;
        int32_t i32;
        int64_t i64;
    } cases[] = {
        {kNan, 0, 0, 0, 0},
        {-kNan, 0, 0, 0, 0},
        {kInf, 127, 32767, INT32_MAX, kMax64},
        {-kInf, -128, -32768, INT32_MIN, kMin64},
        {-0.0, 0, 0, 0, 0},
        {0.9, 0, 0, 0, 0},
        {-0.9, 0, 0, 0, 0},
        {-1.5, -1, -1, -1, -1},
        {127.9, 127, 127, 127, 127},
        {-128.9, -128, -128, -128, -128},
        {-129.0, -128, -129, -129, -129},
        {40000.0, 127, 32767, 40000, 40000},
        {-40000.0, -128, -32768, -40000, -40000},
        {2147483646.9, 127, 32767, 2147483646, 2147483646},
        {2147483647.0, 127, 32767, INT32_MAX, 2147483647},
        {-2147483648.9, -128, -32768, INT32_MIN, -2147483648},
        {-2147483649.0, -128, -32768, INT32_MIN, -2147483649},
        {5e9, 127, 32767, INT32_MAX, 5000000000},
        {9223372036854774784.0, 127, 32767, INT32_MAX, 9223372036854774784},
        {9223372036854775808.0, 127, 32767, INT32_MAX, kMax64},
        {-9223372036854775808.0, -128, -32768, INT32_MIN, kMin64},
        {1e300, 127, 32767, INT32_MAX, kMax64},
        {-1e300, -128, -32768, INT32_MIN, kMin64},
    };
    // 2^63 - 1024 is the largest double below 2^63 and passes unchanged, while 2^63 saturates.
    // -2^63 is exact in both types, so the lower limit is reached without clamping.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturatedSigned<int8_t>(c.value), c.i8);
        EXPECT_EQ(SaturatedSigned<int16_t>(c.value), c.i16);
        EXPECT_EQ(SaturatedSigned<int32_t>(c.value), c.i32);
        EXPECT_EQ(SaturatedSigned<int64_t>(c.value), c.i64);
    }
}

}  // namespace
