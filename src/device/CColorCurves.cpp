#include "device/CColorCurves.h"

#include "device/StoreIfChanged.h"

namespace {

SCurvePoints DefaultCurve()
{
    return {SPointF{0.0f, 1.0f}, SPointF{1.0f, 0.0f}};
}

SCurvePoints DefaultReference()
{
    return {SPointF{5.0f, 243.0f}, SPointF{243.0f, 5.0f}};
}

}  // namespace

CColorCurves::CColorCurves()
{
    SetDefault();
}

void CColorCurves::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    m_bLock = false;
    m_eCurCurvesType = ECurvesType_0;
    for (SCurvePoints& curve : m_curves)
        curve = DefaultCurve();
    m_referencePosition = DefaultReference();
}

bool CColorCurves::IsValidType(ECurvesType type)
{
    return type >= 0 && type < kCurveCount;
}

bool CColorCurves::SetColorCurvesOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bOnOff, on);
}

bool CColorCurves::GetColorCurvesOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bOnOff;
}

bool CColorCurves::SetCurCurvesType(ECurvesType type)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_eCurCurvesType, type);
}

ECurvesType CColorCurves::GetCurCurvesType()
{
    CReadLocker locker(&m_lock);
    return m_eCurCurvesType;
}

bool CColorCurves::SetCurveLock(bool locked)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bLock, locked);
}

bool CColorCurves::GetCurvesIsLock()
{
    CReadLocker locker(&m_lock);
    return m_bLock;
}

bool CColorCurves::SetCurvesPosition(ECurvesType type, SCurvePoints points)
{
    CWriteLocker locker(&m_lock);
    if (IsValidType(type))
        m_curves[type] = std::move(points);
    return true;
}

SCurvePoints CColorCurves::GetCurvesPosition(ECurvesType type)
{
    CReadLocker locker(&m_lock);
    if (!IsValidType(type))
        return {};
    return m_curves[type];
}

bool CColorCurves::SetReferencePosition(SCurvePoints points)
{
    CWriteLocker locker(&m_lock);
    m_referencePosition = points.size() == 2 ? std::move(points) : DefaultReference();
    m_referenceLine.clear();
    SDRect rect;
    SCurvePoints control;
    if (!ReferenceRect(rect) || !CalcCurveLine(m_referencePosition, rect, control, m_referenceLine))
        m_referenceLine.clear();
    return true;
}

SCurvePoints CColorCurves::GetReferencePosition()
{
    CReadLocker locker(&m_lock);
    return m_referencePosition;
}
