/*
 * Abstract access to a 3D LUT's switch, strength, points, file name and title, as setter and
 * getter pairs.
 */
#pragma once

#include <vector>

#include "device/C3DLUT.h"

// 3D LUT of the current project.
class I3DLUT {
public:
    virtual bool Set3DLUTOnOff(bool on) = 0;
    virtual bool Get3DLUTOnOff() = 0;
    virtual bool SetStrength(double strength) = 0;
    virtual double GetStrength() = 0;
    // The bare pointer carries no count, so caller and implementation must agree on the number of
    // points.
    virtual bool Set3DLUTData(const S3DLUTPoint* points) = 0;
    virtual std::vector<S3DLUTPoint> Get3DLUTData() = 0;
    virtual bool Set3DLUTFileName(std::string name) = 0;
    virtual std::string Get3DLUTFileName() = 0;
    virtual bool Set3DLUTTitle(std::string title) = 0;
    virtual std::string Get3DLUTTitle() = 0;

protected:
    ~I3DLUT() = default;
};
