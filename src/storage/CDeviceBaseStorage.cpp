// Project archives of the device object: save, load, rename inside the
// archive, re-stamp of its id and the project list built from a folder.
// Each works through a work folder beside the archive, under the storage
// lock; archives are replaced whole under the device mutex. An archive that
// is only handed on is built in memory instead (MakeProjectArchive).

#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/PublicFunction.h"
#include "device/CDeviceBase.h"
#include "device/CPrcStatusData.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"
#include "storage/MemberDocument.h"
#include "storage/ProjectArchivePaths.h"
#include "storage/StorageLogNames.h"

namespace {
using storagelog::kDeviceBase;

const char* const kBasicInformation = "BasicInformation";

// The work folder of the archive, or a logged refusal.
bool workFolderOf(const char* method, const std::string& archive, std::string& folder)
{
    if (ProjectWorkFolder(archive, folder))
        return true;
    spdlog::error("{}/{}: refused \"{}\": the file name needs a name and an extension", kDeviceBase, method, archive);
    return false;
}

// A regular file, a link or nothing: never a folder someone put there.
void unlinkFile(const std::string& path)
{
    ::unlink(path.c_str());
}

// Removes the work folder when it goes out of scope.
class CWorkFolderCleanup {
public:
    explicit CWorkFolderCleanup(const std::string& folder) : m_folder(folder) {}
    ~CWorkFolderCleanup() { CZipImplement::RemoveFolder(m_folder); }
    CWorkFolderCleanup(const CWorkFolderCleanup&) = delete;
    CWorkFolderCleanup& operator=(const CWorkFolderCleanup&) = delete;

private:
    std::string m_folder;
};

}  // namespace

bool CDeviceBase::MakeProjectMembers(const std::string& folder, const SProjectContainInfo& contain,
                                     std::vector<std::pair<std::string, std::string>>& members)
{
    members.clear();
    std::string functions;
    if (!FunctionsText(folder + "Functions", functions))
        return false;
    members.emplace_back(kBasicInformation, BasicInformationText(GetCurrentProjectID()));
    members.emplace_back("Functions", std::move(functions));
    members.emplace_back("CabinetLayout", CabinetLayoutText());
    const auto side = [&members](std::string name, std::string bytes) {
        if (!bytes.empty())
            members.emplace_back(std::move(name), std::move(bytes));
    };
    if (contain.contains_bk_image)
        side("BackgroundPic", BackgroundFileBytes());
    if (contain.contains_3dlut_file)
        side("3DLUT", LUTFileText());
    if (contain.contains_test_image)
        side("TestPatternPicture", TestPatternPictureBytes());
    for (size_t n = 0; n < contain.contains_frame_image.size(); ++n) {
        if (contain.contains_frame_image[n])
            side("FramePicture" + std::to_string(n), FramePictureBytes(static_cast<int>(n)));
    }
    return true;
}

