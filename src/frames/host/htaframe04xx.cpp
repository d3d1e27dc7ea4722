// Input-source commands 0x04xx: name, clips, EDID, low delay, grey range,
// picture values, 14-direction colour, colour curves and 3D LUT of the video
// source of one input port (or of the first six ports of the addressed
// boards). Each stores the value in the hardware model and sends the FPGA
// frames that carry it only when it changed; none answers.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/HostFrameDump.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CTrans2Miravo.h"

// Turns host commands for video inputs into changes of the hardware model, followed by FPGA frames
// when something changed. A handler checks the size, decodes the six address bytes and the value
// behind them, and then stores through one of two paths: storeOnPort for a single port, or
// walkPorts for a port range over one or more boards. Both reduce the setters' results to one
// changed flag, and that flag gates the send. Most senders receive just the address, so the store
// must precede them. Simple one-value commands share pictureCommand and walkCommand.
#define BEXON_INPUT_COMMAND(cls) BEXON_HOST_COMMAND(cls, CHostToArmFrame04)
#define BEXON_INPUT_EMPTY_COMMAND(cls) BEXON_HOST_EMPTY_COMMAND(cls, CHostToArmFrame04)

BEXON_INPUT_COMMAND(CHostToArmFrame040100)
BEXON_INPUT_COMMAND(CHostToArmFrame040200)
BEXON_INPUT_COMMAND(CHostToArmFrame040300)
BEXON_INPUT_COMMAND(CHostToArmFrame040400)
BEXON_INPUT_COMMAND(CHostToArmFrame040500)
BEXON_INPUT_COMMAND(CHostToArmFrame040600)
BEXON_INPUT_COMMAND(CHostToArmFrame040701)
BEXON_INPUT_COMMAND(CHostToArmFrame040702)
BEXON_INPUT_COMMAND(CHostToArmFrame040703)
BEXON_INPUT_COMMAND(CHostToArmFrame040704)
BEXON_INPUT_COMMAND(CHostToArmFrame040705)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042001)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042002)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042003)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042004)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042005)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042006)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042007)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame042008)
BEXON_INPUT_COMMAND(CHostToArmFrame044000)
BEXON_INPUT_COMMAND(CHostToArmFrame044100)
BEXON_INPUT_COMMAND(CHostToArmFrame044200)
BEXON_INPUT_COMMAND(CHostToArmFrame044300)
BEXON_INPUT_COMMAND(CHostToArmFrame044400)
BEXON_INPUT_COMMAND(CHostToArmFrame044500)
BEXON_INPUT_COMMAND(CHostToArmFrame044600)
BEXON_INPUT_COMMAND(CHostToArmFrame044700)
BEXON_INPUT_COMMAND(CHostToArmFrame044800)
BEXON_INPUT_COMMAND(CHostToArmFrame044900)
BEXON_INPUT_COMMAND(CHostToArmFrame044a00)
BEXON_INPUT_COMMAND(CHostToArmFrame044b01)
BEXON_INPUT_COMMAND(CHostToArmFrame044b02)
BEXON_INPUT_COMMAND(CHostToArmFrame044b03)
BEXON_INPUT_COMMAND(CHostToArmFrame044b04)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame044c01)
BEXON_INPUT_COMMAND(CHostToArmFrame044c02)
BEXON_INPUT_COMMAND(CHostToArmFrame044c03)
BEXON_INPUT_COMMAND(CHostToArmFrame044c04)
BEXON_INPUT_COMMAND(CHostToArmFrame044c05)
BEXON_INPUT_EMPTY_COMMAND(CHostToArmFrame044d01)
BEXON_INPUT_COMMAND(CHostToArmFrame044d02)
BEXON_INPUT_COMMAND(CHostToArmFrame044d03)
BEXON_INPUT_COMMAND(CHostToArmFrame044d04)
BEXON_INPUT_COMMAND(CHostToArmFrame044d05)
BEXON_INPUT_COMMAND(CHostToArmFrame044d06)
BEXON_INPUT_COMMAND(CHostToArmFrame044e00)
BEXON_INPUT_COMMAND(CHostToArmFrame044f00)

#undef BEXON_INPUT_COMMAND
#undef BEXON_INPUT_EMPTY_COMMAND

