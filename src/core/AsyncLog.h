#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <spdlog/common.h>

namespace spdlog {
class logger;
}

// Loggers whose lines are written to their sinks on one background thread,
// so that no caller waits on a console or a file. The queue between them is
// bounded; a caller blocks while it is full, no line is dropped.
//
// The writer thread and its queue are made on first use and never torn
// down, so they outlive every logger and every thread that still logs while
// the process exits; what is queued is written out at exit.
class CAsyncLog {
public:
    static constexpr size_t kQueueSize = 16384;

    // A logger on the writer thread; its sinks are flushed after each line of
    // level error or above.
    static std::shared_ptr<spdlog::logger> makeLogger(const std::string& name, spdlog::sinks_init_list sinks);

    // A colour console sink on standard output (colour only on a terminal)
    // for such a logger. Unlike the library's, it does not flush standard
    // output after every line but whenever the writer has no line left, so a
    // burst of lines costs few writes and nothing waits long on the console.
    static spdlog::sink_ptr makeConsoleSink();

    // Waits until every line handed to such a logger before the call has been
    // written and the sinks flushed. False when that took longer than timeout.
    static bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(5));
};
