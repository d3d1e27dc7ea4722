#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/TestRegex.h"

// The service process of a benchmark (BEXON_SERVICE_EXE, or the program
// the environment's BEXON_BENCH_SERVICE_EXE names, to measure another
// build with the same load), started by bare
// name in a temporary folder (below BEXON_BENCH_DIR when set, else below
// /tmp) with the FPGA test file
// (BEXON_SHIPPED_FPGAINFO), so that it reaches its second stage; its
// standard output and error go to "out.txt" there; with simulatorData, that
// folder is copied in as "SimulatorData" first, as an install puts it beside
// the service, which installs its default data from there as it gets ready.
// Killed at the end if still running; the folder is removed.
class CBenchService {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kWait = std::chrono::seconds(300);

    using Env = std::vector<std::pair<std::string, std::string>>;

    explicit CBenchService(std::string udpPort, const Env& env = {},
                           const std::filesystem::path& simulatorData = {})
        : m_udpPort(std::move(udpPort))
    {
        namespace fs = std::filesystem;
        const char* base = std::getenv("BEXON_BENCH_DIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/bexon-bench-service-XXXXXX";
        m_dir = ::mkdtemp(pattern.data());
        fs::create_directories(m_dir / "home");
        fs::create_directories(m_dir / "test");
        fs::copy_file(BEXON_SHIPPED_FPGAINFO, m_dir / "test/fpgainfo");
        if (!simulatorData.empty()) {
            fs::copy(simulatorData, m_dir / "SimulatorData", fs::copy_options::recursive);
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            int fd = ::open((m_dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(m_dir.c_str()) != 0) {
                ::_exit(126);
            }
            ::setenv("HOME", (m_dir / "home").c_str(), 1);
            ::unsetenv("XDG_DOCUMENTS_DIR");
            ::setenv("XDG_CONFIG_HOME", (m_dir / "home/.config").c_str(), 1);
            ::setenv("BEXON_BOARD_ROOT", (m_dir / "board").c_str(), 1);
            for (const auto& [key, value] : env) {
                ::setenv(key.c_str(), value.c_str(), 1);
            }
            char name[] = "BexonService";
            char* argv[] = {name, m_udpPort.data(), nullptr};
            const char* other = std::getenv("BEXON_BENCH_SERVICE_EXE");
            ::execv(other != nullptr && *other != '\0' ? other : BEXON_SERVICE_EXE, argv);
            ::_exit(127);
        }
    }
    ~CBenchService()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    CBenchService(const CBenchService&) = delete;
    CBenchService& operator=(const CBenchService&) = delete;

    pid_t pid() const { return m_pid; }

    // The ready marker: the second stage has been reached.
    bool waitReady() const
    {
        const auto marker = m_dir / "home/Documents/Vantrel/Miravo/Simulators/Processor" / m_udpPort;
        return waitUntil([&marker] { return std::filesystem::exists(marker); });
    }

    std::string output() const
    {
        std::ifstream in(m_dir / "out.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static size_t count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
            ++n;
        }
        return n;
    }

    // Until the output holds the text that many times.
    bool waitFor(const std::string& what, size_t times = 1) const
    {
        return waitUntil([&] { return count(output(), what) >= times; });
    }

    // The TCP port the service printed, -1 before.
    int tcpPort() const
    {
        std::smatch m;
        const std::string text = output();
        return std::regex_search(text, m, std::regex("tcp port = (\\d+)")) ? std::stoi(m[1]) : -1;
    }

    // Exit status after SIGINT and the seconds it took; -1 when it did not
    // end within the wait.
    int interruptAndWait(double& seconds)
    {
        const auto start = Clock::now();
        ::kill(m_pid, SIGINT);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            if (Clock::now() - start > kWait) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    template <typename F>
    static bool waitUntil(F done)
    {
        const auto end = Clock::now() + kWait;
        while (Clock::now() < end) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string m_udpPort;
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};
