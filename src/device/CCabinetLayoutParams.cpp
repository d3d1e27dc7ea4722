// Cabinet parameters in use by the layout and their colour data.

#include "device/AchievableColor.h"
#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"

void CCabinetLayout::CountParamUse(uint32_t type)
{
    auto it = m_mapUsedParams.find(type);
    if (it != m_mapUsedParams.end()) {
        ++it->second.iUseCount;
        return;
    }
    if (m_pCabinetLibrary == nullptr)
        return;
    SCabinetParam param = m_pCabinetLibrary->GetCabinetParamById(type);
    if (param.param_id == 0)
        return;  // unknown to the library: the cabinet keeps its type without a used parameter
    m_mapUsedParams[type] = SUsedCabinetParam{1, std::move(param)};
}

void CCabinetLayout::DropParamUse(uint32_t type)
{
    auto it = m_mapUsedParams.find(type);
    if (it == m_mapUsedParams.end())
        return;
    if (--it->second.iUseCount < 1)
        m_mapUsedParams.erase(it);
}

bool CCabinetLayout::DeleteAllUsedParams()
{
    CWriteLocker locker(&m_lock);
    m_mapUsedParams.clear();
    return true;
}

bool CCabinetLayout::AddNullUsedParam(SCabinetParam const& param)
{
    CWriteLocker locker(&m_lock);
    m_mapUsedParams.try_emplace(param.param_id, SUsedCabinetParam{0, param});
    return true;
}

void CCabinetLayout::GetUsedParamInfo(std::vector<SCabinetParam>& params)
{
    CReadLocker locker(&m_lock);
    params.clear();
    params.reserve(m_mapUsedParams.size());
    for (const auto& [id, used] : m_mapUsedParams)
        params.push_back(used.param);
}

SCabinetParam CCabinetLayout::GetUsedCabinetParamByID(unsigned int id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapUsedParams.find(id);
    return it == m_mapUsedParams.end() ? SCabinetParam() : it->second.param;
}

bool CCabinetLayout::IsExistUsedParam(unsigned int id)
{
    CReadLocker locker(&m_lock);
    return m_mapUsedParams.count(id) > 0;
}

int CCabinetLayout::GetUsedParamCount(unsigned int id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapUsedParams.find(id);
    return it == m_mapUsedParams.end() ? 0 : it->second.iUseCount;
}

bool CCabinetLayout::SetUsedParamColorspace(unsigned int id, SCabinetColorSpace const& space)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapUsedParams.find(id);
    if (it == m_mapUsedParams.end())
        return false;
    it->second.param.color_space = space;
    return true;
}

void CCabinetLayout::GetUsedParamColorspace(unsigned int id, SCabinetColorSpace& space)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapUsedParams.find(id);
    if (it != m_mapUsedParams.end())
        space = it->second.param.color_space;
}

bool CCabinetLayout::SetUsedParamAchievaleColor(unsigned int id, SDColorGamutInfo const& gamut)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapUsedParams.find(id);
    if (it == m_mapUsedParams.end())
        return false;
    return StoreAchievableColor(it->second.param.color_space, gamut);
}

bool CCabinetLayout::IsHasDiffColorGamut(unsigned int id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapDiffGamut.find(id);
    return it != m_mapDiffGamut.end() && it->second;
}

bool CCabinetLayout::SetHasDiffColorGamut(unsigned int id, bool different)
{
    CWriteLocker locker(&m_lock);
    auto [it, inserted] = m_mapDiffGamut.try_emplace(id, different);
    if (inserted)
        return true;
    if (it->second == different)
        return false;
    it->second = different;
    return true;
}
