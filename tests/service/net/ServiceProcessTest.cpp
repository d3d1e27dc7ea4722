// The service process: the UDP port of its command line as its UDP server
// reports it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EventWait.h"

namespace {

// Starts the service with the arguments and HOME in a scratch folder,
// reads its standard output until a line holds the marker, then stops it
// with SIGINT. Returns the output read.
std::string runUntil(const std::vector<std::string>& args, const std::string& marker, int& status)
{
    char tmpl[] = "/tmp/bexon-svc-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
        return {};
    }
    std::string home = tmpl;
    int out[2];
    if (::pipe(out) != 0) {
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::setenv("HOME", home.c_str(), 1);
        std::vector<char*> argv;
        std::string exe = BEXON_SERVICE_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + eventwait::kTimeout;
    while (text.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{out[0], POLLIN, 0};
        if (::poll(&pfd, 1, 500) == 1) {
            char buf[4096];
            ssize_t n = ::read(out[0], buf, sizeof(buf));
            if (n <= 0) {
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::kill(pid, SIGINT);
    // Drain until the process ends so it never blocks on a full pipe.
    for (;;) {
        char buf[4096];
        ssize_t n = ::read(out[0], buf, sizeof(buf));
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(home);
    return text;
}

TEST(ServiceProcess, CommandLinePortReachesUdpServer)
{
    struct {
        std::vector<std::string> args;
        std::string port;
    } cases[] = {
        {{}, "9099"},
        {{"9100"}, "9100"},
        {{"9100", "-v"}, "9100"},
        {{"-v"}, "9099"},
        {{"9100", "9200"}, "9099"},
        {{"abc"}, "0"},
    };
    for (const auto& c : cases) {
        int status = 0;
        std::string out = runUntil(c.args, "createUdpSocket with port: ", status);
        std::string line = "createUdpSocket with port: " + c.port;
        EXPECT_NE(out.find(line), std::string::npos) << "args " << ::testing::PrintToString(c.args) << "\n" << out;
        EXPECT_NE(out.find("tcp port = "), std::string::npos);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    }
}

}  // namespace
