#pragma once

#include <cstdint>
#include <map>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/ICabinetLibrary.h"

// The cabinet parameter packs the processor knows, with their parameters
// by pack and parameter id.
class CCabinetLibraryData final : public ICabinetLibrary {
public:
    CCabinetLibraryData() = default;
    ~CCabinetLibraryData();

    // Accepted and ignored.
    bool SetCabinetLibData(char* data, int length) override;
    int GetCabinetLibPackCount() override;
    // By position in pack-id order.
    SCabinetLibPackInfo GetCabinetLibPackInfo(int index) override;
    SCabinetLibPackInfo GetCabinetLibPackInfo(SUUID pack) override;
    // A present pack keeps its z-order and loses its parameters.
    bool AddCabinetLibPackInfo(SCabinetLibPackInfo info) override;
    // Closes the z-order gap; the pack's parameter entry stays, empty.
    bool DeleteCabinetLibPack(SUUID pack) override;
    bool DeleteAllCabinetLibPack() override;
    bool SetCabinetPackZOrder(SUUID pack, int zOrder) override;
    int GetCabinetPackZOrder(SUUID pack) override;
    int GetCabinetParamCount() override;
    int GetCabinetParamCount(SUUID pack) override;
    bool AddCabinetParam(SCabinetParam param) override;
    // The flagged first-use holder of the id, else the first holder.
    SCabinetParam GetCabinetParamById(unsigned int id) override;
    SCabinetParam GetCabinetParamById(SUUID pack, unsigned int id) override;
    bool GetAllCabinetParam(std::map<SUUID, std::map<unsigned int, SCabinetParam>>& params) override;
    bool SetCabinetFirstUsePack(unsigned int id, SUUID pack) override;
    // Stores the gamut in the first holder's colour space; false when equal.
    bool SetCabinetParamAchievaleColor(unsigned int id, SDColorGamutInfo gamut) override;
    SSize GetCabinetParamSize(unsigned int id) override;
    bool AddProjectTempCabinetParam(unsigned int id) override;
    // Keeps only the built-in packs, renumbered 0, 1, ... by z-order, then id.
    bool ResetCabinetLibrary() override;

private:
    // First pack entry holding the id, or null. Callers hold the lock.
    SCabinetParam* FirstHolder(unsigned int id);

    CReadWriteLock m_lock;
    std::map<SUUID, SCabinetLibPackInfo> m_mapPacks;
    std::map<SUUID, std::map<unsigned int, SCabinetParam>> m_mapParams;
};
