#include <cassert>
#include <memory>

#include <spdlog/spdlog.h>

#include "calc/CCT2ColorCoord.h"
#include "hardware/PreciseColorManagement.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr int32_t kWhiteFromTemperature = 2;
constexpr int32_t kSelectScreen = 1;
constexpr int32_t kSelectCustom = 2;

// The white of a colour temperature; (0, 0) when the temperature lies
// outside what the conversion takes (the coefficient step then falls back).
SPointF whiteOfTemperature(double colorTemperature)
{
    SPointF white;
    CCCT2ColorCoord cct;
    cct.CCTtoColorCoord(static_cast<float>(colorTemperature), &white, false);
    spdlog::info("SetParamInfoToProcessor CCTtoColorCoord colorTemperature = {},x = {},y = {}", colorTemperature,
                 white.x, white.y);
    return white;
}

tagSSenderColorCordinate driftLxy(float temperature, uint32_t paramId)
{
    const STemperatureDriftData d =
        CDeviceSimulator::m_helper.getRcvCardSimulator()->GetCabinetScreenLxyList(paramId, temperature);
    return {{d.RL, d.RX, d.RY}, {d.GL, d.GX, d.GY}, {d.BL, d.BX, d.BY}, {d.WL, d.WX, d.WY}};
}

tagSSenderColorCordinate achievable(const SCabinetColorSpace& c)
{
    auto f = [](double v) { return static_cast<float>(v); };
    return {{f(c.red_luminance), f(c.red_x), f(c.red_y)},
            {f(c.green_luminance), f(c.green_x), f(c.green_y)},
            {f(c.blue_luminance), f(c.blue_x), f(c.blue_y)},
            {f(c.white_luminance), f(c.white_x), f(c.white_y)}};
}

bool useCustomGamut(CDeviceBase* device, uint32_t paramId)
{
    return device != nullptr && device->IsUseCustomColorGamut(paramId);
}

SDColorGamutInfo customGamut(CDeviceBase* device)
{
    return device != nullptr ? device->GetCustomColorGamut() : SDColorGamutInfo();
}

SInputColorSpace dynaColorSpace(CDeviceBase* device)
{
    return device != nullptr ? device->GetDynaColorSpace() : SInputColorSpace();
}

// One primary of a per-primary selection: the screen's x, y or the custom x, y.
tagSLXY pickPrimary(int32_t selection, const tagSLXY& screen, double customX, double customY)
{
    if (selection == kSelectScreen) {
        return {0.0f, screen.x, screen.y};
    }
    return {0.0f, static_cast<float>(customX), static_cast<float>(customY)};
}

void logScreen(const char* what, const tagSSenderColorCordinate& s)
{
    spdlog::info(
        "{} screen redl={}, redx={}, redy={}, greenl={}, greenx={}, greeny={}, bluel={}, bluex={}, bluey={}, "
        "whitel={}, whitex={}, whitey={}",
        what, s.red.l, s.red.x, s.red.y, s.green.l, s.green.x, s.green.y, s.blue.l, s.blue.x, s.blue.y, s.white.l,
        s.white.x, s.white.y);
}

}  // namespace

using precise_color::toCordinate;
using precise_color::toLxy;

