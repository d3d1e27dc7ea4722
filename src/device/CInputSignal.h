#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/CDynaGamut.h"  // SInputColorSpace, SDynaColorSpaceDiff
#include "device/SignalLayer.h"
#include "device/StepInfo.h"
#include "device/StoreIfChanged.h"

typedef int32_t EZoomMode;

struct SHDRStatus {
    int32_t eHDRFormat = 2;
    int32_t eHDRColorSpace = 0;
    double dMinMasteringLuminance = 50.0;
    int32_t iMaxMasteringLuminance = 1000;
    int32_t iMaxCLL = 1000;
    int32_t iMaxFALL = 1000;
    double redX = 0.687, redY = 0.3128;
    double greenX = 0.188, greenY = 0.711;
    double blueX = 0.137, blueY = 0.051;
    double whiteX = 0.3127, whiteY = 0.3295;

    // Doubles within 1e-6 count as equal.
    bool operator==(const SHDRStatus& o) const;
};

struct SSFPStatus {
    bool bConnected = false;
    bool bHasVideo = false;
    bool bHasAudio = false;
    int32_t iVideoAddress = 0;
    int32_t iVideoPort = 0;

    bool operator==(const SSFPStatus& o) const = default;
};

struct SST2110Status {
    int32_t iCurrentSFP = 0;
    bool bRJ45Connected = false;
    int32_t iNetworkProtocol = 0;
    SSFPStatus sfp[2];
    bool bPTPOnline = false;
    bool bPTPSync = false;
    SDDateTime syncTime;

    // The network protocol is not compared.
    bool operator==(const SST2110Status& o) const;
};

// Reported state of one input.
struct SCnntSignalStatus {
    int32_t iInterfaceType = 0;
    int32_t iWidth = 1920;
    int32_t iHeight = 1080;
    double dFrameRate = 60.0;
    int32_t iColorDepth = 10;
    int32_t iSampling = 3;
    SHDRStatus hdrStatus;
    bool bInterlaced = false;
    SST2110Status st2110Status;

    // Every field but the interface type; frame rate within 1e-6.
    bool SameReport(const SCnntSignalStatus& o) const;
};

struct SEDIDSupport {
    int32_t iMaxWidth = 4096;
    int32_t iMaxHeight = 4096;
    int32_t iMaxPixels = 16777216;

    bool operator==(const SEDIDSupport& o) const = default;
};

struct SSignalEDID {
    int32_t width = 1920;
    int32_t height = 1080;
    double frameRate = 60.0;
    int32_t SelectIndex = 2;
    int32_t bitDepth = 0;

    // Frame rate within 1e-6 counts as equal.
    bool operator==(const SSignalEDID& o) const;
};

struct SColorFormat {
    int32_t eColorFormat = 0;
    int32_t eQuanRange = 0;

    bool operator==(const SColorFormat& o) const = default;
};

struct SColorAdjust {
    int32_t iBlackLevel = 100;
    int32_t iContrast = 100;
    int32_t iHue = 0;
    int32_t iSaturation = 100;

    bool operator==(const SColorAdjust& o) const = default;
};

// Red, green and blue in percent; components within 1e-6 count as equal.
struct SColorRGBLevel {
    double red = 100.0;
    double green = 100.0;
    double blue = 100.0;

    bool operator==(const SColorRGBLevel& o) const;
};
struct SColorHighlight : SColorRGBLevel {};
struct SColorShadow : SColorRGBLevel {};

struct SBalance {
    int32_t iBalance = 8;
    int32_t iDeEmphasis = 3;
    int32_t iOutputSwing = 3;

    bool operator==(const SBalance& o) const = default;
};

// One input signal: reported state (mask to EDID support) and the project
// settings of the input.
struct SInputSignal {
    SSignalMask mask;
    bool bConnected = true;
    SCnntSignalStatus status;
    SEDIDSupport edidSupport;
    SSignalEDID edid;
    SColorFormat colorFormat;
    SColorAdjust colorAdjust;
    SColorHighlight highlight;
    SColorShadow shadow;
    SInputColorSpace colorSpace;
    SBalance balance;
    bool bLowLatency = false;
    bool bCropEnable = false;
    SDRect viewportRect{0, 0, 1920, 1080};
    EZoomMode eViewportType = 3;

    bool operator==(const SInputSignal& o) const;
    bool operator!=(const SInputSignal& o) const { return !(*this == o); }
};

