/*
 * Holds the canvas view settings and a background picture behind one read-write lock. The picture
 * lives in a fixed-size buffer that is allocated on first need and then kept, so a flag and a
 * length tell what it currently holds, and an MD5 text is renewed when new bytes are stored. Two
 * objects can be copied, compared or diffed, the diff yielding steps that carry the other object's
 * values. View scaling and the view start position take no part in those three. Helpers whose
 * names end in Locked take no lock themselves.
 */
#include "device/CViewParam.h"
#include "device/ScaledInt.h"
#include "device/StoreIfChanged.h"

#include <cmath>
#include <cstring>

#include "core/MD5.h"

bool SBackgroundData::operator==(const SBackgroundData& o) const
{
    // Zoom ratios up to 1e-6 apart count as equal, so rounding noise is no change: 1.0 matches
    // 1.0000005 but not 1.1. The other fields must match exactly.
    return bShow == o.bShow && bExistFile == o.bExistFile && std::fabs(dZoomRatio - o.dZoomRatio) <= 1e-6 &&
           strText == o.strText && offsetX == o.offsetX && offsetY == o.offsetY;
}

// SGridData has no equality operator, so the setter, the comparison and the diff share this one; a
// field added to the grid must be added here too.
static bool SameGrid(const SGridData& a, const SGridData& b)
{
    return a.drawColorR == b.drawColorR && a.drawColorG == b.drawColorG && a.drawColorB == b.drawColorB &&
           a.drawColorA == b.drawColorA && a.iSpacing == b.iSpacing;
}

CViewParam::CViewParam() : m_lock("")
{
    SetDefault();
}

void CViewParam::ClearPictureLocked()
{
    // The buffer stays allocated: a pointer handed out by
    // GetBackgroundPictrue must not dangle after a reset.
    m_bHasPicture = false;
    // The length getter doesn't consult the flag, so the length has to be zeroed as well.
    m_ullPictureLength = 0;
    m_strBackgroundMd5.clear();
}

// Makes the buffer usable before any access to its bytes. Memory is allocated once at full size,
// so a later picture of any permitted length fits without moving it. When the flag was off, the
// length restarts at 0; a picture already present is left alone.
void CViewParam::EnsureBufferLocked()
{
    if (!m_pPicture)
        m_pPicture = std::make_unique<char[]>(kPictureBufferSize);
    if (!m_bHasPicture) {
        m_bHasPicture = true;
        m_ullPictureLength = 0;
    }
}

void CViewParam::SetDefault()
{
    CWriteLocker lock(&m_lock);
    // Called with the write lock already held, which is why the helper doesn't lock. The picture
    // and the settings are thus reset in one locked step.
    ClearPictureLocked();
    m_canvasSize = SSize{8192, 2160};
    m_iCanvasSelectItem = 0;
    m_backgroundInfo = SBackgroundData();
    m_grid = SGridData();
    m_bHDREnable = false;
    m_bCanvasEditEnable = true;
    m_bShowGroupName = false;
    m_dViewScaling = 0.5;
    m_viewStartPos = SPoint{0, 0};
}

void CViewParam::Release()
{
    CWriteLocker lock(&m_lock);
    // Only the picture is dropped; canvas, grid and view settings remain, and so does the
    // allocated buffer.
    ClearPictureLocked();
}

bool CViewParam::SetCanvasSelectItem(int item)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_iCanvasSelectItem, item);
}

int CViewParam::GetCanvasSelectItem()
{
    CReadLocker lock(&m_lock);
    return m_iCanvasSelectItem;
}

bool CViewParam::SetCanvasSize(SSize size)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_canvasSize, size);
}

SSize CViewParam::GetCanvasSize()
{
    CReadLocker lock(&m_lock);
    return m_canvasSize;
}

bool CViewParam::SetBackgroundInfo(SBackgroundData info)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_backgroundInfo, info);
}

SBackgroundData CViewParam::GetBackgroundInfo()
{
    CReadLocker lock(&m_lock);
    return m_backgroundInfo;
}