bool CDeviceBase::SaveProjectToFile(std::string path, bool withPresetsAndCabinets, bool removeCabinetFolder,
                                    SProjectContainInfo contain)
{
    std::string work;
    if (!workFolderOf("SaveProjectToFile", path, work))
        return false;
    std::lock_guard<std::recursive_mutex> storage(m_storageMutex);
    const std::string temp = ProjectTempArchive(path);
    bool saved = false;
    {
        CWorkFolderCleanup cleanup(work);
        if (!PrepareProjectWorkFolder(work)) {
            spdlog::error("{}/{}: work folder \"{}\" cannot be made", kDeviceBase, "SaveProjectToFile", work);
            return false;
        }
        // Every member that holds data must be written, or the save fails
        // and the destination stays as it was.
        std::vector<std::pair<std::string, std::string>> members;
        bool written = MakeProjectMembers(work, contain, members);
        for (const auto& [name, bytes] : members) {
            if (!SaveMemberBytes(work + name, bytes)) {
                spdlog::error("{}/{}: member \"{}\" could not be written", kDeviceBase, "SaveProjectToFile",
                              work + name);
                written = false;
                break;
            }
        }
        // The running cabinet parameter folder goes only once the archive
        // holding its files is in place.
        if (written && withPresetsAndCabinets)
            written = WritePresetInfo(work + "Preset/") && WriteCabinetParamFile(work + "CabinetFiles/", false);
        if (!written) {
            spdlog::error("{}/{}: a member of \"{}\" could not be written; the archive is kept as it was", kDeviceBase,
                          "SaveProjectToFile", path);
        } else {
            // The packed archive is only copied from: the copy onto the
            // path is what is written to disk.
            CZipImplement zip;
            if (zip.Zip_PackFiles(work, temp, false)) {
                std::lock_guard<std::mutex> lock(m_saveMutex);
                saved = CZipImplement::DCopyFile(temp, path);
            }
        }
    }
    unlinkFile(temp);
    if (!saved) {
        spdlog::error("{}/{}: \"{}\" not saved", kDeviceBase, "SaveProjectToFile", path);
        return false;
    }
    if (withPresetsAndCabinets && removeCabinetFolder) {
        CMiravoAuxiliary auxiliary;
        const std::string running = auxiliary.GetRunParamTempPath(GetProcessorID().ToString());
        if (!running.empty())
            CZipImplement::RemoveFolder(running);
    }
    spdlog::debug("{}/{}: \"{}\" saved", kDeviceBase, "SaveProjectToFile", path);
    return true;
}

bool CDeviceBase::MakeProjectArchive(const std::string& path, SProjectContainInfo contain, std::vector<char>& archive)
{
    archive.clear();
    std::string work;
    if (!workFolderOf("MakeProjectArchive", path, work))
        return false;
    std::lock_guard<std::recursive_mutex> storage(m_storageMutex);
    std::vector<std::pair<std::string, std::string>> members;
    if (!MakeProjectMembers(work, contain, members) || !CZipImplement::Zip_PackMembers(members, archive)) {
        spdlog::error("{}/{}: the archive of \"{}\" could not be made", kDeviceBase, "MakeProjectArchive", path);
        archive.clear();
        return false;
    }
    return true;
}

bool CDeviceBase::LoadProjectFromFile(std::string path, SProjectContainInfo contain, bool flag)
{
    std::string work;
    if (!workFolderOf("LoadProjectFromFile", path, work))
        return false;
    std::lock_guard<std::recursive_mutex> storage(m_storageMutex);
    {
        CWorkFolderCleanup cleanup(work);
        CZipImplement zip;
        if (!PrepareProjectWorkFolder(work) || !zip.Zip_UnPackFiles(path, work)) {
            spdlog::error("{}/{}: \"{}\" cannot be unpacked", kDeviceBase, "LoadProjectFromFile", path);
            return false;
        }
        SNewProjectInfo info;
        if (!ReadBasicInformation(work + kBasicInformation, info)) {
            spdlog::error("{}/{}: \"{}\" is no project of this processor", kDeviceBase, "LoadProjectFromFile", path);
            return false;
        }
        ReadFunctions(work + "Functions");
        ReadCabinetLayout(work + "CabinetLayout", true);
        if (contain.contains_bk_image)
            ReadBackgroundFile(work + "BackgroundPic");
        if (contain.contains_3dlut_file)
            Read3DLUTFile(work + "3DLUT");
        if (contain.contains_test_image)
            ReadTestPatternPicture(work + "TestPatternPicture");
        for (size_t n = 0; n < contain.contains_frame_image.size(); ++n) {
            if (contain.contains_frame_image[n])
                ReadFramePicture(static_cast<int>(n), work + "FramePicture" + std::to_string(n));
        }
        if (flag) {
            ReadPresetInfo(work + "Preset/");
            ReadCabinetParamFile(work + "CabinetFiles/");
        }
    }
    UpdateReceiverColorGamut();
    spdlog::debug("{}/{}: \"{}\" loaded", kDeviceBase, "LoadProjectFromFile", path);
    return true;
}

