/*
 * Works out the colour coordinates and codes for the output group in use: the target primaries and
 * white, the EOTF range code and the gamut of the screen. The video colour space comes either from
 * the HDR info of layer 0's input or from the group's output setting, and is then fitted to a
 * custom or measured triangle by approximate. The screen gamut is chosen separately, from the
 * device's custom gamut, a preset table or the group's own values. Both preset tables are filled
 * by the constructor, while the group and its settings are fetched again on each call.
 */
#include "hardware/PreciseColorManagement.h"

#include <cassert>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "calc/Polygon.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint8_t kOutputModeNone = 0;
constexpr uint8_t kOutputModeCustom = 15;
// An index into m_stdColorSpace, and also the code hdrColorSpaceCode falls back to.
constexpr uint8_t kStdBT2020 = 7;
// The two targetColorSpace values that have a triangle to fit to; with others the video
// coordinates become the target as they are.
constexpr uint8_t kTargetScreen = 1;
constexpr uint8_t kTargetCustom = 2;

// Arguments run red, green, blue, white, as x and y pairs. In methods with a parameter called
// target, that parameter hides this helper.
tagSSenderTargetCordinate target(float rx, float ry, float gx, float gy, float bx, float by, float wx, float wy)
{
    return {rx, ry, gx, gy, bx, by, wx, wy};
}

// Like target, but each colour starts with its l value, which gives twelve numbers in place of
// eight.
tagSSenderColorCordinate screen(float rl, float rx, float ry, float gl, float gx, float gy, float bl, float bx,
                                float by, float wl, float wx, float wy)
{
    return {{rl, rx, ry}, {gl, gx, gy}, {bl, bx, by}, {wl, wx, wy}};
}

tagSSenderTargetCordinate fromCustom(const tagSOGCustomOutputColorSpace& c)
{
    return {c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY, c.whiteX, c.whiteY};
}

void logTarget(const char* what, const tagSSenderTargetCordinate& t)
{
    spdlog::debug("{} redx={}, redy={}, greenx={}, greeny={}, bluex={}, bluey={}, whitex={}, whitey={}", what, t.redX,
                  t.redY, t.greenX, t.greenY, t.blueX, t.blueY, t.whiteX, t.whiteY);
}

void logCustom(float rx, float ry, float gx, float gy, float bx, float by)
{
    spdlog::debug("custom redx={}, redy={}, greenx={}, greeny={}, bluex={}, bluey={}", rx, ry, gx, gy, bx, by);
}

// Works on a copy, since GetPointCloser changes the point it is given.
CPolygon::Point moved(const CPolygon& triangle, float x, float y)
{
    CPolygon::Point p(x, y);
    // A point the polygon code cannot move keeps its value.
    triangle.GetPointCloser(&p);
    return p;
}

}  // namespace

namespace precise_color {

tagSSenderColorCordinate toCordinate(const tagSOGScreenCustomLxy& l)
{
    return screen(l.redL, l.redX, l.redY, l.greenL, l.greenX, l.greenY, l.blueL, l.blueX, l.blueY, l.whiteL, l.whiteX,
                  l.whiteY);
}

// The reverse of the first toCordinate: converting there and back gives the same twelve values.
tagSOGScreenCustomLxy toLxy(const tagSSenderColorCordinate& c)
{
    tagSOGScreenCustomLxy l;
    l.redL = c.red.l;
    l.redX = c.red.x;
    l.redY = c.red.y;
    l.greenL = c.green.l;
    l.greenX = c.green.x;
    l.greenY = c.green.y;
    l.blueL = c.blue.l;
    l.blueX = c.blue.x;
    l.blueY = c.blue.y;
    l.whiteL = c.white.l;
    l.whiteX = c.white.x;
    l.whiteY = c.white.y;
    return l;
}

// The fields ending in b (rb, gb, bb, wb) fill the l slots of the result.
tagSSenderColorCordinate toCordinate(const SDColorGamutInfo& g)
{
    return screen(g.rb, g.rx, g.ry, g.gb, g.gx, g.gy, g.bb, g.bx, g.by, g.wb, g.wx, g.wy);
}

// May yield null as far as callers here are concerned: confirmScreenColorCordinate tests the
// result before using it.
CDeviceBase* deviceBase()
{
    return currentDevice();
}

}  // namespace precise_color

