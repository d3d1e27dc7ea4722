// Folder and file helpers of the archive layer.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QFileInfo>
#include <QString>

#include <spdlog/spdlog.h>

#include "storage/CZipImplement.h"
#include "storage/FileReplace.h"
#include "storage/StorageLogNames.h"

namespace fs = std::filesystem;

namespace {
using storagelog::kZipImplement;
}  // namespace

bool CZipImplement::FolderExist(const std::string& path)
{
    if (path.empty())
        return false;
    const QFileInfo info(QString::fromStdString(path.back() == '/' ? path : path + "/"));
    return info.exists() && info.isDir();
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

bool CZipImplement::DCopyFile(const std::string& source, const std::string& target, bool sync)
{
    if (source.empty() || target.empty())
        return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat from {};
    if (in < 0 || ::fstat(in, &from) != 0 || !S_ISREG(from.st_mode)) {
        spdlog::error("{}/{}: \"{}\" -> \"{}\": source not readable: {}", kZipImplement, "DCopyFile", source, target,
                      in < 0 ? std::strerror(errno) : "not a file");
        if (in >= 0)
            ::close(in);
        return false;
    }
    struct stat to {};
    if (::stat(target.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
        ::close(in);
        return true;
    }
    std::vector<char> buffer(64 * 1024);
    const bool copied = CFileReplace::Write(
        target,
        [&](std::FILE* out) {
            for (;;) {
                const ssize_t n = ::read(in, buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                if (n == 0)
                    return true;
                if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
                    return false;
            }
        },
        sync, from.st_mode & 07777);
    ::close(in);
    if (!copied)
        spdlog::error("{}/{}: \"{}\" -> \"{}\" failed", kZipImplement, "DCopyFile", source, target);
    return copied;
}

bool CZipImplement::RemoveFolder(const std::string& path)
{
    RemoveFolder(fs::path(path));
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
