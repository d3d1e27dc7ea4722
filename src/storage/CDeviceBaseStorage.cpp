// Project storage operations of the device object.

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "storage/ArchiveUnavailable.h"
#include "device/CPresetsParam.h"


bool CDeviceBase::SaveProjectToFile(std::string path, bool, bool, SProjectContainInfo)
{
    return ArchiveOperationUnavailable("SaveProjectToFile", path);
}

bool CDeviceBase::LoadProjectFromFile(std::string path, SProjectContainInfo, bool)
{
    return ArchiveOperationUnavailable("LoadProjectFromFile", path);
}

bool CDeviceBase::RenameProjectToFile(std::string path, std::string)
{
    return ArchiveOperationUnavailable("RenameProjectToFile", path);
}

bool CDeviceBase::LoadProjectBasicInfos(std::string folder)
{
    return ArchiveOperationUnavailable("LoadProjectBasicInfos", folder);
}

bool CDeviceBase::LoadProjectBasicInfo(const std::string& path, std::string)
{
    return ArchiveOperationUnavailable("LoadProjectBasicInfo", path);
}

