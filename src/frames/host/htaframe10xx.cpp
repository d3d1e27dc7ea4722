// Output-group and screen commands 0x10xx: the command classes of the output groups and screens.
// A setting command stores its value in the addressed output group and, on a
// change, sets or pushes the FPGA parameter groups that carry it; none answers.
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/htaBaseFrame.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/COutputGroup.h"
#include "hardware/CVideoSource.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/miravoToHost.h"
#include "frames/host/StatusBlockModel.h"

// Turns host payloads into changes of one output group and into the FPGA frames and host notices
// that follow from them. A handler checks the payload size, finds the group through byte 0, and
// hands the value to a setter whose non-zero result means the value changed. On a change it either
// ORs bits into a shared pending mask, which waits or is pushed at once, or calls a frame sender
// directly. Some handlers also update the device model and notify the host through the helper,
// which may be null. The layer commands leave their bits waiting, so a later push carries them.
#define BEXON_FAMILY_COMMAND(cls) BEXON_HOST_EMPTY_COMMAND(cls, CHostToArmFrame10)
// A class declared with this macro needs its own localProcess body below; one declared with the
// macro above has none here. To give an ignored command a behaviour, move its line to this macro
// and add the body.
#define BEXON_GROUP_COMMAND(cls) BEXON_HOST_COMMAND(cls, CHostToArmFrame10)

// Commands accepted and ignored: no answer, no log line, no change.
BEXON_FAMILY_COMMAND(CHostToArmFrame100801)
BEXON_FAMILY_COMMAND(CHostToArmFrame100802)
BEXON_FAMILY_COMMAND(CHostToArmFrame100803)
BEXON_FAMILY_COMMAND(CHostToArmFrame100804)
BEXON_FAMILY_COMMAND(CHostToArmFrame100805)
BEXON_FAMILY_COMMAND(CHostToArmFrame100806)
BEXON_FAMILY_COMMAND(CHostToArmFrame101700)
BEXON_FAMILY_COMMAND(CHostToArmFrame101900)
BEXON_FAMILY_COMMAND(CHostToArmFrame103001)
BEXON_FAMILY_COMMAND(CHostToArmFrame103002)
BEXON_FAMILY_COMMAND(CHostToArmFrame103003)
BEXON_FAMILY_COMMAND(CHostToArmFrame103004)
BEXON_FAMILY_COMMAND(CHostToArmFrame103005)
BEXON_FAMILY_COMMAND(CHostToArmFrame103006)
BEXON_FAMILY_COMMAND(CHostToArmFrame103007)
BEXON_FAMILY_COMMAND(CHostToArmFrame103008)
BEXON_FAMILY_COMMAND(CHostToArmFrame103009)
BEXON_FAMILY_COMMAND(CHostToArmFrame10300a)
BEXON_FAMILY_COMMAND(CHostToArmFrame10300b)
BEXON_FAMILY_COMMAND(CHostToArmFrame10300c)
BEXON_FAMILY_COMMAND(CHostToArmFrame10300d)
BEXON_FAMILY_COMMAND(CHostToArmFrame104001)
BEXON_FAMILY_COMMAND(CHostToArmFrame104002)
BEXON_FAMILY_COMMAND(CHostToArmFrame104003)
BEXON_FAMILY_COMMAND(CHostToArmFrame104004)
BEXON_FAMILY_COMMAND(CHostToArmFrame104005)
BEXON_FAMILY_COMMAND(CHostToArmFrame104006)
BEXON_FAMILY_COMMAND(CHostToArmFrame104007)
BEXON_FAMILY_COMMAND(CHostToArmFrame104008)
BEXON_FAMILY_COMMAND(CHostToArmFrame104101)
BEXON_FAMILY_COMMAND(CHostToArmFrame104102)
BEXON_FAMILY_COMMAND(CHostToArmFrame104103)
BEXON_FAMILY_COMMAND(CHostToArmFrame104104)
BEXON_FAMILY_COMMAND(CHostToArmFrame106300)
BEXON_FAMILY_COMMAND(CHostToArmFrame106900)
BEXON_FAMILY_COMMAND(CHostToArmFrame106a01)
BEXON_FAMILY_COMMAND(CHostToArmFrame106a02)
BEXON_FAMILY_COMMAND(CHostToArmFrame107200)
BEXON_FAMILY_COMMAND(CHostToArmFrame107400)
BEXON_FAMILY_COMMAND(CHostToArmFrame107501)
BEXON_FAMILY_COMMAND(CHostToArmFrame107502)
BEXON_FAMILY_COMMAND(CHostToArmFrame108501)
BEXON_FAMILY_COMMAND(CHostToArmFrame108502)
BEXON_FAMILY_COMMAND(CHostToArmFrame108503)
BEXON_FAMILY_COMMAND(CHostToArmFrame108504)
BEXON_FAMILY_COMMAND(CHostToArmFrame108601)
BEXON_FAMILY_COMMAND(CHostToArmFrame108602)
BEXON_FAMILY_COMMAND(CHostToArmFrame108603)
BEXON_FAMILY_COMMAND(CHostToArmFrame108604)
BEXON_FAMILY_COMMAND(CHostToArmFrame108605)
BEXON_FAMILY_COMMAND(CHostToArmFrame108606)
BEXON_FAMILY_COMMAND(CHostToArmFrame108607)
BEXON_FAMILY_COMMAND(CHostToArmFrame108608)
BEXON_FAMILY_COMMAND(CHostToArmFrame10a600)
BEXON_FAMILY_COMMAND(CHostToArmFrame10a701)
BEXON_FAMILY_COMMAND(CHostToArmFrame10a702)
BEXON_FAMILY_COMMAND(CHostToArmFrame10a801)
BEXON_FAMILY_COMMAND(CHostToArmFrame10a802)

// Preset scenes.
BEXON_GROUP_COMMAND(CHostToArmFrame100100)
BEXON_GROUP_COMMAND(CHostToArmFrame100200)
BEXON_GROUP_COMMAND(CHostToArmFrame100300)
BEXON_GROUP_COMMAND(CHostToArmFrame100400)
BEXON_GROUP_COMMAND(CHostToArmFrame100500)
BEXON_GROUP_COMMAND(CHostToArmFrame100601)
BEXON_GROUP_COMMAND(CHostToArmFrame100602)
BEXON_GROUP_COMMAND(CHostToArmFrame100603)
BEXON_GROUP_COMMAND(CHostToArmFrame100604)
BEXON_GROUP_COMMAND(CHostToArmFrame100701)
BEXON_GROUP_COMMAND(CHostToArmFrame100702)
BEXON_GROUP_COMMAND(CHostToArmFrame100703)

// Split lines, blackout, freeze, test pattern, trimming and camera correction.
BEXON_GROUP_COMMAND(CHostToArmFrame100900)
BEXON_GROUP_COMMAND(CHostToArmFrame100a00)
BEXON_GROUP_COMMAND(CHostToArmFrame100d01)
BEXON_GROUP_COMMAND(CHostToArmFrame100d02)
BEXON_GROUP_COMMAND(CHostToArmFrame101000)
BEXON_GROUP_COMMAND(CHostToArmFrame101100)
BEXON_GROUP_COMMAND(CHostToArmFrame101200)
BEXON_GROUP_COMMAND(CHostToArmFrame101300)
BEXON_GROUP_COMMAND(CHostToArmFrame101400)
BEXON_GROUP_COMMAND(CHostToArmFrame101500)
BEXON_GROUP_COMMAND(CHostToArmFrame101600)

// Brightness, colour temperature, gains, picture adjustment, black level and nits.
BEXON_GROUP_COMMAND(CHostToArmFrame105000)
BEXON_GROUP_COMMAND(CHostToArmFrame105100)
BEXON_GROUP_COMMAND(CHostToArmFrame105200)
BEXON_GROUP_COMMAND(CHostToArmFrame105300)
BEXON_GROUP_COMMAND(CHostToArmFrame105400)
BEXON_GROUP_COMMAND(CHostToArmFrame105500)
BEXON_GROUP_COMMAND(CHostToArmFrame105600)
BEXON_GROUP_COMMAND(CHostToArmFrame105700)
BEXON_GROUP_COMMAND(CHostToArmFrame105800)
BEXON_GROUP_COMMAND(CHostToArmFrame105900)
BEXON_GROUP_COMMAND(CHostToArmFrame105a00)
BEXON_GROUP_COMMAND(CHostToArmFrame105b00)
BEXON_GROUP_COMMAND(CHostToArmFrame106b00)
BEXON_GROUP_COMMAND(CHostToArmFrame106c00)
BEXON_GROUP_COMMAND(CHostToArmFrame106e00)

