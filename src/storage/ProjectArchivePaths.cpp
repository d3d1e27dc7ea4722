#include "storage/ProjectArchivePaths.h"

#include "storage/CZipImplement.h"

bool ProjectWorkFolder(const std::string& archive, std::string& folder)
{
    folder.clear();
    const size_t slash = archive.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = archive.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return false;
    folder = archive.substr(0, dot) + "/";
    return true;
}

std::string ProjectTempArchive(const std::string& archive)
{
    const size_t slash = archive.rfind('/');
    return (slash == std::string::npos ? std::string() : archive.substr(0, slash + 1)) + "tempProject.prjz";
}

bool PrepareProjectWorkFolder(const std::string& folder)
{
    if (CZipImplement::FolderExist(folder))
        CZipImplement::RemoveFolder(folder);
    std::string created = folder;
    CZipImplement::CreatedFolder(created, false);
    return CZipImplement::FolderExist(folder);
}
