#include "device/CCabinetLibraryData.h"

#include <algorithm>
#include <tuple>
#include <vector>

CCabinetLibraryData::~CCabinetLibraryData()
{
    CWriteLocker locker(&m_lock);
    m_mapPacks.clear();
    m_mapParams.clear();
}

int CCabinetLibraryData::GetCabinetLibPackCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapPacks.size());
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

bool CCabinetLibraryData::AddCabinetParam(SCabinetParam param)
{
    CWriteLocker locker(&m_lock);
    m_mapParams[param.pack_id][param.param_id] = param;
    return true;
}

int CCabinetLibraryData::GetCabinetParamCount(SUUID pack)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapParams.find(pack);
    return it == m_mapParams.end() ? 0 : static_cast<int>(it->second.size());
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
    // Packs that share a z-order keep their id order.
    std::stable_sort(builtIn.begin(), builtIn.end(), [](const auto& a, const auto& b) {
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