// Layers, colour space and HDR, name, EDID and canvas, 3D, output ports and 0-delay.
BEXON_GROUP_COMMAND(CHostToArmFrame102000)
BEXON_GROUP_COMMAND(CHostToArmFrame102100)
BEXON_GROUP_COMMAND(CHostToArmFrame102200)
BEXON_GROUP_COMMAND(CHostToArmFrame102300)
BEXON_GROUP_COMMAND(CHostToArmFrame102400)
BEXON_GROUP_COMMAND(CHostToArmFrame105c00)
BEXON_GROUP_COMMAND(CHostToArmFrame105d00)
BEXON_GROUP_COMMAND(CHostToArmFrame105e00)
BEXON_GROUP_COMMAND(CHostToArmFrame105f00)
BEXON_GROUP_COMMAND(CHostToArmFrame106000)
BEXON_GROUP_COMMAND(CHostToArmFrame106100)
BEXON_GROUP_COMMAND(CHostToArmFrame106200)
BEXON_GROUP_COMMAND(CHostToArmFrame106400)
BEXON_GROUP_COMMAND(CHostToArmFrame106700)
BEXON_GROUP_COMMAND(CHostToArmFrame106800)
BEXON_GROUP_COMMAND(CHostToArmFrame107000)
BEXON_GROUP_COMMAND(CHostToArmFrame107100)
BEXON_GROUP_COMMAND(CHostToArmFrame107300)
BEXON_GROUP_COMMAND(CHostToArmFrame107301)
BEXON_GROUP_COMMAND(CHostToArmFrame107302)
BEXON_GROUP_COMMAND(CHostToArmFrame108001)
BEXON_GROUP_COMMAND(CHostToArmFrame108002)
BEXON_GROUP_COMMAND(CHostToArmFrame108003)
BEXON_GROUP_COMMAND(CHostToArmFrame108004)
BEXON_GROUP_COMMAND(CHostToArmFrame10a000)
BEXON_GROUP_COMMAND(CHostToArmFrame10a100)
BEXON_GROUP_COMMAND(CHostToArmFrame10a200)
BEXON_GROUP_COMMAND(CHostToArmFrame10a300)
BEXON_GROUP_COMMAND(CHostToArmFrame10a400)
BEXON_GROUP_COMMAND(CHostToArmFrame10a500)

// Project switch.
BEXON_GROUP_COMMAND(CHostToArmFrame10b001)

#undef BEXON_FAMILY_COMMAND
#undef BEXON_GROUP_COMMAND

namespace {
using statusblock::deviceModel;

// The 1ULL makes the shift 64 bits wide, which bits 44, 45 and 51 need; with a plain int they
// would shift past its width. n has to stay within 0 to 63.
constexpr uint64_t bit(int n) { return 1ULL << n; }
// Board type compared with the type byte of a layer source or right-eye input; a match adds bit 51
// to the groups sent.
constexpr uint8_t kBoard3In1 = 0x60;

// The output group named by payload byte 0; null when there is none.
std::shared_ptr<COutputGroup> groupOf(const SCommandData& data)
{
    // Byte 0 is read without a size check, so call this after the payload has been accepted. The
    // result is null for an index without a group, and callers test it before use.
    return CDeviceSimulator::m_helper.outputGroup(data.bytes[0]);
}

// Copies a wire record out of the payload, starting at byte `at`. The struct's memory layout must
// equal the wire layout, so a changed field or padding in Record shifts what is read. For a record
// at byte 1 the last byte used is sizeof(Record), at byte 2 it is 1 + sizeof(Record); the callers'
// size thresholds follow from this.
template <typename Record>
Record recordAt(const SCommandData& data, size_t at)
{
    Record record;
    // memcpy works at odd offsets such as 1 or 3, where reading through a cast pointer could be
    // misaligned. Nothing here checks the end of the payload; the caller's threshold has to cover
    // it.
    std::memcpy(static_cast<void*>(&record), data.bytes + at, sizeof(Record));
    return record;
}

// Reads four raw bytes as a float in the machine's own byte order. The handlers use it for log
// lines; the stored values are taken with recordAt from the same bytes.
float floatAt(const SCommandData& data, size_t at)
{
    float value = 0.0F;
    std::memcpy(&value, data.bytes + at, sizeof(value));
    return value;
}

// ORs the groups into the pending mask and pushes every pending group.
void pushGroups(uint64_t bits)
{
    // The bits join the mask before the push, so this push also carries groups left waiting by
    // earlier layer commands. A layer change that set bit 17, followed by a gamut change, sends
    // bits 17 and 25 together.
    CHostToArmBaseFrame::addSendParamFlag(bits);
    pushSendParamFlag();
}

// Bit 27 while the device's 3D frame remapping and the group's 3D are on.
uint64_t bits3D(const COutputGroup& group)
{
    // Returns 0 when 3D does not apply, so callers can OR the result in without a test of their
    // own.
    return CDeviceSimulator::m_helper.applies3D(group) ? bit(27) : 0;
}

}  // namespace

// ---- Layers: their bits wait in the mask for the next push ----

// A layer's input source.
FrameList CHostToArmFrame102000::localProcess()
{
    SCommandData data;
    // The number given to acceptOver is the index of the last byte needed, not a length: 8 means
    // that bytes 0 to 8 must be there. It also fills data, so no field may be read before it has
    // returned true.
    if (!acceptOver(*this, 8, data)) {
        return {};
    }
    // The source record starts at byte 2, after the group index in byte 0 and the layer index in
    // byte 1.
    const auto video = recordAt<tagSOGLayerVideo>(data, 2);
    spdlog::info(
        "groupIdx={},layerIdx={},slot={},boardType={},boardIdx={},videoType={},videoIdx={},clipId={}",
        data.bytes[0], data.bytes[1], uint16_t{video.slot}, video.boardType, video.boardIdx, video.videoType,
        video.videoIdx, video.clipId);
    const auto group = groupOf(data);
    // The null test comes first because the setter is called through the pointer. A zero result
    // means nothing changed, and then no bit is added.
    if (group != nullptr && group->SetOGLayerVideo(data.bytes[1], video) != 0) {
        // Adds to the mask without pushing. A source of board type 0x60 in a group where 3D
        // applies leaves bits 17, 51 and 27 waiting; another board type without 3D leaves bit 17
        // alone.
        CHostToArmBaseFrame::addSendParamFlag(bit(17) | (video.boardType == kBoard3In1 ? bit(51) : 0) |
                                              bits3D(*group));
    }
    return {};
}

// A layer's window.
FrameList CHostToArmFrame102100::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 22, data)) {
        return {};
    }
    // Byte 0 is the group and byte 1 the layer; the window record begins at byte 2 and must end by
    // byte 22, the last byte that acceptOver vouches for.
    const auto info = recordAt<tagSOGLayerInfo>(data, 2);
    spdlog::info("groupIdx={},layerIdx={},flag={},status={},x={},y={},width={},height={}", data.bytes[0],
                 data.bytes[1], info.flag, info.status, static_cast<uint32_t>(info.x), static_cast<uint32_t>(info.y),
                 static_cast<uint32_t>(info.width), static_cast<uint32_t>(info.height));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGLayerInfo(data.bytes[1], info) != 0) {
        // The 0-delay state sits in the low byte of the value, so the other bits are masked off
        // before the test. With 0-delay on, a moved window also needs bit 12.
        const bool zeroDelay = (group->GetOG0Delay() & 0xFF) != 0;
        CHostToArmBaseFrame::addSendParamFlag(bit(17) | (zeroDelay ? bit(12) : 0) | bits3D(*group));
    }
    return {};
}

// A layer's restore window: stored only.
FrameList CHostToArmFrame102200::localProcess()
{
    SCommandData data;
    // The last field is the 16-bit height at byte 8, which ends in byte 9; hence the threshold of
    // 9.
    if (!acceptOver(*this, 9, data)) {
        return {};
    }
    tagSOGLayerInfoRestore restore;
    restore.x = data.u16(2);
    restore.y = data.u16(4);
    restore.width = data.u16(6);
    restore.height = data.u16(8);
    spdlog::info("groupIdx={},layerIdx={},x={},y={},width={},height={}", data.bytes[0], data.bytes[1],
                 data.u16(2), data.u16(4), data.u16(6), data.u16(8));
    // The setter's result is not looked at, because no FPGA group depends on the restore window.
    if (const auto group = groupOf(data)) {
        group->SetOGLayerInfoReStore(data.bytes[1], restore);
    }
    return {};
}

// Deletes a layer (0xFF: all of them).
FrameList CHostToArmFrame102300::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    spdlog::info("groupIdx={},layerIdx={}", data.bytes[0], data.bytes[1]);
    const auto group = groupOf(data);
    // Byte 1 goes to the group as sent, including 0xFF. Deleting something that is not there has
    // to give 0 here, or a needless update would be queued.
    if (group != nullptr && group->DeleteOGLayer(data.bytes[1]) != 0) {
        // The deleted layer's board type is not looked up, so bit 51 is added whatever its source
        // was, unlike in 102000.
        CHostToArmBaseFrame::addSendParamFlag(bit(17) | bit(51) | bits3D(*group));
    }
    return {};
}

// Moves a layer within the list; an operation other than 1 to 4 moves nothing.
FrameList CHostToArmFrame102400::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 5, data)) {
        return {};
    }
    const uint32_t op = data.u32(2);
    spdlog::info("groupIdx={},layerIdx={},op={}", data.bytes[0], data.bytes[1], op);
    const auto group = groupOf(data);
    // The range is tested on the full 32-bit value, before the cast to one byte below. Without
    // that order an operation of 0x101 would be cut to 1 and taken for a valid move.
    const bool known = op >= EMoveOGLayer_ToEnd && op <= EMoveOGLayer_Earlier;
    if (group != nullptr && known && group->MoveOGLayer(data.bytes[1], static_cast<uint8_t>(op)) != 0) {
        // A move changes the order of the layers and not one layer's source, so bit 51 is added
        // without asking for board types.
        CHostToArmBaseFrame::addSendParamFlag(bit(17) | bit(51) | bits3D(*group));
    }
    return {};
}

