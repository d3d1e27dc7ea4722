/*
 * Unpacks the protobuf message of a view, output-port or preset request, passes its fields to the
 * matching helper operation and hands that operation's return value to result() together with the
 * outcome. The handlers keep no state between calls and check no ranges, so values reach the
 * helper as they were received. A field absent from the message reads as its protobuf default.
 * ImportBackground is the one handler that can answer without calling the helper.
 */
#include "miravo/ViewHandlers.h"

#include <fmt/format.h>
#include <string>

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.OutputPort.pb.h"
#include "vprotocal/protobuf/ProjectOperate.PresetsParam.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ViewParam.pb.h"

namespace view {
namespace {

using requestmessage::parsed;
using requestmessage::refused;
using requestmessage::result;

namespace vp = ProjectOperate::ViewParam;
namespace op = ProjectOperate::OutputPort;
namespace pp = ProjectOperate::PresetsParam;

}  // namespace

void CanvasSize(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The frame rate of the message is not passed on.
    const auto m = parsed<vp::CSetCanvasSizeFramerate>(request);
    result(outcome, helper.SetCanvasSize(m.select_item(), m.width(), m.height()));
}

void BackgroundConfig(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // All four values go in one call, so a request meant only to change the visibility still
    // passes on its zoom and offsets, as defaults if they are absent.
    const auto m = parsed<vp::CSetBackgroundConfig>(request);
    result(outcome, helper.SetBackgroundConfig(m.is_visible(), m.zoom_ratio(), m.offset_x(), m.offset_y()));
}

void ImportBackground(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<vp::CImportBackground>(request);
    // The count is tested before element 0 is read, because indexing an empty repeated field is
    // out of range. Two elements are refused as well, instead of silently taking the first.
    if (m.file_datas_size() != 1) {
        refused(outcome, fmt::format("{} file elements; it takes one", m.file_datas_size()));
        return;
    }
    // Passed as it lies in the message: the device model refuses an
    // oversized picture before anything is copied.
    const std::string& file = m.file_datas(0);
    // The pointer refers to bytes owned by m, so it holds only until this handler returns. A
    // single empty element passes the count test and arrives with length 0.
    result(outcome, helper.ImportBackground(file.data(), static_cast<int>(file.size())));
}

void ClearBackground(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.ClearBackground());
}

void GridInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<vp::CSetGridInfo>(request);
    // Spacing stands between blue and alpha in this call, while NetworkPortColor passes alpha
    // straight after blue; mind the order when copying one call to the other.
    result(outcome, helper.SetGridInfo(m.red(), m.green(), m.blue(), m.spacing(), m.alpha()));
}

void HDREnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The parsed message is a temporary that lives until the end of the full statement, long
    // enough for its field to be read.
    result(outcome, helper.SetHDREnable(parsed<vp::CSetHDREnable>(request).is_enable()));
}

void CanvasEditEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetCanvasEditEnable(parsed<vp::CSetCanvasEditEnable>(request).is_enable()));
}

void ShowGroupName(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetShowGroupName(parsed<vp::CSetShowGroupName>(request).is_enable()));
}

void ViewScalingOffset(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<vp::CSetViewScalingOffset>(request);
    result(outcome, helper.SetViewScalingOffset(m.scaling(), m.offset_x(), m.offset_y()));
}

void NetworkPortColor(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<op::CSetNetworkPortColor>(request);
    result(outcome, helper.SetNetworkPortColor(m.global_port_index(), m.red(), m.green(), m.blue(), m.alpha()));
}

void NetworkPortOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<op::CSetNetworkPortOrder>(request);
    result(outcome, helper.SetNetworkPortOrder(m.global_port_index(), m.enable()));
}

void CancelPreset(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.CancelPreset(parsed<pp::CCancelPreset>(request).preset_index()));
}

void PresetName(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pp::CSetPresetName>(request);
    result(outcome, helper.SetPresetName(m.preset_index(), m.preset_name()));
}

void PresetConfig(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pp::CSetPresetConfig>(request);
    // The name travels with the four masks, so a request that leaves it empty hands an empty name
    // to the helper. PresetName is the handler that passes a name alone.
    result(outcome, helper.SetPresetConfig(m.preset_index(), m.preset_name(), m.color_mask(), m.position_mask(),
                                           m.video_mask(), m.dynamic_color_mask()));
}

void LoadPreset(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.LoadPreset(parsed<pp::CLoadPreset>(request).preset_index()));
}

}  // namespace view
