#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

// Sends the default logger's lines to memory for the life of the object.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096))
    {
        m_previous = spdlog::default_logger();
        m_sink->set_pattern("%v");
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        logger->set_level(spdlog::level::debug);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }

    std::vector<std::string> lines() const { return m_sink->last_formatted(); }
    size_t count(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& line : lines()) {
            if (line.find(text) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};
