#pragma once

#include <cstdint>
#include <vector>

#include "calc/ColorCoordinate.h"

// One isotemperature table entry.
struct sCIE1931 {
    float urd = 0.0f;  // reciprocal temperature, 1e6 / T
    int32_t T = 0;     // kelvin
    SPointF xy;        // CIE 1931
    SPointF uv;        // CIE 1960
};

// An open interval of the estimator variable n.
struct SFloatArea {
    float lower = 0.0f;
    float upper = 0.0f;
};

// Correlated colour temperature to CIE 1931 chromaticity and back.
class CCCT2ColorCoord {
public:
    CCCT2ColorCoord();
    ~CCCT2ColorCoord() = default;
    CCCT2ColorCoord(const CCCT2ColorCoord&) = delete;
    CCCT2ColorCoord& operator=(const CCCT2ColorCoord&) = delete;

    // True (and out set) when 1000 <= T <= 25000; out untouched otherwise.
    bool CCTtoColorCoord(float T, SPointF* out, bool bOnlyFormula);
    bool isCCTInRange(float T) const;
    float CalcUrd(int T) const;
    void ColorCoordXYtoUV(SPointF xy, SPointF* uv) const;

    // Chromaticity to CCT by interpolation between table entries.
    bool TriangAlgCalcRelativeCCT(SPointF xy, float* T, bool bOnlyFormula);
    bool SearchNearestTwoPoint(SPointF uv, sCIE1931 pair[2], const std::vector<sCIE1931>& table) const;
    float TriangCalUrd(SPointF uv, const sCIE1931 pair[2]) const;

    // Whether the estimator of xy lies strictly between 4000 K and 15000 K.
    bool isCoordInArea(SPointF xy) const;

    float Solvef(float n, float T) const;
    float Solveff(float n) const;
    bool SolveCrest();
    bool isSearchNewArea(int k, float T) const;
    void SearchNewArea(float start, float step, float* out, float T) const;
    bool AreaSolve(float T);
    void CalDivArea(std::vector<float>& roots, float T);
    void CalcColorGamut();
    void ColorCoordTables();

    const std::vector<sCIE1931>& GetDaylightTable() const { return m_daylight; }
    const std::vector<sCIE1931>& GetPlanckianTable() const { return m_planckian; }
    const std::vector<SFloatArea>& GetAreaList() const { return m_areas; }

private:
    std::vector<sCIE1931> m_daylight;
    std::vector<sCIE1931> m_planckian;
    std::vector<float> m_crests;   // turning points of the estimator cubic
    std::vector<float> m_brackets; // bracket ends of the roots
    std::vector<float> m_roots;
    std::vector<SFloatArea> m_areas;
};