// HDR settings of the whole processor.
struct SGlobalHDRInfo {
    int32_t eHDRFormat = 1;
    bool bPQMaxCLLOverrideOnOff = false;
    int32_t iPQMaxCLLOverrideValue = 1000;
    double dPQGain = 1.0;
    bool bPQAutoBrighten = false;
    bool bHLGHDRDynamicCalibration = false;
};

struct SReferenceInStatus {
    bool bConnected = false;
    double dFrameRate = 0.0;
};

// Values of the difference steps: the signal's mask, then the request's fields.
struct SSignalEDIDDiff {
    int32_t signalKey[5] = {0, 0, 0, 0, -1};
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;  // times 100
    int32_t selectIndex = 0;
    int32_t bitDepth = 0;
};
struct SSignalFormatDiff {
    int32_t signalKey[5] = {0, 0, 0, 0, -1};
    int32_t eColorFormat = 0;
    int32_t eQuanRange = 0;
};
struct SSignalColorAdjustDiff {
    int32_t signalKey[5] = {0, 0, 0, 0, -1};
    int32_t blackLevel = 0;
    int32_t contrast = 0;
    int32_t hue = 0;
    int32_t saturation = 0;
};
// Highlight or shadow, components truncated.
struct SSignalRGBDiff {
    int32_t signalKey[5] = {0, 0, 0, 0, -1};
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};
struct SSignalBalanceDiff {
    int32_t signalKey[5] = {0, 0, 0, 0, -1};
    int32_t balance = 0;
    int32_t deEmphasis = 0;
    int32_t outputSwing = 0;
};

// The processor's input signals with their settings, the signal layers of
// the canvas, the global HDR settings and the reference input.
class CInputSignal {
public:
    enum EDiffItem : int32_t {
        Diff_EDID = 2,          // SSignalEDIDDiff
        Diff_ColorFormat = 3,   // SSignalFormatDiff
        Diff_ColorAdjust = 5,   // SSignalColorAdjustDiff
        Diff_Highlight = 6,     // SSignalRGBDiff
        Diff_Shadow = 7,        // SSignalRGBDiff
        Diff_ColorSpace = 8,    // SDynaColorSpaceDiff, values times 10000
        Diff_Balance = 9,       // SSignalBalanceDiff
    };

    CInputSignal();
    ~CInputSignal();
    CInputSignal(const CInputSignal&) = delete;
    CInputSignal& operator=(const CInputSignal&) = delete;

    // Project settings of every held signal back to their defaults; layers
    // removed, layout type 6, HDR settings default.
    void SetDefault();

    // A hardware report: known signals keep their settings and take the
    // reported state; unlisted ones are dropped. True when the list changed.
    bool SetInputSignalInfos(const std::vector<SInputSignal>& infos);
    void GetInputSignalInfos(std::vector<SInputSignal>& infos);
    // Adds a signal or updates the reported state of a known one.
    bool AddInputSignalInfo(const SInputSignal& info);
    bool RemoveInputSignalInfo(const SSignalMask& mask);
    void GetInputSignalMasks(std::vector<SSignalMask>& masks);
    int GetAccessCount();
    SSignalMask GetAccessMask(int index);
    SInputSignal GetInputSignal(const SSignalMask& mask);

    bool IsSignalConnected(const SSignalMask& mask);
    // Disconnecting also clears the resolution and the ST 2110 status.
    bool SetSignalConnected(const SSignalMask& mask, bool connected);
    SCnntSignalStatus GetStatus(const SSignalMask& mask);
    void SetSignalStatus(const SSignalMask& mask, const SCnntSignalStatus& status);
    bool SetEDIDSupport(const SSignalMask& mask, const SEDIDSupport& support);
    SEDIDSupport GetEDIDSupport(const SSignalMask& mask);

