/*
 * Keeps the layers and groups of the layout in maps ordered by id, along with the construction,
 * reset and teardown that the cabinet code shares. The record getters take the read side of one
 * lock and hand out copies, with a default record standing for an unknown id. Setters of single
 * fields go through EditLayer or EditGroup, which find and change the record under the write side.
 * Layer and group edits leave the cabinet counters alone; here only Release moves them, when it
 * drops cabinets. The comparison operators decide which records count as different when two
 * layouts are compared.
 */
#include "device/CCabinetLayout.h"

#include <atomic>
#include <cmath>
#include <iterator>

#include "device/StoreIfChanged.h"

namespace {
const char* const kDefaultLayerId = "DB0954DB-19A5-40CC-AD62434FBED000F1";
const char* const kDefaultLayerName = "Layer 1";

// Absolute tolerance for gains and gamma: 1.0 and 1.0000005 count as equal, 1.0 and 1.00001 do
// not. A NaN on either side makes the test false, so it counts as equal.
bool differs(double a, double b)
{
    return std::fabs(a - b) > 1e-6;
}

// The index follows key order, not z-order, and shifts when a record with a smaller key is added
// or removed. The iterator walks from the start, so the cost grows with the index. An index out of
// range gives a default SUUID.
template <typename Map>
SUUID keyAt(const Map& map, int index)
{
    if (index < 0 || index >= static_cast<int>(map.size()))
        return SUUID();
    return std::next(map.begin(), index)->first;
}

// Each layout's edit count starts 2^32 apart from the one made before it.
uint64_t firstEditCount()
{
    // The first layout starts at 1 << 32 = 4294967296 and the second at 8589934592. A count
    // remembered from one layout therefore cannot match that of a later one until the earlier has
    // seen 2^32 edits.
    static std::atomic<uint64_t> layouts{0};
    return (layouts.fetch_add(1) + 1) << 32;
}
}  // namespace

bool SCanvasLayerInfo::operator!=(const SCanvasLayerInfo& o) const
{
    return id != o.id || name != o.name || iZOrder != o.iZOrder || bShow != o.bShow;
}

bool SOverrideColor::operator!=(const SOverrideColor& o) const
{
    return bEnable != o.bEnable || iBrightness != o.iBrightness || bOverdriveEnable != o.bOverdriveEnable ||
           iColorTemperature != o.iColorTemperature || differs(dGamma, o.dGamma) || bPEMRA_Bit != o.bPEMRA_Bit ||
           bGrayscaleRefinement != o.bGrayscaleRefinement;
}

bool SOverrideGain::operator!=(const SOverrideGain& o) const
{
    return bEnable != o.bEnable || differs(dIntensityGain, o.dIntensityGain) || differs(dRedGain, o.dRedGain) ||
           differs(dGreenGain, o.dGreenGain) || differs(dBlueGain, o.dBlueGain);
}

bool SGroupInfo::operator!=(const SGroupInfo& o) const
{
    return id != o.id || name != o.name || !(color == o.color) || bLock != o.bLock || !(position == o.position) ||
           overrideColor != o.overrideColor || overrideGain != o.overrideGain || bSelect != o.bSelect;
}

bool SCabinetInfo::operator!=(const SCabinetInfo& o) const
{
    return id != o.id || iPortIndex != o.iPortIndex || iZOrder != o.iZOrder || layerId != o.layerId ||
           groupId != o.groupId || uParamType != o.uParamType || !(position == o.position) || !(size == o.size) ||
           bLock != o.bLock || iStringIndex != o.iStringIndex || bSelect != o.bSelect ||
           overrideGain != o.overrideGain;
}

// The four pointers are kept as given and not deleted by the destructor, so their objects must
// outlive the layout. A new layout is not empty: it starts with the one default layer.
CCabinetLayout::CCabinetLayout(CCabinetLibraryData* library, COutputPort* outputPort, CFailover* failover,
                               CRcvStatusData* rcvStatus)
    : m_cabinetEdits(firstEditCount()), m_pCabinetLibrary(library), m_pOutputPort(outputPort),
      m_pFailover(failover), m_pRcvStatus(rcvStatus)
{
    SCanvasLayerInfo layer;
    layer.id = SUUID(kDefaultLayerId);
    layer.name = kDefaultLayerName;
    m_mapLayers[layer.id] = layer;
}

