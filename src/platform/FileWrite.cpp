/*
 * Writes a buffer to a descriptor in full, and replaces a board file by way of a temporary file,
 * so that the old content stays until the new one is complete.
 */
#include "platform/FileWrite.h"

#include "platform/Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteAll(int fd, const void* data, size_t length)
{
    const auto* at = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, at, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // A short write is continued: if 60 of 100 bytes went out, the next round starts at byte
        // 60 with 40 left.
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

EReplaceResult ReplaceBoardFile(const std::string& boardPath, const void* data, size_t length)
{
    const std::string temporary = boardPath + ".part";
    const int fd = OpenBoardFile(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return EReplaceResult::CreateFailed;
    }
    bool ok = WriteAll(fd, data, length);
    // close() stands first in the condition so that it runs even after a failed write; otherwise
    // the descriptor would leak.
    ok = ::close(fd) == 0 && ok;
    ok = ok && !RenameBoardPath(temporary, boardPath);
    if (!ok) {
        RemoveBoardPath(temporary);
        return EReplaceResult::WriteFailed;
    }
    return EReplaceResult::Replaced;
}

}  // namespace platform
