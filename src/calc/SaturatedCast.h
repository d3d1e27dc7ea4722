#pragma once
// Floating-point values into unsigned fields.

#include <limits>
#include <type_traits>

// value truncated toward zero into an unsigned field of 0 to max: NaN and
// values below 0 give 0, values at or past max (infinity among them) give
// max. A float is widened to double without loss first.
template <typename T>
constexpr T SaturatedUnsigned(double value, T max = std::numeric_limits<T>::max())
{
    static_assert(std::is_unsigned_v<T>, "an unsigned field");
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= static_cast<double>(max)) {
        return max;
    }
    return static_cast<T>(value);
}
