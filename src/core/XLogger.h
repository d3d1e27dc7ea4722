#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace spdlog {
class logger;
}

// Console-and-file logger for byte dumps.
class CXLogger {
public:
    CXLogger(const std::string& loggerName, const std::string& fileName, int32_t maxSize, int32_t maxFiles);
    ~CXLogger();
    CXLogger(const CXLogger&) = delete;
    CXLogger& operator=(const CXLogger&) = delete;

    // Logs the bytes at debug level, 16 to a row: " 0x<row>:  xx xx ...".
    void printBuffer(const uint8_t* data, int32_t len);
    // Null when the sinks could not be made.
    spdlog::logger* getLogger() const { return m_logger.get(); }

    static std::string formatRow(const uint8_t* data, size_t count);
    // Logs size bytes on the logger at debug level, 16 to a row, each row
    // " 0x<row number>: " and its bytes.
    static void logRows(spdlog::logger& logger, const uint8_t* data, size_t size);

private:
    std::unique_ptr<spdlog::logger> m_logger;
    std::string m_className = "CXLogger";
};
