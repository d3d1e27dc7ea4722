// Projects and cabinet parameter packs of the simulator root: the archives
// in "/Projects/" and "/ParamPacks/", kept in step with the device model's
// project list, current project and cabinet library.
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/CharConvert.h"
#include "core/RequestNote.h"
#include "device/CAbstractProjectBak.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/ProjectFiles.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {

const char* const kNullId = "00000000-0000-0000-0000000000000000";
const char* const kName = "CMiravoHelper";

// The archive's work folder: its path without the extension.
std::string workFolder(const std::string& archive) { return archive.substr(0, archive.rfind('.')); }

// A file beside the archive: the tag goes before the extension, so its work
// folder is never the archive's.
std::string sibling(const std::string& archive, const char* tag)
{
    const size_t dot = archive.rfind('.');
    return archive.substr(0, dot) + tag + archive.substr(dot);
}

// Ids that name files must be id texts.
bool refused(const char* method, const std::string& id)
{
    if (CMiravoAuxiliary::IsIdText(id)) {
        return false;
    }
    spdlog::error("{}/{}: refused id \"{}\"", kName, method, CCharConvert::MendUtf8(id.substr(0, 64)));
    requestnote::refuse(fmt::format("{} id \"{}\" is not an id text",
                                    std::string(method).find("Pack") != std::string::npos ? "pack" : "project",
                                    CCharConvert::MendUtf8(id.substr(0, 64))));
    return true;
}

// Reads an archive whole for an export; a short read is an error and sends
// no data.
bool readForExport(CProjectFiles& files, const std::string& path, const char* method, const std::string& id,
                   std::vector<char>& data)
{
    switch (files.ReadWhole(path, data)) {
    case CProjectFiles::ERead::Whole: return true;
    case CProjectFiles::ERead::Short:
        spdlog::error("{}/{}: archive of {} reads short, no data sent", kName, method, id);
        break;
    case CProjectFiles::ERead::Missing: break;
    }
    data.clear();
    return false;
}

}  // namespace

void CMiravoHelper::SetProjectFiles(std::unique_ptr<CProjectFiles> files)
{
    std::lock_guard<std::mutex> lock(m_projectMutex);
    m_projectFiles = files ? std::move(files) : std::make_unique<CProjectFiles>(m_pDeviceBase);
}

bool CMiravoHelper::saveCurrent(const std::string& path, bool removeRunCabinetFolder)
{
    const SUUID current = m_pDeviceBase->GetCurrentProjectID();
    if (path.empty() || !m_projectFiles->SaveProject(path, true, removeRunCabinetFolder, SProjectContainInfo())) {
        spdlog::error("{}/{}: project {} not saved", kName, "saveCurrent", current.ToString());
        requestnote::refuse(fmt::format("project {} could not be saved", current.ToString()));
        return false;
    }
    SProjectBasicInfo info = m_pDeviceBase->GetProjectBasicInfo(current);
    info.file_size = CZipImplement::GetFileSize(path);
    info.modify_time = CZipImplement::GetFileModifyLasttime(path);
    m_pDeviceBase->SetProjectBasicInfo(current, info);
    return true;
}

bool CMiravoHelper::installArchive(const std::string& temp, const std::string& path, const std::string& name,
                                   const std::string& projectId)
{
    const SUUID id(projectId);
    std::map<SUUID, SProjectBasicInfo> before;
    m_pDeviceBase->GetProjectBasicInfos(before);
    CProjectFiles& files = *m_projectFiles;
    if (files.RenameProject(temp, name) && files.LoadProjectBasicInfo(temp, projectId) && files.Move(temp, path)) {
        return true;
    }
    spdlog::error("{}/{}: archive for {} not readable, the stored one is kept", kName, "installArchive", projectId);
    requestnote::refuse(fmt::format("the archive for project {} is not readable", projectId));
    files.Remove(temp);
    files.RemoveFolder(workFolder(temp));
    const auto old = before.find(id);
    if (old != before.end()) {
        m_pDeviceBase->SetProjectBasicInfo(id, old->second);
    } else {
        m_pDeviceBase->RemoveProject(id);
    }
    return false;
}