bool CPreciseColorManagement::confirmTargetCordinateAndGammaNew(int bDynaValid, float temperature,
                                                                SCabinetParam param, uint8_t bHDREnable,
                                                                tagSSenderTargetCordinate* target,
                                                                uint8_t* eotfRange)
{
    assert(target != nullptr && eotfRange != nullptr);
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    tagSOGLayerInfoData layer0;
    if (group == nullptr || group->GetOGLayerInfo(0, layer0) == 0) {
        spdlog::warn("confirmTargetCordinateAndGammaNew: no output group in use or no layer 0");
        return false;
    }
    const uint8_t eotf = eotfRangeCode(bHDREnable, static_cast<uint8_t>(group->GetOGHdr() & 0xFF));
    CDeviceBase* device = precise_color::deviceBase();
    const SInputColorSpace dyna = dynaColorSpace(device);
    tagSSenderTargetCordinate video{};
    if (dyna.bHDMInfoframe) {
        uint8_t code = 0;
        if (!infoFrameColorSpace(*group, &video, &code)) {
            return false;
        }
    } else {
        spdlog::info("isRcvInFoFrame = FALSE");
        auto f = [](double v) { return static_cast<float>(v); };
        video = {f(dyna.redTargetX),   f(dyna.redTargetY),  f(dyna.greenTargetX), f(dyna.greenTargetY),
                 f(dyna.blueTargetX),  f(dyna.blueTargetY), f(dyna.whiteTargetX), f(dyna.whiteTargetY)};
        if (dyna.enWhitePointType == kWhiteFromTemperature) {
            const SPointF white = whiteOfTemperature(dyna.colorTemperature);
            video.whiteX = white.x;
            video.whiteY = white.y;
        }
    }
    *eotfRange = eotf;
    spdlog::info(
        "confirmTargetCordinateAndGammaNew video redx={}, redy={}, greenx={}, greeny={}, bluex={}, bluey={}, "
        "whitex={}, whitey={}",
        video.redX, video.redY, video.greenX, video.greenY, video.blueX, video.blueY, video.whiteX, video.whiteY);
    tagSOGAfterCaliScreenCustomLxy source = calSrcInfoWhenTargetTransNeed(bDynaValid, temperature, param);
    // Both selections approximate to the same source gamut; only their logs differ.
    if (param.color_space.selected_space == kSelectCustom) {
        *target = approximateEffectColorSpaceToCustom(&source, &video);
    } else if (param.color_space.selected_space == kSelectScreen) {
        *target = approximateEffectColorSpaceToScreen(&source, &video);
    } else {
        *target = video;
    }
    return true;
}

tagSOGAfterCaliScreenCustomLxy CPreciseColorManagement::calSrcInfoWhenTargetTransNeed(int bDynaValid,
                                                                                      float temperature,
                                                                                      SCabinetParam param)
{
    const SCabinetColorSpace& space = param.color_space;
    if (space.selected_space != kSelectScreen && space.selected_space != kSelectCustom) {
        return toLxy(tagSSenderColorCordinate{});
    }
    CDeviceBase* device = precise_color::deviceBase();
    const bool custom = useCustomGamut(device, param.param_id);
    tagSSenderColorCordinate screenValue;
    if (bDynaValid != 0) {
        screenValue = driftLxy(temperature, param.param_id);
    } else if (custom) {
        screenValue = toCordinate(customGamut(device));
    } else {
        screenValue = achievable(space);
    }
    if (space.selected_space == kSelectScreen) {
        return toLxy(screenValue);
    }
    tagSSenderColorCordinate source{};
    source.red = pickPrimary(space.red_space, screenValue.red, space.red_custom_x, space.red_custom_y);
    source.green = pickPrimary(space.green_space, screenValue.green, space.green_custom_x, space.green_custom_y);
    source.blue = pickPrimary(space.blue_space, screenValue.blue, space.blue_custom_x, space.blue_custom_y);
    if (bDynaValid != 0 || custom) {
        source.white = screenValue.white;
    } else {
        const SInputColorSpace dyna = dynaColorSpace(device);
        if (dyna.bHDMInfoframe) {
            source.white = {0.0f, 0.3127f, 0.3290f};
        } else {
            source.white = {0.0f, static_cast<float>(dyna.whiteTargetX), static_cast<float>(dyna.whiteTargetY)};
            if (dyna.enWhitePointType == kWhiteFromTemperature) {
                const SPointF white = whiteOfTemperature(dyna.colorTemperature);
                source.white.x = white.x;
                source.white.y = white.y;
            }
        }
    }
    return toLxy(source);
}

bool CPreciseColorManagement::confirmScreenColorCordinateNew(int bDynaValid, float temperature, SCabinetParam param,
                                                             tagSSenderColorCordinate* screen)
{
    assert(screen != nullptr);
    CDeviceBase* device = precise_color::deviceBase();
    if (bDynaValid != 0) {
        *screen = driftLxy(temperature, param.param_id);
    } else if (useCustomGamut(device, param.param_id)) {
        *screen = toCordinate(customGamut(device));
    } else {
        *screen = achievable(param.color_space);
    }
    logScreen("confirmScreenColorCordinate", *screen);
    return true;
}

bool CPreciseColorManagement::getScreenColorCordinateBeforeCaliNew(SReceiverStatus& receiver,
                                                                   tagSSenderColorCordinate* out)
{
    const SDColorGamutInfo origin = receiver.GetOriginGamut();
    if (out == nullptr || !origin.IsValid()) {
        return false;
    }
    *out = toCordinate(origin);
    logScreen("getScreenColorCordinateBeforeCaliNew", *out);
    return true;
}
