#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/ICabinetLibrary.h"

// Descriptive record of one cabinet parameter pack.
struct SCabinetLibPackInfo {
    SUUID packId;
    int32_t iZOrder = 0;
    bool bBuiltIn = false;
    std::string strName;
    std::string strFirmwareVersion;
    std::string strIssue;
    std::string strType;
    std::string strOrganisation;
    std::string strCreationDate;
    std::string strExtra;
};

// The cabinet parameter packs the processor knows, with their parameters.
class CCabinetLibraryData : public ICabinetLibrary {
public:
    CCabinetLibraryData() = default;
    ~CCabinetLibraryData();

    int GetCabinetLibPackCount();
    SCabinetLibPackInfo GetCabinetLibPackInfo(SUUID pack);
    bool AddCabinetLibPackInfo(SCabinetLibPackInfo info);
    bool AddCabinetParam(SCabinetParam param);
    int GetCabinetParamCount(SUUID pack);
    // Keeps only the built-in packs, renumbered 0, 1, ... by z-order.
    bool ResetCabinetLibrary();

private:
    CReadWriteLock m_lock;
    std::map<SUUID, SCabinetLibPackInfo> m_mapPacks;
    std::map<SUUID, std::map<uint32_t, SCabinetParam>> m_mapParams;
};
