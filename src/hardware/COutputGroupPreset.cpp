// Preset scenes of an output group: the id list, the cyclic-loading record
// and the scene map.

#include <algorithm>
#include <bitset>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "hardware/COutputGroup.h"

namespace {
constexpr uint16_t kAllPresetScenes = 0xFFFF;
constexpr uint16_t kPresetSceneIds = 128;

using PresetList = std::vector<tagSPresetSceneCntValid>;

PresetList::iterator findPreset(PresetList& list, uint16_t id)
{
    return std::find_if(list.begin(), list.end(), [id](const tagSPresetSceneCntValid& e) { return e.id == id; });
}

uint16_t nextPresetId(uint16_t id) { return id >= kPresetSceneIds - 1 ? 0 : static_cast<uint16_t>(id + 1); }

// Candidates from last on (last itself first), until they come back to last or
// every id has been tried; the first one accepted, or kNoPresetSceneId.
template <typename Accept>
uint16_t searchPresetId(uint16_t last, Accept accept)
{
    std::bitset<kPresetSceneIds> tried;
    uint16_t candidate = last;
    do {
        if (accept(candidate)) {
            return candidate;
        }
        if (candidate < kPresetSceneIds) {
            tried.set(candidate);
        }
        candidate = nextPresetId(candidate);
    } while (candidate != last && !tried.all());
    return COutputGroup::kNoPresetSceneId;
}
}  // namespace

// ---- Id list ----

void COutputGroup::SetPresetSceneCnt(const tagSPresetSceneCnt& cnt)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_info.presetScenes = cnt;
}

void COutputGroup::DeleteAllPresetSceneCnt() { SetPresetSceneCnt(tagSPresetSceneCnt{}); }

uint16_t COutputGroup::GetLastPresetSceneID() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.presetScenes.lastId;
}

int COutputGroup::GetPresetSceneValidFlag(uint16_t id, uint16_t& flag) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const tagSPresetSceneCntValid& entry : m_info.presetScenes.list) {
        if (entry.id == id) {
            flag = entry.valid;
            return 1;
        }
    }
    return 0;
}

int COutputGroup::InsertPresetScene(uint16_t id)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    PresetList& list = m_info.presetScenes.list;
    if (findPreset(list, id) != list.end()) {
        return 1;
    }
    const auto greater =
        std::find_if(list.begin(), list.end(), [id](const tagSPresetSceneCntValid& e) { return e.id > id; });
    list.insert(greater, tagSPresetSceneCntValid{id, 1});
    return 1;
}

int COutputGroup::InsertPresetScene(uint16_t id, uint16_t beforeId)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    PresetList& list = m_info.presetScenes.list;
    const auto entry = findPreset(list, id);
    if (entry == list.end()) {
        return 0;
    }
    const tagSPresetSceneCntValid moved = *entry;
    list.erase(entry);
    list.insert(findPreset(list, beforeId), moved);
    for (const tagSPresetSceneCntValid& e : list) {
        spdlog::debug("id={}, valid={}\n", uint16_t{e.id}, uint8_t{e.valid});
    }
    return 1;
}

uint16_t COutputGroup::AddLastPresetSceneID()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    tagSPresetSceneCnt& cnt = m_info.presetScenes;
    const uint16_t last = cnt.lastId;
    if (cnt.list.empty()) {
        return last;
    }
    uint16_t id = searchPresetId(last, [&cnt](uint16_t c) { return findPreset(cnt.list, c) == cnt.list.end(); });
    if (id == kNoPresetSceneId) {
        id = searchPresetId(last, [&cnt](uint16_t c) {
            return std::none_of(cnt.list.begin(), cnt.list.end(),
                                [c](const tagSPresetSceneCntValid& e) { return e.id == c && e.valid == 1; });
        });
    }
    if (id == kNoPresetSceneId) {
        // Every id is listed and valid: nothing is free, and the last id stays.
        spdlog::debug("find preset id = {} error!!!\n", last);
        return kNoPresetSceneId;
    }
    cnt.lastId = id;
    return id;
}

