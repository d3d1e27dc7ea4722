// Dynamic gamut: the output group's precise colour management, then the
// gamut and receiving-card colour resent from it.
#include <spdlog/spdlog.h>

#include "calc/CCT2ColorCoord.h"
#include "core/ValueTypes.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/COutputGroup.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

using transshared::outputGroupInUse;

namespace {

// Chromaticities and colour temperatures travel in units of 1e-5.
constexpr double kScale = 100000.0;
// The float twin of kScale keeps the chromaticity arithmetic in single precision, the type of the
// colour-space fields.
constexpr float kScaleF = 100000.0F;

// Resends everything that depends on the group's gamut: the conversion coefficients, then the
// receiving cards' colour space and colour for all ports. The frames take no gamut values as
// arguments, so the group has to be updated before this call.
void sendGamutAndCardColour()
{
    CArmToFpgaFrame::setGamutConversionCoefficient();
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(CMiravoTrans::kAllPorts, 0, CMiravoTrans::kAllPorts, false);
    CArmToFpgaFrame::setRcvCardsRealTimeColor(CMiravoTrans::kAllPorts, 0, 0);
}

}  // namespace

// The cards' colour is resent even when no output group is in use or the switch already had this
// value.
bool CMiravoTrans::SetDynaOnOff(bool enable)
{
    if (COutputGroup* group = outputGroupInUse()) {
        group->EnableOGPreciseColorManagement(enable ? 1 : 0);
    }
    DealAllNetportRcvColorInfo(1, 1);
    return true;
}

bool CMiravoTrans::SetDynaColorTempAdjust(bool enable)
{
    if (COutputGroup* group = outputGroupInUse()) {
        group->SetOGDynamicColorTemperatureSwitch(enable ? 1 : 0);
    }
    DealAllNetportRcvColorInfo(1, 1);
    return true;
}

// Chromaticities arrive as integers in units of 1e-5 and are stored as fractions. The result is
// always true, so a caller cannot tell a change from an unchanged setting or from the lack of an
// output group.
bool CMiravoTrans::SetDynaColorspace(int globalSelect, int redSelect, int redX, int redY, int greenSelect,
                                     int greenX, int greenY, int blueSelect, int blueX, int blueY, int whiteSelect,
                                     int whiteX, int whiteY, int colorTemperature, bool hdmiInfoFrame)
{
    spdlog::info("SetDynaColorspace quickSet = {},redSpace = {},redX = {},redY = {},greenSpace = {},greenX = {},"
                 "greenY = {},blueSpace = {},blueX = {},blueY = {},whiteSpace = {},whiteX = {},whiteY = {},"
                 "colorTemper = {},bHdmi = {}",
                 globalSelect, redSelect, redX, redY, greenSelect, greenX, greenY, blueSelect, blueX, blueY,
                 whiteSelect, whiteX, whiteY, colorTemperature, hdmiInfoFrame);
    // Only with selection 2 does the colour temperature replace the white point passed in. Other
    // selections use whiteX and whiteY as given.
    if (whiteSelect == 2) {
        // The temperature uses the same scale as the chromaticities: 650000000 stands for 6500 K.
        const auto kelvin = static_cast<float>(colorTemperature / kScale);
        SPointF white;
        if (CCCT2ColorCoord().CCTtoColorCoord(kelvin, &white, false)) {
            spdlog::info("SetDynaColorspace x = {},y = {}", white.x, white.y);
            // The result goes back to integer units, 0.25 to 25000, so that the block below treats
            // a calculated white point like one passed in. If the conversion fails, the passed one
            // remains.
            whiteX = static_cast<int>(white.x * kScaleF);
            whiteY = static_cast<int>(white.y * kScaleF);
        } else {
            spdlog::warn("SetDynaColorspace colorTemperature = {} is outside 1000 to 25000 K, white point kept",
                         kelvin);
        }
    }
    tagSOGCustomOutputColorSpace custom;
    custom.redX = static_cast<float>(redX) / kScaleF;
    custom.redY = static_cast<float>(redY) / kScaleF;
    custom.greenX = static_cast<float>(greenX) / kScaleF;
    custom.greenY = static_cast<float>(greenY) / kScaleF;
    custom.blueX = static_cast<float>(blueX) / kScaleF;
    custom.blueY = static_cast<float>(blueY) / kScaleF;
    custom.whiteX = static_cast<float>(whiteX) / kScaleF;
    custom.whiteY = static_cast<float>(whiteY) / kScaleF;

    COutputGroup* group = outputGroupInUse();
    // Without a group nothing is stored, and no frame is sent.
    if (group == nullptr) {
        return true;
    }
    const CMiravoTransDataConverter convert;
    bool changed = group->SetOGOutputColorSpace(convert.TransSignalColorSpace(globalSelect)) != 0;
    // Each setter is called before the || is evaluated, so all three settings are stored even when
    // the first has already changed.
    changed = group->SetOGOutputColorSpaceRcvInfoFrame(hdmiInfoFrame ? 1 : 0) != 0 || changed;
    changed = group->SetOGCustomOutputColorSpace(custom) != 0 || changed;
    // An unchanged colour space costs no traffic. The colour-space conversion frame is sent only
    // on this path; a custom gamut does not resend it.
    if (changed) {
        sendGamutAndCardColour();
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(kAllPorts, 0, 0);
    }
    return true;
}

// Stores luminance and chromaticity of red, green, blue and white for the calibrated screen. No
// change test is made, so every call resends the frames, even without an output group.
bool CMiravoTrans::SetCustomColorGamut(const SDColorGamutInfo& gamut)
{
    if (COutputGroup* group = outputGroupInUse()) {
        // The mode is set to 1 along with the custom values, so callers need no separate call to
        // select it.
        group->SetOGAfterCaliScreenLxyMode(1);
        tagSOGAfterCaliScreenCustomLxy lxy;
        // The gamut fields ending in b supply the L values, those ending in x and y the
        // coordinates.
        lxy.redL = gamut.rb;
        lxy.redX = gamut.rx;
        lxy.redY = gamut.ry;
        lxy.greenL = gamut.gb;
        lxy.greenX = gamut.gx;
        lxy.greenY = gamut.gy;
        lxy.blueL = gamut.bb;
        lxy.blueX = gamut.bx;
        lxy.blueY = gamut.by;
        lxy.whiteL = gamut.wb;
        lxy.whiteX = gamut.wx;
        lxy.whiteY = gamut.wy;
        group->SetOGAfterCaliScreenCustomLxy(lxy);
    }
    sendGamutAndCardColour();
    return true;
}
