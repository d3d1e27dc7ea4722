/*
 * Holds one input port's settings and live records in plain memory and reports whether a write
 * changed anything, so that a caller can skip work for a repeated value. Each public method takes
 * the mutex for its whole body and then compares, stores or copies out; the private helpers ending
 * in Locked expect it to be held already. Clips live in two parallel lists, the configured areas
 * and the auto-scale areas, where the same index means the same clip. Adding, deleting and
 * resetting therefore change both lists together, and an index found in the first is used directly
 * on the second.
 */
#include "hardware/CVideoSource.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

namespace {

// Copies n bytes over the start of a field when they differ; 1 when copied.
int storeSpan(uint8_t* field, const uint8_t* bytes, size_t n)
{
    // A length of 0 compares equal, so it stores nothing and answers 0. The caller must already
    // have limited n to the size of the field; bytes of the field after n keep their old content.
    if (std::memcmp(field, bytes, n) == 0) {
        return 0;
    }
    std::memcpy(field, bytes, n);
    return 1;
}

// Compares the rectangle alone. A clip that differs just in id, name or enable flag counts as
// unchanged to the setters that use this.
bool sameArea(const tagSVibVideoMultiClip& a, const tagSVibVideoMultiClip& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Moves the rectangle without touching the id, name or enable flag of the target, so a caller's
// partly filled clip cannot overwrite them.
void copyArea(tagSVibVideoMultiClip& to, const tagSVibVideoMultiClip& from)
{
    to.x = from.x;
    to.y = from.y;
    to.width = from.width;
    to.height = from.height;
}
}  // namespace

// Declares a local guard, so the lock lasts to the end of the enclosing scope. The mutex is not
// recursive: a method that has used this must not call another public method of the class, or it
// would lock the same mutex twice. Shared steps belong in a Locked helper instead.
#define BEXON_LOCKED std::lock_guard<std::mutex> lock(m_mutex)

CVideoSource::CVideoSource(uint8_t portType)
{
    // No lock is needed here, since no other thread can hold a reference to an object still under
    // construction.
    initLocked(portType);
}

void CVideoSource::Init(uint8_t portType)
{
    BEXON_LOCKED;
    initLocked(portType);
}

// Expects the mutex to be held, or the object to be under construction. Fields not assigned here
// survive a reset, and of the EDID record just the rate, the size and some mode bits are
// rewritten.
void CVideoSource::initLocked(uint8_t portType)
{
    m_name = tagSVibVideoName{};
    m_bright = tagSVibVideoBright{};
    m_colorAdjust = tagSVibVideoColorAdjust{};
    m_colorTemp = tagSVibVideoColorTemp{};
    m_lowDelay = 0;
    m_balance = tagSVibVideoBalance{};
    m_colorFormat = 0;
    m_14Direction = tagSVibVideo14DirectionColorAdjust{};
    m_colorCurve = tagSVibVideoColorCurve{};
    for (uint8_t k = 0; k < 4; ++k) {
        uint8_t* p = m_colorCurve.points[k].bytes;
        p[0] = static_cast<uint8_t>(k + 1);
        p[1] = 2;
        p[6] = 1;
        p[8] = 1;
    }
    m_3dLut = tagSVibVideo3DLutParam{};
    m_grayRangeExtend = (portType == 18 || portType == 34) ? 1 : 0;
    m_lastClipId = 0;
    m_lastClipIdAutoScale = 0;
    // These three port types start at 1920x1080, all others at 3840x2160. The same size goes into
    // the first clip and the EDID record, so the two agree after a reset.
    const bool small = portType == 32 || portType == 33 || portType == 35;
    const uint16_t width = small ? 1920 : 3840;
    const uint16_t height = small ? 1080 : 2160;
    tagSVibVideoMultiClip clip;
    clip.width = width;
    clip.height = height;
    // Both lists restart with one disabled clip at 0,0 that covers the full picture. It has id 0,
    // which allocClipIdLocked does not hand out, so added clips cannot collide with it.
    m_clips.assign(1, clip);
    m_clipsAutoScale.assign(1, clip);
    m_edid.rate = 6000;
    m_edid.width = width;
    m_edid.height = height;
    // Clears bits 0, 1 and 9 to 13, sets bit 8 and keeps the rest: a mode of 0 becomes 0x0100, and
    // 0xFFFF becomes 0xC1FC.
    m_edid.mode = static_cast<uint16_t>((m_edid.mode & ~0x3E03) | 0x0100);
}

int CVideoSource::setVideoName(const tagSVibVideoName& name)
{
    BEXON_LOCKED;
    if (std::memcmp(&m_name, &name, sizeof(name)) == 0) {
        return 0;
    }
    // Clearing first leaves zeros after the text, so leftovers behind the terminator in the
    // caller's buffer are not stored: "CAM1", a zero and stray bytes end up as "CAM1" and 60
    // zeros.
    m_name = tagSVibVideoName{};
    const auto* end = static_cast<const uint8_t*>(std::memchr(name.name, 0, sizeof(name.name)));
    // Without a zero byte all 64 bytes are taken and the stored name has no terminator, so readers
    // must stop at the field size.
    size_t n = end != nullptr ? static_cast<size_t>(end - name.name) : sizeof(name.name);
    std::memcpy(m_name.name, name.name, n);
    return 1;
}

// The return value is copied before the guard is destroyed, here and in the other getters, so a
// caller gets a whole record and not one half overwritten by another thread.
tagSVibVideoName CVideoSource::GetVideoName() const { BEXON_LOCKED; return m_name; }
int CVideoSource::setVideoEDID(const tagSVibVideoEDID& edid) { BEXON_LOCKED; return storeBytes(m_edid, edid); }
tagSVibVideoEDID CVideoSource::getVideoEDID() const { BEXON_LOCKED; return m_edid; }

// The three whole-record setters replace every field at once and, unlike the single-field ones
// below, do not tell whether anything changed.
void CVideoSource::setVideoBright(const tagSVibVideoBright& bright) { BEXON_LOCKED; m_bright = bright; }
void CVideoSource::setVideoColorAdjust(const tagSVibVideoColorAdjust& adjust) { BEXON_LOCKED; m_colorAdjust = adjust; }
void CVideoSource::setVideoColorTemp(const tagSVibVideoColorTemp& temp) { BEXON_LOCKED; m_colorTemp = temp; }
tagSVibVideoBright CVideoSource::getVideoBright() const { BEXON_LOCKED; return m_bright; }
tagSVibVideoColorAdjust CVideoSource::getVideoColorAdjust() const { BEXON_LOCKED; return m_colorAdjust; }
tagSVibVideoColorTemp CVideoSource::getVideoColorTemp() const { BEXON_LOCKED; return m_colorTemp; }

// One packed field: compared and stored under the lock.
#define BEXON_FIELD_SETTER(fn, type, field)      \
    int CVideoSource::fn(type value)             \
    {                                            \
        BEXON_LOCKED;                            \
        type stored = field;                     \
        if (stored == value) {                   \
            return 0;                            \
        }                                        \
        field = value;                           \
        return 1;                                \
    }

// The type given must match the field's own type. A narrower one would cut the value before the
// comparison: as uint8_t, a 3D LUT strength of 1000 would arrive as 232. Hue and brightness
// compensation are signed for the same reason.
BEXON_FIELD_SETTER(SetVideoBright, uint16_t, m_bright.bright)
BEXON_FIELD_SETTER(SetVideoColorTemp, uint16_t, m_colorTemp.temperature)
BEXON_FIELD_SETTER(SetVideoR, uint16_t, m_colorTemp.r)
BEXON_FIELD_SETTER(SetVideoG, uint16_t, m_colorTemp.g)
BEXON_FIELD_SETTER(SetVideoB, uint16_t, m_colorTemp.b)
BEXON_FIELD_SETTER(SetVideoSaturation, uint16_t, m_colorAdjust.saturation)
BEXON_FIELD_SETTER(SetVideoConstrast, uint16_t, m_colorAdjust.contrast)
BEXON_FIELD_SETTER(SetVideoBlackLevel, uint16_t, m_colorAdjust.blackLevel)
BEXON_FIELD_SETTER(SetVideoHue, int32_t, m_colorAdjust.hue)
BEXON_FIELD_SETTER(SetVideoBrightCompensation, int16_t, m_colorAdjust.brightCompensation)
BEXON_FIELD_SETTER(EnableVibVideoColorTemp, uint8_t, m_colorTemp.enable)
BEXON_FIELD_SETTER(SetVideoColorSpace, uint8_t, m_colorSpace)
BEXON_FIELD_SETTER(SetVideoColorSpaceRcvInfoFrame, uint8_t, m_colorSpaceRcvInfoFrame)
BEXON_FIELD_SETTER(SetVideoHDRMode, uint8_t, m_hdrMode)
BEXON_FIELD_SETTER(setVideoLowDelay, uint8_t, m_lowDelay)
BEXON_FIELD_SETTER(setVideoGrayRangeExtend, uint8_t, m_grayRangeExtend)
BEXON_FIELD_SETTER(setColorFormat, uint8_t, m_colorFormat)
BEXON_FIELD_SETTER(EnableVibVideo14DirectionColorAdjust, uint8_t, m_14Direction.enable)
BEXON_FIELD_SETTER(SetVibVideo14DirectionColorAdjustSLimit, uint8_t, m_14Direction.sLimit)
BEXON_FIELD_SETTER(SetVibVideo14DirectionColorAdjustGamma, uint16_t, m_14Direction.gamma)
BEXON_FIELD_SETTER(EnableVibVideoColorCurve, uint8_t, m_colorCurve.enable)
BEXON_FIELD_SETTER(SetVibVideoColorCurveBitWidth, uint8_t, m_colorCurve.bitWidth)
BEXON_FIELD_SETTER(EnableVibVideo3DLUT, uint8_t, m_3dLut.enable)
BEXON_FIELD_SETTER(SetVibVideo3DLUTBitWidth, uint8_t, m_3dLut.bitWidth)
BEXON_FIELD_SETTER(SetVibVideo3DLUTStrength, uint16_t, m_3dLut.strength)

#undef BEXON_FIELD_SETTER

uint8_t CVideoSource::GetVideoColorSpace() const { BEXON_LOCKED; return m_colorSpace; }
uint8_t CVideoSource::GetVideoColorSpaceRcvInfoFrame() const { BEXON_LOCKED; return m_colorSpaceRcvInfoFrame; }
uint8_t CVideoSource::GetVideoHDRMode() const { BEXON_LOCKED; return m_hdrMode; }
uint8_t CVideoSource::getVideoLowDelay() const { BEXON_LOCKED; return m_lowDelay; }
uint8_t CVideoSource::getVideoGrayRangeExtend() const { BEXON_LOCKED; return m_grayRangeExtend; }
// Pairs with setColorFormat. The getter that differs just by its capital G returns another field,
// the one written by SetVideoColorSpace.
uint8_t CVideoSource::getVideoColorSpace() const { BEXON_LOCKED; return m_colorFormat; }

int CVideoSource::SetVideoCustomColorSpace(const tagSOGCustomOutputColorSpace& space)
{
    BEXON_LOCKED;
    return storeBytes(m_customColorSpace, space);
}

tagSOGCustomOutputColorSpace CVideoSource::GetVideoCustomColorSpace() const { BEXON_LOCKED; return m_customColorSpace; }

int CVideoSource::SetVideoBalance(const tagSVibVideoBalance& balance) { BEXON_LOCKED; return storeBytes(m_balance, balance); }

uint32_t CVideoSource::getVideoBlance() const
{
    BEXON_LOCKED;
    // The defaults 8, 3 and 3 give 0x030308.
    return static_cast<uint32_t>(m_balance.balance) | (static_cast<uint32_t>(m_balance.deEmphasis) << 8) |
           (static_cast<uint32_t>(m_balance.outputSwing) << 16);
}

int CVideoSource::SetVibVideo14DirectionColorAdjustVariable(const tagSVibVideo14DirectionColorAdjustVariable& variable)
{
    BEXON_LOCKED;
    return storeBytes(m_14Direction.variable, variable);
}

tagSVibVideo14DirectionColorAdjust CVideoSource::GetVibVideo14DirectionColorAdjust() const
{
    BEXON_LOCKED;
    return m_14Direction;
}

int CVideoSource::SetVibVideoColorCurveAdjustPoint(const tagSVibVideoCCPointAdjustPoint& point)
{
    // The record carries its own slot number, and it is checked before use as an index because
    // points has four entries.
    const uint8_t slot = point.bytes[0];
    if (slot >= 4) {
        spdlog::warn("CVideoSource colour-curve adjust point for slot {} refused", slot);
        return 0;
    }
    BEXON_LOCKED;
    return storeBytes(m_colorCurve.points[slot], point);
}

int CVideoSource::SetVibVideoColorCurveTable(uint8_t channel, uint8_t piece, const uint8_t* bytes, uint16_t length)
{
    if (channel >= kColorCurveChannels || piece >= kColorCurvePieces || bytes == nullptr) {
        spdlog::warn("CVideoSource colour-curve table channel {} piece {} refused", channel, piece);
        return 0;
    }
    BEXON_LOCKED;
    // Longer input is cut to the 1024 bytes of a piece. Shorter input replaces just the start: 300
    // bytes leave bytes 300 to 1023 as they were.
    return storeSpan(m_colorCurve.tables[channel][piece], bytes, std::min<size_t>(length, kColorCurvePieceSize));
}

// Returns by value, which copies 65,866 bytes (2 + 4 x 82 + 4 x 16 x 1024) under the lock; avoid
// calling it for a single flag in a tight loop.
tagSVibVideoColorCurve CVideoSource::GetVibVideoColorCurve() const { BEXON_LOCKED; return m_colorCurve; }

int CVideoSource::SetVibVideo3DLUTFileName(const uint8_t* bytes, uint16_t length)
{
    if (bytes == nullptr) {
        return 0;
    }
    BEXON_LOCKED;
    return storeSpan(m_3dLut.fileName, bytes, std::min<size_t>(length, sizeof(m_3dLut.fileName)));
}

int CVideoSource::SetVibVideo3DLUTDestCoordinate(uint8_t block, const uint8_t* bytes, uint16_t length)
{
    if (bytes == nullptr) {
        return 0;
    }
    // A block number past the end is not refused as in the colour-curve table setter but lands in
    // the last block: 40 writes block 32.
    const size_t b = std::min<size_t>(block, kLutBlocks - 1);
    BEXON_LOCKED;
    return storeSpan(m_3dLut.coordinates[b], bytes, std::min<size_t>(length, kLutBlockSize));
}

tagSVibVideo3DLutParam CVideoSource::GetVibVideo3DLutParam() const { BEXON_LOCKED; return m_3dLut; }

int CVideoSource::SetSignalInfo(const tagSVibEachSignalInfo& info) { BEXON_LOCKED; return storeBytes(m_signalInfo, info); }
tagSVibEachSignalInfo CVideoSource::GetSignalInfo() const { BEXON_LOCKED; return m_signalInfo; }
void CVideoSource::SetHdrInfo(const tagSVibVideoHDRInfo& info) { BEXON_LOCKED; m_hdrInfo = info; }
tagSVibVideoHDRInfo CVideoSource::GetHdrInfo() const { BEXON_LOCKED; return m_hdrInfo; }
void CVideoSource::SetHdcpMessage(uint8_t state) { BEXON_LOCKED; m_hdcp = state; }
uint8_t CVideoSource::GetHdcpMessage() const { BEXON_LOCKED; return m_hdcp; }

int CVideoSource::EnableVibVideoClip(uint8_t enable)
{
    BEXON_LOCKED;
    // Works on the first position, whatever its id. The list can be empty, because
    // DeleteVibVideoMultiClip accepts any clip.
    if (m_clips.empty() || m_clips[0].enable == enable) {
        return 0;
    }
    m_clips[0].enable = enable;
    m_clipsAutoScale[0].enable = enable;
    if (enable != 0) {
        // Copies the whole clip, so enabling discards an auto-scale area set earlier. The flag
        // must be stored in m_clips[0] before this, or the copy would bring back the old value.
        // Disabling leaves the auto-scale area alone.
        m_clipsAutoScale[0] = m_clips[0];
    }
    return 1;
}

// Uses just the rectangle of the argument and writes it to both lists even while the clip is
// disabled, unlike SetVibVideoMultiClipInfo.
int CVideoSource::setVideoClip(const tagSVibVideoMultiClip& clip)
{
    BEXON_LOCKED;
    if (m_clips.empty() || sameArea(m_clips[0], clip)) {
        return 0;
    }
    copyArea(m_clips[0], clip);
    copyArea(m_clipsAutoScale[0], clip);
    return 1;
}

// Searches the configured list; the position is valid for the auto-scale list too while both keep
// the same order. On false, position is left unchanged.
bool CVideoSource::findClipLocked(uint8_t clipId, size_t& position) const
{
    for (size_t i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].clipId == clipId) {
            position = i;
            return true;
        }
    }
    return false;
}

