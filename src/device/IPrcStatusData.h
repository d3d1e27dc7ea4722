/*
 * Declares access to the processor's changing state: name, temperatures, project list, log,
 * software upgrade and file import. Projects are keyed by SUUID and upgrade targets by
 * SPrcUpgradeTarget. Upgrade and import each spread their state over several calls for progress or
 * status, completion and error, so a caller has to combine them to see the whole picture. Lists
 * and maps are returned through reference arguments.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "device/CPrcStatusData.h"

// Factory restore request; the keep flags are carried but not applied.
struct SRecoverFactory {
    bool bKeepNetworkAddress = false;
    bool bKeepEDID = false;
    bool bKeepLayout = false;
};

// Processor status: name, temperatures, projects, log, upgrade and import.
class IPrcStatusData {
public:
    virtual bool SetProcessorName(std::string name) = 0;
    virtual std::string GetProcessorName() = 0;
    virtual void SetTemperatureInfo(std::vector<SDeviceTemperature> list) = 0;
    // Takes a single reading and returns a bool, where the overload above takes a whole list and
    // returns nothing.
    virtual bool SetTemperatureInfo(SDeviceTemperature reading) = 0;
    virtual void GetTemperatureInfo(std::vector<SDeviceTemperature>& list) = 0;
    virtual bool SetCurrentProjectID(SUUID id) = 0;
    virtual SUUID GetCurrentProjectID() = 0;
    virtual void SetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo> infos) = 0;
    virtual void GetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>& infos) = 0;
    // Adding and changing a project's basic information are separate calls. Both take the id
    // beside the record, so the map key is explicit.
    virtual bool AddProjectBasicInfo(SUUID id, SProjectBasicInfo info) = 0;
    virtual bool SetProjectBasicInfo(SUUID id, SProjectBasicInfo info) = 0;
    virtual SProjectBasicInfo GetProjectBasicInfo(SUUID id) = 0;
    // The non-const reference allows the call to write into the request, so pass a named object
    // and expect that it may change.
    virtual bool AddProject(SNewProjectInfo& info) = 0;
    virtual bool RemoveProject(SUUID id) = 0;
    virtual bool SetProjectName(SUUID id, std::string name) = 0;
    virtual void SetProjectLastTime(SUUID id, SDDateTime time) = 0;
    virtual void SetNetworkControl(SNetworkControl control) = 0;
    virtual SNetworkControl GetNetworkControl() = 0;
    virtual void SetCabinetBackLed(bool on) = 0;
    virtual bool GetCabinetBackLed() = 0;
    virtual void SetOnlyRearIndicator(bool on) = 0;
    virtual bool GetOnlyRearIndicator() = 0;
    virtual void SetLogInfo(SLogSetInfo info) = 0;
    virtual SLogSetInfo GetLogInfo() = 0;
    // Takes one line, while SetInitPrcLogs takes a whole list at once.
    virtual bool AddPrcLog(std::string line) = 0;
    virtual void SetInitPrcLogs(std::vector<std::string> lines) = 0;
    virtual void GetPrcLogs(std::vector<std::string>& lines) = 0;
    virtual bool SetTransceiverInfo(std::vector<STranscFirmInfo> infos) = 0;
    virtual void GetTransceiverInfo(std::vector<STranscFirmInfo>& infos) = 0;
    virtual bool IsExistOtherSoftwareConnect() = 0;
    virtual bool SetExistOtherSoftwareConnect(bool connected) = 0;
    // Apart from INetwork::GetGenlockSource, which belongs to the current project's settings; this
    // one is part of the processor's status.
    virtual SGenlockSource GetCurGenlockSource() = 0;
    virtual bool SetCurGenlockSource(SGenlockSource source) = 0;
    virtual bool GetCabinetRealMaxBright(std::map<uint32_t, int>& bright) = 0;
    virtual bool SetCabinetRealMaxBright(std::map<uint32_t, int> bright) = 0;
    virtual void ClearUpgradingInfo() = 0;
    // Separate from ClearUpgradingInfo, so a caller has to choose which of the two sets of upgrade
    // state to clear.
    virtual void ClearUpgradeStatusInfo() = 0;
    virtual void SetLastUpgradeError(EnUpgradeError error) = 0;
    virtual EnUpgradeError GetLastUpgradeError() = 0;
    virtual bool SetUpgradeFileInfo(std::string info) = 0;
    virtual void GetUpgradeFileInfo(std::string& info) = 0;
    virtual bool SetUpgradeTargetInfo(std::vector<SPrcUpgradeTarget> targets) = 0;
    // Selecting and enabling are separate states; both calls act on the targets together, without
    // naming one.
    virtual void SetAllUpgradeTargetsSelect(bool select) = 0;
    virtual void SetAllUpgradeTargetEnable(bool enable) = 0;
    virtual bool SetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus status) = 0;
    virtual void GetUpgradeTargetStatus(SPrcUpgradeTarget target, STargetStatus& status) = 0;
    // The map needs an ordering for SPrcUpgradeTarget. Targets that compare as equivalent share
    // one entry, so a field that tells targets apart must take part in the comparison.
    virtual void GetAllUpgradeTargetStatus(std::map<SPrcUpgradeTarget, STargetStatus>& all) = 0;
    virtual bool GetAllTargetCurFinished() = 0;
    // An import error has its own record, apart from the EnUpgradeError value that
    // SetLastUpgradeError takes.
    virtual void SetUpgradeImportError(SUpgradeErrorEx error) = 0;
    virtual SUpgradeErrorEx GetUpgradeImportError() = 0;
    // Importing, progress, finished and cancel-enabled are four values with their own setters, so
    // code that starts or ends an import has to consider each of them.
    virtual bool SetPrcImportingFile(bool importing) = 0;
    virtual bool GetPrcImportingFile() = 0;
    virtual bool SetPrcImportingProgress(int progress) = 0;
    virtual int GetPrcImportingProgress() = 0;
    virtual bool SetPrcImportingFinished(bool finished) = 0;
    virtual bool GetPrcImportingFinished() = 0;
    virtual bool SetPrcImportCancelEnable(bool enable) = 0;
    virtual bool GetPrcImportCancelEnable() = 0;
    // Has no matching setter in this interface, so callers can only ask for it.
    virtual bool GetPrcImportNeedAskInfo() = 0;
    // A default-built record has all three flags false.
    virtual bool SetRecoverFactory(SRecoverFactory recover) = 0;
    // Takes no project id, so the caller cannot choose a project through this call.
    virtual bool SetProjectDefault() = 0;

protected:
    ~IPrcStatusData() = default;
};
