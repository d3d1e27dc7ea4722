/*
 * Unpacks receiving-card and seam correction requests into plain arguments and records for the
 * helper. Where the helper's bool is the answer, result() stores it; the handlers that send seam
 * data or the crosshair leave the outcome untouched, and the target-data readback fills
 * outcome.data. Nested messages go through record builders: seamRecord() makes one delta seam and
 * serves both the single and the multi-seam request, while MultiSeamRealRecord() builds its seams
 * itself. Fields are copied without range checks.
 */
#include "miravo/RcvCardHandlers.h"

#include <string>
#include <vector>

#include "miravo/CMiravoHelper.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ReceiverOperate.GeneralSet.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSCM.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSD.pb.h"

namespace {

using requestmessage::parsed;
using requestmessage::result;
using requestmessage::texts;

namespace gs = ReceiverOperate::GeneralSet;
namespace osd = ReceiverOperate::OSD;
namespace sc = ReceiverOperate::OSCM;

// Builds an owned copy of one delta seam, so the record stays valid after the message is gone.
// Points keep message order as pairs of type and delta; a message without points gives an empty
// vecPoints.
SRKSeamData seamRecord(const sc::CSeamDeltaData& d)
{
    SRKSeamData seam;
    seam.iRcvInPort = d.rcv_in_port();
    seam.iRcvIndex = d.rcv_index();
    seam.iModuleWidth = d.module_width();
    seam.iModuleHeight = d.module_height();
    seam.iAreaX = d.area_x();
    seam.iAreaY = d.area_y();
    seam.iAreaWidth = d.area_width();
    seam.iAreaHeight = d.area_height();
    seam.bVertical = d.vertical();
    seam.iDelayTime = d.delay_time();
    seam.vecPoints.reserve(static_cast<size_t>(d.data_size()));
    for (int i = 0; i < d.data_size(); ++i) {
        seam.vecPoints.push_back(SRKSeamPointData{d.data(i).type(), d.data(i).delta()});
    }
    return seam;
}

}  // namespace

namespace rcvcard {

void SetBeaconEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gs::CSetBeaconEnable>(request);
    // The ids are copied in message order, duplicates included, so one helper call covers the
    // whole list; an empty list is still passed on.
    const std::vector<std::string> ids = texts(m.cabinet_id());
    result(outcome, helper.SetBeaconEnable(ids, m.is_enable()));
}

void AbandonAllBeacon(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    // The payload is not parsed, so no message name is noted here and the request record falls
    // back on the catalogue.
    result(outcome, helper.AbandonAllBeacon());
}

void ResetCabinetRcv(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.ResetCabinetRcv(parsed<gs::CResetCabinetRcv>(request).cabinet_id()));
}

void ReloadCabinet(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gs::CReloadCabinet>(request);
    std::vector<SPortRcvIndexs> ports;
    ports.reserve(static_cast<size_t>(m.port_rcvs_size()));
    // One record per entry, in order: port 0 with cards 1 and 2 and port 3 with none give {0, {1,
    // 2}} and {3, {}}. Two entries for the same port stay separate.
    for (int i = 0; i < m.port_rcvs_size(); ++i) {
        SPortRcvIndexs port;
        port.iPortIndex = m.port_rcvs(i).port_index();
        port.vecRcvIndexs.assign(m.port_rcvs(i).rcv_indexs().begin(), m.port_rcvs(i).rcv_indexs().end());
        ports.push_back(std::move(port));
    }
    result(outcome, helper.ReloadCabinet(ports));
}

void SetRcvTestPattern(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gs::CSetRcvTestPattern>(request);
    result(outcome, helper.SetRcvTestPattern(m.cabinet_id(), m.select_item()));
}

void SetRcvCalibration(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gs::CSetRcvCalibration>(request);
    result(outcome, helper.SetRcvCalibration(m.cabinet_id(), m.cali_type()));
}

void SaveCabinetParam(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<gs::CSaveCabinetParam>(request);
    // Takes a list of cabinets, unlike the test pattern and calibration handlers, which address a
    // single cabinet id.
    result(outcome, helper.SaveRcvParam(texts(m.cabinet_ids())));
}

void SetOSDEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<osd::CSetOSDEnable>(request);
    result(outcome, helper.SetOSDEnable(m.cabinet_id(), m.is_enable()));
}

void SetOSDShowType(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<osd::CSetOSDShowType>(request);
    result(outcome, helper.SetOSDShowType(m.cabinet_id(), m.show_type()));
}

void SetOSDBigFontEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<osd::CSetOSDBigFontEnable>(request);
    result(outcome, helper.SetOSDBigFontEnable(m.cabinet_id(), m.is_enable()));
}

void SetOSDShowFrontPage(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<osd::CSetOSDShowFrontPage>(request);
    result(outcome, helper.SetOSDShowFrontPage(m.cabinet_id(), m.show_page()));
}

void ClearCableError(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // Addressed by port index, while the four OSD setters above use a cabinet id.
    result(outcome, helper.ClearCableError(parsed<osd::CClearCableError>(request).port_index()));
}

}  // namespace rcvcard

