// Output-group and screen commands 0x10xx: the command classes of the output groups and screens.
// A setting command stores its value in the addressed output group and, on a
// change, sets or pushes the FPGA parameter groups that carry it; none answers.
#include <cstring>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/htaBaseFrame.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "hardware/CDeviceSimulator.h"

#define BEXON_FAMILY_COMMAND(cls) BEXON_HOST_EMPTY_COMMAND(cls, CHostToArmFrame10)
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

// Commands whose handlers are not built yet: accepted and ignored like the above.
BEXON_FAMILY_COMMAND(CHostToArmFrame100100)
BEXON_FAMILY_COMMAND(CHostToArmFrame100200)
BEXON_FAMILY_COMMAND(CHostToArmFrame100300)
BEXON_FAMILY_COMMAND(CHostToArmFrame100400)
BEXON_FAMILY_COMMAND(CHostToArmFrame100500)
BEXON_FAMILY_COMMAND(CHostToArmFrame100601)
BEXON_FAMILY_COMMAND(CHostToArmFrame100602)
BEXON_FAMILY_COMMAND(CHostToArmFrame100603)
BEXON_FAMILY_COMMAND(CHostToArmFrame100604)
BEXON_FAMILY_COMMAND(CHostToArmFrame100701)
BEXON_FAMILY_COMMAND(CHostToArmFrame100702)
BEXON_FAMILY_COMMAND(CHostToArmFrame100703)
BEXON_FAMILY_COMMAND(CHostToArmFrame100900)
BEXON_FAMILY_COMMAND(CHostToArmFrame100a00)
BEXON_FAMILY_COMMAND(CHostToArmFrame100d01)
BEXON_FAMILY_COMMAND(CHostToArmFrame100d02)
BEXON_FAMILY_COMMAND(CHostToArmFrame101000)
BEXON_FAMILY_COMMAND(CHostToArmFrame101100)
BEXON_FAMILY_COMMAND(CHostToArmFrame101200)
BEXON_FAMILY_COMMAND(CHostToArmFrame101300)
BEXON_FAMILY_COMMAND(CHostToArmFrame101400)
BEXON_FAMILY_COMMAND(CHostToArmFrame101500)
BEXON_FAMILY_COMMAND(CHostToArmFrame101600)
BEXON_FAMILY_COMMAND(CHostToArmFrame105000)
BEXON_FAMILY_COMMAND(CHostToArmFrame105100)
BEXON_FAMILY_COMMAND(CHostToArmFrame105200)
BEXON_FAMILY_COMMAND(CHostToArmFrame105300)
BEXON_FAMILY_COMMAND(CHostToArmFrame105400)
BEXON_FAMILY_COMMAND(CHostToArmFrame105500)
BEXON_FAMILY_COMMAND(CHostToArmFrame105600)
BEXON_FAMILY_COMMAND(CHostToArmFrame105700)
BEXON_FAMILY_COMMAND(CHostToArmFrame105800)
BEXON_FAMILY_COMMAND(CHostToArmFrame105900)
BEXON_FAMILY_COMMAND(CHostToArmFrame105a00)
BEXON_FAMILY_COMMAND(CHostToArmFrame105b00)
BEXON_FAMILY_COMMAND(CHostToArmFrame106b00)
BEXON_FAMILY_COMMAND(CHostToArmFrame106c00)
BEXON_FAMILY_COMMAND(CHostToArmFrame106e00)
BEXON_FAMILY_COMMAND(CHostToArmFrame10b001)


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

#undef BEXON_FAMILY_COMMAND
#undef BEXON_GROUP_COMMAND

namespace {

constexpr uint64_t bit(int n) { return 1ULL << n; }
constexpr uint8_t kBoard3In1 = 0x60;

// The size check with threshold n (the data must be longer), then the dump.
bool acceptOver(const CHostToArmBaseFrame& frame, size_t n, SCommandData& data)
{
    return acceptCommand(frame, n + 1, data);
}

// The output group named by payload byte 0; null when there is none.
std::shared_ptr<COutputGroup> groupOf(const SCommandData& data)
{
    return CDeviceSimulator::m_helper.outputGroup(data.bytes[0]);
}

template <typename Record>
Record recordAt(const SCommandData& data, size_t at)
{
    Record record;
    std::memcpy(static_cast<void*>(&record), data.bytes + at, sizeof(Record));
    return record;
}

float floatAt(const SCommandData& data, size_t at)
{
    float value = 0.0F;
    std::memcpy(&value, data.bytes + at, sizeof(value));
    return value;
}

// ORs the groups into the pending mask and pushes every pending group.
void pushGroups(uint64_t bits)
{
    CHostToArmBaseFrame::addSendParamFlag(bits);
    pushSendParamFlag();
}

// Bit 27 while the device's 3D frame remapping and the group's 3D are on.
uint64_t bits3D(const COutputGroup& group)
{
    return CDeviceSimulator::m_helper.applies3D(group) ? bit(27) : 0;
}

}  // namespace

// ---- Layers: their bits wait in the mask for the next push ----

// A layer's input source.
FrameList CHostToArmFrame102000::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 8, data)) {
        return {};
    }
    const auto video = recordAt<tagSOGLayerVideo>(data, 2);
    spdlog::info("groupIdx={},layerIdx={},slot={},boardType={},boardIdx={},videoType={},videoIdx={},clipId={}",
                 data.bytes[0], data.bytes[1], video.slot, video.boardType, video.boardIdx, video.videoType,
                 video.videoIdx, video.clipId);
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGLayerVideo(data.bytes[1], video) != 0) {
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
    const auto info = recordAt<tagSOGLayerInfo>(data, 2);
    spdlog::info("groupIdx={},layerIdx={},flag={},status={},x={},y={},width={},height={}", data.bytes[0],
                 data.bytes[1], info.flag, info.status, static_cast<uint32_t>(info.x), static_cast<uint32_t>(info.y),
                 static_cast<uint32_t>(info.width), static_cast<uint32_t>(info.height));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGLayerInfo(data.bytes[1], info) != 0) {
        const bool zeroDelay = (group->GetOG0Delay() & 0xFF) != 0;
        CHostToArmBaseFrame::addSendParamFlag(bit(17) | (zeroDelay ? bit(12) : 0) | bits3D(*group));
    }
    return {};
}

