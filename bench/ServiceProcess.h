#pragma once

// The service as its own process for the benchmarks that drive it from
// outside: started by bare name in a temporary folder with the FPGA test
// file, so that it reaches its second stage; killed and its folder removed
// at the end. Needs BEXON_SERVICE_EXE and BEXON_SHIPPED_FPGAINFO.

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

class CServiceProcess {
public:
    CServiceProcess()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/bexon-bench-road-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::create_directories(m_dir / "home");
        fs::create_directories(m_dir / "test");
        fs::copy_file(BEXON_SHIPPED_FPGAINFO, m_dir / "test/fpgainfo");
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
            char name[] = "BexonService";
            char port[] = "9187";
            char* argv[] = {name, port, nullptr};
            ::execv(BEXON_SERVICE_EXE, argv);
            ::_exit(127);
        }
    }
    ~CServiceProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    CServiceProcess(const CServiceProcess&) = delete;
    CServiceProcess& operator=(const CServiceProcess&) = delete;

    bool waitReady() const
    {
        const std::filesystem::path marker = m_dir / "home/Documents/Vantrel/Miravo/Simulators/Processor/9187";
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(marker)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Its resident set in KiB (VmRSS); 0 when it cannot be read.
    long residentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                long kib = 0;
                status >> kib;
                return kib;
            }
            status.ignore(4096, '\n');
        }
        return 0;
    }

private:
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};
