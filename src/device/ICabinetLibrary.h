/*
 * Describes cabinet parameter packs and declares the calls that load, order and look them up. A
 * pack is identified by SUUID or reached by index, and a parameter by an unsigned id, either alone
 * or within a named pack.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ValueTypes.h"

// Descriptive record of one cabinet parameter pack.
struct SCabinetLibPackInfo {
    SUUID packId;
    int32_t iZOrder = 0;  // position in the library's order, 0 first
    bool bBuiltIn = false;
    std::string strName;
    std::string strFirmwareVersion;
    std::string strIssue;
    std::string strType;
    std::string strOrganisation;
    std::string strCreationDate;
    std::string strExtra;
};

// The cabinet parameter packs the processor knows.
class ICabinetLibrary {
public:
    // The length travels beside the pointer, so the data may contain zero bytes and needs no
    // terminator.
    virtual bool SetCabinetLibData(char* data, int length) = 0;
    virtual int GetCabinetLibPackCount() = 0;
    virtual SCabinetLibPackInfo GetCabinetLibPackInfo(int index) = 0;
    // The argument type picks the overload: an int looks up by position, an SUUID by identity,
    // which does not depend on the order.
    virtual SCabinetLibPackInfo GetCabinetLibPackInfo(SUUID pack) = 0;
    virtual bool AddCabinetLibPackInfo(SCabinetLibPackInfo info) = 0;
    virtual bool DeleteCabinetLibPack(SUUID pack) = 0;
    virtual bool DeleteAllCabinetLibPack() = 0;
    virtual bool SetCabinetPackZOrder(SUUID pack, int zOrder) = 0;
    virtual int GetCabinetPackZOrder(SUUID pack) = 0;
    virtual int GetCabinetParamCount() = 0;
    virtual int GetCabinetParamCount(SUUID pack) = 0;
    virtual bool AddCabinetParam(SCabinetParam param) = 0;
    virtual SCabinetParam GetCabinetParamById(unsigned int id) = 0;
    virtual SCabinetParam GetCabinetParamById(SUUID pack, unsigned int id) = 0;
    // The outer key is the pack and the inner key the parameter id, so one id can appear under
    // several packs. That is why some lookups take the pack as well.
    virtual bool GetAllCabinetParam(std::map<SUUID, std::map<unsigned int, SCabinetParam>>& params) = 0;
    virtual bool SetCabinetFirstUsePack(unsigned int id, SUUID pack) = 0;
    virtual bool SetCabinetParamAchievaleColor(unsigned int id, SDColorGamutInfo gamut) = 0;
    virtual SSize GetCabinetParamSize(unsigned int id) = 0;
    virtual bool AddProjectTempCabinetParam(unsigned int id) = 0;
    virtual bool ResetCabinetLibrary() = 0;

protected:
    ~ICabinetLibrary() = default;
};
