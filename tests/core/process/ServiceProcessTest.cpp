/*
 * Runs the service executable as a child process and judges it from outside, by its output, the
 * files it leaves and its exit status. Each test builds a ServiceRun, calls start, waits with
 * waitFor until an expected text shows up in the redirected output, then sends SIGINT and collects
 * the status with waitExit. The replay tests put their input into the run's folder before start.
 * The ServiceRun destructor kills a child that is still running and removes the folder.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// One run of the service in a temporary HOME and working folder.
class ServiceRun {
public:
    ServiceRun()
    {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/bexon-process-XXXXXX";
        m_dir = mkdtemp(pattern);
        m_home = m_dir / "home";
        fs::create_directories(m_home);
        m_out = m_dir / "out.txt";
    }

    ~ServiceRun()
    {
        // waitExit sets m_pid to -1 once it has reaped the child. Without this check kill would
        // get -1, which addresses every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const fs::path& dir() const { return m_dir; }
    const fs::path& home() const { return m_home; }

    // Starts the service by bare name from the run's folder.
    void start(const std::vector<std::string>& args)
    {
        m_pid = ::fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            int fd = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            if (::chdir(m_dir.c_str()) != 0) {
                ::_exit(126);
            }
            ::setenv("HOME", m_home.c_str(), 1);
            ::unsetenv("XDG_DOCUMENTS_DIR");
            ::setenv("XDG_CONFIG_HOME", (m_home / ".config").c_str(), 1);
            ::setenv("BEXON_BOARD_ROOT", (m_dir / "board").c_str(), 1);
            // execv wants an array of writable strings ended by a null pointer; name and copy own
            // the characters and must live until the call. If chdir or execv fails, waitExit
            // reports 126 or 127.
            std::vector<char*> argv;
            std::string name = "BexonService";
            argv.push_back(name.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(BEXON_SERVICE_EXE, argv.data());
            ::_exit(127);
        }
    }

    std::string output() const
    {
        // The whole file is read again on each call; a file that does not exist yet gives an empty
        // string.
        std::ifstream in(m_out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Waits until the output holds text count times; bounded.
    bool waitFor(const std::string& text, size_t count = 1, int seconds = 20) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            // Counts over all output since start, not since the previous wait.
            if (occurrences(output(), text) >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static size_t occurrences(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        // Matches do not overlap: "aa" is found once in "aaa". The searched text must not be
        // empty, or pos would never advance.
        for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size())) {
            ++n;
        }
        return n;
    }

    void interrupt() { ::kill(m_pid, SIGINT); }

    // Exit status, or -1 when it did not end in time (then it is killed).
    int waitExit(int seconds = 20)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                // Death by a signal is told apart by adding 128, so SIGKILL (9) gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // m_pid keeps its value here, which leaves the kill to the destructor.
        return -1;
    }

    fs::path simulatorsFolder() const { return m_home / "Documents/Vantrel/Miravo/SimulatorsPrcs"; }

private:
    fs::path m_dir;
    fs::path m_home;
    fs::path m_out;
    pid_t m_pid = -1;
};

// The tests pass the run's folder, which becomes the child's working folder. The temporary stream
// closes at the end of its statement, so the text is written before the child starts.
void writeTestFile(const fs::path& dir, const std::string& json)
{
    fs::create_directories(dir / "test");
    std::ofstream(dir / "test/fpgainfo") << json;
}

// Builds a list of 20 numbers in which element i is i, except element 16: 240 gives 0 to 15, then
// 240, 17, 18, 19.
std::string fpgaFrame(long long byte16)
{
    std::string frame = "[";
    for (int i = 0; i < 20; ++i) {
        frame += (i ? "," : "");
        frame += i == 16 ? std::to_string(byte16) : std::to_string(i);
    }
    return frame + "]";
}

std::vector<std::string> failedNames(const std::string& out)
{
    std::vector<std::string> names;
    std::regex re("Failed to create frame: (\\S*)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

} // namespace

TEST(ServiceProcess, StartsInOrderAndStopsCleanlyOnSigint)
{
    ServiceRun run;
    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("main thread enter: 0")) << run.output();
    std::string out = run.output();

    const char* ordered[] = {"g_appPathDir path = ", "ProcessorUuid ", "default logger log message ",
                             "BexonService started! thread id ", "tcp port = ", "main thread enter: 0"};
    size_t pos = 0;
    for (const char* line : ordered) {
        // Each search begins at the previous match, so a line printed only before that point is
        // not found.
        size_t found = out.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out;
        pos = found;
    }

    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("ProcessorUuid ([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})")))
        << out;
    fs::path root = run.simulatorsFolder() / m[1].str();
    EXPECT_TRUE(fs::exists(root / "logs/rotating.log")) << root;

    // Let the delayed initialisation start the background threads first.
    ASSERT_TRUE(run.waitFor("delayInitCallBack: 0")) << run.output();
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0) << run.output();
    out = run.output();
    const char* closing[] = {"Caught an interrupt signal; exiting cleanly in two seconds.\n", "libevent loop exit:\n",
                             "BexonService exited!\n"};
    pos = 0;
    for (const char* line : closing) {
        size_t found = out.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out;
        pos = found;
    }
    // This folder held the log while the service ran, so its absence now shows that it was removed
    // on the way out.
    EXPECT_FALSE(fs::exists(root)) << root;
}

TEST(ServiceProcess, ReplaysTestFileThroughIntake)
{
    ServiceRun run;
    // Seven frames; elements beyond a byte keep their low eight bits.
    std::string frames;
    // 0x1f5 is cut to 0xf5 and -10 has the low byte 0xf6, so the expected names run from f0 to f6.
    for (long long b16 : {0xf0LL, 0xf1LL, 0xf2LL, 0xf3LL, 0xf4LL, 0x1f5LL, -10LL}) {
        frames += (frames.empty() ? "" : ",") + fpgaFrame(b16);
    }
    writeTestFile(run.dir(), "{\"fpgaInfo\": [" + frames + "]}");
    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("Failed to create frame: ", 7 + 5 + 5)) << run.output();
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);

    std::vector<std::string> names = failedNames(run.output());
    ASSERT_GE(names.size(), 17u);
    std::vector<std::string> expected;
    // One pass over all seven frames, then two passes over f0 to f4 only: 7 + 5 + 5 = 17 names.
    for (const char* n : {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f0", "f1", "f2", "f3", "f4", "f0", "f1", "f2",
                          "f3", "f4"}) {
        expected.push_back(std::string("CFpgaToArmFrame") + n);
    }
    // More lines may be logged before SIGINT takes effect, so only the first 17 are compared.
    names.resize(expected.size());
    EXPECT_EQ(names, expected);
}

TEST(ServiceProcess, NonIntegerElementEndsReplayWithError)
{
    ServiceRun run;
    writeTestFile(run.dir(), "{\"fpgaInfo\": [" + fpgaFrame(0xf0) + ", [1, 2, \"x\"]]}");
    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("is not an integer, replay stopped")) << run.output();
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
    // The first list is valid and, as the replay test shows, would log a failure line if passed
    // on. Zero lines mean that the bad element stopped the replay before any frame went out.
    EXPECT_EQ(ServiceRun::occurrences(run.output(), "Failed to create frame: "), 0u) << run.output();
}
