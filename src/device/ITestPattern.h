/*
 * Pure interface that splits the test pattern into separately set parts: switch, type, adjustment,
 * colour and picture, and hides the class that implements them.
 */
#pragma once

#include <cstdint>
#include <string>

#include "device/CTestPattern.h"

// Processor test pattern with its custom picture.
class ITestPattern {
public:
    virtual bool SetTestPatternOnOff(bool on) = 0;
    virtual bool GetTestPatternOnOff() = 0;
    virtual bool SetTestPatternType(EPatternType type) = 0;
    virtual EPatternType GetTestPatternType() = 0;
    virtual bool SetPictureInfo(SPictureInfo info) = 0;
    virtual SPictureInfo GetPictureInfo() = 0;
    virtual std::string GetCustomPicture() = 0;
    virtual bool SetTestAdjustment(STestAdjustment adjustment) = 0;
    virtual STestAdjustment GetTestAdjustment() = 0;
    virtual bool SetCustomColor(SColor color) = 0;
    virtual SColor GetCustomColor() = 0;
    virtual bool SetTestPatternPicture(const char* data, unsigned long long length) = 0;
    // A bare pointer carries no size, so read it together with GetTestPatternPictureLength and do
    // not treat the bytes as terminated text.
    virtual const char* GetTestPatternPicture() = 0;
    virtual unsigned long long GetTestPatternPictureLength() = 0;
    virtual std::string GetTestPatternPictureMd5() = 0;

protected:
    ~ITestPattern() = default;
};
