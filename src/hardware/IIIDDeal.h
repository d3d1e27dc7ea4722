#pragma once

#include <cstdint>

#include "hardware/HardwareRecords.h"

class COutputGroup;

#pragma pack(push, 1)
// The six u16 shifts a right-eye offset record holds: from a 3D layer to its
// right-eye picture (r1) and, in double 3D, to its second left-eye (l2) and
// second right-eye (r2) pictures.
struct tagS3DEyeShift {
    uint16_t xr1 = 0;
    uint16_t yr1 = 0;
    uint16_t xl2 = 0;
    uint16_t yl2 = 0;
    uint16_t xr2 = 0;
    uint16_t yr2 = 0;
};

// One entry of a group's double-3D input list, field by field.
struct tagSDouble3DInputFields {
    tagSOG3DMode mode1;  // packing of the first pair
    tagSOG3DEachRightEyeInput rightEye1;
    tagSOG3DMode mode2;  // packing of the second pair
    tagSOG3DEachRightEyeInput leftEye2;
    tagSOG3DEachRightEyeInput rightEye2;
};
#pragma pack(pop)
static_assert(sizeof(tagS3DEyeShift) == sizeof(tagSOG3DRightEyeOffset), "eye shift is a right-eye offset");
static_assert(sizeof(tagSDouble3DInputFields) == sizeof(tagSOGEachDouble3DInputInfo),
              "double-3D fields are one double-3D entry");

tagS3DEyeShift G_EyeShiftOf(const tagSOG3DRightEyeOffset& offset);
tagSOG3DRightEyeOffset G_RightEyeOffsetOf(const tagS3DEyeShift& shift);
tagSDouble3DInputFields G_Double3DFieldsOf(const tagSOGEachDouble3DInputInfo& entry);
tagSOGEachDouble3DInputInfo G_Double3DEntryOf(const tagSDouble3DInputFields& fields);

// Computes each output group's 3D working data (mode layer, background,
// right-eye offsets, 3D layer list and its clips) from the group's 3D
// request, canvas and layers, and stores it in the group. Keeps nothing
// between calls; reports only through the log.
class C3DDeal {
public:
    // Every output group of the hardware model, one after another.
    void Cal3DInfoTemp();

    // Single 3D, in calling order.
    void CalBackgroundAnd3DModeLayer(COutputGroup* group);
    void CalLayerInfoWithRightEyeAndRightEyeOffset(COutputGroup* group);
    void CalVibVideoClipWithRightEye(COutputGroup* group);
    // Both kinds, last: grows the background over the 3D layers.
    void ReCal3DBackground(COutputGroup* group);

    // Double 3D, in calling order (then ReCal3DBackground).
    void CalBackgroundAnd3DModeLayerD3D(COutputGroup* group);
    void CalLayerInfoWithRightEyeAndRightEyeOffsetD3D(COutputGroup* group);
    void CalVibVideoClipWithRightEyeD3D(COutputGroup* group);
};
