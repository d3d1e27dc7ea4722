#pragma once

#include <memory>
#include <string>
#include <string_view>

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

    // One operation of the application: the info line "{}/{}" (class,
    // operation), flushed so that it is on disk before the operation acts.
    void operation(std::string_view className, std::string_view name);
    // The same with the operation's argument: "{}/{} : {}", on the default
    // logger first and then here.
    void operation(std::string_view className, std::string_view name, std::string_view argument);

private:
    std::unique_ptr<spdlog::logger> m_logger;
    std::string m_path;
    std::string m_className = "CmiravoOptLog";
};
