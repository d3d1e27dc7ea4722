/*
 * Copies the device model's records into protobuf messages, field by field, scaling fractions to
 * integers because the messages carry whole numbers. Small fillers for masks, gamuts and modules
 * are called by the larger ones for ports, fibres, signals and cards. The fillers only set or
 * append and clear nothing, so they expect a fresh message: filling one twice would double its
 * repeated fields. Being templates, they are checked against a message type only when used with
 * it, and a missing field then shows up as a compile error.
 */
#pragma once

#include <string>

#include "core/CharConvert.h"
#include "core/ValueTypes.h"
#include "device/CInputSignal.h"
#include "device/CNetwork.h"
#include "device/COutputPort.h"
#include "miravo/miravoToHost.h"

// Field fillers shared by the notification and the detection messages: the
// two schemas carry these records under the same field names, so each filler
// takes any message type that has them.
namespace messagefill {

// Text fields must be valid UTF-8 for the application to parse them.
inline std::string text(const std::string& value) { return CCharConvert::MendUtf8(value); }

// Keeps the 32 bits and changes only the sign reading: 0xC0A80001 becomes -1062731775. The
// receiver has to read the field as unsigned to get the address back.
inline int32_t ipv4(uint32_t address) { return static_cast<int32_t>(address); }

template <typename GamutMessage>
void fillGamut(GamutMessage* out, const SDColorGamutInfo& g)
{
    // Five decimal places are carried, so 0.5 is sent as 50000. The HDR target points further down
    // use 10000, so the two kinds of coordinates cannot share a scale.
    constexpr float k = 100000.0f;
    out->set_rb(miravoToHost::scaleFloatToInt32(g.rb, k));
    out->set_rx(miravoToHost::scaleFloatToInt32(g.rx, k));
    out->set_ry(miravoToHost::scaleFloatToInt32(g.ry, k));
    out->set_gb(miravoToHost::scaleFloatToInt32(g.gb, k));
    out->set_gx(miravoToHost::scaleFloatToInt32(g.gx, k));
    out->set_gy(miravoToHost::scaleFloatToInt32(g.gy, k));
    out->set_bb(miravoToHost::scaleFloatToInt32(g.bb, k));
    out->set_bx(miravoToHost::scaleFloatToInt32(g.bx, k));
    out->set_by(miravoToHost::scaleFloatToInt32(g.by, k));
    out->set_wb(miravoToHost::scaleFloatToInt32(g.wb, k));
    out->set_wx(miravoToHost::scaleFloatToInt32(g.wx, k));
    out->set_wy(miravoToHost::scaleFloatToInt32(g.wy, k));
}

template <typename PortMask>
void fillPortMask(PortMask* out, const SOutputMask& mask)
{
    out->set_slot_number(mask.slot_number);
    out->set_board_type(mask.board_type);
    // The mask's port_index goes out under the name same_board_index; the field names differ
    // between the two sides.
    out->set_same_board_index(mask.port_index);
    out->set_global_port_index(mask.global_port_index);
}

// A port with its fixed backup port, which is written also when there is none.
template <typename PortMessage>
void fillPortInfo(PortMessage* out, const SOutputPort& port)
{
    fillPortMask(out, port.mask);
    out->set_port_type(port.ePortType);
    out->set_is_connected(port.bConnected);
    // The speed is sent in tenths: 2.5 becomes 25.
    out->set_port_transmit_rate(miravoToHost::scaleToInt32(port.dSpeed, 10.0));
    out->set_is_exist_fixed_backup(port.bHasFixedBackup);
    // mutable_ creates the submessage, so its presence proves nothing; readers have to go by
    // is_exist_fixed_backup.
    auto* backup = out->mutable_fixed_backup_port();
    fillPortMask(backup, port.fixedBackup.mask);
    backup->set_port_type(port.fixedBackup.ePortType);
    backup->set_is_connected(port.fixedBackup.bConnected);
    backup->set_port_transmit_rate(miravoToHost::scaleToInt32(port.fixedBackup.dSpeed, 10.0));
}

// A fibre with the ports it carries and its fixed backup fibre.
template <typename FiberMessage>
void fillFiberInfo(FiberMessage* out, const SOutputFiber& fiber)
{
    fillPortMask(out, fiber.mask);
    out->set_is_connected(fiber.bConnected);
    // A carried port is sent as its mask only, without type, connection state or speed.
    for (const SOutputMask& net : fiber.vecNetPorts) {
        fillPortMask(out->add_port_infos(), net);
    }
    out->set_is_exist_fixed_backup(fiber.bHasFixedBackup);
    // Despite its field name this submessage describes a fibre: it gets a list of carried ports
    // but no port type or rate.
    auto* backup = out->mutable_fixed_backup_port();
    fillPortMask(backup, fiber.fixedBackup.mask);
    backup->set_is_connected(fiber.fixedBackup.bConnected);
    for (const SOutputMask& net : fiber.fixedBackup.vecNetPorts) {
        fillPortMask(backup->add_port_infos(), net);
    }
}

template <typename SignalMessage>
void fillSignalMask(SignalMessage& out, const SSignalMask& mask)
{
    // The model's sourceIndex is sent as signal_index. fillGenlock writes the same five values
    // itself, because its message holds them beside its own fields.
    out.set_slot_number(mask.slotNum);
    out.set_board_type(mask.boardType);
    out.set_same_board_index(mask.sameBoardIndex);
    out.set_signal_index(mask.sourceIndex);
    out.set_signal_type(mask.eSignalType);
}

template <typename SfpMessage>
void fillSfp(SfpMessage* out, const SSFPStatus& sfp)
{
    // The flags and the video address are copied independently, so an address can be present while
    // is_connected is false.
    out->set_is_connected(sfp.bConnected);
    out->set_has_video(sfp.bHasVideo);
    out->set_has_audio(sfp.bHasAudio);
    out->set_video_ip(sfp.iVideoAddress);
    out->set_video_port(sfp.iVideoPort);
}

// Format, HDR metadata, interlace and the ST 2110 record of a signal.
template <typename SignalMessage>
void fillSignalStatus(SignalMessage& out, const SCnntSignalStatus& s)
{
    const SHDRStatus& hdr = s.hdrStatus;
    out.set_interface_type(s.iInterfaceType);
    out.set_resolution_width(s.iWidth);
    out.set_resolution_height(s.iHeight);
    // The frame rate is sent in thousandths so that fractional rates survive: 59.5 becomes 59500.
    out.set_resolution_framerate(miravoToHost::scaleToInt32(s.dFrameRate, 1000.0));
    out.set_sampling(s.iSampling);
    out.set_colordepth(s.iColorDepth);
    out.set_hdr_format(hdr.eHDRFormat);
    out.set_hdr_color_space(hdr.eHDRColorSpace);
    // Only the minimum luminance is scaled, as it is a fraction: 0.5 becomes 5000. The maximum,
    // CLL and FALL values below are sent unscaled, so a reader must not divide them.
    out.set_hdr_min_dml(miravoToHost::scaleToInt32(hdr.dMinMasteringLuminance, 10000.0));
    out.set_hdr_max_dml(hdr.iMaxMasteringLuminance);
    out.set_hdr_max_cll(hdr.iMaxCLL);
    out.set_hdr_max_fall(hdr.iMaxFALL);
    // The eight target coordinates use four decimal places: 0.25 becomes 2500.
    out.set_red_target_x(miravoToHost::scaleToInt32(hdr.redX, 10000.0));
    out.set_red_target_y(miravoToHost::scaleToInt32(hdr.redY, 10000.0));
    out.set_green_target_x(miravoToHost::scaleToInt32(hdr.greenX, 10000.0));
    out.set_green_target_y(miravoToHost::scaleToInt32(hdr.greenY, 10000.0));
    out.set_blue_target_x(miravoToHost::scaleToInt32(hdr.blueX, 10000.0));
    out.set_blue_target_y(miravoToHost::scaleToInt32(hdr.blueY, 10000.0));
    out.set_white_target_x(miravoToHost::scaleToInt32(hdr.whiteX, 10000.0));
    out.set_white_target_y(miravoToHost::scaleToInt32(hdr.whiteY, 10000.0));
    out.set_is_interval(s.bInterlaced);
    const ::SST2110Status& st = s.st2110Status;
    // Created for every signal, whatever its interface, so the presence of this record does not
    // mark an ST 2110 source.
    auto* status = out.mutable_st2110_status();
    status->set_cur_sfp(st.iCurrentSFP);
    status->set_is_rj45_connect(st.bRJ45Connected);
    status->set_network_protocal(st.iNetworkProtocol);
    // The message has two named fields where the model has an array, so index 0 goes to sfp1 and
    // index 1 to sfp2.
    fillSfp(status->mutable_sfp1_info(), st.sfp[0]);
    fillSfp(status->mutable_sfp2_info(), st.sfp[1]);
    status->set_is_ptp_online(st.bPTPOnline);
    status->set_is_ptp_sync(st.bPTPSync);
    // The time is sent as separate parts, with no conversion and no time zone.
    status->set_sync_year(st.syncTime.year);
    status->set_sync_month(st.syncTime.month);
    status->set_sync_day(st.syncTime.day);
    status->set_sync_hour(st.syncTime.hour);
    status->set_sync_minute(st.syncTime.minute);
    status->set_sync_second(st.syncTime.second);
}

template <typename ProjectMessage>
void fillProject(ProjectMessage& out, const SProjectBasicInfo& p)
{
    // The id is sent in its text form. The name on the next line goes through text() because it
    // may hold bytes that are not valid UTF-8, which would spoil the whole message for the reader.
    out.set_project_id(p.project_id.ToString());
    out.set_project_name(text(p.project_name));
    // The project's first and second version numbers fill the main and sub fields.
    out.set_rkversion_main(p.first_version);
    out.set_rkversion_sub(p.second_version);
    out.set_last_modify_year(p.modify_time.year);
    out.set_last_modify_month(p.modify_time.month);
    out.set_last_modify_day(p.modify_time.day);
    out.set_last_modify_hour(p.modify_time.hour);
    out.set_last_modify_minute(p.modify_time.minute);
    out.set_last_modify_second(p.modify_time.second);
    out.set_file_size(p.file_size);
}

// round: the frame rate x 1000 rounded instead of truncated.
template <typename GenlockMessage>
void fillGenlock(GenlockMessage& out, const SGenlockSource& source, bool round)
{
    // The signal's fields are written whatever the source is, so the reader has to use
    // genlock_source to decide whether they matter.
    out.set_genlock_source(source.source);
    out.set_slot_number(source.signal.slotNum);
    out.set_board_type(source.signal.boardType);
    out.set_same_board_index(source.signal.sameBoardIndex);
    out.set_signal_index(source.signal.sourceIndex);
    out.set_signal_type(source.signal.eSignalType);
    // With a rate of 59.9996 the product is 59999.6, which is sent as 60000 when rounded and as
    // 59999 when truncated.
    out.set_internal_framerate(miravoToHost::scaleToInt32(source.frameRate, 1000.0, round));
}

// ---- receiving cards ----
// One module of a card, for any message with the module fields.
template <typename ModuleMessage>
void fillModule(ModuleMessage* out, const SDModuleInfo& m)
{
    out->set_jxindex(m.jx_index);
    out->set_inindex(m.in_index);
    // The id field is repeated in the message, so the single id is appended as one element.
    out->add_id(m.module_id);
    // The flag is only passed on: the fields of an invalid module are filled like those of a valid
    // one.
    out->set_valid(m.valid);
    out->set_offset_x(m.offset_x);
    out->set_offset_y(m.offset_y);
    out->set_width(m.width);
    out->set_height(m.height);
    auto* gain = out->mutable_gain();
    gain->set_rgain(m.red_gain);
    gain->set_ggain(m.green_gain);
    gain->set_bgain(m.blue_gain);
    gain->set_globalgain(m.global_gain);
    // Two gamuts are sent per module, origin and after, both at the scale of fillGamut.
    fillGamut(out->mutable_origin(), m.origin_gamut);
    fillGamut(out->mutable_after(), m.after_gamut);
    out->set_manufacturerid(m.manufacture_id);
    out->set_productfamily(m.product_family);
    out->set_quendatvsid(m.quendaTVSID);
}

// Every field of a card but its port: voltages times voltageFactor, the
// cabinet type as one element only when withCabinetType is set; the start
// address of the working image is left at 0.
template <typename ReceiverMessage>
void fillReceiverBody(ReceiverMessage* out, const SReceiverStatus& r, double voltageFactor, bool withCabinetType)
{
    // The card's rcv_index is sent as string_index. No port is written here, so the caller adds
    // it.
    out->set_string_index(r.rcv_index);
    out->set_rcv_type(r.rcv_type);
    out->add_serial_number(r.serial_number);
    // When the flag is off, the repeated field stays empty, which a reader can tell from a cabinet
    // type of 0.
    if (withCabinetType) {
        out->add_cabinet_type(r.cabinet_type);
    }
    out->set_arm_version_main(r.arm_main_version);
    out->set_arm_version_sub(r.arm_sub_version);
    out->set_fpga_version_main(r.fpga_main_version);
    out->set_fpga_version_sub(r.fpga_sub_version);
    out->set_is_temperature_valid(r.temperature_valid);
    // Temperature and humidity are sent in tenths, so 36.5 becomes 365. They are written even when
    // their valid flag is false, so the flag has to be read first.
    out->set_temperature(miravoToHost::scaleToInt32(r.temperature, 10.0));
    out->set_is_humidity_valid(r.humidity_valid);
    out->set_humidity(miravoToHost::scaleToInt32(r.humidity, 10.0));
    out->set_frame_sum(r.frame_sum);
    out->set_error_frame_count(r.error_frame_count);
    // The step through uint32_t stops sign extension: a stored -1 is sent as 4294967295, not as
    // -1. Casting straight to 64 bits would turn large work times negative.
    out->set_work_time(static_cast<int64_t>(static_cast<uint32_t>(r.work_time)));
    out->set_calibration_type(r.calibration_type);
    out->set_test_module_type(r.test_module_type);
    out->set_osd_enable(r.osd_enable);
    out->set_large_font_enable(r.osd_large_font);
    out->set_manufacture_id(r.manufacture_id);
    out->set_product_family(r.product_family);
    out->set_quenda_tv_sid(r.quenda_tv_sid);
    out->set_max_brightness(r.max_brightness);
    out->set_module_row(r.module_rows);
    out->set_module_col(r.module_cols);
    // The map key is not sent; each module is known to the reader by the jx and in indexes it
    // carries. The lists below drop their keys too and rely on type and index.
    for (const auto& [key, module] : r.module_infos) {
        fillModule(out->add_module_infos(), module);
    }
    for (const auto& [key, v] : r.voltage_infos) {
        auto* voltage = out->add_voltage_infos();
        voltage->set_type(v.type);
        voltage->set_index(v.index);
        voltage->set_is_valid(v.valid);
        // The factor comes from the caller, so the unit depends on the message being filled: 5.0
        // is sent as 50 with a factor of 10 and as 500 with 100.
        voltage->set_voltage(miravoToHost::scaleToInt32(v.voltage, voltageFactor));
    }
    for (const auto& [key, p] : r.power_infos) {
        auto* power = out->add_power_infos();
        power->set_type(p.type);
        power->set_index(p.index);
        power->set_is_valid(p.valid);
        // Power supplies report only a normal flag, without a measured value; is_valid tells
        // whether that flag means anything.
        power->set_is_normal(p.normal);
    }
    for (const auto& [key, f] : r.fan_infos) {
        auto* fan = out->add_fan_infos();
        fan->set_type(f.type);
        fan->set_index(f.index);
        fan->set_is_valid(f.valid);
        fan->set_fan_speed(f.speed);
    }
    out->set_beacon_enable(r.beacon);
    out->set_adv_seam_enable(r.seam_enable);
    out->set_support_bright_cali(r.support_brightness_calib);
    out->set_support_color_cali(r.support_color_calib);
    const SRcvUpgradeStatus& u = r.upgrade_status;
    // Filled for each card, also when no upgrade is running, so readers have to look at cur_status
    // and not at the record's presence.
    auto* upgrade = out->mutable_upgrade_infos();
    upgrade->set_cur_status(u.cur_status);
    upgrade->set_crc_check(u.crc_check);
    upgrade->set_op_flash_type(u.op_flash_type);
    upgrade->set_op_flash_frame(u.op_flash_frame);
    upgrade->set_b_support_sdram(u.b_support_sdram);
    upgrade->set_b_has_golden_backup(u.b_has_golden_backup);
    upgrade->set_b_support_sel_part(u.b_support_sel_part);
    upgrade->set_b_support_golden_upgrade(u.b_support_golden_upgrade);
    upgrade->set_golden_start_addr(u.golden_start_addr);
    upgrade->set_real_length(u.real_length);
    upgrade->set_file_length(u.file_length);
    out->set_support_22a(r.support_22a);
    // These are the gamuts of the card as a whole; those of its modules were written by
    // fillModule.
    fillGamut(out->mutable_origin(), r.origin_gamut);
    fillGamut(out->mutable_after(), r.after_gamut);
    out->set_support_pemra_bit(r.support_pemra_bit);
}
// ---- end of receiving cards ----

}  // namespace messagefill
