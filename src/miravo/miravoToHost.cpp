/*
 * Turns device and project state into serialized notifications. Each get method fills one protobuf
 * message on the stack, partly through the shared messagefill helpers, and ends in finish(), which
 * makes the bytes and attaches the id and type name. Nothing checks that the id belongs to the
 * message filled above it, so the two must be kept in step by hand. Temperatures and frame rates
 * become fixed-point integers through scaleToInt32. The builders keep no state between calls and
 * send nothing themselves.
 */
#include "miravo/miravoToHost.h"

#include <cmath>

#include "calc/SaturatedCast.h"
#include "miravo/MessageFill.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

using namespace ResponseFrame;
using namespace messagefill;

// Serializes the message into a zeroed buffer of at least one byte.
SPushToHostFrame finish(uint32_t id, google::protobuf::Message& message)
{
    SPushToHostFrame frame;
    frame.id = id;
    // The pointer refers to a string owned by the generated descriptor, not by the message, so it
    // stays valid after the caller's message is gone.
    frame.type = &message.GetDescriptor()->full_name();
    const size_t size = message.ByteSizeLong();
    // A size of 12 gives 12 bytes; a size of 0 gives one byte, which keeps its zero because the
    // serialization below is skipped.
    frame.data.assign(size == 0 ? 1 : size, 0);
    if (size != 0) {
        message.SerializeToArray(frame.data.data(), static_cast<int>(size));
    }
    // The caller's message is empty from here on, so a builder must not read its fields after
    // finish().
    message.Clear();
    return frame;
}

void addBytes(google::protobuf::RepeatedPtrField<std::string>* field, const char* data, int length)
{
    // The element is added before the input is tested, so the field holds one element after the
    // call even when there are no bytes to copy.
    std::string* element = field->Add();
    if (data != nullptr && length > 0) {
        element->assign(data, static_cast<size_t>(length));
    }
}

// CInputSourceAdd and CInputSourceChange carry the same fields.
template <typename SourceMessage>
void fillInputSource(SourceMessage& out, const SInputSignal& signal)
{
    // A template is used because the two generated classes share setter names but no base class
    // that declares them. The connected flag is fixed at true, as a lost source is reported by
    // getInputSourceMiss with a message of its own.
    fillSignalMask(out, signal.mask);
    out.set_is_connected(true);
    fillSignalStatus(out, signal.status);
}

void fillReceiver(SSingleReceiverInfo* out, const SReceiverStatus& r)
{
    // The port position and the card body are filled in separate steps. Both go into the element
    // the caller has just appended, which the surrounding message owns.
    fillPortMask(out->mutable_from_port(), r.mask);
    // Notifications carry the cabinet type and voltages in hundredths.
    fillReceiverBody(out, r, 100.0, true);
}

}  // namespace

int32_t miravoToHost::scaleToInt32(double value, double factor, bool round)
{
    // With a factor of 10, 36.57 gives 365.7, which is sent as 365, or as 366 when round is set.
    // Rounding matters for products that land just under a whole number: 59939.9999 truncates to
    // 59939 but rounds to 59940.
    const double product = value * factor;
    return SaturatedSigned<int32_t>(round ? std::round(product) : product);
}

int32_t miravoToHost::scaleFloatToInt32(float value, float factor)
{
    // The product must stay a float, since double precision can change the truncated result. 0.29f
    // times 100.0f rounds to exactly 29 as a float, while the same product in double is about
    // 28.9999992 and would truncate to 28.
    const float product = value * factor;
    return SaturatedSigned<int32_t>(product);
}

SPushToHostFrame miravoToHost::getPrcSubBoardMiss(const SBoardMask& mask)
{
    CPrcSubBoardMiss message;
    message.set_slot_number(mask.iSlotNum);
    message.set_board_type(mask.iBoardType);
    // The same member goes out as board_index here but as same_board_index in getPrcSubBoardTemp.
    message.set_board_index(mask.iSameBoardIndex);
    return finish(kPrcSubBoardMiss, message);
}

SPushToHostFrame miravoToHost::getPrcNameChange(const std::string& name)
{
    CPrcNameChange message;
    // Protobuf string fields must hold valid UTF-8, and a parser may reject the whole message
    // otherwise; hence the pass through text().
    message.set_processor_name(text(name));
    return finish(kPrcNameChange, message);
}

