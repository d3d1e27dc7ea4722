#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/CabinetLayoutRecords.h"
#include "device/StepInfo.h"

class CCabinetLibraryData;
class COutputPort;
class CFailover;
class CRcvStatusData;

// The wall layout of the current project: layers, groups, cabinets and the
// cabinet parameters they use.
class CCabinetLayout {
public:
    CCabinetLayout(CCabinetLibraryData* library, COutputPort* outputPort, CFailover* failover,
                   CRcvStatusData* rcvStatus);
    ~CCabinetLayout();

    // Empties the layout, then adds one shown layer with this id and name.
    void SetDefault(SUUID layerId, std::string layerName);
    void Release();

    // Layers
    bool AddNewLayer(SCanvasLayerInfo info);
    bool DeleteLayer(SUUID id);
    bool DeleteAllLayers();
    int GetLayerCount();
    SUUID GetLayerID(int index);
    SCanvasLayerInfo GetLayerAllInfo(SUUID id);
    bool HoldsLayer(SUUID id);
    // Appends, last key first; the vector is not emptied.
    bool GetAllLayersInfo(std::vector<SCanvasLayerInfo>& layers);
    bool SetLayerName(SUUID id, std::string name);
    std::string GetLayerName(SUUID id);
    bool SetLayerZOrder(SUUID id, int zOrder);
    int GetLayerZOrder(SUUID id);
    bool SetLayerShowOnOff(SUUID id, bool show);
    bool GetLayerShowOnOff(SUUID id);

    // Groups
    bool AddNewGroup(SGroupInfo info);
    bool DeleteGroup(SUUID id);
    bool DeleteAllGroup();
    int GetGroupCount();
    SUUID GetGroupID(int index);
    SGroupInfo GetGroupInfo(SUUID id);
    bool HoldsGroup(SUUID id);
    void GetAllGroupInfo(std::vector<SGroupInfo>& groups);
    bool SetGroupSelect(SUUID id, bool select);
    bool GetGroupSelect(SUUID id);
    bool SetGroupName(SUUID id, std::string name);
    std::string GetGroupName(SUUID id);
    bool SetGroupColor(SUUID id, SColor color);
    SColor GetGroupColor(SUUID id);
    bool SetGroupLockOnOff(SUUID id, bool lock);
    bool GetGroupLockOnOff(SUUID id);
    bool SetGroupPositon(SUUID id, SPoint position);
    SPoint GetGroupPositon(SUUID id);
    bool SetGroupOverrideColor(SUUID id, SOverrideColor color);
    SOverrideColor GetGroupOverrideColor(SUUID id);
    bool SetGroupOverrideGain(SUUID id, SOverrideGain gain);
    SOverrideGain GetGroupOverrideGain(SUUID id);

    // Receiving cards of cabinets
    bool GetRcvInfoByCabinet(SUUID id, SReceiverStatus& info);
    // Both append; the vector is not emptied.
    bool GetRcvInfoByGroup(SUUID id, std::vector<SReceiverStatus>& infos);
    bool GetRcvInfoByParam(unsigned int paramType, std::vector<SReceiverStatus>& infos);

