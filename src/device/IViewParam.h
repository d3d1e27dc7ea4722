/*
 * Pure interface for the view settings, each a setter that reports a bool and a getter that
 * returns the value, so callers depend on no concrete class. The background picture travels apart
 * from SBackgroundData, as a pointer with a length.
 */
#pragma once

#include <cstdint>
#include <string>

#include "device/CViewParam.h"

// What the desktop application shows of the canvas.
class IViewParam {
public:
    virtual bool SetCanvasSelectItem(int item) = 0;
    virtual int GetCanvasSelectItem() = 0;
    virtual bool SetCanvasSize(SSize size) = 0;
    virtual SSize GetCanvasSize() = 0;
    virtual bool SetBackgroundInfo(SBackgroundData info) = 0;
    virtual SBackgroundData GetBackgroundInfo() = 0;
    virtual bool SetBackgroundPicInfo(const char* data, unsigned long long length) = 0;
    virtual unsigned long long GetBackgroundPicLength() = 0;
    // The pointer gives no end of the data; GetBackgroundPicLength supplies the byte count, which
    // can exceed 32 bits in type.
    virtual const char* GetBackgroundPictrue() = 0;
    virtual std::string GetBackgroundMd5() = 0;
    virtual bool SetGridInfo(SGridData grid) = 0;
    virtual SGridData GetGridInfo() = 0;
    virtual bool SetHDREnable(bool on) = 0;
    virtual bool GetHDREnable() = 0;
    virtual bool SetCanvasEditEnable(bool on) = 0;
    virtual bool GetCanvasEditEnable() = 0;
    virtual bool SetShowGroupName(bool on) = 0;
    virtual bool GetShowGroupName() = 0;
    virtual bool SetViewScaling(double scaling) = 0;
    virtual double GetViewScaling() = 0;
    virtual bool SetViewStartPos(SPoint pos) = 0;
    virtual SPoint GetViewStartPos() = 0;

protected:
    ~IViewParam() = default;
};