int CVideoSource::allocClipIdLocked(uint8_t& clipId)
{
    // Ids run from 1 to 255 and wrap past 0. With 254 handed out last and 255 still in use, the
    // search goes on to 1.
    auto next = [](uint8_t id) { return id == 255 ? uint8_t{1} : static_cast<uint8_t>(id + 1); };
    const uint8_t first = next(m_lastClipId);
    uint8_t candidate = first;
    do {
        size_t position = 0;
        if (!findClipLocked(candidate, position)) {
            clipId = candidate;
            m_lastClipId = candidate;
            return 1;
        }
        // The search starts after the last id handed out, so a freed id is not reused at once. It
        // ends when it is back at its first candidate, after 255 tries.
        candidate = next(candidate);
    } while (candidate != first);
    spdlog::info("Find Multi Clip ID error!\n");
    return 0;
}

// Advances the id counter but adds no clip, so the id cannot be looked up through this call alone.
int CVideoSource::AddVideoMultiClipID(uint8_t& clipId)
{
    BEXON_LOCKED;
    return allocClipIdLocked(clipId);
}

int CVideoSource::AddVibVideoMultiClip(const tagSVibVideoMultiClip& clip)
{
    BEXON_LOCKED;
    uint8_t id = 0;
    if (allocClipIdLocked(id) == 0) {
        return 0;
    }
    tagSVibVideoMultiClip added = clip;
    // The id in the caller's record is ignored. The one assigned is not returned here, but it is
    // the lastClipId that GetVideoMultiClips reports until another id is allocated.
    added.clipId = id;
    m_clips.push_back(added);
    m_clipsAutoScale.push_back(added);
    return 1;
}