SPushToHostFrame miravoToHost::getPrcSubBoardTemp(const SDeviceTemperature& temperature)
{
    CPrcSubBoardTemp message;
    message.set_slot_number(temperature.iSlotNum);
    message.set_board_type(temperature.iBoardType);
    message.set_same_board_index(temperature.iSameBoardIndex);
    message.set_chip_index(temperature.iChipIndex);
    message.set_chip_type(temperature.iChipType);
    // Any nonzero bValid counts as valid. The temperature below is sent even when this is false,
    // so a reader has to look at the flag first.
    message.set_temp_valid(temperature.bValid != 0);
    // Sent in tenths and truncated: 45.67 becomes 456, and -0.05 becomes 0.
    message.set_temperature(scaleToInt32(temperature.dTemperature, 10.0));
    return finish(kPrcSubBoardTemp, message);
}

SPushToHostFrame miravoToHost::getPrcScrFreeze(const bool& freezed)
{
    CPrcScrFreeze message;
    message.set_is_screen_freezed(freezed);
    // The constant is written whatever the flag is, so a false flag still serializes to some bytes
    // and does not end as the single zero byte of finish().
    message.set_reserve(1);
    return finish(kPrcScrFreeze, message);
}

SPushToHostFrame miravoToHost::getPrcScrBlackout(const bool& blackout)
{
    CPrcScrBlackout message;
    message.set_is_screen_blackout(blackout);
    message.set_reserve(1);
    return finish(kPrcScrBlackout, message);
}

SPushToHostFrame miravoToHost::getPrcTestModel(const bool& enable, const int& type)
{
    CPrcTestModel message;
    message.set_is_testpattern_enable(enable);
    // The pattern type is sent even when the test pattern is off.
    message.set_testpattern_type(type);
    return finish(kPrcTestModel, message);
}

SPushToHostFrame miravoToHost::getPrcSetFactory(const SPrcSetFactory& factory)
{
    CPrcSetFactory message;
    message.set_processor_name(text(factory.strPrcName));
    // Asking for the mutable sub-message creates it, so it is present even if all its fields hold
    // defaults. The three addresses are filled in whether or not DHCP is on.
    SNetworkParam* network = message.mutable_network_param();
    network->set_is_from_dhcp(factory.networkControl.bDHCP);
    network->set_ip_address(ipv4(factory.networkControl.uiIPAddress));
    network->set_subnet_mask(ipv4(factory.networkControl.uiSubnetMask));
    network->set_default_gateway(ipv4(factory.networkControl.uiDefaultGateway));
    message.set_is_cabinet_rearled(factory.bCabinetRearLed);
    message.set_is_only_rear_indicator(factory.bOnlyRearIndicator);
    message.set_log_max_duration(static_cast<int32_t>(factory.logInfo.uiMaxDuration));
    message.set_log_max_save_size(static_cast<int32_t>(factory.logInfo.uiMaxSize));
    return finish(kPrcSetFactory, message);
}

SPushToHostFrame miravoToHost::getPrcVsyncInfo(const double& frameRate)
{
    CPrcVsyncFrameRate message;
    // Sent in thousandths and rounded to the nearest: 59.9399996 becomes 59940, where truncation
    // would give 59939.
    message.set_vsync_frame_rate(scaleToInt32(frameRate, 1000.0, true));
    return finish(kPrcVsyncInfo, message);
}

SPushToHostFrame miravoToHost::getPrcConnectInfo(const bool& otherSoftware)
{
    CPrcExistOtherSoftwareConnect message;
    message.set_is_other_software_connect(otherSoftware);
    message.set_reserve(1);
    return finish(kPrcConnectInfo, message);
}

SPushToHostFrame miravoToHost::getPrcCurGenlockSource(const SGenlockSource& source)
{
    CPrcCurGenlockSource message;
    // The last argument is true here, while getCurPrjGenlock fills its message from the same
    // source type with false.
    fillGenlock(message, source, true);
    return finish(kPrcCurGenlockSource, message);
}

