#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

// Replaces a file whole: fill writes the new content into a temporary file
// beside the target, which is then flushed and renamed over the target.
// With sync the file is written to disk before the rename and the target's
// folder after it, each through platform::SyncToDisk (with the target's and
// the folder's path); without sync nothing waits for the disk, for files
// that are packed, read back or sent and then removed. When fill or any step
// fails the temporary file is removed and the target is left as it was. A
// target that is a symbolic link is replaced, not followed.
class CFileReplace {
public:
    using Filler = std::function<bool(std::FILE* out)>;

    // mode: permission bits of the new file (the process umask applies).
    static bool Write(const std::string& target, const Filler& fill, bool sync = true, mode_t mode = 0666);
    // Writes the bytes as the whole new content of the target.
    static bool WriteBytes(const std::string& target, const std::string& bytes, bool sync = true);
    // Moves a whole file over the target, written to disk: the file is
    // flushed (recorded with from's path) before the rename and the target's
    // folder after it. False, with both paths left, when the file cannot be
    // opened, flushed or renamed.
    static bool Move(const std::string& from, const std::string& target);
};
