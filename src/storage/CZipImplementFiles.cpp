// Folder and file helpers of the archive layer.

#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

namespace {
const char* const kName = "CZipImplement";
}  // namespace

bool CZipImplement::FolderExist(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool CZipImplement::CreatedFolder(std::string& path, bool isFile)
{
    if (path.empty())
        return true;
    std::error_code ec;
    fs::path current;
    // With isFile the last component names a file, not a folder to make.
    const fs::path folder = isFile ? fs::path(path).parent_path() : fs::path(path);
    for (const fs::path& part : folder) {
        current /= part;
        if (part == current.root_path() || part.empty() || fs::is_directory(current, ec))
            continue;
        if (fs::create_directory(current, ec))
            fs::permissions(current, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return true;
}

bool CZipImplement::DCopyFile(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty())
        return false;
    std::error_code ec;
    const std::string temp = target + ".tmp";
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
        spdlog::error("{}/{}: \"{}\" -> \"{}\": {}", kName, "DCopyFile", source, target, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        spdlog::error("{}/{}: \"{}\" -> \"{}\": {}", kName, "DCopyFile", source, target, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool CZipImplement::RemoveFolder(const std::string& path)
{
    if (path.empty()) {
        return true;
    }
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        spdlog::error("{}/{}: \"{}\": {}", kName, "RemoveFolder", path, ec.message());
    }
    return true;
}
