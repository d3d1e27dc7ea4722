/*
 * Forwards project, layout and cabinet-pack operations to the device model and does the plain file
 * work that goes with them. The forwarding methods return the model's answer unchanged and use the
 * device pointer untested, so it must be non-null before one of them is called; unpacking and the
 * file methods do not touch it. Failures come back as a bool or an ERead value, except from the
 * two removals, which report nothing.
 */
#include "miravo/ProjectFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "storage/CZipImplement.h"
#include "storage/FileReplace.h"

namespace fs = std::filesystem;

bool CProjectFiles::SaveProject(const std::string& path, bool withPresetsAndCabinets, bool removeRunCabinetFolder,
                                SProjectContainInfo contains)
{
    return m_pDeviceBase->SaveProjectToFile(path, withPresetsAndCabinets, removeRunCabinetFolder, contains);
}

bool CProjectFiles::MakeProjectArchive(const std::string& path, SProjectContainInfo contains, std::vector<char>& data)
{
    return m_pDeviceBase->MakeProjectArchive(path, contains, data);
}

bool CProjectFiles::LoadProject(const std::string& path, SProjectContainInfo contains)
{
    return m_pDeviceBase->LoadProjectFromFile(path, contains, true);
}

bool CProjectFiles::RenameProject(const std::string& path, const std::string& name)
{
    return m_pDeviceBase->RenameProjectToFile(path, name);
}

bool CProjectFiles::LoadProjectBasicInfo(const std::string& path, const std::string& projectId)
{
    return m_pDeviceBase->LoadProjectBasicInfo(path, projectId);
}

bool CProjectFiles::ImportLayout(const std::string& path) { return m_pDeviceBase->ImportLayout(path); }

bool CProjectFiles::ReadCabinetPackXml(const std::string& path) { return m_pDeviceBase->ReadCabinetPackXml(path); }

bool CProjectFiles::LoadCabinetPackBasicInfo(const std::string& path)
{
    return m_pDeviceBase->LoadCabinetPackBasicInfo(path);
}

bool CProjectFiles::SaveCabinetParamFirstPackXml(const std::string& path)
{
    return m_pDeviceBase->SaveCabinetParamFirstPackXml(path);
}

bool CProjectFiles::Unpack(const std::string& archive, const std::string& folder)
{
    CZipImplement zip;
    return zip.Zip_UnPackFiles(archive, folder);
}

CProjectFiles::ERead CProjectFiles::ReadWhole(const std::string& path, std::vector<char>& data)
{
    data.clear();
    // A size still negative after the call means Missing, and a size without a buffer means Short.
    // Otherwise the buffer belongs to this method, which copies size bytes and must free it.
    char* buffer = nullptr;
    int size = -1;
    CMiravoHelper::ReadWholeFile(path, buffer, size);
    if (size < 0) {
        return ERead::Missing;
    }
    if (buffer == nullptr) {
        return ERead::Short;
    }
    data.assign(buffer, buffer + size);
    delete[] buffer;
    return ERead::Whole;
}

bool CProjectFiles::WriteWhole(const std::string& path, const char* data, size_t length)
{
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        spdlog::error("CProjectFiles/WriteWhole: cannot create \"{}\"", path);
        return false;
    }
    // A length of 0 skips fwrite, so data may then be null, and 0 of 0 bytes counts as success: an
    // empty file is left.
    const size_t written = length > 0 ? std::fwrite(data, 1, length, file) : 0;
    // Buffered bytes may be written only at the close, so a failed fclose counts as a failed write
    // even when fwrite took them all.
    const bool closed = std::fclose(file) == 0;
    if (written != length || !closed) {
        spdlog::error("CProjectFiles/WriteWhole: \"{}\": {} of {} bytes written", path, written, length);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool CProjectFiles::Exists(const std::string& path)
{
    std::error_code ec;
    // The error_code form gives false instead of throwing when the path cannot be examined; a
    // folder gives false too.
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool CProjectFiles::Move(const std::string& from, const std::string& target)
{
    return CFileReplace::Move(from, target);
}

void CProjectFiles::Remove(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

void CProjectFiles::RemoveFolder(const std::string& path)
{
    if (CZipImplement::FolderExist(path)) {
        CZipImplement::RemoveFolder(path);
    }
}