// ---- Cyclic-loading record ----

template <typename Change>
int COutputGroup::changeCyclic(Change change)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return change(m_cyclic);
}

int COutputGroup::SwitchPresetSceneMode(uint8_t mode)
{
    return changeCyclic([&](tagSOGLoadPresetSceneCyclically& c) { return storeBytes(c.mode, mode); });
}

int COutputGroup::EnableLoadPresetSceneCyclically(uint8_t enable)
{
    return changeCyclic([&](tagSOGLoadPresetSceneCyclically& c) { return storeBytes(c.enable, enable); });
}

int COutputGroup::SetLoadPresetSceneCyclicallyInterval(uint32_t interval)
{
    return changeCyclic([&](tagSOGLoadPresetSceneCyclically& c) { return STORE_FIELD(c.interval, interval); });
}

int COutputGroup::SelectCyclicallyLoadPresetScene(uint16_t count, const uint16_t* ids, uint16_t byteLimit)
{
    if (count > kPresetSceneIds || ids == nullptr) {
        return 0;
    }
    return changeCyclic([&](tagSOGLoadPresetSceneCyclically& c) {
        const size_t length = std::min<size_t>(byteLimit, sizeof(c.ids));
        if (c.cnt == count && std::memcmp(c.ids, ids, length) == 0) {
            return 0;
        }
        c.cnt = count;
        std::memcpy(c.ids, ids, length);
        return 1;
    });
}

int COutputGroup::SetCyclicallyLoadPresetSceneCurrentIdx(uint16_t idx)
{
    return changeCyclic([&](tagSOGLoadPresetSceneCyclically& c) {
        c.currentIdx = idx;
        return 1;
    });
}

// ---- Scene map ----

template <typename Use>
int COutputGroup::withPresetScene(uint16_t id, Use use)
{
    CWriteLocker lock(&m_presetLock);
    const auto scene = m_presetScenes.find(id);
    if (scene == m_presetScenes.end()) {
        return 0;
    }
    return use(scene->second);
}

template <typename Use>
int COutputGroup::withPresetScene(uint16_t id, Use use) const
{
    CReadLocker lock(&m_presetLock);
    const auto scene = m_presetScenes.find(id);
    if (scene == m_presetScenes.end()) {
        return 0;
    }
    return use(scene->second);
}

CPresetSceneInfo COutputGroup::getPresetSceneInfo(uint16_t id, int create)
{
    CWriteLocker lock(&m_presetLock);
    const auto scene = m_presetScenes.find(id);
    if (scene != m_presetScenes.end()) {
        return scene->second;
    }
    if (create != 0) {
        m_presetScenes.emplace(id, CPresetSceneInfo{});
    }
    return CPresetSceneInfo{};
}

CPresetSceneInfo COutputGroup::getPresetSceneInfoByPresetIdx(uint16_t id) const
{
    CPresetSceneInfo copy;
    withPresetScene(id, [&copy](const CPresetSceneInfo& scene) {
        copy = scene;
        return 1;
    });
    return copy;
}

uint16_t COutputGroup::getPresetSceneIdByPresetIdx(uint16_t n) const
{
    if (n == kAllPresetScenes) {
        return kAllPresetScenes;
    }
    CReadLocker lock(&m_presetLock);
    if (n >= m_presetScenes.size()) {
        return 0;
    }
    return std::next(m_presetScenes.begin(), n)->first;
}

void COutputGroup::deletePresetSceneInfo(uint16_t id)
{
    CWriteLocker lock(&m_presetLock);
    if (id == kAllPresetScenes) {
        m_presetScenes.clear();
    } else {
        m_presetScenes.erase(id);
    }
}

void COutputGroup::ClearPresetSceneInfo()
{
    CWriteLocker lock(&m_presetLock);
    m_presetScenes.clear();
}

int COutputGroup::SavePresetScene(const uint16_t& id)
{
    return withPresetScene(id, [this](CPresetSceneInfo& scene) {
        scene.SavePresetScene(*this);
        return 1;
    });
}

