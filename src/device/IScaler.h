/*
 * Pure interface for reading and writing the scaler state without naming the implementing class;
 * its protected, non-virtual destructor means nobody can delete the object through this type, so
 * ownership stays elsewhere.
 */
#pragma once

#include "device/CScaler.h"

// Scaler switch, output viewport and active area.
class IScaler {
public:
    virtual bool SetScalerOnOff(bool on) = 0;
    virtual bool GetScalerOnOff() = 0;
    virtual bool SetViewportRect(SDRect rect) = 0;
    virtual SDRect GetViewportRect() = 0;
    virtual bool SetViewportScalerMode(EZoomMode mode) = 0;
    virtual EZoomMode GetViewportScalerMode() = 0;
    virtual bool SetActiveAreaAspectRatio(EAspectRatio ratio) = 0;
    virtual EAspectRatio GetActiveAreaAspectRatio() = 0;
    virtual bool SetActiveAreaRect(SDRect rect) = 0;
    virtual SDRect GetActiveAreaRect() = 0;

protected:
    ~IScaler() = default;
};
