// Clean-up of the run's data folder: the projects and the cabinet parameter
// packs that the cabinet library no longer lists.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoTrans.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

void CMiravoTrans::DeleteAllProjects()
{
    CConfigure configure;
    CZipImplement::RemoveFolder(configure.getProjectParamDirPath());
}

namespace {
bool listedInLibrary(CDeviceBase& device, const std::string& stem)
{
    const int count = device.GetCabinetLibPackCount();
    for (int i = 0; i < count; ++i) {
        if (device.GetCabinetLibPackInfo(i).packId.ToString() == stem) {
            return true;
        }
    }
    return false;
}
}  // namespace

void CMiravoTrans::DeleteAllPackParams()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CConfigure configure;
    std::string folder = configure.GetParamPacksDirPath();
    if (folder.empty() || folder.back() != '/') {
        folder += "/";
    }
    // Listed first: the deletions below change the folder.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (entries.empty()) {
        return;
    }
    for (const fs::path& entry : entries) {
        const std::string text = entry.string();
        if (text.size() <= 3 || text.find(".cbp") == std::string::npos || !fs::is_regular_file(entry, ec)) {
            continue;
        }
        const std::string name = entry.filename().string();
        const std::string stem = name.substr(0, name.rfind('.'));
        if (listedInLibrary(*m_pDeviceBase, stem)) {
            continue;
        }
        // An empty stem or a dot would name the packs folder itself.
        if (!CMiravoAuxiliary::IsSafePathPart(stem)) {
            spdlog::warn("CMiravoTrans/DeleteAllPackParams: \"{}\" names no pack, left alone", name);
            continue;
        }
        const std::string base = folder + stem;
        fs::remove(base + ".cbp", ec);
        fs::remove(base + "_sub.scbp", ec);
        if (CZipImplement::FolderExist(base)) {
            CZipImplement::RemoveFolder(base);
        }
    }
    spdlog::info("-----------------DeleteAllPackParams end");
}
