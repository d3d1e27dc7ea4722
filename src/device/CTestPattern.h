#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"

typedef int32_t EPatternType;

struct SPictureInfo {
    int32_t iPictureFormat = 0;
    bool bPictureRestriction = false;
};

struct STestAdjustment {
    int32_t iSpeed = 50;
    int32_t iSpacing = 8;
    int32_t iGradientStretch = 1;
};

// Test pattern settings of the current project, with the custom picture.
class CTestPattern {
public:
    static constexpr uint64_t kPictureBufferSize = 0x800000;  // exclusive limit

    CTestPattern();

    // resetOnOff: also switch the pattern off and set type 7.
    void SetDefault(bool resetOnOff);

    bool SetTestPatternOnOff(bool on);
    bool GetTestPatternOnOff();
    bool SetTestPatternType(EPatternType type);
    EPatternType GetTestPatternType();
    bool SetPictureInfo(SPictureInfo info);
    SPictureInfo GetPictureInfo();
    bool SetTestAdjustment(STestAdjustment adjustment);
    STestAdjustment GetTestAdjustment();
    bool SetCustomColor(SColor color);
    SColor GetCustomColor();

    bool SetTestPatternPicture(const char* data, uint64_t length);
    // The picture buffer, or null when there is none. The memory stays
    // valid for the object's life; its bytes change with the next picture.
    const char* GetTestPatternPicture();
    uint64_t GetTestPatternPictureLength();
    std::string GetCustomPicture();
    std::string GetTestPatternPictureMd5();

    void Release();

private:
    void ClearPictureLocked();

    CReadWriteLock m_lock;
    bool m_bOn = false;
    EPatternType m_eType = 7;
    SPictureInfo m_pictureInfo;
    STestAdjustment m_adjustment;
    SColor m_customColor{512, 512, 512, 255};
    // Allocated on first use and kept; m_bHasPicture says whether it is in use.
    std::unique_ptr<char[]> m_pBuffer;
    bool m_bHasPicture = false;
    uint64_t m_ullLength = 0;
    std::string m_strMd5;
};
