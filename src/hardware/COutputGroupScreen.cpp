// Test pattern, trimming, camera correction, subtitle, logo, split lines and
// 0-delay state of an output group.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "hardware/COutputGroup.h"

namespace {
// Compares and stores bytes [from, to) of a plain record.
template <typename T>
int storeRange(T& stored, const T& given, size_t from, size_t to)
{
    auto* target = reinterpret_cast<uint8_t*>(&stored) + from;
    const auto* source = reinterpret_cast<const uint8_t*>(&given) + from;
    if (std::memcmp(target, source, to - from) == 0) {
        return 0;
    }
    std::memcpy(target, source, to - from);
    return 1;
}

constexpr size_t kPositionBytes = sizeof(tagSSplitLineInfo::pos[0]);

int storeSplitLinePos(tagSSplitLineInfo& lines, uint8_t count, uint8_t splitType, const uint16_t* pos,
                      uint8_t limit)
{
    if (pos == nullptr || splitType > 1) {
        return 0;
    }
    const size_t length = std::min<size_t>(limit, kPositionBytes);
    auto* stored = reinterpret_cast<uint8_t*>(lines.pos[splitType]);
    if (lines.cnt[splitType] == count && std::memcmp(stored, pos, length) == 0) {
        return 0;
    }
    std::memset(stored, 0, kPositionBytes);
    lines.cnt[splitType] = count;
    std::memcpy(stored, pos, length);
    return 1;
}

// The send-progress bytes of the subtitle (target 1) or the logo (target 0).
template <typename Apply>
int onSendTarget(tagSOGInfo& info, uint8_t target, Apply apply)
{
    switch (target) {
    case ESendTarget_Subtitle:
        return apply(info.subtitle.sendPercent, info.subtitle.sendStatus, info.subtitle.divisionNumber);
    case ESendTarget_Logo:
        return apply(info.logo.sendPercent, info.logo.sendStatus, info.logo.divisionNumber);
    default:
        return 0;
    }
}
}  // namespace

// ---- Test pattern, trimming and camera correction ----

uint8_t COutputGroup::GetTestMode() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.realTime.mode;
}

int COutputGroup::SetTestModeSpeed(uint8_t speed)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.realTime.speed, speed); });
}

int COutputGroup::SetTestModeStretch(uint8_t stretch)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.realTime.stretch, stretch); });
}

int COutputGroup::SetTestModeSpacing(uint16_t spacing)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.realTime.spacing, spacing); });
}

int COutputGroup::EnableTrimming(const tagSTrimmingData& trimming)
{
    return changeInfo([&](tagSOGInfo& info) {
        tagSTrimmingData& stored = info.realTime.trimming;
        return storeRange(stored, trimming, offsetof(tagSTrimmingData, enable), offsetof(tagSTrimmingData, reserved)) |
               storeRange(stored, trimming, offsetof(tagSTrimmingData, width), offsetof(tagSTrimmingData, yValid));
    });
}

int COutputGroup::SetTrimmingCrosshair(const tagSTrimmingData& trimming)
{
    return changeInfo([&](tagSOGInfo& info) {
        return storeRange(info.realTime.trimming, trimming, offsetof(tagSTrimmingData, yValid),
                          sizeof(tagSTrimmingData));
    });
}

int COutputGroup::SetCameraCorrect(const tagSCameraCorrectData& correct)
{
    return changeInfo([&](tagSOGInfo& info) {
        tagSCameraCorrectData& stored = info.realTime.cameraCorrect;
        return storeRange(stored, correct, offsetof(tagSCameraCorrectData, enable),
                          offsetof(tagSCameraCorrectData, reserved)) |
               storeRange(stored, correct, offsetof(tagSCameraCorrectData, words), sizeof(tagSCameraCorrectData));
    });
}

// ---- Subtitle ----

tagSOGSubtitleInfo COutputGroup::GetOGSubtitleInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.subtitle;
}

int COutputGroup::SetOGSubtitle(const tagSOGSubtitleInfo& subtitle)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.subtitle, subtitle); });
}

int COutputGroup::SetOGSubtitleParam(const tagSOGSubtitleData& param)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.param, param); });
}

int COutputGroup::EnableOGSubtitle(int enable)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.enable, static_cast<uint32_t>(enable)); });
}

int COutputGroup::SetOGSubtitleValid(int valid)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.valid, static_cast<uint32_t>(valid)); });
}

int COutputGroup::SetOGSubtitlePictureSize(const tagSOGSubtitlePictureSize& size)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.pictureSize, size); });
}

int COutputGroup::SetOGSubtitlePictureCorpArea(const tagSOGSubtitlePictureCorpArea& area)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.pictureCorpArea, area); });
}

int COutputGroup::SetOGSubtitleDisplayPos(const tagSOGSubtitleDisplayPos& pos)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.displayPos, pos); });
}

