/*
 * Turns what the device model, the simulated hardware and the service hold into a versioned JSON
 * document, a list of recent frames and a drawing of the wall. readModels gathers one read, much
 * of it already as text, and shares the large receiver and cabinet data with the last read where
 * counters show no change. CStateTracker::refresh compares the new read with the kept one; a
 * difference raises the version and has sectionTexts write the document's parts again. The
 * tracker's mutex covers the comparison and the exchange, not the slow reading. A client that
 * names the current version gets no answer until it moves or its wait ends.
 */
#include "inspector/StateRoutes.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/frameWrapper.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/output/OutputManager.h"
#include "hardware/CBaseBoard.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareEvents.h"
#include "hardware/COutputGroup.h"
#include "hardware/SimulatedHardware.h"
#include "platform/Platform.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "service/BoardFrameTap.h"
#include "service/CenterManager.h"
#include "inspector/Inspector.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"

using nlohmann::json;

namespace {

// The name of the ambient reading's row, which has no board type of its own.
constexpr const char* kAmbientName = "ambient sensor (back board)";

const auto kServiceStart = std::chrono::steady_clock::now();

json rectJson(const SDRect& r) { return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

json colorJson(const SColor& c) { return {{"red", c.red}, {"green", c.green}, {"blue", c.blue}, {"alpha", c.alpha}}; }

json signalMaskJson(const SSignalMask& m)
{
    return {{"slot", m.slotNum}, {"board_type", m.boardType}, {"board_type_name", CDictUtils::boardType(m.boardType)},
            {"board_index", m.sameBoardIndex},
            {"source_index", m.sourceIndex}, {"signal_type", m.eSignalType}};
}

// "slot 7 · port 0 (global 0)": an output port by its board's slot, its
// place on the board and its flat number.
std::string outputName(const SOutputMask& m, const inspector::PortPlaces& firsts)
{
    return inspector::outputPortName(m.slot_number, inspector::portPlace(m, firsts), m.global_port_index);
}

// A fibre by its slot and place: "slot 9 · fibre 0".
std::string fibreName(const SOutputMask& m, const inspector::PortPlaces& firsts)
{
    return fmt::format("slot {} \u00b7 fibre {}", m.slot_number, inspector::portPlace(m, firsts));
}

json outputMaskJson(const SOutputMask& m)
{
    return {{"slot", m.slot_number}, {"board_type", m.board_type}, {"board_type_name", CDictUtils::boardType(m.board_type)},
            {"port_index", m.port_index},
            {"global_index", m.global_port_index}};
}

json overrideGainJson(const SOverrideGain& g)
{
    return {{"enabled", g.bEnable}, {"intensity", g.dIntensityGain}, {"red", g.dRedGain}, {"green", g.dGreenGain},
            {"blue", g.dBlueGain}};
}

json overrideColorJson(const SOverrideColor& c)
{
    return {{"enabled", c.bEnable}, {"brightness", c.iBrightness}, {"overdrive", c.bOverdriveEnable},
            {"color_temperature", c.iColorTemperature}, {"gamma", c.dGamma}};
}

std::string dateText(const SDDateTime& t)
{
    // The widths are minimums, so odd field values may need more room; snprintf then cuts the text
    // at 31 characters and still terminates it.
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string kindName(PROCESSOR::ProcType type)
{
    switch (type) {
    case PROCESSOR::ProcType_Kestin: return "Kestin";
    case PROCESSOR::ProcType_Norvel: return "Norvel";
    default: return "unknown";
    }
}

json processorJson(CDeviceBase& device)
{
    json firmware = json::array();
    std::vector<SFirmwareInfo> infos;
    device.GetFirmwareInfos(infos);
    for (const auto& f : infos) {
        firmware.push_back({{"slot", f.slot_number}, {"board_type", f.board_type},
                            {"board_type_name", CDictUtils::boardType(f.board_type)}, {"board_index", f.board_index},
                            {"chip_index", f.chip_index}, {"chip_type", f.chip_type},
                            {"version", std::to_string(f.main_version) + "." + std::to_string(f.sub_version)},
                            {"svn", f.svn_version}, {"software_version", f.software_version},
                            {"fpga_version", f.fpga_version}});
    }
    json temperatures = json::array();
    std::vector<SDeviceTemperature> readings;
    device.GetTemperatureInfo(readings);
    for (const auto& t : readings) {
        // The back board's ambient reading travels as board type 0, chip type 4.
        const bool ambient = t.iBoardType == 0 && t.iChipType == 4;
        // A reading that is not valid is listed too, with whatever number it holds, so a reader of
        // the document has to look at valid before celsius.
        temperatures.push_back({{"slot", t.iSlotNum}, {"board_type", t.iBoardType},
                                {"board_type_name", ambient ? std::string(kAmbientName) : CDictUtils::boardType(t.iBoardType)},
                                {"board_index", t.iSameBoardIndex},
                                {"chip_index", t.iChipIndex}, {"chip_type", t.iChipType}, {"valid", t.bValid != 0},
                                {"celsius", t.dTemperature}});
    }
    const SGenlockSource genlock = device.GetCurGenlockSource();
    SReferenceInStatus reference;
    device.GetReferenceInStatus(reference);
    return {{"id", device.GetProcessorID().ToString()},
            {"board_report", hwevents::linkState()},
            {"reference_in", {{"connected", reference.bConnected}, {"frame_rate", reference.dFrameRate}}},
            {"kind", kindName(device.GetProcessorType())},
            {"name", device.GetProcessorName()},
            {"firmware", firmware},
            {"temperatures", temperatures},
            {"frame_rate", device.GetProcessorVsyncFrameRate()},
            {"genlock", {{"source", genlock.source}, {"signal", signalMaskJson(genlock.signal)}, {"frame_rate", genlock.frameRate}}},
            {"ready", CDeviceSimulator::m_helper.GetDeviceParamReady()}};
}

json boardsJson(CDeviceBase& device)
{
    std::vector<SFirmwareInfo> infos;
    device.GetFirmwareInfos(infos);
    json boards = json::array();
    for (const auto& board : CDeviceSimulator::m_helper.getBoards()) {
        json firmware = json::array();
        for (const auto& f : infos) {
            // Firmware is matched by slot and board type, not by board index. A board that no
            // entry matches keeps an empty list, and a board that is not valid is still listed,
            // with present false.
            if (f.slot_number == board->GetSlot() && f.board_type == board->GetBoardType()) {
                firmware.push_back({{"chip_index", f.chip_index}, {"chip_type", f.chip_type},
                                    {"version", std::to_string(f.main_version) + "." + std::to_string(f.sub_version)}});
            }
        }
        boards.push_back({{"slot", board->GetSlot()}, {"board_type", board->GetBoardType()},
                          {"board_type_name", CDictUtils::boardType(board->GetBoardType())},
                          {"board_set", board->getBoardSet()}, {"present", board->isBoardValid()}, {"firmware", firmware}});
    }
    return boards;
}

json inputsJson(CDeviceBase& device)
{
    std::vector<SInputSignal> inputs;
    device.GetInputSignalInfos(inputs);
    json out = json::array();
    for (const auto& in : inputs) {
        const SCnntSignalStatus& s = in.status;
        out.push_back({{"name", inspector::inputName(in.mask)},
                       {"mask", signalMaskJson(in.mask)},
                       {"signal_present", in.bConnected},
                       {"format", {{"interface_type", s.iInterfaceType}, {"color_depth", s.iColorDepth},
                                   {"sampling", s.iSampling}, {"interlaced", s.bInterlaced}}},
                       {"width", s.iWidth},
                       {"height", s.iHeight},
                       {"frame_rate", s.dFrameRate}});
    }
    return out;
}

json signalLayersJson(CDeviceBase& device)
{
    std::vector<SSignalLayer> layers;
    device.GetAllSignalLayerInfos(layers);
    json out = json::array();
    for (const auto& l : layers) {
        out.push_back({{"id", l.id.ToString()}, {"window", rectJson(l.rect)}, {"z_order", l.zValue},
                       {"source", signalMaskJson(l.mask)}, {"locked", l.bLock}});
    }
    return out;
}

json outputsJson(CDeviceBase& device, inspector::PortPlaces& portFirsts)
{
    std::map<SOutputMask, SOutputPort> ports;
    device.GetAllPortInfo(ports);
    // Handed back to the caller as well: readModels passes these first places on to hardwareJson
    // and receiversText, so that a port has the same place and flat number in each section. They
    // must be set before the first outputName below.
    portFirsts = inspector::firstPlaces(ports);
    json portList = json::array();
    for (const auto& [mask, p] : ports) {
        portList.push_back({{"name", outputName(mask, portFirsts)}, {"mask", outputMaskJson(mask)}, {"type", p.ePortType}, {"connected", p.bConnected},
                            {"color", colorJson(p.color)}, {"speed", p.dSpeed}, {"backup", p.bBackup},
                            {"primary", outputMaskJson(p.primaryMask)}, {"output_banned", p.bBanOutput}});
    }
    std::map<SOutputMask, SOutputFiber> fibers;
    device.GetAllFiberInfo(fibers);
    // Computed from the fibres alone, so a fibre's place is counted among fibres and not among the
    // ports.
    const inspector::PortPlaces fibreFirsts = inspector::firstPlaces(fibers);
    json fiberList = json::array();
    for (const auto& [mask, f] : fibers) {
        json netPorts = json::array();
        for (const auto& n : f.vecNetPorts) {
            netPorts.push_back(n.global_port_index);
        }
        fiberList.push_back({{"name", fibreName(mask, fibreFirsts)}, {"mask", outputMaskJson(mask)}, {"connected", f.bConnected}, {"backup", f.bBackup},
                             {"primary", outputMaskJson(f.primaryMask)}, {"net_ports", netPorts}});
    }
    json groups = json::array();
    const std::shared_ptr<COutputGroup> current = CDeviceSimulator::m_helper.currentOutputGroup();
    for (uint8_t i = 0;; ++i) {
        const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.outputGroup(i);
        // The list ends at the first index without a group, so a gap hides the groups after it.
        // The test for 255 ends the loop before the 8-bit index wraps to 0 and starts over;
        // indexes 0 to 254 can be listed.
        if (!group || i == 255) {
            break;
        }
        const tagSOGName name = group->GetOGName();
        const tagSOGCanvas canvas = group->GetOGCanvas();
        const auto* chars = reinterpret_cast<const char*>(name.name);
        // The name is a fixed array that may be filled to its last byte without a terminator, so
        // its length is bounded by the array's size. The current group is told by pointer
        // identity, not by name.
        groups.push_back({{"index", i}, {"name", std::string(chars, strnlen(chars, sizeof(name.name)))}, {"current", group == current},
                          {"canvas", {{"width", canvas.size.canvasWidth}, {"height", canvas.size.canvasHeight}}},
                          {"port_count", group->GetOutputPortCnt()}});
    }
    return {{"ports", portList}, {"fibers", fiberList}, {"groups", groups}};
}

// A number as JSON writes it: a value that is not finite is null.
void putNumber(std::string& out, double value)
{
    // fmt would write inf or nan here, which JSON does not know, and one such gain would make the
    // whole document unreadable.
    if (std::isfinite(value)) {
        fmt::format_to(std::back_inserter(out), "{}", value);
    } else {
        out += "null";
    }
}

// The cabinets as a JSON array, written directly: a wall may hold tens of
// thousands, and a document object for each would cost more than the rest.
std::string cabinetsText(const std::vector<SCabinetInfo>& cabinets)
{
    std::string out;
    // An estimate of 360 characters a cabinet and 2 for the brackets: 10000 cabinets reserve
    // 3600002 bytes at once instead of growing step by step. Longer entries still fit, since the
    // string can grow.
    out.reserve(cabinets.size() * 360 + 2);
    out += '[';
    for (size_t i = 0; i < cabinets.size(); ++i) {
        const SCabinetInfo& c = cabinets[i];
        const SOverrideGain& g = c.overrideGain;
        // Doubled braces are fmt's way to write one brace. The ids go between the quotes
        // unescaped, so their text must hold no quote or backslash. The entry is left open after
        // "intensity": for the gains that putNumber appends.
        fmt::format_to(std::back_inserter(out),
                       R"({}{{"id":"{}","x":{},"y":{},"width":{},"height":{},"port":{},"chain_index":{},"param_id":{},)"
                       R"("z_order":{},"layer":"{}","group":"{}","override_gain":{{"enabled":{},"intensity":)",
                       i == 0 ? "" : ",", c.id.ToString(), c.position.x, c.position.y, c.size.width, c.size.height,
                       c.iPortIndex, c.iStringIndex, c.uParamType, c.iZOrder, c.layerId.ToString(), c.groupId.ToString(),
                       g.bEnable);
        putNumber(out, g.dIntensityGain);
        out += ",\"red\":";
        putNumber(out, g.dRedGain);
        out += ",\"green\":";
        putNumber(out, g.dGreenGain);
        out += ",\"blue\":";
        putNumber(out, g.dBlueGain);
        // Appended as it is and not through fmt, so these are two braces: one closes
        // override_gain, the other the cabinet.
        out += "}}";
    }
    out += ']';
    return out;
}

// The wall's members before its cabinets, as JSON text without the
// closing brace: the canvas, the canvas layers and the groups.
std::string wallHeadText(const inspector::WallView& wall)
{
    json layerList = json::array();
    for (const auto& l : wall.layers) {
        layerList.push_back({{"id", l.id.ToString()}, {"name", l.name}, {"z_order", l.iZOrder}, {"shown", l.bShow}});
    }
    json groupList = json::array();
    for (const auto& g : wall.groups) {
        groupList.push_back({{"id", g.id.ToString()}, {"name", g.name}, {"color", colorJson(g.color)},
                             {"position", {{"x", g.position.x}, {"y", g.position.y}}},
                             {"override_color", overrideColorJson(g.overrideColor)},
                             {"override_gain", overrideGainJson(g.overrideGain)}});
    }
    const json canvasJson = {{"width", wall.canvas.width}, {"height", wall.canvas.height}};
    // Ends after the groups with the object still open; sectionTexts adds the cabinets and the
    // closing brace. The cabinets stay apart because their text is kept and reused on its own.
    return R"({"canvas":)" + inspector::dumped(canvasJson) + R"(,"layers":)" + inspector::dumped(layerList) +
           R"(,"groups":)" + inspector::dumped(groupList);
}

json pictureJson(CDeviceBase& device)
{
    return {{"brightness", device.GetBrightness()},
            {"color_temperature", {{"enabled", device.GetColorTemperatureOnOff()}, {"kelvin", device.GetColorTemperature()}}},
            {"gamma", device.GetGamma()},
            {"test_pattern", {{"on", device.GetTestPatternOnOff()}, {"type", device.GetTestPatternType()}}},
            {"blackout", device.GetBlackoutOnOff()},
            {"freeze", device.GetFreezeOnOff()}};
}

json projectJson(CDeviceBase& device)
{
    const SUUID id = device.GetCurrentProjectID();
    std::map<SUUID, SProjectBasicInfo> infos;
    device.GetProjectBasicInfos(infos);
    json project = {{"id", id.ToString()}, {"name", ""}, {"modified", device.IsProjectModify(false)}, {"last_saved", nullptr}};
    // The current project may have no entry among the saved ones; its name then stays empty and
    // last_saved stays null.
    if (auto it = infos.find(id); it != infos.end()) {
        project["name"] = it->second.project_name;
        project["last_saved"] = dateText(it->second.modify_time);
    }
    json presets = json::array();
    const int count = device.GetPresetCount();
    for (int i = 0; i < count; ++i) {
        // Presets that are not valid are left out but the others keep their index: of three with
        // the middle one invalid, 0 and 2 are listed. A reader must use index and not the place in
        // the list.
        if (device.GetPresetValid(i)) {
            const SPresetConfig config = device.GetPresetConfig(i);
            presets.push_back({{"index", i}, {"name", config.sName}});
        }
    }
    json projects = json::array();
    for (const auto& [projectId, info] : infos) {
        projects.push_back({{"id", projectId.ToString()}, {"name", info.project_name}, {"last_saved", dateText(info.modify_time)}});
    }
    return {{"current", project}, {"projects", projects}, {"presets", presets}};
}

json upgradesJson(CDeviceBase& device)
{
    std::map<SPrcUpgradeTarget, STargetStatus> targets;
    device.GetAllUpgradeTargetStatus(targets);
    json jobs = json::array();
    for (const auto& [target, status] : targets) {
        jobs.push_back({{"target", {{"slot", target.iSlotNum}, {"board_type", target.iBoardType},
                                    {"board_type_name", CDictUtils::boardType(target.iBoardType)},
                                    {"board_index", target.iBoardIndex}, {"program_type", target.iProgramType},
                                    {"program_index", target.iProgramIndex}, {"name", target.strName},
                                    {"version", target.strVersion}}},
                        {"selected", status.bSelected != 0}, {"state", status.uiStatus}, {"progress", status.uiProgress}});
    }
    return jobs;
}

// What the receivers section shows of a card, for comparing two reads.
bool sameCard(const SReceiverStatus& a, const SReceiverStatus& b)
{
    // These are the fields receiversText writes of a card. One added there has to be added here,
    // or its change would not raise the version and the old text would be reused. A temperature
    // counts only while valid, since the document shows null otherwise.
    return a.rcv_type == b.rcv_type && a.serial_number == b.serial_number && a.cabinet_type == b.cabinet_type &&
           a.temperature_valid == b.temperature_valid && (!a.temperature_valid || a.temperature == b.temperature) &&
           a.error_frame_count == b.error_frame_count && a.work_time == b.work_time &&
           a.fpga_main_version == b.fpga_main_version && a.fpga_sub_version == b.fpga_sub_version;
}

bool sameReceivers(const inspector::Receivers& a, const inspector::Receivers& b)
{
    // The four-iterator form compares lengths too, so a port or card added at the end is a
    // difference and neither walk runs past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && std::equal(x.second.begin(), x.second.end(), y.second.begin(), y.second.end(),
                                                [](const auto& c, const auto& d) {
                                                    return c.first == d.first && sameCard(c.second, d.second);
                                                });
    });
}

