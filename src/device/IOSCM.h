/*
 * Abstract access to the on-screen colour mode, calibration mode, display mode and two separate
 * collections, seam areas and seam deltas. Each collection has its own add, remove, clear and list
 * calls, with SSeamMask as the key.
 */
#pragma once

#include <map>
#include <vector>

#include "device/COSCM.h"

// On-screen colour management and seam correction (operating state).
class IOSCM {
public:
    virtual bool IsEnterOSCM() = 0;
    virtual bool SetEnterOSCM(bool enter) = 0;
    virtual ERcvCaliMode GetGlobalCalibration() = 0;
    virtual bool SetGlobalCalibration(ERcvCaliMode mode) = 0;
    virtual EScreenShowMode GetScreenShowMode() = 0;
    virtual bool SetScreenShowMode(EScreenShowMode mode) = 0;
    virtual bool AddSeamArea(SSeamData area) = 0;
    virtual bool RemoveSeamArea(SSeamMask mask) = 0;
    virtual bool ClearSeam() = 0;
    virtual bool GetAllSeam(std::map<SSeamMask, SSeamData>& out) = 0;
    // The argument picks the form of the result: the map allows lookup by mask, the vector gives a
    // plain list.
    virtual bool GetAllSeam(std::vector<SSeamData>& out) = 0;
    virtual bool SetSeamDataPercent(ESeamType type, double percent) = 0;
    virtual bool SetSeamDataValue(ESeamType type, int value) = 0;
    // This overload addresses one seam by mask, where the one above takes a seam type.
    virtual bool SetSeamDataValue(SSeamMask mask, int value) = 0;
    virtual bool AddSeamDelta(SSeamDeltaData delta) = 0;
    virtual bool RemoveSeamDelta(SSeamMask mask) = 0;
    virtual bool ClearSeamDelta() = 0;
    virtual bool GetAllSeamDelta(std::map<SSeamMask, SSeamDeltaData>& out) = 0;
    virtual bool SetSeamDataDelta(ESeamType type, double delta) = 0;

protected:
    ~IOSCM() = default;
};