SPushToHostFrame miravoToHost::getPrcCabinetRealMaxBright(const std::map<unsigned, int>& brightness)
{
    CPrcCabinetRealMaxBright message;
    // The map yields its keys in ascending order and each key once, so the entries are sorted by
    // type id without duplicates. An empty map leaves the list empty.
    for (const auto& [key, value] : brightness) {
        SCabinetRealMaxBright* entry = message.add_current_max_bright();
        entry->set_type_id(static_cast<int32_t>(key));
        entry->set_max_bright(value);
    }
    return finish(kPrcCabinetRealMaxBright, message);
}

SPushToHostFrame miravoToHost::getInputSourceAdd(const SInputSignal& signal)
{
    CInputSourceAdd message;
    fillInputSource(message, signal);
    return finish(kInputSourceAdd, message);
}

SPushToHostFrame miravoToHost::getInputSourceMiss(const SSignalMask& mask)
{
    CInputSourceMiss message;
    // A lost source is named by its mask alone; no status goes with it.
    fillSignalMask(message, mask);
    return finish(kInputSourceMiss, message);
}

SPushToHostFrame miravoToHost::getInputSourceChange(const SInputSignal& signal)
{
    CInputSourceChange message;
    fillInputSource(message, signal);
    return finish(kInputSourceChange, message);
}

SPushToHostFrame miravoToHost::getReferenceInChange(const SReferenceInStatus& status)
{
    CReferenceInChange message;
    message.set_is_referencein_connect(status.bConnected);
    // In thousandths like the vsync rate, but truncated: 59.9399996 gives 59939 here and 59940 in
    // getPrcVsyncInfo.
    message.set_referencein_framerate(scaleToInt32(status.dFrameRate, 1000.0));
    return finish(kReferenceInChange, message);
}

SPushToHostFrame miravoToHost::getOutputportAdd(const std::vector<SOutputPort>& ports,
                                                const std::vector<SOutputFiber>& fibers)
{
    COutputportAdd message;
    // Ports and fibers go into separate lists in the order given, and either input may be empty.
    for (const SOutputPort& port : ports) {
        fillPortInfo(message.add_add_ports(), port);
    }
    for (const SOutputFiber& fiber : fibers) {
        fillFiberInfo(message.add_add_fibers(), fiber);
    }
    return finish(kOutputportAdd, message);
}

SPushToHostFrame miravoToHost::getOutputportMiss(const std::vector<SOutputMask>& ports,
                                                 const std::vector<SOutputMask>& fibers)
{
    COutputportMiss message;
    // Ports and fibers share one mask type, so swapped arguments would still compile; only the
    // list a mask lands in tells the reader which kind was lost.
    for (const SOutputMask& mask : ports) {
        fillPortMask(message.add_miss_ports(), mask);
    }
    for (const SOutputMask& mask : fibers) {
        fillPortMask(message.add_miss_fibers(), mask);
    }
    return finish(kOutputportMiss, message);
}

SPushToHostFrame miravoToHost::getReceiverAdd(const std::vector<SReceiverStatus>& cards)
{
    CReceiverAdd message;
    for (const SReceiverStatus& card : cards) {
        fillReceiver(message.add_add_rcv_infos(), card);
    }
    return finish(kReceiverAdd, message);
}

SPushToHostFrame miravoToHost::getReceiverMiss(const std::vector<::SReceiverMask>& masks)
{
    CReceiverMiss message;
    for (const ::SReceiverMask& mask : masks) {
        // The device struct and the generated message are both called SReceiverMask, and the using
        // directive makes both visible. Each is therefore qualified, as the bare name would be
        // ambiguous.
        ResponseFrame::SReceiverMask* entry = message.add_miss_rcv_masks();
        fillPortMask(entry->mutable_from_port(), mask.port);
        entry->set_string_index(mask.rcv_index);
    }
    return finish(kReceiverMiss, message);
}

SPushToHostFrame miravoToHost::getReceiverChange(const std::vector<SReceiverStatus>& cards)
{
    CReceiverChange message;
    for (const SReceiverStatus& card : cards) {
        fillReceiver(message.add_changed_rcv_infos(), card);
    }
    return finish(kReceiverChange, message);
}

SPushToHostFrame miravoToHost::getRunLogChange(const std::string& line)
{
    CRunLogChange message;
    // The field is repeated, but each notification carries just one line.
    message.add_history_log_infos(text(line));
    return finish(kRunLogChange, message);
}

