#pragma once
// Plain records that the hardware model keeps per port and per output group.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Stores a plain record when its bytes differ; 1 when stored, else 0.
template <typename T>
int storeBytes(T& field, const T& value)
{
    if (std::memcmp(&field, &value, sizeof(T)) == 0) {
        return 0;
    }
    std::memcpy(&field, &value, sizeof(T));
    return 1;
}

// Stores a field of a packed record when its bytes differ; 1 when stored,
// else 0. The field is reached through its address, so no reference binds to
// a member that may sit on an odd address.
template <typename T>
int storeBytesAt(void* field, const T& value)
{
    if (std::memcmp(field, &value, sizeof(T)) == 0) {
        return 0;
    }
    std::memcpy(field, &value, sizeof(T));
    return 1;
}
#define STORE_FIELD(field, ...) \
    storeBytesAt<std::remove_cvref_t<decltype(field)>>(static_cast<void*>(&(field)), (__VA_ARGS__))

// Length of a zero-padded text field: up to its first zero byte, at most N.
template <size_t N>
size_t textLength(const uint8_t (&text)[N])
{
    const void* end = std::memchr(text, 0, N);
    return end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - text) : N;
}

// Compares all N given bytes with the stored ones; on a difference clears the
// field and stores the given text up to its first zero byte. 1 when stored.
template <size_t N>
int storeText(uint8_t (&stored)[N], const uint8_t (&given)[N])
{
    if (std::memcmp(stored, given, N) == 0) {
        return 0;
    }
    const size_t length = textLength(given);
    std::memset(stored, 0, N);
    std::memcpy(stored, given, length);
    return 1;
}

#include "calc/EdidRecords.h"

#include <vector>

#pragma pack(push, 1)
// Colour temperature of an output group: flags (bit 0 enable, bit 1 better gray),
// temperature in kelvin and the red, green, blue gains (10000 = 1.0).
struct tagSOGColorTemperature {
    uint8_t flags = 0x02;
    uint16_t temperature = 6504;
    uint16_t r = 10000;
    uint16_t g = 10000;
    uint16_t b = 10000;
};
static_assert(sizeof(tagSOGColorTemperature) == 9, "tagSOGColorTemperature is 9 bytes");

struct tagSOGColorAdjust {
    int16_t hue = 0;
    uint16_t saturation = 10000;
    int16_t brightCompensation = 0;
    uint16_t contrast = 10000;
    uint16_t blackLevel = 0;
};
static_assert(sizeof(tagSOGColorAdjust) == 10, "tagSOGColorAdjust is 10 bytes");

struct tagSOGHdr {
    uint8_t mode = 0;
    uint8_t dynamicCali = 0;
};

// Trimming aid of seam correction: a frame and a crosshair.
struct tagSTrimmingData {
    uint8_t enable = 0;
    uint8_t reserved[2] = {};
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t frontColor[3] = {};
    uint8_t backColor[3] = {};
    uint8_t yValid = 0;
    uint16_t y = 0;
    uint8_t xValid = 0;
    uint16_t x = 0;
    uint16_t xStart = 0;
    uint16_t xEnd = 0;
    uint16_t yStart = 0;
    uint16_t yEnd = 0;
};
static_assert(sizeof(tagSTrimmingData) == 27, "tagSTrimmingData is 27 bytes");

struct tagSCameraCorrectData {
    uint8_t enable = 0;
    uint8_t reserved[2] = {};
    uint16_t words[6] = {};
    uint8_t bytes[15] = {};
};
static_assert(sizeof(tagSCameraCorrectData) == 30, "tagSCameraCorrectData is 30 bytes");

