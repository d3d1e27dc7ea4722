#include "miravo/PictureHandlers.h"

#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.Blackout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"

namespace picture {
namespace {

using requestmessage::parsed;
using requestmessage::refused;
using requestmessage::result;

namespace tp = ProjectOperate::TestPattern;
namespace gc = ProjectOperate::GlobalColor;

}  // namespace

void TestpatternFormat(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<tp::CSetTestpatternFormat>(request);
    result(outcome, helper.SetTestpatternFormat(m.format(), m.is_restrict_to()));
}

void Adjustment(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<tp::CSetAdjustment>(request);
    result(outcome, helper.SetAdjustment(m.speed(), m.spacing(), m.gradient_stretch()));
}

void CustomColor(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<tp::CSetCustomColor>(request);
    result(outcome, helper.SetCustomColor(m.red(), m.green(), m.blue()));
}

void ImportPicture(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<tp::CImportPicture>(request);
    if (m.file_datas_size() != 1) {
        refused(outcome, fmt::format("{} file elements; it takes one", m.file_datas_size()));
        return;
    }
    // The element is passed as it lies in the message: the helper refuses an
    // oversized one before anything is copied.
    const std::string& file = m.file_datas(0);
    result(outcome, helper.ImportPicture(file.data(), static_cast<int>(file.size())));
}

void CaptureSignalAsPic(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    int length = 0;
    result(outcome, helper.CaptureSignalAsPic(nullptr, length));
}

void ClearCustomPicture(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.ClearCustomPicture());
}

void BlackoutFadeTime(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ProjectOperate::Blackout::CSetBlackoutFadeTime>(request);
    result(outcome, helper.SetBlackoutFadeTime(m.fade_time()));
}

void GlobalBrightness(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetGlobalBrightness>(request);
    result(outcome, helper.SetGlobalBrightness(m.brightness(), m.is_brightness_overdrive()));
}

void GlobalColorTemperature(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                            CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetGlobalColorTemperature>(request);
    result(outcome,
           helper.SetGlobalColorTemperature(m.color_temperature(), m.color_temperature_enable(), m.is_support_enable()));
}

void Gamma(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetGamma(parsed<gc::CSetGamma>(request).gamma()));
}

void Glowmetry(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetGlowmetry>(request);
    result(outcome, helper.SetGlowmetry(m.is_pemra_bit(), m.is_grayscale_refinement()));
}

void ColorGain(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetColorGain>(request);
    result(outcome, helper.SetColorGain(m.intensity_gain(), m.red_gain(), m.green_gain(), m.blue_gain()));
}

void BrightnessAdjustType(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetBrightnessAdjustType>(request);
    result(outcome, helper.SetBrightnessAdjustType(m.brightnessadjusttype(), m.override_percent()));
}

void GrayscaleOptimization(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetGrayscaleOptimization>(request);
    result(outcome, helper.SetGrayscaleOptimization(m.is_grayscale_optimization()));
}

void ThermalEffectRemoval(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetThermalEffectRemoval>(request);
    result(outcome, helper.SetThermalEffectRemoval(m.is_thermal_removal(), m.temperature_source(),
                                                   m.custom_temperature()));
}

void PeakBrightness(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gc::CSetPeakBrightness>(request);
    result(outcome, helper.SetPeakBrightness(m.is_peakbrightness_enable(), m.peak_brightness()));
}

}  // namespace picture
