#include "device/CInputSignal.h"

bool SInputSignal::operator==(const SInputSignal& o) const
{
    return mask.IsSameSignal(o.mask) && bConnected == o.bConnected && colorSpace == o.colorSpace &&
           bLowLatency == o.bLowLatency && bCropEnable == o.bCropEnable && viewportRect == o.viewportRect &&
           eViewportType == o.eViewportType;
}

CInputSignal::CInputSignal()
{
    SetDefault();
}

void CInputSignal::SetDefault()
{
    CWriteLocker locker(&m_lock);
    const SInputSignal defaults;
    for (auto& [mask, signal] : m_mapSignals) {
        signal.colorSpace = defaults.colorSpace;
        signal.bLowLatency = defaults.bLowLatency;
        signal.bCropEnable = defaults.bCropEnable;
        signal.viewportRect = defaults.viewportRect;
        signal.eViewportType = defaults.eViewportType;
    }
}

bool CInputSignal::AddInputSignalInfo(SInputSignal& info)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapSignals.find(info.mask);
    if (it == m_mapSignals.end()) {
        m_mapSignals[info.mask] = info;
        return true;
    }
    if (it->second.bConnected == info.bConnected)
        return false;
    it->second.bConnected = info.bConnected;
    return true;
}

SInputSignal CInputSignal::GetInputSignal(const SSignalMask& mask)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapSignals.find(mask);
    return it == m_mapSignals.end() ? SInputSignal() : it->second;
}

int CInputSignal::GetAccessCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapSignals.size());
}

void CInputSignal::CopyToOther(CInputSignal* other)
{
    if (other == nullptr || other == this)
        return;
    CReadLocker locker(&m_lock);
    for (const auto& [mask, signal] : m_mapSignals) {
        auto it = other->m_mapSignals.find(mask);
        if (it == other->m_mapSignals.end())
            other->m_mapSignals[mask] = signal;
        else
            it->second.colorSpace = signal.colorSpace;
    }
}

bool CInputSignal::CompareWithOther(CInputSignal* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    CReadLocker locker(&m_lock);
    if (m_mapSignals.size() != other->m_mapSignals.size())
        return false;
    auto it = other->m_mapSignals.begin();
    for (const auto& [mask, signal] : m_mapSignals) {
        if (!mask.IsSameSignal(it->first) || signal != it->second)
            return false;
        ++it;
    }
    return true;
}

std::vector<SStepInfo> CInputSignal::GetDiffData(CInputSignal* other)
{
    // The input-signal steps come with the per-input settings.
    (void)other;
    return {};
}