// Screen state, freeze, test pattern, trimming and camera correction of a group.
struct tagSOGRealTimeParam {
    uint8_t screenEnable = 0;
    uint8_t freeze = 0;
    uint8_t measuringColorSpace = 0;
    uint8_t mode = 0;
    uint16_t r = 0;
    uint16_t g = 0;
    uint16_t b = 0;
    uint8_t testByte10 = 0;
    uint8_t stretch = 1;
    uint16_t spacing = 8;
    uint8_t speed = 50;
    uint8_t testByte15 = 3;
    tagSTrimmingData trimming;
    tagSCameraCorrectData cameraCorrect;
};
static_assert(sizeof(tagSOGRealTimeParam) == 73, "tagSOGRealTimeParam is 73 bytes");

struct tagSPresetSceneCntValid {
    uint16_t id = 0;
    uint8_t valid = 0;  // 1 valid, 0 invalid
};
#pragma pack(pop)

// Preset-scene ids of an output group in the order shown to users.
struct tagSPresetSceneCnt {
    uint16_t lastId = 0;
    std::vector<tagSPresetSceneCntValid> list;
};

#pragma pack(push, 1)
// A colour space given by the CIE x, y of red, green, blue and white.
struct tagSOGCustomOutputColorSpace {
    float redX = 0.0F;
    float redY = 0.0F;
    float greenX = 0.0F;
    float greenY = 0.0F;
    float blueX = 0.0F;
    float blueY = 0.0F;
    float whiteX = 0.0F;
    float whiteY = 0.0F;
};

// Luminance (cd/m2) and CIE x, y of red, green, blue and white.
struct tagSOGScreenCustomLxy {
    float redL = 244.0F;
    float redX = 0.687F;
    float redY = 0.313F;
    float greenL = 584.0F;
    float greenX = 0.188F;
    float greenY = 0.711F;
    float blueL = 55.0F;
    float blueX = 0.137F;
    float blueY = 0.051F;
    float whiteL = 883.0F;
    float whiteX = 0.3126F;
    float whiteY = 0.3295F;
};
using tagSOGBeforeCaliScreenCustomLxy = tagSOGScreenCustomLxy;
using tagSOGAfterCaliScreenCustomLxy = tagSOGScreenCustomLxy;

// Precise colour management of an output group; codes are stored as given.
struct tagSOGPreciseColorManagement {
    uint8_t enable = 0;
    uint8_t outputColorSpace = 0;
    uint8_t outputColorSpaceRcvInfoFrame = 0;
    tagSOGCustomOutputColorSpace customOutputColorSpace{0.64F, 0.33F, 0.30F, 0.60F, 0.15F, 0.06F, 0.3127F, 0.3290F};
    uint8_t beforeCaliScreenLxyMode = 0;
    tagSOGBeforeCaliScreenCustomLxy beforeCaliScreenCustomLxy;
    uint8_t afterCaliScreenLxyMode = 0;
    uint8_t afterCaliScreenColorSpace = 0;
    uint16_t afterCaliScreenColorSpaceBright = 1000;
    tagSOGAfterCaliScreenCustomLxy afterCaliScreenCustomLxy;
    uint8_t targetColorSpace = 0;
    tagSOGCustomOutputColorSpace customTargetColorSpace;
};
#pragma pack(pop)
static_assert(sizeof(tagSOGCustomOutputColorSpace) == 32, "tagSOGCustomOutputColorSpace is 32 bytes");
static_assert(sizeof(tagSOGScreenCustomLxy) == 48, "custom Lxy is 48 bytes");
static_assert(sizeof(tagSOGPreciseColorManagement) == 169, "tagSOGPreciseColorManagement is 169 bytes");
static_assert(offsetof(tagSOGPreciseColorManagement, afterCaliScreenColorSpaceBright) == 86, "bright at 86");
static_assert(offsetof(tagSOGPreciseColorManagement, targetColorSpace) == 136, "target at 136");

// ---- Records of an output group ----

#pragma pack(push, 1)
// Number of output ports of the group and their grid.
struct tagSOGOutputPortJoint {
    uint8_t outputPortCnt = 4;
    uint8_t flag = 1;
    uint8_t lineCnt = 2;
    uint8_t columnCnt = 2;
};

