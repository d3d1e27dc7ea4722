#pragma once

// What the single- and double-3D steps of C3DDeal share.

#include <cstdint>
#include <string_view>
#include <vector>

#include "hardware/COutputGroup.h"

namespace iiid {

// Bit of a layer's flag byte that marks a layer in use.
constexpr uint8_t kLayerInUse = 0x08;

struct SLayerCount {
    uint8_t all = 0;     // size of the layer list, as u8
    uint8_t active = 0;  // readable layers in use among them
};
SLayerCount countLayers(const COutputGroup& group);

// The start of both background steps: the group's 3D request and layer
// counts. False when its 3D type is 0 (silently) or no layer is in use
// (logged as "<step> layerCnt = 0").
bool startBackground(const COutputGroup& group, std::string_view step, tagSOG3DInfo& info, SLayerCount& count);

// Record i when it can be read and its layer is in use.
bool readActiveLayer(const COutputGroup& group, uint8_t i, tagSOGLayerInfoData& out);

// Equal when all seven identity bytes (slot to clip id) are equal.
bool sameInput(const tagSOGLayerVideo& video, const tagSOG3DEachRightEyeInput& input);
bool sameInput(const tagSOG3DEachRightEyeInput& a, const tagSOG3DEachRightEyeInput& b);

// The record with its input identity replaced by the input's.
tagSOGLayerInfoData fedBy(const tagSOGLayerInfoData& record, const tagSOG3DEachRightEyeInput& input);

// Offsets and the background are u16 fields: larger values keep their low 16 bits.
uint16_t low16(uint32_t value);

void storeBackground(COutputGroup& group, uint32_t width, uint32_t height);

// The debug line naming a layer's source, with the step's name first.
void logLayerSource(std::string_view step, const tagSOGLayerInfoData& record);

// Logs both list sizes, then stores the offsets and the 3D layer list.
void storeOffsetsAndLayers(COutputGroup& group, std::string_view step,
                           const std::vector<tagSOG3DRightEyeOffset>& offsets,
                           const std::vector<tagSOGLayerInfoData>& layers);

// One clip per 3D layer record from its input's video source; stores nothing
// when a board, port, source or clip is missing.
void storeClips(COutputGroup& group, std::string_view step);

}  // namespace iiid
