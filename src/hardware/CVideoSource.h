#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "hardware/HardwareRecords.h"

#pragma pack(push, 1)
// Live signal record of one input port, as the FPGA reports it.
struct tagSVibEachSignalInfo {
    uint8_t signal = 0;         // bit 0: signal present (locked)
    uint8_t interfaceCode = 0;  // SDI speed or interface mode, 255 when not determined
    uint32_t reserved0 = 0;
    uint8_t reserved1 = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t reserved2 = 0;
    float frameRate = 0.0F;  // Hz
    uint8_t format = 0;      // signal format bits
    uint32_t reserved3 = 0;

    bool operator==(const tagSVibEachSignalInfo& other) const = default;
};

// HDR record of one input port.
struct tagSVibVideoHDRInfo {
    uint8_t hdrFlag = 0;
    uint32_t reserved0 = 0;
    uint8_t eotf = 0;
    uint8_t reserved1 = 0;
    uint8_t primaries[16] = {};
    uint16_t maxMasteringLuminance = 0;
    uint16_t minMasteringLuminance = 0;
    uint16_t maxCLL = 0;
    uint16_t maxFALL = 0;
    uint16_t reserved2 = 0;
    uint8_t colorSpace = 0;  // 2 BT.601, 3 BT.709, 4 BT.2020, 5 opRGB, 6 SMPTE 170M, 7 DCI-P3
    uint8_t hdrFlag2 = 0;

    bool operator==(const tagSVibVideoHDRInfo& other) const = default;
};

struct tagSVibVideoName {
    uint8_t name[64] = {};
};

struct tagSVibVideoBright {
    uint16_t bright = 10000;
};

struct tagSVibVideoColorAdjust {
    int32_t hue = 0;
    uint16_t saturation = 10000;
    int16_t brightCompensation = 0;
    uint16_t contrast = 10000;
    uint16_t blackLevel = 10000;
};

struct tagSVibVideoColorTemp {
    uint8_t enable = 0;
    uint16_t temperature = 6500;
    uint16_t r = 10000;
    uint16_t g = 10000;
    uint16_t b = 10000;
};

struct tagSVibVideoBalance {
    uint8_t balance = 8;
    uint8_t deEmphasis = 3;
    uint8_t outputSwing = 3;
};

// One clip (a rectangle cut from the input picture).
struct tagSVibVideoMultiClip {
    uint8_t clipId = 0;
    uint8_t name[32] = {};
    uint8_t enable = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// One hue sector of the 14-direction colour adjustment.
struct tagSVibVideo14DirectionColorAdjustVariableHsv {
    int16_t hue = 0;         // tenths of a degree
    int16_t saturation = 0;  // thousandths
    int16_t value = 0;       // thousandths
};

// The two RGB adjustments (red, green, blue in thousandths each), then the
// twelve hue sectors, as stored.
struct tagSVibVideo14DirectionColorAdjustVariable {
    uint8_t bytes[84] = {};
};

struct tagSVibVideo14DirectionColorAdjust {
    uint8_t enable = 0;
    uint8_t sLimit = 10;
    uint16_t gamma = 250;
    tagSVibVideo14DirectionColorAdjustVariable variable;
};

struct tagSVibVideoCCPointAdjustPoint {
    uint8_t bytes[82] = {};
};

constexpr size_t kColorCurveChannels = 4;
constexpr size_t kColorCurvePieces = 16;
constexpr size_t kColorCurvePieceSize = 1024;

struct tagSVibVideoColorCurve {
    uint8_t enable = 0;
    uint8_t bitWidth = 8;
    tagSVibVideoCCPointAdjustPoint points[4];
    uint8_t tables[kColorCurveChannels][kColorCurvePieces][kColorCurvePieceSize] = {};
};

constexpr size_t kLutBlocks = 33;
constexpr size_t kLutBlockSize = 918;

struct tagSVibVideo3DLutParam {
    uint8_t enable = 0;
    uint8_t bitWidth = 0;
    uint16_t strength = 1000;
    uint8_t fileName[256] = {};
    uint8_t coordinates[kLutBlocks][kLutBlockSize] = {};
};
#pragma pack(pop)
static_assert(sizeof(tagSVibEachSignalInfo) == 24, "tagSVibEachSignalInfo is 24 bytes");
static_assert(offsetof(tagSVibEachSignalInfo, width) == 7, "active width at byte 7");
static_assert(offsetof(tagSVibEachSignalInfo, frameRate) == 15, "frame rate at byte 15");
static_assert(sizeof(tagSVibVideoHDRInfo) == 35, "tagSVibVideoHDRInfo is 35 bytes");
static_assert(offsetof(tagSVibVideoHDRInfo, colorSpace) == 33, "colour-space code at 33");
static_assert(sizeof(tagSVibVideoColorAdjust) == 12, "colour adjustment is 12 bytes");
static_assert(sizeof(tagSVibVideoColorTemp) == 9, "colour temperature is 9 bytes");
static_assert(sizeof(tagSVibVideoMultiClip) == 42, "tagSVibVideoMultiClip is 42 bytes");
static_assert(sizeof(tagSVibVideo14DirectionColorAdjust) == 88, "14-direction block is 88 bytes");

// Last clip id and a copy of a clip list.
struct tagSVibVideoMultiClips {
    uint8_t lastClipId = 0;
    std::vector<tagSVibVideoMultiClip> clips;
};

// Settings and live state of one input port. One mutex guards the whole
// object: the board-information thread writes the live records while host
// commands and requests use the settings from their own threads.
class CVideoSource {
public:
    // The settings' defaults depend on the port type.
    explicit CVideoSource(uint8_t portType);
    virtual ~CVideoSource() = default;

