#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/COutputPort.h"

// Receiving cards found behind the output ports, per port by card index.
class CRcvStatusData {
public:
    typedef std::map<int, SReceiverStatus> RcvMap;
    typedef std::map<SOutputMask, RcvMap> PortRcvMap;

    CRcvStatusData();

    void AdjustRcvStore(std::vector<SOutputPort>& ports);
    // Fills the port with five simulated cards (index 0 to 4).
    void CreateSimulateData(SOutputMask port);
    void ClearReceiverInfos(int globalPortIndex);
    void ClearReceiverInfos();

    bool AddReceiverInfo(SOutputMask mask, SReceiverStatus info);
    bool AddReceiverInfos(std::vector<SReceiverStatus>& infos);
    bool RemoveReceiverInfo(SOutputMask mask, int card);
    bool RemoveReceiverInfos(std::vector<SReceiverMask>& masks);
    bool SetReceiverInfos(std::vector<SReceiverStatus>& infos);
    void GetAllReceiversInfo(std::vector<SReceiverStatus>& infos);
    void GetAllReceiversInfo(PortRcvMap& infos);
    bool SetPortReceiversInfo(SOutputMask mask, RcvMap& infos);
    void GetPortReceiversInfo(SOutputMask mask, RcvMap& infos);

    bool SetReceiverBeacon(SOutputMask mask, int card, bool on);
    bool SetReceiverTestPattern(SOutputMask mask, int card, int pattern, float value);
    bool SetReceiverCalibType(SOutputMask mask, int card, int type);
    bool SetAllReceiverCalibType(int type);
    bool SetReceiverOSDEnable(SOutputMask mask, int card, bool on);
    bool SetReceiverOSDShowFont(SOutputMask mask, int card, bool large);
    bool SetReceiverCalibData(SOutputMask mask, int card, SDColorGamutInfo before, SDColorGamutInfo after);
    // Caller holds the write lock.
    void DealReceiverCalibData(SOutputMask mask, int card, SDColorGamutInfo before, SDColorGamutInfo after);
    bool SetReceiverModuleInfo(SOutputMask mask, int card, int module, SDModuleInfo info);
    bool GetReceiverModuleInfo(SOutputMask mask, int card, int module, SDModuleInfo& info);
    bool SetReceiverModuleColorGamut(bool after, SOutputMask mask, int card, int jxIndex, int inIndex,
                                     SDColorGamutInfo& gamut);
    bool ClearCableError(SOutputMask mask);
    bool SetReceiverUpgradeInfo(SOutputMask mask, int card, SRcvUpgradeStatus status);
    bool SetReceiverUpgradeStatus(SOutputMask mask, int card, int status);
    bool ClearAllReceiverUpgradeStatus();
    bool SetReceiverBrightness(SOutputMask mask, int card, float brightness);
    bool GetSeamEnable();
    bool SetSeamEnable(bool on);
    bool GetReceiverInfo(SOutputMask mask, int card, SReceiverStatus& info);
    bool GetReceiverInfo(int globalPortIndex, int card, SReceiverStatus& info);
    bool IsParamIDExist(uint32_t paramId);

    // Cabinet parameter id of a card.
    static uint32_t GetCardParamID(const SReceiverStatus& card);
    // Full equality used to decide whether a record is new.
    static bool IsSameReceiver(const SReceiverStatus& a, const SReceiverStatus& b);

    // Grows with every change of the cards (the intake's calls that find
    // them as they were leave it): a reader that saw the same count holds
    // the same cards. Counts of two stores never meet:
    // each starts from its own place.
    uint64_t ChangeCount() const { return m_changes.load(); }

private:
    SReceiverStatus* FindCard(const SOutputMask& mask, int card);

    CReadWriteLock m_lock;
    PortRcvMap m_store;
    std::atomic<uint64_t> m_changes{0};
};
