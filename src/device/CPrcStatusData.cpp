#include "device/CPrcStatusData.h"
#include "device/StoreIfChanged.h"

#include <cmath>

CPrcStatusData::CPrcStatusData() : m_lock("") {}

bool CPrcStatusData::SetProcessorName(const std::string& name)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_strProcessorName, name);
}

std::string CPrcStatusData::GetProcessorName()
{
    CReadLocker lock(&m_lock);
    return m_strProcessorName;
}

void CPrcStatusData::SetTemperatureInfo(const std::vector<SDeviceTemperature>& list)
{
    CWriteLocker lock(&m_lock);
    m_vecTemperature = list;
}

bool CPrcStatusData::SetTemperatureInfo(const SDeviceTemperature& reading)
{
    CWriteLocker lock(&m_lock);
    bool changed = false;
    for (auto& stored : m_vecTemperature) {
        if (stored.iSlotNum != reading.iSlotNum || stored.iBoardType != reading.iBoardType ||
            stored.iSameBoardIndex != reading.iSameBoardIndex || stored.iChipIndex != reading.iChipIndex ||
            stored.iChipType != reading.iChipType)
            continue;
        if (stored.bValid != reading.bValid || std::fabs(stored.dTemperature - reading.dTemperature) > 1e-6)
            changed = true;
        stored = reading;
    }
    return changed;
}

void CPrcStatusData::GetTemperatureInfo(std::vector<SDeviceTemperature>& list)
{
    CReadLocker lock(&m_lock);
    list = m_vecTemperature;
}

bool CPrcStatusData::SetCurrentProjectID(SUUID id)
{
    CWriteLocker lock(&m_lock);
    if (!id.isEmpty() && m_mapProjects.find(id) == m_mapProjects.end())
        return false;
    return StoreIfChanged(m_currentProjectID, id);
}

SUUID CPrcStatusData::GetCurrentProjectID()
{
    CReadLocker lock(&m_lock);
    return m_currentProjectID;
}

void CPrcStatusData::SetProjectBasicInfos(const std::map<SUUID, SProjectBasicInfo>& infos)
{
    CWriteLocker lock(&m_lock);
    m_mapProjects = infos;
}

void CPrcStatusData::GetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>& infos)
{
    CReadLocker lock(&m_lock);
    infos = m_mapProjects;
}

bool CPrcStatusData::AddProjectBasicInfo(SUUID id, SProjectBasicInfo info)
{
    CWriteLocker lock(&m_lock);
    if (info.project_id != id || id.isEmpty())
        return false;
    return m_mapProjects.emplace(id, info).second;
}

void CPrcStatusData::AddProject(SNewProjectInfo& info)
{
    SProjectBasicInfo basic;
    basic.project_id = info.project_id;
    basic.project_name = info.project_name;
    basic.first_version = info.first_version;
    basic.second_version = info.second_version;
    basic.modify_time = info.create_time;
    basic.file_size = info.file_size;
    CWriteLocker lock(&m_lock);
    m_mapProjects.emplace(info.project_id, basic);
}

bool CPrcStatusData::RemoveProject(SUUID id)
{
    CWriteLocker lock(&m_lock);
    return m_mapProjects.erase(id) > 0;
}

bool CPrcStatusData::SetProjectName(SUUID id, const std::string& name)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapProjects.find(id);
    if (it == m_mapProjects.end() || it->second.project_name == name)
        return false;
    it->second.project_name = name;
    return true;
}

void CPrcStatusData::SetProjectLastTime(SUUID id, SDDateTime time)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapProjects.find(id);
    if (it != m_mapProjects.end())
        it->second.modify_time = time;
}

SProjectBasicInfo CPrcStatusData::GetProjectBasicInfo(SUUID id)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapProjects.find(id);
    if (it == m_mapProjects.end())
        return SProjectBasicInfo();
    return it->second;
}

static bool SameProjectInfo(const SProjectBasicInfo& a, const SProjectBasicInfo& b)
{
    return a.project_id == b.project_id && a.project_name == b.project_name &&
           a.first_version == b.first_version && a.second_version == b.second_version &&
           a.modify_time == b.modify_time && a.file_size == b.file_size && a.reserved1 == b.reserved1 &&
           a.reserved2 == b.reserved2;
}

bool CPrcStatusData::SetProjectBasicInfo(SUUID id, SProjectBasicInfo info)
{
    CWriteLocker lock(&m_lock);
    if (info.project_id != id || id.isEmpty())
        return false;
    auto it = m_mapProjects.find(id);
    if (it == m_mapProjects.end()) {
        m_mapProjects.emplace(id, info);
        return true;
    }
    if (SameProjectInfo(it->second, info))
        return false;
    it->second = info;
    return true;
}

