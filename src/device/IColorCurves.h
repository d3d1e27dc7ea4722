/*
 * Abstract access to colour curves chosen by ECurvesType, with a switch, a lock and a set of
 * reference points beside them.
 */
#pragma once

#include "device/CColorCurves.h"

// Colour curves of the current project.
class IColorCurves {
public:
    virtual bool SetColorCurvesOnOff(bool on) = 0;
    virtual bool GetColorCurvesOnOff() = 0;
    virtual bool SetCurCurvesType(ECurvesType type) = 0;
    virtual ECurvesType GetCurCurvesType() = 0;
    virtual bool SetCurvesPosition(ECurvesType type, SCurvePoints points) = 0;
    virtual SCurvePoints GetCurvesPosition(ECurvesType type) = 0;
    virtual bool SetCurveLock(bool locked) = 0;
    virtual bool GetCurvesIsLock() = 0;
    virtual bool SetReferencePosition(SCurvePoints points) = 0;
    virtual SCurvePoints GetReferencePosition() = 0;
    // Type and depth are explicit arguments, so a table can be requested for a curve or depth
    // other than the current one.
    virtual std::vector<uint32_t> CalcCurveTable(ECurvesType type, ENetworkBitDepth depth) = 0;

protected:
    ~IColorCurves() = default;
};
