#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/StepInfo.h"

struct SBackgroundData {
    bool bShow = false;
    bool bExistFile = false;
    std::string strText;
    double dZoomRatio = 1.0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    bool operator==(const SBackgroundData& o) const;
    bool operator!=(const SBackgroundData& o) const { return !(*this == o); }
};

struct SGridData {
    uint32_t drawColorR = 0;
    uint32_t drawColorG = 0;
    uint32_t drawColorB = 0;
    uint32_t drawColorA = 255;
    uint32_t iSpacing = 64;
};

// Values of the difference items of the view parameters.
struct SViewCanvasDiff {  // item 54
    int32_t iSelectItem = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
};
struct SViewBackgroundDiff {  // item 55
    uint8_t bShow = 0;
    int32_t iZoomRatio = 0;  // zoom ratio x 10
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};
struct SViewPictureDiff {  // item 56
    uint32_t length = 0;
    std::string data;  // a copy of the picture bytes
};

// How the desktop application shows the canvas of the current project.
class CViewParam {
public:
    static constexpr uint64_t kPictureBufferSize = 8388608;  // exclusive limit
    enum EDiffItem : int32_t {
        Diff_Canvas = 54,             // SViewCanvasDiff
        Diff_BackgroundInfo = 55,     // SViewBackgroundDiff
        Diff_BackgroundPicture = 56,  // SViewPictureDiff
        Diff_BackgroundClear = 57,    // no value
        Diff_Grid = 58,               // SGridData
        Diff_HDR = 59,                // uint8_t
        Diff_CanvasEdit = 60,         // uint8_t
        Diff_ShowGroupName = 61,      // uint8_t
    };

    CViewParam();

    bool SetCanvasSelectItem(int item);
    int GetCanvasSelectItem();
    bool SetCanvasSize(SSize size);
    SSize GetCanvasSize();
    bool SetBackgroundInfo(SBackgroundData info);
    SBackgroundData GetBackgroundInfo();
    bool SetBackgroundPicInfo(const char* data, uint64_t length);
    uint64_t GetBackgroundPicLength();
    // The picture buffer, or null when there is none. The memory stays
    // valid for the object's life.
    const char* GetBackgroundPictrue();
    std::string GetBackgroundMd5();
    bool SetGridInfo(SGridData grid);
    SGridData GetGridInfo();
    bool SetHDREnable(bool on);
    bool GetHDREnable();
    bool SetCanvasEditEnable(bool on);
    bool GetCanvasEditEnable();
    bool SetShowGroupName(bool on);
    bool GetShowGroupName();
    bool SetViewScaling(double scaling);
    double GetViewScaling();
    bool SetViewStartPos(SPoint pos);
    SPoint GetViewStartPos();

    void SetDefault();
    void Release();

    void CopyToOther(CViewParam* other);
    bool CompareWithOther(CViewParam* other);
    // One step per differing item (see EDiffItem); the steps own their records.
    std::vector<SStepInfo> GetDiffData(CViewParam* other);

private:
    void ClearPictureLocked();
    void EnsureBufferLocked();

    CReadWriteLock m_lock;
    SSize m_canvasSize{8192, 2160};
    int m_iCanvasSelectItem = 0;
    SBackgroundData m_backgroundInfo;
    std::unique_ptr<char[]> m_pPicture;  // allocated on first use, kept
    bool m_bHasPicture = false;
    uint64_t m_ullPictureLength = 0;
    SGridData m_grid;
    bool m_bHDREnable = false;
    bool m_bCanvasEditEnable = true;
    bool m_bShowGroupName = false;
    double m_dViewScaling = 0.5;
    SPoint m_viewStartPos{0, 0};
    std::string m_strBackgroundMd5;
};