CCabinetLayout::~CCabinetLayout()
{
    Release();
}

void CCabinetLayout::SetDefault(SUUID layerId, std::string layerName)
{
    // Release takes the write side itself, so it is called before this method takes the lock.
    Release();
    CWriteLocker locker(&m_lock);
    SCanvasLayerInfo layer;
    layer.id = layerId;
    layer.name = std::move(layerName);
    m_mapLayers[layer.id] = layer;
}

void CCabinetLayout::Release()
{
    CWriteLocker locker(&m_lock);
    m_mapLayers.clear();
    m_mapGroups.clear();
    // The counters move only when there are cabinets to drop, so releasing an empty layout does
    // not look like a cabinet change. They are never set back, which keeps older remembered counts
    // from matching again.
    if (!m_mapCabinets.empty())
        cabinetsChanged();
    m_mapCabinets.clear();
    m_mapUsedParams.clear();
    m_mapDiffGamut.clear();
}

// ---- layers ----

template <typename Fn>
bool CCabinetLayout::EditLayer(const SUUID& id, Fn&& edit)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapLayers.find(id);
    // The search and the edit share one write lock, so the record cannot vanish in between. The
    // callback runs with that lock held and should touch only the record it is given. An unknown
    // id and an edit that changes nothing both give false.
    return it != m_mapLayers.end() && edit(it->second);
}

bool CCabinetLayout::AddNewLayer(SCanvasLayerInfo info)
{
    CWriteLocker locker(&m_lock);
    // A layer with the same id is replaced without notice, and the z-orders of the others stay as
    // they are.
    m_mapLayers[info.id] = info;
    return true;
}

bool CCabinetLayout::DeleteLayer(SUUID id)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapLayers.find(id);
    if (it == m_mapLayers.end())
        return false;
    const int32_t z = it->second.iZOrder;
    // Closes the gap the layer leaves in the stacking order: with z-orders 0, 1 and 2, deleting
    // the layer at 1 moves the one at 2 down to 1. Layers at the same or a lower z-order keep
    // theirs.
    for (auto& [key, layer] : m_mapLayers) {
        if (layer.iZOrder > z)
            --layer.iZOrder;
    }
    m_mapLayers.erase(it);
    return true;
}

bool CCabinetLayout::DeleteAllLayers()
{
    CWriteLocker locker(&m_lock);
    const bool had = !m_mapLayers.empty();
    m_mapLayers.clear();
    return had;
}

int CCabinetLayout::GetLayerCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapLayers.size());
}

SUUID CCabinetLayout::GetLayerID(int index)
{
    CReadLocker locker(&m_lock);
    return keyAt(m_mapLayers, index);
}

SCanvasLayerInfo CCabinetLayout::GetLayerAllInfo(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapLayers.find(id);
    // The single-field getters below read from this copy, so for an unknown id they return the
    // field's default; HoldsLayer tells the two cases apart.
    return it == m_mapLayers.end() ? SCanvasLayerInfo() : it->second;
}

bool CCabinetLayout::HoldsLayer(SUUID id)
{
    CReadLocker locker(&m_lock);
    return m_mapLayers.count(id) != 0;
}

bool CCabinetLayout::GetAllLayersInfo(std::vector<SCanvasLayerInfo>& layers)
{
    CReadLocker locker(&m_lock);
    for (auto it = m_mapLayers.rbegin(); it != m_mapLayers.rend(); ++it)
        layers.push_back(it->second);
    return true;
}

bool CCabinetLayout::SetLayerName(SUUID id, std::string name)
{
    return EditLayer(id, [&](SCanvasLayerInfo& layer) { return StoreIfChanged(layer.name, name); });
}

std::string CCabinetLayout::GetLayerName(SUUID id)
{
    return GetLayerAllInfo(id).name;
}

bool CCabinetLayout::SetLayerZOrder(SUUID id, int zOrder)
{
    // Only this layer moves; unlike in DeleteLayer, the others are not renumbered.
    return EditLayer(id, [&](SCanvasLayerInfo& layer) { return StoreIfChanged(layer.iZOrder, zOrder); });
}

int CCabinetLayout::GetLayerZOrder(SUUID id)
{
    return GetLayerAllInfo(id).iZOrder;
}

