#include "core/AsyncLog.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/details/os.h>
#include <spdlog/sinks/base_sink.h>

namespace {

// Counts the flushes it sees on the writer thread; one posted behind other
// lines marks that those lines are done.
class CBarrierSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    bool waitFor(uint64_t ticket, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, timeout, [&] { return m_reached >= ticket; });
    }

protected:
    void sink_it_(const spdlog::details::log_msg&) override {}
    void flush_() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_reached;
        }
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    uint64_t m_reached = 0;
};

struct SWriter {
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<CBarrierSink> barrierSink;
    std::shared_ptr<spdlog::async_logger> barrier;

    std::mutex loggersMutex;
    std::vector<std::weak_ptr<spdlog::logger>> loggers;

    // Held while a barrier is posted, so tickets follow the queue's order.
    std::mutex postMutex;
    uint64_t posted = 0;
};

SWriter& writer()
{
    // Deliberately never destroyed (see the header).
    static SWriter* w = [] {
        auto* s = new SWriter;
        s->pool = std::make_shared<spdlog::details::thread_pool>(CAsyncLog::kQueueSize, 1);
        s->barrierSink = std::make_shared<CBarrierSink>();
        s->barrier = std::make_shared<spdlog::async_logger>("", s->barrierSink, s->pool,
                                                            spdlog::async_overflow_policy::block);
        // Runs after the objects made later than the writer are destroyed,
        // so their last lines are written too.
        std::atexit([] { CAsyncLog::flush(std::chrono::seconds(2)); });
        return s;
    }();
    return *w;
}

// Written on the writer thread only.
class CConsoleSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    CConsoleSink()
        : m_colour(spdlog::details::os::in_terminal(stdout) && spdlog::details::os::is_color_terminal())
    {
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        msg.color_range_start = 0;
        msg.color_range_end = 0;
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        const size_t start = std::min(msg.color_range_start, formatted.size());
        const size_t end = std::min(std::max(msg.color_range_end, start), formatted.size());
        ::flockfile(stdout);
        if (m_colour && end > start) {
            std::fwrite(formatted.data(), 1, start, stdout);
            const std::string_view code = colour(msg.level);
            std::fwrite(code.data(), 1, code.size(), stdout);
            std::fwrite(formatted.data() + start, 1, end - start, stdout);
            std::fwrite(kReset.data(), 1, kReset.size(), stdout);
            std::fwrite(formatted.data() + end, 1, formatted.size() - end, stdout);
        } else {
            std::fwrite(formatted.data(), 1, formatted.size(), stdout);
        }
        ::funlockfile(stdout);
        if (writerIdle()) {
            std::fflush(stdout);
        }
    }
    void flush_() override { std::fflush(stdout); }

private:
    static constexpr std::string_view kReset = "\033[m";
    static std::string_view colour(spdlog::level::level_enum level)
    {
        switch (level) {
        case spdlog::level::trace:
            return "\033[37m";
        case spdlog::level::debug:
            return "\033[36m";
        case spdlog::level::info:
            return "\033[32m";
        case spdlog::level::warn:
            return "\033[33m\033[1m";
        case spdlog::level::err:
            return "\033[31m\033[1m";
        case spdlog::level::critical:
            return "\033[1m\033[41m";
        default:
            return kReset;
        }
    }
    static bool writerIdle();

    bool m_colour;
};

bool CConsoleSink::writerIdle() { return writer().pool->queue_size() == 0; }

}  // namespace

spdlog::sink_ptr CAsyncLog::makeConsoleSink() { return std::make_shared<CConsoleSink>(); }

std::shared_ptr<spdlog::logger> CAsyncLog::makeLogger(const std::string& name, spdlog::sinks_init_list sinks)
{
    SWriter& w = writer();
    auto logger = std::make_shared<spdlog::async_logger>(name, sinks, w.pool, spdlog::async_overflow_policy::block);
    logger->flush_on(spdlog::level::err);
    std::lock_guard<std::mutex> lock(w.loggersMutex);
    std::erase_if(w.loggers, [](const std::weak_ptr<spdlog::logger>& l) { return l.expired(); });
    w.loggers.push_back(logger);
    return logger;
}

bool CAsyncLog::flush(std::chrono::milliseconds timeout)
{
    SWriter& w = writer();
    std::vector<std::shared_ptr<spdlog::logger>> live;
    {
        std::lock_guard<std::mutex> lock(w.loggersMutex);
        for (const auto& weak : w.loggers) {
            if (auto logger = weak.lock()) {
                live.push_back(std::move(logger));
            }
        }
    }
    for (const auto& logger : live) {
        logger->flush();
    }
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(w.postMutex);
        ticket = ++w.posted;
        w.barrier->flush();
    }
    return w.barrierSink->waitFor(ticket, timeout);
}