bool CDeviceBase::RestampProjectArchive(const char* method, const std::string& path, const std::string* name,
                                        const std::string* idText, SNewProjectInfo& info)
{
    std::string work;
    if (!workFolderOf(method, path, work))
        return false;
    if (!CZipImplement::FileExist(path) || CZipImplement::FolderExist(path)) {
        spdlog::error("{}/{}: no archive at \"{}\"", kDeviceBase, method, path);
        return false;
    }
    std::lock_guard<std::recursive_mutex> storage(m_storageMutex);
    CWorkFolderCleanup cleanup(work);
    CZipImplement unpack;
    if (!PrepareProjectWorkFolder(work) || !unpack.Zip_UnPackFiles(path, work)) {
        spdlog::error("{}/{}: \"{}\" cannot be unpacked", kDeviceBase, method, path);
        return false;
    }
    if (!ReadBasicInformation(work + kBasicInformation, info)) {
        spdlog::error("{}/{}: \"{}\" is no project of this processor", kDeviceBase, method, path);
        return false;
    }
    if (name == nullptr && idText == nullptr)
        return true;
    if (name != nullptr)
        info.project_name = *name;
    if (idText != nullptr)
        info.project_id = SUUID(*idText);
    if (!ReWriteBasicInformation(work + kBasicInformation, info))
        return false;
    // The packed archive replaces the old one only once it is complete.
    CZipImplement pack;
    std::lock_guard<std::mutex> lock(m_saveMutex);
    if (!pack.Zip_PackFiles(work, path)) {
        spdlog::error("{}/{}: \"{}\" not repacked; the archive is kept as it was", kDeviceBase, method, path);
        return false;
    }
    return true;
}

bool CDeviceBase::ReadProjectArchiveInfo(const std::string& path, SNewProjectInfo& info)
{
    return RestampProjectArchive("ReadProjectArchiveInfo", path, nullptr, nullptr, info);
}

bool CDeviceBase::RenameProjectToFile(std::string path, std::string name)
{
    SNewProjectInfo info;
    return RestampProjectArchive("RenameProjectToFile", path, &name, nullptr, info);
}

bool CDeviceBase::LoadProjectBasicInfo(const std::string& path, std::string projectId)
{
    if (!projectId.empty() && !CMiravoAuxiliary::IsIdText(projectId)) {
        spdlog::error("{}/{}: refused id for \"{}\"", kDeviceBase, "LoadProjectBasicInfo", path);
        return false;
    }
    std::lock_guard<std::recursive_mutex> storage(m_storageMutex);
    SNewProjectInfo info;
    if (!RestampProjectArchive("LoadProjectBasicInfo", path, nullptr, projectId.empty() ? nullptr : &projectId,
                               info))
        return false;
    SProjectBasicInfo entry;
    entry.project_id = info.project_id;
    entry.project_name = info.project_name;
    entry.first_version = info.first_version;
    entry.second_version = info.second_version;
    entry.modify_time = CZipImplement::GetFileModifyLasttime(path);
    entry.file_size = CZipImplement::GetFileSize(path);
    m_pPrcStatusData->SetProjectBasicInfo(entry.project_id, entry);
    return true;
}

bool CDeviceBase::LoadProjectBasicInfos(std::string folder)
{
    if (folder.empty())
        return false;
    std::lock_guard<std::recursive_mutex> storage(m_storageMutex);
    m_pPrcStatusData->SetProjectBasicInfos(std::map<SUUID, SProjectBasicInfo>());
    bool any = false;
    for (const std::string& file : CPublicFunction::FindFilesInDir(folder, {".prjz"})) {
        const std::vector<std::string> parts = CPublicFunction::GetFileNameByPath(file);
        if (parts.size() != 2 || parts[1] != ".prjz")
            continue;
        any = true;
        // Only archives named by a project id; the entry takes the id inside.
        if (parts[0].size() == 35)
            LoadProjectBasicInfo(file, std::string());
    }
    return any;
}
