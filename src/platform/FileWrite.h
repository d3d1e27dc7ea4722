#pragma once

#include <cstddef>

namespace platform {

// Writes the whole buffer to the descriptor (a board file from
// OpenBoardFile), going on after interrupted writes; false on any failure.
bool WriteAll(int fd, const void* data, size_t length);

}  // namespace platform
