/*
 * Copies the state of the device model, read through the const queries of CMiravoHelper, into
 * protobuf answers and turns them into bytes. Each Answer function gives its Fill function to
 * answerWith, which builds the message on an arena, has it filled and stores the bytes from
 * Serialize in the outcome. SelectProjectContent works in the other direction: it reads a request
 * payload and falls back on readUpToFault when protobuf rejects it. No state is kept between
 * calls.
 */
#include "miravo/DetectAnswers.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>
#include <spdlog/spdlog.h>

#include "miravo/CMiravoHelper.h"
#include "miravo/MessageFill.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/protobuf/Detect.pb.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"

namespace detectanswers {

namespace {

using messagefill::text;
int32_t scaleToInt32(double value, double factor) { return miravoToHost::scaleToInt32(value, factor); }

void fillSupport(DetectAnswer::AnswerDetectBasicInfo& answer, const SProcessorSupportInfo& s)
{
    answer.set_signal_layer_max_count(s.iMaxSignalLayerCount);
    answer.set_preset_max_count(s.iMaxPresetCount);
    answer.set_canvas_max_width(s.iMaxCanvasWidth);
    answer.set_canvas_max_height(s.iMaxCanvasHeight);
    answer.set_canvas_max_pixel(s.iMaxCanvasPixelCount);
    // Entries are appended, so filling the same answer twice would double this list; the scalar
    // fields would merely be overwritten.
    for (int32_t code : s.vecCanvasSupportList) {
        answer.add_canvas_support_list(code);
    }
    answer.set_support_10bit(s.b10Bit);
    answer.set_support_12bit(s.b12Bit);
    answer.set_support_oscm(s.bOSCM);
    answer.set_support_genlock(s.bGenlock);
    answer.set_support_colormagic(s.bColorMagic);
    answer.set_support_colorcurve(s.bColorCurves);
    answer.set_support_3dlut(s.b3DLUT);
    answer.set_support_colorreplace(s.bColorReplace);
    answer.set_support_shuttersync(s.bShutterSync);
    answer.set_support_lowlatency(s.bLowLatency);
    answer.set_support_preview(s.bPreview);
    answer.set_support_echo(s.bEcho);
    answer.set_support_histogram(s.bHistogram);
    answer.set_support_vector(s.bVector);
    answer.set_support_grabimage(s.bGrabImage);
    answer.set_support_importimage(s.bImportImage);
    answer.set_support_videobackup(s.bVideoBackup);
    answer.set_support_extradelay(s.bExtraDelay);
    answer.set_extradelay_max_count(s.iMaxExtraDelayCount);
    answer.set_support_phaseoffset(s.bPhaseOffset);
    answer.set_support_gamma(s.bGamma);
    answer.set_support_scaler(s.bScaler);
    answer.set_support_blanknotload(s.bBlankNotLoad);
    answer.set_support_osd(s.bOSD);
    answer.set_support_fan(s.bFan);
    answer.set_support_3d(s.b3D);
}

void fillFirmware(DetectAnswer::SFirmwareInfo* out, const SFirmwareInfo& f)
{
    out->set_slot_number(f.slot_number);
    out->set_board_type(f.board_type);
    out->set_chip_index(f.chip_index);
    out->set_chip_type(f.chip_type);
    out->set_version_main(f.main_version);
    out->set_version_sub(f.sub_version);
    out->set_version_svn(f.svn_version);
    // The version strings pass through text() like the other device strings here, while the
    // numbers above are copied as they are.
    out->set_pcb_version(text(f.pcb_version));
    out->set_chip_version(text(f.chip_version));
    out->set_sw_version(text(f.software_version));
    out->set_fpga_version(text(f.fpga_version));
}

void fillTemperature(DetectAnswer::STemperatureInfo* out, const SDeviceTemperature& t)
{
    out->set_slot_number(t.iSlotNum);
    out->set_board_type(t.iBoardType);
    out->set_chip_index(t.iChipIndex);
    out->set_chip_type(t.iChipType);
    // Any nonzero value counts as valid. The temperature below is written either way, so a reader
    // has to look at this flag first.
    out->set_temp_valid(t.bValid != 0);
    // Sent as an integer scaled by 10, so one decimal place survives: 23.5 travels as 235.
    out->set_temperature(scaleToInt32(t.dTemperature, 10.0));
}

// The fields of a request that does not parse, up to the fault: a field
// counts only when it was read whole (a packed list cut short counts not).
void readUpToFault(const char* payload, int length, Detect::CPrcCurrentProject& request, std::vector<bool>& frames)
{
    using google::protobuf::internal::WireFormatLite;
    // The failed parse may already have set some fields, so the request goes back to its defaults
    // before the payload is read again from the start.
    request.Clear();
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(payload), length);
    // ReadTag gives 0 at the end of the payload and also on a malformed tag, so both end the loop
    // with what has been read so far.
    while (const uint32_t tag = in.ReadTag()) {
        // A tag holds the field number above its three lowest bits, which are the wire type: 0x08
        // is field 1 as a varint, 0x22 is field 4 as a length-delimited block.
        const int field = WireFormatLite::GetTagFieldNumber(tag);
        const WireFormatLite::WireType type = WireFormatLite::GetTagWireType(tag);
        uint64_t value = 0;
        // Field 4 is the repeated one and may arrive in two encodings: one varint for each
        // element, taken here, or a packed block, taken further down. Both append to frames, so a
        // mix of the two keeps its order.
        if (field >= 1 && field <= 4 && type == WireFormatLite::WIRETYPE_VARINT) {
            if (!in.ReadVarint64(&value)) {
                return;
            }
            // Any nonzero varint is true, as protobuf itself reads a bool. When a single flag is
            // sent more than once, the last value stands.
            const bool on = value != 0;
            if (field == 1) {
                request.set_contains_bk_image(on);
            } else if (field == 2) {
                request.set_contains_3dlut_file(on);
            } else if (field == 3) {
                request.set_contains_test_image(on);
            } else {
                frames.push_back(on);
            }
        } else if (field == 4 && type == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
            uint32_t size = 0;
            // The size is compared with the bytes left after it has been read. For 22 05 01 00 the
            // length is 4 and the position 2, so 5 exceeds the remaining 2 and reading stops. The
            // check also keeps the cast to int below in range.
            if (!in.ReadVarint32(&size) || size > static_cast<uint32_t>(length - in.CurrentPosition())) {
                return;
            }
            const auto limit = in.PushLimit(static_cast<int>(size));
            // Elements gather in a local list first, so that a block broken in the middle adds
            // nothing. In 22 02 01 80 the first element reads as true, but 80 announces another
            // byte beyond the limit; the read fails and the whole block is dropped, while frames
            // from earlier fields stay.
            std::vector<bool> list;
            while (in.BytesUntilLimit() > 0) {
                if (!in.ReadVarint64(&value)) {
                    return;
                }
                list.push_back(value != 0);
            }
            // The outer limit has to be restored before the next ReadTag, which would otherwise
            // take the end of this block for the end of the payload.
            in.PopLimit(limit);
            frames.insert(frames.end(), list.begin(), list.end());
        } else if (!WireFormatLite::SkipField(&in, tag)) {
            return;
        }
    }
}

}  // namespace

