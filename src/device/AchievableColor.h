#pragma once

#include <cmath>

#include "core/ValueTypes.h"

// Stores the gamut's luminance, x and y of red, green, blue and white as the
// achievable colour of the colour space; false, with nothing changed, when
// all twelve already agree within 1e-6.
inline bool StoreAchievableColor(SCabinetColorSpace& cs, const SDColorGamutInfo& gamut)
{
    double* const stored[12] = {&cs.red_luminance,   &cs.red_x,   &cs.red_y,  &cs.green_luminance,
                                &cs.green_x,         &cs.green_y, &cs.blue_luminance, &cs.blue_x,
                                &cs.blue_y,          &cs.white_luminance, &cs.white_x, &cs.white_y};
    const float given[12] = {gamut.rb, gamut.rx, gamut.ry, gamut.gb, gamut.gx, gamut.gy,
                             gamut.bb, gamut.bx, gamut.by, gamut.wb, gamut.wx, gamut.wy};
    bool same = true;
    for (int i = 0; i < 12 && same; ++i)
        same = std::fabs(*stored[i] - static_cast<double>(given[i])) <= 1e-6;
    if (same)
        return false;
    for (int i = 0; i < 12; ++i)
        *stored[i] = static_cast<double>(given[i]);
    return true;
}