// 64 bytes of text, zero-padded; 64 bytes of text carry no terminating zero.
struct tagSOGName {
    uint8_t name[64] = {};
};
using tagSOGOutputPortName = tagSOGName;

struct tagSOGCanvasSize {
    uint32_t canvasWidth = 3840;
    uint32_t canvasHeight = 2160;
};

union tagUOGCanvasCalculation {
    uint8_t value = 0;
    struct {
        uint8_t autoCalculation : 1;
        uint8_t unused : 7;
    } bits;
};

struct tagSOGBoxDistribution {
    uint16_t rowCnt = 1;
    uint16_t columnCnt = 1;
    uint32_t width = 64;
    uint32_t height = 64;
};

// What GetOGCanvas returns.
struct tagSOGCanvas {
    tagSOGCanvasSize size;
    tagUOGCanvasCalculation calculation;
    tagSOGBoxDistribution box;
};

// The physical port an output-port record sends through.
struct tagSVideoPortIdx {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t boardIdx = 0;
    uint8_t videoType = 0;
    uint8_t videoIdx = 0;
};

// The rectangle of the canvas that a port sends.
struct tagSOGOutputPortPos {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct tagSOGOutputPortBackUp {
    uint8_t flag = 0;
    uint8_t fromVideoIdx = 0;
};

// One output port of a group.
struct tagSOGOutputPortInfo {
    tagSOGOutputPortName name;
    tagSVideoPortIdx port;
    tagSOGOutputPortPos pos;
    tagSOGOutputPortBackUp backup;
};

// Subtitle parameters: typeface, size, colours and the rest, as the host sends them.
struct tagSOGSubtitleData {
    uint8_t bytes[1119] = {};
};

struct tagSOGSubtitlePictureCorpArea {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

struct tagSOGSubtitleDisplayPos {
    uint16_t x = 0;
    uint16_t y = 0;
};

struct tagSOGSubtitleDisplaySize {
    uint16_t width = 0;
    uint16_t height = 0;
};

struct tagSOGSubtitleScroll {
    uint32_t speed = 0;
    uint16_t direction = 0;
};

// Progress of sending a subtitle or logo picture to the FPGA.
struct tagSOGSendStatus {
    uint8_t first = 0;
    uint8_t unused = 0;
    uint8_t second = 0;
};

struct tagSOGSubtitleInfo {
    uint32_t enable = 0;
    uint32_t valid = 0;
    tagSOGSubtitleData param;
    uint32_t pictureSize = 0;
    tagSOGSubtitlePictureCorpArea pictureCorpArea;
    tagSOGSubtitleDisplayPos displayPos;
    tagSOGSubtitleDisplaySize displaySize;
    uint32_t displayAreaOffset = 0;
    uint8_t displayAreaCustomFlg = 0;
    uint8_t alignment = 0;
    tagSOGSubtitleScroll scroll;
    uint8_t sendPercent = 0;
    tagSOGSendStatus sendStatus;
    uint8_t divisionNumber = 0;
};

struct tagSPos {
    uint16_t x = 0;
    uint16_t y = 0;
};

struct tagSDisplaySize {
    uint16_t width = 0;
    uint16_t height = 0;
};

struct tagSOGLogoInfo {
    uint8_t head = 0;
    uint8_t enable = 0;
    uint8_t valid = 0;
    uint8_t mode = 0;
    tagSPos pos;
    tagSDisplaySize displaySize;
    uint8_t sendPercent = 0;
    tagSOGSendStatus sendStatus;
    uint8_t divisionNumber = 0;
};

struct tagSOG0Delay {
    uint8_t status = 0;
    uint8_t ethCntEachLayer = 0;
};

// Split lines of the canvas or of the output ports.
struct tagSSplitLineInfo {
    uint8_t enable = 0;
    uint8_t cnt[2] = {};
    uint8_t reserved[4] = {};
    uint16_t pos[2][32] = {};
};

// 3D output order: the order flag and the delay in ticks of 8 ns.
struct tagSOG3DOutputOrder {
    uint8_t left = 1;
    uint32_t delayTime = 971000;
};

struct tagSOG3DMode {
    uint8_t mode = 0;
    uint16_t rowStart = 0;
    uint16_t lineStart = 0;
};

struct tagSOG3DEachRightEyeInput {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t boardIdx = 0;
    uint8_t videoType = 0;
    uint8_t videoIdx = 0;
    uint8_t clipId = 0;
    uint8_t carried[3] = {};
};

struct tagSOGDouble3DOutputOrder {
    uint8_t order[4] = {1, 3, 0, 2};
    uint32_t delayTime = 485500;
};

// The inputs of one double-3D layer, kept as a whole.
struct tagSOGEachDouble3DInputInfo {
    uint8_t bytes[40] = {};
};

// Cyclic loading of preset scenes.
struct tagSOGLoadPresetSceneCyclically {
    uint8_t mode = 0;
    uint8_t enable = 0;
    uint32_t interval = 10;
    uint16_t currentIdx = 0;
    uint16_t cnt = 0;
    uint16_t ids[128] = {};
};

// One layer: its source, its window on the canvas and its restore window.
struct tagSOGLayerVideo {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t boardIdx = 0;
    uint8_t videoType = 0;
    uint8_t videoIdx = 0;
    uint8_t clipId = 0;
};

struct tagSOGLayerInfo {
    uint8_t flag = 0;
    uint8_t status = 0;
    uint8_t carried8 = 0;
    uint16_t carried16 = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct tagSOGLayerInfoRestore {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct tagSOGLayerInfoData {
    tagSOGLayerVideo video;
    tagSOGLayerInfo info;
    tagSOGLayerInfoRestore restore;
};

struct tagSOG3DBackground {
    uint16_t width = 0;
    uint16_t height = 0;
};

// Right-eye offset of one layer, as the 3D calculation computes it.
struct tagSOG3DRightEyeOffset {
    uint8_t bytes[12] = {};
};
#pragma pack(pop)

static_assert(sizeof(tagSOGOutputPortJoint) == 4, "joint is 4 bytes");
static_assert(sizeof(tagSOGName) == 64, "name is 64 bytes");
static_assert(sizeof(tagUOGCanvasCalculation) == 1, "canvas calculation is 1 byte");
static_assert(sizeof(tagSOGBoxDistribution) == 12, "box distribution is 12 bytes");
static_assert(sizeof(tagSOGCanvas) == 21, "tagSOGCanvas is 21 bytes");
static_assert(sizeof(tagSOGOutputPortInfo) == 88, "tagSOGOutputPortInfo is 88 bytes");
static_assert(offsetof(tagSOGOutputPortInfo, pos) == 70, "port area at 70");
static_assert(offsetof(tagSOGOutputPortInfo, backup) == 86, "port backup at 86");
static_assert(sizeof(tagSOGSubtitleInfo) == 1164, "tagSOGSubtitleInfo is 1164 bytes");
static_assert(offsetof(tagSOGSubtitleInfo, pictureSize) == 1127, "picture size at 1127");
static_assert(offsetof(tagSOGSubtitleInfo, sendPercent) == 1159, "send percent at 1159");
static_assert(sizeof(tagSOGLogoInfo) == 17, "tagSOGLogoInfo is 17 bytes");
static_assert(sizeof(tagSSplitLineInfo) == 135, "tagSSplitLineInfo is 135 bytes");
static_assert(sizeof(tagSOG3DOutputOrder) == 5, "3D output order is 5 bytes");
static_assert(sizeof(tagSOG3DMode) == 5, "3D mode is 5 bytes");
static_assert(sizeof(tagSOG3DEachRightEyeInput) == 10, "right-eye input is 10 bytes");
static_assert(sizeof(tagSOGDouble3DOutputOrder) == 8, "double-3D order is 8 bytes");
static_assert(sizeof(tagSOGLoadPresetSceneCyclically) == 266, "cyclic loading is 266 bytes");
static_assert(sizeof(tagSOGLayerInfo) == 21, "tagSOGLayerInfo is 21 bytes");
static_assert(sizeof(tagSOGLayerInfoData) == 44, "tagSOGLayerInfoData is 44 bytes");
static_assert(offsetof(tagSOGLayerInfoData, restore) == 28, "restore window at 28");

// Direction of a layer move.
enum tagEMoveOGLayer : uint8_t {
    EMoveOGLayer_ToEnd = 1,
    EMoveOGLayer_ToFront = 2,
    EMoveOGLayer_Later = 3,
    EMoveOGLayer_Earlier = 4,
};

struct tagSOGSingle3DInfo {
    tagSOG3DOutputOrder order;
    std::vector<tagSOG3DMode> modes{tagSOG3DMode{}};
    std::vector<tagSOG3DEachRightEyeInput> rightEyeInputs;
};

// The 3D request of a group.
struct tagSOG3DInfo {
    uint8_t enable = 0;
    tagSOGSingle3DInfo single;
    tagSOGDouble3DOutputOrder doubleOrder;
    std::vector<tagSOGEachDouble3DInputInfo> doubleInputs;
};

// Settings record of an output group. The plain sub-records are packed; the
// preset-scene id list and the 3D request hold vectors.
struct tagSOGInfo {
    tagSOGOutputPortJoint joint;
    tagSOGName name;
    tagSOGCanvasSize canvasSize;
    tagUOGCanvasCalculation canvasCalculation;
    tagSOGBoxDistribution boxDistribution;
    tagSOGEDID edid;
    tagSOGSubtitleInfo subtitle;
    tagSOGLogoInfo logo;
    uint16_t bright = 10000;
    uint16_t maxBright = 0;
    uint16_t brightNits = 4000;
    tagSOGColorTemperature colorTemperature;
    uint16_t brightGain = 10000;
    tagSOGColorAdjust colorAdjust;
    tagSOGPreciseColorManagement preciseColorManagement;
    tagSOGHdr hdr;
    tagSOG0Delay zeroDelay;
    tagSPresetSceneCnt presetScenes;
    tagSSplitLineInfo canvasSplitLine;
    tagSSplitLineInfo outputPortSplitLine;
    tagSOGRealTimeParam realTime;
    tagSOG3DInfo info3D;
    uint32_t dynamicColorTemperatureSwitch = 0;
};

// ---- Arguments of the output group's overlay, send-progress and 3D setters ----

using tagSOGSubtitlePictureSize = uint32_t;
using tagSOGSubtitleDisplayAreaOffset = uint32_t;

#pragma pack(push, 1)
// The subtitle's custom display-area flag together with its alignment byte.
struct tagSOGSubtitleDisplayAreaCustomFlg {
    uint8_t flag = 0;
    uint8_t alignment = 0;
};

// Targets of the send-progress setters.
enum tagESendTarget : uint8_t {
    ESendTarget_Logo = 0,
    ESendTarget_Subtitle = 1,
};

struct tagSSendStatus {
    uint8_t target = 0;
    uint8_t first = 0;
    uint8_t second = 0;
};

struct tagSSendPercent {
    uint8_t target = 0;
    uint8_t percent = 0;
};

struct tagSDivisionNumber {
    uint8_t target = 0;
    uint8_t number = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagSOGSubtitleDisplayAreaCustomFlg) == 2, "custom display-area flag is 2 bytes");
static_assert(offsetof(tagSOGSubtitleInfo, displayAreaCustomFlg) == 1151, "custom display-area flag at 1151");

struct tagSOG3DModeList {
    std::vector<tagSOG3DMode> modes;
};

struct tagSOG3DRightEyeInput {
    std::vector<tagSOG3DEachRightEyeInput> input;
};

struct tagSOGDouble3DInputInfo {
    std::vector<tagSOGEachDouble3DInputInfo> inputs;
};