void FillBasicInfo(const CMiravoHelper& helper, DetectAnswer::AnswerDetectBasicInfo& answer)
{
    answer.set_processor_id(helper.GetPrcUUID());
    answer.set_processor_type(helper.GetPrcType());
    answer.set_mac_address(text(helper.GetPrcMacAddr()));
    // A constant, not a value from the device model.
    answer.set_is_simulator(true);
    std::vector<SFirmwareInfo> firmware;
    helper.GetFirmwareInfos(firmware);
    for (const SFirmwareInfo& f : firmware) {
        fillFirmware(answer.add_firmware_infos(), f);
    }
    answer.set_pre_echo_view_address(text(helper.GetPreEchoViewAddress()));
    fillSupport(answer, helper.GetSupportInfos());
    answer.set_work_time(static_cast<int64_t>(helper.GetProcessorHardware().uiWorkTime));
    // Frame rates travel as integers scaled by 1000, here and for the reference input, so 60.0
    // becomes 60000.
    answer.set_vsync_framerate(scaleToInt32(helper.GetProcessorVysncFrame(), 1000.0));
    // Asking for the mutable sub-message marks it as present, so the answer carries it even when
    // all the digests are empty.
    DetectAnswer::SProjectCheckInfo* check = answer.mutable_prj_check_info();
    check->set_bk_image_md5(text(helper.GetBkImageMd5()));
    check->set_test_image_md5(text(helper.GetTestImageMd5()));
    for (const std::string& digest : helper.GetFrameImageMd5()) {
        check->add_frame_image_md5(text(digest));
    }
}

