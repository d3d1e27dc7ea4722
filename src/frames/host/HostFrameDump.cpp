#include "frames/host/HostFrameDump.h"

#include <spdlog/spdlog.h>

#include "core/XLogger.h"

void dumpHostFrame(const _stFrameWrapper& frame)
{
    spdlog::logger* logger = spdlog::default_logger_raw();
    if (logger == nullptr || frame.data == nullptr || frame.bufferSize <= 0 || !logger->should_log(spdlog::level::debug)) {
        return;
    }
    CXLogger::logRows(*logger, frame.data, static_cast<size_t>(frame.bufferSize));
}