namespace oscm {

// The record has a delay time of its own beside the one in each seam; both are copied as sent and
// neither replaces the other.
SRKMultiSeamData MultiSeamDeltaRecord(const sc::CMultiSeamDeltaData& message)
{
    SRKMultiSeamData record;
    record.iDelayTime = message.delay_time();
    record.vecSeams.reserve(static_cast<size_t>(message.delta_datas_size()));
    for (int i = 0; i < message.delta_datas_size(); ++i) {
        record.vecSeams.push_back(seamRecord(message.delta_datas(i)));
    }
    return record;
}

// Does not use seamRecord(): a real-data seam carries one value per point instead of a type and a
// delta, and no module size or vertical flag.
SRKMultiSeamRealData MultiSeamRealRecord(const sc::CMultiSeamRealData& message)
{
    SRKMultiSeamRealData record;
    record.iDelayTime = message.delay_time();
    record.vecSeams.reserve(static_cast<size_t>(message.seam_datas_size()));
    for (int i = 0; i < message.seam_datas_size(); ++i) {
        const sc::CSeamRealData& d = message.seam_datas(i);
        SRKSeamRealData seam;
        seam.iRcvInPort = d.rcv_in_port();
        seam.iRcvIndex = d.rcv_index();
        seam.iAreaX = d.area_x();
        seam.iAreaY = d.area_y();
        seam.iAreaWidth = d.area_width();
        seam.iAreaHeight = d.area_height();
        seam.iDelayTime = d.delay_time();
        seam.vecValues.reserve(static_cast<size_t>(d.data_size()));
        for (int p = 0; p < d.data_size(); ++p) {
            // The mask keeps the low 8 bits: 300 (0x12C) becomes 44 (0x2C). 200 is stored as the
            // byte 0xC8, which reads as -56 where char is signed, so a reader must cast back to
            // unsigned to get 200.
            seam.vecValues.push_back(static_cast<char>(static_cast<uint8_t>(d.data(p).value() & 0xFF)));
        }
        record.vecSeams.push_back(std::move(seam));
    }
    return record;
}

void SetOSCMStatus(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<sc::CSetOSCMStatus>(request);
    // Both flags are passed on in whatever combination was sent; none is turned down here.
    result(outcome, helper.SetOSCMStatus(m.is_enter(), m.is_save_quit()));
}

void SetGlobalCalibration(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetGlobalCalibration(parsed<sc::CSetGlobalCalibration>(request).calibration_type()));
}

void SetScreenShowInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetScreenShowInfo(parsed<sc::CSetScreenShowInfo>(request).show_info()));
}

void SeamsReadbackTargetData(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                             CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<sc::CSeamsReadbackTargetData>(request);
    char* data = nullptr;
    int length = 0;
    (void)helper.SeamsReadbackTargetData(m.rcv_in_port(), m.rcv_index(), m.area_x(), m.area_y(), m.area_width(),
                                         m.area_height(), data, length);
    // An empty outcome is answered with 20 zero bytes.
    if (data != nullptr && length > 0) {
        // Copied, so the outcome does not depend on the helper's buffer, which is freed below.
        outcome.data.assign(data, data + length);
    }
    // The buffer belongs to this handler once the call returns, also when length is 0 and nothing
    // was copied; delete[] on null does nothing.
    delete[] data;
}

void SeamsSendTargetData(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    const auto m = parsed<sc::CSeamsSendTargetData>(request);
    // Without a data element the helper is not called; with several, only the first is used.
    if (m.data_size() < 1) {
        return;
    }
    // The string keeps its own length, so zero bytes inside the block are not lost. It must live
    // until the call returns, since only a pointer goes along.
    const std::string bytes = m.data(0);
    helper.SeamsSendTargetData(m.rcv_in_port(), m.rcv_index(), m.area_x(), m.area_y(), m.area_width(),
                               m.area_height(), bytes.data(), static_cast<int>(bytes.size()));
}

void SeamsCrosshair(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    const auto m = parsed<sc::CSeamsCrosshair>(request);
    // Row values go first, then column values, each group as valid, position, start, end; the call
    // matches them by position alone.
    helper.SeamsSetCrosshair(m.rowvalid(), m.rowpos(), m.rowstart(), m.rowend(), m.colvalid(), m.colpos(),
                             m.colstart(), m.colend());
}

void SetSeamsEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetSeamEnable(parsed<sc::CSetSeamsEnable>(request).is_enable()));
}

void ResetAllSeam(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<sc::CResetAllSeam>(request);
    result(outcome, helper.ResetAllSeam(m.rcv_in_port(), m.rcv_index()));
}

void SeamDeltaData(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    // Goes through seamRecord() so that a single seam and one inside a multi-seam request are read
    // alike, then spreads the record into separate arguments.
    const SRKSeamData seam = seamRecord(parsed<sc::CSeamDeltaData>(request));
    helper.SeamsSendDeltaData(seam.iRcvInPort, seam.iRcvIndex, seam.iModuleWidth, seam.iModuleHeight, seam.iAreaX,
                              seam.iAreaY, seam.iAreaWidth, seam.iAreaHeight, seam.bVertical, seam.vecPoints);
}

void MultiSeamDeltaData(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    // The temporary message and record live only until this statement ends, so a pointer or
    // reference to them must not be kept beyond the call.
    helper.MultiSeamsSendDeltaData(MultiSeamDeltaRecord(parsed<sc::CMultiSeamDeltaData>(request)));
}

void MultiSeamRealData(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    helper.MultiSeamsSendRealData(MultiSeamRealRecord(parsed<sc::CMultiSeamRealData>(request)));
}

void ColorAdjustReadbackData(CMiravoHelper&, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    (void)parsed<sc::CColorAdjustReadbackData>(request);
}

void ColorAdjustSetTargetData(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                              CMiravoBase::SOutcome& outcome)
{
    (void)parsed<sc::CColorAdjustSetTargetData>(request);
    result(outcome, helper.ColorAdjustSetTargetData());
}

}  // namespace oscm
