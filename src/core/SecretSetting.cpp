/*
 * Judges the opened descriptor rather than the path, so the file that is checked is also the file
 * that is read.
 */
#include "core/SecretSetting.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <spdlog/spdlog.h>

bool ReadOwnerOnlyFile(const std::string& path, std::string& text, size_t max, const char* who)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // No group or other bit may be set: 0600 & 077 is 0 and passes, 0640 leaves 040 and is
    // refused.
    if (ok && (st.st_uid != ::getuid() || (st.st_mode & 077) != 0)) {
        spdlog::error("{} file {} refused: it must belong to the user and be readable by its owner only", who,
                      path);
        ok = false;
    }
    std::vector<char> buf(max);
    ssize_t n = ok ? ::read(fd, buf.data(), buf.size()) : -1;
    ::close(fd);
    if (n < 0)
        return false;
    text.assign(buf.data(), static_cast<size_t>(n));
    std::fill(buf.begin(), buf.end(), '\0');
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return true;
}

void WipeText(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}