// ---- Output colour space, calibration gamut and HDR: bit 25 on a change ----

namespace {

// Shared by the colour space, calibration and HDR handlers below, so a change to any of these
// settings sends the same group.
constexpr uint64_t kGamutGroup = bit(25);

// A one-byte setting of the precise colour management or HDR.
FrameList colourByteCommand(const CHostToArmBaseFrame& frame, const char* line, int (COutputGroup::*set)(uint8_t))
{
    SCommandData data;
    if (!acceptOver(frame, 1, data)) {
        return {};
    }
    // The format text arrives as a parameter, so fmt cannot check it while compiling and has to be
    // told so with fmt::runtime. A placeholder that does not fit shows up at run time.
    spdlog::info(fmt::runtime(line), data.bytes[0], data.bytes[1]);
    const auto group = groupOf(data);
    // shared_ptr has no ->* operator, so the member pointer is applied to the dereferenced group.
    if (group != nullptr && ((*group).*set)(data.bytes[1]) != 0) {
        pushGroups(kGamutGroup);
    }
    return {};
}

// A block of 12 floats: L, x, y of red, green, blue and white, compared byte for byte.
FrameList lxyCommand(const CHostToArmBaseFrame& frame,
                     int (COutputGroup::*set)(const tagSOGScreenCustomLxy&))
{
    SCommandData data;
    // Twelve floats of 4 bytes fill bytes 1 to 48, so the record's size is also the index of its
    // last byte. The last float logged starts at byte 45 and ends at 48.
    if (!acceptOver(frame, sizeof(tagSOGScreenCustomLxy), data)) {
        return {};
    }
    spdlog::info("groupIdx={},rl={},rx={},ry={},gl={},gx={},gy={},bl={},bx={},by={},wl={},wx={},wy={}", data.bytes[0],
                 floatAt(data, 1), floatAt(data, 5), floatAt(data, 9), floatAt(data, 13), floatAt(data, 17),
                 floatAt(data, 21), floatAt(data, 25), floatAt(data, 29), floatAt(data, 33), floatAt(data, 37),
                 floatAt(data, 41), floatAt(data, 45));
    const auto group = groupOf(data);
    // The whole block is handed over in one call, so one changed coordinate among the twelve is
    // enough to push the gamut group.
    if (group != nullptr && ((*group).*set)(recordAt<tagSOGScreenCustomLxy>(data, 1)) != 0) {
        pushGroups(kGamutGroup);
    }
    return {};
}

}  // namespace

// Selects the output colour space by number. The coordinates of a custom space come separately
// with 105d00, and either command pushes the gamut group when its own value changes.
FrameList CHostToArmFrame105c00::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},mode={}", &COutputGroup::SetOGOutputColorSpace);
}

// The custom output colour space: x, y of red, green, blue and white.
FrameList CHostToArmFrame105d00::localProcess()
{
    SCommandData data;
    // Eight floats take bytes 1 to 32; the last one, wy, starts at byte 29.
    if (!acceptOver(*this, sizeof(tagSOGCustomOutputColorSpace), data)) {
        return {};
    }
    spdlog::info("groupIdx={},rx={},ry={},gx={},gy={},bx={},by={},wx={},wy={}", data.bytes[0], floatAt(data, 1),
                 floatAt(data, 5), floatAt(data, 9), floatAt(data, 13), floatAt(data, 17), floatAt(data, 21),
                 floatAt(data, 25), floatAt(data, 29));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGCustomOutputColorSpace(recordAt<tagSOGCustomOutputColorSpace>(data, 1)) != 0) {
        pushGroups(kGamutGroup);
    }
    return {};
}

// Chooses the mode for the screen's colours before calibration; the custom values that can go with
// it arrive with 105f00.
FrameList CHostToArmFrame105e00::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},mode={}", &COutputGroup::SetOGBeforeCaliScreenLxyMode);
}

// Stores the measured values before calibration, apart from the mode byte of 105e00. Swapping this
// setter with the one in 106400 would still compile, since both take the same record.
FrameList CHostToArmFrame105f00::localProcess()
{
    return lxyCommand(*this, &COutputGroup::SetOGBeforeCaliScreenCustomLxy);
}

// The counterpart of 105e00 for the colours after calibration. Custom values come with 106400, a
// standard colour space with 106100 and its brightness with 106200.
FrameList CHostToArmFrame106000::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},mode={}", &COutputGroup::SetOGAfterCaliScreenLxyMode);
}

FrameList CHostToArmFrame106100::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},mode={}", &COutputGroup::SetOGAfterCaliScreenColorSpace);
}

// The screen brightness in nits that goes with a standard after-calibration colour space.
FrameList CHostToArmFrame106200::localProcess()
{
    SCommandData data;
    // The brightness is a 16-bit value in bytes 1 and 2, so the one-byte helper above cannot serve
    // this command.
    if (!acceptOver(*this, 2, data)) {
        return {};
    }
    spdlog::info("groupIdx={},bright={}", data.bytes[0], data.u16(1));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGAfterCaliScreenColorSpaceBright(data.u16(1)) != 0) {
        pushGroups(kGamutGroup);
    }
    return {};
}

FrameList CHostToArmFrame106400::localProcess()
{
    return lxyCommand(*this, &COutputGroup::SetOGAfterCaliScreenCustomLxy);
}

// The HDR settings go through the same helper as the colour spaces because they travel in the same
// FPGA group, bit 25.
FrameList CHostToArmFrame106700::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},,mode={}", &COutputGroup::SetOGHDRMode);
}

FrameList CHostToArmFrame106800::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},,flag={}", &COutputGroup::SetOGHDRDynamicCali);
}

// ---- Name, EDID and canvas ----

FrameList CHostToArmFrame107000::localProcess()
{
    // Stores the name field as raw bytes and sends nothing to the FPGA. printableField is used for
    // the log line alone; the group gets the bytes as they came.
    SCommandData data;
    if (!acceptOver(*this, sizeof(tagSOGName), data)) {
        return {};
    }
    spdlog::info("groupIdx={},,name={}", data.bytes[0], printableField(data.bytes + 1, sizeof(tagSOGName)));
    if (const auto group = groupOf(data)) {
        group->SetOGName(recordAt<tagSOGName>(data, 1));
    }
    return {};
}

// The EDID setting (bytes 3 to 268); on a change the output timing, then the clock.
FrameList CHostToArmFrame107100::localProcess()
{
    // The record starts at byte 3 and ends at 3 + 266 - 1 = 268, which is the threshold 2 + 266
    // used below. If the struct grew, both the copy and the size check would move, so the build
    // stops here instead.
    static_assert(sizeof(tagSOGEDID) == 266, "the EDID setting is 266 bytes");
    SCommandData data;
    if (!acceptOver(*this, 2 + sizeof(tagSOGEDID), data)) {
        return {};
    }
    // The logged values come straight from the start of the record: frequency at byte 3, width at
    // 5, height at 7 and flag at 9. Bytes 1 and 2 are not read.
    spdlog::info("groupIdx={},flag={},freq={},width={},height={}", data.bytes[0], data.u16(9), data.u16(3),
                 data.u16(5), data.u16(7));
    const uint8_t index = data.bytes[0];
    const auto group = groupOf(data);
    // Timing and clock are sent again when any part of the 266-byte setting makes the setter
    // report a change. Both senders get the group index, not the group object.
    if (group != nullptr && group->SetOGEDID(recordAt<tagSOGEDID>(data, 3)) != 0) {
        CArmToFpgaFrame::setOutputVideoTiming(index);
        CArmToFpgaFrame::setPLLConfig(index);
    }
    return {};
}

// The canvas size; on a change bit 16 is pushed, then the preset scenes are checked again.
FrameList CHostToArmFrame107300::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, sizeof(tagSOGCanvasSize), data)) {
        return {};
    }
    spdlog::info("groupIdx={},canvasWidth={},canvasHeight={}", data.bytes[0], data.u32(1), data.u32(5));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGCanvasSize(recordAt<tagSOGCanvasSize>(data, 1)) != 0) {
        // The push comes before the check of the scenes, so the new canvas size is already stored
        // and sent when that check runs.
        pushGroups(bit(16));
        // The canvas change is passed on as an input-board change, which starts the same handling
        // as a plugged board. The other fields of the record keep their defaults.
        tagSBoardHotPlug plug;
        plug.inputBoardChanged = 1;
        CDeviceSimulator::m_helper.ModifyBoardHotplug(plug);
    }
    return {};
}

// How the canvas is calculated: stored only.
FrameList CHostToArmFrame107301::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    tagUOGCanvasCalculation calculation;
    // The whole byte is stored although the log shows bit 0 alone: a byte of 0x03 is logged as 1
    // and stored as 3.
    calculation.value = data.bytes[1];
    spdlog::info("groupIdx={},autoCalculation={}", data.bytes[0], data.bytes[1] & 0x01);
    if (const auto group = groupOf(data)) {
        group->SetOGCanvasCalculationMethod(calculation);
    }
    return {};
}