namespace {

constexpr uint64_t kScalerGroup = 0x1;  // bit 0: scaler, input merge and background
// As a video index this selects the port range in walkPorts; the curve-table command refuses it.
constexpr uint8_t kAllPorts = 0xFF;
constexpr size_t kWalkedPorts = 6;      // positions 0 to 5 of a board's port list
// Also the offset of the first value byte, since a command's own data starts right behind the
// address.
constexpr size_t kAddressSize = 6;

// The first six bytes of every input-source command.
struct SInputAddress {
    // Slot takes bytes 0 and 1 and the four others one byte each, which adds up to kAddressSize.
    // In the walking commands a slot of 0xFFFF stands for every present input board.
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t boardIdx = 0;
    uint8_t videoType = 0;
    uint8_t videoIdx = 0;
};

// Reads bytes 0 to 5 without a test, so it may be called only after a size check has succeeded.
// The smallest threshold used in this file is 6, which means at least 7 bytes.
SInputAddress addressOf(const SCommandData& data)
{
    return {data.u16(0), data.bytes[2], data.bytes[3], data.bytes[4], data.bytes[5]};
}

// Two hex digits are a minimum, not a limit: slot 5 prints as 0x05 and slot 0xFFFF as 0xffff.
std::string addressText(const SInputAddress& a)
{
    return fmt::format("slot=0x{:02x}, boardType=0x{:02x}, boardIdx=0x{:02x}, videoType=0x{:02x}, videoIdx=0x{:02x}",
                       a.slot, a.boardType, a.boardIdx, a.videoType, a.videoIdx);
}

// The port's video source of a present board, kept alive by port; null when
// the model holds no such port.
CVideoSource* sourceOf(const SInputAddress& a, std::shared_ptr<CInputPortSimulator>& port)
{
    // The lookup uses slot, board type and video index; the board index plays no part in it. The
    // returned pointer is valid only as long as the caller holds port, which is why port is an out
    // parameter and not a local.
    port = CDeviceSimulator::getInstance()->getInputPortSimulator(a.slot, a.boardType, a.videoIdx, 1);
    return port != nullptr ? port->getVideoSource() : nullptr;
}

// Applies set to the video source of the addressed port; true when it
// reported a change.
bool storeOnPort(const SInputAddress& a, const std::function<int(CVideoSource&)>& set)
{
    // Declared here so the port outlives the call of set on its source.
    std::shared_ptr<CInputPortSimulator> port;
    CVideoSource* source = sourceOf(a, port);
    // False covers three cases that callers cannot tell apart: no such port, a port without a
    // source, and a value that was already stored. In each of them there is nothing to send.
    return source != nullptr && set(*source) != 0;
}

// The port walk: the video sources of positions 0 to 5 (video index 0xFF) or
// of the one position equal to the video index, on every present input board
// (slot 0xFFFF) or on the present board at that slot and type. True when any
// call of set reported a change.
bool walkPorts(const SInputAddress& a, const std::function<int(CVideoSource&)>& set)
{
    // Index 0xFF gives the range 0 to 5, index 2 gives just 2. An index past the board's port
    // list, such as 9 on a board with four ports, is not an error: the loop below simply does not
    // run.
    const size_t first = a.videoIdx == kAllPorts ? 0 : a.videoIdx;
    const size_t end = a.videoIdx == kAllPorts ? kWalkedPorts : first + 1;
    bool changed = false;
    // The slot wildcard is resolved by this lookup, so the loop treats one board and many boards
    // alike.
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(a.slot, a.boardType, 1)) {
        if (board == nullptr) {
            continue;
        }
        const std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        // The test against ports.size() lets boards with fewer than six ports take part in the
        // same walk.
        for (size_t i = first; i < end && i < ports.size(); ++i) {
            CVideoSource* source = ports[i] != nullptr ? ports[i]->getVideoSource() : nullptr;
            // The loop goes on after the first change, because the remaining ports must receive
            // the value too. Leaving early would update just one of them.
            if (source != nullptr && set(*source) != 0) {
                changed = true;
            }
        }
    }
    return changed;
}

using PortBuilder = void (*)(uint16_t, uint8_t, uint8_t);

