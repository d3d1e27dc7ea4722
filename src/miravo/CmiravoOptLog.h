#pragma once

#include <memory>
#include <string>

namespace spdlog {
class logger;
}

// Record of the desktop application's operations: "/miravo.log" in the log
// folder, 16 MiB per file, 60 files.
class CmiravoOptLog {
public:
    static constexpr size_t kMaxFileSize = 0x1000000;
    static constexpr size_t kMaxFiles = 60;

    CmiravoOptLog();
    ~CmiravoOptLog();
    CmiravoOptLog(const CmiravoOptLog&) = delete;
    CmiravoOptLog& operator=(const CmiravoOptLog&) = delete;

    // Null when the log file could not be opened.
    spdlog::logger* getLogger() const { return m_logger.get(); }
    const std::string& filePath() const { return m_path; }

private:
    std::unique_ptr<spdlog::logger> m_logger;
    std::string m_path;
    std::string m_className = "CmiravoOptLog";
};