using precise_color::toCordinate;

// Fills both preset tables. Positions matter, because settings and codes are used directly as
// indices, so an entry must not be moved or inserted in the middle.
CPreciseColorManagement::CPreciseColorManagement()
{
    // Slot 0 stands for no colour space; confirmTargetCordinateAndGamma accepts preset modes from
    // 1 upwards.
    m_stdColorSpace[0] = {};
    m_stdColorSpace[1] = target(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f);
    m_stdColorSpace[2] = target(0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.3127f, 0.3290f);
    m_stdColorSpace[3] = target(0.60f, 0.33f, 0.148f, 0.60f, 0.15f, 0.16f, 0.3127f, 0.3290f);
    m_stdColorSpace[4] = target(0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f, 0.310f, 0.316f);
    m_stdColorSpace[5] = target(0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f);
    // Same numbers as entry 1, yet a separate code: hdrColorSpaceCode returns 6 for an HDR colour
    // space of 3.
    m_stdColorSpace[6] = target(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f);
    m_stdColorSpace[7] = target(0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f);
    m_stdColorSpace[8] = target(0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.3127f, 0.3290f);
    m_stdColorSpace[9] = target(0.630f, 0.340f, 0.310f, 0.595f, 0.155f, 0.070f, 0.3127f, 0.3290f);
    m_stdColorSpace[10] = target(0.713f, 0.293f, 0.165f, 0.830f, 0.128f, 0.044f, 0.3216f, 0.3376f);

    // This table has its own numbering. The primaries of m_stdColorSpace[2], with green at (0.21,
    // 0.71), are entry 3 here, so an index for one table must not be used on the other. Green has
    // l = 100 throughout, and white l is the sum of the three colours to within 0.01: 33.08 + 100
    // + 11.45 = 144.53 in entry 0.
    m_screenColorSpace[0] =
        screen(33.08f, 0.68f, 0.32f, 100.0f, 0.265f, 0.69f, 11.45f, 0.15f, 0.06f, 144.53f, 0.3127f, 0.329f);
    m_screenColorSpace[1] =
        screen(29.73f, 0.64f, 0.33f, 100.0f, 0.30f, 0.60f, 10.09f, 0.15f, 0.06f, 139.82f, 0.3127f, 0.329f);
    // Copies the entry just above, so it has to follow that assignment.
    m_screenColorSpace[2] = m_screenColorSpace[1];
    m_screenColorSpace[3] =
        screen(47.39f, 0.64f, 0.33f, 100.0f, 0.21f, 0.71f, 12.00f, 0.15f, 0.06f, 159.39f, 0.3127f, 0.329f);
    m_screenColorSpace[4] =
        screen(81.75f, 0.60f, 0.33f, 100.0f, 0.148f, 0.60f, 43.00f, 0.15f, 0.16f, 224.75f, 0.3127f, 0.329f);
    m_screenColorSpace[5] =
        screen(50.98f, 0.67f, 0.33f, 100.0f, 0.21f, 0.71f, 19.54f, 0.14f, 0.08f, 170.52f, 0.31f, 0.316f);
    m_screenColorSpace[6] =
        screen(31.41f, 0.64f, 0.33f, 100.0f, 0.29f, 0.60f, 10.09f, 0.15f, 0.06f, 141.51f, 0.3127f, 0.329f);
    m_screenColorSpace[7] =
        screen(38.74f, 0.708f, 0.292f, 100.0f, 0.170f, 0.797f, 8.75f, 0.131f, 0.046f, 147.49f, 0.3127f, 0.329f);
}

// With HDR on, modes 2 to 4 give 2 and modes 5 to 7 give 3; mode 3, for example, gives 2. Any
// other mode, or HDR off, gives 0.
uint8_t CPreciseColorManagement::eotfRangeCode(uint8_t bHDREnable, uint8_t hdrMode)
{
    if (bHDREnable == 0) {
        return 0;
    }
    if (hdrMode >= 2 && hdrMode <= 4) {
        return 2;
    }
    if (hdrMode >= 5 && hdrMode <= 7) {
        return 3;
    }
    return 0;
}

