// The 3D working data of the output groups: the entry, the single-3D steps,
// the clip step and the background recalculation.

#include "hardware/IIIDDeal.h"

#include <bit>
#include <cassert>
#include <memory>

#include <spdlog/spdlog.h>

#include "hardware/IIIDDealSteps.h"
#include "hardware/CDeviceSimulator.h"

namespace {
// The same bytes seen as another record of the same size.
template <typename To, typename From>
To sameBytes(const From& from)
{
    // bit_cast copies the bytes into a new object, so no pointer aliasing is involved. It compiles
    // only for trivially copyable types of equal size, so a record that changes size on one side
    // fails the build here.
    return std::bit_cast<To>(from);
}
}  // namespace

// The group keeps an offset as 12 opaque bytes; this gives them named fields such as xr1 and yr1.
// G_RightEyeOffsetOf is the exact inverse.
tagS3DEyeShift G_EyeShiftOf(const tagSOG3DRightEyeOffset& offset)
{
    return sameBytes<tagS3DEyeShift>(offset);
}

tagSOG3DRightEyeOffset G_RightEyeOffsetOf(const tagS3DEyeShift& shift)
{
    return sameBytes<tagSOG3DRightEyeOffset>(shift);
}

tagSDouble3DInputFields G_Double3DFieldsOf(const tagSOGEachDouble3DInputInfo& entry)
{
    return sameBytes<tagSDouble3DInputFields>(entry);
}

tagSOGEachDouble3DInputInfo G_Double3DEntryOf(const tagSDouble3DInputFields& fields)
{
    return sameBytes<tagSOGEachDouble3DInputInfo>(fields);
}