    bool SetEDID(const SSignalMask& mask, const SSignalEDID& edid);
    SSignalEDID GetEDID(const SSignalMask& mask);
    bool SetColorFormat(const SSignalMask& mask, const SColorFormat& format);
    SColorFormat GetColorFormat(const SSignalMask& mask);
    bool SetColorAdjust(const SSignalMask& mask, const SColorAdjust& adjust);
    SColorAdjust GetColorAdjust(const SSignalMask& mask);
    bool SetColorHighlight(const SSignalMask& mask, const SColorHighlight& highlight);
    SColorHighlight GetColorHighlight(const SSignalMask& mask);
    bool SetColorShadow(const SSignalMask& mask, const SColorShadow& shadow);
    SColorShadow GetColorShadow(const SSignalMask& mask);
    bool SetColorSpace(const SSignalMask& mask, const SInputColorSpace& space);
    SInputColorSpace GetColorSpace(const SSignalMask& mask);
    bool SetBalance(const SSignalMask& mask, const SBalance& balance);
    SBalance GetBalance(const SSignalMask& mask);
    bool SetLowLatency(const SSignalMask& mask, bool on);
    bool GetLowLatency(const SSignalMask& mask);
    bool SetViewportRt(const SSignalMask& mask, const SDRect& rect);
    SDRect GetViewportRt(const SSignalMask& mask);
    bool SetViewportType(const SSignalMask& mask, EZoomMode type);
    EZoomMode GetViewportType(const SSignalMask& mask);
    bool SetViewportCropEnable(const SSignalMask& mask, bool on);
    bool GetViewportCropEnable(const SSignalMask& mask);

    bool SetGlobalHDRInfo(const SGlobalHDRInfo& info);
    SGlobalHDRInfo GetGlobalHDRInfo();
    bool SetReferenceInStatus(const SReferenceInStatus& status);
    void GetReferenceInStatus(SReferenceInStatus& status);

    // Signal layers (CInputSignalLayers.cpp).
    bool SetSignalLayerLayoutType(ESignalLayoutType type);
    ESignalLayoutType GetSignalLayerLayoutType();
    // Refused (false, layout type back to 6) when the layer's input is not held.
    bool AddSignalLayer(const SUUID& id, const SSignalLayer& layer);
    SSignalLayer GetSignalLayer(const SUUID& id);
    bool HoldsSignalLayer(const SUUID& id);
    int GetSignalLayerCount();
    // Layers stacked above the removed one move down by one.
    bool RemoveSignalLayer(const SUUID& id);
    bool ClearAllSignalLayer();
    bool GetAllSignalLayerInfos(std::vector<SSignalLayer>& layers);
    bool GetAllSignalLayerInfos(std::map<SUUID, SSignalLayer>& layers);
    bool SetSignalLayerRect(const SUUID& id, const SDRect& rect);
    SDRect GetSignalLayerRect(const SUUID& id);
    bool SetSignalLayerAspectRatio(const SUUID& id, EAspectRatio ratio);
    EAspectRatio GetSignalLayerAspectRatio(const SUUID& id);
    bool SetSignalLayerZValue(const SUUID& id, int zValue);
    int GetSignalLayerZValue(const SUUID& id);
    bool SetSignalLayerLock(const SUUID& id, bool locked);
    bool GetSignalLayerLock(const SUUID& id);
    bool SetSignalLayerSignalMask(const SUUID& id, const SSignalMask& mask);
    SSignalMask GetLayerMaskByID(const SUUID& id);
    // Crop and show rectangle of every layer of the input, keyed by zValue.
    void GetViewportShowRect(const SSignalMask& mask, std::map<int, SCropLayerInfo>& result);

    // Adds the signals the other lacks and copies the colour space of those
    // it holds. The other object is written without its lock: it must be
    // private to the caller.
    void CopyToOther(CInputSignal* other);
    bool CompareWithOther(CInputSignal* other);
    std::vector<SStepInfo> GetDiffData(CInputSignal* other);

private:
    // Both maps hold equal records under masks that are the same signals.
    static bool SameSignals(const std::map<SSignalMask, SInputSignal>& a,
                            const std::map<SSignalMask, SInputSignal>& b);
    // Stores value into the member of the entry under key when it differs.
    template <typename Map, typename T>
    bool StoreIn(Map& map, const typename Map::key_type& key, T Map::mapped_type::*member, const T& value)
    {
        CWriteLocker locker(&m_lock);
        auto it = map.find(key);
        return it != map.end() && StoreIfChanged(it->second.*member, value);
    }
    // The member of the entry under key, or absent.
    template <typename Map, typename T>
    T ReadFrom(Map& map, const typename Map::key_type& key, T Map::mapped_type::*member, const T& absent)
    {
        CReadLocker locker(&m_lock);
        auto it = map.find(key);
        return it == map.end() ? absent : it->second.*member;
    }

    CReadWriteLock m_lock;
    SReferenceInStatus m_referenceIn;
    std::map<SSignalMask, SInputSignal> m_mapSignals;
    std::map<SUUID, SSignalLayer> m_mapLayers;
    ESignalLayoutType m_eLayoutType = 6;
    SGlobalHDRInfo m_globalHDR;
};
