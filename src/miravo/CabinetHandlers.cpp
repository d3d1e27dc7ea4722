#include "miravo/CabinetHandlers.h"

#include <string>
#include <vector>

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"

namespace {

using requestmessage::parsed;
using requestmessage::result;

namespace cl = ProjectOperate::CabinetLayout;

std::vector<std::string> ids(const google::protobuf::RepeatedPtrField<std::string>& field)
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(field.size()));
    for (int i = 0; i < field.size(); ++i) {
        out.push_back(field.Get(i));
    }
    return out;
}

std::vector<SRkCabinetStringIndex> stringIndexes(
    const google::protobuf::RepeatedPtrField<cl::SCabinetStringIndex>& field)
{
    std::vector<SRkCabinetStringIndex> out;
    out.reserve(static_cast<size_t>(field.size()));
    for (int i = 0; i < field.size(); ++i) {
        out.emplace_back(field.Get(i).cabinet_id(), field.Get(i).string_index());
    }
    return out;
}

SRkUsedParamColorSpace spaceRecord(const cl::SUsedParamColorSpace& m)
{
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
    result(outcome, helper.DeleteCabinet(ids(parsed<cl::CDeleteCabinet>(request).cabinet_id())));
}

void SetCabinetZOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetZOrder>(request);
    result(outcome, helper.SetCabinetZOrder(m.cabinet_id(), m.zorder()));
}

void SetCabinetBelongLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetBelongLayer>(request);
    result(outcome, helper.SetCabinetBelongLayer(ids(m.cabinet_id()), m.layer_id()));
}

void SetCabinetBelongGroup(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetBelongGroup>(request);
    result(outcome, helper.SetCabinetBelongGroup(ids(m.cabinet_id()), m.group_id()));
}

void SetCabinetParamType(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetParamType>(request);
    result(outcome, helper.SetCabinetParamType(ids(m.cabinet_id()), m.type_id(), m.width(), m.height()));
}

void SetCabinetPosition(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    const auto m = parsed<cl::CSetCabinetPosition>(request);
    std::vector<SRkCabinetPosition> positions;
    positions.reserve(static_cast<size_t>(m.cabinet_pos_infos_size()));
    for (int i = 0; i < m.cabinet_pos_infos_size(); ++i) {
        const cl::SCabinetPosition& p = m.cabinet_pos_infos(i);
        positions.emplace_back(p.cabinet_id(), p.position_x(), p.position_y());
    }
    (void)helper.SetCabinetPosition(positions);
}

void SetCabinetStringIndex(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                           CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetStringIndex>(request);
    result(outcome, helper.SetCabinetStringIndex(stringIndexes(m.cabinet_string_indexs())));
}

void SetCabinetLocked(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetLocked>(request);
    result(outcome, helper.SetCabinetLocked(ids(m.cabinet_id()), m.is_locked()));
}

void SetCabinetOverrideGain(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                            CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CSetCabinetOverrideGain>(request);
    result(outcome, helper.SetCabinetOverrideGain(ids(m.cabinet_id()), m.is_enable(), m.intensity_gain(),
                                                  m.red_gain(), m.green_gain(), m.blue_gain()));
}

void SetUsedParamColorSpace(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    const auto m = parsed<cl::CSetUsedParamColorSpace>(request);
    std::vector<SRkUsedParamColorSpace> spaces;
    spaces.reserve(static_cast<size_t>(m.used_param_space_infos_size()));
    for (int i = 0; i < m.used_param_space_infos_size(); ++i) {
        spaces.push_back(spaceRecord(m.used_param_space_infos(i)));
    }
    (void)helper.SetUsedParamColorSpace(spaces);
}

void AddMultiCabinet(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CAddMultiCabinet>(request);
    std::vector<SRkAddCaninets> cabinets;
    cabinets.reserve(static_cast<size_t>(m.cabinets_infos_size()));
    for (int i = 0; i < m.cabinets_infos_size(); ++i) {
        cabinets.push_back(cabinetRecord(m.cabinets_infos(i)));
    }
    result(outcome, helper.AddMultiCabinet(cabinets));
}

void DeleteAndSetLayout(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cl::CDeleteAndSetLayout>(request);
    const std::vector<std::string> removed = ids(m.delete_cabinet_id());
    result(outcome, helper.DelteCabinetAndSetLayout(removed, stringIndexes(m.cabinet_string_indexs())));
}

}  // namespace cabinets