bool CCabinetLayout::SetLayerShowOnOff(SUUID id, bool show)
{
    return EditLayer(id, [&](SCanvasLayerInfo& layer) { return StoreIfChanged(layer.bShow, show); });
}

bool CCabinetLayout::GetLayerShowOnOff(SUUID id)
{
    return GetLayerAllInfo(id).bShow;
}

// ---- groups ----

template <typename Fn>
bool CCabinetLayout::EditGroup(const SUUID& id, Fn&& edit)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapGroups.find(id);
    return it != m_mapGroups.end() && edit(it->second);
}

bool CCabinetLayout::AddNewGroup(SGroupInfo info)
{
    CWriteLocker locker(&m_lock);
    m_mapGroups[info.id] = info;
    return true;
}

bool CCabinetLayout::DeleteGroup(SUUID id)
{
    CWriteLocker locker(&m_lock);
    // Cabinets that name this group keep its id in their records. GetCabinetInfoByGroup looks the
    // group up first, so it returns false for them from then on.
    return m_mapGroups.erase(id) > 0;
}

bool CCabinetLayout::DeleteAllGroup()
{
    CWriteLocker locker(&m_lock);
    const bool had = !m_mapGroups.empty();
    m_mapGroups.clear();
    return had;
}

int CCabinetLayout::GetGroupCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapGroups.size());
}

SUUID CCabinetLayout::GetGroupID(int index)
{
    CReadLocker locker(&m_lock);
    return keyAt(m_mapGroups, index);
}

SGroupInfo CCabinetLayout::GetGroupInfo(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapGroups.find(id);
    return it == m_mapGroups.end() ? SGroupInfo() : it->second;
}

bool CCabinetLayout::HoldsGroup(SUUID id)
{
    CReadLocker locker(&m_lock);
    return m_mapGroups.count(id) != 0;
}

void CCabinetLayout::GetAllGroupInfo(std::vector<SGroupInfo>& groups)
{
    CReadLocker locker(&m_lock);
    // The vector is emptied here, unlike in GetAllLayersInfo, which appends.
    groups.clear();
    groups.reserve(m_mapGroups.size());
    for (const auto& [id, group] : m_mapGroups)
        groups.push_back(group);
}

bool CCabinetLayout::SetGroupSelect(SUUID id, bool select)
{
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.bSelect, select); });
}

bool CCabinetLayout::GetGroupSelect(SUUID id)
{
    return GetGroupInfo(id).bSelect;
}

bool CCabinetLayout::SetGroupName(SUUID id, std::string name)
{
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.name, name); });
}

std::string CCabinetLayout::GetGroupName(SUUID id)
{
    return GetGroupInfo(id).name;
}

bool CCabinetLayout::SetGroupColor(SUUID id, SColor color)
{
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.color, color); });
}

SColor CCabinetLayout::GetGroupColor(SUUID id)
{
    return GetGroupInfo(id).color;
}

bool CCabinetLayout::SetGroupLockOnOff(SUUID id, bool lock)
{
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.bLock, lock); });
}

bool CCabinetLayout::GetGroupLockOnOff(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapGroups.find(id);
    // An unknown group reports as locked, so a caller that tests the lock before an edit is turned
    // away.
    return it == m_mapGroups.end() ? true : it->second.bLock;
}

bool CCabinetLayout::SetGroupPositon(SUUID id, SPoint position)
{
    // Changes the group's own record only; the positions of its cabinets are separate and stay
    // put.
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.position, position); });
}

SPoint CCabinetLayout::GetGroupPositon(SUUID id)
{
    return GetGroupInfo(id).position;
}

bool CCabinetLayout::SetGroupOverrideColor(SUUID id, SOverrideColor color)
{
    // The extra value is stored with the rest but takes no part in the test.
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.overrideColor, color); });
}

SOverrideColor CCabinetLayout::GetGroupOverrideColor(SUUID id)
{
    return GetGroupInfo(id).overrideColor;
}

bool CCabinetLayout::SetGroupOverrideGain(SUUID id, SOverrideGain gain)
{
    return EditGroup(id, [&](SGroupInfo& group) { return StoreIfChanged(group.overrideGain, gain); });
}

SOverrideGain CCabinetLayout::GetGroupOverrideGain(SUUID id)
{
    return GetGroupInfo(id).overrideGain;
}
