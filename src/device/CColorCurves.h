#pragma once

#include <cstdint>
#include <vector>

#include "calc/ColorCoordinate.h"
#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"

// The four tone curves; any other value names none.
enum ECurvesType : int32_t {
    ECurvesType_0 = 0,
    ECurvesType_1 = 1,
    ECurvesType_2 = 2,
    ECurvesType_3 = 3,
};

// Control points of one curve (unit square, y downwards), or the two corners
// of the editing box in pixels (bottom-left, then top-right).
using SCurvePoints = std::vector<SPointF>;

// Colour curves of the current project and their fixed-point curve tables.
class CColorCurves {
public:
    static constexpr int kCurveCount = 4;
    // Bounds of what the desktop application may hand in.
    static constexpr int32_t kMaxBoxSize = 65535;
    static constexpr float kMaxCoordinate = 1048576.0f;  // 2^20 pixels
    static constexpr size_t kMaxLinePoints = size_t(1) << 21;

    CColorCurves();

    void SetDefault();

    bool SetColorCurvesOnOff(bool on);
    bool GetColorCurvesOnOff();
    bool SetCurCurvesType(ECurvesType type);
    ECurvesType GetCurCurvesType();
    bool SetCurveLock(bool locked);
    bool GetCurvesIsLock();
    // Reports a change on every call.
    bool SetCurvesPosition(ECurvesType type, SCurvePoints points);
    SCurvePoints GetCurvesPosition(ECurvesType type);
    // Stores the default pair unless given exactly two points.
    bool SetReferencePosition(SCurvePoints points);
    SCurvePoints GetReferencePosition();

    // Signed fixed-point distances of the curve from the identity, one per
    // input code of the depth; empty when it cannot be computed.
    std::vector<uint32_t> CalcCurveTable(ECurvesType type, ENetworkBitDepth depth);

    static uint32_t SetFloatToDWord(float value, unsigned char integerBits, unsigned char fractionBits,
                                    unsigned char depthBits);
    static bool IsSamePoint(SPointF a, SPointF b);
    static bool IsAdjcentPoint(SPointF a, SPointF b);
    static void SmoothCurve(const SCurvePoints& in, SCurvePoints& out);

private:
    static bool IsValidType(ECurvesType type);
    // Rectangle of the reference position; false when out of bounds.
    bool ReferenceRect(SDRect& rect) const;
    static bool NormalizePt(SCurvePoints& points, const SDRect& rect);
    // False when the line is out of bounds (outputs then undefined).
    static bool CalcCurveLine(const SCurvePoints& points, const SDRect& rect, SCurvePoints& control,
                              SCurvePoints& line);
    static void GetControlPoint(SPointF p0, SPointF p1, SPointF p2, SCurvePoints& out, int mode,
                                const SDRect& rect);
    static bool GetBesizerLine(SPointF p0, SPointF c1, SPointF c2, SPointF p3, SCurvePoints& out);
    static bool GetLinePoint(SPointF a, SPointF b, SCurvePoints& out);

    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    bool m_bLock = false;
    ECurvesType m_eCurCurvesType = ECurvesType_0;
    SCurvePoints m_curves[kCurveCount];
    SCurvePoints m_referenceLine;
    SCurvePoints m_referencePosition;
};