int CVideoSource::EnableVibVideoMultiClip(uint8_t clipId, int32_t enable)
{
    BEXON_LOCKED;
    size_t i = 0;
    if (!findClipLocked(clipId, i) || static_cast<int32_t>(m_clips[i].enable) == enable) {
        return 0;
    }
    m_clips[i].enable = static_cast<uint8_t>(enable);
    m_clipsAutoScale[i].enable = static_cast<uint8_t>(enable);
    // Enabling brings the auto-scale area back to the configured one, picking up changes made
    // while the clip was disabled.
    if (m_clips[i].enable != 0) {
        copyArea(m_clipsAutoScale[i], m_clips[i]);
    }
    return 1;
}

int CVideoSource::SetVibVideoMultiClipInfo(const tagSVibVideoMultiClip& clip)
{
    BEXON_LOCKED;
    size_t i = 0;
    if (!findClipLocked(clip.clipId, i) || sameArea(m_clips[i], clip)) {
        return 0;
    }
    copyArea(m_clips[i], clip);
    // A disabled clip keeps its auto-scale area for now; EnableVibVideoMultiClip copies the new
    // one over later.
    if (m_clips[i].enable != 0) {
        copyArea(m_clipsAutoScale[i], clip);
    }
    return 1;
}

int CVideoSource::SetVibVideoMultiClipAutoInfo(const tagSVibVideoMultiClip& clip)
{
    BEXON_LOCKED;
    size_t i = 0;
    if (!findClipLocked(clip.clipId, i) || sameArea(m_clipsAutoScale[i], clip)) {
        return 0;
    }
    // Changes the auto-scale area and leaves the configured one, so the two may differ until the
    // clip is enabled again or its configured area changes.
    copyArea(m_clipsAutoScale[i], clip);
    return 1;
}