bool CViewParam::SetBackgroundPicInfo(const char* data, uint64_t length)
{
    // Rejects bad input before locking, so the present picture survives. The limit is exclusive,
    // which makes 8388607 bytes the largest picture; null data is allowed only with length 0.
    if (length >= kPictureBufferSize || (length > 0 && data == nullptr))
        return false;
    CWriteLocker lock(&m_lock);
    // Must precede the comparison below, which reads the buffer.
    EnsureBufferLocked();
    // An identical picture returns false and skips both the copy and the digest. Comparing lengths
    // first keeps memcmp within the caller's data.
    if (m_ullPictureLength == length && (length == 0 || std::memcmp(m_pPicture.get(), data, length) == 0))
        return false;
    if (length > 0)
        std::memcpy(m_pPicture.get(), data, length);
    m_ullPictureLength = length;
    // The digest covers exactly the picture's bytes.
    m_strBackgroundMd5 = MD5(std::string(m_pPicture.get(), length)).toStr();
    return true;
}

uint64_t CViewParam::GetBackgroundPicLength()
{
    CReadLocker lock(&m_lock);
    return m_ullPictureLength;
}

const char* CViewParam::GetBackgroundPictrue()
{
    CReadLocker lock(&m_lock);
    return m_bHasPicture ? m_pPicture.get() : nullptr;
}

std::string CViewParam::GetBackgroundMd5()
{
    CReadLocker lock(&m_lock);
    return m_strBackgroundMd5;
}

bool CViewParam::SetGridInfo(SGridData grid)
{
    CWriteLocker lock(&m_lock);
    if (SameGrid(m_grid, grid))
        return false;
    m_grid = grid;
    return true;
}

SGridData CViewParam::GetGridInfo()
{
    CReadLocker lock(&m_lock);
    return m_grid;
}

bool CViewParam::SetHDREnable(bool on)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bHDREnable, on);
}

bool CViewParam::GetHDREnable()
{
    CReadLocker lock(&m_lock);
    return m_bHDREnable;
}

bool CViewParam::SetCanvasEditEnable(bool on)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bCanvasEditEnable, on);
}

bool CViewParam::GetCanvasEditEnable()
{
    CReadLocker lock(&m_lock);
    return m_bCanvasEditEnable;
}

bool CViewParam::SetShowGroupName(bool on)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bShowGroupName, on);
}

bool CViewParam::GetShowGroupName()
{
    CReadLocker lock(&m_lock);
    return m_bShowGroupName;
}

bool CViewParam::SetViewScaling(double scaling)
{
    // Zero, negative and tiny factors are replaced by the default instead of being refused: 0
    // becomes 0.5, while 0.0001 itself is kept.
    if (scaling < 0.0001)
        scaling = 0.5;
    CWriteLocker lock(&m_lock);
    // The negated form also catches NaN: every comparison with NaN is false, so the call returns
    // here and the old scaling stays. Written as a plain "less than 1e-6" test, it would let NaN
    // through to be stored.
    if (!(std::fabs(m_dViewScaling - scaling) >= 1e-6))
        return false;
    m_dViewScaling = scaling;
    return true;
}

double CViewParam::GetViewScaling()
{
    CReadLocker lock(&m_lock);
    return m_dViewScaling;
}

bool CViewParam::SetViewStartPos(SPoint pos)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_viewStartPos, pos);
}

SPoint CViewParam::GetViewStartPos()
{
    CReadLocker lock(&m_lock);
    return m_viewStartPos;
}

void CViewParam::CopyToOther(CViewParam* other)
{
    // Null and self are ignored; for self, the memcpy below would have the same source and
    // destination.
    if (!other || other == this)
        return;
    CReadLocker lock(&m_lock);
    other->m_iCanvasSelectItem = m_iCanvasSelectItem;
    other->m_canvasSize = m_canvasSize;
    other->m_backgroundInfo = m_backgroundInfo;
    if (m_bHasPicture) {
        // The target needs its own buffer before the bytes are copied. Each object keeps its own
        // memory, so neither depends on the other's lifetime.
        other->EnsureBufferLocked();
        if (m_ullPictureLength > 0)
            std::memcpy(other->m_pPicture.get(), m_pPicture.get(), m_ullPictureLength);
        other->m_ullPictureLength = m_ullPictureLength;
    } else {
        other->m_ullPictureLength = m_ullPictureLength;
    }
    other->m_strBackgroundMd5 = m_strBackgroundMd5;
    other->m_grid = m_grid;
    other->m_bHDREnable = m_bHDREnable;
    other->m_bCanvasEditEnable = m_bCanvasEditEnable;
    other->m_bShowGroupName = m_bShowGroupName;
}

