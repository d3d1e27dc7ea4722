#pragma once

#include <cstdint>

#include "calc/SaturatedCast.h"

// value x scale truncated toward zero and held inside the 32-bit range;
// not a number gives 0. Used for the scaled numbers of difference records.
inline int32_t ScaledInt(double value, double scale)
{
    return SaturatedSigned<int32_t>(value * scale);
}
