// Cabinet library and cabinet layout operations of the device object.

#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CDeviceBase.h"

// ---- ICabinetLibrary ----

bool CDeviceBase::SetCabinetLibData(char* data, int length)
{
    return MarkIfChanged(static_cast<ICabinetLibrary*>(m_pCabinetLibrary)->SetCabinetLibData(data, length));
}

int CDeviceBase::GetCabinetLibPackCount()
{
    return m_pCabinetLibrary->GetCabinetLibPackCount();
}

SCabinetLibPackInfo CDeviceBase::GetCabinetLibPackInfo(int index)
{
    return m_pCabinetLibrary->GetCabinetLibPackInfo(index);
}

SCabinetLibPackInfo CDeviceBase::GetCabinetLibPackInfo(SUUID pack)
{
    return m_pCabinetLibrary->GetCabinetLibPackInfo(pack);
}

bool CDeviceBase::AddCabinetLibPackInfo(SCabinetLibPackInfo info)
{
    return MarkIfChanged(m_pCabinetLibrary->AddCabinetLibPackInfo(std::move(info)));
}

bool CDeviceBase::DeleteCabinetLibPack(SUUID pack)
{
    return MarkIfChanged(m_pCabinetLibrary->DeleteCabinetLibPack(pack));
}

bool CDeviceBase::DeleteAllCabinetLibPack()
{
    return MarkIfChanged(m_pCabinetLibrary->DeleteAllCabinetLibPack());
}

bool CDeviceBase::SetCabinetPackZOrder(SUUID pack, int zOrder)
{
    return MarkIfChanged(m_pCabinetLibrary->SetCabinetPackZOrder(pack, zOrder));
}

int CDeviceBase::GetCabinetPackZOrder(SUUID pack)
{
    return m_pCabinetLibrary->GetCabinetPackZOrder(pack);
}

int CDeviceBase::GetCabinetParamCount()
{
    return m_pCabinetLibrary->GetCabinetParamCount();
}

int CDeviceBase::GetCabinetParamCount(SUUID pack)
{
    return m_pCabinetLibrary->GetCabinetParamCount(pack);
}

bool CDeviceBase::AddCabinetParam(SCabinetParam param)
{
    return m_pCabinetLibrary->AddCabinetParam(std::move(param));
}

SCabinetParam CDeviceBase::GetCabinetParamById(unsigned int id)
{
    return m_pCabinetLibrary->GetCabinetParamById(id);
}

SCabinetParam CDeviceBase::GetCabinetParamById(SUUID pack, unsigned int id)
{
    return m_pCabinetLibrary->GetCabinetParamById(pack, id);
}

bool CDeviceBase::GetAllCabinetParam(std::map<SUUID, std::map<unsigned int, SCabinetParam>>& params)
{
    return m_pCabinetLibrary->GetAllCabinetParam(params);
}

bool CDeviceBase::SetCabinetFirstUsePack(unsigned int id, SUUID pack)
{
    return m_pCabinetLibrary->SetCabinetFirstUsePack(id, pack);
}

bool CDeviceBase::SetCabinetParamAchievaleColor(unsigned int id, SDColorGamutInfo gamut)
{
    return m_pCabinetLibrary->SetCabinetParamAchievaleColor(id, gamut);
}

SSize CDeviceBase::GetCabinetParamSize(unsigned int id)
{
    return m_pCabinetLibrary->GetCabinetParamSize(id);
}

bool CDeviceBase::AddProjectTempCabinetParam(unsigned int)
{
    return false;
}

bool CDeviceBase::ResetCabinetLibrary()
{
    return MarkIfChanged(m_pCabinetLibrary->ResetCabinetLibrary());
}

// ---- ICabinetLayout: layers ----

bool CDeviceBase::AddNewLayer(SCanvasLayerInfo info)
{
    return MarkIfChanged(m_pCabinetLayout->AddNewLayer(std::move(info)));
}

bool CDeviceBase::DeleteLayer(SUUID id)
{
    return m_pCabinetLayout->DeleteLayer(id);
}

