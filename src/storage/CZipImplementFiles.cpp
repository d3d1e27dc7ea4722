// Folder and file helpers of the archive layer.

#include <sys/stat.h>

#include <ctime>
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

// ---- file size and time ----

int64_t CZipImplement::GetFileSize(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return 0;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

SDDateTime CZipImplement::GetFileModifyLasttime(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return SDDateTime::Now();
    std::tm local{};
    if (localtime_r(&info.st_mtime, &local) == nullptr)
        return SDDateTime::Now();
    return SDDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec};
}

// ---- end of file size and time ----