void CPrcStatusData::SetNetworkControl(SNetworkControl control)
{
    CWriteLocker lock(&m_lock);
    m_networkControl = control;
}

SNetworkControl CPrcStatusData::GetNetworkControl()
{
    CReadLocker lock(&m_lock);
    return m_networkControl;
}

void CPrcStatusData::SetCabinetBackLed(bool on)
{
    CWriteLocker lock(&m_lock);
    m_bCabinetBackLed = on;
}

bool CPrcStatusData::GetCabinetBackLed()
{
    CReadLocker lock(&m_lock);
    return m_bCabinetBackLed;
}

void CPrcStatusData::SetOnlyRearIndicator(bool on)
{
    CWriteLocker lock(&m_lock);
    m_bOnlyRearIndicator = on;
}

bool CPrcStatusData::GetOnlyRearIndicator()
{
    CReadLocker lock(&m_lock);
    return m_bOnlyRearIndicator;
}

void CPrcStatusData::SetLogInfo(SLogSetInfo info)
{
    CWriteLocker lock(&m_lock);
    m_logSetInfo = info;
}

SLogSetInfo CPrcStatusData::GetLogInfo()
{
    CReadLocker lock(&m_lock);
    return m_logSetInfo;
}

bool CPrcStatusData::AddPrcLog(const std::string& line)
{
    CWriteLocker lock(&m_lock);
    m_prcLogs.push_back(line);
    while (m_prcLogs.size() > kMaxPrcLogLines)
        m_prcLogs.pop_front();
    return true;
}

void CPrcStatusData::SetInitPrcLogs(const std::vector<std::string>& lines)
{
    CWriteLocker lock(&m_lock);
    const size_t skip = lines.size() > kMaxPrcLogLines ? lines.size() - kMaxPrcLogLines : 0;
    m_prcLogs.assign(lines.begin() + static_cast<std::ptrdiff_t>(skip), lines.end());
}

void CPrcStatusData::GetPrcLogs(std::vector<std::string>& lines)
{
    CReadLocker lock(&m_lock);
    lines.assign(m_prcLogs.begin(), m_prcLogs.end());
}

bool CPrcStatusData::SetTransceiverInfo(const std::vector<STranscFirmInfo>& infos)
{
    CWriteLocker lock(&m_lock);
    m_vecTransceiver = infos;
    return true;
}

void CPrcStatusData::GetTransceiverInfo(std::vector<STranscFirmInfo>& infos)
{
    CReadLocker lock(&m_lock);
    infos = m_vecTransceiver;
}

bool CPrcStatusData::SetExistOtherSoftwareConnect(bool connected)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bOtherSoftwareConnect, connected);
}

bool CPrcStatusData::IsExistOtherSoftwareConnect()
{
    CReadLocker lock(&m_lock);
    return m_bOtherSoftwareConnect;
}

bool CPrcStatusData::SetCurGenlockSource(SGenlockSource source)
{
    CWriteLocker lock(&m_lock);
    if (IsSameGenlockSource(m_curGenlockSource, source))
        return false;
    m_curGenlockSource = source;
    return true;
}

SGenlockSource CPrcStatusData::GetCurGenlockSource()
{
    CReadLocker lock(&m_lock);
    return m_curGenlockSource;
}

bool CPrcStatusData::SetCabinetRealMaxBright(const std::map<uint32_t, int>& bright)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_mapCabinetRealMaxBright, bright);
}

bool CPrcStatusData::GetCabinetRealMaxBright(std::map<uint32_t, int>& bright)
{
    CReadLocker lock(&m_lock);
    bright = m_mapCabinetRealMaxBright;
    return true;
}

void CPrcStatusData::ClearUpgradingInfo()
{
    CWriteLocker lock(&m_lock);
    m_lastUpgradeError = 0;
    m_strUpgradeFileInfo.clear();
    m_mapUpgradeTargets.clear();
}

void CPrcStatusData::ClearUpgradeStatusInfo()
{
    CWriteLocker lock(&m_lock);
    for (auto& [target, status] : m_mapUpgradeTargets) {
        status.uiProgress = 0;
        status.uiStatus = 0;
    }
}

void CPrcStatusData::SetLastUpgradeError(EnUpgradeError error)
{
    CWriteLocker lock(&m_lock);
    m_lastUpgradeError = error;
}

EnUpgradeError CPrcStatusData::GetLastUpgradeError()
{
    CReadLocker lock(&m_lock);
    return m_lastUpgradeError;
}

bool CPrcStatusData::SetUpgradeFileInfo(const std::string& info)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_strUpgradeFileInfo, info);
}

