/*
 * Declares access to receiving cards, located by an output port and a card index on that port. The
 * port is given as an SOutputMask or, in some calls, as a global port index. Cards can be added,
 * replaced, removed and listed in bulk, while the remaining setters change one aspect of a single
 * card, such as its beacon, calibration or upgrade state.
 */
#pragma once

#include <map>
#include <vector>

#include "core/ValueTypes.h"

// The receiving cards behind the output ports.
class IRcvStatusData {
public:
    // With an argument this clears the cards of one port; the overload without one covers every
    // port.
    virtual void ClearReceiverInfos(int globalPortIndex) = 0;
    virtual void ClearReceiverInfos() = 0;
    virtual bool AddReceiverInfo(SOutputMask port, SReceiverStatus card) = 0;
    // On success the list holds every card of the device.
    virtual bool AddReceiverInfos(std::vector<SReceiverStatus>& cards) = 0;
    virtual bool RemoveReceiverInfo(SOutputMask port, int card) = 0;
    // Names cards by SReceiverMask, so one list can cover several ports, where RemoveReceiverInfo
    // takes a port and a card.
    virtual bool RemoveReceiverInfos(std::vector<SReceiverMask>& cards) = 0;
    virtual bool SetReceiverInfos(std::vector<SReceiverStatus>& cards) = 0;
    virtual void GetAllReceiversInfo(std::vector<SReceiverStatus>& cards) = 0;
    // The outer key is the port and the inner key the card index, so a card is found in two steps;
    // the vector form gives a flat list.
    virtual void GetAllReceiversInfo(std::map<SOutputMask, std::map<int, SReceiverStatus>>& cards) = 0;
    virtual bool SetPortReceiversInfo(SOutputMask port, std::map<int, SReceiverStatus>& cards) = 0;
    virtual void GetPortReceiversInfo(SOutputMask port, std::map<int, SReceiverStatus>& cards) = 0;
    virtual bool GetReceiverInfo(int globalPortIndex, int card, SReceiverStatus& info) = 0;
    // Differs from the overload above only in how the port is named. The bool reports the outcome,
    // so check it before using info.
    virtual bool GetReceiverInfo(SOutputMask port, int card, SReceiverStatus& info) = 0;
    // Card index of a cabinet's chain position; counted from the other end
    // in failover role 2.
    virtual int GetRcvIndexByCabinet(int port, int index) = 0;
    virtual bool SetReceiverBeacon(SOutputMask port, int card, bool on) = 0;
    virtual bool SetReceiverTestPattern(SOutputMask port, int card, int type, float value) = 0;
    virtual bool SetReceiverCalibType(SOutputMask port, int card, int type) = 0;
    // Applies one calibration type without naming a port or card, which saves a loop over
    // SetReceiverCalibType.
    virtual bool SetAllReceiverCalibType(int type) = 0;
    virtual bool SetReceiverOSDEnable(SOutputMask port, int card, bool on) = 0;
    virtual bool SetReceiverOSDShowFont(SOutputMask port, int card, bool large) = 0;
    // Both gamuts have the same type, so the compiler cannot catch a swap: the one before
    // calibration comes first.
    virtual bool SetReceiverCalibData(SOutputMask port, int card, SDColorGamutInfo before,
                                      SDColorGamutInfo after) = 0;
    virtual bool ClearCableError(SOutputMask port) = 0;
    virtual bool SetReceiverUpgradeInfo(SOutputMask port, int card, SRcvUpgradeStatus status) = 0;
    // Passes just a status number, where SetReceiverUpgradeInfo passes a whole SRcvUpgradeStatus
    // record.
    virtual bool SetReceiverUpgradeStatus(SOutputMask port, int card, int status) = 0;
    virtual bool ClearAllReceiverUpgradeStatus() = 0;
    virtual bool SetReceiverBrightness(SOutputMask port, int card, float brightness) = 0;
    virtual bool SetReceiverModuleInfo(SOutputMask port, int card, int module, SDModuleInfo info) = 0;
    // The flag selects which gamut is meant, true for after and false for before. Card and both
    // module indexes are plain ints, so their order has to be kept with care.
    virtual bool SetReceiverModuleColorGamut(bool after, SOutputMask port, int card, int jxIndex, int inIndex,
                                             SDColorGamutInfo& gamut) = 0;
    // Takes no port or card, so this is one switch for the whole set of cards.
    virtual bool GetSeamEnable() = 0;
    virtual bool SetSeamEnable(bool on) = 0;

protected:
    ~IRcvStatusData() = default;
};