// Translates the input's HDR colour space number into an index of m_stdColorSpace. Values without
// a case, such as 0, 1 and 4, become 7. The results lie between 2 and 9, so they can index the
// table without a further check.
uint8_t CPreciseColorManagement::hdrColorSpaceCode(uint8_t hdrColorSpace)
{
    switch (hdrColorSpace) {
    case 2:
        return 5;
    case 3:
        return 6;
    case 5:
        return 2;
    case 6:
        return 9;
    case 7:
        return 8;
    default:
        return kStdBT2020;
    }
}

// Takes the colour space from the input that feeds layer 0. Both outputs are written only on
// success; with no port or no video source it returns false and leaves them as they were. The
// caller has already made sure that layer 0 exists.
bool CPreciseColorManagement::infoFrameColorSpace(const COutputGroup& group, tagSSenderTargetCordinate* video,
                                                  uint8_t* code) const
{
    tagSOGLayerInfoData layer;
    group.GetOGLayerInfo(0, layer);
    std::shared_ptr<CInputPortSimulator> port = CDeviceSimulator::getInstance()->getInputPortSimulator(
        layer.video.slot, layer.video.boardType, layer.video.videoIdx, 1);
    // A plain pointer obtained from the port; the shared pointer above keeps the port alive while
    // it is used.
    CVideoSource* source = port != nullptr ? port->getVideoSource() : nullptr;
    if (source == nullptr) {
        spdlog::warn("precise colour: no input source at slot {}, board type {}, port {}",
                     uint16_t{layer.video.slot}, layer.video.boardType, layer.video.videoIdx);
        return false;
    }
    const uint8_t hdrColorSpace = source->GetHdrInfo().colorSpace;
    spdlog::info("isRcvInFoFrame = TRUE,HDRColorSpace = {}", hdrColorSpace);
    *code = hdrColorSpaceCode(hdrColorSpace);
    *video = m_stdColorSpace[*code];
    return true;
}

// Returns true when a conversion to the target is wanted. False has two meanings: on a missing
// group, layer 0 or input source the outputs stay untouched, while with no conversion needed all
// three have been written. Callers cannot tell the two apart by the result alone.
bool CPreciseColorManagement::confirmTargetCordinateAndGamma(uint8_t bHDREnable, tagSSenderTargetCordinate* target,
                                                             uint8_t* eotfRange, uint8_t* colorSpace)
{
    assert(target != nullptr && eotfRange != nullptr && colorSpace != nullptr);
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (group == nullptr) {
        spdlog::warn("confirmTargetCordinateAndGamma: no output group in use");
        return false;
    }
    // Just the low byte of the group's HDR value is the mode that eotfRangeCode expects.
    const uint8_t hdrMode = static_cast<uint8_t>(group->GetOGHdr() & 0xFF);
    const tagSOGPreciseColorManagement pcm = group->GetOGpreciseColorManagement();
    tagSOGLayerInfoData layer0;
    if (group->GetOGLayerInfo(0, layer0) == 0) {
        spdlog::warn("confirmTargetCordinateAndGamma: the output group has no layer 0");
        return false;
    }
    const uint8_t eotf = eotfRangeCode(bHDREnable, hdrMode);
    bool need = true;
    tagSSenderTargetCordinate video{};
    // Stays 0 when the colour space comes from the group's setting; only the info-frame path gives
    // it another value.
    uint8_t code = 0;
    if (pcm.outputColorSpaceRcvInfoFrame != 0) {
        if (!infoFrameColorSpace(*group, &video, &code)) {
            return false;
        }
    } else {
        const uint8_t mode = pcm.outputColorSpace;
        if (mode == kOutputModeCustom) {
            // Custom coordinates are used as entered, white point included.
            video = fromCustom(pcm.customOutputColorSpace);
        } else if (mode >= 1 && mode < kStdColorSpaceCount) {
            video = m_stdColorSpace[mode];
        } else {
            if (mode != kOutputModeNone) {
                spdlog::warn("confirmTargetCordinateAndGamma: output mode {} is not known, no conversion", mode);
            }
            // No mode, or an unknown one, is not an error: video stays all zero and the method
            // goes on to write its outputs.
            need = false;
        }
        spdlog::info("isRcvInFoFrame = FALSE,OGPreciseColorManagement.output.mode = {},bNeedConvertSAToTarget = {}",
                     mode, static_cast<int>(need));
    }
    *eotfRange = eotf;
    *colorSpace = code;
    spdlog::info(
        "confirmTargetCordinateAndGammaNew video redx={}, redy={}, greenx={}, greeny={}, bluex={}, bluey={}, "
        "whitex={}, whitey={}",
        video.redX, video.redY, video.greenX, video.greenY, video.blueX, video.blueY, video.whiteX, video.whiteY);
    // Checked after the range and colour space codes are stored, so the caller gets these even
    // without a conversion.
    if (!need) {
        *target = video;
        return false;
    }
    spdlog::info("confirmTargetCordinateAndGammaNew target mode={}", pcm.targetColorSpace);
    if (pcm.targetColorSpace == kTargetCustom) {
        // Local copies, because the approximate methods take pointers to non-const data and pcm is
        // const. The pointer type also picks the overload.
        tagSSenderTargetCordinate custom = fromCustom(pcm.customTargetColorSpace);
        *target = approximateEffectColorSpaceToCustom(&custom, &video);
    } else if (pcm.targetColorSpace == kTargetScreen) {
        tagSOGAfterCaliScreenCustomLxy lxy = pcm.afterCaliScreenCustomLxy;
        *target = approximateEffectColorSpaceToScreen(&lxy, &video);
    } else {
        *target = video;
    }
    return true;
}

