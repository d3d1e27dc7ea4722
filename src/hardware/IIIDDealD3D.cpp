// Double 3D: two stereo pairs per layer. Left eye 1 is the layer's own input;
// right eye 1, left eye 2 and right eye 2 come from the group's double-3D
// input list.

#include <cassert>
#include <vector>

#include <spdlog/spdlog.h>

#include "hardware/IIIDDeal.h"
#include "hardware/IIIDDealSteps.h"

namespace {

// The first pair is packed in the layer's own input (F), the second pair in
// one input (S).
bool firstPairPacked(const tagSOGLayerInfoData& record, const tagSDouble3DInputFields& inputs)
{
    // All seven identity bytes must agree. When they do, the input that feeds the layer is also
    // the right-eye input, so one signal carries both eyes and mode1 tells how they are packed.
    return iiid::sameInput(record.video, inputs.rightEye1);
}

// The same test for the second pair, made between two inputs of the list entry because the layer's
// own record says nothing about left eye 2.
bool secondPairPacked(const tagSDouble3DInputFields& inputs)
{
    return iiid::sameInput(inputs.leftEye2, inputs.rightEye2);
}

// Mode 0 has the right eye beside the left, so the packed record doubles its width; mode 1 has it
// below and doubles the height. layOut builds no packed record for other values.
bool packingKnown(uint8_t mode)
{
    return mode == 0 || mode == 1;
}

// The records of one layer in the order Left1, Right1, Left2, Right2 (as far
// as present), and its shifts; `skipped` when the layer gets no record.
struct SLayerPictures {
    std::vector<tagSOGLayerInfoData> records;
    // Kept in 32 bits while layOut adds them up; the caller narrows them to u16 when it fills the
    // offset record.
    uint32_t xr1 = 0, yr1 = 0, xl2 = 0, yl2 = 0, xr2 = 0, yr2 = 0;
    bool skipped = false;
};

// A copy fed by `input` at (x, y), restore (rx, ry); restore width and
// height stay the record's.
tagSOGLayerInfoData placedCopy(const tagSOGLayerInfoData& r, const tagSOG3DEachRightEyeInput& input, uint32_t x,
                               uint32_t y, uint32_t rx, uint32_t ry)
{
    tagSOGLayerInfoData copy = iiid::fedBy(r, input);
    copy.info.x = x;
    copy.info.y = y;
    // Where a picture moves along an axis, its restore position gets the bare shift, while x and y
    // get the layer's position plus that shift.
    copy.restore.x = rx;
    copy.restore.y = ry;
    return copy;
}

// Places up to four pictures without overlap. Two questions pick the branch: is the first pair
// packed (f), and is the second (s)? With any packed pair the step is the layer's size w, h; with
// none it is the canvas size cw, ch. Shifts are relative to the layer's own position, and a packed
// right eye gets a shift but no record, as it lies inside the doubled left one.
SLayerPictures layOut(const tagSOGLayerInfoData& r, const tagSDouble3DInputFields& d, uint32_t cw, uint32_t ch)
{
    SLayerPictures p;
    const uint32_t x = r.info.x;
    const uint32_t y = r.info.y;
    const uint32_t w = r.info.width;
    const uint32_t h = r.info.height;
    const uint8_t m1 = d.mode1.mode;
    const uint8_t m2 = d.mode2.mode;
    const bool f = firstPairPacked(r, d);
    const bool s = secondPairPacked(d);

    if (f && !packingKnown(m1)) {
        p.skipped = true;  // an all-zero offset and no record
        return p;
    }
    if (f) {
        // A packed pair steps by the layer's own size.
        tagSOGLayerInfoData left1 = r;
        if (m1 == 0) {
            left1.info.width = 2 * w;
            p.xr1 = w;
        } else {
            left1.info.height = 2 * h;
            p.yr1 = h;
        }
        p.records.push_back(left1);
        // The second pair goes on the axis the first did not double. For w = 1920, h = 1080 and m1
        // = 0, xr1 is 1920 and yr1 is 0, so dx = 0 and dy = 1080: below. With m1 = 1 it is dx =
        // 1920, dy = 0: to the right. Neither subtraction can wrap, since xr1 is 0 or w and yr1 is
        // 0 or h.
        const uint32_t dx = w - p.xr1;
        const uint32_t dy = h - p.yr1;
        if (!s) {
            p.xl2 = dx;
            p.yl2 = dy;
            p.records.push_back(placedCopy(r, d.leftEye2, x + dx, y + dy, dx, dy));
            p.records.push_back(placedCopy(r, d.rightEye2, x + w, y + h, w, h));
            p.xr2 = w;
            p.yr2 = h;
        } else if (packingKnown(m2)) {
            p.xl2 = dx;
            p.yl2 = dy;
            tagSOGLayerInfoData left2 = placedCopy(r, d.leftEye2, x + dx, y + dy, dx, dy);
            if (m2 == 0) {
                // The right eye sits one layer width further inside this doubled record. With m1 =
                // 1 and w = 1920, dx is 1920, so xr2 = 3840 and yr2 = 0.
                left2.info.width = 2 * w;
                p.xr2 = dx + w;
                p.yr2 = dy;
            } else {
                left2.info.height = 2 * h;
                p.xr2 = dx;
                p.yr2 = dy + h;
            }
            p.records.push_back(left2);
        }
        // A packed second pair of unknown mode ends here with Left1 alone: its own right-eye shift
        // stands, and the l2 and r2 shifts stay 0.
        return p;
    }
    p.records.push_back(r);
    // First pair separate, second packed: the doubled Left2 takes a whole row or column, and
    // Right1 takes the free place next to Left1. Either way Right2 ends up at (w, h), inside
    // Left2.
    if (s) {
        if (m2 == 0) {
            p.records.push_back(placedCopy(r, d.rightEye1, x + w, y, w, r.restore.y));
            tagSOGLayerInfoData left2 = placedCopy(r, d.leftEye2, x, y + h, r.restore.x, h);
            left2.info.width = 2 * w;
            p.records.push_back(left2);
            p.xr1 = w;
            p.yl2 = h;
        } else if (m2 == 1) {
            p.records.push_back(placedCopy(r, d.rightEye1, x, y + h, r.restore.x, h));
            tagSOGLayerInfoData left2 = placedCopy(r, d.leftEye2, x + w, y, w, r.restore.y);
            left2.info.height = 2 * h;
            p.records.push_back(left2);
            p.yr1 = h;
            p.xl2 = w;
        } else {
            return p;  // only Left1, all shifts 0
        }
        p.xr2 = w;
        p.yr2 = h;
        return p;
    }
    // Four separate inputs: the pictures step by the canvas size.
    p.records.push_back(placedCopy(r, d.rightEye1, x + cw, y, cw, r.restore.y));
    // One canvas-sized quadrant per picture. On a 1920 x 1080 canvas a layer at (100, 50) gets
    // Right1 at (2020, 50), Left2 at (100, 1130) and Right2 at (2020, 1130).
    p.records.push_back(placedCopy(r, d.leftEye2, x, y + ch, r.restore.x, ch));
    p.records.push_back(placedCopy(r, d.rightEye2, x + cw, y + ch, cw, ch));
    p.xr1 = cw;
    p.yl2 = ch;
    p.xr2 = cw;
    p.yr2 = ch;
    return p;
}

}  // namespace