// A layer's restore window: stored only.
FrameList CHostToArmFrame102200::localProcess()
{
    SCommandData data;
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
    if (group != nullptr && group->DeleteOGLayer(data.bytes[1]) != 0) {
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
    const bool known = op >= EMoveOGLayer_ToEnd && op <= EMoveOGLayer_Earlier;
    if (group != nullptr && known && group->MoveOGLayer(data.bytes[1], static_cast<uint8_t>(op)) != 0) {
        CHostToArmBaseFrame::addSendParamFlag(bit(17) | bit(51) | bits3D(*group));
    }
    return {};
}


// ---- Output colour space, calibration gamut and HDR: bit 25 on a change ----

namespace {

constexpr uint64_t kGamutGroup = bit(25);

// A one-byte setting of the precise colour management or HDR.
FrameList colourByteCommand(const CHostToArmBaseFrame& frame, const char* line, int (COutputGroup::*set)(uint8_t))
{
    SCommandData data;
    if (!acceptOver(frame, 1, data)) {
        return {};
    }
    spdlog::info(fmt::runtime(line), data.bytes[0], data.bytes[1]);
    const auto group = groupOf(data);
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
    if (!acceptOver(frame, sizeof(tagSOGScreenCustomLxy), data)) {
        return {};
    }
    spdlog::info("groupIdx={},rl={},rx={},ry={},gl={},gx={},gy={},bl={},bx={},by={},wl={},wx={},wy={}", data.bytes[0],
                 floatAt(data, 1), floatAt(data, 5), floatAt(data, 9), floatAt(data, 13), floatAt(data, 17),
                 floatAt(data, 21), floatAt(data, 25), floatAt(data, 29), floatAt(data, 33), floatAt(data, 37),
                 floatAt(data, 41), floatAt(data, 45));
    const auto group = groupOf(data);
    if (group != nullptr && ((*group).*set)(recordAt<tagSOGScreenCustomLxy>(data, 1)) != 0) {
        pushGroups(kGamutGroup);
    }
    return {};
}

}  // namespace

FrameList CHostToArmFrame105c00::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},mode={}", &COutputGroup::SetOGOutputColorSpace);
}

// The custom output colour space: x, y of red, green, blue and white.
FrameList CHostToArmFrame105d00::localProcess()
{
    SCommandData data;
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

FrameList CHostToArmFrame105e00::localProcess()
{
    return colourByteCommand(*this, "groupIdx={},mode={}", &COutputGroup::SetOGBeforeCaliScreenLxyMode);
}

FrameList CHostToArmFrame105f00::localProcess()
{
    return lxyCommand(*this, &COutputGroup::SetOGBeforeCaliScreenCustomLxy);
}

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
    static_assert(sizeof(tagSOGEDID) == 266, "the EDID setting is 266 bytes");
    SCommandData data;
    if (!acceptOver(*this, 2 + sizeof(tagSOGEDID), data)) {
        return {};
    }
    spdlog::info("groupIdx={},flag={},freq={},width={},height={}", data.bytes[0], data.u16(9), data.u16(3),
                 data.u16(5), data.u16(7));
    const uint8_t index = data.bytes[0];
    const auto group = groupOf(data);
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
        pushGroups(bit(16));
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
    if (group != nullptr && group->Enable3D(data.bytes[1] != 0 ? 1 : 0) != 0) {
        pushGroups(bit(44) | bit(51));
    }
    return {};
}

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
    constexpr size_t kEntriesAt = 2;
    constexpr size_t kEntry = sizeof(tagSOG3DEachRightEyeInput);
    SCommandData data;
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
    tagSOG3DRightEyeInput inputs;
    bool board3In1 = false;
    for (size_t k = 0; k < count; ++k) {
        inputs.input.push_back(recordAt<tagSOG3DEachRightEyeInput>(data, kEntriesAt + kEntry * k));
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
    if (group != nullptr && group->SetOGOutputPortJoint(recordAt<tagSOGOutputPortJoint>(data, 1)) != 0) {
        pushGroups(bit(13));
    }
    return {};
}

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

FrameList CHostToArmFrame10a200::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1 + sizeof(tagSVideoPortIdx), data)) {
        return {};
    }
    const auto port = recordAt<tagSVideoPortIdx>(data, 2);
    spdlog::info("groupIdx={},outputPortIdx={}, slot={},boardType={},boardIdx={},videoType={},videoIdx={}",
                 data.bytes[0], data.bytes[1], port.slot, port.boardType, port.boardIdx, port.videoType,
                 port.videoIdx);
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
    spdlog::info("groupIdx={},outputPortIdx={}, x={},y={},width={},height={}", data.bytes[0], data.bytes[1],
                 static_cast<int32_t>(data.u32(2)), static_cast<int32_t>(data.u32(6)), data.u32(10), data.u32(14));
    const auto group = groupOf(data);
    if (group != nullptr && group->SetOGOutputPortPos(data.bytes[1], recordAt<tagSOGOutputPortPos>(data, 2)) != 0) {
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
        pushGroups(bit(12) | bit(45) | (enable == 0 ? bit(28) : 0));
    }
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe10xx;
const int g_frameLink_htaframe10xx = 1;
