// Project storage operations of the device object.

#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CPresetsParam.h"

namespace {
const char* const kName = "CDeviceBase";

// The archive members are not readable or writable in this build yet;
// the operation reports failure and logs it.
bool notAvailable(const char* method, const std::string& path)
{
    spdlog::error("{}/{}: project archive members are not supported, \"{}\" not processed", kName, method, path);
    return false;
}
}  // namespace

bool CDeviceBase::SaveProjectToFile(std::string path, bool, bool, SProjectContainInfo)
{
    return notAvailable("SaveProjectToFile", path);
}

bool CDeviceBase::LoadProjectFromFile(std::string path, SProjectContainInfo, bool)
{
    return notAvailable("LoadProjectFromFile", path);
}

bool CDeviceBase::RenameProjectToFile(std::string path, std::string)
{
    return notAvailable("RenameProjectToFile", path);
}

bool CDeviceBase::LoadProjectBasicInfos(std::string folder)
{
    return notAvailable("LoadProjectBasicInfos", folder);
}

bool CDeviceBase::LoadCabinetPackBasicInfos(std::string folder)
{
    return notAvailable("LoadCabinetPackBasicInfos", folder);
}

bool CDeviceBase::ReadCabinetPackXml(std::string path)
{
    return notAvailable("ReadCabinetPackXml", path);
}

bool CDeviceBase::SaveCustomColorGamutXml(std::string path)
{
    return notAvailable("SaveCustomColorGamutXml", path);
}

bool CDeviceBase::ReadCustomColorGamutXml(std::string path)
{
    // No gamut file yet (the usual case at start): the gamut stays as it is.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        spdlog::debug("{}/{}: no custom gamut file at \"{}\"", kName, "ReadCustomColorGamutXml", path);
        return false;
    }
    return notAvailable("ReadCustomColorGamutXml", path);
}

bool CDeviceBase::SaveCabinetParamFirstPackXml(std::string path)
{
    return notAvailable("SaveCabinetParamFirstPackXml", path);
}

bool CDeviceBase::ReadCabinetParamFirstPackXml(std::string path)
{
    return notAvailable("ReadCabinetParamFirstPackXml", path);
}

bool CDeviceBase::ReadCabinetLayout(std::string path, bool)
{
    return notAvailable("ReadCabinetLayout", path);
}

bool CDeviceBase::WriteCabinetLayout(std::string path)
{
    return notAvailable("WriteCabinetLayout", path);
}

bool CDeviceBase::SetPresetConfig(int index, SPresetConfig config)
{
    if (index < 0 || index >= CPresetsParam::kPresetCount) {
        spdlog::error("{}/{}: preset index {} out of range", kName, "SetPresetConfig", index);
        return false;
    }
    // The settings snapshot is not built yet: the slot keeps the masks and
    // the name without snapshot bytes.
    config.data.reset();
    config.length = 0;
    return MarkIfChanged(m_pPresetsParam->SetPresetConfig(index, config));
}

int CDeviceBase::LoadPresetConfig(int index)
{
    if (!m_pPresetsParam->GetPresetValid(index))
        return 0;
    spdlog::error("{}/{}: applying preset snapshots is not supported, preset {} not applied", kName,
                  "LoadPresetConfig", index);
    return 0;
}

// ---- project and pack archives ----

bool CDeviceBase::LoadProjectBasicInfo(const std::string& path, std::string)
{
    return notAvailable("LoadProjectBasicInfo", path);
}

bool CDeviceBase::LoadCabinetPackBasicInfo(std::string path)
{
    return notAvailable("LoadCabinetPackBasicInfo", path);
}

// ---- end of project and pack archives ----