    // Cabinets
    bool AddNewCabinet(SCabinetInfo info);
    bool DeleteCabinet(SUUID id);
    // keepUsedParams false also empties the used parameters.
    bool DeleteAllCabinet(bool keepUsedParams);
    int GetCabinetCount();
    // Grows whenever a cabinet is added, removed, replaced or given another
    // place in its port's chain.
    uint64_t GetCabinetGeneration() const { return m_cabinetGeneration.load(); }
    // Grows with every change of any cabinet's record (its position, size,
    // layer, group and the rest too); each layout's count starts 2^32 apart
    // from the one made before it.
    uint64_t GetCabinetEditCount() const { return m_cabinetEdits.load(); }
    // Number of cabinets of one parameter type.
    int GetCabinetCountByParam(unsigned int paramType);
    SCabinetInfo GetCabinetInfo(SUUID id);
    bool HoldsCabinet(SUUID id);
    void GetAllCabinetInfo(std::vector<SCabinetInfo>& cabinets);
    // A negative port selects every cabinet.
    void GetCabinetInfoByPort(int port, std::vector<SCabinetInfo>& cabinets);
    bool GetCabinetInfoByGroup(SUUID group, std::vector<SCabinetInfo>& cabinets);
    SDRect GetAreaByPort(int port);
    int GetCabinetPortIndex(SUUID id);
    bool SetCabinetSelect(SUUID id, bool select);
    bool GetCabinetSelect(SUUID id);
    bool SetCabinetZOrder(SUUID id, int zOrder);
    int GetCabinetZOrder(SUUID id);
    bool SetCabinetBelongLayer(SUUID id, SUUID layer);
    SUUID GetCabinetBelongLayer(SUUID id);
    bool SetCabinetBelongGroup(SUUID id, SUUID group);
    SUUID GetCabinetBelongGroup(SUUID id);
    bool SetCabinetParamType(SUUID id, unsigned int paramType);
    unsigned int GetCabinetParamType(SUUID id);
    bool SetCabinetSize(SUUID id, SSize size);
    SSize GetCabinetSize(SUUID id);
    bool SetCabinetPosition(SUUID id, SPoint position);
    SPoint GetCabinetPosition(SUUID id);
    bool SetCabinetLayoutIndex(SUUID id, int stringIndex);
    int GetCabinetLayoutIndex(SUUID id);
    bool SetCabinetLockOnOff(SUUID id, bool lock);
    bool GetCabinetpLockOnOff(SUUID id);
    bool SetCabinetOverrideGain(SUUID id, SOverrideGain gain);
    SOverrideGain GetCabinetOverrideGain(SUUID id);

    // Used parameters
    bool DeleteAllUsedParams();
    bool AddNullUsedParam(SCabinetParam const& param);
    void GetUsedParamInfo(std::vector<SCabinetParam>& params);
    SCabinetParam GetUsedCabinetParamByID(unsigned int id);
    bool IsExistUsedParam(unsigned int id);
    // Number of cabinets counted against the parameter; 0 when not held.
    int GetUsedParamCount(unsigned int id);
    bool SetUsedParamColorspace(unsigned int id, SCabinetColorSpace const& space);
    void GetUsedParamColorspace(unsigned int id, SCabinetColorSpace& space);
    bool SetUsedParamAchievaleColor(unsigned int id, SDColorGamutInfo const& gamut);
    bool IsHasDiffColorGamut(unsigned int id);
    bool SetHasDiffColorGamut(unsigned int id, bool different);

    // The other object is read or written without its lock: it must be
    // private to the caller.
    void CopyToOther(CCabinetLayout* other);
    bool CompareWithOther(CCabinetLayout* other);
    // Steps that turn this layout into the other.
    std::vector<SStepInfo> GetDiffData(CCabinetLayout* other);

private:
    // Callers hold the write side.
    void CountParamUse(uint32_t type);
    void DropParamUse(uint32_t type);
    // Card of a cabinet at its chain position; reversed chain in role 2.
    // Callers hold the lock.
    bool FindCabinetCard(const SCabinetInfo& cabinet, int role, SReceiverStatus& info);
    int CountCabinetsOnPort(int port);
    template <typename Fn>
    bool EditCabinet(const SUUID& id, Fn&& edit);
    template <typename Fn>
    bool EditGroup(const SUUID& id, Fn&& edit);
    template <typename Fn>
    bool EditLayer(const SUUID& id, Fn&& edit);

    void cabinetsChanged()
    {
        m_cabinetGeneration.fetch_add(1);
        m_cabinetEdits.fetch_add(1);
    }

    CReadWriteLock m_lock;
    std::atomic<uint64_t> m_cabinetGeneration{0};
    std::atomic<uint64_t> m_cabinetEdits;
    CCabinetLibraryData* m_pCabinetLibrary;
    COutputPort* m_pOutputPort;
    CFailover* m_pFailover;
    CRcvStatusData* m_pRcvStatus;
    std::map<SUUID, SCanvasLayerInfo> m_mapLayers;
    std::map<SUUID, SGroupInfo> m_mapGroups;
    std::map<SUUID, SCabinetInfo> m_mapCabinets;
    std::map<uint32_t, SUsedCabinetParam> m_mapUsedParams;
    std::map<uint32_t, bool> m_mapDiffGamut;
};