int CDeviceBase::GetLayerCount()
{
    return m_pCabinetLayout->GetLayerCount();
}

SUUID CDeviceBase::GetLayerID(int index)
{
    return m_pCabinetLayout->GetLayerID(index);
}

SCanvasLayerInfo CDeviceBase::GetLayerAllInfo(SUUID id)
{
    return m_pCabinetLayout->GetLayerAllInfo(id);
}

bool CDeviceBase::HoldsLayer(SUUID id)
{
    return m_pCabinetLayout->HoldsLayer(id);
}

bool CDeviceBase::GetAllLayersInfo(std::vector<SCanvasLayerInfo>& layers)
{
    return m_pCabinetLayout->GetAllLayersInfo(layers);
}

bool CDeviceBase::SetLayerName(SUUID id, std::string name)
{
    return MarkIfChanged(m_pCabinetLayout->SetLayerName(id, std::move(name)));
}

std::string CDeviceBase::GetLayerName(SUUID id)
{
    return m_pCabinetLayout->GetLayerName(id);
}

bool CDeviceBase::SetLayerZOrder(SUUID id, int zOrder)
{
    return MarkIfChanged(m_pCabinetLayout->SetLayerZOrder(id, zOrder));
}

int CDeviceBase::GetLayerZOrder(SUUID id)
{
    return m_pCabinetLayout->GetLayerZOrder(id);
}

bool CDeviceBase::SetLayerShowOnOff(SUUID id, bool show)
{
    return MarkIfChanged(m_pCabinetLayout->SetLayerShowOnOff(id, show));
}

bool CDeviceBase::GetLayerShowOnOff(SUUID id)
{
    return m_pCabinetLayout->GetLayerShowOnOff(id);
}

// ---- ICabinetLayout: groups ----

bool CDeviceBase::AddNewGroup(SGroupInfo info)
{
    return MarkIfChanged(m_pCabinetLayout->AddNewGroup(std::move(info)));
}

bool CDeviceBase::DeleteGroup(SUUID id)
{
    return MarkIfChanged(m_pCabinetLayout->DeleteGroup(id));
}

bool CDeviceBase::DeleteAllGroup()
{
    return MarkIfChanged(m_pCabinetLayout->DeleteAllGroup());
}

int CDeviceBase::GetGroupCount()
{
    return m_pCabinetLayout->GetGroupCount();
}

SUUID CDeviceBase::GetGroupID(int index)
{
    return m_pCabinetLayout->GetGroupID(index);
}

SGroupInfo CDeviceBase::GetGroupInfo(SUUID id)
{
    return m_pCabinetLayout->GetGroupInfo(id);
}

bool CDeviceBase::HoldsGroup(SUUID id)
{
    return m_pCabinetLayout->HoldsGroup(id);
}

void CDeviceBase::GetAllGroupInfo(std::vector<SGroupInfo>& groups)
{
    m_pCabinetLayout->GetAllGroupInfo(groups);
}

bool CDeviceBase::SetGroupSelect(SUUID id, bool select)
{
    return m_pCabinetLayout->SetGroupSelect(id, select);
}

bool CDeviceBase::GetGroupSelect(SUUID id)
{
    return m_pCabinetLayout->GetGroupSelect(id);
}

bool CDeviceBase::SetGroupName(SUUID id, std::string name)
{
    return MarkIfChanged(m_pCabinetLayout->SetGroupName(id, std::move(name)));
}

std::string CDeviceBase::GetGroupName(SUUID id)
{
    return m_pCabinetLayout->GetGroupName(id);
}

bool CDeviceBase::SetGroupColor(SUUID id, SColor color)
{
    return MarkIfChanged(m_pCabinetLayout->SetGroupColor(id, color));
}

SColor CDeviceBase::GetGroupColor(SUUID id)
{
    return m_pCabinetLayout->GetGroupColor(id);
}

bool CDeviceBase::SetGroupLockOnOff(SUUID id, bool lock)
{
    return MarkIfChanged(m_pCabinetLayout->SetGroupLockOnOff(id, lock));
}