// The upgrades arrive as finished JSON text and are spliced in without quotes. The result depends
// on nothing but the three arguments, which is what lets sectionTexts reuse it.
std::string receiversText(const inspector::Receivers& all, const inspector::PortPlaces& portFirsts,
                          const std::string& upgrades)
{
    json ports = json::array();
    for (const auto& [mask, cards] : all) {
        json list = json::array();
        const std::string port = outputName(mask, portFirsts);
        for (const auto& [index, card] : cards) {
            list.push_back({{"name", fmt::format("{} \u00b7 card {}", port, index)}, {"index", index},
                            {"type", card.rcv_type}, {"serial", card.serial_number},
                            {"cabinet_type", card.cabinet_type},
                            {"temperature", card.temperature_valid ? json(card.temperature) : json(nullptr)},
                            {"error_frames", card.error_frame_count}, {"work_time", card.work_time},
                            {"fpga_version", std::to_string(card.fpga_main_version) + "." + std::to_string(card.fpga_sub_version)}});
        }
        ports.push_back({{"name", port}, {"port", outputMaskJson(mask)}, {"count", cards.size()}, {"cards", list}});
    }
    return R"({"ports":)" + inspector::dumped(ports) + R"(,"upgrades":)" + upgrades + "}";
}

json optionalJson(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

// The SoC's temperature as its thermal zone reads (millidegrees as text).
json socCelsius()
{
    // One byte is held back from the read, so the zeroed buffer keeps a terminator. A failed or
    // empty read gives null and not 0, which would look like a real temperature.
    char text[16] = {};
    const int n = platform::ReadSocThermalZone(text, sizeof(text) - 1);
    if (n <= 0) {
        return nullptr;
    }
    long milli = 0;
    // Parsing stops at the first character that is no digit, so a trailing line break does no
    // harm: "48250" and a line break give 48250, shown as 48.25.
    const auto [end, ec] = std::from_chars(text, text + n, milli);
    if (ec != std::errc() || end == text) {
        return nullptr;
    }
    return static_cast<double>(milli) / 1000.0;
}

const char* replyName(CSimulatedHardware::ESpoil spoil)
{
    switch (spoil) {
    case CSimulatedHardware::ESpoil::Checksum: return "wrong-checksum";
    case CSimulatedHardware::ESpoil::Cut: return "cut";
    default: return "normal";
    }
}

// The simulated hardware's own values: what the events set, as it is: the
// cables and chains of a pulled board are gone. Ports are named as the
// events take them, with their flat number where the device model has one.
json hardwareJson(const inspector::PortPlaces& portFirsts)
{
    const CSimulatedHardware::SView view = CSimulatedHardware::instance().view();
    std::map<uint16_t, uint8_t> types;
    std::map<uint16_t, bool> present;
    json boards = json::array();
    for (const auto& b : view.boards) {
        // Kept by slot for the lists below, which know a slot but not what board is in it or
        // whether it is there.
        types[b.slot] = b.boardType;
        present[b.slot] = b.present;
        boards.push_back({{"name", fmt::format("slot {} \u00b7 {}", b.slot, CDictUtils::boardType(b.boardType))},
                          {"slot", b.slot}, {"board_type", b.boardType},
                          {"board_type_name", CDictUtils::boardType(b.boardType)}, {"present", b.present},
                          {"celsius", optionalJson(b.celsius)}});
    }
    json inputs = json::array();
    for (const auto& in : view.inputs) {
        // For a slot the view lists no board for, the lookup adds type 0, and the input is named
        // with that.
        inputs.push_back({{"name", inspector::inputName(in.slot, types[in.slot], in.port)}, {"slot", in.slot},
                          {"port", in.port}, {"signal", in.signal}, {"width", in.width}, {"height", in.height},
                          {"frame_rate", in.frameRate}, {"color_depth", in.colorDepth}, {"interlaced", in.interlaced}});
    }
    std::map<uint16_t, int> slotFirsts;
    for (const auto& [at, first] : portFirsts) {
        const auto slot = static_cast<uint16_t>(std::get<0>(at));
        // A slot can have several entries in portFirsts; the lowest flat number wins. With 8 and
        // then 4 for slot 7, the second try_emplace adds nothing and the minimum makes it 4, so
        // port 2 there is named with flat number 6.
        const auto [it, added] = slotFirsts.try_emplace(slot, first);
        it->second = std::min(it->second, first);
    }
    const auto portName = [&](uint16_t slot, int port) {
        const auto first = slotFirsts.find(slot);
        // Without a first number for the slot, as when the model has no ports there, the name
        // leaves the flat number out instead of inventing one.
        return first == slotFirsts.end() ? fmt::format("slot {} \u00b7 port {}", slot, port)
                                         : inspector::outputPortName(slot, port, first->second + port);
    };
    const auto boardThere = [&](uint16_t slot) {
        // Looked up with find, so that asking about an unknown slot adds no entry; such a slot
        // counts as having no board.
        const auto it = present.find(slot);
        return it != present.end() && it->second;
    };
    json cables = json::array();
    for (const auto& l : view.links) {
        // The view keeps a cable's own setting while its board is out, so it is masked here:
        // connected true on a pulled board shows as false, with board_present telling why. The
        // chains below do the same with a count of 0.
        cables.push_back({{"name", portName(l.slot, l.port)}, {"slot", l.slot}, {"port", l.port},
                          {"board_present", boardThere(l.slot)}, {"connected", l.connected && boardThere(l.slot)}});
    }
    json chains = json::array();
    for (const auto& [at, cards] : view.chains) {
        chains.push_back({{"name", portName(at.first, at.second)}, {"slot", at.first}, {"port", at.second},
                          {"board_present", boardThere(at.first)}, {"cards", boardThere(at.first) ? cards : 0}});
    }
    json cards = json::array();
    for (const auto& [at, c] : view.cards) {
        const auto& [slot, port, card] = at;
        // A card's own values are not masked by its board: present is the card's flag alone.
        // Values that are not set are written as null, apart from those that are zero or false.
        cards.push_back({{"name", fmt::format("{} \u00b7 card {}", portName(slot, port), card)}, {"slot", slot},
                         {"port", port}, {"card", card}, {"present", c.present},
                         {"temperature", c.temperature ? json(*c.temperature) : json(nullptr)},
                         {"fan_speed", c.fanSpeed ? json(*c.fanSpeed) : json(nullptr)},
                         {"power_normal", c.powerNormal ? json(*c.powerNormal) : json(nullptr)},
                         {"voltage", optionalJson(c.voltage)}, {"reply", replyName(c.spoil)}});
    }
    return {{"boards", boards},
            {"inputs", inputs},
            {"cables", cables},
            {"chains", chains},
            {"cards", cards},
            {"temperatures", {{"soc", socCelsius()}, {"ambient", {optionalJson(view.ambient[0]), optionalJson(view.ambient[1])}}}},
            {"genlock", {{"present", view.genlock}, {"frame_rate", view.genlockRate}}},
            {"link_silent", view.linkSilent}};
}

json serviceJson()
{
    CDealHtaFrame0002Thread* requests = nullptr;
    COutputManager* output = nullptr;
    // Asks for the center only if it exists, so that reading the state does not create it. Without
    // it both pointers stay null, and the queues below are written as 0 and as an empty object.
    if (CCenterManager* center = CCenterManager::getInstanceIfCreated()) {
        if (CThreadManager* threads = center->getThreadManager()) {
            requests = threads->getDealHtaFrame0002Thread();
        }
        output = center->getOutputManager();
    }
    json connections = json::array();
    for (const auto& view : CLibevent::getInstance()->connectionViews()) {
        // A view may have no source: its id is then 0 and its queued bytes are 0. readModels picks
        // out "peer" by name, so the key has to stay the same in both places.
        connections.push_back({{"id", view.source ? view.source->id() : 0}, {"peer", view.peer}, {"held_bytes", view.heldBytes}, {"request_queued", view.requestQueued},
                               {"queued_request_bytes", requests != nullptr && view.source ? requests->sourceBytes(view.source.get()) : 0},
                               {"frames_sent", view.framesSent}});
    }
    json queues = json::object();
    if (output != nullptr) {
        for (const auto& [name, bytes] : output->queueDepths()) {
            queues[name] = bytes;
        }
    }
    const CBoardFrameTap& tap = CBoardFrameTap::instance();
    return {{"uptime_s", std::chrono::duration<double>(std::chrono::steady_clock::now() - kServiceStart).count()},
            {"board_report_age_s", hwevents::reportAgeSeconds()},
            {"connections", connections},
            {"request_queue_bytes", requests != nullptr ? requests->queuedBytes() : 0},
            {"output_queue_bytes", queues},
            {"frames_to_boards", {{"total", tap.total()}, {"by_kind", tap.counts()}}}};
}

std::string hexText(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first, two digits a byte: 0x3f gives "3f" and 0x05 gives "05".
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

} // namespace

namespace inspector {

// Writes compact text, which the callers join by hand into larger objects. The library's default
// handler would throw on a bad byte, and one such name would then cost the whole document.
std::string dumped(const json& doc)
{
    // A name the model holds in bytes that are not UTF-8 is shown, not refused.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The last read may be null; it serves only to share what has not changed. The service is read
// before the device is looked for, so a read without a device still carries the service and its
// peers.
ModelRead readModels(const ModelRead* last)
{
    ModelRead read;
    read.service = serviceJson();
    json peers = json::array();
    // The peers are copied out as their own text because sameModel compares them, while the rest
    // of the service is left out of the comparison.
    for (const auto& connection : read.service["connections"]) {
        peers.push_back(connection["peer"]);
    }
    read.peers = dumped(peers);
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        return read;
    }
    read.device = true;
    // In key order, as a document object would write them.
    json outputs = outputsJson(*device, read.portFirsts);
    // The outputs are built before this list although they come fourth: outputsJson fills
    // portFirsts, and the list's entries are evaluated in order, so hardwareJson would otherwise
    // see it empty.
    const std::pair<const char*, json> head[] = {
        {"boards", boardsJson(*device)},
        {"hardware", hardwareJson(read.portFirsts)},
        {"inputs", inputsJson(*device)},
        {"outputs", std::move(outputs)},
        {"picture", pictureJson(*device)},
        {"processor", processorJson(*device)},
        {"project", projectJson(*device)},
    };
    // Gives members without outer braces, "boards":[...],"hardware":{...} and so on, to which
    // sectionTexts adds the rest.
    for (const auto& [name, section] : head) {
        read.head += std::string(read.head.empty() ? "\"" : ",\"") + name + "\":" + dumped(section);
    }
    // Counted before the copy: a change during it shows at the next read.
    read.receiversCount = device->ReceiversChangeCount();
    read.deviceAt = device;
    // Both the device and the count must match, as another device model could have reached the
    // same count. Sharing the pointer saves copying the cards and later lets sameCards settle with
    // one comparison. The kept address is compared, not followed.
    if (last != nullptr && last->deviceAt == device && last->receivers != nullptr &&
        last->receiversCount == read.receiversCount) {
        read.receivers = last->receivers;
    } else {
        auto cards = std::make_shared<Receivers>();
        device->GetAllReceiversInfo(*cards);
        read.receivers = std::move(cards);
    }
    read.upgrades = dumped(upgradesJson(*device));
    read.signalLayers = dumped(signalLayersJson(*device));
    // The detected cards are worked out from the receivers alone, so the same receivers object
    // means the same result.
    if (last != nullptr && last->receivers == read.receivers && last->detected != nullptr) {
        read.detected = last->detected;
    } else {
        read.detected = std::make_shared<const Detected>(detectedCards(*read.receivers));
    }
    // Taken before the wall is read, like the receivers' count: an edit during the read leaves an
    // older count beside newer cabinets, so the next read sees a changed count and reads them
    // again.
    read.cabinetEdits = device->GetCabinetEditCount();
    const bool sameCabinets = last != nullptr && last->deviceAt == device && last->cabinetEdits == read.cabinetEdits;
    // The last wall is offered for reuse just when its cabinets are known to be unchanged; the
    // drive is read anew each time.
    read.wall = readWall(*device, readDrive(*device, *read.detected), sameCabinets ? &last->wall : nullptr);
    read.wallHead = wallHeadText(read.wall);
    return read;
}

namespace {
// The same cabinets: by the edit count while both reads are of one device
// model (its count starts apart from any other layout's), else by value.
bool sameCabinets(const ModelRead& a, const ModelRead& b)
{
    // The count is tried first because it costs nothing. When it moved, the values decide: an edit
    // and its undo change the count but leave equal cabinets, so they do not raise the version.
    return (a.deviceAt == b.deviceAt && a.cabinetEdits == b.cabinetEdits) || a.wall.cabinets == b.wall.cabinets;
}

bool sameCards(const ModelRead& a, const ModelRead& b)
{
    // readModels shares the pointer while nothing changed, so the walk over the cards is mostly
    // spared. Two null pointers are equal; null against a list is a difference.
    return a.receivers == b.receivers ||
           (a.receivers != nullptr && b.receivers != nullptr && sameReceivers(*a.receivers, *b.receivers));
}
}  // namespace

// Decides whether the version moves, so whatever the document or the drawing shows has to be
// compared here. Lightness, ratio, dark, drive and windows are in it for the drawing, which is
// cached by version. The && chain stops at the first difference, and the cards, which may need a
// full walk, come last.
bool ModelRead::sameModel(const ModelRead& o) const
{
    const auto sameWindow = [](const WallWindow& a, const WallWindow& b) {
        return a.rect == b.rect && a.zValue == b.zValue && a.source == b.source;
    };
    return device == o.device && peers == o.peers && head == o.head && upgrades == o.upgrades &&
           signalLayers == o.signalLayers && wallHead == o.wallHead && wall.lightness == o.wall.lightness &&
           wall.ratio == o.wall.ratio && wall.dark == o.wall.dark && wall.drive == o.wall.drive &&
           sameCabinets(*this, o) &&
           std::equal(wall.windows.begin(), wall.windows.end(), o.wall.windows.begin(), o.wall.windows.end(), sameWindow) &&
           sameCards(*this, o);
}

// lastTexts must have been written from last, since parts of it are taken over on the strength of
// comparing last with the new read. Both may be null; the texts are then written in full.
SectionTexts sectionTexts(const ModelRead& read, const ModelRead* last, const SectionTexts* lastTexts)
{
    SectionTexts texts;
    if (!read.device) {
        texts.all = R"("processor":null)";
        return texts;
    }
    // The large parts as the last read wrote them when they are the same.
    const bool had = last != nullptr && last->device && lastTexts != nullptr && !lastTexts->cabinets.empty();
    // cabinetsText writes at least "[]", so an empty cabinets text marks texts made without a
    // device. Those hold nothing to reuse, and had is false for them.
    if (had && sameCabinets(*last, read)) {
        texts.cabinets = lastTexts->cabinets;
    } else {
        texts.cabinets = cabinetsText(read.wall.cabinets);
    }
    // The receivers' text also holds port names and the upgrades, so those must be unchanged too,
    // not just the cards.
    if (had && last->portFirsts == read.portFirsts && last->upgrades == read.upgrades && sameCards(*last, read)) {
        texts.receivers = lastTexts->receivers;
    } else {
        texts.receivers = receiversText(read.receivers != nullptr ? *read.receivers : Receivers{}, read.portFirsts, read.upgrades);
    }
    // The last brace closes the wall that wallHead left open, not the document;
    // CStateTracker::text adds the outer braces, the service and the version.
    texts.all = read.head + R"(,"receivers":)" + texts.receivers + R"(,"signal_layers":)" + read.signalLayers +
                R"(,"wall":)" + read.wallHead + R"(,"cabinets":)" + texts.cabinets + "}";
    return texts;
}

std::string sectionsText(const ModelRead& read) { return sectionTexts(read, nullptr, nullptr).all; }

// Read straight from the tap at each call, outside the tracker: frames going to the boards do not
// raise the state's version.
json framesDocument()
{
    const CBoardFrameTap& tap = CBoardFrameTap::instance();
    json frames = json::array();
    for (const auto& f : tap.last()) {
        frames.push_back({{"number", f.number}, {"name", f.name}, {"link", f.link},
                          {"target", {{"slot", f.slot}, {"board_type", f.boardType},
                                      {"board_type_name", CDictUtils::boardType(f.boardType)}}},
                          {"size", f.size},
                          {"bytes", hexText(f.bytes)}});
    }
    return {{"total", tap.total()}, {"by_kind", tap.counts()}, {"last", frames}};
}

// Locks twice, so that text, version and drawing are not held up while the models are read. The
// first lock just copies the pointer; the second compares and puts the results in place.
void CStateTracker::refresh()
{
    std::shared_ptr<const ModelRead> last;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy keeps the last read alive for readModels even if another refresh replaces
        // m_read meanwhile.
        last = m_read;
    }
    auto read = std::make_shared<ModelRead>(readModels(last.get()));
    std::string service = dumped(read->service);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored before the comparison, so the document shows fresh service values even when the
    // version stays the same.
    m_service = std::move(service);
    // The service's counters and gauges move with the clock and with every
    // heartbeat: of the service only the connections' peers are compared.
    if (m_read != nullptr && read->sameModel(*m_read)) {
        // The cards or the cabinets moved in what the document does not show
        // (the cards' modules, an edit undone): the version's read takes this
        // read's copy and counts, so that the next reads share them instead
        // of copying every card or cabinet again.
        if (read->receiversCount != m_read->receiversCount || read->cabinetEdits != m_read->cabinetEdits) {
            // The kept read is const and another refresh may be using it, so a changed copy takes
            // its place instead of being edited where it is. The version and the texts stay as
            // they are.
            auto kept = std::make_shared<ModelRead>(*m_read);
            kept->receivers = read->receivers;
            kept->receiversCount = read->receiversCount;
            kept->cabinetEdits = read->cabinetEdits;
            kept->deviceAt = read->deviceAt;
            m_read = std::move(kept);
        }
        return;
    }
    ++m_version;
    // m_texts belongs to m_read, and both are replaced under this lock, so they stay a pair.
    // sectionTexts needs the old pair to find what it can reuse, which is why m_read is replaced
    // after it. The new texts are built apart before they are assigned over the old.
    m_texts = sectionTexts(*read, m_read.get(), &m_texts);
    m_read = std::move(read);
}

uint64_t CStateTracker::version() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_version;
}

