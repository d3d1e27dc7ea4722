#include "core/XLogger.h"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "core/configure.h"

CXLogger::CXLogger(const std::string& loggerName, const std::string& fileName, int32_t maxSize, int32_t maxFiles)
{
    const std::string path = CConfigure().getLogDir() + "/" + fileName;
    try {
        auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
        console->set_level(spdlog::level::debug);
        auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            path, static_cast<size_t>(std::max(maxSize, 1)), static_cast<size_t>(std::max(maxFiles, 0)));
        m_logger = std::make_unique<spdlog::logger>(loggerName, spdlog::sinks_init_list{console, file});
        m_logger->set_level(spdlog::level::debug);
    } catch (const std::exception& e) {
        spdlog::error("{} cannot open {}: {}", m_className, path, e.what());
        m_logger.reset();
    }
}

CXLogger::~CXLogger()
{
    if (m_logger) {
        m_logger->flush();
    }
}

std::string CXLogger::formatRow(const uint8_t* data, size_t count)
{
    std::string row;
    for (size_t i = 0; i < count; ++i) {
        row += fmt::format(" {:02x}", data[i]);
    }
    return row;
}

void CXLogger::printBuffer(const uint8_t* data, int32_t len)
{
    if (data == nullptr || len <= 0 || !m_logger) {
        return;
    }
    logRows(*m_logger, data, static_cast<size_t>(len));
}

void CXLogger::logRows(spdlog::logger& logger, const uint8_t* data, size_t size)
{
    if (data == nullptr) {
        return;
    }
    for (size_t offset = 0, row = 0; offset < size; offset += 16, ++row) {
        logger.debug(" 0x{:02x}: {}", row, formatRow(data + offset, std::min<size_t>(16, size - offset)));
    }
}
