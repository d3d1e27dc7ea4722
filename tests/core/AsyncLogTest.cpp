/*
 * Checks an asynchronous logger: callers put lines in a queue, and a writer thread hands them to
 * the sinks. The helper sinks watch that writer from the inside, one by recording and slowing it,
 * one by holding it still, while a redirect of standard output lets a test read the console text
 * back. The usual path is to build a logger with makeLogger, log, wait with CAsyncLog::flush or
 * poll, and then compare what the sinks or files hold. Sink state may be compared only after that
 * wait, since lines arrive on another thread.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "core/AsyncLog.h"

namespace {

// Keeps every line and counts flushes; each line can be made slow, so the
// queue fills.
class CSlowSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // A zero delay, the default, skips the sleep altogether, so such a sink only records.
    explicit CSlowSink(std::chrono::microseconds delay = {}) : m_delay(delay) {}
    std::vector<std::string> lines()
    {
        // base_sink holds mutex_ while it calls sink_it_ and flush_, so taking the same mutex here
        // is what lets plain members be read from the test thread. The sleep in sink_it_ happens
        // under it too, so a reader can wait for one slow line. The copy stays valid while the
        // writer goes on adding.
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

// Holds the writer thread inside its first line until opened.
class CGateSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    bool waitEntered()
    {
        // Uses its own mutex because the writer sits in sink_it_ with the base class mutex_ held;
        // waiting for that one would block until the gate opens. The 30 second limit turns a
        // writer that never arrives into a false result instead of a hang.
        std::unique_lock<std::mutex> lock(m_gateMutex);
        return m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_entered; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            // Set under the mutex, so the writer cannot miss the change between testing m_open and
            // going to sleep. It is never set back: lines after the first pass straight through.
            m_open = true;
        }
        m_cond.notify_all();
    }

protected:
    void sink_it_(const spdlog::details::log_msg&) override
    {
        std::unique_lock<std::mutex> lock(m_gateMutex);
        m_entered = true;
        m_cond.notify_all();
        // The wait releases m_gateMutex, so waitEntered and open can still get in while the writer
        // is held here.
        m_cond.wait(lock, [&] { return m_open; });
    }
    void flush_() override {}

private:
    std::mutex m_gateMutex;
    std::condition_variable m_cond;
    bool m_entered = false;
    bool m_open = false;
};

// Standard output goes to a file for the life of the object.
class CStdoutToFile {
public:
    explicit CStdoutToFile(const std::string& name) : m_file(std::filesystem::path(::testing::TempDir()) / name)
    {
        // Text already buffered belongs to the old target; without this flush it would end up in
        // the file after the switch.
        std::fflush(stdout);
        // Keeps a second descriptor for the real standard output, as dup2 below replaces the first
        // one. restore needs it to switch back.
        m_saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    ~CStdoutToFile()
    {
        // Standard output has to leave the file before the file is removed.
        restore();
        std::filesystem::remove(m_file);
    }
    bool ok() const { return std::filesystem::exists(m_file); }
    std::string text() const { return readAll(m_file); }
    void restore()
    {
        if (m_saved >= 0) {
            // Pushes buffered text into the file while descriptor 1 still points there.
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            // Marks the switch back as done, so a test can call restore early and the destructor's
            // second call does nothing.
            m_saved = -1;
        }
    }
    static std::string readAll(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_file;
    int m_saved = -1;
};

// Every expected line in text, in order; the first one missing otherwise.
std::string firstMissing(const std::string& text, const std::vector<std::string>& lines)
{
    // The search resumes behind each match, so order counts and a repeated line needs its own
    // occurrence, while other text in between is allowed. With text "a\nb\n" and lines "b\n",
    // "a\n", the first is found at 2, pos becomes 4, and "a\n" is returned as missing. An empty
    // result means all were found.
    size_t pos = 0;
    for (const auto& line : lines) {
        const size_t found = text.find(line, pos);
        if (found == std::string::npos) {
            return line;
        }
        pos = found + line.size();
    }
    return {};
}

}  // namespace

TEST(AsyncLog, LinesAreWrittenInOrderOnTheWriterThreadAndFlushWaitsForThem)
{
    // 50 lines at 200 microseconds take the writer at least 10 ms, much longer than queueing them,
    // so a flush that did not wait would show as missing lines.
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
        // t is captured by value because the loop changes it while the thread runs; the rest
        // outlives the threads, which are joined below.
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
    // The two threads may interleave freely, but each one's own lines must keep their order.
    // next[t] is the number due from thread t: after "0 0", "1 0", "0 1" it holds {2, 1}, so "0 2"
    // or "1 1" may follow.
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
    // Taken after a completed flush, so the count covers the info line and a later rise comes from
    // the error line.
    const int before = sink->flushes();
    logger->error("bad");
    // Polls for up to 200 times 5 ms, one second, and ends early once the count moves. Calling
    // CAsyncLog::flush here would cause the very flush the test wants to see happen unasked.
    for (int i = 0; i < 200 && sink->flushes() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sink->flushes(), before + 1);
    EXPECT_EQ(sink->lines().back(), "bad");
}

TEST(AsyncLog, ConsoleSinkWritesEveryLineOnceTheWriterIsIdle)
{
    auto logger = CAsyncLog::makeLogger("async-console", {CAsyncLog::makeConsoleSink()});
    CStdoutToFile console("async-console.txt");
    ASSERT_TRUE(console.ok());
    for (int i = 0; i < 300; ++i) {
        logger->info("console {}", i);
    }
    logger->warn("last");
    // No flush is asked for: the writer flushes when it has no line left.
    std::string out;
    // Waits at most 400 times 5 ms, two seconds. "last\n" is logged last, so once it shows up the
    // earlier lines should be there as well.
    for (int i = 0; i < 400 && out.find("last\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        out = console.text();
    }
    // Done before the checks, so that failure messages from the test framework reach the real
    // output.
    console.restore();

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

// While the writer is held up, a burst far larger than a few thousand lines
// goes into the queue without the caller waiting; once the writer goes on,
// every line reaches the console and the file in order, and the error lines
// among them cost one flush of each sink, not one each.
TEST(AsyncLog, ABurstIsQueuedWithoutWaitingAndWrittenWholeWithFewFlushes)
{
    auto gate = std::make_shared<CGateSink>();
    auto gated = CAsyncLog::makeLogger("async-gate", {gate});
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "async-burst.log";
    // The file sink appends to an existing file, so lines left from an earlier run would mix with
    // the new ones.
    std::filesystem::remove(file);
    CStdoutToFile console("async-burst-console.txt");
    ASSERT_TRUE(console.ok());
    auto counter = std::make_shared<CSlowSink>();
    auto logger = CAsyncLog::makeLogger(
        "async-burst", {CAsyncLog::makeConsoleSink(),
                        std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), 64u << 20, 1), counter});

    gated->info("hold");
    // Only once the writer is inside the gate is it certain that the whole burst is queued against
    // a stopped writer.
    ASSERT_TRUE(gate->waitEntered());
    constexpr int kLines = 60000;
    std::mutex doneMutex;
    std::condition_variable doneCond;
    bool done = false;
    // The burst runs on its own thread so that a caller stuck on a full queue shows up as a
    // timeout of the wait below and not as a hung test.
    std::thread caller([&] {
        for (int i = 0; i < kLines; ++i) {
            // Every third line is an error: 2, 5, 8 and so on, 20000 of the 60000.
            if (i % 3 == 2) {
                logger->error("Failed to create frame: {}", i);
            } else {
                logger->info("burst {}", i);
            }
        }
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneCond.notify_all();
    });
    bool queued = false;
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        queued = doneCond.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
    }
    // Opened before the join, since a caller blocked on a full queue can go on only when the
    // writer does. The result is checked after the join, as leaving the test with a joinable
    // thread would end the process.
    gate->open();
    caller.join();
    EXPECT_TRUE(queued) << "the caller waited for the writer";
    ASSERT_TRUE(CAsyncLog::flush(std::chrono::seconds(60)));
    console.restore();

    std::vector<std::string> payloads;
    for (int i = 0; i < kLines; ++i) {
        payloads.push_back(i % 3 == 2 ? "Failed to create frame: " + std::to_string(i) : "burst " + std::to_string(i));
    }
    EXPECT_EQ(counter->lines(), payloads);
    // One flush per error line would give about 20000; the small allowance leaves room for the
    // requested flush and a few idle ones.
    EXPECT_LE(counter->flushes(), 4) << "flushed per line";
    std::vector<std::string> consoleLines;
    std::vector<std::string> fileLines;
    for (int i = 0; i < kLines; ++i) {
        const std::string level = i % 3 == 2 ? "[error] " : "[info] ";
        consoleLines.push_back("[async-burst] " + level + payloads[static_cast<size_t>(i)] + "\n");
        fileLines.push_back(consoleLines.back());
    }
    EXPECT_EQ(firstMissing(console.text(), consoleLines), "");
    EXPECT_EQ(firstMissing(CStdoutToFile::readAll(file), fileLines), "");
    std::filesystem::remove(file);
}

// A line is flushed by the writer, never by the thread that logs it.
TEST(AsyncLog, FlushesRunOnTheWriterThread)
{
    class CFlushThreadSink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::thread::id> threads()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return m_threads;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg&) override {}
        void flush_() override { m_threads.push_back(std::this_thread::get_id()); }

    private:
        std::vector<std::thread::id> m_threads;
    };
    auto sink = std::make_shared<CFlushThreadSink>();
    auto logger = CAsyncLog::makeLogger("async-flush-thread", {sink});
    logger->error("bad");
    logger->critical("worse");
    logger->flush();
    ASSERT_TRUE(CAsyncLog::flush());
    const auto threads = sink->threads();
    // With no flush recorded the loop below would pass without checking anything.
    ASSERT_FALSE(threads.empty());
    for (const auto& id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// At exit every queued line is written, to the console and to the file.
TEST(AsyncLogDeathTest, ExitWritesEveryQueuedLine)
{
    // The child process starts the test binary afresh instead of carrying on from a bare fork,
    // which would copy only the calling thread and leave no writer. The code above EXPECT_EXIT
    // therefore runs in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path dir(::testing::TempDir());
    const std::filesystem::path file = dir / "async-exit.log";
    const std::filesystem::path consoleFile = dir / "async-exit-console.txt";
    std::filesystem::remove(file);
    std::filesystem::remove(consoleFile);
    EXPECT_EXIT(
        {
            const int fd = ::open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDOUT_FILENO);
            static std::shared_ptr<CGateSink> gate = std::make_shared<CGateSink>();
            auto gated = CAsyncLog::makeLogger("async-exit-gate", {gate});
            auto logger = CAsyncLog::makeLogger(
                "async-exit", {CAsyncLog::makeConsoleSink(),
                               std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), 64u << 20, 1)});
            // Everything is still queued when exit begins; the writer goes
            // on from the first exit handler.
            gated->info("hold");
            gate->waitEntered();
            for (int i = 0; i < 20000; ++i) {
                // These lines pile up behind the held one. Exit handlers run in reverse order of
                // registration, so the one registered last, which opens the gate, runs before
                // those set up earlier. The gate is static because that handler captures nothing.
                logger->info("exit {}", i);
            }
            std::atexit([] { gate->open(); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        lines.push_back("[async-exit] [info] exit " + std::to_string(i) + "\n");
    }
    // The child has ended by now, so both files are final; the parent itself logged nothing to
    // them.
    EXPECT_EQ(firstMissing(CStdoutToFile::readAll(file), lines), "");
    EXPECT_EQ(firstMissing(CStdoutToFile::readAll(consoleFile), lines), "");
    std::filesystem::remove(file);
    std::filesystem::remove(consoleFile);
}
