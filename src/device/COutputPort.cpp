#include "device/COutputPort.h"
#include "device/StoreIfChanged.h"

#include <cmath>

bool SBackupOutputPort::operator!=(const SBackupOutputPort& o) const
{
    return !(mask == o.mask) || ePortType != o.ePortType || bConnected != o.bConnected || bFlag != o.bFlag ||
           std::fabs(dSpeed - o.dSpeed) > 1e-6;
}

bool SOutputPort::operator==(const SOutputPort& o) const
{
    return mask == o.mask && ePortType == o.ePortType && bConnected == o.bConnected && bBanOutput == o.bBanOutput &&
           bBackup == o.bBackup && primaryMask == o.primaryMask && std::fabs(dSpeed - o.dSpeed) <= 1e-6 &&
           color == o.color && bHasFixedBackup == o.bHasFixedBackup && !(fixedBackup != o.fixedBackup);
}

bool SBackupOutputFiber::operator!=(const SBackupOutputFiber& o) const
{
    return !(mask == o.mask) || bConnected != o.bConnected || vecNetPorts != o.vecNetPorts;
}

bool SOutputFiber::operator==(const SOutputFiber& o) const
{
    return mask == o.mask && bConnected == o.bConnected && bBackup == o.bBackup && primaryMask == o.primaryMask &&
           vecNetPorts == o.vecNetPorts && bHasFixedBackup == o.bHasFixedBackup && !(fixedBackup != o.fixedBackup);
}

namespace {

// Builds a set keyed by each record's own mask (first one wins) and swaps it
// in when it differs from the stored one.
template <typename T>
bool ReplaceSet(std::map<SOutputMask, T>& stored, const std::vector<T>& records)
{
    std::map<SOutputMask, T> fresh;
    for (const auto& r : records)
        fresh.emplace(r.mask, r);
    if (fresh.size() == stored.size()) {
        bool same = true;
        for (auto i = fresh.begin(), j = stored.begin(); i != fresh.end(); ++i, ++j) {
            if (!(i->first == j->first) || !(i->second == j->second)) {
                same = false;
                break;
            }
        }
        if (same)
            return false;
    }
    stored.swap(fresh);
    return true;
}

}  // namespace

COutputPort::COutputPort(CRcvStatusData*) : m_lock("") {}

void COutputPort::SetDefault()
{
    CWriteLocker lock(&m_lock);
    for (auto& [mask, port] : m_mapPorts) {
        port.bBanOutput = false;
        port.bBackup = false;
        port.color = SColor{193, 203, 206, 255};
    }
}

bool COutputPort::SetOutputPortInfos(std::vector<SOutputPort>& ports)
{
    CWriteLocker lock(&m_lock);
    return ReplaceSet(m_mapPorts, ports);
}

bool COutputPort::GetAllPortInfo(std::map<SOutputMask, SOutputPort>& ports)
{
    CReadLocker lock(&m_lock);
    ports = m_mapPorts;
    return true;
}

bool COutputPort::GetOutputPortInfo(const SOutputMask& mask, SOutputPort& port)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    if (it != m_mapPorts.end()) {
        port = it->second;
        return true;
    }
    for (const auto& [key, p] : m_mapPorts) {
        if (p.bHasFixedBackup && p.fixedBackup.mask == mask) {
            port = p;
            return true;
        }
    }
    return false;
}

void COutputPort::GetOutputPortMasks(std::vector<SOutputMask>& masks)
{
    CReadLocker lock(&m_lock);
    masks.clear();
    for (const auto& [key, p] : m_mapPorts)
        masks.push_back(key);
}

int COutputPort::GetAccessPortCount()
{
    CReadLocker lock(&m_lock);
    return static_cast<int>(m_mapPorts.size());
}

int COutputPort::GetMaxPortCount()
{
    CReadLocker lock(&m_lock);
    int count = static_cast<int>(m_mapPorts.size());
    for (const auto& [key, p] : m_mapPorts) {
        if (key.global_port_index >= count)
            count = key.global_port_index + 1;
    }
    return count;
}

SOutputMask COutputPort::GetAccessPortMask(int n)
{
    CReadLocker lock(&m_lock);
    if (n < 0 || n >= static_cast<int>(m_mapPorts.size()))
        return SOutputMask();
    auto it = m_mapPorts.begin();
    std::advance(it, n);
    return it->first;
}

SOutputMask COutputPort::GetOutputPortMask(int n)
{
    CReadLocker lock(&m_lock);
    for (const auto& [key, p] : m_mapPorts) {
        if (key.global_port_index == n)
            return key;
        if (p.bHasFixedBackup && p.fixedBackup.mask.global_port_index == n)
            return p.fixedBackup.mask;
    }
    return SOutputMask();
}

bool COutputPort::SetOutputPortType(SOutputMask mask, EOutPortType type)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it != m_mapPorts.end() && StoreIfChanged(it->second.ePortType, type);
}

EOutPortType COutputPort::GetOutputPortType(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it == m_mapPorts.end() ? 0 : it->second.ePortType;
}

