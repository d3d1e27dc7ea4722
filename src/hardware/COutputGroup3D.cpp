// The 3D request of an output group and the 3D layout computed from it.

#include <algorithm>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "hardware/COutputGroup.h"

namespace {
template <typename T>
bool sameEntries(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Replaces a stored list by a non-empty different one; 1 when replaced.
template <typename T>
int storeList(std::vector<T>& stored, const std::vector<T>& given)
{
    if (given.empty() || sameEntries(stored, given)) {
        return 0;
    }
    stored = given;
    return 1;
}
}  // namespace

// ---- Request ----

int COutputGroup::Enable3D(uint8_t enable)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.info3D.enable, enable); });
}

int COutputGroup::Set3DOutputOrder(const tagSOG3DOutputOrder& order)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.info3D.single.order, order); });
}

int COutputGroup::SetDouble3DOutputOrder(const tagSOGDouble3DOutputOrder& order)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.info3D.doubleOrder, order); });
}

int COutputGroup::Set3DMode(const tagSOG3DMode& mode)
{
    return changeInfo([&](tagSOGInfo& info) { return storeList(info.info3D.single.modes, {mode}); });
}

int COutputGroup::Set3DModeList(const tagSOG3DModeList& list)
{
    return changeInfo([&](tagSOGInfo& info) { return storeList(info.info3D.single.modes, list.modes); });
}

int COutputGroup::Set3DRightEyeInput(const tagSOG3DRightEyeInput& rightEye)
{
    if (rightEye.input.empty()) {
        return 0;
    }
    const tagSOG3DEachRightEyeInput& first = rightEye.input.front();
    spdlog::debug(
        "COutputGroup::Set3DRightEyeInput rightEyeInput.input.size() = {},slot = {},boardType = {},boardIdx = "
        "{},videoType = {},videoIdx = {},clipId = {}",
        rightEye.input.size(), static_cast<uint16_t>(first.slot), first.boardType, first.boardIdx, first.videoType,
        first.videoIdx, first.clipId);
    return changeInfo([&](tagSOGInfo& info) { return storeList(info.info3D.single.rightEyeInputs, rightEye.input); });
}

int COutputGroup::SetDouble3DEyesInputInfo(const tagSOGDouble3DInputInfo& inputs)
{
    return changeInfo([&](tagSOGInfo& info) { return storeList(info.info3D.doubleInputs, inputs.inputs); });
}

tagSOG3DInfo COutputGroup::GetOG3DInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.info3D;
}

tagSOG3DMode COutputGroup::GetOG3DMode(uint8_t i) const
{
    size_t layers = 0;
    {
        CReadLocker layerLock(&m_layerLock);
        layers = m_layers.size();
    }
    if (i >= layers) {
        return tagSOG3DMode{};
    }
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const std::vector<tagSOG3DMode>& modes = m_info.info3D.single.modes;
    if (modes.empty()) {
        return tagSOG3DMode{};
    }
    return i < modes.size() ? modes[i] : modes.front();
}

// ---- Computed layout ----

void COutputGroup::Clear3DInfoTemp()
{
    CWriteLocker lock(&m_layerLock);
    clear3DInfoTempLocked();
}

int COutputGroup::SetOG3DLayerInfo(const std::vector<tagSOGLayerInfoData>& layers)
{
    CWriteLocker lock(&m_layerLock);
    m_3DInfoTemp.layers = layers;
    return 1;
}

std::vector<tagSOGLayerInfoData> COutputGroup::GetOG3DLayersInfo() const
{
    CReadLocker lock(&m_layerLock);
    return m_3DInfoTemp.layers;
}

uint8_t COutputGroup::Get3DLayerCnt() const
{
    CReadLocker lock(&m_layerLock);
    return static_cast<uint8_t>(m_3DInfoTemp.layers.size());
}

int COutputGroup::GetOG3DLayerInfo(uint8_t i, tagSOGLayerInfoData& out) const
{
    CReadLocker lock(&m_layerLock);
    if (i >= m_3DInfoTemp.layers.size()) {
        return 0;
    }
    out = m_3DInfoTemp.layers[i];
    return 1;
}

int COutputGroup::SetOG3DModeLayer(uint8_t modeLayer)
{
    CWriteLocker lock(&m_layerLock);
    m_3DInfoTemp.modeLayer = modeLayer;
    return 1;
}

uint8_t COutputGroup::GetOG3DModeLayer() const
{
    CReadLocker lock(&m_layerLock);
    return m_3DInfoTemp.modeLayer;
}

int COutputGroup::SetOG3DBackground(const tagSOG3DBackground& background)
{
    CWriteLocker lock(&m_layerLock);
    m_3DInfoTemp.background = background;
    return 1;
}

uint32_t COutputGroup::GetOG3DBackground() const
{
    CReadLocker lock(&m_layerLock);
    return static_cast<uint32_t>(m_3DInfoTemp.background.width) |
           (static_cast<uint32_t>(m_3DInfoTemp.background.height) << 16);
}

int COutputGroup::SetOG3DRightEyeOffset(const std::vector<tagSOG3DRightEyeOffset>& offsets)
{
    CWriteLocker lock(&m_layerLock);
    m_3DInfoTemp.rightEyeOffsets = offsets;
    return 1;
}

std::vector<tagSOG3DRightEyeOffset> COutputGroup::GetOG3DRightEyeOffset() const
{
    CReadLocker lock(&m_layerLock);
    return m_3DInfoTemp.rightEyeOffsets;
}

int COutputGroup::SetOG3DLayerVibVideoClip(std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clips)
{
    CWriteLocker lock(&m_layerLock);
    m_3DInfoTemp.clips = std::move(clips);
    return 1;
}

int COutputGroup::GetOG3DLayerVibVideoClipInfo(uint8_t i, tagSVibVideoMultiClip& out) const
{
    CReadLocker lock(&m_layerLock);
    if (i >= m_3DInfoTemp.clips.size() || m_3DInfoTemp.clips[i] == nullptr) {
        return 0;
    }
    out = m_3DInfoTemp.clips[i]->clip;
    return 1;
}