bool CDeviceBase::GetGroupLockOnOff(SUUID id)
{
    return m_pCabinetLayout->GetGroupLockOnOff(id);
}

bool CDeviceBase::SetGroupPositon(SUUID id, SPoint position)
{
    return MarkIfChanged(m_pCabinetLayout->SetGroupPositon(id, position));
}

SPoint CDeviceBase::GetGroupPositon(SUUID id)
{
    return m_pCabinetLayout->GetGroupPositon(id);
}

bool CDeviceBase::SetGroupOverrideColor(SUUID id, SOverrideColor color)
{
    return MarkIfChanged(m_pCabinetLayout->SetGroupOverrideColor(id, color));
}

SOverrideColor CDeviceBase::GetGroupOverrideColor(SUUID id)
{
    return m_pCabinetLayout->GetGroupOverrideColor(id);
}

bool CDeviceBase::SetGroupOverrideGain(SUUID id, SOverrideGain gain)
{
    return MarkIfChanged(m_pCabinetLayout->SetGroupOverrideGain(id, gain));
}

SOverrideGain CDeviceBase::GetGroupOverrideGain(SUUID id)
{
    return m_pCabinetLayout->GetGroupOverrideGain(id);
}

// ---- ICabinetLayout: receiving cards ----

bool CDeviceBase::GetRcvInfoByCabinet(SUUID id, SReceiverStatus& info)
{
    return m_pCabinetLayout->GetRcvInfoByCabinet(id, info);
}

bool CDeviceBase::GetRcvInfoByGroup(SUUID id, std::vector<SReceiverStatus>& infos)
{
    return m_pCabinetLayout->GetRcvInfoByGroup(id, infos);
}

bool CDeviceBase::GetRcvInfoByParam(unsigned int paramType, std::vector<SReceiverStatus>& infos)
{
    return m_pCabinetLayout->GetRcvInfoByParam(paramType, infos);
}

// ---- ICabinetLayout: cabinets ----

bool CDeviceBase::DeleteAllCabinet(bool keepUsedParams)
{
    return MarkIfChanged(m_pCabinetLayout->DeleteAllCabinet(keepUsedParams));
}

int CDeviceBase::GetCabinetCount()
{
    return m_pCabinetLayout->GetCabinetCount();
}

uint64_t CDeviceBase::GetCabinetGeneration() const
{
    return m_pCabinetLayout->GetCabinetGeneration();
}

uint64_t CDeviceBase::GetCabinetEditCount() const
{
    return m_pCabinetLayout->GetCabinetEditCount();
}

SCabinetInfo CDeviceBase::GetCabinetInfo(SUUID id)
{
    return m_pCabinetLayout->GetCabinetInfo(id);
}

bool CDeviceBase::HoldsCabinet(SUUID id)
{
    return m_pCabinetLayout->HoldsCabinet(id);
}

void CDeviceBase::GetAllCabinetInfo(std::vector<SCabinetInfo>& cabinets)
{
    m_pCabinetLayout->GetAllCabinetInfo(cabinets);
}

void CDeviceBase::GetCabinetInfoByPort(int port, std::vector<SCabinetInfo>& cabinets)
{
    m_pCabinetLayout->GetCabinetInfoByPort(port, cabinets);
}

bool CDeviceBase::GetCabinetInfoByGroup(SUUID group, std::vector<SCabinetInfo>& cabinets)
{
    return m_pCabinetLayout->GetCabinetInfoByGroup(group, cabinets);
}

SDRect CDeviceBase::GetAreaByPort(int port)
{
    return m_pCabinetLayout->GetAreaByPort(port);
}

int CDeviceBase::GetCabinetPortIndex(SUUID id)
{
    return m_pCabinetLayout->GetCabinetPortIndex(id);
}

bool CDeviceBase::SetCabinetSelect(SUUID id, bool select)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetSelect(id, select));
}

bool CDeviceBase::GetCabinetSelect(SUUID id)
{
    return m_pCabinetLayout->GetCabinetSelect(id);
}

