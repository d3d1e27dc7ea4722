#include "miravo/HealthHandlers.h"

#include <vector>

#include "core/ValueTypes.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/ProjectOperate.DynamicGamut.pb.h"
#include "vprotocal/protobuf/ProjectOperate.HealthSet.pb.h"

namespace health {
namespace {

using requestmessage::parsed;
using requestmessage::result;

namespace hs = ProjectOperate::HealthSet;
namespace dg = ProjectOperate::DynamicGamut;

float scaled(int32_t value) { return static_cast<float>(static_cast<double>(value) / 100000.0); }

}  // namespace

void InputAlert(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetBInputAlert(parsed<hs::CSetBInputAlert>(request).is_video_input_alert()));
}

void InputSignalInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<hs::CSetInputSignalInfo>(request);
    result(outcome, helper.SetInputSignalInfo(m.slot_number(), m.board_type(), m.same_board_index(), m.signal_index(),
                                              m.signal_type(), m.is_input_selected(), m.is_expect_format(),
                                              m.expect_width(), m.expect_height(), m.expect_frame_rate()));
}

void CableErrorRate(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetCableErrorRate(parsed<hs::CSetCableErrorRate>(request).is_network_cable_alert()));
}

void RcvTemperature(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<hs::CSetRcvTemperatureInfo>(request);
    result(outcome, helper.SetRcvTemperatureInfo(m.is_rcv_temperature_alert(), m.rcv_temperature_limit()));
}

void RcvHumidity(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<hs::CSetRcvHumidity>(request);
    result(outcome, helper.SetRcvHumidity(m.is_rcv_humidity_alert(), m.rcv_humidity_limit()));
}

void Voltage(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<hs::CSetVoltage>(request);
    result(outcome, helper.SetRcvVoltage(m.is_voltage1_alert(), m.voltage1_min(), m.voltage1_max(),
                                         m.is_voltage2_alert(), m.voltage2_min(), m.voltage2_max(),
                                         m.is_voltage3_alert(), m.voltage3_min(), m.voltage3_max(),
                                         m.is_voltage4_alert(), m.voltage4_min(), m.voltage4_max()));
}

void PowerSupply(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The four per-supply flags are parsed and dropped.
    result(outcome, helper.SetRcvPSU(parsed<hs::CSetPSU>(request).is_all_power_alert()));
}

void Fan(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetRcvFan(parsed<hs::CSetBFan>(request).is_fan_alert()));
}

void EmailNotify(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetBEmailNotify(parsed<hs::CSetBEmailNotify>(request).is_email_notify()));
}

void RecoveryNotify(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetBRecoveryNotify(parsed<hs::CSetBRecoveryNotify>(request).is_recovery_notify()));
}

void SenderMail(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<hs::CSetSenderMail>(request);
    result(outcome,
           helper.SetSenderMail(m.email_address(), m.email_password(), m.smtp_server(), m.is_ssl_on(), m.send_port()));
}

void ReceiverMails(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<hs::CSetReceiverMails>(request);
    // Entries as received, in order: empty texts and duplicates included.
    const size_t count = static_cast<size_t>(m.rcv_mails_size());
    std::vector<SRkRecevierMail> mails;
    mails.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const hs::SRcvMail& entry = m.rcv_mails(static_cast<int>(i));
        SRkRecevierMail mail;
        mail.name = entry.name();
        mail.address = entry.address();
        mails.push_back(mail);
    }
    result(outcome, helper.SetReceiverMails(mails));
}

void AlwaysDisplay(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetBAlwaysDisplay(parsed<hs::CSetAlwaysDisplay>(request).is_alwaysdisplay_alert()));
}

void DynamicEnable(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetDynaOnOff(parsed<dg::CSetDynamicEnable>(request).is_enable()));
}

void DynaColorSpace(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<dg::CSetDynaColorSpace>(request);
    // The colour temperature (field 15) goes before the info-frame flag (14).
    result(outcome, helper.SetDynaColorspace(m.global_space_select(), m.red_space_select(), m.red_space_x(),
                                             m.red_space_y(), m.green_space_select(), m.green_space_x(),
                                             m.green_space_y(), m.blue_space_select(), m.blue_space_x(),
                                             m.blue_space_y(), m.white_space_select(), m.white_space_x(),
                                             m.white_space_y(), m.colortemperature(), m.is_hdmi_coverspace()));
}

void CustomColorGamut(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<dg::CSetCustomColorGamut>(request);
    SDColorGamutInfo gamut;
    gamut.rb = scaled(m.rb());
    gamut.rx = scaled(m.rx());
    gamut.ry = scaled(m.ry());
    gamut.gb = scaled(m.gb());
    gamut.gx = scaled(m.gx());
    gamut.gy = scaled(m.gy());
    gamut.bb = scaled(m.bb());
    gamut.bx = scaled(m.bx());
    gamut.by = scaled(m.by());
    gamut.wb = scaled(m.wb());
    gamut.wx = scaled(m.wx());
    gamut.wy = scaled(m.wy());
    result(outcome, helper.SetCustomColorGamut(gamut));
}

void DynamicColorTemp(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SetDynaColorTemp(parsed<dg::CSetDynamicColorTemp>(request).is_enable()));
}

}  // namespace health