void C3DDeal::CalBackgroundAnd3DModeLayerD3D(COutputGroup* group)
{
    assert(group != nullptr);
    tagSOG3DInfo info;
    iiid::SLayerCount count;
    if (!iiid::startBackground(*group, "CalBackgroundAnd3DModeLayerD3D", info, count)) {
        return;
    }
    const std::vector<tagSOGEachDouble3DInputInfo>& entries = info.doubleInputs;
    // The list must have as many entries as there are layers in use. On a mismatch the method
    // returns before it stores a mode layer or background.
    if (entries.size() != count.active) {
        spdlog::info("CalBackgroundAnd3DModeLayerD3D rightEye cnt != layerCnt");
        return;
    }
    const tagSOGCanvasSize canvas = group->GetOGCanvas().size;
    const uint32_t w = canvas.canvasWidth;
    const uint32_t h = canvas.canvasHeight;
    auto matches = [&entries](const tagSOGLayerInfoData& record, uint8_t i) {
        // An index past the list counts as no match, which keeps the access below in range.
        if (i >= entries.size()) {
            return false;
        }
        const tagSDouble3DInputFields d = G_Double3DFieldsOf(entries[i]);
        return firstPairPacked(record, d) || secondPairPacked(d);
    };
    tagSOGLayerInfoData first;
    group->GetOGLayerInfo(0, first);

    // Without a packed pair the four pictures need a 2 x 2 block of canvases: 1920 x 1080 gives a
    // 3840 x 2160 background. One packed pair is enough to bring it back to canvas size.
    uint8_t modeLayer = 1;
    uint32_t bw = 2 * w;
    uint32_t bh = 2 * h;
    if (count.active == 1 && matches(first, 0)) {
        bw = w;
        bh = h;
    } else {
        tagSOGLayerInfoData record;
        for (uint8_t i = 0; i < count.all; ++i) {
            if (iiid::readActiveLayer(*group, i, record) && matches(record, i)) {
                modeLayer = 2;
                bw = w;
                bh = h;
                break;
            }
        }
    }
    spdlog::info("CalBackgroundAnd3DModeLayerD3D b3DMode = {}", +modeLayer);
    spdlog::info("CalBackgroundAnd3DModeLayerD3D backgroundHeight = {},backgroundWidth = {}", bh, bw);
    // Must be stored before the layer step runs, because that step does nothing while the mode
    // layer is 0.
    group->SetOG3DModeLayer(modeLayer);
    iiid::storeBackground(*group, bw, bh);
}

