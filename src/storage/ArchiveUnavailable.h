#pragma once

// Logs that an archive operation of the device object is not available in
// this build yet; gives false.

#include <string>

#include <spdlog/spdlog.h>

inline bool ArchiveOperationUnavailable(const char* method, const std::string& path)
{
    spdlog::error("CDeviceBase/{}: project archive members are not supported, \"{}\" not processed", method, path);
    return false;
}