// Chooses the screen gamut by rank: the device's custom gamut first, then by
// afterCaliScreenLxyMode, where 2 is a preset, 1 the group's own values and 0 a fallback for HDR.
// The colorSpace argument is compared with the same code that hdrColorSpaceCode gives for its
// default.
bool CPreciseColorManagement::confirmScreenColorCordinate(uint8_t bHDREnable, tagSSenderColorCordinate* screen,
                                                          uint8_t colorSpace)
{
    assert(screen != nullptr);
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (group == nullptr) {
        spdlog::warn("confirmScreenColorCordinate: no output group in use");
        return false;
    }
    const tagSOGPreciseColorManagement pcm = group->GetOGpreciseColorManagement();
    std::vector<SCabinetParam> used;
    CDeviceBase* device = precise_color::deviceBase();
    if (device != nullptr) {
        device->GetUsedParamInfo(used);
    }
    // A non-empty list proves that device is not null, because only the device fills it. The first
    // parameter set in use decides for the whole screen.
    if (!used.empty() && device->IsUseCustomColorGamut(used.front().param_id)) {
        *screen = toCordinate(device->GetCustomColorGamut());
    } else if (pcm.afterCaliScreenLxyMode == 2) {
        // The index comes from the settings, so it is checked before the table is read; on failure
        // *screen stays unchanged.
        if (pcm.afterCaliScreenColorSpace >= kScreenColorSpaceCount) {
            spdlog::warn("confirmScreenColorCordinate: after-calibration colour space {} is not known, no screen gamut",
                         pcm.afterCaliScreenColorSpace);
            return false;
        }
        *screen = m_screenColorSpace[pcm.afterCaliScreenColorSpace];
    } else if (pcm.afterCaliScreenLxyMode == 1) {
        *screen = toCordinate(pcm.afterCaliScreenCustomLxy);
    } else if (pcm.afterCaliScreenLxyMode == 0) {
        // In mode 0 a gamut is supplied only when HDR is exactly 1 and the colour space is 7; it
        // is then preset 0. Other combinations return false without writing *screen.
        if (bHDREnable != 1 || colorSpace != kStdBT2020) {
            return false;
        }
        *screen = m_screenColorSpace[0];
        spdlog::info("CPreciseColorManagement confirmScreenColorCordinate bNeedConvertSAToTarget = {}", 1);
    }
    spdlog::debug(
        "confirmScreenColorCordinate screen redl={}, redx={}, redy={}, greenl={}, greenx={}, greeny={}, bluel={}, "
        "bluex={}, bluey={}, whitel={}, whitex={}, whitey={}",
        screen->red.l, screen->red.x, screen->red.y, screen->green.l, screen->green.x, screen->green.y,
        screen->blue.l, screen->blue.x, screen->blue.y, screen->white.l, screen->white.x, screen->white.y);
    return true;
}

