#include "storage/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

namespace {

const char* const kFileReplaceName = "CFileReplace";

// Opens a new file with a random name beside target; -1 when none could be made.
int openTemporary(const std::string& target, mode_t mode, std::string& temp)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = target + ".~";
        for (int i = 0; i < 8; ++i)
            temp += kLetters[random() % (sizeof(kLetters) - 1)];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolderOf(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        platform::SyncToDisk(fd, folder);
        ::close(fd);
    }
}

}  // namespace

bool CFileReplace::Write(const std::string& target, const Filler& fill, bool sync, mode_t mode)
{
    if (target.empty() || target.back() == '/')
        return false;
    std::string temp;
    const int fd = openTemporary(target, mode & 07777, temp);
    if (fd < 0) {
        spdlog::error("{}/{}: \"{}\": no temporary file: {}", kFileReplaceName, "Write", target, std::strerror(errno));
        return false;
    }
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = fill(out);
    ok = std::fflush(out) == 0 && ok;
    ok = ok && std::ferror(out) == 0;
    if (ok && sync)
        ok = platform::SyncToDisk(fd, target) == 0;
    ok = std::fclose(out) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        spdlog::error("{}/{}: \"{}\": {}", kFileReplaceName, "Write", target, std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (sync)
        syncFolderOf(target);
    return true;
}

bool CFileReplace::Move(const std::string& from, const std::string& target)
{
    if (target.empty() || target.back() == '/')
        return false;
    const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        spdlog::error("{}/{}: \"{}\": {}", kFileReplaceName, "Move", from, std::strerror(errno));
        return false;
    }
    const bool flushed = platform::SyncToDisk(fd, from) == 0;
    const int error = errno;
    ::close(fd);
    if (!flushed) {
        spdlog::error("{}/{}: \"{}\" not flushed: {}", kFileReplaceName, "Move", from, std::strerror(error));
        return false;
    }
    if (::rename(from.c_str(), target.c_str()) != 0) {
        spdlog::error("{}/{}: \"{}\" -> \"{}\": {}", kFileReplaceName, "Move", from, target, std::strerror(errno));
        return false;
    }
    syncFolderOf(target);
    return true;
}

bool CFileReplace::WriteBytes(const std::string& target, const std::string& bytes, bool sync)
{
    return Write(
        target,
        [&bytes](std::FILE* out) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); },
        sync);
}
