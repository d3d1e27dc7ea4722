#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

// Sends the default logger's lines to memory for the life of the object.
//
// Background threads of the service log through the default logger at any
// time, and spdlog hands them a raw pointer to it, so the default logger is
// replaced once per process and never again; a capture only switches where
// its one sink writes.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096))
    {
        m_sink->set_pattern("%v");
        m_previous = dispatch().exchange(m_sink);
    }
    ~LogCapture() { dispatch().exchange(m_previous); }

    // Replaces the default logger, once; done before main (below), so that
    // no thread is logging through it at the time.
    static void install() { dispatch(); }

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
    // Writes to the active capture, or else to the first default logger's
    // sinks at that logger's level.
    class DispatchSink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        DispatchSink(std::vector<spdlog::sink_ptr> fallback, spdlog::level::level_enum level)
            : m_fallback(std::move(fallback)), m_fallbackLevel(level)
        {
        }
        // Sets the capture written to; returns the one it replaces.
        std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> exchange(
            std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> target)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(m_target, target);
            return target;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            if (m_target) {
                m_target->log(msg);
                return;
            }
            if (msg.level < m_fallbackLevel) {
                return;
            }
            for (auto& sink : m_fallback) {
                if (sink->should_log(msg.level)) {
                    sink->log(msg);
                }
            }
        }
        void flush_() override {}

    private:
        std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_target;
        std::vector<spdlog::sink_ptr> m_fallback;
        spdlog::level::level_enum m_fallbackLevel;
    };

    static DispatchSink& dispatch()
    {
        static std::shared_ptr<DispatchSink> sink = [] {
            // Both loggers outlive every thread, also past the end of main:
            // a thread that took the raw pointer may still log through it.
            static auto* previous = new std::shared_ptr<spdlog::logger>(spdlog::default_logger());
            auto s = std::make_shared<DispatchSink>((*previous)->sinks(), (*previous)->level());
            static auto* logger = new std::shared_ptr<spdlog::logger>(std::make_shared<spdlog::logger>("capture", s));
            (*logger)->set_level(spdlog::level::debug);
            spdlog::set_default_logger(*logger);
            return s;
        }();
        return *sink;
    }

    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_previous;
};

inline const bool kLogCaptureInstalled = (LogCapture::install(), true);
