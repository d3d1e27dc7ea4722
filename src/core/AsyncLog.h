#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <spdlog/common.h>

namespace spdlog {
class logger;
}

// Loggers whose lines are written to their sinks on one background thread,
// so that no caller waits on a console or a file. A caller only copies its
// line into the queue; the writer takes all queued lines at once, writes
// them, and then flushes each sink it wrote to, so a burst of lines costs
// few writes and no caller ever runs a flush. The queue is bounded; a
// caller blocks while it is full, no line is dropped.
//
// The writer thread and its queue are made on first use and never torn
// down, so they outlive every logger and every thread that still logs while
// the process exits; what is queued is written out at exit.
class CAsyncLog {
public:
    // Room in lines and in bytes of line text: a burst of tens of thousands
    // of lines fits while the writer is busy.
    static constexpr size_t kQueueSize = 131072;
    static constexpr size_t kQueueBytes = 16u << 20;

    // A logger on the writer thread. Its sinks are flushed by the writer
    // once it has written what it took from the queue, so a line of any
    // level is on the console and in the file as soon as the writer has no
    // line left.
    static std::shared_ptr<spdlog::logger> makeLogger(const std::string& name, spdlog::sinks_init_list sinks);

    // A colour console sink on standard output (colour only on a terminal)
    // for such a logger. It gathers the lines and writes them to standard
    // output in one piece when flushed (or every 64 KiB).
    static spdlog::sink_ptr makeConsoleSink();

    // Waits until every line handed to such a logger before the call has been
    // written and the sinks flushed. False when that took longer than timeout.
    static bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The most lines the queue has held at once since the last call (for
    // measuring how far the writer falls behind).
    static size_t takePeakDepth();
};
