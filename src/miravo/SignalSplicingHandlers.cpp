#include "miravo/SignalSplicingHandlers.h"

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.SignalSplicing.pb.h"

namespace signalsplicing {
namespace {

using requestmessage::parsed;
using requestmessage::records;
using requestmessage::result;

namespace ss = ProjectOperate::SignalSplicing;

}  // namespace

std::vector<SRkSignalLayerZOrder> ZOrderRecords(const ss::CSetSignalLayerZOrder& message)
{
    return records(message.orders(), [](const ss::CSignalLayerZOrder& entry) {
        SRkSignalLayerZOrder order;
        order.layerId = entry.layer_id();
        order.zOrder = entry.layer_z_order();
        return order;
    });
}

void AddNewSignalLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ss::CAddNewSignalLayer>(request);
    result(outcome, helper.AddNewSignalLayer(m.layer_id(), m.slot_number(), m.board_type(), m.same_board_index(),
                                             m.signal_index(), m.signal_type(), m.layer_z_order(), m.layer_scaler_x(),
                                             m.layer_scaler_y(), m.layer_scaler_width(), m.layer_scaler_height(),
                                             m.layer_zoom_mode()));
}

void DeleteSignalLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ss::CDeleteSignalLayer>(request);
    result(outcome, helper.DeleteSignalLayer(m.layer_id(), m.is_delete_all()));
}

void LockSignalLayer(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ss::CLockSignalLayer>(request);
    result(outcome, helper.LockSignalLayer(m.layer_id(), m.blocked()));
}

void SignalLayerScaler(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    const auto m = parsed<ss::CSetSignalLayerScaler>(request);
    (void)helper.SetSignalLayerScaler(m.layer_id(), m.layer_scaler_x(), m.layer_scaler_y(), m.layer_scaler_width(),
                                      m.layer_scaler_height(), m.layer_zoom_mode());
}

void SignalLayerZOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetSignalLayerZOrder(ZOrderRecords(parsed<ss::CSetSignalLayerZOrder>(request))));
}

void SignalCutInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ss::CSetSignalCutInfo>(request);
    result(outcome, helper.SetSignalCutInfo(m.slot_number(), m.board_type(), m.same_board_index(), m.signal_index(),
                                            m.signal_type(), m.cut_area_x(), m.cut_area_y(), m.cut_area_width(),
                                            m.cut_area_height(), m.cut_zoom_mode()));
}

void LayerLayoutInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetLayerLayoutInfo(parsed<ss::CSetLayerLayoutInfo>(request).layout_type()));
}

void SignalCropSwith(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ss::CSetSignalCropSwith>(request);
    result(outcome, helper.SetSignalCropSwith(m.slot_number(), m.board_type(), m.same_board_index(), m.signal_index(),
                                              m.signal_type(), m.signal_crop_enable()));
}

void LayerInputSource(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<ss::CSetLayerInputSource>(request);
    result(outcome, helper.SetLayerInputSource(m.layer_id(), m.slot_number(), m.board_type(), m.same_board_index(),
                                               m.signal_index(), m.signal_type()));
}

}  // namespace signalsplicing
