#pragma once

#include "device/CDynaGamut.h"

// The colour-space record of a request's selects and chromaticities, each
// coordinate divided by chromaScale; colour temperature and InfoFrame flag
// keep their defaults for the caller to set.
inline SInputColorSpace colorSpaceRecord(int globalSelect, int redSelect, int redX, int redY, int greenSelect,
                                         int greenX, int greenY, int blueSelect, int blueX, int blueY,
                                         int whiteSelect, int whiteX, int whiteY, double chromaScale)
{
    SInputColorSpace space;
    space.enQuickSet = globalSelect;
    space.enRedColorSpace = redSelect;
    space.enGreenColorSpace = greenSelect;
    space.enBlueColorSpace = blueSelect;
    space.redTargetX = redX / chromaScale;
    space.redTargetY = redY / chromaScale;
    space.greenTargetX = greenX / chromaScale;
    space.greenTargetY = greenY / chromaScale;
    space.blueTargetX = blueX / chromaScale;
    space.blueTargetY = blueY / chromaScale;
    space.enWhitePointType = whiteSelect;
    space.whiteTargetX = whiteX / chromaScale;
    space.whiteTargetY = whiteY / chromaScale;
    return space;
}
