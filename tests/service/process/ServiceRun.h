#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventWait.h"

namespace proctest {

// What a run gets beyond the temporary HOME and folder.
struct RunOptions {
    // Extra environment of the run.
    std::vector<std::pair<std::string, std::string>> env;
    // Descriptor limit of the run (0: inherited).
    rlim_t fileLimit = 0;
    // A SIGINT waits, blocked, when the service starts (as if it came before
    // the service could take it).
    bool interruptBeforeStart = false;
    // Runs in the child just before the service starts; when it returns
    // false the child ends with ServiceRun::kSetupFailed.
    std::function<bool()> inChild;
};

// Runs of the service in one temporary HOME and working folder, removed
// at the end; a run still going then is killed.
class ServiceRun {
public:
    using Options = RunOptions;

    // Exit status of a child whose own set-up step failed before the start.
    static constexpr int kSetupFailed = 125;

    ServiceRun()
    {
        char pattern[] = "/tmp/bexon-process-XXXXXX";
        m_dir = mkdtemp(pattern);
        m_home = m_dir / "home";
        std::filesystem::create_directories(m_home);
        m_out = m_dir / "out.txt";
    }

    ~ServiceRun()
    {
        kill();
        std::error_code ec;
        std::filesystem::permissions(m_home, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    ServiceRun(const ServiceRun&) = delete;
    ServiceRun& operator=(const ServiceRun&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    const std::filesystem::path& home() const { return m_home; }
    pid_t pid() const { return m_pid; }

    // Starts the service by bare name from the run's folder; standard
    // output and error go to one file, emptied at each start.
    void start(const std::vector<std::string>& args, const Options& options = {})
    {
        // Emptied here, so no wait can find an earlier run's lines.
        { std::ofstream truncate(m_out, std::ios::trunc); }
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
            for (const auto& [name, value] : options.env) {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
            if (options.fileLimit != 0) {
                rlimit limit{options.fileLimit, options.fileLimit};
                if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                    ::_exit(kSetupFailed);
                }
            }
            if (options.interruptBeforeStart) {
                sigset_t interrupt;
                sigemptyset(&interrupt);
                sigaddset(&interrupt, SIGINT);
                ::sigprocmask(SIG_BLOCK, &interrupt, nullptr);
                ::raise(SIGINT);
            }
            if (options.inChild && !options.inChild()) {
                ::_exit(kSetupFailed);
            }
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
        std::ifstream in(m_out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The output written since offset; offset moves past it.
    std::string outputSince(uintmax_t& offset) const {
        std::ifstream in(m_out, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        offset += text.size();
        return text;
    }

    uintmax_t outputSize() const
    {
        std::error_code ec;
        uintmax_t size = std::filesystem::file_size(m_out, ec);
        return ec ? 0 : size;
    }

    // Waits until the output holds text count times; bounded.
    bool waitFor(const std::string& text, size_t count = 1) const
    {
        return eventwait::until([&] { return occurrences(output(), text) >= count; });
    }

    static size_t occurrences(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size())) {
            ++n;
        }
        return n;
    }

    void interrupt() { ::kill(m_pid, SIGINT); }

    // Ends the run at once, as a crash would.
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    // Exit status, or -1 when it did not end in time (then it is killed).
    int waitExit()
    {
        int status = 0;
        if (!eventwait::until([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; })) {
            kill();
            return -1;
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Resident memory of the run in KiB, 0 when unknown.
    long residentKiB() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::strtol(line.c_str() + 6, nullptr, 10);
            }
        }
        return 0;
    }

    std::filesystem::path simulatorsFolder() const { return m_home / "Documents/Vantrel/Miravo/SimulatorsPrcs"; }
    std::filesystem::path readyMarker(uint16_t udpPort) const
    {
        return m_home / "Documents/Vantrel/Miravo/Simulators/Processor" / std::to_string(udpPort);
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_home;
    std::filesystem::path m_out;
    pid_t m_pid = -1;
};

}  // namespace proctest