void FillStatusInfo(const CMiravoHelper& helper, DetectAnswer::AnswerDetectStatusInfo& answer)
{
    answer.set_processor_name(text(helper.GetProcessorName()));
    answer.set_current_project_id(helper.GetCurrentProjectID());
    std::vector<SDeviceTemperature> temperatures;
    helper.GetChipTemperatures(temperatures);
    for (const SDeviceTemperature& t : temperatures) {
        fillTemperature(answer.add_temperatures(), t);
    }
    std::vector<SProjectBasicInfo> projects;
    helper.GetProjectInfos(projects);
    for (const SProjectBasicInfo& p : projects) {
        messagefill::fillProject(*answer.add_project_infos(), p);
    }
    // The query fills this local record, and the three addresses in it are numbers that
    // messagefill::ipv4 converts for the answer.
    SNetworkControl network;
    helper.GetNetworkControl(network);
    DetectAnswer::SNetworkParam* param = answer.mutable_network_param();
    param->set_is_from_dhcp(network.bDHCP);
    param->set_ip_address(messagefill::ipv4(network.uiIPAddress));
    param->set_subnet_mask(messagefill::ipv4(network.uiSubnetMask));
    param->set_default_gateway(messagefill::ipv4(network.uiDefaultGateway));
    answer.set_is_cabinet_rearled(helper.GetCabinetBackLed());
    answer.set_is_only_rear_indicator(helper.GetOnlyRearIndicator());
    answer.set_is_screen_freezed(helper.GetFreezeOnOff());
    answer.set_is_screen_blackout(helper.GetBlackoutOnOff());
    answer.set_is_testpattern_enable(helper.GetTestPatternOnOff());
    answer.set_testpattern_type(helper.GetTestPatternType());
    // The log settings come as a pair: the duration is first, the size second.
    answer.set_log_max_duration(helper.GetLogInfo().first);
    answer.set_log_max_save_size(helper.GetLogInfo().second);
    messagefill::fillGamut(answer.mutable_custom_color_gamut(), helper.GetCustomColorGamut());
    answer.set_is_other_software_connect(helper.IsExistOtherSafewareConnect());
    messagefill::fillGenlock(*answer.mutable_current_genock_source(), helper.GetCurGenlockSource(), false);
    // The map is ordered by its key, so the entries go out by ascending type id whatever order the
    // query added them in.
    std::map<uint32_t, int> brightness;
    helper.GetCabinetRealMaxBright(brightness);
    for (const auto& [type, value] : brightness) {
        DetectAnswer::SCabinetRealMaxBright* entry = answer.add_current_max_bright();
        entry->set_type_id(static_cast<int32_t>(type));
        entry->set_max_bright(value);
    }
}

void FillInputSignals(const CMiravoHelper& helper, DetectAnswer::AnswerDetectInputsignal& answer)
{
    SReferenceInStatus reference;
    helper.GetReferenceInStatus(reference);
    answer.set_is_referencein_connect(reference.bConnected);
    answer.set_referencein_framerate(scaleToInt32(reference.dFrameRate, 1000.0));
    std::vector<SSignalMask> masks;
    helper.GetInputSignalMasks(masks);
    for (const SSignalMask& mask : masks) {
        DetectAnswer::SInputSignal* signal = answer.add_input_signals();
        messagefill::fillSignalMask(*signal, mask);
        // The connection, the status and the EDID limits are separate queries, each asked with the
        // same mask, so one entry describes one input throughout.
        signal->set_is_connected(helper.IsSignalConnected(mask));
        messagefill::fillSignalStatus(*signal, helper.GetStatus(mask));
        const SEDIDSupport edid = helper.GetEDIDSupport(mask);
        signal->set_edid_max_width(edid.iMaxWidth);
        signal->set_edid_max_height(edid.iMaxHeight);
        signal->set_edid_max_pixel(edid.iMaxPixels);
    }
}