int COutputGroup::SetOGSubtitleDisplaySize(const tagSOGSubtitleDisplaySize& size)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.displaySize, size); });
}

int COutputGroup::SetOGSubtitleDisplayAreaOffset(const tagSOGSubtitleDisplayAreaOffset& offset)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.displayAreaOffset, offset); });
}

int COutputGroup::SetOGSubtitleDisplayAreaCustomFlg(const tagSOGSubtitleDisplayAreaCustomFlg& flag)
{
    return changeInfo([&](tagSOGInfo& info) {
        return STORE_FIELD(info.subtitle.displayAreaCustomFlg, flag.flag) |
               STORE_FIELD(info.subtitle.alignment, flag.alignment);
    });
}

int COutputGroup::SetOGSubtitleAlignment(uint8_t alignment)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.alignment, alignment); });
}

int COutputGroup::SetOGSubtitleScroll(const tagSOGSubtitleScroll& scroll)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.subtitle.scroll, scroll); });
}

// ---- Logo ----

tagSOGLogoInfo COutputGroup::GetOGLogoInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.logo;
}

int COutputGroup::SetOGLogo(const tagSOGLogoInfo& logo)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.logo, logo); });
}

int COutputGroup::EnableOGLogo(int enable)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.logo.enable, static_cast<uint8_t>(enable)); });
}

int COutputGroup::SetOGLogoValid(int valid)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.logo.valid, static_cast<uint8_t>(valid)); });
}

int COutputGroup::SetOGLogoPos(uint8_t /*logo*/, const tagSPos& pos)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.logo.pos, pos); });
}

int COutputGroup::SetOGLogoDisplaySize(uint8_t /*logo*/, const tagSDisplaySize& size)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.logo.displaySize, size); });
}

int COutputGroup::SetOGLogoMode(uint8_t /*logo*/, uint8_t mode)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.logo.mode, mode); });
}

// ---- Progress of sending subtitle and logo pictures ----

int COutputGroup::OGSubtileAndLogoSendToFpgaStatus(const tagSSendStatus& status)
{
    return changeInfo([&](tagSOGInfo& info) {
        return onSendTarget(info, status.target, [&](uint8_t&, tagSOGSendStatus& sent, uint8_t&) {
            return storeBytes(sent.first, status.first) | storeBytes(sent.second, status.second);
        });
    });
}

int COutputGroup::OGSubtileAndLogoSendPercent(uint8_t /*unused*/, const tagSSendPercent& percent)
{
    return changeInfo([&](tagSOGInfo& info) {
        return onSendTarget(info, percent.target,
                            [&](uint8_t& stored, tagSOGSendStatus&, uint8_t&) { return storeBytes(stored, percent.percent); });
    });
}

int COutputGroup::OGSubtileAndLogoDivisionNumber(uint8_t /*unused*/, const tagSDivisionNumber& number)
{
    return changeInfo([&](tagSOGInfo& info) {
        return onSendTarget(info, number.target,
                            [&](uint8_t&, tagSOGSendStatus&, uint8_t& stored) { return storeBytes(stored, number.number); });
    });
}

// ---- Split lines ----

int COutputGroup::EnableSplitLine(int enable)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.canvasSplitLine.enable, static_cast<uint8_t>(enable)); });
}

int COutputGroup::EnableOutputPortSplitLine(int enable)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return STORE_FIELD(info.outputPortSplitLine.enable, static_cast<uint8_t>(enable)); });
}

int COutputGroup::SetSplitLinePos(uint8_t count, uint8_t splitType, const uint16_t* pos, uint8_t limit)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return storeSplitLinePos(info.canvasSplitLine, count, splitType, pos, limit); });
}

int COutputGroup::SetOutputPortSplitLinePos(uint8_t count, uint8_t splitType, const uint16_t* pos, uint8_t limit)
{
    return changeInfo(
        [&](tagSOGInfo& info) { return storeSplitLinePos(info.outputPortSplitLine, count, splitType, pos, limit); });
}

void COutputGroup::SetSplitLineInfo(const tagSSplitLineInfo& lines)
{
    changeInfo([&](tagSOGInfo& info) {
        info.canvasSplitLine = lines;
        return 0;
    });
}

tagSSplitLineInfo COutputGroup::GetSplitLineInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.canvasSplitLine;
}

tagSSplitLineInfo COutputGroup::GetOutputPortSplitLineInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.outputPortSplitLine;
}

// ---- 0-delay ----

int COutputGroup::SetOG0DelayStaute(uint8_t status)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.zeroDelay.status, status); });
}

void COutputGroup::SetOG0DelayEthCntEachLayer0Delay(uint8_t count)
{
    changeInfo([&](tagSOGInfo& info) {
        info.zeroDelay.ethCntEachLayer = count;
        return 0;
    });
}

uint16_t COutputGroup::GetOG0Delay() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return static_cast<uint16_t>(m_info.zeroDelay.status | (m_info.zeroDelay.ethCntEachLayer << 8));
}