int COutputGroup::LoadPresetScene(const uint16_t& id)
{
    return withPresetScene(id, [this](CPresetSceneInfo& scene) {
        scene.LoadPresetScene(*this);
        return 1;
    });
}

int COutputGroup::SetPresetLoadColorAndBrightParam(const uint16_t& id, const uint8_t& flag)
{
    return withPresetScene(id, [flag](CPresetSceneInfo& scene) {
        scene.SetPresetLoadColorAndBrightParam(flag);
        return 1;
    });
}

void COutputGroup::GetPresetLoadColorAndBrightParam(const uint16_t& id, uint8_t& flag) const
{
    withPresetScene(id, [&flag](const CPresetSceneInfo& scene) {
        scene.GetPresetLoadColorAndBrightParam(flag);
        return 1;
    });
}

int COutputGroup::ModifyPresetSceneName(const uint16_t& id, const SPresetSceneName& name)
{
    return withPresetScene(id, [&name](CPresetSceneInfo& scene) { return scene.ModifyPresetSceneName(name); });
}

int COutputGroup::GetPresetSceneName(const uint16_t& id, SPresetSceneName& name) const
{
    return withPresetScene(id, [&name](const CPresetSceneInfo& scene) {
        scene.GetPresetSceneName(name);
        return 1;
    });
}

int COutputGroup::SavePresetSceneOGInfo(const uint16_t& id, const tagSPresetSceneOGInfo& info)
{
    return withPresetScene(id, [&info](CPresetSceneInfo& scene) {
        scene.SavePresetSceneOGInfo(info);
        return 1;
    });
}

int COutputGroup::SavePresetSceneVibInfo(const uint16_t& id, const PresetSceneVibMap& vib)
{
    return withPresetScene(id, [&vib](CPresetSceneInfo& scene) {
        scene.SavePresetSceneVibInfo(vib);
        return 1;
    });
}

int COutputGroup::GetPresetSceneOGInfo(const uint16_t& id, tagSPresetSceneOGInfo& info) const
{
    return withPresetScene(id, [&info](const CPresetSceneInfo& scene) {
        scene.GetPresetSceneOGInfo(info);
        return 1;
    });
}

int COutputGroup::GetPresetSceneVibInfo(const uint16_t& id, PresetSceneVibMap& vib) const
{
    return withPresetScene(id, [&vib](const CPresetSceneInfo& scene) {
        scene.GetPresetSceneVibInfo(vib);
        return 1;
    });
}

int COutputGroup::ModifyPresetSceneHotplug()
{
    CWriteLocker lock(&m_presetLock);
    if (m_presetScenes.empty()) {
        return 0;
    }
    int usable = 1;
    for (const auto& entry : m_presetScenes) {
        if (entry.second.ModifyPresetSceneHotplug(*this) == 0) {
            usable = 0;
        }
    }
    return usable;
}

// ---- What a scene reads and writes of the group ----

tagSPresetSceneOGParam COutputGroup::presetSceneParam() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    tagSPresetSceneOGParam param = emptyPresetSceneOGParam();
    param.bright = m_info.bright;
    param.maxBright = m_info.maxBright;
    param.colorTemperature = m_info.colorTemperature;
    param.colorAdjust = m_info.colorAdjust;
    param.splitLine = m_info.canvasSplitLine;
    param.preciseColorManagement = m_info.preciseColorManagement;
    return param;
}

void COutputGroup::restorePresetSceneParam(const tagSPresetSceneOGParam& param, bool colour)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_info.canvasSplitLine = param.splitLine;
    if (colour) {
        m_info.bright = param.bright;
        m_info.colorTemperature = param.colorTemperature;
        m_info.colorAdjust = param.colorAdjust;
        m_info.preciseColorManagement = param.preciseColorManagement;
    }
}

void COutputGroup::restorePresetSceneLayers(const std::vector<tagSOGLayerInfoData>& layers)
{
    CWriteLocker lock(&m_layerLock);
    m_layers.assign(layers.begin(), layers.begin() + std::min<size_t>(layers.size(), kMaxLayers));
}
