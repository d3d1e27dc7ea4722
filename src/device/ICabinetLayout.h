/*
 * Declares how callers edit and query a wall layout in which a cabinet refers to a layer, a group
 * and a parameter type. Layers, groups and cabinets are addressed by SUUID, while parameters use
 * an unsigned id and ports a plain int. Layers and groups can be walked by count and index to
 * obtain the ids that the per-item calls need, or fetched in bulk. Single records come back by
 * value, so changes have to go through the setters.
 */
#pragma once

#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CabinetLayoutRecords.h"

// The wall layout of the current project: layers, groups, cabinets and the
// cabinet parameters in use.
class ICabinetLayout {
public:
    // Layers
    virtual bool AddNewLayer(SCanvasLayerInfo info) = 0;
    virtual bool DeleteLayer(SUUID id) = 0;
    // Goes with GetLayerID: the count limits the index, and the id found there is what the other
    // layer calls take.
    virtual int GetLayerCount() = 0;
    virtual SUUID GetLayerID(int index) = 0;
    // The caller gets its own record; editing it changes nothing in the layout until the values go
    // through a setter.
    virtual SCanvasLayerInfo GetLayerAllInfo(SUUID id) = 0;
    virtual bool GetAllLayersInfo(std::vector<SCanvasLayerInfo>& layers) = 0;
    virtual bool SetLayerName(SUUID id, std::string name) = 0;
    virtual std::string GetLayerName(SUUID id) = 0;
    virtual bool SetLayerZOrder(SUUID id, int zOrder) = 0;
    virtual int GetLayerZOrder(SUUID id) = 0;
    virtual bool SetLayerShowOnOff(SUUID id, bool show) = 0;
    virtual bool GetLayerShowOnOff(SUUID id) = 0;

    // Groups
    virtual bool AddNewGroup(SGroupInfo info) = 0;
    virtual bool DeleteGroup(SUUID id) = 0;
    virtual bool DeleteAllGroup() = 0;
    virtual int GetGroupCount() = 0;
    virtual SUUID GetGroupID(int index) = 0;
    virtual SGroupInfo GetGroupInfo(SUUID id) = 0;
    // Void, unlike GetAllLayersInfo, so the caller has no success flag and can judge only by the
    // list.
    virtual void GetAllGroupInfo(std::vector<SGroupInfo>& groups) = 0;
    virtual bool SetGroupSelect(SUUID id, bool select) = 0;
    virtual bool GetGroupSelect(SUUID id) = 0;
    virtual bool SetGroupName(SUUID id, std::string name) = 0;
    virtual std::string GetGroupName(SUUID id) = 0;
    virtual bool SetGroupColor(SUUID id, SColor color) = 0;
    virtual SColor GetGroupColor(SUUID id) = 0;
    virtual bool SetGroupLockOnOff(SUUID id, bool lock) = 0;
    virtual bool GetGroupLockOnOff(SUUID id) = 0;
    virtual bool SetGroupPositon(SUUID id, SPoint position) = 0;
    virtual SPoint GetGroupPositon(SUUID id) = 0;
    virtual bool SetGroupOverrideColor(SUUID id, SOverrideColor color) = 0;
    virtual SOverrideColor GetGroupOverrideColor(SUUID id) = 0;
    virtual bool SetGroupOverrideGain(SUUID id, SOverrideGain gain) = 0;
    virtual SOverrideGain GetGroupOverrideGain(SUUID id) = 0;

    // Receiving cards
    virtual bool GetRcvInfoByCabinet(SUUID id, SReceiverStatus& info) = 0;
    // Fills a list because a group can cover several cards, where the cabinet call fills a single
    // record.
    virtual bool GetRcvInfoByGroup(SUUID id, std::vector<SReceiverStatus>& infos) = 0;
    virtual bool GetRcvInfoByParam(unsigned int paramType, std::vector<SReceiverStatus>& infos) = 0;

