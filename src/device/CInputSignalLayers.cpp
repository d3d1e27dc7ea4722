// Signal layers of the canvas and the viewport show rectangles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "device/CInputSignal.h"
#include "device/ScaledInt.h"

namespace {
// Toward zero, saturated to the 32-bit range.
int32_t Trunc(float value)
{
    return ScaledInt(value, 1.0);
}

// std::abs of the smallest 32-bit value overflows, which is undefined, so that one input yields
// the largest value instead.
int32_t Magnitude(int32_t v)
{
    return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(v);
}

// Plain stretch: the whole viewport on the whole layer.
SCropLayerInfo Stretch(const SDRect& v, const SDRect& l)
{
    return SCropLayerInfo{v, l};
}

// One to one: both rectangles get the smaller width and the smaller height and keep their own
// top-left corner. A 1920x1080 viewport on a 1280x1200 layer gives 1280x1080 on both sides,
// leaving 120 rows of the layer uncovered.
SCropLayerInfo NoScaling(const SDRect& v, const SDRect& l)
{
    const int32_t w = std::min(v.width, l.width);
    const int32_t h = std::min(v.height, l.height);
    return SCropLayerInfo{SDRect{v.x, v.y, w, h}, SDRect{l.x, l.y, w, h}};
}

// The smaller ratio scales both axes, so the whole viewport stays visible and the layer rectangle
// shrinks around its centre. 1920x1080 on a 960x960 layer at 0,0: rw is 0.5 and rh about 0.89, so
// the height becomes 540 and y becomes (960 - 540) / 2 = 210.
SCropLayerInfo Fit(const SDRect& v, const SDRect& l)
{
    const float rw = static_cast<float>(l.width) / static_cast<float>(v.width);
    const float rh = static_cast<float>(l.height) / static_cast<float>(v.height);
    if (rh > rw) {
        const float fh = static_cast<float>(v.height) * rw;
        return SCropLayerInfo{v, SDRect{l.x, Trunc((static_cast<float>(l.height) - fh) * 0.5f + static_cast<float>(l.y)),
                                        l.width, Trunc(fh)}};
    }
    const float fw = static_cast<float>(v.width) * rh;
    return SCropLayerInfo{v, SDRect{Trunc((static_cast<float>(l.width) - fw) * 0.5f + static_cast<float>(l.x)), l.y,
                                    Trunc(fw), l.height}};
}

// Cut of the viewport, d = |e| x size div scaled; 0 when scaled truncates to 0.
int32_t FillCut(int32_t start, float scaled, int32_t layerSize, int32_t viewSize)
{
    // The inner value is where the scaled picture would start if centred on the layer, so e is
    // about half the overhang in layer pixels. start is added before truncation and can therefore
    // affect the rounding.
    const int32_t e = start - Trunc((scaled - static_cast<float>(layerSize)) * -0.5f + static_cast<float>(start));
    const int32_t divisor = Trunc(scaled);
    if (divisor == 0)
        return 0;
    // Converts the overhang back to viewport pixels. The product is formed in 64 bits because two
    // 32-bit factors can exceed 32 bits, and dividing last keeps the precision.
    const int64_t d = static_cast<int64_t>(Magnitude(e)) * viewSize / divisor;
    return static_cast<int32_t>(d);
}

// The larger ratio scales both axes, so the layer is covered completely and the overhanging
// viewport edges are cut equally on both sides. 1920x1080 on a 960x960 layer at 0,0: the scaled
// width is about 1706.67, e is 373 and d is 373 * 1920 / 1706 = 419, so the crop starts at x 419
// and is 1082 wide.
SCropLayerInfo Fill(const SDRect& v, const SDRect& l)
{
    const float rw = static_cast<float>(l.width) / static_cast<float>(v.width);
    const float rh = static_cast<float>(l.height) / static_cast<float>(v.height);
    if (rh > rw) {
        const float fw = static_cast<float>(v.width) * rh;
        const int32_t d = FillCut(l.x, fw, l.width, v.width);
        return SCropLayerInfo{SDRect{v.x + d, v.y, v.width - 2 * Magnitude(d), v.height}, l};
    }
    const float fh = static_cast<float>(v.height) * rw;
    const int32_t d = FillCut(l.y, fh, l.height, v.height);
    return SCropLayerInfo{SDRect{v.x, v.y + d, v.width, v.height - 2 * Magnitude(d)}, l};
}

// Mode 0 is one to one, 1 fits, 2 fills, and every other value stretches. Mode 0 needs no size
// check because it divides by nothing.
SCropLayerInfo ShowRect(EZoomMode mode, const SDRect& v, const SDRect& l)
{
    if (mode == 0)
        return NoScaling(v, l);
    if (mode != 1 && mode != 2)
        return Stretch(v, l);
    // The ratios need a positive size on both sides.
    if (v.width <= 0 || v.height <= 0 || l.width <= 0 || l.height <= 0)
        return Stretch(v, l);
    return mode == 1 ? Fit(v, l) : Fill(v, l);
}
}  // namespace

bool CInputSignal::SetSignalLayerLayoutType(ESignalLayoutType type)
{
    CWriteLocker locker(&m_lock);
    if (m_eLayoutType == type)
        return false;
    m_eLayoutType = type;
    return true;
}

ESignalLayoutType CInputSignal::GetSignalLayerLayoutType()
{
    CReadLocker locker(&m_lock);
    return m_eLayoutType;
}

