#pragma once

#include <cstdint>
#include <istream>
#include <string>

// In-process unpacking of a gzip-compressed tar archive into one folder, as
// the desktop does in place of the board's tar. Only regular files and
// folders are written, each below the folder: a member with an absolute
// name, a ".." component, a link, a device, a pipe or any other kind is
// refused (logged, nothing written), as is a member whose way down passes
// through anything but a folder of the unpack. Files get mode 0644,
// folders 0755.
namespace platform {

struct STarUnpackResult {
    bool complete = false;  // the archive was read to its end marker (or the stream's end)
    uint32_t files = 0;
    uint32_t folders = 0;
    uint32_t refused = 0;   // members skipped by the rules above
    std::string error;      // why the unpack stopped early; empty when complete
};

// Reads the stream to its end; maxBytes bounds the unpacked tar stream
// (headers included), maxMembers the number of members. The folder must
// exist.
STarUnpackResult UnpackTarGz(std::istream& in, const std::string& hostFolder, uint64_t maxBytes,
                             uint32_t maxMembers);

}  // namespace platform
