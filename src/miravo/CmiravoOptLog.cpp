/*
 * Opens a rotating log file in the configured log folder and writes operation lines to it. When
 * the file cannot be opened, the logger stays null and the file writes are skipped.
 */
#include "miravo/CmiravoOptLog.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "core/configure.h"

CmiravoOptLog::CmiravoOptLog()
{
    m_path = CConfigure().getLogDir() + "/miravo.log";
    try {
        // The final false keeps an existing file open for appending instead of rotating it at
        // start.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(m_path, kMaxFileSize, kMaxFiles, false);
        m_logger = std::make_unique<spdlog::logger>("Miravo Operation", sink);
        m_logger->set_level(spdlog::level::info);
    } catch (const std::exception& e) {
        spdlog::error("{} cannot open {}: {}", m_className, m_path, e.what());
        m_logger.reset();
    }
}

// Defined here because unique_ptr needs the complete spdlog::logger to delete it.
CmiravoOptLog::~CmiravoOptLog() = default;

void CmiravoOptLog::operation(std::string_view className, std::string_view name)
{
    if (m_logger) {
        m_logger->info("{}/{}", className, name);
        m_logger->flush();
    }
}

void CmiravoOptLog::operation(std::string_view className, std::string_view name, std::string_view argument)
{
    spdlog::info("{}/{} : {}", className, name, argument);
    if (m_logger) {
        m_logger->info("{}/{} : {}", className, name, argument);
        m_logger->flush();
    }
}
