/*
 * Turns each cabinet request into one call on CMiravoHelper. The payload is parsed into its
 * protobuf message, the fields are converted to the helper's argument types, and what the helper
 * returns usually goes into the outcome through result(). The converters in the unnamed namespace
 * are handed to records(), which applies them to the entries of a repeated field. Nothing is kept
 * between calls, so the handlers have no order among themselves on this side of the helper.
 */
#include "miravo/CabinetHandlers.h"

#include <string>
#include <vector>

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"

namespace {

using requestmessage::parsed;
using requestmessage::records;
using requestmessage::result;
using requestmessage::texts;

namespace cl = ProjectOperate::CabinetLayout;

// Shared by SetCabinetStringIndex and DeleteAndSetLayout, so both requests read an entry in the
// same way.
SRkCabinetStringIndex stringIndexRecord(const cl::SCabinetStringIndex& m)
{
    return SRkCabinetStringIndex(m.cabinet_id(), m.string_index());
}

SRkCabinetPosition positionRecord(const cl::SCabinetPosition& m)
{
    return SRkCabinetPosition(m.cabinet_id(), m.position_x(), m.position_y());
}

SRkUsedParamColorSpace spaceRecord(const cl::SUsedParamColorSpace& m)
{
    // The initialisers are matched to the members by position alone, so their order must follow
    // the declaration of SRkUsedParamColorSpace; swapping two neighbours of the same type would
    // still compile. Red, green and blue each give a space, an achievable x, y, l and a custom x,
    // y, while white has no custom pair and full_color closes the list.
    return SRkUsedParamColorSpace{m.type_id(),          m.color_space(),        m.red_space(),
                                  m.achievable_red_x(), m.achievable_red_y(),   m.achievable_red_l(),
                                  m.custom_red_x(),     m.custom_red_y(),       m.green_space(),
                                  m.achievable_green_x(), m.achievable_green_y(), m.achievable_green_l(),
                                  m.custom_green_x(),   m.custom_green_y(),     m.blue_space(),
                                  m.achievable_blue_x(), m.achievable_blue_y(), m.achievable_blue_l(),
                                  m.custom_blue_x(),    m.custom_blue_y(),      m.white_space(),
                                  m.achievable_white_x(), m.achievable_white_y(), m.achievable_white_l(),
                                  m.full_color()};
}

// Serves both the single and the batch request, so a field added here reaches AddNewCabinet and
// AddMultiCabinet alike. Members are assigned by name, so the order of these lines does not
// matter, unlike in spaceRecord.
SRkAddCaninets cabinetRecord(const cl::CAddNewCabinet& m)
{
    SRkAddCaninets cabinet;
    cabinet.cabinetId = m.cabinet_id();
    cabinet.portIndex = m.port_index();
    cabinet.stringIndex = m.string_index();
    cabinet.zOrder = m.zorder();
    cabinet.layerId = m.layer_id();
    cabinet.groupId = m.group_id();
    cabinet.typeId = m.type_id();
    cabinet.x = m.position_x();
    cabinet.y = m.position_y();
    cabinet.width = m.width();
    cabinet.height = m.height();
    return cabinet;
}

}  // namespace

namespace cabinets {

void AddNewCabinet(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.AddNewCabinet(cabinetRecord(parsed<cl::CAddNewCabinet>(request))));
}

void DeleteCabinet(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The parsed message is a temporary that lives until the end of this statement, long enough
    // for texts() to read the id list from it.
    result(outcome, helper.DeleteCabinet(texts(parsed<cl::CDeleteCabinet>(request).cabinet_id())));
}

void SetCabinetZOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The message is kept in a local because two of its fields are needed; parsing inside the
    // argument list would do the work twice.
    const auto m = parsed<cl::CSetCabinetZOrder>(request);
    result(outcome, helper.SetCabinetZOrder(m.cabinet_id(), m.zorder()));
}

void SetCabinetBelongLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetBelongLayer>(request);
    result(outcome, helper.SetCabinetBelongLayer(texts(m.cabinet_id()), m.layer_id()));
}

void SetCabinetBelongGroup(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetBelongGroup>(request);
    result(outcome, helper.SetCabinetBelongGroup(texts(m.cabinet_id()), m.group_id()));
}

void SetCabinetParamType(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetParamType>(request);
    // One type, width and height go with the whole id list; cabinets that need different sizes
    // take separate requests.
    result(outcome, helper.SetCabinetParamType(texts(m.cabinet_id()), m.type_id(), m.width(), m.height()));
}

void SetCabinetPosition(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    // The helper's return value is dropped on purpose and the outcome stays as the caller passed
    // it in, so a failed move is not reported from here.
    const auto m = parsed<cl::CSetCabinetPosition>(request);
    (void)helper.SetCabinetPosition(records(m.cabinet_pos_infos(), positionRecord));
}

void SetCabinetStringIndex(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetStringIndex>(request);
    result(outcome, helper.SetCabinetStringIndex(records(m.cabinet_string_indexs(), stringIndexRecord)));
}

void SetCabinetLocked(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetLocked>(request);
    result(outcome, helper.SetCabinetLocked(texts(m.cabinet_id()), m.is_locked()));
}

void SetCabinetOverrideGain(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                            CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetOverrideGain>(request);
    // The switch and the four gains are single values that go with the whole list of ids.
    result(outcome, helper.SetCabinetOverrideGain(texts(m.cabinet_id()), m.is_enable(), m.intensity_gain(),
                                                  m.red_gain(), m.green_gain(), m.blue_gain()));
}

void SetUsedParamColorSpace(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    // As in SetCabinetPosition, the return value is discarded and the outcome is not touched.
    const auto m = parsed<cl::CSetUsedParamColorSpace>(request);
    (void)helper.SetUsedParamColorSpace(records(m.used_param_space_infos(), spaceRecord));
}

void AddMultiCabinet(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CAddMultiCabinet>(request);
    // The whole batch goes to the helper in one call, so the sender gets one result for all the
    // cabinets and not one for each.
    result(outcome, helper.AddMultiCabinet(records(m.cabinets_infos(), cabinetRecord)));
}

void DeleteAndSetLayout(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CDeleteAndSetLayout>(request);
    // The ids to delete and the new string indexes come from the same message and are passed on
    // together, which gives a single result for both halves of the change.
    const std::vector<std::string> removed = texts(m.delete_cabinet_id());
    result(outcome, helper.DelteCabinetAndSetLayout(removed, records(m.cabinet_string_indexs(), stringIndexRecord)));
}

}  // namespace cabinets
