/*
 * Declares access to input signals, the reference input, global HDR values and signal layers.
 * Settings of a signal are keyed by SSignalMask and those of a layer by SUUID. A layer refers to a
 * signal through its mask, so a caller can go from layer id to mask and from there to the signal's
 * own settings. Signals can be walked with GetAccessCount and GetAccessMask or fetched as a list.
 */
#pragma once

#include <map>
#include <vector>

#include "device/CInputSignal.h"

// Input signals, reference input, global HDR settings and signal layers.
class IInputSignal {
public:
    virtual bool SetReferenceInStatus(SReferenceInStatus& status) = 0;
    virtual void GetReferenceInStatus(SReferenceInStatus& status) = 0;
    // Takes a whole list, where AddInputSignalInfo takes one signal. Both use non-const
    // references, so the caller needs named objects.
    virtual bool SetInputSignalInfos(std::vector<SInputSignal>& infos) = 0;
    virtual void GetInputSignalInfos(std::vector<SInputSignal>& infos) = 0;
    virtual bool AddInputSignalInfo(SInputSignal& info) = 0;
    // A mask returned by GetAccessMask has to be stored in a variable first, since standard C++
    // does not bind a temporary to this reference.
    virtual bool RemoveInputSignalInfo(SSignalMask& mask) = 0;
    virtual void GetInputSignalMasks(std::vector<SSignalMask>& masks) = 0;
    virtual int GetAccessCount() = 0;
    virtual SSignalMask GetAccessMask(int index) = 0;
    // The const reference accepts a temporary, so GetAccessMask can be nested directly in this
    // call.
    virtual SInputSignal GetInputSignal(const SSignalMask& mask) = 0;
    virtual bool IsSignalConnected(SSignalMask mask) = 0;
    virtual bool SetSignalConnected(SSignalMask mask, bool connected) = 0;
    virtual SCnntSignalStatus GetStatus(SSignalMask mask) = 0;
    virtual bool SetEDID(SSignalMask mask, SSignalEDID edid) = 0;
    virtual SSignalEDID GetEDID(SSignalMask mask) = 0;
    virtual bool SetEDIDSupport(SSignalMask mask, SEDIDSupport support) = 0;
    virtual SEDIDSupport GetEDIDSupport(SSignalMask mask) = 0;
    virtual bool SetColorFormat(SSignalMask mask, SColorFormat format) = 0;
    virtual SColorFormat GetColorFormat(SSignalMask mask) = 0;
    virtual bool SetColorAdjust(SSignalMask mask, SColorAdjust adjust) = 0;
    virtual SColorAdjust GetColorAdjust(SSignalMask mask) = 0;
    virtual bool SetColorHighlight(SSignalMask mask, SColorHighlight highlight) = 0;
    virtual SColorHighlight GetColorHighlight(SSignalMask mask) = 0;
    virtual bool SetColorShadow(SSignalMask mask, SColorShadow shadow) = 0;
    virtual SColorShadow GetColorShadow(SSignalMask mask) = 0;
    virtual bool SetBalance(SSignalMask mask, SBalance balance) = 0;
    virtual SBalance GetBalance(SSignalMask mask) = 0;
    virtual bool SetSignalLowLatency(SSignalMask mask, bool on) = 0;
    virtual bool GetSignalLowLatency(SSignalMask mask) = 0;
    // SInputColorSpace is also the type IDynaGamut uses, so a value can pass between the two
    // without conversion.
    virtual bool SetColorSpace(SSignalMask mask, SInputColorSpace space) = 0;
    virtual SInputColorSpace GetColorSpace(SSignalMask mask) = 0;
    virtual bool SetSignalLayerLayoutType(ESignalLayoutType type) = 0;
    virtual ESignalLayoutType GetSignalLayerLayoutType() = 0;
    // A viewport is described in three parts, rectangle, zoom mode and crop switch, each set by
    // its own call with the same mask.
    virtual bool SetViewportRt(SSignalMask mask, SDRect rect) = 0;
    virtual SDRect GetViewportRt(SSignalMask mask) = 0;
    virtual bool SetViewportType(SSignalMask mask, EZoomMode type) = 0;
    virtual EZoomMode GetViewportType(SSignalMask mask) = 0;
    virtual bool SetViewportCropEnable(SSignalMask mask, bool on) = 0;
    virtual bool GetViewportCropEnable(SSignalMask mask) = 0;
    // Fills a map keyed by int because one signal can yield several crop entries.
    virtual void GetViewportShowRect(SSignalMask mask, std::map<int, SCropLayerInfo>& result) = 0;
    // Takes no mask, so these HDR values are not tied to one signal.
    virtual bool SetGlobalHDRInfo(SGlobalHDRInfo info) = 0;
    virtual SGlobalHDRInfo GetGlobalHDRInfo() = 0;
    // The caller supplies the id, which then serves as the handle for the other calls on this
    // layer.
    virtual bool AddSignalLayer(SUUID id, SSignalLayer layer) = 0;
    virtual SSignalLayer GetSignalLayer(SUUID id) = 0;
    virtual bool RemoveSignalLayer(SUUID id) = 0;
    virtual bool ClearAllSignalLayer() = 0;
    virtual bool GetAllSignalLayerInfos(std::vector<SSignalLayer>& layers) = 0;
    virtual bool SetSignalLayerRect(SUUID id, SDRect rect) = 0;
    virtual SDRect GetSignalLayerRect(SUUID id) = 0;
    virtual bool SetSignalLayerAspectRatio(SUUID id, EAspectRatio ratio) = 0;
    virtual EAspectRatio GetSignalLayerAspectRatio(SUUID id) = 0;
    // Leads from a layer to its signal, so that the calls keyed by mask can be used for what the
    // layer refers to.
    virtual SSignalMask GetLayerMaskByID(SUUID id) = 0;
    virtual bool SetSignalLayerZValue(SUUID id, int zValue) = 0;
    virtual int GetSignalLayerZValue(SUUID id) = 0;
    virtual bool SetSignalLayerLock(SUUID id, bool locked) = 0;
    virtual bool GetSignalLayerLock(SUUID id) = 0;
    // Points the layer at another signal while its id stays the same, so callers can keep the
    // handle they hold.
    virtual bool SetSignalLayerSignalMask(SUUID id, SSignalMask mask) = 0;

protected:
    ~IInputSignal() = default;
};
