// Input-signal and signal-layer operations of the device: each forwards to
// the input-signal object; the project settings mark the project modified
// when they change, the reported state and the layout type do not.
#include "device/CDeviceBase.h"
#include "device/CInputSignal.h"

bool CDeviceBase::SetReferenceInStatus(SReferenceInStatus& status)
{
    return m_pInputSignal->SetReferenceInStatus(status);
}

void CDeviceBase::GetReferenceInStatus(SReferenceInStatus& status)
{
    m_pInputSignal->GetReferenceInStatus(status);
}

bool CDeviceBase::SetInputSignalInfos(std::vector<SInputSignal>& infos)
{
    return m_pInputSignal->SetInputSignalInfos(infos);
}

void CDeviceBase::GetInputSignalInfos(std::vector<SInputSignal>& infos)
{
    m_pInputSignal->GetInputSignalInfos(infos);
}

bool CDeviceBase::AddInputSignalInfo(SInputSignal& info)
{
    return m_pInputSignal->AddInputSignalInfo(info);
}

bool CDeviceBase::RemoveInputSignalInfo(SSignalMask& mask)
{
    return m_pInputSignal->RemoveInputSignalInfo(mask);
}

void CDeviceBase::GetInputSignalMasks(std::vector<SSignalMask>& masks)
{
    m_pInputSignal->GetInputSignalMasks(masks);
}

int CDeviceBase::GetAccessCount()
{
    return m_pInputSignal->GetAccessCount();
}

SSignalMask CDeviceBase::GetAccessMask(int index)
{
    return m_pInputSignal->GetAccessMask(index);
}

SInputSignal CDeviceBase::GetInputSignal(const SSignalMask& mask)
{
    return m_pInputSignal->GetInputSignal(mask);
}

bool CDeviceBase::IsSignalConnected(SSignalMask mask)
{
    return m_pInputSignal->IsSignalConnected(mask);
}

bool CDeviceBase::SetSignalConnected(SSignalMask mask, bool connected)
{
    return m_pInputSignal->SetSignalConnected(mask, connected);
}

SCnntSignalStatus CDeviceBase::GetStatus(SSignalMask mask)
{
    return m_pInputSignal->GetStatus(mask);
}

void CDeviceBase::SetSignalStatus(SSignalMask mask, SCnntSignalStatus& status)
{
    m_pInputSignal->SetSignalStatus(mask, status);
}

bool CDeviceBase::SetEDID(SSignalMask mask, SSignalEDID edid)
{
    return MarkIfChanged(m_pInputSignal->SetEDID(mask, edid));
}

SSignalEDID CDeviceBase::GetEDID(SSignalMask mask)
{
    return m_pInputSignal->GetEDID(mask);
}

bool CDeviceBase::SetEDIDSupport(SSignalMask mask, SEDIDSupport support)
{
    return m_pInputSignal->SetEDIDSupport(mask, support);
}

SEDIDSupport CDeviceBase::GetEDIDSupport(SSignalMask mask)
{
    return m_pInputSignal->GetEDIDSupport(mask);
}

bool CDeviceBase::SetColorFormat(SSignalMask mask, SColorFormat format)
{
    return MarkIfChanged(m_pInputSignal->SetColorFormat(mask, format));
}

SColorFormat CDeviceBase::GetColorFormat(SSignalMask mask)
{
    return m_pInputSignal->GetColorFormat(mask);
}

bool CDeviceBase::SetColorAdjust(SSignalMask mask, SColorAdjust adjust)
{
    return MarkIfChanged(m_pInputSignal->SetColorAdjust(mask, adjust));
}

SColorAdjust CDeviceBase::GetColorAdjust(SSignalMask mask)
{
    return m_pInputSignal->GetColorAdjust(mask);
}

bool CDeviceBase::SetColorHighlight(SSignalMask mask, SColorHighlight highlight)
{
    return MarkIfChanged(m_pInputSignal->SetColorHighlight(mask, highlight));
}

SColorHighlight CDeviceBase::GetColorHighlight(SSignalMask mask)
{
    return m_pInputSignal->GetColorHighlight(mask);
}

bool CDeviceBase::SetColorShadow(SSignalMask mask, SColorShadow shadow)
{
    return MarkIfChanged(m_pInputSignal->SetColorShadow(mask, shadow));
}

SColorShadow CDeviceBase::GetColorShadow(SSignalMask mask)
{
    return m_pInputSignal->GetColorShadow(mask);
}

bool CDeviceBase::SetBalance(SSignalMask mask, SBalance balance)
{
    return MarkIfChanged(m_pInputSignal->SetBalance(mask, balance));
}

SBalance CDeviceBase::GetBalance(SSignalMask mask)
{
    return m_pInputSignal->GetBalance(mask);
}

bool CDeviceBase::SetSignalLowLatency(SSignalMask mask, bool on)
{
    return MarkIfChanged(m_pInputSignal->SetLowLatency(mask, on));
}

bool CDeviceBase::GetSignalLowLatency(SSignalMask mask)
{
    return m_pInputSignal->GetLowLatency(mask);
}