bool CDeviceBase::SetCabinetZOrder(SUUID id, int zOrder)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetZOrder(id, zOrder));
}

int CDeviceBase::GetCabinetZOrder(SUUID id)
{
    return m_pCabinetLayout->GetCabinetZOrder(id);
}

bool CDeviceBase::SetCabinetBelongLayer(SUUID id, SUUID layer)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetBelongLayer(id, layer));
}

SUUID CDeviceBase::GetCabinetBelongLayer(SUUID id)
{
    return m_pCabinetLayout->GetCabinetBelongLayer(id);
}

bool CDeviceBase::SetCabinetBelongGroup(SUUID id, SUUID group)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetBelongGroup(id, group));
}

SUUID CDeviceBase::GetCabinetBelongGroup(SUUID id)
{
    return m_pCabinetLayout->GetCabinetBelongGroup(id);
}

bool CDeviceBase::SetCabinetParamType(SUUID id, unsigned int paramType)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetParamType(id, paramType));
}

unsigned int CDeviceBase::GetCabinetParamType(SUUID id)
{
    return m_pCabinetLayout->GetCabinetParamType(id);
}

bool CDeviceBase::SetCabinetSize(SUUID id, SSize size)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetSize(id, size));
}

SSize CDeviceBase::GetCabinetSize(SUUID id)
{
    return m_pCabinetLayout->GetCabinetSize(id);
}

bool CDeviceBase::SetCabinetPosition(SUUID id, SPoint position)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetPosition(id, position));
}

SPoint CDeviceBase::GetCabinetPosition(SUUID id)
{
    return m_pCabinetLayout->GetCabinetPosition(id);
}

bool CDeviceBase::SetCabinetLayoutIndex(SUUID id, int stringIndex)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetLayoutIndex(id, stringIndex));
}

int CDeviceBase::GetCabinetLayoutIndex(SUUID id)
{
    return m_pCabinetLayout->GetCabinetLayoutIndex(id);
}

bool CDeviceBase::SetCabinetLockOnOff(SUUID id, bool lock)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetLockOnOff(id, lock));
}

bool CDeviceBase::GetCabinetpLockOnOff(SUUID id)
{
    return m_pCabinetLayout->GetCabinetpLockOnOff(id);
}

bool CDeviceBase::SetCabinetOverrideGain(SUUID id, SOverrideGain gain)
{
    return MarkIfChanged(m_pCabinetLayout->SetCabinetOverrideGain(id, gain));
}

SOverrideGain CDeviceBase::GetCabinetOverrideGain(SUUID id)
{
    return m_pCabinetLayout->GetCabinetOverrideGain(id);
}

// ---- ICabinetLayout: used parameters ----

void CDeviceBase::GetUsedParamInfo(std::vector<SCabinetParam>& params)
{
    m_pCabinetLayout->GetUsedParamInfo(params);
}

SCabinetParam CDeviceBase::GetUsedCabinetParamByID(unsigned int id)
{
    return m_pCabinetLayout->GetUsedCabinetParamByID(id);
}

bool CDeviceBase::SetUsedParamColorspace(unsigned int id, SCabinetColorSpace const& space)
{
    return MarkIfChanged(m_pCabinetLayout->SetUsedParamColorspace(id, space));
}

bool CDeviceBase::SetUsedParamAchievaleColor(unsigned int id, SDColorGamutInfo const& gamut)
{
    return MarkIfChanged(m_pCabinetLayout->SetUsedParamAchievaleColor(id, gamut));
}

void CDeviceBase::GetUsedParamColorspace(unsigned int id, SCabinetColorSpace& space)
{
    m_pCabinetLayout->GetUsedParamColorspace(id, space);
}

bool CDeviceBase::IsHasDiffColorGamut(unsigned int id)
{
    return m_pCabinetLayout->IsHasDiffColorGamut(id);
}

bool CDeviceBase::SetHasDiffColorGamut(unsigned int id, bool different)
{
    return m_pCabinetLayout->SetHasDiffColorGamut(id, different);
}
