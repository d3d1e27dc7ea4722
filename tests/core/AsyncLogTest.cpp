#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "core/AsyncLog.h"

namespace {

// Keeps every line and counts flushes; each line can be made slow, so the
// queue fills.
class CSlowSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CSlowSink(std::chrono::microseconds delay = {}) : m_delay(delay) {}
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return m_lines;
    }
    int flushes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return m_flushes;
    }
    std::thread::id writer()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return m_writer;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        if (m_delay.count() != 0) {
            std::this_thread::sleep_for(m_delay);
        }
        m_lines.emplace_back(msg.payload.data(), msg.payload.size());
        m_writer = std::this_thread::get_id();
    }
    void flush_() override { ++m_flushes; }

private:
    std::chrono::microseconds m_delay;
    std::vector<std::string> m_lines;
    int m_flushes = 0;
    std::thread::id m_writer;
};

}  // namespace

TEST(AsyncLog, LinesAreWrittenInOrderOnTheWriterThreadAndFlushWaitsForThem)
{
    auto sink = std::make_shared<CSlowSink>(std::chrono::microseconds(200));
    auto logger = CAsyncLog::makeLogger("async-order", {sink});
    for (int i = 0; i < 50; ++i) {
        logger->info("line {}", i);
    }
    ASSERT_TRUE(CAsyncLog::flush());
    const auto lines = sink->lines();
    ASSERT_EQ(lines.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(lines[i], "line " + std::to_string(i));
    }
    EXPECT_NE(sink->writer(), std::this_thread::get_id());
    EXPECT_GE(sink->flushes(), 1);
}

TEST(AsyncLog, AFullQueueMakesCallersWaitAndDropsNothing)
{
    auto sink = std::make_shared<CSlowSink>();
    auto slow = std::make_shared<CSlowSink>(std::chrono::microseconds(20));
    auto logger = CAsyncLog::makeLogger("async-full", {sink});
    auto blocker = CAsyncLog::makeLogger("async-slow", {slow});
    // The slow sink holds the writer back while two threads fill the queue
    // well past its size.
    const int perThread = static_cast<int>(CAsyncLog::kQueueSize);
    for (int i = 0; i < 2000; ++i) {
        blocker->info("slow {}", i);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                logger->info("{} {}", t, i);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    ASSERT_TRUE(CAsyncLog::flush(std::chrono::seconds(60)));
    const auto lines = sink->lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * perThread));
    int next[2] = {0, 0};
    for (const auto& line : lines) {
        const int t = line[0] - '0';
        ASSERT_TRUE(t == 0 || t == 1) << line;
        EXPECT_EQ(line, std::to_string(t) + " " + std::to_string(next[t])) << line;
        ++next[t];
    }
    EXPECT_EQ(slow->lines().size(), 2000u);
}

TEST(AsyncLog, ErrorLinesAreFlushedWithoutAsking)
{
    auto sink = std::make_shared<CSlowSink>();
    auto logger = CAsyncLog::makeLogger("async-error", {sink});
    logger->info("plain");
    ASSERT_TRUE(CAsyncLog::flush());
    const int before = sink->flushes();
    logger->error("bad");
    for (int i = 0; i < 200 && sink->flushes() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sink->flushes(), before + 1);
    EXPECT_EQ(sink->lines().back(), "bad");
}

TEST(AsyncLog, ConsoleSinkWritesEveryLineOnceTheWriterIsIdle)
{
    auto logger = CAsyncLog::makeLogger("async-console", {CAsyncLog::makeConsoleSink()});
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "async-console.txt";
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    for (int i = 0; i < 300; ++i) {
        logger->info("console {}", i);
    }
    logger->warn("last");
    // No flush is asked for: the writer flushes when it has no line left.
    std::string out;
    for (int i = 0; i < 400 && out.find("last\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(file);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::filesystem::remove(file);

    size_t pos = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string line = "[async-console] [info] console " + std::to_string(i) + "\n";
        const size_t found = out.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line;
        pos = found + line.size();
    }
    EXPECT_NE(out.find("[async-console] [warning] last\n", pos), std::string::npos) << out.substr(pos);
    // Standard output is no terminal here: no colour codes.
    EXPECT_EQ(out.find('\033'), std::string::npos);
}
