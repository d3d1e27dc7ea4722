#include "device/CCabinetLibraryData.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

#include "device/AchievableColor.h"

CCabinetLibraryData::~CCabinetLibraryData()
{
    CWriteLocker locker(&m_lock);
    m_mapPacks.clear();
    m_mapParams.clear();
}

bool CCabinetLibraryData::SetCabinetLibData(char*, int)
{
    return true;
}

int CCabinetLibraryData::GetCabinetLibPackCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapPacks.size());
}

SCabinetLibPackInfo CCabinetLibraryData::GetCabinetLibPackInfo(int index)
{
    CReadLocker locker(&m_lock);
    if (index < 0 || index >= static_cast<int>(m_mapPacks.size()))
        return SCabinetLibPackInfo();
    return std::next(m_mapPacks.begin(), index)->second;
}

SCabinetLibPackInfo CCabinetLibraryData::GetCabinetLibPackInfo(SUUID pack)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapPacks.find(pack);
    return it == m_mapPacks.end() ? SCabinetLibPackInfo() : it->second;
}

bool CCabinetLibraryData::AddCabinetLibPackInfo(SCabinetLibPackInfo info)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapPacks.find(info.packId);
    if (it != m_mapPacks.end()) {
        info.iZOrder = it->second.iZOrder;
        auto params = m_mapParams.find(info.packId);
        if (params != m_mapParams.end())
            params->second.clear();
    }
    m_mapPacks[info.packId] = info;
    return true;
}

bool CCabinetLibraryData::DeleteCabinetLibPack(SUUID pack)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapPacks.find(pack);
    if (it == m_mapPacks.end())
        return false;
    const int32_t z = it->second.iZOrder;
    m_mapPacks.erase(it);
    for (auto& [id, info] : m_mapPacks) {
        if (info.iZOrder > z)
            --info.iZOrder;
    }
    auto params = m_mapParams.find(pack);
    if (params != m_mapParams.end())
        params->second.clear();
    return true;
}

bool CCabinetLibraryData::DeleteAllCabinetLibPack()
{
    CWriteLocker locker(&m_lock);
    if (m_mapPacks.empty() && m_mapParams.empty())
        return false;
    m_mapPacks.clear();
    m_mapParams.clear();
    return true;
}

bool CCabinetLibraryData::SetCabinetPackZOrder(SUUID pack, int zOrder)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapPacks.find(pack);
    if (it == m_mapPacks.end())
        return false;
    it->second.iZOrder = zOrder;
    return true;
}

int CCabinetLibraryData::GetCabinetPackZOrder(SUUID pack)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapPacks.find(pack);
    return it == m_mapPacks.end() ? 0 : it->second.iZOrder;
}

int CCabinetLibraryData::GetCabinetParamCount()
{
    CReadLocker locker(&m_lock);
    size_t count = 0;
    for (const auto& [pack, params] : m_mapParams)
        count += params.size();
    return static_cast<int>(count);
}

int CCabinetLibraryData::GetCabinetParamCount(SUUID pack)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapParams.find(pack);
    return it == m_mapParams.end() ? 0 : static_cast<int>(it->second.size());
}

bool CCabinetLibraryData::AddCabinetParam(SCabinetParam param)
{
    CWriteLocker locker(&m_lock);
    const SUUID pack = param.pack_id;
    const unsigned int id = param.param_id;
    m_mapParams[pack][id] = std::move(param);
    return true;
}

SCabinetParam CCabinetLibraryData::GetCabinetParamById(unsigned int id)
{
    CReadLocker locker(&m_lock);
    const SCabinetParam* candidate = nullptr;
    for (const auto& [pack, params] : m_mapParams) {
        auto it = params.find(id);
        if (it == params.end())
            continue;
        if (candidate == nullptr)
            candidate = &it->second;
        if (it->second.first_use)
            return it->second;
    }
    return candidate != nullptr ? *candidate : SCabinetParam();
}

SCabinetParam CCabinetLibraryData::GetCabinetParamById(SUUID pack, unsigned int id)
{
    CReadLocker locker(&m_lock);
    auto params = m_mapParams.find(pack);
    if (params == m_mapParams.end())
        return SCabinetParam();
    auto it = params->second.find(id);
    return it == params->second.end() ? SCabinetParam() : it->second;
}

bool CCabinetLibraryData::GetAllCabinetParam(std::map<SUUID, std::map<unsigned int, SCabinetParam>>& params)
{
    CReadLocker locker(&m_lock);
    params = m_mapParams;
    return true;
}

bool CCabinetLibraryData::SetCabinetFirstUsePack(unsigned int id, SUUID pack)
{
    CWriteLocker locker(&m_lock);
    for (auto& [packId, params] : m_mapParams) {
        auto it = params.find(id);
        if (it != params.end())
            it->second.first_use = (packId == pack);
    }
    return true;
}

SCabinetParam* CCabinetLibraryData::FirstHolder(unsigned int id)
{
    for (auto& [pack, params] : m_mapParams) {
        auto it = params.find(id);
        if (it != params.end())
            return &it->second;
    }
    return nullptr;
}

bool CCabinetLibraryData::SetCabinetParamAchievaleColor(unsigned int id, SDColorGamutInfo gamut)
{
    CWriteLocker locker(&m_lock);
    SCabinetParam* param = FirstHolder(id);
    return param != nullptr && StoreAchievableColor(param->color_space, gamut);
}

SSize CCabinetLibraryData::GetCabinetParamSize(unsigned int id)
{
    CReadLocker locker(&m_lock);
    const SCabinetParam* param = FirstHolder(id);
    return param != nullptr ? SSize{param->width, param->height} : SSize{128, 128};
}

bool CCabinetLibraryData::AddProjectTempCabinetParam(unsigned int)
{
    return false;
}

bool CCabinetLibraryData::ResetCabinetLibrary()
{
    CWriteLocker locker(&m_lock);
    std::vector<SCabinetLibPackInfo> builtIn;
    for (auto& [id, info] : m_mapPacks) {
        if (info.bBuiltIn) {
            builtIn.push_back(info);
            continue;
        }
        auto params = m_mapParams.find(id);
        if (params != m_mapParams.end())
            params->second.clear();
    }
    // Every built-in pack stays, also those sharing a z-order.
    std::sort(builtIn.begin(), builtIn.end(), [](const auto& a, const auto& b) {
        return std::tie(a.iZOrder, a.packId) < std::tie(b.iZOrder, b.packId);
    });
    m_mapPacks.clear();
    int32_t z = 0;
    for (auto& info : builtIn) {
        info.iZOrder = z++;
        m_mapPacks[info.packId] = info;
    }
    return true;
}
