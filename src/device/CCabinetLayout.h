#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/StepInfo.h"

class CCabinetLibraryData;
class COutputPort;
class CFailover;
class CRcvStatusData;

// One canvas layer of the wall layout.
struct SCanvasLayerInfo {
    SUUID id;
    std::string name;
    int32_t iZOrder = 0;
    bool bShow = true;

    bool operator!=(const SCanvasLayerInfo& o) const;
    bool operator==(const SCanvasLayerInfo& o) const { return !(*this != o); }
};

// The wall layout of the current project.
class CCabinetLayout {
public:
    CCabinetLayout(CCabinetLibraryData* library, COutputPort* outputPort, CFailover* failover,
                   CRcvStatusData* rcvStatus);
    ~CCabinetLayout();

    // Empties the layout, then adds one shown layer with this id and name.
    void SetDefault(SUUID layerId, std::string layerName);
    void Release();

    int GetLayerCount();
    SCanvasLayerInfo GetLayerAllInfo(SUUID id);
    bool AddNewLayer(SCanvasLayerInfo info);

    // The other object is written without its lock: it must be private to
    // the caller.
    void CopyToOther(CCabinetLayout* other);
    bool CompareWithOther(CCabinetLayout* other);
    std::vector<SStepInfo> GetDiffData(CCabinetLayout* other);

private:
    CReadWriteLock m_lock;
    CCabinetLibraryData* m_pCabinetLibrary;
    COutputPort* m_pOutputPort;
    CFailover* m_pFailover;
    CRcvStatusData* m_pRcvStatus;
    std::map<SUUID, SCanvasLayerInfo> m_mapLayers;
};
