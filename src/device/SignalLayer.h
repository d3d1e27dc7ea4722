#pragma once

#include <cstdint>

#include "core/ValueTypes.h"

typedef int32_t EAspectRatio;
typedef int32_t ESignalLayoutType;

// One layer of the canvas: the picture of one input signal placed on a
// rectangle of the canvas.
struct SSignalLayer {
    SUUID id;
    SSignalMask mask;
    int32_t zValue = 0;
    SDRect rect{0, 0, 1920, 1080};
    EAspectRatio eAspectRatio = 0;
    bool bLock = false;

    // Masks compare as the same signal (same-board index not compared).
    bool operator==(const SSignalLayer& o) const
    {
        return id == o.id && mask.IsSameSignal(o.mask) && zValue == o.zValue && rect == o.rect &&
               eAspectRatio == o.eAspectRatio && bLock == o.bLock;
    }
    bool operator!=(const SSignalLayer& o) const { return !(*this == o); }
};

// Which part of the input picture a layer shows (crop, input pixels) and
// where on the canvas (show, canvas pixels).
struct SCropLayerInfo {
    SDRect cropRect;
    SDRect showRect;
};
