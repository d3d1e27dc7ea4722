#include "core/AsyncLog.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <spdlog/details/log_msg.h>
#include <spdlog/details/os.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

namespace {

class CQueuedLogger;

// One entry of the queue: a line (its text in the batch's text), a flush
// of one logger's sinks, or a barrier that marks everything before it done.
struct SRecord {
    enum class EKind : uint8_t { Line, Flush, Barrier };
    std::shared_ptr<CQueuedLogger> logger;
    spdlog::log_clock::time_point time;
    size_t threadId = 0;
    spdlog::source_loc source;
    uint32_t offset = 0;
    uint32_t size = 0;
    spdlog::level::level_enum level = spdlog::level::off;
    EKind kind = EKind::Line;
    uint64_t ticket = 0;
};

struct SBatch {
    std::vector<SRecord> records;
    std::string text;
};

class CWriter {
public:
    CWriter()
    {
        m_pending.records.reserve(kKeepRecords);
        m_pending.text.reserve(kKeepRecords * 64);
        std::thread([this] { run(); }).detach();
    }

    void postLine(std::shared_ptr<CQueuedLogger> logger, const spdlog::details::log_msg& msg)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForRoom(lock, msg.payload.size());
        SRecord& r = m_pending.records.emplace_back();
        r.logger = std::move(logger);
        r.time = msg.time;
        r.threadId = msg.thread_id;
        r.source = msg.source;
        r.offset = static_cast<uint32_t>(m_pending.text.size());
        r.size = static_cast<uint32_t>(msg.payload.size());
        r.level = msg.level;
        m_pending.text.append(msg.payload.data(), msg.payload.size());
        wake(lock);
    }

    void postFlush(std::shared_ptr<CQueuedLogger> logger)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForRoom(lock, 0);
        SRecord& r = m_pending.records.emplace_back();
        r.logger = std::move(logger);
        r.kind = SRecord::EKind::Flush;
        wake(lock);
    }

    bool barrier(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForRoom(lock, 0);
        const uint64_t ticket = ++m_posted;
        SRecord& r = m_pending.records.emplace_back();
        r.kind = SRecord::EKind::Barrier;
        r.ticket = ticket;
        wake(lock);
        std::unique_lock<std::mutex> done(m_doneMutex);
        return m_done.wait_for(done, timeout, [&] { return m_reached >= ticket; });
    }

    size_t takePeakDepth()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_peak, m_pending.records.size());
    }

private:
    static constexpr size_t kKeepRecords = 4096;
    // A batch smaller than this means the writer keeps up: it then waits a
    // little before it takes the next, so that callers rarely have to wake
    // it and its writes stay large.
    static constexpr size_t kSmallBatch = 1024;
    static constexpr std::chrono::microseconds kGather{200};

    // The writer itself never waits for room: a sink that logs would wait
    // for itself.
    void waitForRoom(std::unique_lock<std::mutex>& lock, size_t bytes)
    {
        if (t_isWriter) {
            return;
        }
        m_room.wait(lock, [&] {
            return m_pending.records.empty() || (m_pending.records.size() < CAsyncLog::kQueueSize &&
                                                 m_pending.text.size() + bytes <= CAsyncLog::kQueueBytes);
        });
    }

    // Unlocks; wakes the writer when it waits for lines.
    void wake(std::unique_lock<std::mutex>& lock)
    {
        m_peak = std::max(m_peak, m_pending.records.size());
        const bool idle = m_writerIdle;
        m_writerIdle = false;
        lock.unlock();
        if (idle) {
            m_ready.notify_one();
        }
    }

    void run()
    {
        t_isWriter = true;
        SBatch batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_writerIdle = true;
                m_ready.wait(lock, [&] { return !m_pending.records.empty(); });
                m_writerIdle = false;
                std::swap(batch, m_pending);
            }
            m_room.notify_all();
            write(batch);
            const bool small = batch.records.size() < kSmallBatch;
            batch.records.clear();
            batch.text.clear();
            // After a burst, the memory it took goes back.
            if (batch.records.capacity() > kKeepRecords) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_pending.records.empty()) {
                    batch = SBatch{};
                    batch.records.reserve(kKeepRecords);
                }
            }
            if (small) {
                std::this_thread::sleep_for(kGather);
            }
        }
    }

    void write(const SBatch& batch);
    void flushWritten();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    SBatch m_pending;
    bool m_writerIdle = false;
    size_t m_peak = 0;
    uint64_t m_posted = 0;
    static thread_local bool t_isWriter;

    // The writer thread's own.
    std::vector<spdlog::sink_ptr> m_written;

    std::mutex m_doneMutex;
    std::condition_variable m_done;
    uint64_t m_reached = 0;
};