namespace {
// Pictures are equal when both are absent, or both present with the same
// length and the same bytes over that length.
bool SamePicture(bool hasA, const char* a, uint64_t lenA, bool hasB, const char* b, uint64_t lenB)
{
    if (hasA != hasB)
        return false;
    // The flags are equal at this point, so this means both are absent, and the pointers, which
    // may be null, aren't touched.
    if (!hasA)
        return true;
    return lenA == lenB && (lenA == 0 || std::memcmp(a, b, lenA) == 0);
}
}  // namespace

bool CViewParam::CompareWithOther(CViewParam* other)
{
    if (!other)
        return false;
    // The same object equals itself, which saves comparing up to 8 MB of picture with itself.
    if (other == this)
        return true;
    CReadLocker lock(&m_lock);
    return m_canvasSize == other->m_canvasSize && m_iCanvasSelectItem == other->m_iCanvasSelectItem &&
           m_backgroundInfo == other->m_backgroundInfo && m_ullPictureLength == other->m_ullPictureLength &&
           SameGrid(m_grid, other->m_grid) && m_bHDREnable == other->m_bHDREnable &&
           m_bCanvasEditEnable == other->m_bCanvasEditEnable &&
           SamePicture(m_bHasPicture, m_pPicture.get(), m_ullPictureLength, other->m_bHasPicture,
                       other->m_pPicture.get(), other->m_ullPictureLength);
}

std::vector<SStepInfo> CViewParam::GetDiffData(CViewParam* other)
{
    std::vector<SStepInfo> steps;
    if (!other || other == this)
        return steps;
    CReadLocker lock(&m_lock);
    // Selection and size share one step, so a change of either sends both: if only the width
    // differs, the step still carries the other's selected item and height.
    if (m_iCanvasSelectItem != other->m_iCanvasSelectItem || !(m_canvasSize == other->m_canvasSize))
        steps.push_back(SStepInfo::Make<SViewCanvasDiff>(Diff_Canvas, other->m_iCanvasSelectItem,
                                                         other->m_canvasSize.width, other->m_canvasSize.height));
    if (m_backgroundInfo != other->m_backgroundInfo) {
        const SBackgroundData& b = other->m_backgroundInfo;
        // The zoom ratio travels as an integer scaled by 10, so 1.5 becomes 15.
        steps.push_back(SStepInfo::Make<SViewBackgroundDiff>(Diff_BackgroundInfo, static_cast<uint8_t>(b.bShow),
                                                             ScaledInt(b.dZoomRatio, 10.0), b.offsetX, b.offsetY));
    }
    const uint64_t len = m_ullPictureLength;
    const uint64_t otherLen = other->m_ullPictureLength;
    // A picture here and none there gives the clear step, which has no value. Two empty pictures
    // match neither branch and give no step.
    if (len != otherLen && otherLen == 0) {
        steps.push_back(SStepInfo(Diff_BackgroundClear));
    } else if (len != otherLen ||
               (len > 0 && std::memcmp(m_pPicture.get(), other->m_pPicture.get(), len) != 0)) {
        SViewPictureDiff pic;
        // Fits in 32 bits, since stored lengths stay below 8388608.
        pic.length = static_cast<uint32_t>(otherLen);
        // The bytes are copied into the step, so it stays valid when the other object's buffer is
        // overwritten later.
        if (otherLen > 0)
            pic.data.assign(other->m_pPicture.get(), otherLen);
        steps.push_back(SStepInfo::Make<SViewPictureDiff>(Diff_BackgroundPicture, std::move(pic)));
    }
    // From here on, each setting that differs adds its own step, independent of the ones above;
    // the list therefore follows the order of the item codes.
    if (!SameGrid(m_grid, other->m_grid))
        steps.push_back(SStepInfo::Make<SGridData>(Diff_Grid, other->m_grid));
    if (m_bHDREnable != other->m_bHDREnable)
        steps.push_back(SStepInfo::Make<uint8_t>(Diff_HDR, static_cast<uint8_t>(other->m_bHDREnable)));
    if (m_bCanvasEditEnable != other->m_bCanvasEditEnable)
        steps.push_back(SStepInfo::Make<uint8_t>(Diff_CanvasEdit, static_cast<uint8_t>(other->m_bCanvasEditEnable)));
    if (m_bShowGroupName != other->m_bShowGroupName)
        steps.push_back(SStepInfo::Make<uint8_t>(Diff_ShowGroupName, static_cast<uint8_t>(other->m_bShowGroupName)));
    return steps;
}
