#pragma once
// Floating-point values into integer fields.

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

// value truncated toward zero into a signed field: NaN gives 0, values at or
// past either end of the field's range (the infinities among them) give
// that end.
template <typename T>
constexpr T SaturatedSigned(double value)
{
    static_assert(std::is_signed_v<T> && std::is_integral_v<T>, "a signed field");
    if (value != value) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}