bool CMiravoHelper::OpenProject(const std::string& projectId)
{
    m_optLog->operation(m_className, "OpenProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    return openProjectLocked(projectId);
}

bool CMiravoHelper::openProjectLocked(const std::string& projectId)
{
    if (refused("OpenProject", projectId)) {
        return false;
    }
    const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), projectId, false);
    if (!m_projectFiles->Exists(path)) {
        spdlog::error("{}/{}: no archive for {}", m_className, "OpenProject", projectId);
        requestnote::refuse(fmt::format("no project {}", projectId));
        return false;
    }
    m_pDeviceBase->SetProjectDefault();
    if (m_projectFiles->LoadProject(path, SProjectContainInfo())) {
        m_pDeviceBase->SetCurrentProjectID(SUUID(projectId));
        return true;
    }
    // The defaults are no project: a later close must not save them over one.
    m_pDeviceBase->SetCurrentProjectID(GetNULL_UUID());
    spdlog::error("{}/{}: archive of {} did not load", m_className, "OpenProject", projectId);
    requestnote::refuse(fmt::format("the archive of project {} did not load", projectId));
    return false;
}

bool CMiravoHelper::CloseCurProject()
{
    m_optLog->operation(m_className, "CloseCurProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    return closeCurProjectLocked();
}

bool CMiravoHelper::SwitchToProject(const std::string& projectId, bool& wasOpen)
{
    std::lock_guard<std::mutex> lock(m_projectMutex);
    wasOpen = !m_pDeviceBase->GetCurrentProjectID().isEmpty();
    if (wasOpen) {
        m_optLog->operation(m_className, "CloseCurProject");
        if (!closeCurProjectLocked()) {
            return false;
        }
    }
    if (m_betweenCloseAndOpen) {
        m_betweenCloseAndOpen();
    }
    m_optLog->operation(m_className, "OpenProject");
    openProjectLocked(projectId);
    return true;
}

std::unique_lock<std::mutex> CMiravoHelper::LockProjects()
{
    if (m_projectLockAsked) {
        m_projectLockAsked();
    }
    return std::unique_lock<std::mutex>(m_projectMutex);
}

void CMiravoHelper::SetProjectSwitchObservers(std::function<void()> betweenCloseAndOpen,
                                              std::function<void()> lockAsked)
{
    m_betweenCloseAndOpen = std::move(betweenCloseAndOpen);
    m_projectLockAsked = std::move(lockAsked);
}

bool CMiravoHelper::closeCurProjectLocked()
{
    const SUUID current = m_pDeviceBase->GetCurrentProjectID();
    if (!current.isEmpty()) {
        if (!saveCurrent(m_auxiliary->GetProjectDirPath(GetPrcUUID(), current.ToString(), false), true)) {
            return false;
        }
        m_projectBak->UpdateProjectBakFile(current, EArm_BakPrjOptType_AutoSave);
        m_pDeviceBase->SetCurrentProjectID(GetNULL_UUID());
    }
    m_pDeviceBase->SetProjectDefault();
    return true;
}

bool CMiravoHelper::AddNewProject(SNewProjectInfo info)
{
    m_optLog->operation(m_className, "AddNewProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    info.first_version = 1;
    info.second_version = 2;
    info.file_size = 3072;
    m_pDeviceBase->AddProject(info);
    return true;
}

bool CMiravoHelper::DeleteProject(const std::string& projectId)
{
    m_optLog->operation(m_className, "DeleteProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (refused("DeleteProject", projectId)) {
        return false;
    }
    const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), projectId, false);
    if (path.empty()) {
        return false;
    }
    m_projectFiles->Remove(path);
    m_projectFiles->RemoveFolder(workFolder(path));
    m_pDeviceBase->RemoveProject(SUUID(projectId));
    return true;
}

