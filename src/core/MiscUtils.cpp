#include "core/MiscUtils.h"

#include <cstring>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

void CMiscUtils::setThreadPriority(int priority)
{
    int error = platform::SetCurrentThreadFifoPriority(priority);
    if (error != 0) {
        spdlog::error("CMiscUtils/setThreadPriority Failed to setschedparam {}", std::strerror(error));
    }
}
