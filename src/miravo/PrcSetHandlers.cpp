#include "miravo/PrcSetHandlers.h"

#include <vector>

#include "vprotocal/protobuf/PrcStatuSet.pb.h"

namespace prcset {
namespace {

template <class Message>
Message parsed(const CMiravoBase::SRequest& request)
{
    Message message;
    (void)message.ParseFromArray(request.payload, request.length);
    return message;
}

void result(CMiravoBase::SOutcome& outcome, bool ok) { outcome.ret.op_result = ok ? 1 : 0; }

}  // namespace

void Name(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto message = parsed<PrcStatuSet::CPrcName>(request);
    result(outcome, helper.SetPrcName(message.name()));
}

void Network(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcNetwork>(request);
    result(outcome, helper.SetPrcNetwork(m.is_from_dhcp(), m.static_ip(), m.subnet_mask(), m.defalut_gateway()));
}

void RearLedLight(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcRcvsRearLedlight>(request);
    result(outcome, helper.SetPrcRcvsRearLedlight(m.is_turn_on(), m.identify_type() != 0));
}

void RestoreFactory(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcRestoreFactory>(request);
    result(outcome, helper.SetPrcRestoreFactory(m.save_ip(), m.save_edid(), m.save_layout()));
}

void TestPattern(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcTestpattern>(request);
    result(outcome, helper.SetPrcTestpattern(m.is_enable(), m.select_item()));
}

void Freeze(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetPrcFreezeout(parsed<PrcStatuSet::CPrcFreezeout>(request).is_turn_on()));
}

void Blackout(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetPrcBlackout(parsed<PrcStatuSet::CPrcBlackout>(request).is_turn_on()));
}

void TimeInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcTimeInfo>(request);
    result(outcome, helper.SetPrcTimeInfo(m.year(), m.month(), m.day(), m.hour(), m.minute(), m.second()));
}

void PushRule(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcPushrule>(request);
    result(outcome, helper.SetPrcPushrule(m.is_prc_temperature(), m.is_freeze(), m.is_blackout(), m.is_test_pattern(),
                                          m.is_signal_picture(), m.is_histogram(), m.is_vector_diagram()));
}

void ResetTransceiver(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<PrcStatuSet::CPrcResetTranscInfo>(request);
    std::vector<SChipMask> selection;
    selection.reserve(static_cast<size_t>(m.select_board_size()));
    for (const PrcStatuSet::CBoardInfo& board : m.select_board()) {
        selection.push_back(
            {board.slot_number(), board.board_type(), board.same_board_index(), board.chip_index(), board.chip_type()});
    }
    result(outcome, helper.ResetTransceiverInfo(m.is_reset_all(), selection));
}

}  // namespace prcset
