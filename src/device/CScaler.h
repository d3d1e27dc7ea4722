#pragma once

#include <cstdint>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/StepInfo.h"

typedef int32_t EZoomMode;
typedef int32_t EAspectRatio;

// Output scaler settings of the current project.
class CScaler {
public:
    // Difference item: the active area rectangle.
    static constexpr int32_t kDiffActiveAreaRect = 31;

    CScaler();

    void SetDefault();

    bool SetScalerOnOff(bool on);
    bool GetScalerOnOff();
    bool SetViewportRect(SDRect rect);
    SDRect GetViewportRect();
    bool SetViewportScalerMode(EZoomMode mode);
    EZoomMode GetViewportScalerMode();
    bool SetActiveAreaAspectRatio(EAspectRatio ratio);
    EAspectRatio GetActiveAreaAspectRatio();
    bool SetActiveAreaRect(SDRect rect);
    SDRect GetActiveAreaRect();

    void CopyToOther(CScaler* other);
    bool CompareWithOther(CScaler* other);
    // One step with the other's SDRect when the areas differ; the step owns it.
    std::vector<SStepInfo> GetDiffData(CScaler* other);

private:
    CReadWriteLock m_lock;
    bool m_bScalerOn = true;
    SDRect m_viewportRect{0, 0, 1920, 1080};
    EZoomMode m_eZoomMode = 0;
    EAspectRatio m_eAspectRatio = 0;
    SDRect m_activeAreaRect{0, 0, 1920, 1080};
};
