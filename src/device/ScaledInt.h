#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// value x scale truncated toward zero and held inside the 32-bit range;
// not a number gives 0. Used for the scaled numbers of difference records.
inline int32_t ScaledInt(double value, double scale)
{
    const double v = std::trunc(value * scale);
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