// Joins the parts under one lock, so the version is the one the sections were written for. It
// needs a refresh first: until then the sections and the service are empty and the joined text is
// no JSON.
std::string CStateTracker::text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return R"({"schema":1,)" + m_texts.all + R"(,"service":)" + m_service + R"(,"version":)" +
           std::to_string(m_version) + "}";
}

CStateTracker::Drawing CStateTracker::drawing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_read == nullptr || !m_read->device) {
        return {};
    }
    // Drawn on demand and kept until the version moves: several requests at version 5 draw once.
    // The lock is held while drawing, so the wall and the version written into it belong together,
    // and a refresh waits to put its results in place.
    if (m_drawnVersion != m_version) {
        m_svg = wallSvg(m_read->wall, m_version);
        m_drawnVersion = m_version;
    }
    return {m_version, m_svg};
}

// An empty result means there is nothing new yet and the request should go on waiting; last says
// that this is the final try, so some answer must be given.
std::optional<Response> CStateTracker::answer(const Request& request, bool last)
{
    std::optional<uint64_t> since;
    if (!request.query.empty()) {
        const std::string& q = request.query;
        const std::string key = "since=";
        uint64_t value = 0;
        const char* begin = q.data() + key.size();
        const char* end = q.data() + q.size();
        // The query must start with the key, and the rest must be one number with nothing after
        // it: "since=12" gives 12, while "since=", "since=12x" and a number too large for 64 bits
        // are answered with 400.
        auto [stop, ec] = q.rfind(key, 0) == 0 ? std::from_chars(begin, end, value) : std::from_chars_result{begin, std::errc::invalid_argument};
        if (ec != std::errc() || stop != end || begin == end) {
            return Response{400, "application/json", R"({"error":"the query takes since=<version> only"})", {}};
        }
        since = value;
    }
    // A version above the current one is from another run: answered at once.
    if (!since || *since != version()) {
        // text takes the lock anew, so the document may be newer than the version just compared.
        // It carries its own version, which the client should send next.
        return Response{200, "application/json", text(), {}};
    }
    // With since=7 at version 7, the wait ends here in a 304 without a body, and the client keeps
    // what it has.
    if (last) {
        return Response{304, "application/json", "", {}};
    }
    return std::nullopt;
}

} // namespace inspector

// The handlers each hold a share of the tracker, so it lives as long as they do. The returned
// share lets the caller give other routes the same tracker; a second one would count its versions
// apart.
std::shared_ptr<inspector::CStateTracker> addStateRoutes(CInspector& inspector)
{
    auto tracker = std::make_shared<inspector::CStateTracker>();
    inspector::WaitingRoute state;
    state.path = "/api/state";
    state.refresh = [tracker] { tracker->refresh(); };
    state.answer = [tracker](const inspector::Request& request, bool last) { return tracker->answer(request, last); };
    inspector.addWaitingRoute(state);
    inspector.addRoute({"/api/frames", {"GET"}, 0, [](const inspector::Request&) {
                            return inspector::Response{200, "application/json", inspector::dumped(inspector::framesDocument()), {}};
                        }});
    return tracker;
}
