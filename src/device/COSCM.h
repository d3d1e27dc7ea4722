#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/ReadWriteLock.h"

typedef int32_t ERcvCaliMode;
typedef int32_t EScreenShowMode;
// 1 falling ramp, 2 rising ramp, others uniform.
typedef int32_t ESeamType;

// Key of one seam.
struct SSeamMask {
    int32_t iRcvPort = 0;
    int32_t iRcvIndex = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t iReserved1 = 0;
    int32_t iReserved2 = 0;
    uint8_t bOrientation = 0;  // 0 along x, else along y
    uint8_t bSide = 0;
    uint8_t bBothSides = 0;
    uint8_t bStartCross = 0;
    uint8_t bEndCross = 0;
    uint8_t bMeetOtherEnd = 0;
    uint8_t bMeetOtherStart = 0;
    int32_t id = 0;

    bool operator<(const SSeamMask& o) const;
    bool operator==(const SSeamMask& o) const;
    // Same receiver, rectangle, orientation and both-sides flag.
    bool SamePosition(const SSeamMask& o) const;
};

// One area: a coefficient per cell (width x height, row by row). The record
// owns its coefficients; an empty vector means the area has no array.
struct SSeamData {
    SSeamMask mask;
    std::vector<double> vecData;

    bool HasData() const { return !vecData.empty(); }
};

struct SSeamPoint {
    int32_t type = 0;  // 2 ends of the seam line, 1 next to them, 0 others
    double delta = 0.0;
};

struct SSeamDeltaData {
    SSeamMask mask;
    std::vector<SSeamPoint> vecPoints;
};

// On-screen seam correction state: settings, areas and deltas.
class COSCM {
public:
    COSCM();
    ~COSCM();

    void SetDefault();

    bool IsEnterOSCM();
    bool SetEnterOSCM(bool enter);
    ERcvCaliMode GetGlobalCalibration();
    bool SetGlobalCalibration(ERcvCaliMode mode);
    EScreenShowMode GetScreenShowMode();
    bool SetScreenShowMode(EScreenShowMode mode);

    SSeamMask CheckCrossPoint(bool deltas, SSeamMask mask);
    bool AddSeamArea(SSeamData data);
    bool RemoveSeamArea(SSeamMask mask);
    bool ClearSeam();
    bool GetAllSeam(std::map<SSeamMask, SSeamData>& seams);
    bool GetAllSeam(std::vector<SSeamData>& seams);
    bool SetSeamDataPercent(ESeamType type, double percent);
    bool SetSeamDataValue(ESeamType type, int value);
    bool SetSeamDataValue(SSeamMask mask, int value);
    bool AddSeamDelta(SSeamDeltaData data);
    bool RemoveSeamDelta(SSeamMask mask);
    bool ClearSeamDelta();
    bool GetAllSeamDelta(std::map<SSeamMask, SSeamDeltaData>& deltas);
    bool SetSeamDataDelta(ESeamType type, double offset);

    static double CalcValue(double base, double percent);
    static double CalcOffsetValue(double a, double b);

private:
    SSeamMask CheckCrossPointLocked(bool deltas, SSeamMask mask);
    void RemoveSeamAreaLocked(const SSeamMask& mask);

    CReadWriteLock m_lock;
    bool m_bEnterOSCM = false;
    ERcvCaliMode m_eCaliMode = 0;
    EScreenShowMode m_eScreenShowMode = 0;
    std::map<SSeamMask, SSeamData> m_mapAreas;
    std::map<SSeamMask, SSeamDeltaData> m_mapDeltas;
};