bool CDeviceBase::SetColorSpace(SSignalMask mask, SInputColorSpace space)
{
    return MarkIfChanged(m_pInputSignal->SetColorSpace(mask, space));
}

SInputColorSpace CDeviceBase::GetColorSpace(SSignalMask mask)
{
    return m_pInputSignal->GetColorSpace(mask);
}

bool CDeviceBase::SetSignalLayerLayoutType(ESignalLayoutType type)
{
    return m_pInputSignal->SetSignalLayerLayoutType(type);
}

ESignalLayoutType CDeviceBase::GetSignalLayerLayoutType()
{
    return m_pInputSignal->GetSignalLayerLayoutType();
}

bool CDeviceBase::SetViewportRt(SSignalMask mask, SDRect rect)
{
    return MarkIfChanged(m_pInputSignal->SetViewportRt(mask, rect));
}

SDRect CDeviceBase::GetViewportRt(SSignalMask mask)
{
    return m_pInputSignal->GetViewportRt(mask);
}

bool CDeviceBase::SetViewportType(SSignalMask mask, EZoomMode type)
{
    return MarkIfChanged(m_pInputSignal->SetViewportType(mask, type));
}

EZoomMode CDeviceBase::GetViewportType(SSignalMask mask)
{
    return m_pInputSignal->GetViewportType(mask);
}

bool CDeviceBase::SetViewportCropEnable(SSignalMask mask, bool on)
{
    return MarkIfChanged(m_pInputSignal->SetViewportCropEnable(mask, on));
}

bool CDeviceBase::GetViewportCropEnable(SSignalMask mask)
{
    return m_pInputSignal->GetViewportCropEnable(mask);
}

void CDeviceBase::GetViewportShowRect(SSignalMask mask, std::map<int, SCropLayerInfo>& result)
{
    m_pInputSignal->GetViewportShowRect(mask, result);
}

bool CDeviceBase::SetGlobalHDRInfo(SGlobalHDRInfo info)
{
    return MarkIfChanged(m_pInputSignal->SetGlobalHDRInfo(info));
}

SGlobalHDRInfo CDeviceBase::GetGlobalHDRInfo()
{
    return m_pInputSignal->GetGlobalHDRInfo();
}

bool CDeviceBase::AddSignalLayer(SUUID id, SSignalLayer layer)
{
    return MarkIfChanged(m_pInputSignal->AddSignalLayer(id, layer));
}

SSignalLayer CDeviceBase::GetSignalLayer(SUUID id)
{
    return m_pInputSignal->GetSignalLayer(id);
}

bool CDeviceBase::HoldsSignalLayer(SUUID id)
{
    return m_pInputSignal->HoldsSignalLayer(id);
}

int CDeviceBase::GetSignalLayerCount()
{
    return m_pInputSignal->GetSignalLayerCount();
}

bool CDeviceBase::RemoveSignalLayer(SUUID id)
{
    return MarkIfChanged(m_pInputSignal->RemoveSignalLayer(id));
}

bool CDeviceBase::ClearAllSignalLayer()
{
    return MarkIfChanged(m_pInputSignal->ClearAllSignalLayer());
}

bool CDeviceBase::GetAllSignalLayerInfos(std::vector<SSignalLayer>& layers)
{
    return m_pInputSignal->GetAllSignalLayerInfos(layers);
}

bool CDeviceBase::SetSignalLayerRect(SUUID id, SDRect rect)
{
    return MarkIfChanged(m_pInputSignal->SetSignalLayerRect(id, rect));
}

SDRect CDeviceBase::GetSignalLayerRect(SUUID id)
{
    return m_pInputSignal->GetSignalLayerRect(id);
}

bool CDeviceBase::SetSignalLayerAspectRatio(SUUID id, EAspectRatio ratio)
{
    return MarkIfChanged(m_pInputSignal->SetSignalLayerAspectRatio(id, ratio));
}

EAspectRatio CDeviceBase::GetSignalLayerAspectRatio(SUUID id)
{
    return m_pInputSignal->GetSignalLayerAspectRatio(id);
}

SSignalMask CDeviceBase::GetLayerMaskByID(SUUID id)
{
    return m_pInputSignal->GetLayerMaskByID(id);
}

bool CDeviceBase::SetSignalLayerZValue(SUUID id, int zValue)
{
    return MarkIfChanged(m_pInputSignal->SetSignalLayerZValue(id, zValue));
}

int CDeviceBase::GetSignalLayerZValue(SUUID id)
{
    return m_pInputSignal->GetSignalLayerZValue(id);
}

bool CDeviceBase::SetSignalLayerLock(SUUID id, bool locked)
{
    return MarkIfChanged(m_pInputSignal->SetSignalLayerLock(id, locked));
}

bool CDeviceBase::GetSignalLayerLock(SUUID id)
{
    return m_pInputSignal->GetSignalLayerLock(id);
}

bool CDeviceBase::SetSignalLayerSignalMask(SUUID id, SSignalMask mask)
{
    return MarkIfChanged(m_pInputSignal->SetSignalLayerSignalMask(id, mask));
}
