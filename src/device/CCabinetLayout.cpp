#include "device/CCabinetLayout.h"

namespace {
const char* const kDefaultLayerId = "DB0954DB-19A5-40CC-AD62434FBED000F1";
const char* const kDefaultLayerName = "Layer 1";
}  // namespace

bool SCanvasLayerInfo::operator!=(const SCanvasLayerInfo& o) const
{
    return id != o.id || name != o.name || iZOrder != o.iZOrder || bShow != o.bShow;
}

CCabinetLayout::CCabinetLayout(CCabinetLibraryData* library, COutputPort* outputPort, CFailover* failover,
                               CRcvStatusData* rcvStatus)
    : m_pCabinetLibrary(library), m_pOutputPort(outputPort), m_pFailover(failover), m_pRcvStatus(rcvStatus)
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
}

int CCabinetLayout::GetLayerCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapLayers.size());
}

SCanvasLayerInfo CCabinetLayout::GetLayerAllInfo(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapLayers.find(id);
    return it == m_mapLayers.end() ? SCanvasLayerInfo() : it->second;
}

bool CCabinetLayout::AddNewLayer(SCanvasLayerInfo info)
{
    CWriteLocker locker(&m_lock);
    m_mapLayers[info.id] = info;
    return true;
}

void CCabinetLayout::CopyToOther(CCabinetLayout* other)
{
    if (other == nullptr || other == this)
        return;
    CReadLocker locker(&m_lock);
    other->m_mapLayers = m_mapLayers;
}

bool CCabinetLayout::CompareWithOther(CCabinetLayout* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    CReadLocker locker(&m_lock);
    return m_mapLayers == other->m_mapLayers;
}

std::vector<SStepInfo> CCabinetLayout::GetDiffData(CCabinetLayout* other)
{
    // The layout steps come with the cabinets and groups.
    (void)other;
    return {};
}