// A port-walk command: size check, dump, the walk, and on a change the
// builder (when there is one) once, with the address as received.
FrameList walkCommand(const CHostToArmBaseFrame& frame, size_t n, PortBuilder send,
                      const std::function<int(CVideoSource&, const SCommandData&)>& set)
{
    SCommandData data;
    // The threshold n is exclusive: the data must be longer than n, so n is the index of the last
    // byte that has to exist.
    if (!acceptOver(frame, n, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    // Binds the payload to the two-argument setter, so walkPorts needs to know nothing about the
    // command. The setter decodes its value again for every source it visits.
    const bool changed = walkPorts(a, [&](CVideoSource& source) { return set(source, data); });
    // The changes of all ports are merged, so a command for slot 0xFFFF that alters three boards
    // still makes one call, with 0xFFFF as the slot. A null builder marks a setting that is stored
    // and not sent.
    if (changed && send != nullptr) {
        send(a.slot, a.boardType, a.videoIdx);
    }
    return {};
}

void pushScalerGroup()
{
    // The flag is added first so that the scaler bit is already set when the push runs.
    CHostToArmBaseFrame::addSendParamFlag(kScalerGroup);
    pushSendParamFlag();
}

// ---- Clips ----

tagSVibVideoMultiClip areaAt(const SCommandData& data, size_t at)
{
    // Reads eight bytes from at onwards, which the caller's size check must cover. Only the area
    // is filled in; clip id, name and enable are left for the caller.
    tagSVibVideoMultiClip clip;
    clip.x = data.u16(at);
    clip.y = data.u16(at + 2);
    clip.width = data.u16(at + 4);
    clip.height = data.u16(at + 6);
    return clip;
}

// After a clip change: the scaler group when a layer of the output group in
// use shows that input clip (payload bytes 0 to 6).
void sendClipIfShown(const SCommandData& data)
{
    // The shared pointer keeps the group alive during the search. Without a current group no layer
    // can show the clip, so nothing is sent.
    std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (group == nullptr) {
        return;
    }
    tagSOGLayerVideo video;
    // The key is the six address bytes plus the clip id at byte 6, copied as one block. A change
    // in the size of the layer struct would shift the fields against the payload, and the
    // assertion stops the build in that case. Callers must have checked for at least seven bytes.
    static_assert(sizeof(video) == 7, "the layer key is the first seven payload bytes");
    std::memcpy(&video, data.bytes, sizeof(video));
    if (group->FindLayer(video) != 0) {
        pushScalerGroup();
    }
}

// ---- Picture values ----

enum : unsigned {
    // The steps are independent bits that a command combines: kDeviceModel | kSendPictureAdjust is
    // 16 + 2 = 18. Their numeric order is not the order in which they run.
    kSendBright = 1U << 0,
    kSendPictureAdjust = 1U << 1,
    kSendBalance = 1U << 2,
    kSendBlackLevel = 1U << 3,
    kDeviceModel = 1U << 4,  // the colour adjustment goes to the device model first
};

void sendPictureChange(const SInputAddress& a, unsigned steps)
{
    // This is the highest bit but it is handled before the others, so the device model has the new
    // colour adjustment when the FPGA frames are built.
    if ((steps & kDeviceModel) != 0) {
        CMiravoHelper* helper = dispatcherHelper();
        CTrans2Miravo* trans = helper != nullptr ? helper->GetTrans2Miravo() : nullptr;
        // A missing helper or translator skips only this step; the FPGA steps below still run.
        if (trans != nullptr) {
            SSignalMask mask;
            mask.slotNum = a.slot;
            mask.boardType = a.boardType;
            mask.sameBoardIndex = 0;
            mask.sourceIndex = a.videoIdx;
            mask.eSignalType = CTrans2Miravo::TransSignalType(a.videoType);
            trans->SetSignalColorAdjust(mask);
        }
    }
    // Each builder takes just the part of the address it needs: the balance goes without a video
    // index, the black level without a board index. None is given the new value.
    if ((steps & kSendBright) != 0) {
        CArmToFpgaFrame::setVideoBright(a.slot, a.boardType, a.boardIdx, a.videoIdx);
    }
    if ((steps & kSendPictureAdjust) != 0) {
        CArmToFpgaFrame::setVideoPictureAdjust(a.slot, a.boardType, a.boardIdx, a.videoIdx);
    }
    if ((steps & kSendBalance) != 0) {
        CArmToFpgaFrame::setBalance(a.slot, a.boardType, a.boardIdx);
    }
    if ((steps & kSendBlackLevel) != 0) {
        CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(a.slot, a.boardType, a.videoIdx);
    }
}

struct SPictureCommand {
    const char* errorName;  // the size error's name
    size_t n;               // threshold: the data must be longer
    const char* field;      // the value's name in the info line
    unsigned steps;         // what follows a change
    // Being last and defaulted, it can be left out of the initialiser; the 32-bit hue command is
    // the one that sets it to false.
    bool dump = true;
};

// One picture value at data offset 6: size check, dump, info line, the
// port's setter and on a change the steps.
template <typename Value, typename Set>
FrameList pictureCommand(const CHostToArmBaseFrame& frame, const SPictureCommand& c,
                         Value (*decode)(const SCommandData&), Set set)
{
    SCommandData data;
    // The threshold has to match the decoder used below: 6 for one byte at offset 6, 7 for two
    // bytes and 9 for four. Raising the width of a value without raising n would read past the
    // data.
    if (!acceptOver(frame, c.n, data, c.dump, c.errorName)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    // Value is deduced from the decoder, so the log line and the setter receive the same type and
    // sign. It is decoded once, unlike in walkCommand.
    const Value value = decode(data);
    spdlog::info("{}, {}={}", addressText(a), c.field, value);
    // The setter is a pointer to a member of CVideoSource, called on the source that was found.
    // Its type is a template parameter of its own because the setters take different argument
    // types.
    if (storeOnPort(a, [&](CVideoSource& source) { return (source.*set)(value); })) {
        sendPictureChange(a, c.steps);
    }
    return {};
}

uint8_t u8At6(const SCommandData& d) { return d.bytes[kAddressSize]; }
uint16_t u16At6(const SCommandData& d) { return d.u16(kAddressSize); }
// The cast restores the sign of the 16-bit field: 0xFFFF becomes -1 and not 65535.
int16_t i16At6(const SCommandData& d) { return static_cast<int16_t>(d.u16(kAddressSize)); }
// Uses bytes 6 to 9, the widest of these values.
int32_t i32At6(const SCommandData& d) { return static_cast<int32_t>(d.u32(kAddressSize)); }
// SetVideoHue is also fed from a 32-bit field, so the short form is widened to the same type.
// Going through i16At6 keeps the sign: 0xFFF6 arrives as -10, where a direct widening would give
// 65526.
int32_t hueAt6(const SCommandData& d) { return i16At6(d); }  // widened with its sign

}  // namespace

// ---- Name, clip, EDID, low delay, grey range ----

FrameList CHostToArmFrame040100::localProcess()
{
    SCommandData data;
    // At least 70 bytes are required, which leaves 64 for the name after the address.
    if (!acceptOver(*this, 69, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    tagSVibVideoName name;
    std::memcpy(name.name, data.bytes + kAddressSize, sizeof(name.name));
    spdlog::info("{}, name={}", addressText(a), printableField(name.name, sizeof(name.name)));
    // The change flag is dropped on purpose: a name is kept in the model and has no FPGA frame.
    storeOnPort(a, [&](CVideoSource& source) { return source.setVideoName(name); });
    return {};
}

FrameList CHostToArmFrame040200::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 6, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t enable = data.bytes[6];
    spdlog::info("{}, clip={}", addressText(a), enable);
    // The enable byte is handed over as received, without masking, so how values above 1 are
    // treated is up to the model.
    if (storeOnPort(a, [&](CVideoSource& source) { return source.EnableVibVideoClip(enable); })) {
        pushScalerGroup();
    }
    return {};
}

FrameList CHostToArmFrame040300::localProcess()
{
    SCommandData data;
    // Byte 13 is the last byte of the area, which runs from 6 to 13.
    if (!acceptOver(*this, 13, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const tagSVibVideoMultiClip clip = areaAt(data, 6);
    // The braces copy every field into a temporary uint16_t, so the formatter's reference
    // parameters do not bind to members of the struct itself.
    spdlog::info("{}, x={},y={},width={},height={}", addressText(a), uint16_t{clip.x}, uint16_t{clip.y},
                 uint16_t{clip.width}, uint16_t{clip.height});
    if (storeOnPort(a, [&](CVideoSource& source) { return source.setVideoClip(clip); })) {
        pushScalerGroup();
    }
    return {};
}

FrameList CHostToArmFrame040400::localProcess()
{
    SCommandData data;
    // 6 address bytes and 266 bytes of settings make 272, so the last index is 271. The assertion
    // below ties this threshold to the struct that is copied.
    if (!acceptOver(*this, 271, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    tagSVibVideoEDID edid;
    static_assert(sizeof(edid) == 266, "the EDID settings are 266 bytes");
    std::memcpy(&edid, data.bytes + kAddressSize, sizeof(edid));
    // The settings themselves are left out of this line because of their size.
    spdlog::info("{}", addressText(a));
    if (storeOnPort(a, [&](CVideoSource& source) { return source.setVideoEDID(edid); })) {
        CArmToFpgaFrame::setInputVideoEDID(a.slot, a.boardType, a.boardIdx, a.videoIdx, false);
    }
    return {};
}

FrameList CHostToArmFrame040500::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 6, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t lowDelay = data.bytes[6];
    spdlog::info("{}, lowDelay={}", addressText(a), lowDelay);
    if (storeOnPort(a, [&](CVideoSource& source) { return source.setVideoLowDelay(lowDelay); })) {
        // Low delay is followed by a sync update. Neither call takes an address, so they are not
        // limited to the port that changed.
        CArmToFpgaFrame::setLowDelay();
        CArmToFpgaFrame::setVsync();
    }
    return {};
}

FrameList CHostToArmFrame040600::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 6, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t extend = data.bytes[6];
    spdlog::info("{}, grayRangeExtend={}", addressText(a), extend);
    // Uses the general rule of this file: an unchanged value causes no FPGA traffic, so a host may
    // repeat the command freely.
    if (storeOnPort(a, [&](CVideoSource& source) { return source.setVideoGrayRangeExtend(extend); })) {
        CArmToFpgaFrame::setGrayRangeExtend(a.slot, a.boardType, a.videoIdx);
    }
    return {};
}

// ---- Multi-clips ----

FrameList CHostToArmFrame040701::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 46, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    // The payload is ordered name from 6, enable at 38, area from 39 to 46, and the last of these
    // sets the size threshold. The area is decoded first because areaAt creates the struct that
    // the next lines complete. No clip id is taken from the payload.
    tagSVibVideoMultiClip clip = areaAt(data, 39);
    std::memcpy(clip.name, data.bytes + kAddressSize, sizeof(clip.name));
    clip.enable = data.bytes[38];
    spdlog::info("{}, bClip={},x={},y={},width={},height={},name={}", addressText(a), clip.enable, uint16_t{clip.x},
                 uint16_t{clip.y}, uint16_t{clip.width}, uint16_t{clip.height},
                 printableField(clip.name, sizeof(clip.name)));
    // Adding a clip only extends the stored list, so the result is not used and no frame follows.
    storeOnPort(a, [&](CVideoSource& source) { return source.AddVibVideoMultiClip(clip); });
    return {};
}

FrameList CHostToArmFrame040702::localProcess()
{
    SCommandData data;
    // Byte 7, the enable flag, is the last one needed. The clip id in front of it also completes
    // the layer key that sendClipIfShown reads.
    if (!acceptOver(*this, 7, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t clipId = data.bytes[6];
    const uint8_t enable = data.bytes[7];
    spdlog::info("{}, bClip={}", addressText(a), enable);
    if (storeOnPort(a, [&](CVideoSource& source) { return source.EnableVibVideoMultiClip(clipId, enable); })) {
        // The whole payload is passed on, because its first seven bytes are the layer key. A clip
        // that no layer shows is changed in the model without a send.
        sendClipIfShown(data);
    }
    return {};
}

FrameList CHostToArmFrame040703::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 14, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    // The area starts one byte later than in the single-clip command, at 7, because byte 6 holds
    // the clip id. It therefore ends at 14.
    tagSVibVideoMultiClip clip = areaAt(data, 7);
    clip.clipId = data.bytes[6];
    spdlog::info("{}, x={},y={},width={},height={}", addressText(a), uint16_t{clip.x}, uint16_t{clip.y},
                 uint16_t{clip.width}, uint16_t{clip.height});
    if (storeOnPort(a, [&](CVideoSource& source) { return source.SetVibVideoMultiClipInfo(clip); })) {
        // Moving or resizing a clip affects the output only while a layer displays it, so the send
        // depends on that search too.
        sendClipIfShown(data);
    }
    return {};
}

FrameList CHostToArmFrame040704::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 6, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t clipId = data.bytes[6];
    spdlog::info("{}, id={}", addressText(a), clipId);
    // Id 0 is the input's single clip, which both lists always start with.
    if (clipId == 0) {
        // The request is dropped before the model is touched, so neither list can lose its first
        // entry through this command.
        return {};
    }
    // An id that leads to no change makes the setter return 0, and the scaler group is left alone.
    // The later search uses the layer key from the payload, so it does not need the clip that was
    // just removed.
    if (storeOnPort(a, [&](CVideoSource& source) { return source.DeleteVibVideoMultiClip(clipId); })) {
        sendClipIfShown(data);
    }
    return {};
}

FrameList CHostToArmFrame040705::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 38, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t clipId = data.bytes[6];
    const uint8_t* name = data.bytes + 7;
    constexpr size_t kNameSize = 32;
    // The search is limited to the 32 bytes of the field, since a name that fills it has no
    // terminator. Text of three characters followed by a zero gives length 3, a leading zero gives
    // 0, and a full field gives 32.
    const void* zero = std::memchr(name, 0, kNameSize);
    const auto length = static_cast<uint16_t>(zero != nullptr ? static_cast<const uint8_t*>(zero) - name : kNameSize);
    spdlog::info("{}, id={},str={}", addressText(a), clipId, printableField(name, kNameSize));
    // The setter gets the length without the terminator. As with the other names, the result is
    // ignored.
    storeOnPort(a, [&](CVideoSource& source) { return source.SetVibVideoMultiClipName(clipId, name, length); });
    return {};
}

// ---- Picture values ----

FrameList CHostToArmFrame044000::localProcess()
{
    // The first of a group of commands that share the brightness step: brightness, colour
    // temperature, its enable flag and the three colour gains all trigger the same builder.
    return pictureCommand(*this, {"CHostToArmFrame0440", 7, "bright", kSendBright}, u16At6,
                          &CVideoSource::SetVideoBright);
}

FrameList CHostToArmFrame044100::localProcess()
{
    // A one-byte value, hence threshold 6 where the neighbouring 16-bit values use 7.
    return pictureCommand(*this, {"CHostToArmFrame0441", 6, "enable", kSendBright}, u8At6,
                          &CVideoSource::EnableVibVideoColorTemp);
}

FrameList CHostToArmFrame044200::localProcess()
{
    return pictureCommand(*this, {"CHostToArmFrame0442", 7, "colorTemp", kSendBright}, u16At6,
                          &CVideoSource::SetVideoColorTemp);
}

FrameList CHostToArmFrame044300::localProcess()
{
    // The three gains are separate commands, so a host that changes red, green and blue can cause
    // three sends, one for each stored change.
    return pictureCommand(*this, {"CHostToArmFrame0443", 7, "r", kSendBright}, u16At6, &CVideoSource::SetVideoR);
}

FrameList CHostToArmFrame044400::localProcess()
{
    return pictureCommand(*this, {"CHostToArmFrame0444", 7, "g", kSendBright}, u16At6, &CVideoSource::SetVideoG);
}

FrameList CHostToArmFrame044500::localProcess()
{
    return pictureCommand(*this, {"CHostToArmFrame0445", 7, "b", kSendBright}, u16At6, &CVideoSource::SetVideoB);
}

FrameList CHostToArmFrame044600::localProcess()
{
    // The hue is a signed 16-bit field here, and this form does not involve the device model.
    return pictureCommand(*this, {"CHostToArmFrame0446", 7, "hue", kSendPictureAdjust}, hueAt6,
                          &CVideoSource::SetVideoHue);
}

FrameList CHostToArmFrame044700::localProcess()
{
    // Saturation is passed to the device model as well as to the FPGA, in that order.
    return pictureCommand(*this, {"CHostToArmFrame0447", 7, "saturation", kDeviceModel | kSendPictureAdjust}, u16At6,
                          &CVideoSource::SetVideoSaturation);
}

FrameList CHostToArmFrame044800::localProcess()
{
    // Compensation works in both directions, so the signed decoder is needed; u16At6 would turn -1
    // into 65535.
    return pictureCommand(*this, {"CHostToArmFrame0448", 7, "brightCompensation", kSendPictureAdjust}, i16At6,
                          &CVideoSource::SetVideoBrightCompensation);
}

FrameList CHostToArmFrame044900::localProcess()
{
    return pictureCommand(*this, {"CHostToArmFrame0449", 7, "contrast", kDeviceModel | kSendPictureAdjust}, u16At6,
                          &CVideoSource::SetVideoConstrast);
}

FrameList CHostToArmFrame044a00::localProcess()
{
    // Handled apart from pictureCommand because three bytes are stored together, which allows at
    // most one send for all of them. Byte 8 is the last one read.
    SCommandData data;
    if (!acceptOver(*this, 8, data, true, "CHostToArmFrame044a")) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    tagSVibVideoBalance balance;
    balance.balance = data.bytes[6];
    balance.deEmphasis = data.bytes[7];
    balance.outputSwing = data.bytes[8];
    // The log order differs from the payload order: the second value printed is byte 8 and the
    // third is byte 7.
    spdlog::info("{}, bst={},cov={},de={}", addressText(a), data.bytes[6], data.bytes[8], data.bytes[7]);
    if (storeOnPort(a, [&](CVideoSource& source) { return source.SetVideoBalance(balance); })) {
        sendPictureChange(a, kSendBalance);
    }
    return {};
}

FrameList CHostToArmFrame044e00::localProcess()
{
    // The one picture value that takes three steps: device model, picture adjustment and then the
    // black-level frame. All three run after a single store.
    return pictureCommand(*this,
                          {"CHostToArmFrame044e00", 7, "blackLevel", kDeviceModel | kSendPictureAdjust | kSendBlackLevel},
                          u16At6, &CVideoSource::SetVideoBlackLevel);
}

FrameList CHostToArmFrame044f00::localProcess()
{
    // Writes through the same setter as the 16-bit hue command, but reads four bytes, so byte 9
    // must exist. It adds the device model step and switches the frame dump off.
    return pictureCommand(*this, {"CHostToArmFrame044f00", 9, "hue", kDeviceModel | kSendPictureAdjust, false},
                          i32At6, &CVideoSource::SetVideoHue);
}

// ---- 14-direction colour ----

FrameList CHostToArmFrame044b01::localProcess()
{
    // The commands of this group require 90 bytes even when, as here, a single value byte is used.
    // A shorter payload is refused although that byte is present.
    return walkCommand(*this, 89, &CArmToFpgaFrame::enable14DirectionColorAdjustVariable,
                       [](CVideoSource& s, const SCommandData& d) {
                           // Decoding inside the lambda is covered by the size check, which
                           // walkCommand makes before the walk starts.
                           return s.EnableVibVideo14DirectionColorAdjust(u8At6(d));
                       });
}

FrameList CHostToArmFrame044b02::localProcess()
{
    // The null builder means that a new gamma is stored and no frame is sent by this command.
    return walkCommand(*this, 89, nullptr, [](CVideoSource& s, const SCommandData& d) {
        return s.SetVibVideo14DirectionColorAdjustGamma(u16At6(d));
    });
}

FrameList CHostToArmFrame044b03::localProcess()
{
    return walkCommand(*this, 89, &CArmToFpgaFrame::set14DirectionColorAdjustVariable,
                       [](CVideoSource& s, const SCommandData& d) {
                           tagSVibVideo14DirectionColorAdjustVariable variable;
                           // The copy length comes from the destination, so the struct must stay
                           // within the 84 bytes that the threshold guarantees behind the address.
                           std::memcpy(variable.bytes, d.bytes + kAddressSize, sizeof(variable.bytes));
                           return s.SetVibVideo14DirectionColorAdjustVariable(variable);
                       });
}

FrameList CHostToArmFrame044b04::localProcess()
{
    // The limit is stored separately from the variable block but sent by the same builder, so
    // either command triggers the same kind of frame.
    return walkCommand(*this, 89, &CArmToFpgaFrame::set14DirectionColorAdjustVariable,
                       [](CVideoSource& s, const SCommandData& d) {
                           return s.SetVibVideo14DirectionColorAdjustSLimit(u8At6(d));
                       });
}

// ---- Colour curves ----

FrameList CHostToArmFrame044c02::localProcess()
{
    // Enable flag, bit width and adjust points each have their own setter but share one builder,
    // which is called with the address and no value.
    return walkCommand(*this, 89, &CArmToFpgaFrame::setInputColorCurveParam,
                       [](CVideoSource& s, const SCommandData& d) { return s.EnableVibVideoColorCurve(u8At6(d)); });
}

FrameList CHostToArmFrame044c03::localProcess()
{
    // Only the value at byte 6 is used; the threshold is the one common to this group.
    return walkCommand(*this, 89, &CArmToFpgaFrame::setInputColorCurveParam,
                       [](CVideoSource& s, const SCommandData& d) { return s.SetVibVideoColorCurveBitWidth(u8At6(d)); });
}

FrameList CHostToArmFrame044c04::localProcess()
{
    // Slots are counted from 0, so the four slots are 0 to 3 and a record that names slot 4 is
    // refused.
    constexpr uint8_t kLastPointSlot = 3;
    SCommandData data;
    if (!acceptOver(*this, 89, data)) {
        return {};
    }
    tagSVibVideoCCPointAdjustPoint point;
    std::memcpy(point.bytes, data.bytes + kAddressSize, sizeof(point.bytes));
    // The record names its own slot among the four.
    if (point.bytes[0] > kLastPointSlot) {
        // The test comes before the walk, so a bad record changes no port and causes no send. This
        // is also why the command does not use walkCommand, which offers no place to refuse a
        // value.
        spdlog::warn("CHostToArmFrame044c04 adjust point {} refused", point.bytes[0]);
        return {};
    }
    const SInputAddress a = addressOf(data);
    if (walkPorts(a, [&](CVideoSource& source) { return source.SetVibVideoColorCurveAdjustPoint(point); })) {
        CArmToFpgaFrame::setInputColorCurveParam(a.slot, a.boardType, a.videoIdx);
    }
    return {};
}

FrameList CHostToArmFrame044c05::localProcess()
{
    // The fields in front of the piece are flags at 6, curve at 10 and piece number at 11; bytes 7
    // to 9 are not read here.
    constexpr size_t kPieceAt = 12;
    constexpr uint8_t kPieceIndexes = 17;  // 15 and 16 both land in the last piece
    SCommandData data;
    // acceptCommand is given the full size needed, while acceptOver takes the last index.
    if (!acceptCommand(*this, kPieceAt + kColorCurvePieceSize, data)) {
        return {};
    }
    const SInputAddress a = addressOf(data);
    const uint8_t flags = data.bytes[6];
    const uint8_t curve = data.bytes[10];
    const uint8_t piece = data.bytes[11];
    // A table piece is meant for one port, so the all-ports index is refused. The curve number
    // counts from 1; a 0 let through would become 255 in the subtraction below. Bit 0 of the flags
    // must be set for the piece to be stored. Any refusal here is silent.
    if (a.videoIdx == kAllPorts || curve < 1 || curve > kColorCurveChannels || piece >= kPieceIndexes ||
        (flags & 0x01) == 0) {
        return {};
    }
    // The piece is stored only; the parameter push sends the stored tables.
    storeOnPort(a, [&](CVideoSource& source) {
        // Converts to the model's zero-based indexes: curve 1 becomes 0, and piece 16 is limited
        // to the last piece, the one that 15 also selects.
        return source.SetVibVideoColorCurveTable(static_cast<uint8_t>(curve - 1),
                                                 std::min<uint8_t>(piece, kColorCurvePieces - 1),
                                                 data.bytes + kPieceAt, kColorCurvePieceSize);
    });
    return {};
}

// ---- 3D LUT ----

FrameList CHostToArmFrame044d02::localProcess()
{
    // The 3D LUT commands ask only for the bytes they use, so threshold 6 admits a payload of
    // seven bytes.
    return walkCommand(*this, 6, &CArmToFpgaFrame::setInput3DLUTParam,
                       [](CVideoSource& s, const SCommandData& d) { return s.EnableVibVideo3DLUT(u8At6(d)); });
}

FrameList CHostToArmFrame044d03::localProcess()
{
    // The strength is a 16-bit value, so byte 7 must exist as well.
    return walkCommand(*this, 7, &CArmToFpgaFrame::setInput3DLUTParam,
                       [](CVideoSource& s, const SCommandData& d) { return s.SetVibVideo3DLUTStrength(u16At6(d)); });
}

FrameList CHostToArmFrame044d04::localProcess()
{
    // Shares its builder with the enable flag and the strength: a change in any of the three sends
    // the parameter frame.
    return walkCommand(*this, 6, &CArmToFpgaFrame::setInput3DLUTParam,
                       [](CVideoSource& s, const SCommandData& d) { return s.SetVibVideo3DLUTBitWidth(u8At6(d)); });
}

FrameList CHostToArmFrame044d05::localProcess()
{
    constexpr uint16_t kNameSize = 256;
    // 6 address bytes and a 256-byte name field make 262, one more than the threshold. The full
    // field is passed on without looking for a terminator, and the name is stored without a send.
    return walkCommand(*this, 261, nullptr, [](CVideoSource& s, const SCommandData& d) {
        return s.SetVibVideo3DLUTFileName(d.bytes + kAddressSize, kNameSize);
    });
}

FrameList CHostToArmFrame044d06::localProcess()
{
    constexpr size_t kChunkAt = 12;
    constexpr uint8_t kLastChunk = kLutBlocks - 1;
    SCommandData data;
    // The first check covers just the fields up to the chunk number at byte 11. The dump is
    // switched off because it is made below, after the second check.
    if (!acceptOver(*this, 11, data, false)) {
        return {};
    }
    const bool store = (data.bytes[6] & 0x01) != 0;
    // The chunk itself is required only when bit 0 asks for it to be stored. A short command
    // without that bit is accepted, dumped and then ignored.
    if (store && !commandSizeAtLeast(getClassName(), data, kChunkAt + kLutBlockSize)) {
        return {};
    }
    // Placed after both checks, so a store command with an incomplete chunk is not dumped.
    dumpHostFrame(*getFrameWrapper());
    const SInputAddress a = addressOf(data);
    const uint8_t chunk = data.bytes[11];
    // Chunks count from 0 to kLutBlocks - 1. A number beyond that is dropped before the walk, so
    // it never reaches the model as an index.
    if (!store || chunk > kLastChunk) {
        return {};
    }
    // The chunk goes out once, from the model, when a port's chunk changed.
    if (walkPorts(a, [&](CVideoSource& source) {
            // Every port in the range gets its own copy of the chunk, and one port that differed
            // is enough to trigger the send.
            return source.SetVibVideo3DLUTDestCoordinate(chunk, data.bytes + kChunkAt, kLutBlockSize);
        })) {
        CArmToFpgaFrame::setInput3DLUTDestCoordinate(a.slot, a.boardType, a.videoIdx, chunk, data.bytes + kChunkAt,
                                                     kLutBlockSize, 1);
    }
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe04xx;
const int g_frameLink_htaframe04xx = 1;