// The input lookup and the insertion share one write lock, so the input cannot disappear between
// them. A different layer under a known id is replaced. False means either refused or already
// equal.
bool CInputSignal::AddSignalLayer(const SUUID& id, const SSignalLayer& layer)
{
    CWriteLocker locker(&m_lock);
    if (m_mapSignals.find(layer.mask) == m_mapSignals.end()) {
        m_eLayoutType = 6;
        return false;
    }
    auto it = m_mapLayers.find(id);
    if (it != m_mapLayers.end() && it->second == layer)
        return false;
    m_mapLayers[id] = layer;
    return true;
}

SSignalLayer CInputSignal::GetSignalLayer(const SUUID& id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapLayers.find(id);
    // An unknown id yields a default layer, so use HoldsSignalLayer to tell the two cases apart.
    return it == m_mapLayers.end() ? SSignalLayer() : it->second;
}

bool CInputSignal::HoldsSignalLayer(const SUUID& id)
{
    CReadLocker locker(&m_lock);
    return m_mapLayers.count(id) != 0;
}

int CInputSignal::GetSignalLayerCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapLayers.size());
}

bool CInputSignal::RemoveSignalLayer(const SUUID& id)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapLayers.find(id);
    if (it == m_mapLayers.end())
        return false;
    // Saved first because erase invalidates the iterator.
    const int32_t removed = it->second.zValue;
    m_mapLayers.erase(it);
    // Closes the gap in the stacking: removing 1 from 0, 1, 2 leaves 0, 1.
    for (auto& entry : m_mapLayers) {
        if (entry.second.zValue > removed)
            --entry.second.zValue;
    }
    return true;
}

bool CInputSignal::ClearAllSignalLayer()
{
    CWriteLocker locker(&m_lock);
    m_mapLayers.clear();
    // True even when there was nothing to clear.
    return true;
}

bool CInputSignal::GetAllSignalLayerInfos(std::vector<SSignalLayer>& layers)
{
    CReadLocker locker(&m_lock);
    layers.clear();
    // The order follows the ids, not the zValue.
    for (const auto& entry : m_mapLayers)
        layers.push_back(entry.second);
    return !layers.empty();
}

bool CInputSignal::GetAllSignalLayerInfos(std::map<SUUID, SSignalLayer>& layers)
{
    CReadLocker locker(&m_lock);
    layers = m_mapLayers;
    return true;
}

bool CInputSignal::SetSignalLayerRect(const SUUID& id, const SDRect& rect)
{
    // StoreIn takes the write lock itself. False means an unknown id or an unchanged rectangle.
    return StoreIn(m_mapLayers, id, &SSignalLayer::rect, rect);
}

SDRect CInputSignal::GetSignalLayerRect(const SUUID& id)
{
    return ReadFrom(m_mapLayers, id, &SSignalLayer::rect, SDRect{0, 0, 0, 0});
}

bool CInputSignal::SetSignalLayerAspectRatio(const SUUID& id, EAspectRatio ratio)
{
    return StoreIn(m_mapLayers, id, &SSignalLayer::eAspectRatio, ratio);
}

EAspectRatio CInputSignal::GetSignalLayerAspectRatio(const SUUID& id)
{
    return ReadFrom(m_mapLayers, id, &SSignalLayer::eAspectRatio, EAspectRatio(0));
}

bool CInputSignal::SetSignalLayerZValue(const SUUID& id, int zValue)
{
    // Only this layer changes; the others are not restacked.
    return StoreIn(m_mapLayers, id, &SSignalLayer::zValue, static_cast<int32_t>(zValue));
}

int CInputSignal::GetSignalLayerZValue(const SUUID& id)
{
    return ReadFrom(m_mapLayers, id, &SSignalLayer::zValue, int32_t(0));
}

bool CInputSignal::SetSignalLayerLock(const SUUID& id, bool locked)
{
    return StoreIn(m_mapLayers, id, &SSignalLayer::bLock, locked);
}

bool CInputSignal::GetSignalLayerLock(const SUUID& id)
{
    return ReadFrom(m_mapLayers, id, &SSignalLayer::bLock, false);
}

bool CInputSignal::SetSignalLayerSignalMask(const SUUID& id, const SSignalMask& mask)
{
    // Same signal under IsSameSignal counts as unchanged.
    return StoreIn(m_mapLayers, id, &SSignalLayer::mask, mask);
}

SSignalMask CInputSignal::GetLayerMaskByID(const SUUID& id)
{
    return ReadFrom(m_mapLayers, id, &SSignalLayer::mask, SSignalMask());
}

void CInputSignal::GetViewportShowRect(const SSignalMask& mask, std::map<int, SCropLayerInfo>& result)
{
    // Held to the end because viewport refers into the signal map.
    CReadLocker locker(&m_lock);
    result.clear();
    auto signal = m_mapSignals.find(mask);
    if (signal == m_mapSignals.end() || m_mapLayers.empty())
        return;
    const SDRect& viewport = signal->second.viewportRect;
    const EZoomMode mode = signal->second.eViewportType;
    for (const auto& [id, layer] : m_mapLayers) {
        // Layers sharing a zValue overwrite each other here, and the one with the last id in map
        // order remains.
        if (layer.mask.IsSameSignal(mask))
            result[layer.zValue] = ShowRect(mode, viewport, layer.rect);
    }
}
