#include "miravo/InputColorHandlers.h"

#include <fmt/format.h>
#include <vector>

#include <spdlog/spdlog.h>

#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorCurves.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorMagic.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorReplace.pb.h"
#include "vprotocal/protobuf/ProjectOperate.InputSignal.pb.h"

namespace inputcolor {
namespace {

using requestmessage::parsed;
using requestmessage::refused;
using requestmessage::result;

namespace is = ProjectOperate::InputSignal;
namespace cr = ProjectOperate::ColorReplace;
namespace cm = ProjectOperate::ColorMagic;
namespace cc = ProjectOperate::ColorCurves;
namespace lut = ProjectOperate::C3DLUT;

// An input operation called with the message's five input keys first.
template <class Message, class Operation, class... Values>
bool keyed(CMiravoHelper& helper, Operation operation, const Message& m, Values... values)
{
    return (helper.*operation)(m.slot_number(), m.board_type(), m.same_board_index(), m.signal_index(),
                               m.signal_type(), values...);
}

template <class Points>
std::vector<SRkPoint> points(const Points& list)
{
    std::vector<SRkPoint> out;
    const int count = list.size();
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const cc::SPoint point = list.Get(i);
        out.push_back(SRkPoint{point.x(), point.y()});
    }
    return out;
}

void logLutRequest(const CMiravoBase::SRequest& request)
{
    spdlog::info("3d lut subType{}", static_cast<char>(request.grand));
}

}  // namespace

void SignalEDID(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalEDID>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalEDID, m, m.width(), m.height(), m.framerate(),
                          m.select_item(), m.bit_depth()));
}

void SignalFormat(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalFormat>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalFormat, m, m.color_format(), m.quanti_range()));
}

void GlobalHDRInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetGlobalHDRInfo>(request);
    result(outcome, helper.SetGlobalHDRInfo(m.hdr_format(), m.is_pqmaxcll_override(), m.pqmaxcll_value(),
                                            m.pq_gain(), m.is_pq_auto_brighten(), m.is_hlg_hdr_dynamic_c()));
}

void SignalColorAdjust(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalColorAdjust>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalColorAdjust, m, m.blacklevel(), m.contrast(), m.hue(),
                          m.saturation()));
}

void SignalHightlight(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalHightlight>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalHightlight, m, m.red_hightlight(), m.green_hightlight(),
                          m.blue_hightlight()));
}

void SignalShadow(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalShadow>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalShadow, m, m.red_shadow(), m.green_shadow(),
                          m.blue_shadow()));
}

void SignalColorspace(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalColorspace>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalColorspace, m, m.global_space_select(),
                          m.red_space_select(), m.red_space_x(), m.red_space_y(), m.green_space_select(),
                          m.green_space_x(), m.green_space_y(), m.blue_space_select(), m.blue_space_x(),
                          m.blue_space_y(), m.white_space_select(), m.white_space_x(), m.white_space_y(),
                          m.is_hdmi_coverspace()));
}

void SignalBalance(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalBalance>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalBalance, m, m.balance_value(), m.de_emphasis(),
                          m.output_swing()));
}

void SignalLowLatency(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<is::CSetSignalLowLatency>(request);
    result(outcome, keyed(helper, &CMiravoHelper::SetSignalLowLatency, m, m.benable()));
}

void ColorRepalceEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetColorRepalceEnable(parsed<cr::CSetColorRepalceEnable>(request).is_enable()));
}

void OriTargetColor(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cr::CSetOriTargetColor>(request);
    result(outcome, helper.SetOriTargetColor(m.orginal_red(), m.orginal_green(), m.orginal_blue(), m.target_red(),
                                             m.target_green(), m.target_blue()));
}

void ReplaceRule(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cr::CSetReplaceRule>(request);
    result(outcome, helper.SetReplaceRule(m.color_tolerance(), m.brightness_tolerance(), m.is_apply_to_hue(),
                                          m.is_apply_to_saturation(), m.is_apply_to_brightness()));
}

void ColorReplaceShow(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cr::CSetColorReplaceShow>(request);
    result(outcome, helper.SetColorReplaceShow(m.softness(), m.strength(), m.is_viewmatte(), m.method(),
                                               m.is_skin_tone_protection()));
}

void ColorMagicEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetColorMagicEnable(parsed<cm::CSetColorMagicEnable>(request).is_enable()));
}

void ColorHSV(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cm::CSetColorHSV>(request);
    result(outcome, helper.SetColorHSV(m.color_type(), m.hue(), m.saturation(), m.value()));
}

void ColorRGB(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cm::CSetColorRGB>(request);
    result(outcome, helper.SetColorRGB(m.color_type(), m.red(), m.green(), m.blue()));
}

void ColorCurvesEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetColorCurvesEnable(parsed<cc::CSetColorCurvesEnable>(request).is_enable()));
}

void CurCurvesType(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetCurCurvesType(parsed<cc::CSetCurCurvesType>(request).curve_type()));
}

void CurCurvesLock(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetCurCurvesLock(parsed<cc::CSetCurCurvesLock>(request).is_locked()));
}

void CurvesPosition(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cc::CSetCurvesPosition>(request);
    result(outcome, helper.SetCurvesPosition(m.curve_type(), points(m.curve_points())));
}

void CurvesTable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cc::CSetCurvesTable>(request);
    const std::vector<int> grayScale(m.gray_scale().begin(), m.gray_scale().end());
    result(outcome, helper.SetCurvesTable(m.curve_type(), grayScale));
}

void ReferencesPosition(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cc::CSetReferencePosition>(request);
    result(outcome, helper.SetReferencesPosition(points(m.curve_points())));
}

void Lut3DEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    logLutRequest(request);
    result(outcome, helper.Set3DLUTEnable(parsed<lut::CSet3DLUTEnable>(request).is_enable()));
}

void Lut3DClear(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    logLutRequest(request);
    result(outcome, helper.Clear3DLUTData());
}

void Lut3DStrength(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    logLutRequest(request);
    result(outcome, helper.Set3DLUTStrength(parsed<lut::CSet3DLUTStrength>(request).strength()));
}

void Lut3DFileInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    logLutRequest(request);
    const auto m = parsed<lut::CSet3DLUTFileInfo>(request);
    result(outcome, helper.Set3DLUTFileInfo(m.file_name(), m.title()));
}

void Lut3DTable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    logLutRequest(request);
    const auto m = parsed<lut::CSet3DLUTTable>(request);
    std::vector<SRkCubePosition> entries;
    entries.reserve(static_cast<size_t>(m.cube_pos_infos_size()));
    for (const lut::SCubePosition& entry : m.cube_pos_infos()) {
        entries.push_back(SRkCubePosition{entry.blue_pos(), entry.green_pos(), entry.red_pos()});
    }
    result(outcome, helper.Set3DLUTTable(entries));
}

void Lut3DUnknown(CMiravoHelper&, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    logLutRequest(request);
    refused(outcome, "no such 3D LUT operation");
}

}  // namespace inputcolor