int CVideoSource::DeleteVibVideoMultiClip(uint8_t clipId)
{
    BEXON_LOCKED;
    size_t i = 0;
    if (!findClipLocked(clipId, i)) {
        return 0;
    }
    // Both lists must lose the same index, or every later clip would be paired with the wrong
    // auto-scale area. Later clips move down one place, so positions obtained earlier from
    // FindMultiClipIdxByClipID no longer hold; ids do.
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(i));
    m_clipsAutoScale.erase(m_clipsAutoScale.begin() + static_cast<std::ptrdiff_t>(i));
    return 1;
}

int CVideoSource::SetVibVideoMultiClipName(uint8_t clipId, const uint8_t* name, uint16_t length)
{
    if (name == nullptr) {
        return 0;
    }
    BEXON_LOCKED;
    size_t i = 0;
    if (!findClipLocked(clipId, i)) {
        return 0;
    }
    // A name of 32 bytes or more fills the field and leaves no terminating zero.
    const size_t n = std::min<size_t>(length, sizeof(m_clips[i].name));
    if (std::memcmp(m_clips[i].name, name, n) == 0) {
        return 0;
    }
    std::memset(m_clips[i].name, 0, sizeof(m_clips[i].name));
    std::memcpy(m_clips[i].name, name, n);
    return 1;
}