SPushToHostFrame miravoToHost::getCurPrjChange(const std::string& projectId, const char* data, const int& length)
{
    CCurPrjChange message;
    message.set_current_project_id(text(projectId));
    // The file goes in as raw bytes and not through text(), which would replace any sequence that
    // is not valid UTF-8 and so damage the content.
    addBytes(message.mutable_project_file_info(), data, length);
    return finish(kCurPrjChange, message);
}

SPushToHostFrame miravoToHost::getProjectNew(const SProjectBasicInfo& project)
{
    CProjectNew message;
    // Project creation and closing are filled by the same helper; the message type and id tell
    // them apart.
    fillProject(message, project);
    return finish(kProjectNew, message);
}

SPushToHostFrame miravoToHost::getProjectClose(const SProjectBasicInfo& project)
{
    CProjectClose message;
    fillProject(message, project);
    return finish(kProjectClose, message);
}

SPushToHostFrame miravoToHost::getProjectOpen(const std::string& projectId, const char* data, const int& length)
{
    CProjectOpen message;
    message.set_current_project_id(text(projectId));
    addBytes(message.mutable_project_file_info(), data, length);
    return finish(kProjectOpen, message);
}

SPushToHostFrame miravoToHost::getProjectDelete(const std::string& projectId)
{
    CProjectDelete message;
    message.set_current_project_id(text(projectId));
    return finish(kProjectDelete, message);
}

SPushToHostFrame miravoToHost::getProjectRename(const std::string& projectId, const std::string& name)
{
    CProjectRename message;
    message.set_current_project_id(text(projectId));
    message.set_project_name(text(name));
    return finish(kProjectRename, message);
}

SPushToHostFrame miravoToHost::getPresetLoad(const char* data, const int& length)
{
    CPresetLoad message;
    // Unlike getProjectOpen, this sends the file content without a project id.
    addBytes(message.mutable_project_file_info(), data, length);
    return finish(kPresetLoad, message);
}

SPushToHostFrame miravoToHost::getCurPrjBright(const int& brightness)
{
    CCurPrjBright message;
    // Sent as given, without scaling or a range check; the color temperature below is treated
    // alike.
    message.set_brightness(brightness);
    return finish(kCurPrjBright, message);
}

SPushToHostFrame miravoToHost::getCurPrjColorTemperature(const int& temperature)
{
    CCurPrjColorTemperature message;
    message.set_color_temperature(temperature);
    return finish(kCurPrjColorTemperature, message);
}

SPushToHostFrame miravoToHost::getCurPrjGenlock(const SGenlockSource& source)
{
    CCurPrjGenlock message;
    fillGenlock(message, source, false);
    return finish(kCurPrjGenlock, message);
}

SPushToHostFrame miravoToHost::getCurPrjSignalColorAdjust(const SSignalMask& mask, const SColorAdjust& adjust)
{
    CCurPrjSignalColorAdjust message;
    fillSignalMask(message, mask);
    message.set_blacklevel(adjust.iBlackLevel);
    message.set_contrast(adjust.iContrast);
    message.set_hue(adjust.iHue);
    message.set_saturation(adjust.iSaturation);
    return finish(kCurPrjSignalColorAdjust, message);
}

SPushToHostFrame miravoToHost::getCabiParamPackAdd(const char* data, const int& length)
{
    CCabiParamPackAdd message;
    addBytes(message.mutable_file_datas(), data, length);
    return finish(kCabiParamPackAdd, message);
}

SPushToHostFrame miravoToHost::getCabiParamPackDelete(const std::string& packageId)
{
    CCabiParamPackDelete message;
    message.set_package_id(text(packageId));
    return finish(kCabiParamPackDelete, message);
}

SPushToHostFrame miravoToHost::getTaskProgress(const SPrcProgressInfo& progress)
{
    CTaskProgress message;
    // All seven values are copied unchanged, so a progress outside 0 to 100 is not clamped here.
    message.set_task_type(progress.iTaskType);
    message.set_cur_status(progress.iStatus);
    message.set_cur_progress(progress.iProgress);
    message.set_add_param_1(progress.iAddParam1);
    message.set_add_param_2(progress.iAddParam2);
    message.set_add_param_3(progress.iAddParam3);
    message.set_add_param_4(progress.iAddParam4);
    return finish(kTaskProgress, message);
}
