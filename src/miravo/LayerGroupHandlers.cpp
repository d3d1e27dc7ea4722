/*
 * Turns decoded layer and group requests into calls on the helper. Each handler decodes the
 * request into its own message type and passes the fields on as plain arguments; with one
 * exception, the helper's return value is then stored in the outcome through result(). The
 * handlers keep no state and do no checking of values, so ranges and unknown ids are left to the
 * helper.
 */
#include "miravo/LayerGroupHandlers.h"

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"

namespace {

using requestmessage::parsed;
using requestmessage::result;

namespace cl = ProjectOperate::CabinetLayout;

}  // namespace

namespace layergroup {

// The message is held in a local, so the name string stays valid for the whole helper call.
void AddNewLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CAddNewLayer>(request);
    result(outcome, helper.AddNewLayer(m.layer_id(), m.layer_name(), m.zorder(), m.is_show()));
}

void DeleteLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // With a single field to read, the temporary message is enough: it lives until the full
    // statement ends.
    result(outcome, helper.DeleteLayer(parsed<cl::CDeleteLayer>(request).layer_id()));
}

void SetLayerName(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetLayerName>(request);
    result(outcome, helper.SetLayerName(m.layer_id(), m.layer_name()));
}

void SetLayerZOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The message type has a plural name, yet one layer id and one z-order are read from it, so a
    // request moves one layer.
    const auto m = parsed<cl::CSetLayersZorder>(request);
    result(outcome, helper.SetLayerZOrder(m.layer_id(), m.zorder()));
}

void SetLayersShow(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetLayersShow>(request);
    result(outcome, helper.SetLayersShow(m.layer_id(), m.is_show()));
}

void AddNewGroup(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CAddNewGroup>(request);
    // The three colour parts and the two position parts are passed by position; swapping
    // neighbours would probably still compile, so keep them in step with the helper's parameters.
    result(outcome, helper.AddNewGroup(m.group_id(), m.group_name(), m.red(), m.green(), m.blue(), m.position_x(),
                                       m.position_y()));
}

void DeleteGroup(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.DeleteGroup(parsed<cl::CDeleteGroup>(request).group_id()));
}

void SetGroupName(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetGroupName>(request);
    result(outcome, helper.SetGroupName(m.group_id(), m.group_name()));
}

// The outcome parameter is unnamed because nothing is written to it; the caller finds it as it was
// passed in.
void SetGroupColor(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    // This request carries an alpha value as well, unlike AddNewGroup, which passes red, green and
    // blue only.
    const auto m = parsed<cl::SetGroupColor>(request);
    (void)helper.SetGroupColor(m.group_id(), m.red(), m.green(), m.blue(), m.alpha());
}

void SetGroupLock(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetGroupLock>(request);
    result(outcome, helper.SetGroupLock(m.group_id(), m.is_locked()));
}

void SetGroupPositon(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetGroupPositon>(request);
    // The position is passed as given, with no clamping or offset here.
    result(outcome, helper.SetGroupPositon(m.group_id(), m.position_x(), m.position_y()));
}

void SetGroupOverrideColor(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetGroupOverrideColor>(request);
    // Eight arguments mix flags with numbers, and C++ converts silently between them, so a wrong
    // order may give no compile error. The enable flag is passed along with the values: they reach
    // the helper even when it is false.
    result(outcome, helper.SetGroupOverrideColor(m.group_id(), m.is_enable(), m.brightness(), m.is_overdrive(),
                                                 m.color_temperature(), m.gamma(), m.is_pemra_bit(),
                                                 m.is_grayscale_refinement()));
}

void SetGroupOverrideGain(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                          CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetGroupOverrideGain>(request);
    // As with the override colour, the gains are passed on whatever the enable flag says.
    result(outcome, helper.SetGroupOverrideGain(m.group_id(), m.is_enable(), m.intensity_gain(), m.red_gain(),
                                                m.green_gain(), m.blue_gain()));
}

}  // namespace layergroup