thread_local bool CWriter::t_isWriter = false;

CWriter& writer();

class CQueuedLogger final : public spdlog::logger, public std::enable_shared_from_this<CQueuedLogger> {
public:
    CQueuedLogger(std::string name, spdlog::sinks_init_list sinks) : spdlog::logger(std::move(name), sinks) {}

    std::shared_ptr<spdlog::logger> clone(std::string name) override
    {
        auto cloned = std::make_shared<CQueuedLogger>(*this);
        cloned->name_ = std::move(name);
        return cloned;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override { writer().postLine(shared_from_this(), msg); }
    void flush_() override { writer().postFlush(shared_from_this()); }
};

void CWriter::write(const SBatch& batch)
{
    for (const SRecord& r : batch.records) {
        switch (r.kind) {
        case SRecord::EKind::Line: {
            spdlog::details::log_msg msg(r.source, r.logger->name(), r.level,
                                         spdlog::string_view_t(batch.text.data() + r.offset, r.size));
            msg.time = r.time;
            msg.thread_id = r.threadId;
            for (const auto& sink : r.logger->sinks()) {
                if (!sink->should_log(r.level)) {
                    continue;
                }
                try {
                    sink->log(msg);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "log sink failed: %s\n", e.what());
                }
                if (std::find(m_written.begin(), m_written.end(), sink) == m_written.end()) {
                    m_written.push_back(sink);
                }
            }
            break;
        }
        case SRecord::EKind::Flush:
            for (const auto& sink : r.logger->sinks()) {
                if (std::find(m_written.begin(), m_written.end(), sink) == m_written.end()) {
                    m_written.push_back(sink);
                }
            }
            break;
        case SRecord::EKind::Barrier:
            flushWritten();
            {
                std::lock_guard<std::mutex> lock(m_doneMutex);
                m_reached = r.ticket;
            }
            m_done.notify_all();
            break;
        }
    }
    flushWritten();
}

void CWriter::flushWritten()
{
    for (const auto& sink : m_written) {
        try {
            sink->flush();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "log sink flush failed: %s\n", e.what());
        }
    }
    m_written.clear();
}

CWriter& writer()
{
    // Deliberately never destroyed (see the header).
    static CWriter* w = [] {
        auto* created = new CWriter;
        // Runs after the objects made later than the writer are destroyed,
        // so their last lines are written too.
        std::atexit([] { CAsyncLog::flush(std::chrono::seconds(2)); });
        return created;
    }();
    return *w;
}

// Written on the writer thread only; what it gathers goes out in one piece.
class CConsoleSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    CConsoleSink()
        : m_colour(spdlog::details::os::in_terminal(stdout) && spdlog::details::os::is_color_terminal())
    {
    }
    ~CConsoleSink() override { writeOut(); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        msg.color_range_start = 0;
        msg.color_range_end = 0;
        m_formatted.clear();
        formatter_->format(msg, m_formatted);
        const size_t start = std::min(msg.color_range_start, m_formatted.size());
        const size_t end = std::min(std::max(msg.color_range_end, start), m_formatted.size());
        const char* text = m_formatted.data();
        if (m_colour && end > start) {
            const std::string_view code = colour(msg.level);
            m_gathered.append(text, start);
            m_gathered.append(code.data(), code.size());
            m_gathered.append(text + start, end - start);
            m_gathered.append(kReset.data(), kReset.size());
            m_gathered.append(text + end, m_formatted.size() - end);
        } else {
            m_gathered.append(text, m_formatted.size());
        }
        if (m_gathered.size() >= kChunk) {
            writeOut();
        }
    }
    void flush_() override
    {
        writeOut();
        std::fflush(stdout);
    }

private:
    static constexpr size_t kChunk = 64 * 1024;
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
    void writeOut()
    {
        if (m_gathered.empty()) {
            return;
        }
        std::fwrite(m_gathered.data(), 1, m_gathered.size(), stdout);
        m_gathered.clear();
        if (m_gathered.capacity() > 4 * kChunk) {
            m_gathered.shrink_to_fit();
        }
    }

    bool m_colour;
    spdlog::memory_buf_t m_formatted;
    std::string m_gathered;
};

}  // namespace

spdlog::sink_ptr CAsyncLog::makeConsoleSink() { return std::make_shared<CConsoleSink>(); }

std::shared_ptr<spdlog::logger> CAsyncLog::makeLogger(const std::string& name, spdlog::sinks_init_list sinks)
{
    writer();
    return std::make_shared<CQueuedLogger>(name, sinks);
}

bool CAsyncLog::flush(std::chrono::milliseconds timeout) { return writer().barrier(timeout); }

size_t CAsyncLog::takePeakDepth() { return writer().takePeakDepth(); }