// The canvas's box distribution: stored only.
FrameList CHostToArmFrame107302::localProcess()
{
    // The record holds the row count at byte 1, the column count at 3, the width at 5 and the
    // height at 9, the last two being 32 bits wide. The result of the setter is ignored because
    // nothing is sent.
    SCommandData data;
    if (!acceptOver(*this, sizeof(tagSOGBoxDistribution), data)) {
        return {};
    }
    spdlog::info("groupIdx={},rowCnt={},columnCnt={},width={},height={}", data.bytes[0], data.u16(1), data.u16(3),
                 data.u32(5), data.u32(9));
    if (const auto group = groupOf(data)) {
        group->SetOGBoxDistribution(recordAt<tagSOGBoxDistribution>(data, 1));
    }
    return {};
}

// ---- 3D ----

FrameList CHostToArmFrame108001::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    spdlog::info("groupIdx={},bEnable={}", data.bytes[0], data.bytes[1]);
    const auto group = groupOf(data);
    // The byte is reduced to 0 or 1 first, so 1 and 5 ask for the same state and switching from
    // one to the other is no change.
    if (group != nullptr && group->Enable3D(data.bytes[1] != 0 ? 1 : 0) != 0) {
        // Switching 3D pushes bits 44 and 51; the output order, the mode and the right-eye inputs
        // travel in bits 26 and 27 and have commands of their own.
        pushGroups(bit(44) | bit(51));
    }
    return {};
}

// Which eye comes first, in byte 1, and a 32-bit delay from byte 2. Both are stored as one record,
// so a change of either pushes bit 26.
FrameList CHostToArmFrame108002::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, sizeof(tagSOG3DOutputOrder), data)) {
        return {};
    }
    spdlog::info("groupIdx={},left={},delayTime={}", data.bytes[0], data.bytes[1], data.u32(2));
    const auto group = groupOf(data);
    if (group != nullptr && group->Set3DOutputOrder(recordAt<tagSOG3DOutputOrder>(data, 1)) != 0) {
        pushGroups(bit(26));
    }
    return {};
}

FrameList CHostToArmFrame108003::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, sizeof(tagSOG3DMode), data)) {
        return {};
    }
    // The log names lineStart first although rowStart comes first in the payload, at byte 2, with
    // lineStart at byte 4.
    spdlog::info("groupIdx={},mode={},lineStart={},rowStart={}", data.bytes[0], data.bytes[1], data.u16(4),
                 data.u16(2));
    const auto group = groupOf(data);
    if (group != nullptr && group->Set3DMode(recordAt<tagSOG3DMode>(data, 1)) != 0) {
        pushGroups(bit(27));
    }
    return {};
}

// The right-eye inputs; a count whose entries run past the frame is refused.
FrameList CHostToArmFrame108004::localProcess()
{
    // An entry k starts at 2 + k times the entry size: byte 0 is the group, byte 1 the count.
    constexpr size_t kEntriesAt = 2;
    constexpr size_t kEntry = sizeof(tagSOG3DEachRightEyeInput);
    SCommandData data;
    // The order of the two tests matters: the first fills data and vouches for byte 1, the second
    // uses that byte as the count. The floor of 22 bytes holds for small counts too, even for a
    // count of 0, which then stores an empty list. The count is one byte, so the product cannot
    // overflow a size_t.
    if (!acceptOver(*this, 21, data) ||
        !commandSizeAtLeast(getClassName(), data, kEntriesAt + kEntry * data.bytes[1])) {
        return {};
    }
    const uint8_t count = data.bytes[1];
    spdlog::info("groupIdx={},rightEyeCnt={}", data.bytes[0], count);
    const auto group = groupOf(data);
    if (group == nullptr) {
        return {};
    }
    // Built from nothing for each frame, so the payload replaces the earlier list as a whole
    // instead of adding to it.
    tagSOG3DRightEyeInput inputs;
    bool board3In1 = false;
    for (size_t k = 0; k < count; ++k) {
        inputs.input.push_back(recordAt<tagSOG3DEachRightEyeInput>(data, kEntriesAt + kEntry * k));
        // The board type is byte 2 of an entry. One entry of type 0x60 is enough to add bit 51,
        // wherever it stands in the list.
        board3In1 = board3In1 || data.bytes[kEntriesAt + kEntry * k + 2] == kBoard3In1;
    }
    if (group->Set3DRightEyeInput(inputs) != 0) {
        pushGroups(bit(27) | (board3In1 ? bit(51) : 0));
    }
    return {};
}

// ---- Output ports and 0-delay ----

// The joint: every frame rebuilds the group's port records empty.
FrameList CHostToArmFrame10a000::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, sizeof(tagSOGOutputPortJoint), data)) {
        return {};
    }
    spdlog::info("groupIdx={},flag={}, outputPortCnt={},columnCnt={},lineCnt={}", data.bytes[0], data.bytes[2],
                 data.bytes[1], data.bytes[4], data.bytes[3]);
    const auto group = groupOf(data);
    // The record runs from byte 1: port count, flag, line count, column count. The log prints them
    // in another order, so take the offsets from its arguments and not from the text.
    if (group != nullptr && group->SetOGOutputPortJoint(recordAt<tagSOGOutputPortJoint>(data, 1)) != 0) {
        pushGroups(bit(13));
    }
    return {};
}

// The name record starts at byte 2, after the group and port indexes, which puts its last byte at
// 1 + sizeof of the record. It is stored only; no FPGA group carries it.
FrameList CHostToArmFrame10a100::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1 + sizeof(tagSOGOutputPortName), data)) {
        return {};
    }
    spdlog::info("groupIdx={},outputPortIdx={}, name={}", data.bytes[0], data.bytes[1],
                 printableField(data.bytes + 2, sizeof(tagSOGOutputPortName)));
    if (const auto group = groupOf(data)) {
        group->SetOGOutputPortName(data.bytes[1], recordAt<tagSOGOutputPortName>(data, 2));
    }
    return {};
}

// Ties a port of the group to a physical video output given by slot, board and video index. The
// group's own port number in byte 1 and videoIdx in the record are different numbers.
FrameList CHostToArmFrame10a200::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1 + sizeof(tagSVideoPortIdx), data)) {
        return {};
    }
    const auto port = recordAt<tagSVideoPortIdx>(data, 2);
    spdlog::info("groupIdx={},outputPortIdx={}, slot={},boardType={},boardIdx={},videoType={},videoIdx={}",
                 data.bytes[0], data.bytes[1], uint16_t{port.slot}, port.boardType, port.boardIdx,
                 port.videoType, port.videoIdx);
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGOutputPortVideoIdx(data.bytes[1], port) != 0) {
        pushGroups(bit(12));
    }
    return {};
}

FrameList CHostToArmFrame10a300::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1 + sizeof(tagSOGOutputPortPos), data)) {
        return {};
    }
    // x and y are logged as signed and the sizes as unsigned: 0xFFFFFFFF at byte 2 shows as x=-1.
    spdlog::info("groupIdx={},outputPortIdx={}, x={},y={},width={},height={}", data.bytes[0], data.bytes[1],
                 static_cast<int32_t>(data.u32(2)), static_cast<int32_t>(data.u32(6)), data.u32(10), data.u32(14));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGOutputPortPos(data.bytes[1], recordAt<tagSOGOutputPortPos>(data, 2)) != 0) {
        // A moved port touches two groups: bit 12, as for a new video output in 10a200, and bit
        // 16, as for a new canvas size in 107300.
        pushGroups(bit(12) | bit(16));
    }
    return {};
}

// A port's backup; on a change the backup pairs of the group in use are sent.
FrameList CHostToArmFrame10a400::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1 + sizeof(tagSOGOutputPortBackUp), data)) {
        return {};
    }
    spdlog::info("groupIdx={},outputPortIdx={}, fromVideoIdx={},flag={}", data.bytes[0], data.bytes[1],
                 data.bytes[3], data.bytes[2]);
    const uint8_t index = data.bytes[0];
    const auto group = groupOf(data);
    // The backup does not go through the pending mask: the sender is called directly, so layer
    // bits that are waiting stay waiting.
    if (group != nullptr &&
        group->SetOGOutputPortBackUp(data.bytes[1], recordAt<tagSOGOutputPortBackUp>(data, 2)) != 0) {
        CArmToFpgaFrame::setOutputportBackup(index);
    }
    return {};
}

// 0-delay; switching it off also resends the vertical synchronisation.
FrameList CHostToArmFrame10a500::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    const uint8_t enable = data.bytes[1];
    spdlog::info("groupIdx={},bEnable={}", data.bytes[0], enable);
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOG0DelayStaute(enable) != 0) {
        // Switching on pushes bits 12 and 45, switching off bits 12, 45 and 28. The value is
        // passed on as sent, and for the choice of bit 28 any non-zero value counts as on.
        pushGroups(bit(12) | bit(45) | (enable == 0 ? bit(28) : 0));
    }
    return {};
}

// ---- Split lines, blackout, freeze, test pattern, trimming and camera correction ----

