// The processor's start: a project other than the default one made current
// from the start, and the reset that brings the start back.
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/CharConvert.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/ProjectFiles.h"
#include "miravo/miravoToHost.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {
const char* const kName = "CMiravoHelper";
}  // namespace

bool CMiravoHelper::SetStartProject(const std::string& file)
{
    const std::string shown = CCharConvert::MendUtf8(file.substr(0, 256));
    std::vector<char> bytes;
    if (m_projectFiles->ReadWhole(file, bytes) != CProjectFiles::ERead::Whole || bytes.empty()) {
        spdlog::error("BEXON_START_PROJECT \"{}\" cannot be read whole; the service does not start", shown);
        return false;
    }
    // Checked in the run's project folder, never unpacked beside the file.
    const std::string folder = GetSimulatorPath();
    std::string probe = folder + "Projects/start-project-check.prjz";
    SNewProjectInfo info;
    const bool written = !folder.empty() && CZipImplement::CreatedFolder(probe, true) &&
                         m_projectFiles->WriteWhole(probe, bytes.data(), bytes.size());
    const bool read = written && m_pDeviceBase->ReadProjectArchiveInfo(probe, info);
    m_projectFiles->Remove(probe);
    if (!read) {
        spdlog::error("BEXON_START_PROJECT \"{}\" is no project archive of this processor (it does not unpack, or "
                      "holds no project's basic information); the service does not start",
                      shown);
        return false;
    }
    if (info.project_id.isEmpty()) {
        spdlog::error("BEXON_START_PROJECT \"{}\" holds the null project id; the service does not start", shown);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_defaultInfoMutex);
    m_startProject = std::move(bytes);
    m_startProjectId = info.project_id;
    spdlog::info("BEXON_START_PROJECT \"{}\": project {} \"{}\" is current from the start", shown,
                 info.project_id.ToString(), CCharConvert::MendUtf8(info.project_name));
    return true;
}

void CMiravoHelper::installStartProject()
{
    if (m_startProject.empty()) {
        return;
    }
    const std::string id = m_startProjectId.ToString();
    const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), id, false);
    const std::string temp = path.empty() ? std::string() : path.substr(0, path.rfind('.')) + "_start.prjz";
    if (temp.empty() || !m_projectFiles->WriteWhole(temp, m_startProject.data(), m_startProject.size()) ||
        !m_projectFiles->Move(temp, path) || !m_pDeviceBase->LoadProjectBasicInfo(path, std::string())) {
        m_projectFiles->Remove(temp);
        spdlog::error("{}/{}: start project {} not stored; the default project stays current", kName,
                      "installStartProject", id);
        return;
    }
    m_pDeviceBase->SetProjectDefault();
    m_bProjectLoaded = m_pDeviceBase->LoadProjectFromFile(path, SProjectContainInfo(), true);
    // The defaults are no project: a later close must not save them over one.
    m_pDeviceBase->SetCurrentProjectID(m_bProjectLoaded ? m_startProjectId : GetNULL_UUID());
    if (!m_bProjectLoaded) {
        spdlog::error("{}/{}: start project {} did not load", kName, "installStartProject", id);
    }
}

void CMiravoHelper::ResetToStart(bool keepProjects)
{
    {
        std::lock_guard<std::mutex> defaults(m_defaultInfoMutex);
        std::lock_guard<std::mutex> projects(m_projectMutex);
        // The factory defaults empty the layout: the chains wait for the
        // start's wall.
        CWallSetUp setUp(*this);
        std::map<SUUID, SProjectBasicInfo> listed;
        m_pDeviceBase->GetProjectBasicInfos(listed);
        if (!keepProjects) {
            // The saves on request and the autosaves.
            if (const std::string folder = GetSimulatorPath(); !folder.empty()) {
                CZipImplement::RemoveFolder(folder + "Projects");
            }
            CZipImplement::RemoveFolder(CConfigure().getProjectParamDirPath());
        }
        // The device model's factory defaults (the test pattern, freeze and
        // black-out too, which a project load keeps), then the default data.
        m_pDeviceBase->SetRecoverFactory(SRecoverFactory());
        SetDefaultInfo();
        if (keepProjects) {
            const SUUID current = m_pDeviceBase->GetCurrentProjectID();
            for (const auto& [id, info] : listed) {
                const std::string path = m_auxiliary->GetProjectDirPath(GetPrcUUID(), id.ToString(), false);
                if (id != current && !path.empty() && m_projectFiles->Exists(path)) {
                    m_pDeviceBase->SetProjectBasicInfo(id, info);
                }
            }
        }
        // The project is as its archive holds it: nothing for the autosave.
        m_pDeviceBase->SetProjectModify(false);
    }
    // What a processor that switched to its project sends.
    const std::string current = GetCurrentProjectID();
    std::vector<char> project;
    GetCurProjectData(project, SProjectContainInfo(), false);
    if (project.empty() || project.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        spdlog::warn("{}/{}: no archive of project {} to push", kName, "ResetToStart", current);
        return;
    }
    pushToHost(miravoToHost::getCurPrjChange(current, project.data(), static_cast<int>(project.size())));
}