void FillOutputPorts(const CMiravoHelper& helper, DetectAnswer::AnswerDetectOutputPort& answer)
{
    std::vector<SOutputMask> masks;
    helper.GetOutputPortMasks(masks);
    for (const SOutputMask& mask : masks) {
        SOutputPort port = helper.GetOutputPortInfo(mask);
        // The entry names the port asked for, also when the model does not hold it.
        port.mask = mask;
        messagefill::fillPortInfo(answer.add_port_infos(), port);
    }
    std::map<SOutputMask, SOutputFiber> fibers;
    helper.GetOutputFiberInfos(fibers);
    // The key only sets the order of the entries; fillFiberInfo is given the fibre record alone.
    for (const auto& [mask, fiber] : fibers) {
        messagefill::fillFiberInfo(answer.add_fiber_infos(), fiber);
    }
}

google::protobuf::ArenaOptions answerArenaOptions()
{
    google::protobuf::ArenaOptions options;
    // The first block is 16 << 10 = 16384 bytes, and later blocks grow up to 256 << 10 = 262144
    // bytes.
    options.start_block_size = 16 << 10;
    options.max_block_size = 256 << 10;
    return options;
}

std::vector<char> Serialize(google::protobuf::Message& message)
{
    std::vector<char> bytes;
    const size_t size = message.ByteSizeLong();
    // SerializeToArray takes its size as an int, so a message above 2147483647 bytes yields an
    // empty vector, just like one with nothing in it.
    if (size > 0 && size <= static_cast<size_t>(INT32_MAX)) {
        bytes.assign(size, 0);
        message.SerializeToArray(bytes.data(), static_cast<int>(size));
    }
    // Runs on both paths, so the caller must not expect the message to hold its content
    // afterwards.
    message.Clear();
    return bytes;
}

// This and the next three handlers differ only in the message type and the Fill function, which
// must agree because answerWith takes a pointer to a function of exactly that message.
void AnswerBasicInfo(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectBasicInfo>(helper, FillBasicInfo, outcome);
}

void AnswerStatusInfo(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectStatusInfo>(helper, FillStatusInfo, outcome);
}

void AnswerInputSignals(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectInputsignal>(helper, FillInputSignals, outcome);
}

void AnswerOutputPorts(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectOutputPort>(helper, FillOutputPorts, outcome);
}

SProjectContainInfo SelectProjectContent(const char* payload, int length)
{
    Detect::CPrcCurrentProject request;
    std::vector<bool> frames;
    // A null or empty payload skips the parser and goes to the else branch, where the untouched
    // request supplies its default flags and no frame elements.
    if (payload != nullptr && length > 0 && !request.ParseFromArray(payload, length)) {
        spdlog::warn("detectanswers/SelectProjectContent request of {} bytes does not parse; the fields before the "
                     "fault are taken",
                     length);
        readUpToFault(payload, length, request, frames);
    } else {
        // The repeated field is copied into the same vector that readUpToFault fills, so the code
        // below need not know which path was taken.
        frames.assign(request.contains_frame_image().begin(), request.contains_frame_image().end());
    }
    SProjectContainInfo contain;
    contain.contains_bk_image = request.contains_bk_image();
    contain.contains_3dlut_file = request.contains_3dlut_file();
    contain.contains_test_image = request.contains_test_image();
    // Bounded by both sides: with 3 elements sent, places 0 to 2 are overwritten and the others
    // keep the default of SProjectContainInfo; with 12 sent, the surplus is ignored.
    const size_t reach = std::min(frames.size(), contain.contains_frame_image.size());
    for (size_t i = 0; i < reach; ++i) {
        contain.contains_frame_image[i] = frames[i];
    }
    return contain;
}

}  // namespace detectanswers