bool CMiravoHelper::ImportProject(const std::string& name, const std::string& projectId, const char* data,
                                  int length)
{
    m_optLog->operation(m_className, "ImportProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (refused("ImportProject", projectId) || length < 0 || (data == nullptr && length > 0)) {
        requestnote::refuse("the archive's bytes are missing");
        return false;
    }
    const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), projectId, false);
    if (path.empty()) {
        return false;
    }
    std::map<SUUID, SProjectBasicInfo> projects;
    m_pDeviceBase->GetProjectBasicInfos(projects);
    std::string unique = name;
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& entry : projects) {
            if (entry.second.project_name == unique) {
                unique += "_back";
                taken = true;
                break;
            }
        }
    }
    const std::string temp = sibling(path, "_import");
    if (!m_projectFiles->WriteWhole(temp, data, static_cast<size_t>(length))) {
        return false;
    }
    return installArchive(temp, path, unique, projectId);
}

bool CMiravoHelper::ExportProject(const std::string& projectId, std::vector<char>& data)
{
    m_optLog->operation(m_className, "ExportProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    data.clear();
    if (refused("ExportProject", projectId)) {
        return false;
    }
    return readForExport(*m_projectFiles, m_auxiliary->GetProjectDirPath(GetPrcUUID(), projectId, false),
                         "ExportProject", projectId, data);
}

bool CMiravoHelper::RenameProject(const std::string& projectId, const std::string& name)
{
    m_optLog->operation(m_className, "RenameProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (refused("RenameProject", projectId)) {
        return false;
    }
    m_pDeviceBase->SetProjectName(SUUID(projectId), name);
    m_projectFiles->RenameProject(m_auxiliary->GetProjectDirPath(GetPrcUUID(), projectId, false), name);
    return true;
}

bool CMiravoHelper::SaveCurProject()
{
    m_optLog->operation(m_className, "SaveCurProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    const SUUID current = m_pDeviceBase->GetCurrentProjectID();
    if (current.isEmpty()) {
        return true;
    }
    // The run's cabinet parameter folder stays for the project's next save.
    return saveCurrent(m_auxiliary->GetProjectDirPath(GetPrcUUID(), current.ToString(), false), false);
}

bool CMiravoHelper::SaveAsCurProject(const std::string& name, const std::string& newProjectId)
{
    m_optLog->operation(m_className, "SaveAsCurProject");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (newProjectId == kNullId || refused("SaveAsCurProject", newProjectId)) {
        return false;
    }
    const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), newProjectId, false);
    if (path.empty()) {
        return false;
    }
    const std::string temp = sibling(path, "_saveas");
    if (!m_projectFiles->SaveProject(temp, true, false, SProjectContainInfo())) {
        spdlog::error("{}/{}: copy {} not saved", m_className, "SaveAsCurProject", newProjectId);
        requestnote::refuse(fmt::format("the copy {} could not be saved", newProjectId));
        m_projectFiles->Remove(temp);
        m_projectFiles->RemoveFolder(workFolder(temp));
        return false;
    }
    return installArchive(temp, path, name, newProjectId);
}

bool CMiravoHelper::ImportCanvasLayout(const char* data, int length)
{
    m_optLog->operation(m_className, "ImportCanvasLayout");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    const std::string archive = m_auxiliary->GetProjectDirPath(GetPrcUUID(), GetCurrentProjectID(), false);
    if (archive.empty()) {
        return false;
    }
    const std::string path = archive + "temp.calf";
    if (!m_projectFiles->WriteWhole(path, data, static_cast<size_t>(length))) {
        return false;
    }
    m_projectFiles->ImportLayout(path);
    m_projectFiles->Remove(path);
    return true;
}

void CMiravoHelper::GetCurProjectData(std::vector<char>& data, SProjectContainInfo contains, bool)
{
    m_optLog->operation(m_className, "GetCurProjectData");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    data.clear();
    const SUUID current = m_pDeviceBase->GetCurrentProjectID();
    if (!m_bProjectLoaded) {
        const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), current.ToString(), false);
        if (m_projectFiles->Exists(path)) {
            m_projectFiles->ReadWhole(path, data);
        }
        return;
    }
    if (current.isEmpty()) {
        return;
    }
    // The archive only leaves as bytes: built in memory, it waits for no disk.
    const std::string temp = m_auxiliary->GetProjectDirPath(GetPrcUUID(), current.ToString(), true);
    m_projectFiles->MakeProjectArchive(temp, contains, data);
}

