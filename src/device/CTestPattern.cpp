/*
 * Stores the test pattern settings and one custom picture under a single read-write lock. The
 * picture sits in a fixed-size buffer that is allocated by the first accepted picture and reused
 * afterwards, while a flag, a length and an MD5 text describe its present content. Resetting or
 * releasing changes only that description, so readers must go by the flag and length, not by the
 * buffer's existence.
 */
#include "device/CTestPattern.h"
#include "device/StoreIfChanged.h"

#include <cstring>

#include "core/MD5.h"

CTestPattern::CTestPattern() : m_lock("") {}

void CTestPattern::ClearPictureLocked()
{
    // The buffer itself stays for the object's life: a pointer handed out by
    // GetTestPatternPicture must not dangle after a reset.
    m_bHasPicture = false;
    // Length and digest go together with the flag, because their getters return them without
    // looking at it.
    m_ullLength = 0;
    m_strMd5.clear();
}

void CTestPattern::SetDefault(bool resetOnOff)
{
    CWriteLocker lock(&m_lock);
    if (resetOnOff) {
        m_bOn = false;
        m_eType = 7;
    } else if (m_eType == 21) {
        // Without resetOnOff the on/off state and the type survive, except type 21, which falls
        // back to 7; type 5, say, would stay 5.
        m_eType = 7;
    }
    m_pictureInfo = SPictureInfo();
    m_adjustment = STestAdjustment();
    m_customColor.red = 512;
    m_customColor.green = 512;
    m_customColor.blue = 512;
    ClearPictureLocked();
}

bool CTestPattern::SetTestPatternOnOff(bool on)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bOn, on);
}

bool CTestPattern::GetTestPatternOnOff()
{
    CReadLocker lock(&m_lock);
    return m_bOn;
}

bool CTestPattern::SetTestPatternType(EPatternType type)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_eType, type);
}

EPatternType CTestPattern::GetTestPatternType()
{
    CReadLocker lock(&m_lock);
    return m_eType;
}

bool CTestPattern::SetPictureInfo(SPictureInfo info)
{
    CWriteLocker lock(&m_lock);
    // Compared field by field; false tells the caller that nothing was stored.
    if (m_pictureInfo.iPictureFormat == info.iPictureFormat &&
        m_pictureInfo.bPictureRestriction == info.bPictureRestriction)
        return false;
    m_pictureInfo = info;
    return true;
}

SPictureInfo CTestPattern::GetPictureInfo()
{
    CReadLocker lock(&m_lock);
    return m_pictureInfo;
}

bool CTestPattern::SetTestAdjustment(STestAdjustment adjustment)
{
    CWriteLocker lock(&m_lock);
    if (m_adjustment.iSpeed == adjustment.iSpeed && m_adjustment.iSpacing == adjustment.iSpacing &&
        m_adjustment.iGradientStretch == adjustment.iGradientStretch)
        return false;
    m_adjustment = adjustment;
    return true;
}

STestAdjustment CTestPattern::GetTestAdjustment()
{
    CReadLocker lock(&m_lock);
    return m_adjustment;
}

bool CTestPattern::SetCustomColor(SColor color)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_customColor, color);
}

SColor CTestPattern::GetCustomColor()
{
    CReadLocker lock(&m_lock);
    return m_customColor;
}

bool CTestPattern::SetTestPatternPicture(const char* data, uint64_t length)
{
    // The limit is exclusive: 8388607 bytes are accepted, 8388608 are not. Null data passes only
    // with length 0. Checking before the lock leaves the old picture untouched on a refusal.
    if (length >= kPictureBufferSize || (length > 0 && data == nullptr))
        return false;
    CWriteLocker lock(&m_lock);
    if (!m_pBuffer)
        m_pBuffer = std::make_unique<char[]>(kPictureBufferSize);
    if (!m_bHasPicture) {
        m_bHasPicture = true;
        m_ullLength = 0;
    }
    // The same bytes again keep the stored digest and report no change. The length test comes
    // first, so memcmp never reads past the caller's data.
    if (m_ullLength == length && (length == 0 || std::memcmp(m_pBuffer.get(), data, length) == 0))
        return false;
    if (length > 0)
        std::memcpy(m_pBuffer.get(), data, length);
    m_ullLength = length;
    // The explicit length matters: picture bytes may contain zeros, and older, longer content may
    // still follow in the buffer.
    m_strMd5 = MD5(std::string(m_pBuffer.get(), length)).toStr();
    return true;
}

const char* CTestPattern::GetTestPatternPicture()
{
    CReadLocker lock(&m_lock);
    return m_bHasPicture ? m_pBuffer.get() : nullptr;
}

uint64_t CTestPattern::GetTestPatternPictureLength()
{
    CReadLocker lock(&m_lock);
    return m_ullLength;
}

std::string CTestPattern::GetCustomPicture()
{
    CReadLocker lock(&m_lock);
    if (!m_bHasPicture || m_ullLength == 0)
        return std::string();
    // Returns a copy, which later pictures can't alter, unlike the pointer from
    // GetTestPatternPicture.
    return std::string(m_pBuffer.get(), m_ullLength);
}

std::string CTestPattern::GetTestPatternPictureMd5()
{
    CReadLocker lock(&m_lock);
    return m_strMd5;
}

void CTestPattern::Release()
{
    CWriteLocker lock(&m_lock);
    // Drops the picture but frees no memory; the pattern's type, colour and other settings stay.
    ClearPictureLocked();
}