    virtual nlohmann::json toJson() const { return {{"video source", "information"}}; }

    // Back to the defaults of the port type; live records, colour spaces and
    // the HDR mode are kept.
    void Init(uint8_t portType);

    // Setters answer 1 when the stored value differed and was replaced, else 0.
    int setVideoName(const tagSVibVideoName& name);
    tagSVibVideoName GetVideoName() const;
    int setVideoEDID(const tagSVibVideoEDID& edid);
    tagSVibVideoEDID getVideoEDID() const;

    void setVideoBright(const tagSVibVideoBright& bright);
    void setVideoColorAdjust(const tagSVibVideoColorAdjust& adjust);
    void setVideoColorTemp(const tagSVibVideoColorTemp& temp);
    tagSVibVideoBright getVideoBright() const;
    tagSVibVideoColorAdjust getVideoColorAdjust() const;
    tagSVibVideoColorTemp getVideoColorTemp() const;
    int SetVideoBright(uint16_t value);
    int SetVideoColorTemp(uint16_t value);
    int SetVideoR(uint16_t value);
    int SetVideoG(uint16_t value);
    int SetVideoB(uint16_t value);
    int SetVideoSaturation(uint16_t value);
    int SetVideoConstrast(uint16_t value);
    int SetVideoBlackLevel(uint16_t value);
    int SetVideoHue(int32_t value);
    int SetVideoBrightCompensation(int16_t value);
    int EnableVibVideoColorTemp(uint8_t value);
    int SetVideoColorSpace(uint8_t value);
    int SetVideoColorSpaceRcvInfoFrame(uint8_t value);
    int SetVideoHDRMode(uint8_t value);
    int setVideoLowDelay(uint8_t value);
    int setVideoGrayRangeExtend(uint8_t value);
    int setColorFormat(uint8_t value);
    uint8_t GetVideoColorSpace() const;
    uint8_t GetVideoColorSpaceRcvInfoFrame() const;
    uint8_t GetVideoHDRMode() const;
    uint8_t getVideoLowDelay() const;
    uint8_t getVideoGrayRangeExtend() const;
    // The colour format.
    uint8_t getVideoColorSpace() const;
    int SetVideoCustomColorSpace(const tagSOGCustomOutputColorSpace& space);
    tagSOGCustomOutputColorSpace GetVideoCustomColorSpace() const;
    int SetVideoBalance(const tagSVibVideoBalance& balance);
    // The three balance bytes in the low 24 bits, first byte lowest.
    uint32_t getVideoBlance() const;

    int EnableVibVideo14DirectionColorAdjust(uint8_t enable);
    int SetVibVideo14DirectionColorAdjustSLimit(uint8_t limit);
    int SetVibVideo14DirectionColorAdjustGamma(uint16_t gamma);
    int SetVibVideo14DirectionColorAdjustVariable(const tagSVibVideo14DirectionColorAdjustVariable& variable);
    tagSVibVideo14DirectionColorAdjust GetVibVideo14DirectionColorAdjust() const;