namespace {

// Drops the notice without a word when there is no helper, so callers need no test. Notices are
// for the desktop side; the group and the FPGA are dealt with separately.
void notify(const SPushToHostFrame& frame)
{
    if (CMiravoHelper* helper = dispatcherHelper()) {
        helper->pushToHost(frame);
    }
}

// Freeze or a test pattern switches the group's 0-delay off and pushes what that changes.
void zeroDelayOff(COutputGroup& group)
{
    // Does nothing when 0-delay is already off, so a freeze or pattern causes no extra push. The
    // bits are the ones 10a500 pushes when it switches 0-delay off; keep the two in step.
    if ((group.GetOG0Delay() & 0xFF) != 0) {
        group.SetOG0DelayStaute(0);
        pushGroups(bit(12) | bit(28) | bit(45));
    }
}

// The low bit of the output type decides between the video and the net-port senders; the other
// bits are ignored.
bool videoOutputs() { return (CDeviceSimulator::m_helper.GetOutputType() & 0x01) != 0; }

// The group's brightness and gains to the input ports (video outputs) or to the net ports.
void brightnessPush()
{
    // The two kinds of output take brightness through different frames, and one of them is sent,
    // not both. The values are read by the senders, so the group must be updated before this is
    // called.
    if (videoOutputs()) {
        CArmToFpgaFrame::setVideoBright(0xFFFF, 0, 0, 0);
    } else {
        CArmToFpgaFrame::setNetportBright();
    }
}

// An on/off byte of the canvas or output-port split lines: stored only.
FrameList splitEnable(const CHostToArmBaseFrame& frame, int (COutputGroup::*set)(int))
{
    // Shared by the canvas and the port split lines, which differ only in the setter passed in.
    // The setter takes an int and gets byte 1 as it is.
    SCommandData data;
    if (!acceptOver(frame, 1, data)) {
        return {};
    }
    spdlog::info("groupIdx={},bEnable={}", data.bytes[0], data.bytes[1]);
    if (const auto group = groupOf(data)) {
        ((*group).*set)(data.bytes[1]);
    }
    return {};
}

// The 32 positions of one split type: stored only.
FrameList splitPositions(const CHostToArmBaseFrame& frame,
                         int (COutputGroup::*set)(uint8_t, uint8_t, const uint16_t*, uint8_t))
{
    SCommandData data;
    if (!acceptOver(frame, 66, data)) {
        return {};
    }
    spdlog::info("groupIdx={},bSplitType={},splitLineCnt={}", data.bytes[0], data.bytes[2], data.bytes[1]);
    // The whole table is copied whatever the count in byte 1 says, so a frame must carry 32
    // positions even for one line. The last one, k = 31, sits at bytes 65 and 66, which is the
    // threshold above. The setter gets the size in bytes, 64, which fits its uint8_t.
    uint16_t positions[32];
    for (size_t k = 0; k < 32; ++k) {
        positions[k] = data.u16(3 + 2 * k);
    }
    if (const auto group = groupOf(data)) {
        ((*group).*set)(data.bytes[1], data.bytes[2], positions, sizeof(positions));
    }
    return {};
}

}  // namespace

FrameList CHostToArmFrame100900::localProcess() { return splitEnable(*this, &COutputGroup::EnableSplitLine); }

// The canvas's own split lines. The port commands 100d01 and 100d02 use the same payloads but
// other setters, so the two sets are kept apart.
FrameList CHostToArmFrame100a00::localProcess() { return splitPositions(*this, &COutputGroup::SetSplitLinePos); }

FrameList CHostToArmFrame100d01::localProcess()
{
    return splitEnable(*this, &COutputGroup::EnableOutputPortSplitLine);
}

FrameList CHostToArmFrame100d02::localProcess()
{
    return splitPositions(*this, &COutputGroup::SetOutputPortSplitLinePos);
}

// Blackout: the FPGA (only while a project is open), the device model, the desktop application.
FrameList CHostToArmFrame101000::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    const uint8_t blackout = data.bytes[1];
    spdlog::info("groupIdx={},enable={}", data.bytes[0], blackout);
    const auto group = groupOf(data);
    // An unchanged state ends the command here, so neither the FPGA, the device model nor the
    // desktop side hears of a repeated blackout.
    if (group == nullptr || group->EnableScreen(blackout) == 0) {
        return {};
    }
    CArmToFpgaFrame::A2FEnableScreen();
    CDeviceBase* device = deviceModel();
    // The device model keeps its own copy and reports whether that changed; the notice depends on
    // this second answer. If the model already had the state, the FPGA still gets the frame but no
    // notice goes out.
    if (device != nullptr && device->SetBlackoutOnOff(blackout != 0)) {
        notify(miravoToHost::getPrcScrBlackout(blackout != 0));
    }
    return {};
}

// Freeze; freezing switches 0-delay off first.
FrameList CHostToArmFrame101100::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    const uint8_t freeze = data.bytes[1];
    spdlog::info("groupIdx={},enable={}", data.bytes[0], freeze);
    const auto group = groupOf(data);
    if (group == nullptr || group->FreezeScreen(freeze) == 0) {
        return {};
    }
    // The order counts: 0-delay is switched off and pushed before the freeze frame goes out.
    // Unfreezing does not switch it on again.
    if (freeze != 0) {
        zeroDelayOff(*group);
    }
    CArmToFpgaFrame::A2FFreezeScreen();
    CDeviceBase* device = deviceModel();
    if (device != nullptr && device->SetFreezeOnOff(freeze != 0)) {
        notify(miravoToHost::getPrcScrFreeze(freeze != 0));
    }
    return {};
}

// The test pattern. A new measuring colour space first resends brightness and gamut.
FrameList CHostToArmFrame101200::localProcess()
{
    // The measuring colour space last applied, for the life of the process.
    static uint8_t s_measuringColorSpace = 0;
    SCommandData data;
    // The first test fills data, so it has to stand before the one on data.size. Three bytes are
    // needed: group, mode and measuring colour space.
    if (!acceptCommand(*this, 0, data) || data.size < 3) {
        return {};
    }
    const uint8_t mode = data.bytes[1];
    const uint8_t measuring = data.bytes[2];
    spdlog::info("groupIdx={},measuringColorSpace={},mode={}", data.bytes[0], measuring, mode);
    const auto group = groupOf(data);
    // Both values go into one setter, so a new measuring colour space with the same pattern can
    // also count as a change.
    if (group == nullptr || group->SetTestMode(mode, measuring) == 0) {
        return {};
    }
    // The last value is kept once for the process and not per group: when a second group asks for
    // the space already applied, brightness and gamut are not sent again. It starts at 0, so a
    // first command with 0 sends neither.
    if (measuring != s_measuringColorSpace) {
        if (videoOutputs()) {
            CArmToFpgaFrame::setVideoBright(0xFFFF, 0, 0, 0);
        } else {
            CArmToFpgaFrame::setNetportBright();
        }
        CArmToFpgaFrame::setDeviceBright();
        CArmToFpgaFrame::setGamutConversionCoefficient();
        // Updated after the frames have been sent, and only on this path; a command that ended
        // earlier leaves the remembered space as it was.
        s_measuringColorSpace = measuring;
    }
    // Mode 0 switches the pattern off and leaves 0-delay as it is; other modes switch it off
    // before the pattern is sent.
    if (mode != 0) {
        zeroDelayOff(*group);
    }
    CArmToFpgaFrame::setTestMode();
    CDeviceBase* device = deviceModel();
    if (device == nullptr) {
        return {};
    }
    const bool enable = mode != 0;
    // Mode 0 has no pattern of its own to translate, so the device model's present type is used.
    // Switching off thus keeps the last type instead of replacing it.
    const int type = enable ? CMiravoTransDataConverter().TransTestPatternType(mode)
                            : static_cast<int>(device->GetTestPatternType());
    // Both setters run as separate statements before their results are combined. Written inside
    // the condition, a changed on/off state would skip the second call and the new type would be
    // lost.
    const bool onChanged = device->SetTestPatternOnOff(enable);
    const bool typeChanged = device->SetTestPatternType(static_cast<EPatternType>(type));
    if (onChanged || typeChanged) {
        notify(miravoToHost::getPrcTestModel(enable, type));
        spdlog::info("CHostToArmFrame101200/{} test {} mode: {} type: {}", "localProcess", enable, mode, type);
    }
    return {};
}

FrameList CHostToArmFrame101300::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 6, data)) {
        return {};
    }
    // Red, green and blue are 16-bit values at bytes 1, 3 and 5. They are stored apart from the
    // mode, so a new colour sends its own frame without sending the pattern again.
    spdlog::info("groupIdx={},r={},g={},b={}", data.bytes[0], data.u16(1), data.u16(3), data.u16(5));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetTestModeRGB(data.u16(1), data.u16(3), data.u16(5)) != 0) {
        CArmToFpgaFrame::setTestModeRgb();
    }
    return {};
}

