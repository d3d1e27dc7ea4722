/*
 * Builds two tables of layout cases, one for single 3D and one for double 3D, and checks a pass's
 * result against one case. Each case pairs a request (canvas, layers, right-eye inputs, packing
 * modes) with the state the group must hold afterwards. The fixture turns the request into an
 * output group seeded with stale 3D data, runs the calculator and reads the group back into a
 * result for expectCase. Fields a case leaves alone keep the SCase defaults, which describe a pass
 * that clears the stale data and keeps the old background.
 */
#include <ostream>

#include "hardware/layout3d/Layout3DFixture.h"

namespace layout3d {

// Has to stay in SRecord's namespace, where GoogleTest finds it by argument-dependent lookup. The
// unary plus promotes the uint8_t port and clip id to int; without it they would print as
// characters.
void PrintTo(const SRecord& r, std::ostream* os)
{
    *os << "{slot " << r.input.slot << " port " << +r.input.port << " clip " << +r.input.clipId << " at (" << r.x
        << ", " << r.y << ") " << r.w << "x" << r.h << " restore (" << r.rx << ", " << r.ry << ")}";
}

namespace {

// Leaves out the count that follows in the full message: the first single-3D case spells the same
// text with " cnt = 1".
const std::string kSingleStopped = "CalLayerInfoWithRightEyeAndRightEyeOffset _3DRightEyeOffsetVector";
const std::string kRecal = "ReCal3DBackground: background width";

// The defaults are the restore x and y that groupOf gives every layer, so a call passes rx or ry
// only where the record's restore window must have moved.
SRecord rec(SInput in, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t rx = kRestoreX,
            uint32_t ry = kRestoreY)
{
    return SRecord{in, x, y, w, h, rx, ry};
}

}  // namespace

// Cases here run as type 1 on a 3840x2160 canvas unless they set something else. A right-eye input
// equal to the layer's own input means that both eyes are packed in one picture; a different input
// asks for a second record, the copy.
std::vector<SCase> single3DCases()
{
    std::vector<SCase> cases;
    SCase c;

    // push_back stores a copy and c is reused, so this reset keeps the previous case's records,
    // logs and canvas from leaking into the next one.
    c = {};
    c.name = "separate right eye on a landscape canvas goes below it";
    c.layers = {{P, 0, 0, 1920, 1080}};
    c.rightEyes = {Q};
    c.modeLayer = 1;
    // The canvas is wider than high, so the height doubles: 2 * 2160 = 4320. The copy moves down
    // by one canvas height, and only its restore y changes.
    c.bw = 3840;
    c.bh = 4320;
    c.records = {rec(P, 0, 0, 1920, 1080), rec(Q, 0, 2160, 1920, 1080, kRestoreX, 2160)};
    // Single 3D fills just the first pair of the six values; the four for the second pair stay 0.
    c.offsets = {{0, 2160, 0, 0, 0, 0}};
    // Clip x = 200 identifies Q as the source: 100 * slot 2 + port 0.
    c.logs = {"CalBackgroundAnd3DModeLayer b3DMode = 1 \n",
              "CalBackgroundAnd3DModeLayer backgroundHeight = 4320,backgroundWidth = 3840 \n",
              "CalLayerInfoWithRightEyeAndRightEyeOffset idx=0, x=0 y=2160",
              "CalLayerInfoWithRightEyeAndRightEyeOffset _3DRightEyeOffsetVector cnt = 1",
              "CalLayerInfoWithRightEyeAndRightEyeOffset layerInfoDataVector cnt = 2",
              "CalVibVideoClipWithRightEye: Clip x = 200,y = 0,width = 640,height = 360",
              "ReCal3DBackground: background width = 3840,height = 4320"};
    cases.push_back(c);

    c = {};
    c.name = "separate right eye on a portrait canvas goes beside it";
    c.cw = 1080;
    c.ch = 1920;
    c.layers = {{P, 0, 0, 540, 960}};
    c.rightEyes = {Q};
    c.modeLayer = 1;
    // Higher than wide, so the width doubles instead, 2 * 1080 = 2160, and the copy moves right by
    // 1080.
    c.bw = 2160;
    c.bh = 1920;
    c.records = {rec(P, 0, 0, 540, 960), rec(Q, 1080, 0, 540, 960, 1080, kRestoreY)};
    c.offsets = {{1080, 0, 0, 0, 0, 0}};
    cases.push_back(c);

    c = {};
    c.name = "one packed layer side by side";
    c.layers = {{P, 0, 0, 1920, 1080}};
    c.rightEyes = {P};
    // Mode 0 doubles the record's width, 1920 to 3840, and adds no second record. The background
    // doubles in width too, although the canvas is landscape: the packing decides here, not the
    // canvas shape. The offset is the layer's width, not the canvas's.
    c.modes = std::vector<uint8_t>{0};
    c.modeLayer = 1;
    c.bw = 7680;
    c.bh = 2160;
    c.records = {rec(P, 0, 0, 3840, 1080)};
    c.offsets = {{1920, 0, 0, 0, 0, 0}};
    cases.push_back(c);

    c = {};
    c.name = "one packed layer one above the other";
    c.layers = {{P, 0, 0, 1920, 1080}};
    c.rightEyes = {P};
    // Mode 1 doubles the height instead: the record grows from 1080 to 2160, and the offset is the
    // layer height 1080.
    c.modes = std::vector<uint8_t>{1};
    c.modeLayer = 1;
    c.bw = 3840;
    c.bh = 4320;
    c.records = {rec(P, 0, 0, 1920, 2160)};
    c.offsets = {{0, 1080, 0, 0, 0, 0}};
    cases.push_back(c);

    c = {};
    c.name = "one packed layer of unknown packing keeps only the fallback background";
    c.layers = {{P, 0, 0, 1920, 1080}};
    c.rightEyes = {P};
    // Neither 0 nor 1, so no record or offset is expected. The background is still replaced, with
    // the same 3840x4320 that a separate right eye gets on this canvas, rather than kept at its
    // old size.
    c.modes = std::vector<uint8_t>{5};
    c.modeLayer = 0;
    c.bw = 3840;
    c.bh = 4320;
    c.logs = {"CalBackgroundAnd3DModeLayer b3DMode = 0 \n"};
    c.absentLogs = {kSingleStopped, kRecal};
    cases.push_back(c);

    c = {};
    c.name = "second layer packed: copies beside their layers";
    c.layers = {{P, 100, 0, 800, 600}, {Q, 1000, 0, 800, 600}};
    c.rightEyes = {R, Q};
    c.modeLayer = 2;
    // Unlike the one-layer cases, the background stays at canvas size and the copies have to find
    // room inside it.
    c.bw = 3840;
    c.bh = 2160;
    // The mode list holds one entry, so the packed layer reads entry 0 (side by side).
    c.records = {rec(P, 100, 0, 800, 600), rec(R, 1000, 0, 800, 600, 800, kRestoreY), rec(Q, 1000, 0, 1600, 600)};
    // The first offset is P's right edge, 100 + 800 = 900, and added to P's x it puts the copy at
    // 1000. The copy's restore x is the width alone, 800.
    c.offsets = {{900, 0, 0, 0, 0, 0}, {800, 0, 0, 0, 0, 0}};
    c.logs = {"CalBackgroundAnd3DModeLayer b3DMode = 2 \n",
              "CalLayerInfoWithRightEyeAndRightEyeOffset idx=0, x=900 y=0",
              "CalLayerInfoWithRightEyeAndRightEyeOffset idx=1, x=800 y=0"};
    cases.push_back(c);

    c = {};
    c.name = "beside the layer with no room to the right goes below it";
    c.layers = {{P, 2000, 0, 800, 600}, {Q, 0, 1000, 100, 100}};
    c.rightEyes = {R, Q};
    c.modes = std::vector<uint8_t>{0, 1};
    c.modeLayer = 2;
    c.bw = 3840;
    c.bh = 2160;
    // To the right, the copy would start at 2000 + 2800 = 4800, past the 3840 canvas. Below, it
    // starts at 0 + 600 and ends at 1200, within 2160, so restore y changes instead of restore x.
    c.records = {rec(P, 2000, 0, 800, 600), rec(R, 2000, 600, 800, 600, kRestoreX, 600),
                 rec(Q, 0, 1000, 100, 200)};
    c.offsets = {{0, 600, 0, 0, 0, 0}, {0, 100, 0, 0, 0, 0}};
    cases.push_back(c);

    c = {};
    c.name = "beside the layer with room nowhere goes right and widens the background";
    c.layers = {{P, 2000, 1200, 800, 600}, {Q, 0, 0, 100, 100}};
    c.rightEyes = {R, Q};
    c.modeLayer = 2;
    // Below is ruled out as well, since P already ends at 1200 + 600 = 1800 and another 600 passes
    // 2160. The copy goes right to 4800 and its right edge, 4800 + 800, sets the new width.
    c.bw = 5600;
    c.bh = 2160;
    c.records = {rec(P, 2000, 1200, 800, 600), rec(R, 4800, 1200, 800, 600, 800, kRestoreY),
                 rec(Q, 0, 0, 200, 100)};
    c.offsets = {{2800, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0}};
    c.logs = {"ReCal3DBackground: background width = 5600,height = 2160"};
    cases.push_back(c);

    c = {};
    c.name = "a record past the right and bottom edge widens only";
    c.layers = {{P, 3000, 1500, 1000, 3000}};
    c.rightEyes = {P};
    c.modes = std::vector<uint8_t>{1};
    c.modeLayer = 1;
    // The right edge is 3000 + 1000 = 4000, past 3840, and the bottom edge is 1500 + 6000 = 7500,
    // past 4320. Only the width follows the record.
    c.bw = 4000;
    c.bh = 4320;
    c.records = {rec(P, 3000, 1500, 1000, 6000)};
    c.offsets = {{0, 3000, 0, 0, 0, 0}};
    c.logs = {"ReCal3DBackground: background width = 4000,height = 4320"};
    cases.push_back(c);

    c = {};
    c.name = "offsets and background keep their low 16 bits";
    // Equal sides are laid out like a landscape canvas, with the copy below. Twice the height is
    // 140000, which leaves 8928 in 16 bits; the copy's bottom edge 70100 passes that, so the
    // height becomes 70100 cut to 4564. Records keep the full 32-bit 70000, while the offset is
    // cut to 4464.
    c.cw = 70000;
    c.ch = 70000;
    c.layers = {{P, 0, 0, 100, 100}};
    c.rightEyes = {Q};
    c.modeLayer = 1;
    c.bw = 70000 & 0xFFFF;  // 4464, from W x 2H
    c.bh = 70100 & 0xFFFF;  // the copy's bottom edge, as u16
    c.records = {rec(P, 0, 0, 100, 100), rec(Q, 0, 70000, 100, 100, kRestoreX, 70000)};
    c.offsets = {{0, 70000 & 0xFFFF, 0, 0, 0, 0}};
    c.logs = {"CalBackgroundAnd3DModeLayer backgroundHeight = 140000,backgroundWidth = 70000 \n"};
    cases.push_back(c);

    c = {};
    c.name = "3D frame remapping off clears and keeps the old background";
    c.layers = {{P, 0, 0, 1920, 1080}};
    c.rightEyes = {Q};
    // With no expectations set, the defaults apply: mode 0, the old 1234x567 background and empty
    // lists, although groupOf seeded mode 2 and one stale entry in each list.
    c.remapping = 0;
    c.absentLogs = {"CalBackgroundAnd3DModeLayer", kRecal};
    cases.push_back(c);

    for (uint8_t type : {0, 3}) {
        c = {};
        c.name = "3D type " + std::to_string(type) + " stores nothing";
        c.type = type;
        c.layers = {{P, 0, 0, 1920, 1080}};
        c.rightEyes = {Q};
        c.absentLogs = {"CalBackgroundAnd3DModeLayer", kRecal};
        cases.push_back(c);
    }

    c = {};
    c.name = "no layer";
    c.rightEyes = {Q};
    c.logs = {"CalBackgroundAnd3DModeLayer layerCnt = 0"};
    c.absentLogs = {kSingleStopped, kRecal};
    cases.push_back(c);

    c = {};
    c.name = "no layer in use";
    // 0xF7 has every bit set except kInUse (0x08), so the layer must be judged by that one bit and
    // not by a nonzero flag.
    c.layers = {{P, 0, 0, 1920, 1080, 0}, {Q, 0, 0, 10, 10, 0xF7}};
    c.rightEyes = {Q, Q};
    c.logs = {"CalBackgroundAnd3DModeLayer layerCnt = 0"};
    c.absentLogs = {kSingleStopped, kRecal};
    cases.push_back(c);

    c = {};
    c.name = "three layers and two right eyes";
    c.layers = {{P, 0, 0, 10, 10}, {Q, 0, 0, 10, 10}, {R, 0, 0, 10, 10}};
    c.rightEyes = {T, T};
    c.logs = {"CalBackgroundAnd3DModeLayer rightEye cnt != layerCnt"};
    c.absentLogs = {"CalBackgroundAnd3DModeLayer b3DMode", kSingleStopped, kRecal};
    cases.push_back(c);

    c = {};
    c.name = "one layer and no right eye";
    c.layers = {{P, 0, 0, 10, 10}};
    c.logs = {"CalBackgroundAnd3DModeLayer rightEye cnt != layerCnt"};
    c.absentLogs = {kSingleStopped, kRecal};
    cases.push_back(c);

    c = {};
    c.name = "more right eyes than layers are accepted";
    c.layers = {{P, 0, 0, 1920, 1080}};
    // The surplus entry R is ignored; the result matches the first case.
    c.rightEyes = {Q, R};
    c.modeLayer = 1;
    c.bw = 3840;
    c.bh = 4320;
    c.records = {rec(P, 0, 0, 1920, 1080), rec(Q, 0, 2160, 1920, 1080, kRestoreX, 2160)};
    c.offsets = {{0, 2160, 0, 0, 0, 0}};
    cases.push_back(c);

    c = {};
    c.name = "an active layer without a right-eye entry is left out";
    // The count check passes, with one active layer and one right eye. The lookup goes by position
    // in the layer list, though, and P sits at index 1 where no entry exists. The background is
    // still set, but no record or offset follows.
    c.layers = {{R, 0, 0, 10, 10, 0}, {P, 0, 0, 1920, 1080}};
    c.rightEyes = {Q};
    c.modeLayer = 1;
    c.bw = 3840;
    c.bh = 4320;
    c.logs = {"CalLayerInfoWithRightEyeAndRightEyeOffset _3DRightEyeOffsetVector cnt = 0",
              "ReCal3DBackground: background width = 3840,height = 4320"};
    cases.push_back(c);

    c = {};
    c.name = "layers not in use are skipped between active ones";
    c.layers = {{P, 0, 0, 1920, 1080}, {T, 5, 5, 5, 5, 0x07}, {R, 0, 1080, 100, 100}};
    c.rightEyes = {Q, T, R};
    // Modes and right eyes are indexed with the unused layer counted, so R reads entry 2 and
    // becomes 100x200. The offsets have no gap for the skipped layer. P's copy ends exactly at
    // 1920 + 1920 = 3840, which still counts as room.
    c.modes = std::vector<uint8_t>{0, 0, 1};
    c.modeLayer = 2;
    c.bw = 3840;
    c.bh = 2160;
    c.records = {rec(P, 0, 0, 1920, 1080), rec(Q, 1920, 0, 1920, 1080, 1920, kRestoreY),
                 rec(R, 0, 1080, 100, 200)};
    c.offsets = {{1920, 0, 0, 0, 0, 0}, {0, 100, 0, 0, 0, 0}};
    c.logs = {"CalLayerInfoWithRightEyeAndRightEyeOffset idx=2, x=0 y=100"};
    cases.push_back(c);

    c = {};
    c.name = "right eye on an absent board: no clips";
    c.layers = {{P, 0, 0, 1920, 1080}};
    c.rightEyes = {Absent};
    c.modeLayer = 1;
    c.bw = 3840;
    c.bh = 4320;
    c.records = {rec(P, 0, 0, 1920, 1080), rec(Absent, 0, 2160, 1920, 1080, kRestoreX, 2160)};
    c.offsets = {{0, 2160, 0, 0, 0, 0}};
    // One input without a board empties the whole clip list, P's clip included, while the records
    // and offsets are stored as usual.
    c.clips = false;
    c.absentLogs = {"CalVibVideoClipWithRightEye: Clip x = 600"};
    cases.push_back(c);

    c = {};
    c.name = "right eye clip id the source lacks: no clips";
    c.layers = {{P, 0, 0, 1920, 1080}};
    // Same slot and port as Q; only clip id 9 differs.
    c.rightEyes = {NoClip};
    c.modeLayer = 1;
    c.bw = 3840;
    c.bh = 4320;
    c.records = {rec(P, 0, 0, 1920, 1080), rec(NoClip, 0, 2160, 1920, 1080, kRestoreX, 2160)};
    c.offsets = {{0, 2160, 0, 0, 0, 0}};
    c.clips = false;
    cases.push_back(c);
    return cases;
}

// Type 2 cases: the layer's own input is the first left eye, and an SDouble entry lists mode 1,
// right eye 1, mode 2, left eye 2 and right eye 2. A pair counts as packed when its two inputs are
// equal.
std::vector<SCase> double3DCases()
{
    std::vector<SCase> cases;
    SCase c;
    const SLayer layer{P, 0, 0, 960, 540};
    // Presets the outcome of an accepted request whose background stays at canvas size. A case
    // that is refused must therefore set mode 0 and the old background itself.
    auto base = [&layer](std::string name) {
        SCase d;
        d.name = std::move(name);
        d.type = 2;
        d.cw = 1920;
        d.ch = 1080;
        d.layers = {layer};
        d.modeLayer = 1;
        d.bw = 1920;
        d.bh = 1080;
        return d;
    };

    c = base("four separate inputs step by the canvas");
    // Four different inputs step by the canvas, 1920 across and 1080 down, so the background
    // doubles both ways.
    c.doubles = {{0, Q, 0, R, T}};
    c.bw = 3840;
    c.bh = 2160;
    c.records = {rec(P, 0, 0, 960, 540), rec(Q, 1920, 0, 960, 540, 1920, kRestoreY),
                 rec(R, 0, 1080, 960, 540, kRestoreX, 1080), rec(T, 1920, 1080, 960, 540, 1920, 1080)};
    c.offsets = {{1920, 0, 0, 1080, 1920, 1080}};
    c.logs = {"CalBackgroundAnd3DModeLayerD3D b3DMode = 1",
              "CalBackgroundAnd3DModeLayerD3D backgroundHeight = 2160,backgroundWidth = 3840",
              "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx=0, xr1=1920 yr1=0",
              "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx=0, xl2=0 yl2=1080",
              "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx=0, xr2=1920 yr2=1080",
              "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D _3DRightEyeOffsetVector cnt = 1",
              "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D layerInfoDataVector cnt = 4",
              "CalVibVideoClipWithRightEyeD3D: Clip x = 400,y = 0,width = 640,height = 360",
              "ReCal3DBackground: background width = 3840,height = 2160"};
    cases.push_back(c);

    c = base("both pairs packed side by side");
    // P equals the layer's input and Q repeats, so two records of doubled width hold four eyes.
    // Steps are now the layer's 960 and 540, which fit the canvas without growing it.
    c.doubles = {{0, P, 0, Q, Q}};
    c.records = {rec(P, 0, 0, 1920, 540), rec(Q, 0, 540, 1920, 540, 0, 540)};
    c.offsets = {{960, 0, 0, 540, 960, 540}};
    cases.push_back(c);

    c = base("first pair packed above each other, second pair separate");
    // The first pair takes the full height at 960x1080, so the second pair goes to its right, R
    // above T.
    c.doubles = {{1, P, 0, R, T}};
    c.records = {rec(P, 0, 0, 960, 1080), rec(R, 960, 0, 960, 540, 960, 0), rec(T, 960, 540, 960, 540, 960, 540)};
    c.offsets = {{0, 540, 960, 0, 960, 540}};
    cases.push_back(c);

    c = base("first pair packed side by side, second pair separate");
    // Mode 7 has no effect here: R and T differ, so the second pair is not packed and its mode
    // does not matter.
    c.doubles = {{0, P, 7, R, T}};
    c.records = {rec(P, 0, 0, 1920, 540), rec(R, 0, 540, 960, 540, 0, 540), rec(T, 960, 540, 960, 540, 960, 540)};
    c.offsets = {{960, 0, 0, 540, 960, 540}};
    cases.push_back(c);

    c = base("both pairs packed above each other");
    c.doubles = {{1, P, 1, Q, Q}};
    c.records = {rec(P, 0, 0, 960, 1080), rec(Q, 960, 0, 960, 1080, 960, 0)};
    c.offsets = {{0, 540, 960, 0, 960, 540}};
    cases.push_back(c);

    c = base("first pair of unknown packing: a zero offset and no record");
    // An unknown packing of the first pair drops the second pair too, even though R and T are
    // separate inputs.
    c.doubles = {{7, P, 0, R, T}};
    c.offsets = {{0, 0, 0, 0, 0, 0}};
    c.logs = {"CalLayerInfoWithRightEyeAndRightEyeOffsetD3D _3DRightEyeOffsetVector cnt = 1",
              "CalLayerInfoWithRightEyeAndRightEyeOffsetD3D layerInfoDataVector cnt = 0",
              "ReCal3DBackground: background width = 1920,height = 1080"};
    c.absentLogs = {"CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx="};
    cases.push_back(c);

    c = base("first pair packed, second packed of unknown packing");
    // The first pair is kept here; only the second pair's record is missing and its four offsets
    // are 0.
    c.doubles = {{0, P, 9, Q, Q}};
    c.records = {rec(P, 0, 0, 1920, 540)};
    c.offsets = {{960, 0, 0, 0, 0, 0}};
    cases.push_back(c);

    c = base("separate first pair, second packed side by side");
    // The second pair's packing decides where R goes: Q needs the full width below, so R sits
    // beside P. In the next case Q is packed by height and R goes below P instead.
    c.doubles = {{0, R, 0, Q, Q}};
    c.records = {rec(P, 0, 0, 960, 540), rec(R, 960, 0, 960, 540, 960, kRestoreY),
                 rec(Q, 0, 540, 1920, 540, kRestoreX, 540)};
    c.offsets = {{960, 0, 0, 540, 960, 540}};
    cases.push_back(c);

    c = base("separate first pair, second packed above each other");
    c.doubles = {{0, R, 1, Q, Q}};
    c.records = {rec(P, 0, 0, 960, 540), rec(R, 0, 540, 960, 540, kRestoreX, 540),
                 rec(Q, 960, 0, 960, 1080, 960, kRestoreY)};
    c.offsets = {{0, 540, 960, 0, 960, 540}};
    cases.push_back(c);

    c = base("separate first pair, second packed of unknown packing");
    // R loses its place as well, because it depends on the second pair's packing. Only P's own
    // record remains.
    c.doubles = {{0, R, 9, Q, Q}};
    c.records = {rec(P, 0, 0, 960, 540)};
    c.offsets = {{0, 0, 0, 0, 0, 0}};
    c.logs = {"CalLayerInfoWithRightEyeAndRightEyeOffsetD3D idx=0, xr1=0 yr1=0"};
    cases.push_back(c);

    c = base("two layers and the single entry");
    c.layers = {layer, {Q, 960, 0, 960, 540}};
    c.doubles = {{0, R, 0, T, T}};
    c.modeLayer = 0;
    c.bw = kOldWidth;
    c.bh = kOldHeight;
    c.logs = {"CalBackgroundAnd3DModeLayerD3D rightEye cnt != layerCnt"};
    c.absentLogs = {"CalBackgroundAnd3DModeLayerD3D b3DMode", kRecal};
    cases.push_back(c);

    c = base("one layer and two entries");
    // Double 3D also refuses surplus entries, where single 3D accepts extra right eyes: the number
    // of entries must equal the number of active layers.
    c.doubles = {{0, R, 0, T, T}, {0, R, 0, T, T}};
    c.modeLayer = 0;
    c.bw = kOldWidth;
    c.bh = kOldHeight;
    c.logs = {"CalBackgroundAnd3DModeLayerD3D rightEye cnt != layerCnt"};
    cases.push_back(c);

    c = base("no layer in use");
    c.layers = {{P, 0, 0, 960, 540, 0}};
    c.doubles = {{0, Q, 0, R, T}};
    c.modeLayer = 0;
    c.bw = kOldWidth;
    c.bh = kOldHeight;
    c.logs = {"CalBackgroundAnd3DModeLayerD3D layerCnt = 0"};
    c.absentLogs = {kRecal};
    cases.push_back(c);

    c = base("two layers, the second packed: background grows over the first one's copies");
    c.layers = {layer, {P1, 960, 0, 480, 270}};
    // P1 repeats its layer's input and is packed side by side; mode 9 is ignored because Q and R
    // differ. The first layer's eyes still step by the canvas, the second layer's by its own 480
    // and 270.
    c.doubles = {{0, Q, 0, R, T}, {0, P1, 9, Q, R}};
    c.modeLayer = 2;
    // Starts from the 1920x1080 canvas and grows to the copies' edges: Q ends at 1920 + 960 = 2880
    // and R at 1080 + 540 = 1620.
    c.bw = 2880;
    c.bh = 1620;
    c.records = {rec(P, 0, 0, 960, 540),
                 rec(Q, 1920, 0, 960, 540, 1920, kRestoreY),
                 rec(R, 0, 1080, 960, 540, kRestoreX, 1080),
                 rec(T, 1920, 1080, 960, 540, 1920, 1080),
                 rec(P1, 960, 0, 960, 270),
                 rec(Q, 960, 270, 480, 270, 0, 270),
                 rec(R, 1440, 270, 480, 270, 480, 270)};
    c.offsets = {{1920, 0, 0, 1080, 1920, 1080}, {480, 0, 0, 270, 480, 270}};
    c.logs = {"CalBackgroundAnd3DModeLayerD3D b3DMode = 2",
              "ReCal3DBackground: background width = 2880,height = 1620"};
    cases.push_back(c);

    c = base("an active layer without a double-3D entry is left out");
    // The counts match at one each, but the active layer is at index 1 and the only entry is at
    // index 0.
    c.layers = {{R, 0, 0, 10, 10, 0}, layer};
    c.doubles = {{0, Q, 0, R, T}};
    c.bw = 3840;
    c.bh = 2160;
    c.logs = {"CalLayerInfoWithRightEyeAndRightEyeOffsetD3D _3DRightEyeOffsetVector cnt = 0"};
    cases.push_back(c);

    c = base("an input on an absent board: no clips");
    c.doubles = {{0, Q, 0, R, Absent}};
    c.bw = 3840;
    c.bh = 2160;
    c.records = {rec(P, 0, 0, 960, 540), rec(Q, 1920, 0, 960, 540, 1920, kRestoreY),
                 rec(R, 0, 1080, 960, 540, kRestoreX, 1080), rec(Absent, 1920, 1080, 960, 540, 1920, 1080)};
    c.offsets = {{1920, 0, 0, 1080, 1920, 1080}};
    c.clips = false;
    cases.push_back(c);

    c = base("3D frame remapping off");
    c.doubles = {{0, Q, 0, R, T}};
    c.remapping = 0;
    c.modeLayer = 0;
    c.bw = kOldWidth;
    c.bh = kOldHeight;
    c.absentLogs = {"CalBackgroundAnd3DModeLayerD3D", kRecal};
    cases.push_back(c);
    return cases;
}

// Compares the stored state only; c.logs and c.absentLogs are not looked at here. The trace adds
// the case name to each failure, since many cases share these lines.
void expectCase(const SCase& c, const SResult& r)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.modeLayer, c.modeLayer);
    EXPECT_EQ(r.bw, c.bw);
    EXPECT_EQ(r.bh, c.bh);
    EXPECT_EQ(r.records, c.records);
    EXPECT_EQ(r.offsets, c.offsets);
    // Runs over the layers' own records as well as the copies. Restore x and y are left out
    // because they may differ per copy and are already compared through r.records.
    for (const tagSOGLayerInfoData& d : r.raw) {
        // Everything a copy does not name is its layer's.
        EXPECT_EQ(d.info.flag, kInUse);
        // This value and the next are the ones groupOf stamps on every layer, so a record built
        // without copying its layer's info fails here.
        EXPECT_EQ(d.info.status, 0x5A);
        EXPECT_EQ(d.info.carried16, 0x1234);
        EXPECT_EQ(d.video.boardIdx, 0);
        EXPECT_EQ(d.video.videoType, 1);
        EXPECT_EQ(d.restore.width, kRestoreW);
        EXPECT_EQ(d.restore.height, kRestoreH);
    }
    if (c.clips) {
        // Must be an ASSERT: it leaves the function on a mismatch, before the loop indexes
        // r.records by clip position. With no records expected, it also demands an empty clip
        // list.
        ASSERT_EQ(r.clips.size(), r.records.size());
        for (size_t i = 0; i < r.clips.size(); ++i) {
            // Clips must come in record order. Each port's clip x encodes its slot and port, so
            // Absent's or R's clip in the wrong place shows up as a wrong number, such as 300 for
            // R.
            EXPECT_EQ(r.clips[i].x, clipXOf(r.records[i].input)) << i;
            EXPECT_EQ(r.clips[i].width, 640) << i;
        }
    } else {
        EXPECT_TRUE(r.clips.empty());
    }
}

}  // namespace layout3d