int CVideoSource::FindMultiClipIdxByClipID(uint8_t clipId, uint8_t& position) const
{
    BEXON_LOCKED;
    size_t i = 0;
    if (!findClipLocked(clipId, i)) {
        return 0;
    }
    // The cast loses nothing: ids are unique within 0 to 255, so there are at most 256 clips and
    // the highest position is 255.
    position = static_cast<uint8_t>(i);
    return 1;
}

int CVideoSource::GetVideoMultiClipAutoScaleByClipId(uint8_t clipId, tagSVibVideoMultiClip& out) const
{
    BEXON_LOCKED;
    for (const auto& clip : m_clipsAutoScale) {
        if (clip.clipId == clipId) {
            out = clip;
            return 1;
        }
    }
    // For an unknown id, out keeps what the caller had in it.
    return 0;
}

tagSVibVideoMultiClips CVideoSource::GetVideoMultiClips() const
{
    // One lock covers the id and the list, so the pair belongs to the same moment.
    BEXON_LOCKED;
    return {m_lastClipId, m_clips};
}

tagSVibVideoMultiClips CVideoSource::GetVideoMultiClipsAutoScale() const
{
    BEXON_LOCKED;
    return {m_lastClipIdAutoScale, m_clipsAutoScale};
}

#undef BEXON_LOCKED