// Trimming: enable, size and colours; the crosshair fields stay 0.
FrameList CHostToArmFrame101400::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 11, data)) {
        return {};
    }
    tagSTrimmingData trimming;
    trimming.enable = data.bytes[1];
    trimming.width = data.u16(2);
    trimming.height = data.u16(4);
    // Three bytes per colour: the front colour in bytes 6 to 8, the back colour in 9 to 11. The
    // log prints the back colour first.
    std::memcpy(trimming.frontColor, data.bytes + 6, 3);
    std::memcpy(trimming.backColor, data.bytes + 9, 3);
    spdlog::info(
        "groupIdx={},enable={},width={},height={},backColor.r={},backColor.g={},backColor.b={},"
        "frontColor.r={},frontColor.g={},frontColor.b={}",
        data.bytes[0], trimming.enable, uint16_t{trimming.width}, uint16_t{trimming.height},
        trimming.backColor[0], trimming.backColor[1], trimming.backColor[2], trimming.frontColor[0],
        trimming.frontColor[1], trimming.frontColor[2]);
    const auto group = groupOf(data);
    // Enable, size and colours go over as one record, so a change to one of them sends the
    // trimming frame, the same one that the crosshair command uses.
    if (group != nullptr && group->EnableTrimming(trimming) != 0) {
        CArmToFpgaFrame::setTrimming();
    }
    return {};
}

// The trimming crosshair alone.
FrameList CHostToArmFrame101500::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 14, data)) {
        return {};
    }
    // Holds the crosshair part alone; enable, size and colours keep their defaults, and
    // SetTrimmingCrosshair is used so that these are not taken for a setting.
    tagSTrimmingData crosshair;
    // On the wire y comes before x: yValid at byte 1, y at 2, xValid at 4, x at 5. The ranges
    // follow the same way, yStart at 7 and yEnd at 9, then xStart at 11 and xEnd at 13.
    crosshair.yValid = data.bytes[1];
    crosshair.y = data.u16(2);
    crosshair.xValid = data.bytes[4];
    crosshair.x = data.u16(5);
    crosshair.yStart = data.u16(7);
    crosshair.yEnd = data.u16(9);
    crosshair.xStart = data.u16(11);
    crosshair.xEnd = data.u16(13);
    spdlog::info("groupIdx={},xValid={},yValid={},x={},y={},xStart={},yStart={},xEnd={},yEnd={}",
                 data.bytes[0], crosshair.xValid, crosshair.yValid, uint16_t{crosshair.x},
                 uint16_t{crosshair.y}, uint16_t{crosshair.xStart}, uint16_t{crosshair.yStart},
                 uint16_t{crosshair.xEnd}, uint16_t{crosshair.yEnd});
    const auto group = groupOf(data);
    if (group != nullptr && group->SetTrimmingCrosshair(crosshair) != 0) {
        CArmToFpgaFrame::setTrimming();
    }
    return {};
}

// Camera correction: passed on unchanged; no info line.
FrameList CHostToArmFrame101600::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 28, data)) {
        return {};
    }
    tagSCameraCorrectData correct;
    correct.enable = data.bytes[1];
    // Six 16-bit words fill bytes 2 to 13, the last one at 2 + 2 * 5 = 12, so the raw bytes copied
    // next begin at 14.
    for (size_t k = 0; k < 6; ++k) {
        correct.words[k] = data.u16(2 + 2 * k);
    }
    std::memcpy(correct.bytes, data.bytes + 14, sizeof(correct.bytes));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetCameraCorrect(correct) != 0) {
        CArmToFpgaFrame::setCameraCorrect();
    }
    return {};
}

// ---- Brightness, colour temperature, gains and picture adjustment ----

namespace {

// Either step can give null, the helper or its translator, so the result must be tested before
// use.
CMiravoTrans* translator()
{
    CMiravoHelper* helper = dispatcherHelper();
    return helper != nullptr ? helper->GetMiravoTrans() : nullptr;
}

// Passes the two flags on for the net ports' receiving cards. Brightness and colour-temperature
// changes call it with (1, 0), the precise colour and dynamic temperature switches with (1, 1).
// Without a translator it does nothing.
void receivingCardColour(int bright, int colourSpace)
{
    if (CMiravoTrans* trans = translator()) {
        trans->DealAllNetportRcvColorInfo(bright, colourSpace);
    }
}

// Gives 0 when there is no translator; both brightness conversions then work with a maximum of 0.
uint32_t usedCabinetMaximum()
{
    CMiravoTrans* trans = translator();
    return trans != nullptr ? trans->CalcUsedCabinetMaxBrightness() : 0;
}

// Names what has to be sent after a change, so that one template can serve settings that differ
// only in type and target.
enum class EPush { Brightness, NetportBrightness, PictureAdjust };

// A setting of one u8, u16 or i16 value, then its push on a change.
template <typename Value>
FrameList colourValueCommand(const CHostToArmBaseFrame& frame, const char* line, int (COutputGroup::*set)(Value),
                             EPush push)
{
    // A flag setter taking int reads one byte.
    constexpr size_t kWidth = std::is_same_v<Value, int> ? 1 : sizeof(Value);
    SCommandData data;
    if (!acceptOver(frame, kWidth, data)) {
        return {};
    }
    Value value{};
    // Decided while compiling from the type's width. Two-byte values pass through the cast, which
    // restores the sign: 0xFFF6 becomes 65526 for a uint16_t and -10 for an int16_t such as the
    // hue.
    if constexpr (kWidth == 2) {
        value = static_cast<Value>(data.u16(1));
    } else {
        value = static_cast<Value>(data.bytes[1]);
    }
    spdlog::info(fmt::runtime(line), data.bytes[0], value);
    const auto group = groupOf(data);
    // Stores first and sends afterwards, because the senders below are not given the value and
    // have to find it in the model.
    if (group == nullptr || ((*group).*set)(value) == 0) {
        return {};
    }
    switch (push) {
    case EPush::Brightness: brightnessPush(); break;
    case EPush::NetportBrightness:
        // With video outputs the value is stored and nothing is sent, unlike the Brightness case,
        // which then uses the video sender.
        if (!videoOutputs()) {
            CArmToFpgaFrame::setNetportBright();
        }
        break;
    case EPush::PictureAdjust: CArmToFpgaFrame::setVideoPictureAdjust(0xFFFF, 0, 0, 0); break;
    }
    return {};
}

// The nits a group holds: saturated at what its 16-bit field carries.
uint16_t storedNits(uint32_t nits) { return static_cast<uint16_t>(std::min<uint32_t>(nits, 0xFFFF)); }

}  // namespace

// Global brightness ratio: the nits follow from the highest cabinet maximum in use.
FrameList CHostToArmFrame105000::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 2, data)) {
        return {};
    }
    const uint16_t ratio = data.u16(1);
    spdlog::info("groupIdx={},brightness={}", data.bytes[0], ratio);
    const auto group = groupOf(data);
    if (group == nullptr) {
        return {};
    }
    // Stored before the nits are worked out, and its result is kept, because the decision below
    // needs both answers.
    const bool ratioChanged = group->SetOGBright(ratio) != 0;
    CMiravoHelper* helper = dispatcherHelper();
    CTrans2Miravo* trans = helper != nullptr ? helper->GetTrans2Miravo() : nullptr;
    // The nits depend on the cabinets as well as on the ratio, so the same ratio can give a new
    // value after the cabinets changed. Without a converter the result is 0, and 0 is stored.
    const uint32_t nits = trans != nullptr ? trans->TransGlobalBrightness(ratio, usedCabinetMaximum()) : 0;
    const bool nitsChanged = group->SetOGBrightNits(storedNits(nits)) != 0;
    // Ends only if neither value moved. Testing the ratio alone would miss a change that comes
    // from a new cabinet maximum.
    if (!ratioChanged && !nitsChanged) {
        return {};
    }
    // The device model and the notice take an int, so the value is cut at the int maximum and not
    // at 16 bits. For 70000 nits the group holds 65535, while the device model is given 70000.
    const int brightness = static_cast<int>(std::min<uint32_t>(nits, std::numeric_limits<int>::max()));
    if (CDeviceBase* device = deviceModel()) {
        device->SetBrightness(brightness);
    }
    // Sent whether or not the device model changed, unlike in 106c00, where the model's answer
    // decides.
    notify(miravoToHost::getCurPrjBright(brightness));
    receivingCardColour(1, 0);
    return {};
}

// The setter takes an int, so the template reads one byte for it, as for a uint8_t.
FrameList CHostToArmFrame105100::localProcess()
{
    return colourValueCommand<int>(*this, "groupIdx={},enable={}", &COutputGroup::EnableOGColorTemperature,
                                   EPush::Brightness);
}

// Colour temperature: the device model and the receiving cards; the FPGA takes it with the next brightness push.
FrameList CHostToArmFrame105200::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 2, data)) {
        return {};
    }
    const uint16_t kelvin = data.u16(1);
    spdlog::info("groupIdx={},colorTemp={}", data.bytes[0], kelvin);
    const auto group = groupOf(data);
    // An unchanged temperature ends the command, so the device model is not brought into line by a
    // repeat.
    if (group == nullptr || group->SetOGColorTemperature(kelvin) == 0) {
        return {};
    }
    CDeviceBase* device = deviceModel();
    if (device != nullptr && device->SetColorTemperature(kelvin)) {
        notify(miravoToHost::getCurPrjColorTemperature(kelvin));
    }
    // Runs after a change in the group even when the device model already had the temperature, in
    // which case no notice was sent.
    receivingCardColour(1, 0);
    return {};
}

