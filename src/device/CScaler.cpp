/*
 * Keeps the output scaler's settings behind one read-write lock: setters hold it for writing and
 * return what StoreIfChanged reports, getters hand back copies under the read lock. Copying,
 * comparing and diffing two scalers concern the active area rectangle alone; the other settings
 * take no part.
 */
#include "device/CScaler.h"
#include "device/StoreIfChanged.h"

CScaler::CScaler() : m_lock("") {}

void CScaler::SetDefault()
{
    CWriteLocker lock(&m_lock);
    // These values repeat the member initialisers in the class, so a new default has to be entered
    // in both places.
    m_bScalerOn = true;
    m_viewportRect = SDRect{0, 0, 1920, 1080};
    m_eZoomMode = 0;
    m_eAspectRatio = 0;
    m_activeAreaRect = SDRect{0, 0, 1920, 1080};
}

bool CScaler::SetScalerOnOff(bool on)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bScalerOn, on);
}

bool CScaler::GetScalerOnOff()
{
    CReadLocker lock(&m_lock);
    return m_bScalerOn;
}

bool CScaler::SetViewportRect(SDRect rect)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_viewportRect, rect);
}

SDRect CScaler::GetViewportRect()
{
    CReadLocker lock(&m_lock);
    return m_viewportRect;
}

bool CScaler::SetViewportScalerMode(EZoomMode mode)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_eZoomMode, mode);
}

EZoomMode CScaler::GetViewportScalerMode()
{
    CReadLocker lock(&m_lock);
    return m_eZoomMode;
}

bool CScaler::SetActiveAreaAspectRatio(EAspectRatio ratio)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_eAspectRatio, ratio);
}

EAspectRatio CScaler::GetActiveAreaAspectRatio()
{
    CReadLocker lock(&m_lock);
    return m_eAspectRatio;
}

bool CScaler::SetActiveAreaRect(SDRect rect)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_activeAreaRect, rect);
}

SDRect CScaler::GetActiveAreaRect()
{
    CReadLocker lock(&m_lock);
    return m_activeAreaRect;
}

void CScaler::CopyToOther(CScaler* other)
{
    // Null and self are accepted and leave everything as it is.
    if (!other || other == this)
        return;
    CReadLocker lock(&m_lock);
    other->m_activeAreaRect = m_activeAreaRect;
}

bool CScaler::CompareWithOther(CScaler* other)
{
    // A null scaler counts as different.
    if (!other)
        return false;
    CReadLocker lock(&m_lock);
    return other->m_activeAreaRect == m_activeAreaRect;
}

std::vector<SStepInfo> CScaler::GetDiffData(CScaler* other)
{
    std::vector<SStepInfo> steps;
    if (!other)
        return steps;
    CReadLocker lock(&m_lock);
    // The step carries the other's rectangle: with 1920x1080 here and 1280x720 there, one step
    // holding 1280x720 results. Equal areas or a null other give an empty list.
    if (!(other->m_activeAreaRect == m_activeAreaRect))
        steps.push_back(SStepInfo::Make<SDRect>(kDiffActiveAreaRect, other->m_activeAreaRect));
    return steps;
}
