// Cabinet packs, gamut and first-use files of the device object.

#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "storage/ArchiveUnavailable.h"

namespace {
const char* const kName = "CDeviceBase";
}  // namespace

bool CDeviceBase::LoadCabinetPackBasicInfos(std::string folder)
{
    return ArchiveOperationUnavailable("LoadCabinetPackBasicInfos", folder);
}

bool CDeviceBase::ReadCabinetPackXml(std::string path)
{
    return ArchiveOperationUnavailable("ReadCabinetPackXml", path);
}

bool CDeviceBase::SaveCustomColorGamutXml(std::string path)
{
    return ArchiveOperationUnavailable("SaveCustomColorGamutXml", path);
}

bool CDeviceBase::ReadCustomColorGamutXml(std::string path)
{
    // No gamut file yet (the usual case at start): the gamut stays as it is.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        spdlog::debug("{}/{}: no custom gamut file at \"{}\"", kName, "ReadCustomColorGamutXml", path);
        return false;
    }
    return ArchiveOperationUnavailable("ReadCustomColorGamutXml", path);
}

bool CDeviceBase::SaveCabinetParamFirstPackXml(std::string path)
{
    return ArchiveOperationUnavailable("SaveCabinetParamFirstPackXml", path);
}

bool CDeviceBase::ReadCabinetParamFirstPackXml(std::string path)
{
    return ArchiveOperationUnavailable("ReadCabinetParamFirstPackXml", path);
}

bool CDeviceBase::LoadCabinetPackBasicInfo(std::string path)
{
    return ArchiveOperationUnavailable("LoadCabinetPackBasicInfo", path);
}