// Red gain, with green and blue handled alike below. Each is stored and sent on its own, so a new
// white point made of three commands can cause three brightness pushes.
FrameList CHostToArmFrame105300::localProcess()
{
    return colourValueCommand<uint16_t>(*this, "groupIdx={},r={}", &COutputGroup::SetOGR, EPush::Brightness);
}

FrameList CHostToArmFrame105400::localProcess()
{
    return colourValueCommand<uint16_t>(*this, "groupIdx={},g={}", &COutputGroup::SetOGG, EPush::Brightness);
}

FrameList CHostToArmFrame105500::localProcess()
{
    return colourValueCommand<uint16_t>(*this, "groupIdx={},b={}", &COutputGroup::SetOGB, EPush::Brightness);
}

// The hue is signed, as is the brightness compensation of 105800; instantiating either with
// uint16_t would turn small negative values into large ones.
FrameList CHostToArmFrame105600::localProcess()
{
    return colourValueCommand<int16_t>(*this, "groupIdx={},hue={}", &COutputGroup::SetOGHue, EPush::PictureAdjust);
}

FrameList CHostToArmFrame105700::localProcess()
{
    return colourValueCommand<uint16_t>(*this, "groupIdx={},saturation={}", &COutputGroup::SetOGSaturation,
                                        EPush::PictureAdjust);
}

FrameList CHostToArmFrame105800::localProcess()
{
    return colourValueCommand<int16_t>(*this, "groupIdx={},brightCompensation={}",
                                       &COutputGroup::SetOGBrightCompensation, EPush::PictureAdjust);
}

FrameList CHostToArmFrame105900::localProcess()
{
    return colourValueCommand<uint16_t>(*this, "groupIdx={},contrast={}", &COutputGroup::SetOGContrast,
                                        EPush::PictureAdjust);
}

// A one-byte flag that matters to net ports alone, hence its own kind of push, which does nothing
// on video outputs.
FrameList CHostToArmFrame105a00::localProcess()
{
    return colourValueCommand<uint8_t>(*this, "groupIdx={},flag={}", &COutputGroup::SetOGBetterGray,
                                       EPush::NetportBrightness);
}

// Precise colour management: the group's byte and the device model's dynamic gamut.
FrameList CHostToArmFrame105b00::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1, data)) {
        return {};
    }
    const uint8_t flag = data.bytes[1];
    spdlog::info("groupIdx={},flag={}", data.bytes[0], flag);
    const auto group = groupOf(data);
    if (group == nullptr) {
        return {};
    }
    // Group and device model are both updated before the results are combined, so that neither
    // setter is skipped. The cards are informed if at least one of them changed, which also covers
    // a model that had drifted from the group.
    const bool groupChanged = group->EnableOGPreciseColorManagement(flag) != 0;
    CDeviceBase* device = deviceModel();
    const bool deviceChanged = device != nullptr && device->SetDynaOnOff(flag != 0);
    if (groupChanged || deviceChanged) {
        receivingCardColour(1, 1);
    }
    return {};
}

// ---- Black level, brightness in nits and dynamic colour temperature ----

// The global black level: the group and every input source on the present input boards.
FrameList CHostToArmFrame106b00::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 7, data)) {
        return {};
    }
    // The level sits at bytes 6 and 7. Bytes 1 to 5 are not read but must be there.
    const uint16_t level = data.u16(6);
    spdlog::info("groupIdx={},blackLevel={}", data.bytes[0], level);
    const auto group = groupOf(data);
    if (group == nullptr) {
        return {};
    }
    bool changed = group->SetOGBlackLevel(level) != 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port != nullptr && port->getVideoSource() != nullptr) {
                // The setter stands left of the || on purpose: with `changed` first, the call
                // would be skipped for the remaining sources once one had changed. A port without
                // a source is passed over.
                changed = port->getVideoSource()->SetVideoBlackLevel(level) != 0 || changed;
            }
        }
    }
    if (!changed) {
        return {};
    }
    CMiravoHelper* helper = dispatcherHelper();
    // Passes the change on through the converter when there is a helper that has one; the FPGA
    // frames below go out in either case.
    if (CTrans2Miravo* trans = helper != nullptr ? helper->GetTrans2Miravo() : nullptr) {
        trans->SetSignalColorAdjust(1, 1, 1, 1, 1, 1, 1, 1);
    }
    // The enable frame goes out with a last argument of 0, then the values, then the enable frame
    // with 1. Keep the values between the two, or they would be written while the adjustment is
    // on.
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjustEnable(0xFFFF, 0, 0, 0);
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(0xFFFF, 0, 0);
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjustEnable(0xFFFF, 0, 0, 1);
    return {};
}

// Global brightness in nits: the ratio follows; the desktop application hears of it only when the device model changed.
FrameList CHostToArmFrame106c00::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 7, data)) {
        return {};
    }
    const uint16_t nits = data.u16(6);
    spdlog::info("groupIdx={},BrightNits={}", data.bytes[0], nits);
    const auto group = groupOf(data);
    CDeviceBase* device = deviceModel();
    // The device model is required here, because the conversion below needs its brightness adjust
    // type; without it nothing is stored either.
    if (group == nullptr || device == nullptr) {
        return {};
    }
    const bool nitsChanged = group->SetOGBrightNits(nits) != 0;
    // The reverse of 105000: there the ratio is given and the nits follow, here the ratio is
    // worked out from the nits and the cabinet maximum. That maximum is cut at the int range
    // before the cast, so a large value cannot turn negative.
    const uint16_t ratio = CMiravoTransDataConverter().TransGlobalBrightness(
        nits, static_cast<int>(std::min<uint32_t>(usedCabinetMaximum(), std::numeric_limits<int>::max())),
        device->GetBrightnessAdjustType());
    const bool ratioChanged = group->SetOGBright(ratio) != 0;
    if (!nitsChanged && !ratioChanged) {
        return {};
    }
    // Read back from the group, so the device model and the notice get the value the group really
    // holds and not the one that was asked for.
    const uint16_t current = group->GetOGBrightNits();
    if (device->SetBrightness(current)) {
        notify(miravoToHost::getCurPrjBright(current));
    }
    receivingCardColour(1, 0);
    return {};
}

// The dynamic colour-temperature switch; no dump, no info line.
FrameList CHostToArmFrame106e00::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2, data, false)) {
        return {};
    }
    const uint8_t on = data.bytes[1];
    const auto group = groupOf(data);
    if (group == nullptr) {
        return {};
    }
    // As in 105b00, both setters run before the test, so the device model follows even when the
    // group already had the value.
    const bool groupChanged = group->SetOGDynamicColorTemperatureSwitch(on) != 0;
    CDeviceBase* device = deviceModel();
    const bool deviceChanged = device != nullptr && device->SetDynaColorTempAdjust(on != 0);
    if (groupChanged || deviceChanged) {
        receivingCardColour(1, 1);
    }
    return {};
}

// ---- Preset scenes ----

namespace {

// Copies the full name field, without adding a terminator; a name that fills the field has none.
// The caller's threshold must cover the field from `at` on.
SPresetSceneName presetName(const SCommandData& data, size_t at)
{
    SPresetSceneName name;
    std::memcpy(name.name, data.bytes + at, sizeof(name.name));
    return name;
}

// A command on one preset id (u16 at 1) of the group, with its threshold.
FrameList presetIdCommand(const CHostToArmBaseFrame& frame, const std::function<void(COutputGroup&, uint16_t)>& run)
{
    SCommandData data;
    if (!acceptOver(frame, 2, data)) {
        return {};
    }
    const uint16_t id = data.u16(1);
    spdlog::info("groupIdx={}, presetSceneIdx={}", data.bytes[0], id);
    if (const auto group = groupOf(data)) {
        run(*group, id);
    }
    return {};
}

// Lists the id as valid, makes sure its scene exists and takes the group's snapshot into it.
void savePreset(COutputGroup& group, uint16_t id)
{
    // The second argument is 0 to list an id and 1 to remove it, as 100400 does. The scene is
    // created before the snapshot, which needs somewhere to go.
    group.SetPresetSceneCnt(id, 0);
    group.getPresetSceneInfo(id, 1);
    group.SavePresetScene(id);
}

// A one-value setting of the cyclic loading: stored only.
template <typename Value>
FrameList cyclicCommand(const CHostToArmBaseFrame& frame, const char* line, int (COutputGroup::*set)(Value))
{
    // The value starts at byte 1, so its width is also its last index: 1 for the one-byte
    // settings, 4 for the 32-bit interval.
    SCommandData data;
    if (!acceptOver(frame, sizeof(Value), data)) {
        return {};
    }
    Value value{};
    if constexpr (sizeof(Value) == 4) {
        value = data.u32(1);
    } else {
        value = data.bytes[1];
    }
    spdlog::info(fmt::runtime(line), data.bytes[0], value);
    if (const auto group = groupOf(data)) {
        ((*group).*set)(value);
    }
    return {};
}

}  // namespace

FrameList CHostToArmFrame100100::localProcess() { return presetIdCommand(*this, savePreset); }

