#include "miravo/NetworkHandlers.h"

#include <fmt/format.h>
#include <string>
#include <vector>

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.Failover.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Network.pb.h"

namespace network {
namespace {

using requestmessage::parsed;
using requestmessage::refused;
using requestmessage::result;

namespace nw = ProjectOperate::Network;
namespace fo = ProjectOperate::Failover;

SSignalMask signalMask(const nw::SInputMask& m)
{
    return SSignalMask{m.slot_number(), m.board_type(), m.same_board_index(), m.signal_index(), m.signal_type()};
}

// The records of a port or fibre backup list, in list order.
template <class List, class Fields>
std::vector<SRkPortBackup> backups(const List& list, Fields fields)
{
    std::vector<SRkPortBackup> records;
    records.reserve(static_cast<size_t>(list.size()));
    for (size_t i = 0; i < static_cast<size_t>(list.size()); ++i) {
        records.push_back(fields(list.Get(static_cast<int>(i))));
    }
    return records;
}

}  // namespace

void BitDepth(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetVideoNetworkBitDepth(parsed<nw::CSetVideoNetworkBitDepth>(request).bit_depth()));
}

void AdditionalVideoDelay(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                          CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetAdditionalVideoDelay(parsed<nw::CSetAdditionalVideoDelay>(request).video_delay()));
}

void GenlockSource(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetGenlockSource>(request);
    result(outcome, helper.SetGenlockSource(m.genlock_source(), m.slot_number(), m.board_type(),
                                            m.same_board_index(), m.signal_index(), m.signal_type(),
                                            m.internal_framerate()));
}

void PhaseOffset(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetPhaseOffset>(request);
    result(outcome, helper.SetPhaseOffset(m.phase_offset(), m.degree(), m.percent(), m.rows(), m.pixels()));
}

void FramerateMulti(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetFramerateMulti>(request);
    result(outcome, helper.SetFramerateMulti(m.framemulti_mode(), m.frequency_multi(), m.framerate_multi()));
}

void FrameMultiplexing(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetFrameMultiplexing>(request);
    const bool supportImage = m.is_support_image();
    std::vector<SRkFrameMultiplexing> frames;
    frames.reserve(static_cast<size_t>(m.frame_multiplexings_size()));
    for (size_t i = 0; i < static_cast<size_t>(m.frame_multiplexings_size()); ++i) {
        const nw::SFrameMultiplexing& f = m.frame_multiplexings(static_cast<int>(i));
        const int frameType = supportImage ? f.frame_type() : (f.bvideooffset() ? 0 : 1);
        frames.push_back(SRkFrameMultiplexing{frameType, f.offset_x(), f.offset_y(), f.red(), f.green(), f.blue()});
    }
    result(outcome, helper.SetFrameMultiplexing(frames));
}

void Shuttersync(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetShuttersync>(request);
    // The position goes second, after the mode.
    result(outcome, helper.SetShuttersync(m.shutter_mode(), m.shutter_position(), m.is_prioritise_refresh_rate(),
                                          m.shutter_speed(), m.shutter_angle(), m.camera_frame_rate(),
                                          m.custom_frame_rate(), m.sensor_info().sersor_type(),
                                          m.sensor_info().readout_time()));
}

void GenLockFrameMulti(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetGenLockFrameMulti(parsed<nw::CSetGenLockFrameMulti>(request).gelockframe_multi()));
}

void LowLatency(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetLowLatency(parsed<nw::CSetLowLatency>(request).is_enable()));
}

void VirtualPixels(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetVirtualPixels>(request);
    result(outcome, helper.SetVirtualPixels(m.virtual_mode(), m.routing(), m.row_offset(), m.col_offset()));
}

void Info3D(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSet3DInfo>(request);
    // Both records are built whatever the 3D type says.
    const nw::CSigle3D& s = m.sigle_3d();
    SSigle3D single;
    single.Inputs.reserve(static_cast<size_t>(s.inputs_size()));
    for (size_t i = 0; i < static_cast<size_t>(s.inputs_size()); ++i) {
        const nw::C3DInputInfo& input = s.inputs(static_cast<int>(i));
        single.Inputs.push_back(S3DInput{signalMask(input.input_mask()), input.source_format()});
    }
    single.bLeftPriority = s.is_left_priority();
    single.iMsDelay = s.ms_delay();
    single.iUsDelay = s.us_delay();
    single.iNsDelay = s.ns_delay();

    const nw::CDouble3D& d = m.double_3d();
    SDouble3D twoInput;
    twoInput.RightEye1 = signalMask(d.right_eye1());
    twoInput.iSourceFormat1 = d.source_format1();
    twoInput.LeftEye2 = signalMask(d.left_eye2());
    twoInput.RightEye2 = signalMask(d.right_eye2());
    twoInput.iSourceFormat2 = d.source_format2();
    const auto priority = [&d](int i) { return i < d.eye_priority_size() ? d.eye_priority(i) : 0; };
    twoInput.EyePriority = SEyePriority{priority(0), priority(1), priority(2), priority(3)};
    twoInput.iMsDelay = d.ms_delay();
    twoInput.iUsDelay = d.us_delay();
    twoInput.iNsDelay = d.ns_delay();
    result(outcome, helper.Set3DInfo(m.type_3d(), std::move(single), twoInput));
}

void FrameImage(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<nw::CSetFrameImage>(request);
    if (m.image_datas_size() != 1) {
        refused(outcome, fmt::format("{} image elements; it takes one", m.image_datas_size()));
        return;
    }
    // The element is passed as it lies in the message: the device model
    // refuses an oversized one before anything is copied.
    const std::string& image = m.image_datas(0);
    result(outcome, helper.SetFrameMultiplexingImage(m.frame_index(), image.data(), static_cast<int>(image.size())));
}

void FailOverRole(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetFailOverRole(parsed<fo::CSetFailOverRole>(request).role()));
}

void FailOverBehavior(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetFailOverBehavior(parsed<fo::CSetFailOverBehavior>(request).behavior()));
}

void NetportBackup(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<fo::CSetNetportBackup>(request);
    result(outcome, helper.SetNetportBackup(backups(m.ports_backup(), [](const fo::SPortBackup& b) {
               return SRkPortBackup{b.global_port_index(), b.is_backup(), b.primary_port_index()};
           })));
}

void ForbiddenVSyncSwitch(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                          CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetForbiddenVSyncSwitch(parsed<fo::CSetForbiddenVSyncSwitch>(request).is_forbidden()));
}

void FiberBackup(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<fo::CSetFiberBackup>(request);
    result(outcome, helper.SetFiberBackup(backups(m.fibers_backup(), [](const fo::SFiberBackup& b) {
               return SRkPortBackup{b.global_fiber_index(), b.is_backup(), b.primary_fiber_index()};
           })));
}

}  // namespace network