    int EnableVibVideoColorCurve(uint8_t enable);
    int SetVibVideoColorCurveBitWidth(uint8_t width);
    // Stored in the slot numbered by the record's first byte; 0 for a first byte of 4 or more.
    int SetVibVideoColorCurveAdjustPoint(const tagSVibVideoCCPointAdjustPoint& point);
    // 0 for a channel above 3, a piece above 15 or no bytes.
    int SetVibVideoColorCurveTable(uint8_t channel, uint8_t piece, const uint8_t* bytes, uint16_t length);
    tagSVibVideoColorCurve GetVibVideoColorCurve() const;

    int EnableVibVideo3DLUT(uint8_t enable);
    int SetVibVideo3DLUTBitWidth(uint8_t width);
    int SetVibVideo3DLUTStrength(uint16_t strength);
    int SetVibVideo3DLUTFileName(const uint8_t* bytes, uint16_t length);
    int SetVibVideo3DLUTDestCoordinate(uint8_t block, const uint8_t* bytes, uint16_t length);
    tagSVibVideo3DLutParam GetVibVideo3DLutParam() const;

    int SetSignalInfo(const tagSVibEachSignalInfo& info);
    tagSVibEachSignalInfo GetSignalInfo() const;
    void SetHdrInfo(const tagSVibVideoHDRInfo& info);
    tagSVibVideoHDRInfo GetHdrInfo() const;
    void SetHdcpMessage(uint8_t state);
    uint8_t GetHdcpMessage() const;

    int EnableVibVideoClip(uint8_t enable);
    int setVideoClip(const tagSVibVideoMultiClip& clip);
    int AddVibVideoMultiClip(const tagSVibVideoMultiClip& clip);
    int EnableVibVideoMultiClip(uint8_t clipId, int32_t enable);
    int SetVibVideoMultiClipInfo(const tagSVibVideoMultiClip& clip);
    int SetVibVideoMultiClipAutoInfo(const tagSVibVideoMultiClip& clip);
    int DeleteVibVideoMultiClip(uint8_t clipId);
    int SetVibVideoMultiClipName(uint8_t clipId, const uint8_t* name, uint16_t length);
    int AddVideoMultiClipID(uint8_t& clipId);
    int FindMultiClipIdxByClipID(uint8_t clipId, uint8_t& position) const;
    int GetVideoMultiClipAutoScaleByClipId(uint8_t clipId, tagSVibVideoMultiClip& out) const;
    tagSVibVideoMultiClips GetVideoMultiClips() const;
    tagSVibVideoMultiClips GetVideoMultiClipsAutoScale() const;

private:
    void initLocked(uint8_t portType);
    int allocClipIdLocked(uint8_t& clipId);
    bool findClipLocked(uint8_t clipId, size_t& position) const;

    mutable std::mutex m_mutex;
    tagSVibVideoName m_name;
    tagSVibVideoEDID m_edid{};
    tagSVibVideoBright m_bright;
    tagSVibVideoColorAdjust m_colorAdjust;
    tagSVibVideoColorTemp m_colorTemp;
    uint8_t m_colorSpace = 0;
    uint8_t m_colorSpaceRcvInfoFrame = 0;
    tagSOGCustomOutputColorSpace m_customColorSpace;
    uint8_t m_hdrMode = 0;
    uint8_t m_lowDelay = 0;
    tagSVibVideoBalance m_balance;
    uint8_t m_grayRangeExtend = 0;
    uint8_t m_colorFormat = 0;
    uint8_t m_lastClipId = 0;
    std::vector<tagSVibVideoMultiClip> m_clips;
    uint8_t m_lastClipIdAutoScale = 0;
    std::vector<tagSVibVideoMultiClip> m_clipsAutoScale;
    tagSVibVideo14DirectionColorAdjust m_14Direction;
    tagSVibVideoColorCurve m_colorCurve;
    tagSVibVideo3DLutParam m_3dLut;
    tagSVibVideoHDRInfo m_hdrInfo;
    tagSVibEachSignalInfo m_signalInfo;
    uint8_t m_hdcp = 0;
};
