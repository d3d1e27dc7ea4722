#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/CNetwork.h"  // SGenlockSource

// One chip temperature reading; the first five fields are its key.
struct SDeviceTemperature {
    int32_t iSlotNum = 0;
    int32_t iBoardType = 0;
    int32_t iSameBoardIndex = 0;
    int32_t iChipIndex = 0;
    int32_t iChipType = 0;
    uint8_t bValid = 0;
    double dTemperature = 0.0;
};

// Network setting of the processor (addresses in host order).
struct SNetworkControl {
    bool bDHCP = false;
    uint32_t uiIPAddress = 0;
    uint32_t uiSubnetMask = 0;
    uint32_t uiDefaultGateway = 0;
    uint32_t uiTcpPort = 0;
};

struct SLogSetInfo {
    uint32_t uiMaxDuration = 2;
    uint32_t uiMaxSize = 30;
};

typedef uint32_t EnUpgradeError;

struct SUpgradeErrorEx {
    uint32_t uiErrorKind = 0;
    std::string strDetail;
};

struct SSerDesInfo {
    int32_t iLane = 0;
    bool bTxPll = false;
    uint64_t ullSendPackets = 0;
    bool bLink = false;
    uint64_t ullRecvPackets = 0;
    uint64_t ullCheckErrorPackets = 0;
    uint64_t ullFEErrorPackets = 0;
};

// Transceiver state of one board.
struct STranscFirmInfo {
    bool bSender = false;
    int32_t iSlotNum = 0;
    int32_t iBoardType = 0;
    int32_t iSameBoardIndex = 0;
    int32_t iChipIndex = 0;
    int32_t iChipType = 0;
    std::vector<SSerDesInfo> vecSerDes;
};

// One transceiver chip chosen by the application: the five key values of a
// transceiver record, in the same order.
struct SChipMask {
    int32_t iSlotNum = 0;
    int32_t iBoardType = 0;
    int32_t iSameBoardIndex = 0;
    int32_t iChipIndex = 0;
    int32_t iChipType = 0;

    bool operator==(const SChipMask& other) const = default;
    // True when the record carries exactly this chip's five key values.
    bool matches(const STranscFirmInfo& info) const
    {
        return iSlotNum == info.iSlotNum && iBoardType == info.iBoardType &&
               iSameBoardIndex == info.iSameBoardIndex && iChipIndex == info.iChipIndex &&
               iChipType == info.iChipType;
    }
};

// Key of one upgrade target.
struct SPrcUpgradeTarget {
    int32_t iSlotNum = 0;
    int32_t iBoardType = 0;
    int32_t iBoardIndex = 0;
    int32_t iProgramType = 0;
    int32_t iProgramIndex = 0;
    std::string strName;
    std::string strVersion;

    bool operator<(const SPrcUpgradeTarget& o) const {
        return std::tie(iSlotNum, iBoardType, iBoardIndex, iProgramType, iProgramIndex, strName, strVersion) <
               std::tie(o.iSlotNum, o.iBoardType, o.iBoardIndex, o.iProgramType, o.iProgramIndex, o.strName,
                        o.strVersion);
    }
};

struct STargetStatus {
    uint8_t bSelected = 0;
    uint8_t bEnabled = 0;
    uint32_t uiProgress = 0;
    uint32_t uiStatus = 0;  // 2 while the upgrade runs
};

// Run-time status of the processor: name, temperatures, projects, log,
// upgrade and import state.
class CPrcStatusData {
public:
    // Lines of the processor log kept in memory.
    static constexpr size_t kMaxPrcLogLines = 10000;

    CPrcStatusData();

    bool SetProcessorName(const std::string& name);
    std::string GetProcessorName();

    void SetTemperatureInfo(const std::vector<SDeviceTemperature>& list);
    bool SetTemperatureInfo(const SDeviceTemperature& reading);
    void GetTemperatureInfo(std::vector<SDeviceTemperature>& list);

    bool SetCurrentProjectID(SUUID id);
    SUUID GetCurrentProjectID();