// Fills *out whenever there is a group and a place to write, even if the result is false. True
// needs both calibration modes to be non-zero, so before-calibration values count only together
// with after-calibration ones.
bool CPreciseColorManagement::getScreenColorCordinateBeforeCali(tagSSenderColorCordinate* out)
{
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (group == nullptr || out == nullptr) {
        return false;
    }
    const tagSOGPreciseColorManagement pcm = group->GetOGpreciseColorManagement();
    *out = toCordinate(pcm.beforeCaliScreenCustomLxy);
    return pcm.beforeCaliScreenLxyMode != 0 && pcm.afterCaliScreenLxyMode != 0;
}

// Fits the video colours to the triangle of the three given primaries. Only x and y take part; the
// l values are ignored.
tagSSenderTargetCordinate CPreciseColorManagement::approximate(const tagSLXY& red, const tagSLXY& green,
                                                               const tagSLXY& blue,
                                                               const tagSSenderTargetCordinate& video) const
{
    const CPolygon::Point source[3] = {{red.x, red.y}, {green.x, green.y}, {blue.x, blue.y}};
    const CPolygon sourceTriangle(source, 3);
    const CPolygon::Point primaries[3] = {moved(sourceTriangle, video.redX, video.redY),
                                          moved(sourceTriangle, video.greenX, video.greenY),
                                          moved(sourceTriangle, video.blueX, video.blueY)};
    // The white point is fitted to the triangle of the moved primaries, not to the source
    // triangle, so this has to come after they are settled.
    const CPolygon::Point white = moved(CPolygon(primaries, 3), video.whiteX, video.whiteY);
    tagSSenderTargetCordinate result{};
    result.redX = primaries[0].x;
    result.redY = primaries[0].y;
    result.greenX = primaries[1].x;
    result.greenY = primaries[1].y;
    result.blueX = primaries[2].x;
    result.blueY = primaries[2].y;
    result.whiteX = white.x;
    result.whiteY = white.y;
    return result;
}

// Fits the video to the measured gamut after calibration. The screen's white is logged but has no
// part in the result.
tagSSenderTargetCordinate CPreciseColorManagement::approximateEffectColorSpaceToScreen(
    tagSOGAfterCaliScreenCustomLxy* screen, tagSSenderTargetCordinate* video)
{
    assert(screen != nullptr && video != nullptr);
    const tagSSenderColorCordinate s = toCordinate(*screen);
    const tagSSenderTargetCordinate result = approximate(s.red, s.green, s.blue, *video);
    spdlog::debug("approximateEffectColorSpaceToScreen");
    spdlog::debug("screen redx={}, redy={}, greenx={}, greeny={}, bluex={}, bluey={}, whitex={}, whitey={}", s.red.x,
                  s.red.y, s.green.x, s.green.y, s.blue.x, s.blue.y, s.white.x, s.white.y);
    logTarget("video", *video);
    logTarget("target", result);
    return result;
}

tagSSenderTargetCordinate CPreciseColorManagement::approximateEffectColorSpaceToCustom(
    tagSSenderTargetCordinate* custom, tagSSenderTargetCordinate* video)
{
    assert(custom != nullptr && video != nullptr);
    // The zeros fill the l slots, which approximate does not read. The custom white point is not
    // passed on: the white in the result comes from the video.
    const tagSSenderTargetCordinate result = approximate({0.0f, custom->redX, custom->redY},
                                                         {0.0f, custom->greenX, custom->greenY},
                                                         {0.0f, custom->blueX, custom->blueY}, *video);
    spdlog::debug("approximateEffectColorSpaceToCustom");
    logCustom(custom->redX, custom->redY, custom->greenX, custom->greenY, custom->blueX, custom->blueY);
    logTarget("video", *video);
    logTarget("target", result);
    return result;
}

// Computes the same as approximateEffectColorSpaceToScreen for the same input; the two differ only
// in what they log. The inputs are read and not changed.
tagSSenderTargetCordinate CPreciseColorManagement::approximateEffectColorSpaceToCustom(
    tagSOGAfterCaliScreenCustomLxy* custom, tagSSenderTargetCordinate* video)
{
    assert(custom != nullptr && video != nullptr);
    const tagSSenderColorCordinate c = toCordinate(*custom);
    const tagSSenderTargetCordinate result = approximate(c.red, c.green, c.blue, *video);
    spdlog::debug("approximateEffectColorSpaceToCustom");
    logCustom(c.red.x, c.red.y, c.green.x, c.green.y, c.blue.x, c.blue.y);
    logTarget("video", *video);
    logTarget("target", result);
    return result;
}