    // Cabinets
    virtual bool AddNewCabinet(SCabinetInfo info) = 0;
    virtual bool DeleteCabinet(SUUID id) = 0;
    // The flag lets a caller empty the wall without also dropping the used parameters that
    // GetUsedParamInfo lists.
    virtual bool DeleteAllCabinet(bool keepUsedParams) = 0;
    virtual int GetCabinetCount() = 0;
    virtual SCabinetInfo GetCabinetInfo(SUUID id) = 0;
    virtual void GetAllCabinetInfo(std::vector<SCabinetInfo>& cabinets) = 0;
    // The port is a plain int, as in GetAreaByPort and GetCabinetPortIndex, not the SOutputMask
    // that the output port interface uses.
    virtual void GetCabinetInfoByPort(int port, std::vector<SCabinetInfo>& cabinets) = 0;
    virtual bool GetCabinetInfoByGroup(SUUID group, std::vector<SCabinetInfo>& cabinets) = 0;
    // There is no separate success flag, so a port without cabinets can show up only in the
    // rectangle itself.
    virtual SDRect GetAreaByPort(int port) = 0;
    virtual int GetCabinetPortIndex(SUUID id) = 0;
    virtual bool SetCabinetSelect(SUUID id, bool select) = 0;
    virtual bool GetCabinetSelect(SUUID id) = 0;
    virtual bool SetCabinetZOrder(SUUID id, int zOrder) = 0;
    virtual int GetCabinetZOrder(SUUID id) = 0;
    // Layer and group membership are references by id, set by separate calls; both arguments are
    // SUUIDs, so the compiler cannot catch a swapped pair.
    virtual bool SetCabinetBelongLayer(SUUID id, SUUID layer) = 0;
    virtual SUUID GetCabinetBelongLayer(SUUID id) = 0;
    virtual bool SetCabinetBelongGroup(SUUID id, SUUID group) = 0;
    virtual SUUID GetCabinetBelongGroup(SUUID id) = 0;
    virtual bool SetCabinetParamType(SUUID id, unsigned int paramType) = 0;
    virtual unsigned int GetCabinetParamType(SUUID id) = 0;
    virtual bool SetCabinetSize(SUUID id, SSize size) = 0;
    virtual SSize GetCabinetSize(SUUID id) = 0;
    virtual bool SetCabinetPosition(SUUID id, SPoint position) = 0;
    virtual SPoint GetCabinetPosition(SUUID id) = 0;
    // Places the cabinet along its string. IRcvStatusData::GetRcvIndexByCabinet turns a port and
    // such a chain position into a card index.
    virtual bool SetCabinetLayoutIndex(SUUID id, int stringIndex) = 0;
    virtual int GetCabinetLayoutIndex(SUUID id) = 0;
    virtual bool SetCabinetLockOnOff(SUUID id, bool lock) = 0;
    virtual bool GetCabinetpLockOnOff(SUUID id) = 0;
    virtual bool SetCabinetOverrideGain(SUUID id, SOverrideGain gain) = 0;
    virtual SOverrideGain GetCabinetOverrideGain(SUUID id) = 0;

    // Used parameters
    virtual void GetUsedParamInfo(std::vector<SCabinetParam>& params) = 0;
    // Returned by value with no flag, so the record itself is the only sign of whether the id was
    // found.
    virtual SCabinetParam GetUsedCabinetParamByID(unsigned int id) = 0;
    virtual bool SetUsedParamColorspace(unsigned int id, SCabinetColorSpace const& space) = 0;
    virtual bool SetUsedParamAchievaleColor(unsigned int id, SDColorGamutInfo const& gamut) = 0;
    // Writes into the caller's record and returns nothing, so an unknown id cannot be reported
    // through a return value.
    virtual void GetUsedParamColorspace(unsigned int id, SCabinetColorSpace& space) = 0;
    virtual bool IsHasDiffColorGamut(unsigned int id) = 0;
    virtual bool SetHasDiffColorGamut(unsigned int id, bool different) = 0;

protected:
    // Protected and non-virtual: a holder of this interface cannot delete the layout through it,
    // so lifetime stays with the implementing side.
    ~ICabinetLayout() = default;
};