    void SetProjectBasicInfos(const std::map<SUUID, SProjectBasicInfo>& infos);
    void GetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>& infos);
    bool AddProjectBasicInfo(SUUID id, SProjectBasicInfo info);
    void AddProject(SNewProjectInfo& info);
    bool RemoveProject(SUUID id);
    bool SetProjectName(SUUID id, const std::string& name);
    void SetProjectLastTime(SUUID id, SDDateTime time);
    SProjectBasicInfo GetProjectBasicInfo(SUUID id);
    bool SetProjectBasicInfo(SUUID id, SProjectBasicInfo info);

    void SetNetworkControl(SNetworkControl control);
    SNetworkControl GetNetworkControl();

    void SetCabinetBackLed(bool on);
    bool GetCabinetBackLed();
    void SetOnlyRearIndicator(bool on);
    bool GetOnlyRearIndicator();

    void SetLogInfo(SLogSetInfo info);
    SLogSetInfo GetLogInfo();

    bool AddPrcLog(const std::string& line);
    void SetInitPrcLogs(const std::vector<std::string>& lines);
    void GetPrcLogs(std::vector<std::string>& lines);

    bool SetTransceiverInfo(const std::vector<STranscFirmInfo>& infos);
    void GetTransceiverInfo(std::vector<STranscFirmInfo>& infos);

    bool SetExistOtherSoftwareConnect(bool connected);
    bool IsExistOtherSoftwareConnect();

    bool SetCurGenlockSource(SGenlockSource source);
    SGenlockSource GetCurGenlockSource();

    bool SetCabinetRealMaxBright(const std::map<uint32_t, int>& bright);
    bool GetCabinetRealMaxBright(std::map<uint32_t, int>& bright);

    void ClearUpgradingInfo();
    void ClearUpgradeStatusInfo();
    void SetLastUpgradeError(EnUpgradeError error);
    EnUpgradeError GetLastUpgradeError();
    bool SetUpgradeFileInfo(const std::string& info);
    void GetUpgradeFileInfo(std::string& info);
    bool SetUpgradeTargetInfo(const std::vector<SPrcUpgradeTarget>& targets);
    void SetAllUpgradeTargetsSelect(bool select);
    void SetAllUpgradeTargetEnable(bool enable);
    bool SetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus status);
    void GetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus& status);
    void GetAllUpgradeTargetStatus(std::map<SPrcUpgradeTarget, STargetStatus>& all);
    bool GetAllTargetCurFinished();

    void SetUpgradeImportError(SUpgradeErrorEx error);
    SUpgradeErrorEx GetUpgradeImportError();
    bool SetPrcImportingFile(bool importing);
    bool GetPrcImportingFile();
    bool SetPrcImportingProgress(int progress);
    int GetPrcImportingProgress();
    bool SetPrcImportingFinished(bool finished);
    bool GetPrcImportingFinished();
    bool SetPrcImportCancelEnable(bool enable);
    bool GetPrcImportCancelEnable();
    // Returns the needs-a-question flag and clears it.
    bool GetPrcImportNeedAskInfo();

private:
    CReadWriteLock m_lock;
    std::string m_strProcessorName = "Simulator";
    SUUID m_currentProjectID{};
    std::vector<SDeviceTemperature> m_vecTemperature;
    std::map<SUUID, SProjectBasicInfo> m_mapProjects;
    SNetworkControl m_networkControl;
    bool m_bOtherSoftwareConnect = false;
    bool m_bCabinetBackLed = false;
    bool m_bOnlyRearIndicator = false;
    SLogSetInfo m_logSetInfo;
    std::deque<std::string> m_prcLogs;
    EnUpgradeError m_lastUpgradeError = 0;
    std::string m_strUpgradeFileInfo;
    std::map<SPrcUpgradeTarget, STargetStatus> m_mapUpgradeTargets;
    SGenlockSource m_curGenlockSource;
    std::map<uint32_t, int> m_mapCabinetRealMaxBright;
    std::vector<STranscFirmInfo> m_vecTransceiver;
    SUpgradeErrorEx m_importError;
    bool m_bImporting = false;
    uint32_t m_uiImportProgress = 0;
    bool m_bImportFinished = false;
    bool m_bImportCancelEnable = false;
    bool m_bImportNeedAsk = false;
};
