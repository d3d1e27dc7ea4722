#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Writes the whole buffer to the descriptor (a board file from
// OpenBoardFile), going on after interrupted writes; false on any failure.
bool WriteAll(int fd, const void* data, size_t length);

enum class EReplaceResult { Replaced, CreateFailed, WriteFailed };

// Writes the bytes to "<boardPath>.part" and renames that over the board
// file, so a failure leaves the old file as it was; the temporary file is
// removed on any failure after it was created.
EReplaceResult ReplaceBoardFile(const std::string& boardPath, const void* data, size_t length);

}  // namespace platform