namespace iiid {

// Counts all layer records and, separately, those in use. Layer indexes run over all records, so a
// layer not in use leaves a gap.
SLayerCount countLayers(const COutputGroup& group)
{
    SLayerCount count;
    count.all = static_cast<uint8_t>(group.GetOGLayersInfo().size());
    tagSOGLayerInfoData record;
    for (uint8_t i = 0; i < count.all; ++i) {
        if (readActiveLayer(group, i, record)) {
            ++count.active;
        }
    }
    return count;
}

// Fills info before the first check, but count only once 3D is known to be on, so a caller may
// rely on count only after true. True also guarantees at least one layer in use.
bool startBackground(const COutputGroup& group, std::string_view step, tagSOG3DInfo& info, SLayerCount& count)
{
    info = group.GetOG3DInfo();
    if (info.enable == 0) {
        return false;
    }
    count = countLayers(group);
    if (count.all == 0 || count.active == 0) {
        spdlog::info("{} layerCnt = 0", step);
        return false;
    }
    return true;
}

// Writes out only on success. A failed read or a layer not in use leaves the caller's record
// untouched, so a loop that reuses one record must test the result first.
bool readActiveLayer(const COutputGroup& group, uint8_t i, tagSOGLayerInfoData& out)
{
    tagSOGLayerInfoData record;
    if (group.GetOGLayerInfo(i, record) == 0 || (record.info.flag & kLayerInUse) == 0) {
        return false;
    }
    out = record;
    return true;
}

namespace {
// A template because the layer source and the right-eye input are unrelated types that share these
// six member names. The carried bytes of a right-eye input are not compared.
template <typename A, typename B>
bool sameIdentity(const A& a, const B& b)
{
    return a.slot == b.slot && a.boardType == b.boardType && a.boardIdx == b.boardIdx &&
           a.videoType == b.videoType && a.videoIdx == b.videoIdx && a.clipId == b.clipId;
}
}  // namespace

bool sameInput(const tagSOGLayerVideo& video, const tagSOG3DEachRightEyeInput& input)
{
    return sameIdentity(video, input);
}

bool sameInput(const tagSOG3DEachRightEyeInput& a, const tagSOG3DEachRightEyeInput& b)
{
    return sameIdentity(a, b);
}

// Replaces only the source. The flag, window and restore window stay those of the given record, so
// the copy still counts as in use and the caller has to move it into place.
tagSOGLayerInfoData fedBy(const tagSOGLayerInfoData& record, const tagSOG3DEachRightEyeInput& input)
{
    tagSOGLayerInfoData copy = record;
    copy.video.slot = input.slot;
    copy.video.boardType = input.boardType;
    copy.video.boardIdx = input.boardIdx;
    copy.video.videoType = input.videoType;
    copy.video.videoIdx = input.videoIdx;
    copy.video.clipId = input.clipId;
    return copy;
}

// Larger values wrap instead of saturating: 70000 becomes 4464. Background sizes and eye shifts
// are held in 16 bits, canvas and layer coordinates in 32.
uint16_t low16(uint32_t value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}

void storeBackground(COutputGroup& group, uint32_t width, uint32_t height)
{
    tagSOG3DBackground background;
    background.width = low16(width);
    background.height = low16(height);
    group.SetOG3DBackground(background);
}

void logLayerSource(std::string_view step, const tagSOGLayerInfoData& record)
{
    spdlog::debug("{} slot = {},boardType = {}, videoType = {},videoIdx = {}\n", step,
                  static_cast<unsigned>(record.video.slot), +record.video.boardType, +record.video.videoType,
                  +record.video.videoIdx);
}

void storeOffsetsAndLayers(COutputGroup& group, std::string_view step,
                           const std::vector<tagSOG3DRightEyeOffset>& offsets,
                           const std::vector<tagSOGLayerInfoData>& layers)
{
    spdlog::info("{} _3DRightEyeOffsetVector cnt = {}", step, offsets.size());
    spdlog::info("{} layerInfoDataVector cnt = {}", step, layers.size());
    group.SetOG3DRightEyeOffset(offsets);
    group.SetOG3DLayerInfo(layers);
}

// Finds the input clip behind each stored 3D layer record in use, right-eye copies included, so
// the layer step must have run before. The list is handed over only when complete: one failed
// lookup discards the clips gathered so far.
void storeClips(COutputGroup& group, std::string_view step)
{
    if (group.GetOG3DModeLayer() == 0) {
        return;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clips;
    const uint8_t count = group.Get3DLayerCnt();
    tagSOGLayerInfoData record;
    for (uint8_t i = 0; i < count; ++i) {
        if (group.GetOG3DLayerInfo(i, record) == 0 || (record.info.flag & kLayerInUse) == 0) {
            continue;
        }
        const tagSOGLayerVideo& video = record.video;
        // The board's shared pointer is held for the whole iteration because port and source are
        // plain pointers reached through it. A null is passed down the chain, so the one test
        // below covers every lookup.
        std::shared_ptr<CInputBoardSimulator> board = model->getInputBoardSimulator(video.slot, video.boardType, 1);
        CInputPortSimulator* port = board != nullptr ? board->getInputPortSimulator(video.videoIdx) : nullptr;
        CVideoSource* source = port != nullptr ? port->getVideoSource() : nullptr;
        auto clip = std::make_unique<tagSOG3DLayerVibVideoClip>();
        if (source == nullptr || source->GetVideoMultiClipAutoScaleByClipId(video.clipId, clip->clip) == 0) {
            return;  // the group keeps the empty clip list of the clear
        }
        clip->source.slot = video.slot;
        clip->source.boardType = video.boardType;
        clip->source.boardIdx = video.boardIdx;
        clip->source.videoType = video.videoType;
        clip->source.videoIdx = video.videoIdx;
        spdlog::info("{}: Clip x = {},y = {},width = {},height = {}", step, static_cast<unsigned>(clip->clip.x),
                     static_cast<unsigned>(clip->clip.y), static_cast<unsigned>(clip->clip.width),
                     static_cast<unsigned>(clip->clip.height));
        clips.push_back(std::move(clip));
    }
    group.SetOG3DLayerVibVideoClip(std::move(clips));
}

}  // namespace iiid

using iiid::kLayerInUse;

// Rebuilds the 3D working data of each group. The steps pass results on through the group, so
// their order matters: the first stores the mode layer and background, the second reads the mode
// layer and stores the layer records, and the last two read those records.
void C3DDeal::Cal3DInfoTemp()
{
    CDeviceSimulator::getInstance();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    CBasicData* basic = helper.getBasicData();
    const std::vector<std::shared_ptr<COutputGroup>> groups = helper.m_outputGroups;
    for (const std::shared_ptr<COutputGroup>& group : groups) {
        if (group == nullptr) {
            continue;
        }
        // The clear keeps the 3D background: a group whose 3D is off, or
        // whose background step stops early, shows the last one stored.
        group->Clear3DInfoTemp();
        const tagSFreqMultInfo freqMult = basic->GetFreqMultInfo();
        const tagSOG3DInfo info = group->GetOG3DInfo();
        if (freqMult.frameRemapping3DEnable == 0) {
            continue;  // 3D is off for the whole device
        }
        // Value 1 takes the single-3D steps and 2 the D3D ones, with the background recalculation
        // shared. Any other value leaves the group with just the clear.
        if (info.enable == 1) {
            CalBackgroundAnd3DModeLayer(group.get());
            CalLayerInfoWithRightEyeAndRightEyeOffset(group.get());
            CalVibVideoClipWithRightEye(group.get());
            ReCal3DBackground(group.get());
        } else if (info.enable == 2) {
            CalBackgroundAnd3DModeLayerD3D(group.get());
            CalLayerInfoWithRightEyeAndRightEyeOffsetD3D(group.get());
            CalVibVideoClipWithRightEyeD3D(group.get());
            ReCal3DBackground(group.get());
        }
    }
}

// Chooses the background size and the mode layer that later steps read: 1 for a background of two
// pictures, 2 for a canvas-sized one with right eyes beside their own layers, 0 for an unhandled
// mode, which makes the later steps return. An early return here stores neither.
void C3DDeal::CalBackgroundAnd3DModeLayer(COutputGroup* group)
{
    assert(group != nullptr);
    tagSOG3DInfo info;
    iiid::SLayerCount count;
    if (!iiid::startBackground(*group, "CalBackgroundAnd3DModeLayer", info, count)) {
        return;
    }
    const std::vector<tagSOG3DEachRightEyeInput>& rightEyes = info.single.rightEyeInputs;
    // More right-eye inputs than layers in use are accepted.
    if (rightEyes.size() < count.active) {
        spdlog::info("CalBackgroundAnd3DModeLayer rightEye cnt != layerCnt");
        return;
    }
    const tagSOGCanvasSize canvas = group->GetOGCanvas().size;
    const uint32_t w = canvas.canvasWidth;
    const uint32_t h = canvas.canvasHeight;
    tagSOGLayerInfoData first;
    group->GetOGLayerInfo(0, first);

    uint8_t modeLayer = 1;
    bool fallback = true;
    uint32_t bw = 0;
    uint32_t bh = 0;
    // rightEyes[0] exists: at least one layer is in use after startBackground, and the list is at
    // least as long as that count.
    if (count.active == 1 && iiid::sameInput(first.video, rightEyes[0])) {
        // One layer carrying both eyes: the background is two pictures of the canvas.
        const uint8_t mode = group->GetOG3DMode(0).mode;
        // On a 3840 x 2160 canvas, mode 1 stacks the eyes in 3840 x 4320 and mode 0 puts them side
        // by side in 7680 x 2160.
        if (mode == 1) {
            bw = w;
            bh = 2 * h;
            fallback = false;
        } else if (mode == 0) {
            bw = 2 * w;
            bh = h;
            fallback = false;
        } else {
            modeLayer = 0;
        }
    } else {
        tagSOGLayerInfoData record;
        // One layer in use whose source equals its right-eye entry selects mode layer 2 for the
        // whole group. Entries pair with layers by index over all records, so the size must be
        // tested again: the check above compared it only with the layers in use.
        for (uint8_t i = 0; i < count.all; ++i) {
            if (i < rightEyes.size() && iiid::readActiveLayer(*group, i, record) &&
                iiid::sameInput(record.video, rightEyes[i])) {
                modeLayer = 2;
                bw = w;
                bh = h;
                fallback = false;
                break;
            }
        }
    }
    if (fallback) {
        // The right eye goes below a landscape canvas and beside a portrait one.
        bw = h <= w ? w : 2 * w;
        // A 3840 x 2160 canvas gives 3840 x 4320 and a 1080 x 1920 one gives 2160 x 1920; a square
        // canvas counts as landscape.
        bh = h <= w ? 2 * h : h;
    }
    spdlog::info("CalBackgroundAnd3DModeLayer b3DMode = {} \n", +modeLayer);
    spdlog::info("CalBackgroundAnd3DModeLayer backgroundHeight = {},backgroundWidth = {} \n", bh, bw);
    group->SetOG3DModeLayer(modeLayer);
    iiid::storeBackground(*group, bw, bh);
}

void C3DDeal::CalLayerInfoWithRightEyeAndRightEyeOffset(COutputGroup* group)
{
    static constexpr std::string_view kStep = "CalLayerInfoWithRightEyeAndRightEyeOffset";
    const tagSOG3DInfo info = group->GetOG3DInfo();
    const tagSOGCanvasSize canvas = group->GetOGCanvas().size;
    const uint32_t cw = canvas.canvasWidth;
    const uint32_t ch = canvas.canvasHeight;
    const uint8_t modeLayer = group->GetOG3DModeLayer();
    if (modeLayer == 0) {
        return;
    }
    const std::vector<tagSOG3DEachRightEyeInput>& rightEyes = info.single.rightEyeInputs;
    const uint8_t layerCount = iiid::countLayers(*group).all;
    std::vector<tagSOG3DRightEyeOffset> offsets;
    std::vector<tagSOGLayerInfoData> layers;
    tagSOGLayerInfoData r;
    for (uint8_t i = 0; i < layerCount; ++i) {
        // A layer without a right-eye entry takes no part.
        if (i >= rightEyes.size() || !iiid::readActiveLayer(*group, i, r)) {
            continue;
        }
        const tagSOG3DEachRightEyeInput& rightEye = rightEyes[i];
        iiid::logLayerSource(kStep, r);
        const uint32_t x = r.info.x;
        const uint32_t y = r.info.y;
        const uint32_t w = r.info.width;
        const uint32_t h = r.info.height;
        uint32_t dx = 0;
        uint32_t dy = 0;
        // The picture already holds both eyes, so one record is enough: its window doubles and the
        // shift is the size of one eye. A 1920 x 1080 layer in mode 0 becomes 3840 wide with dx
        // 1920. Any mode but 0 and 1 leaves the window as it is and the shift zero.
        if (iiid::sameInput(r.video, rightEye)) {
            const uint8_t mode = group->GetOG3DMode(i).mode;
            if (mode == 1) {
                dy = h;
                r.info.height = 2 * h;
            } else if (mode == 0) {
                dx = w;
                r.info.width = 2 * w;
            }
            layers.push_back(r);
        } else {
            // The left eye goes first, then its right-eye copy. Such a layer adds two records but
            // one offset, so the two lists do not share an index.
            layers.push_back(r);
            tagSOGLayerInfoData copy = iiid::fedBy(r, rightEye);
            // Beside the whole canvas (mode layer 1) or beside the layer itself (2).
            const bool besideCanvas = modeLayer == 1;
            // Mode layer 1 follows the canvas shape, as the fallback background does. Mode layer 2
            // goes sideways if twice x + w fits the canvas, or if twice y + h does not. On 3840 x
            // 2160, a 3000 x 1000 layer at 0, 0 goes below (6000 is too wide, 2000 fits); a
            // full-canvas layer goes sideways, past the edge.
            const bool horizontal = besideCanvas ? ch > cw : (cw >= 2 * (x + w) || !(ch >= 2 * (y + h)));
            if (horizontal) {
                // Beside a layer with x = 100 and w = 1000, dx is 1100, so the copy starts at
                // 1200.
                dx = besideCanvas ? cw : x + w;
                copy.info.x = x + dx;
                // Beside the layer, the restore x is the layer's width, not the shift.
                copy.restore.x = besideCanvas ? cw : w;
            } else {
                dy = besideCanvas ? ch : y + h;
                copy.info.y = y + dy;
                copy.restore.y = besideCanvas ? ch : h;
            }
            layers.push_back(copy);
        }
        tagS3DEyeShift shift;
        shift.xr1 = iiid::low16(dx);
        shift.yr1 = iiid::low16(dy);
        offsets.push_back(G_RightEyeOffsetOf(shift));
        spdlog::info("CalLayerInfoWithRightEyeAndRightEyeOffset idx={}, x={} y={}", +i, uint16_t{shift.xr1},
                     uint16_t{shift.yr1});
    }
    iiid::storeOffsetsAndLayers(*group, kStep, offsets, layers);
}

void C3DDeal::CalVibVideoClipWithRightEye(COutputGroup* group)
{
    iiid::storeClips(*group, "CalVibVideoClipWithRightEye");
}

// Widens the background for layer records that reach past it, as a right-eye copy beside a
// full-canvas layer does: its right edge at 7680 turns a width of 3840 into 7680.
void C3DDeal::ReCal3DBackground(COutputGroup* group)
{
    if (group->GetOG3DModeLayer() == 0) {
        return;
    }
    const uint32_t stored = group->GetOG3DBackground();
    // The stored value packs the width in the low 16 bits and the height in the high ones: 3840 x
    // 4320 arrives as 0x10E00F00.
    uint16_t bw = static_cast<uint16_t>(stored & 0xFFFF);
    uint16_t bh = static_cast<uint16_t>(stored >> 16);
    const uint8_t count = group->Get3DLayerCnt();
    tagSOGLayerInfoData record;
    for (uint8_t i = 0; i < count; ++i) {
        if (group->GetOG3DLayerInfo(i, record) == 0 || (record.info.flag & kLayerInUse) == 0) {
            continue;
        }
        const uint32_t right = record.info.x + record.info.width;
        const uint32_t bottom = record.info.y + record.info.height;
        // Kept as the consumers expect it: the bottom edge counts only for a
        // record whose right edge did not widen the background.
        if (right > bw) {
            bw = iiid::low16(right);
        } else if (bottom > bh) {
            bh = iiid::low16(bottom);
        }
    }
    spdlog::info("ReCal3DBackground: background width = {},height = {}", bw, bh);
    iiid::storeBackground(*group, bw, bh);
}
