/*
 * Compares two colour space settings field by field, exactly for the integers and the flag, and
 * with a tolerance for the coordinates and the colour temperature.
 */
#include "calc/InputColorSpace.h"

#include <cmath>

namespace {
// The tolerance is absolute: 0.3127 and 0.3128 differ, while values apart only by rounding in the
// last digits still match.
bool differs(double a, double b)
{
    return std::fabs(a - b) > 1e-6;
}
}  // namespace

bool SInputColorSpace::operator!=(const SInputColorSpace& o) const
{
    return enQuickSet != o.enQuickSet || enRedColorSpace != o.enRedColorSpace ||
           enGreenColorSpace != o.enGreenColorSpace || enBlueColorSpace != o.enBlueColorSpace ||
           enWhitePointType != o.enWhitePointType || bHDMInfoframe != o.bHDMInfoframe ||
           differs(redTargetX, o.redTargetX) || differs(redTargetY, o.redTargetY) ||
           differs(greenTargetX, o.greenTargetX) || differs(greenTargetY, o.greenTargetY) ||
           differs(blueTargetX, o.blueTargetX) || differs(blueTargetY, o.blueTargetY) ||
           differs(whiteTargetX, o.whiteTargetX) || differs(whiteTargetY, o.whiteTargetY) ||
           differs(colorTemperature, o.colorTemperature);
}
