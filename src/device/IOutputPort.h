/*
 * Declares access to output ports and fibres, including the fixed backup links between them. Both
 * are addressed by SOutputMask, so the type does not show which of the two a mask stands for; the
 * method called decides. Masks are obtained by number and then passed to the individual calls, or
 * everything is fetched as a map.
 */
#pragma once

#include <map>
#include <vector>

#include "device/COutputPort.h"

// Output ports and fibres: type, connection, fixed backup, colour, ban, speed.
class IOutputPort {
public:
    virtual bool SetOutputPortInfos(std::vector<SOutputPort> ports) = 0;
    virtual bool GetAllPortInfo(std::map<SOutputMask, SOutputPort>& ports) = 0;
    virtual bool GetOutputPortInfo(const SOutputMask& mask, SOutputPort& port) = 0;
    // Goes with GetAccessPortMask. GetMaxPortCount is a separate figure and should not be used as
    // the limit for that index.
    virtual int GetAccessPortCount() = 0;
    virtual int GetMaxPortCount() = 0;
    virtual SOutputMask GetAccessPortMask(int n) = 0;
    virtual SOutputMask GetOutputPortMask(int n) = 0;
    virtual bool SetOutputPortType(SOutputMask mask, EOutPortType type) = 0;
    virtual EOutPortType GetOutputPortType(SOutputMask mask) = 0;
    virtual bool SetNetworkportConnected(SOutputMask mask, bool connected) = 0;
    virtual bool IsPortConnected(SOutputMask mask) = 0;
    // The first mask is the port that acts as backup, the last the one it stands in for. Both have
    // the same type, so the compiler cannot catch a swap.
    virtual bool SetNetworkPortBackup(SOutputMask mask, bool backup, SOutputMask primary) = 0;
    virtual bool GetNetworkPortBackup(SOutputMask mask) = 0;
    // The mask comes without a success flag, so check GetNetworkPortBackup before relying on it.
    virtual SOutputMask GetPortBackupPrimaryMask(SOutputMask mask) = 0;
    virtual bool SetNetworkPortColor(SOutputMask mask, SColor color) = 0;
    virtual SColor GetNetworkPortColor(SOutputMask mask) = 0;
    virtual bool SetNetworkBanPortOutput(SOutputMask mask, bool ban) = 0;
    virtual bool GetNetworkBanPortOutput(SOutputMask mask) = 0;
    virtual bool SetNetworkPortSpeed(SOutputMask mask, double speed) = 0;
    virtual double GetNetworkPortSpeed(SOutputMask mask) = 0;
    virtual SOutputMask GetOutputFiberMask(int n) = 0;
    virtual bool SetFiberInfos(std::vector<SOutputFiber> fibers) = 0;
    virtual SOutputFiber GetFiberInfo(SOutputMask mask) = 0;
    virtual bool GetAllFiberInfo(std::map<SOutputMask, SOutputFiber>& fibers) = 0;
    virtual bool SetFiberConnected(SOutputMask mask, bool connected) = 0;
    // Keeps the argument order of SetNetworkPortBackup: the backup first, its primary last.
    virtual bool SetFiberBackup(SOutputMask fiber, bool backup, SOutputMask primary) = 0;
    virtual bool GetFiberBackup(SOutputMask mask) = 0;
    virtual SOutputMask GetFiberBackupPrimaryMask(SOutputMask mask) = 0;

protected:
    ~IOutputPort() = default;
};