bool COutputPort::SetNetworkportConnected(SOutputMask mask, bool connected)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    if (it != m_mapPorts.end()) {
        if (it->second.bConnected == connected)
            return false;
        it->second.bConnected = connected;
        return true;
    }
    for (auto& [key, p] : m_mapPorts) {
        if (p.bHasFixedBackup && p.fixedBackup.mask == mask) {
            p.fixedBackup.bConnected = connected;
            return true;
        }
    }
    return false;
}

bool COutputPort::IsPortConnected(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    if (it != m_mapPorts.end())
        return it->second.bConnected;
    for (const auto& [key, p] : m_mapPorts) {
        if (p.bHasFixedBackup && p.fixedBackup.mask == mask)
            return p.fixedBackup.bConnected;
    }
    return false;
}

bool COutputPort::SetNetworkPortBackup(SOutputMask mask, bool backup, SOutputMask primary)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    if (it == m_mapPorts.end())
        return false;
    if (it->second.bBackup == backup && it->second.primaryMask == primary)
        return false;
    it->second.bBackup = backup;
    it->second.primaryMask = primary;
    return true;
}

bool COutputPort::GetNetworkPortBackup(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it != m_mapPorts.end() && it->second.bBackup;
}

SOutputMask COutputPort::GetPortBackupPrimaryMask(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it == m_mapPorts.end() ? SOutputMask() : it->second.primaryMask;
}

bool COutputPort::SetNetworkPortColor(SOutputMask mask, SColor color)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it != m_mapPorts.end() && StoreIfChanged(it->second.color, color);
}

SColor COutputPort::GetNetworkPortColor(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it == m_mapPorts.end() ? SColor{0, 0, 0, 255} : it->second.color;
}

bool COutputPort::SetNetworkBanPortOutput(SOutputMask mask, bool ban)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it != m_mapPorts.end() && StoreIfChanged(it->second.bBanOutput, ban);
}

bool COutputPort::GetNetworkBanPortOutput(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it != m_mapPorts.end() && it->second.bBanOutput;
}

bool COutputPort::SetNetworkPortSpeed(SOutputMask mask, double speed)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    double* stored = nullptr;
    if (it != m_mapPorts.end()) {
        stored = &it->second.dSpeed;
    } else {
        for (auto& [key, p] : m_mapPorts) {
            if (p.bHasFixedBackup && p.fixedBackup.mask == mask) {
                stored = &p.fixedBackup.dSpeed;
                break;
            }
        }
    }
    if (!stored || *stored == speed)  // exact; a NaN never compares equal
        return false;
    *stored = speed;
    return true;
}

double COutputPort::GetNetworkPortSpeed(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapPorts.find(mask);
    return it == m_mapPorts.end() ? 1.0 : it->second.dSpeed;
}

SOutputMask COutputPort::GetOutputFiberMask(int n)
{
    CReadLocker lock(&m_lock);
    for (const auto& [key, f] : m_mapFibers) {
        if (key.global_port_index == n)
            return key;
    }
    return SOutputMask();
}

bool COutputPort::SetFiberInfos(std::vector<SOutputFiber>& fibers)
{
    CWriteLocker lock(&m_lock);
    return ReplaceSet(m_mapFibers, fibers);
}

SOutputFiber COutputPort::GetFiberInfo(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapFibers.find(mask);
    return it == m_mapFibers.end() ? SOutputFiber() : it->second;
}

bool COutputPort::GetAllFiberInfo(std::map<SOutputMask, SOutputFiber>& fibers)
{
    CReadLocker lock(&m_lock);
    fibers = m_mapFibers;
    return true;
}

bool COutputPort::SetFiberConnected(SOutputMask mask, bool connected)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapFibers.find(mask);
    if (it != m_mapFibers.end()) {
        if (it->second.bConnected == connected)
            return false;
        it->second.bConnected = connected;
        return true;
    }
    for (auto& [key, f] : m_mapFibers) {
        if (f.bHasFixedBackup && f.fixedBackup.mask == mask) {
            f.fixedBackup.bConnected = connected;
            return true;
        }
    }
    return false;
}

bool COutputPort::SetFiberBackup(SOutputMask fiber, bool backup, SOutputMask primary, bool withPorts)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapFibers.find(fiber);
    if (it == m_mapFibers.end())
        return false;
    SOutputFiber& f = it->second;
    if (f.bBackup == backup && f.primaryMask == primary)
        return false;
    f.bBackup = backup;
    f.primaryMask = primary;
    if (!withPorts)
        return true;
    auto primaryIt = m_mapFibers.find(primary);
    const SOutputFiber* primaryFiber = primaryIt == m_mapFibers.end() ? nullptr : &primaryIt->second;
    for (size_t i = 0; i < f.vecNetPorts.size(); ++i) {
        auto portIt = m_mapPorts.find(f.vecNetPorts[i]);
        if (portIt == m_mapPorts.end())
            continue;
        portIt->second.bBackup = backup;
        if (primaryFiber && primaryFiber->vecNetPorts.size() > i)
            portIt->second.primaryMask = primaryFiber->vecNetPorts[i];
    }
    return true;
}

bool COutputPort::GetFiberBackup(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapFibers.find(mask);
    return it != m_mapFibers.end() && it->second.bBackup;
}

SOutputMask COutputPort::GetFiberBackupPrimaryMask(SOutputMask mask)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapFibers.find(mask);
    return it == m_mapFibers.end() ? SOutputMask() : it->second.primaryMask;
}