bool CMiravoHelper::ImportCabinetParamPack(const std::string& packId, const char* data, int length)
{
    m_optLog->operation(m_className, "ImportCabinetParamPack");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (refused("ImportCabinetParamPack", packId) || length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    const std::string archive = m_auxiliary->GetParamPacksPath(GetPrcUUID(), packId);
    const std::string folder = m_auxiliary->GetParamPacksRootPath(GetPrcUUID(), packId);
    if (archive.empty() || folder.empty()) {
        return false;
    }
    CProjectFiles& files = *m_projectFiles;
    const std::string temp = sibling(archive, "_import");
    if (!files.WriteWhole(temp, data, static_cast<size_t>(length))) {
        return false;
    }
    // Tried in a scratch folder first, so a broken upload costs neither the
    // stored pack nor its unpacked files.
    const std::string scratch = workFolder(temp) + "/";
    const bool readable = files.Unpack(temp, scratch);
    files.RemoveFolder(scratch);
    if (!readable) {
        spdlog::error("{}/{}: pack {} does not unpack, the stored one is kept", m_className,
                      "ImportCabinetParamPack", packId);
        files.Remove(temp);
        return false;
    }
    if (!files.Move(temp, archive)) {
        files.Remove(temp);
        return false;
    }
    if (!files.Unpack(archive, folder)) {
        return false;
    }
    files.ReadCabinetPackXml(archive);
    files.LoadCabinetPackBasicInfo(archive);
    return true;
}

bool CMiravoHelper::ExportCabinetParamPack(const std::string& packId, std::vector<char>& data)
{
    m_optLog->operation(m_className, "ExportCabinetParamPack");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    data.clear();
    if (refused("ExportCabinetParamPack", packId)) {
        return false;
    }
    return readForExport(*m_projectFiles, m_auxiliary->GetParamPacksPath(GetPrcUUID(), packId),
                         "ExportCabinetParamPack", packId, data);
}

bool CMiravoHelper::DeleteCabinetParamPack(const std::string& packId)
{
    m_optLog->operation(m_className, "DeleteCabinetParamPack");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (refused("DeleteCabinetParamPack", packId)) {
        return false;
    }
    const std::string prc = GetPrcUUID();
    const std::string archive = m_auxiliary->GetParamPacksPath(prc, packId);
    if (archive.empty()) {
        return false;
    }
    m_projectFiles->Remove(archive);
    m_projectFiles->Remove(m_auxiliary->GetParamPacksSubPath(prc, packId));
    m_projectFiles->RemoveFolder(m_auxiliary->GetParamPacksRootPath(prc, packId));
    m_pDeviceBase->DeleteCabinetLibPack(SUUID(packId));
    return true;
}

bool CMiravoHelper::SetCabinetParamPackZOrder(const std::string& packId, int zOrder)
{
    m_optLog->operation(m_className, "SetCabinetParamPackZOrder");
    m_pDeviceBase->SetCabinetPackZOrder(SUUID(packId), zOrder);
    return true;
}

bool CMiravoHelper::SetCabinetFirstUsePack(int typeId, const std::string& packId)
{
    m_optLog->operation(m_className, "SetCabinetFirstUsePack");
    std::lock_guard<std::mutex> lock(m_projectMutex);
    m_pDeviceBase->SetCabinetFirstUsePack(static_cast<unsigned int>(typeId), SUUID(packId));
    const std::string folder = m_auxiliary->GetRunParamTempPath(GetPrcUUID());
    if (!folder.empty()) {
        m_projectFiles->SaveCabinetParamFirstPackXml(folder + "/CabinetParamFirstPack.xml");
    }
    return true;
}

bool CMiravoHelper::RestoreDefaultParamPack()
{
    m_optLog->operation(m_className, "RestoreDefaultParamPack");
    m_pDeviceBase->ResetCabinetLibrary();
    m_miravoTrans->DeleteAllPackParams();
    m_trans2Miravo->LoadCabinetPackBasicInfos();
    return true;
}
