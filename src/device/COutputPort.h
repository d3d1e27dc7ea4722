#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"

class CRcvStatusData;

typedef int32_t EOutPortType;

struct SBackupOutputPort {
    SOutputMask mask;
    EOutPortType ePortType = 0;
    bool bConnected = false;
    bool bFlag = false;
    double dSpeed = 0.0;

    bool operator!=(const SBackupOutputPort& o) const;
};

struct SOutputPort {
    SOutputMask mask;
    EOutPortType ePortType = 0;
    bool bConnected = false;
    bool bBanOutput = false;
    bool bBackup = false;
    SOutputMask primaryMask;
    double dSpeed = 0.0;
    SColor color{0, 0, 0, 255};
    bool bHasFixedBackup = false;
    SBackupOutputPort fixedBackup;

    bool operator==(const SOutputPort& o) const;
};

struct SBackupOutputFiber {
    SOutputMask mask;
    bool bConnected = false;
    std::vector<SOutputMask> vecNetPorts;

    bool operator!=(const SBackupOutputFiber& o) const;
};

struct SOutputFiber {
    SOutputMask mask;
    bool bConnected = false;
    bool bBackup = false;
    SOutputMask primaryMask;
    std::vector<SOutputMask> vecNetPorts;
    bool bHasFixedBackup = false;
    SBackupOutputFiber fixedBackup;

    bool operator==(const SOutputFiber& o) const;
};

// Output ports and fibre outputs of the processor.
class COutputPort {
public:
    explicit COutputPort(CRcvStatusData* rcvStatus = nullptr);

    void SetDefault();

    bool SetOutputPortInfos(std::vector<SOutputPort>& ports);
    bool GetAllPortInfo(std::map<SOutputMask, SOutputPort>& ports);
    bool GetOutputPortInfo(const SOutputMask& mask, SOutputPort& port);
    void GetOutputPortMasks(std::vector<SOutputMask>& masks);
    int GetAccessPortCount();
    int GetMaxPortCount();
    SOutputMask GetAccessPortMask(int n);
    SOutputMask GetOutputPortMask(int n);

    bool SetOutputPortType(SOutputMask mask, EOutPortType type);
    EOutPortType GetOutputPortType(SOutputMask mask);
    bool SetNetworkportConnected(SOutputMask mask, bool connected);
    bool IsPortConnected(SOutputMask mask);
    bool SetNetworkPortBackup(SOutputMask mask, bool backup, SOutputMask primary);
    bool GetNetworkPortBackup(SOutputMask mask);
    SOutputMask GetPortBackupPrimaryMask(SOutputMask mask);
    bool SetNetworkPortColor(SOutputMask mask, SColor color);
    SColor GetNetworkPortColor(SOutputMask mask);
    bool SetNetworkBanPortOutput(SOutputMask mask, bool ban);
    bool GetNetworkBanPortOutput(SOutputMask mask);
    bool SetNetworkPortSpeed(SOutputMask mask, double speed);
    double GetNetworkPortSpeed(SOutputMask mask);

    SOutputMask GetOutputFiberMask(int n);
    bool SetFiberInfos(std::vector<SOutputFiber>& fibers);
    SOutputFiber GetFiberInfo(SOutputMask mask);
    bool GetAllFiberInfo(std::map<SOutputMask, SOutputFiber>& fibers);
    bool SetFiberConnected(SOutputMask mask, bool connected);
    bool SetFiberBackup(SOutputMask fiber, bool backup, SOutputMask primary, bool withPorts);
    bool GetFiberBackup(SOutputMask mask);
    SOutputMask GetFiberBackupPrimaryMask(SOutputMask mask);

private:
    CReadWriteLock m_lock;
    std::map<SOutputMask, SOutputPort> m_mapPorts;
    std::map<SOutputMask, SOutputFiber> m_mapFibers;
};