void CPrcStatusData::GetUpgradeFileInfo(std::string& info)
{
    CReadLocker lock(&m_lock);
    info = m_strUpgradeFileInfo;
}

bool CPrcStatusData::SetUpgradeTargetInfo(const std::vector<SPrcUpgradeTarget>& targets)
{
    CWriteLocker lock(&m_lock);
    std::map<SPrcUpgradeTarget, STargetStatus> fresh;
    bool added = false;
    for (const auto& target : targets) {
        STargetStatus status;
        status.bSelected = 0;
        status.bEnabled = 1;
        fresh[target] = status;
        if (m_mapUpgradeTargets.find(target) == m_mapUpgradeTargets.end())
            added = true;
    }
    m_mapUpgradeTargets.swap(fresh);
    return added;
}

void CPrcStatusData::SetAllUpgradeTargetsSelect(bool select)
{
    CWriteLocker lock(&m_lock);
    for (auto& [target, status] : m_mapUpgradeTargets) {
        if (static_cast<bool>(status.bSelected) != select) {
            status.bSelected = select ? 1 : 0;
            status.uiProgress = 0;
            status.uiStatus = 0;
        }
    }
}

void CPrcStatusData::SetAllUpgradeTargetEnable(bool enable)
{
    CWriteLocker lock(&m_lock);
    for (auto& [target, status] : m_mapUpgradeTargets)
        status.bEnabled = enable ? 1 : 0;
}

bool CPrcStatusData::SetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus status)
{
    CWriteLocker lock(&m_lock);
    auto it = m_mapUpgradeTargets.find(target);
    if (it == m_mapUpgradeTargets.end()) {
        m_mapUpgradeTargets.emplace(target, status);
        return true;
    }
    STargetStatus& s = it->second;
    if (s.bSelected == status.bSelected && s.bEnabled == status.bEnabled && s.uiProgress == status.uiProgress &&
        s.uiStatus == status.uiStatus)
        return false;
    s = status;
    return true;
}

void CPrcStatusData::GetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus& status)
{
    CReadLocker lock(&m_lock);
    auto it = m_mapUpgradeTargets.find(target);
    if (it != m_mapUpgradeTargets.end())
        status = it->second;
}

void CPrcStatusData::GetAllUpgradeTargetStatus(std::map<SPrcUpgradeTarget, STargetStatus>& all)
{
    CReadLocker lock(&m_lock);
    all = m_mapUpgradeTargets;
}

bool CPrcStatusData::GetAllTargetCurFinished()
{
    CReadLocker lock(&m_lock);
    for (const auto& [target, status] : m_mapUpgradeTargets) {
        if (status.uiStatus == 2)
            return false;
    }
    return true;
}

void CPrcStatusData::SetUpgradeImportError(SUpgradeErrorEx error)
{
    CWriteLocker lock(&m_lock);
    m_importError = error;
    if (error.uiErrorKind == 2)
        m_bImportNeedAsk = true;
}

SUpgradeErrorEx CPrcStatusData::GetUpgradeImportError()
{
    CReadLocker lock(&m_lock);
    return m_importError;
}

bool CPrcStatusData::SetPrcImportingFile(bool importing)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bImporting, importing);
}

bool CPrcStatusData::GetPrcImportingFile()
{
    CReadLocker lock(&m_lock);
    return m_bImporting;
}

bool CPrcStatusData::SetPrcImportingProgress(int progress)
{
    CWriteLocker lock(&m_lock);
    const uint32_t value = static_cast<uint32_t>(progress);
    if (m_uiImportProgress == value)
        return false;
    m_uiImportProgress = value;
    if (value == 100)
        m_bImportFinished = true;
    return true;
}

int CPrcStatusData::GetPrcImportingProgress()
{
    CReadLocker lock(&m_lock);
    return static_cast<int>(m_uiImportProgress);
}

bool CPrcStatusData::SetPrcImportingFinished(bool finished)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bImportFinished, finished);
}

bool CPrcStatusData::GetPrcImportingFinished()
{
    CReadLocker lock(&m_lock);
    return m_bImportFinished;
}

bool CPrcStatusData::SetPrcImportCancelEnable(bool enable)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bImportCancelEnable, enable);
}

bool CPrcStatusData::GetPrcImportCancelEnable()
{
    CReadLocker lock(&m_lock);
    return m_bImportCancelEnable;
}

bool CPrcStatusData::GetPrcImportNeedAskInfo()
{
    CWriteLocker lock(&m_lock);
    const bool ask = m_bImportNeedAsk;
    m_bImportNeedAsk = false;
    return ask;
}