// Loads the scene, then the preset into the device model; the desktop application gets the project twice.
FrameList CHostToArmFrame100200::localProcess()
{
    return presetIdCommand(*this, [](COutputGroup& group, uint16_t id) {
        group.LoadPresetScene(id);
        CMiravoHelper* helper = dispatcherHelper();
        // The group has already loaded the scene at this point; without a helper only the device
        // model and the notice are left out.
        if (helper == nullptr) {
            return;
        }
        helper->LoadPreset(id);
        std::vector<char> project;
        helper->GetCurProjectData(project, SProjectContainInfo(), false);
        // The size is passed on as an int, so data above the int maximum is refused rather than
        // cut. Empty data means there is no project to send. The preset stays loaded in both
        // cases.
        if (project.empty() || project.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
            spdlog::warn("CHostToArmFrame100200 preset {}: no current project data to send", id);
            return;
        }
        helper->pushToHost(miravoToHost::getPresetLoad(project.data(), static_cast<int>(project.size())));
    });
}

// Renames a preset; an absent scene is created first.
FrameList CHostToArmFrame100300::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 70, data)) {
        return {};
    }
    const uint16_t id = data.u16(1);
    spdlog::info("groupIdx={}, name={}", data.bytes[0], printableField(data.bytes + 7, 64));
    if (const auto group = groupOf(data)) {
        // The scene must exist before it can take a name. The id is not listed as valid here, as
        // savePreset does it, so renaming an unknown id does not save a preset.
        group->getPresetSceneInfo(id, 1);
        group->ModifyPresetSceneName(id, presetName(data, 7));
    }
    return {};
}

// Deletes a preset (0xFFFF: every preset) from the id list and the scenes.
FrameList CHostToArmFrame100400::localProcess()
{
    return presetIdCommand(*this, [](COutputGroup& group, uint16_t id) {
        // List and scene are kept separately, so both have to be cleared; dropping one of the
        // calls would leave an id without a scene or a scene without an id.
        group.SetPresetSceneCnt(id, 1);
        group.deletePresetSceneInfo(id);
    });
}

FrameList CHostToArmFrame100500::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 3, data)) {
        return {};
    }
    const uint16_t id = data.u16(1);
    spdlog::info("groupIdx={}, presetSceneIdx={},enable={}", data.bytes[0], id, data.bytes[3]);
    if (const auto group = groupOf(data)) {
        // Byte 3 goes in as sent and decides whether loading this preset also brings its colour
        // and brightness. 100701 sets the same flag when it saves.
        group->SetPresetLoadColorAndBrightParam(id, data.bytes[3]);
    }
    return {};
}

FrameList CHostToArmFrame100601::localProcess()
{
    return cyclicCommand<uint8_t>(*this, "groupIdx={}, mode={}", &COutputGroup::SwitchPresetSceneMode);
}

FrameList CHostToArmFrame100602::localProcess()
{
    return cyclicCommand<uint8_t>(*this, "groupIdx={}, enable={}", &COutputGroup::EnableLoadPresetSceneCyclically);
}

// The interval is the one 32-bit value of the cyclic settings; the explicit type makes the
// template read bytes 1 to 4.
FrameList CHostToArmFrame100603::localProcess()
{
    return cyclicCommand<uint32_t>(*this, "groupIdx={}, interval={}",
                                   &COutputGroup::SetLoadPresetSceneCyclicallyInterval);
}

// The presets of cyclic loading; a count above 128 stores nothing.
FrameList CHostToArmFrame100604::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 258, data)) {
        return {};
    }
    const uint16_t count = data.u16(1);
    spdlog::info("groupIdx={}, cnt={}", data.bytes[0], count);
    // All 128 ids are read whatever the count says; the last one, k = 127, lies at bytes 257 and
    // 258, which is why the payload must reach that far. The setter gets the size in bytes, 256,
    // along with the count.
    uint16_t ids[128];
    for (size_t k = 0; k < 128; ++k) {
        ids[k] = data.u16(3 + 2 * k);
    }
    if (const auto group = groupOf(data)) {
        group->SelectCyclicallyLoadPresetScene(count, ids, sizeof(ids));
    }
    return {};
}

// Saves under a newly allocated id; with all 128 ids valid nothing is stored.
FrameList CHostToArmFrame100701::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 68, data)) {
        return {};
    }
    const uint8_t flag = data.bytes[1];
    spdlog::info("groupIdx={}, loadColorAndBrightParam={},name={}", data.bytes[0], flag,
                 printableField(data.bytes + 5, 64));
    const auto group = groupOf(data);
    if (group == nullptr) {
        return {};
    }
    const uint16_t id = group->AddLastPresetSceneID();
    // The marker for "no id left" must be caught here; used as an id it would go on into the
    // saving steps below.
    if (id == COutputGroup::kNoPresetSceneId) {
        spdlog::warn("CHostToArmFrame100701 every preset id is in use: nothing saved");
        return {};
    }
    // Saving comes first because it lists the id and creates the scene that the name and the flag
    // are then written to.
    savePreset(*group, id);
    group->ModifyPresetSceneName(id, presetName(data, 5));
    group->SetPresetLoadColorAndBrightParam(id, flag);
    return {};
}

// Moves the id src before dest in the id list.
FrameList CHostToArmFrame100702::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 4, data)) {
        return {};
    }
    // The payload has the moved id first and its destination second; the log prints them the other
    // way round.
    const uint16_t src = data.u16(1);
    const uint16_t dest = data.u16(3);
    spdlog::info("groupIdx={}, dest={},src={}", data.bytes[0], dest, src);
    if (const auto group = groupOf(data)) {
        group->InsertPresetScene(src, dest);
    }
    return {};
}

// Loads the scene and pushes exactly the preset-load groups: earlier pending bits are dropped.
FrameList CHostToArmFrame100703::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 2, data)) {
        return {};
    }
    const uint16_t id = data.u16(1);
    spdlog::info("groupIdx={},presetSceneIdx = {}", data.bytes[0], id);
    if (const auto group = groupOf(data)) {
        group->LoadPresetScene(id);
        // Called with a mask of its own instead of through pushGroups, which would add to the
        // waiting bits. 100200 loads a scene without this push and goes through the helper
        // instead.
        pushSendParamFlag(CArmToFpgaFrame::getParamFlagToFpgaWhenLoadPresetScene());
    }
    return {};
}

// ---- Project switch ----

// Opens a stored project (bStatus 1) or closes the current one (bStatus 0).
FrameList CHostToArmFrame10b001::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 23, data)) {
        return {};
    }
    // The project id takes bytes 4 to 19 and the status follows at byte 20. The group index is
    // only logged, since a project belongs to the whole device.
    const uint8_t status = data.bytes[20];
    spdlog::info("groupIdx={},bStatus={}", data.bytes[0], status);
    CMiravoHelper* helper = dispatcherHelper();
    CDeviceBase* device = helper != nullptr ? helper->getDeviceBase() : nullptr;
    if (device == nullptr) {
        return {};
    }
    SUUID id;
    static_assert(sizeof(SUUID) == 16, "a project id is 16 bytes");
    std::memcpy(static_cast<void*>(&id), data.bytes + 4, sizeof(id));
    const std::string idText = id.ToString();
    if (status == 1) {
        // Filled in by the switch and used further down to choose the notice: true if another
        // project was open before, false if this one was opened from nothing.
        bool wasOpen = false;
        if (!helper->SwitchToProject(idText, wasOpen)) {
            spdlog::warn("CHostToArmFrame10b001 open project {}: the current project was not saved and stays open",
                         idText);
            return {};
        }
        if (wasOpen) {
            spdlog::debug("CHostToArmFrame10b001/localProcess change Project {}", idText);
        } else {
            spdlog::debug("CHostToArmFrame10b001/localProcess OpenProject {}", idText);
        }
        std::vector<char> project;
        helper->GetCurProjectData(project, SProjectContainInfo(), false);
        // By now the project is the current one; a failure here concerns the data for the notice,
        // so the desktop side is not told of the switch.
        if (project.empty() || project.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
            spdlog::warn("CHostToArmFrame10b001 open project failed: {}", idText);
            return {};
        }
        const int size = static_cast<int>(project.size());
        helper->pushToHost(wasOpen ? miravoToHost::getCurPrjChange(idText, project.data(), size)
                                   : miravoToHost::getProjectOpen(idText, project.data(), size));
    } else if (status == 0) {
        // Taken before closing, because the notice needs the id of the project that was open and
        // the device would no longer name it as current afterwards. The id in the payload plays no
        // part in closing. A status other than 0 or 1 does nothing.
        const SUUID closed = device->GetCurrentProjectID();
        if (!helper->CloseCurProject()) {
            spdlog::warn("CHostToArmFrame10b001 close project {}: it could not be saved and stays open",
                         closed.ToString());
            return {};
        }
        spdlog::debug("CHostToArmFrame10b001/localProcess CloseCurProject");
        helper->pushToHost(miravoToHost::getProjectClose(device->GetProjectBasicInfo(closed)));
    }
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe10xx;
// A const at namespace scope is local to its source file by default; the extern declaration before
// it is what lets another file refer to it.
const int g_frameLink_htaframe10xx = 1;