void C3DDeal::CalLayerInfoWithRightEyeAndRightEyeOffsetD3D(COutputGroup* group)
{
    static constexpr std::string_view kStep = "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D";
    // Mode layers 1 and 2 lead to the same arithmetic.
    if (group->GetOG3DModeLayer() == 0) {
        return;
    }
    const std::vector<tagSOGEachDouble3DInputInfo> entries = group->GetOG3DInfo().doubleInputs;
    const tagSOGCanvasSize canvas = group->GetOGCanvas().size;
    const uint8_t layerCount = iiid::countLayers(*group).all;
    std::vector<tagSOG3DRightEyeOffset> offsets;
    std::vector<tagSOGLayerInfoData> layers;
    tagSOGLayerInfoData r;
    // The count is a u8 of at most 255, so the u8 index can reach it and the loop ends.
    for (uint8_t i = 0; i < layerCount; ++i) {
        // A layer without a double-3D entry takes no part.
        if (i >= entries.size() || !iiid::readActiveLayer(*group, i, r)) {
            continue;
        }
        iiid::logLayerSource(kStep, r);
        const SLayerPictures p = layOut(r, G_Double3DFieldsOf(entries[i]), canvas.canvasWidth, canvas.canvasHeight);
        layers.insert(layers.end(), p.records.begin(), p.records.end());
        tagS3DEyeShift shift;
        shift.xr1 = iiid::low16(p.xr1);
        shift.yr1 = iiid::low16(p.yr1);
        shift.xl2 = iiid::low16(p.xl2);
        shift.yl2 = iiid::low16(p.yl2);
        shift.xr2 = iiid::low16(p.xr2);
        shift.yr2 = iiid::low16(p.yr2);
        // A layer that takes part adds one offset but zero to four records, so the offset list and
        // the layer list do not share indices. A skipped layer still adds its all-zero offset.
        offsets.push_back(G_RightEyeOffsetOf(shift));
        if (p.skipped) {
            continue;
        }
        // The braces pass plain copies: spdlog takes its arguments by reference, and fields of a
        // byte-packed struct may be misaligned for that.
        spdlog::info("CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx={}, xr1={} yr1={}", +i, uint16_t{shift.xr1},
                     uint16_t{shift.yr1});
        spdlog::info("CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx={}, xl2={} yl2={}", +i, uint16_t{shift.xl2},
                     uint16_t{shift.yl2});
        spdlog::info("CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx={}, xr2={} yr2={}", +i, uint16_t{shift.xr2},
                     uint16_t{shift.yr2});
    }
    iiid::storeOffsetsAndLayers(*group, kStep, offsets, layers);
}

// Runs after the layer step, because the clips are made from the 3D layer records stored there.
void C3DDeal::CalVibVideoClipWithRightEyeD3D(COutputGroup* group)
{
    iiid::storeClips(*group, "CalVibVideoClipWithRightEyeD3D");
}
