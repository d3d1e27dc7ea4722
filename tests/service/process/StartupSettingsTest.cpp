// Start-up settings the service cannot work with end the run with a clear
// error and exit status 1 (never a signal); usable ones run.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/process/ServiceRun.h"

namespace fs = std::filesystem;

namespace {

using proctest::ServiceRun;

// HOME read-only for the child: a read-only bind mount in a mount namespace
// of its own (permissions do not stop root), else the permission bits.
bool makeHomeReadOnly(const ServiceRun& run)
{
    const char* home = run.home().c_str();
    bool mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(home, home, nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, home, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!mounted && ::chmod(home, 0555) != 0) {
        return false;
    }
    // The set-up only counts when it really keeps the service out.
    const std::string probe = std::string(home) + "/probe";
    if (::mkdir(probe.c_str(), 0700) == 0) {
        ::rmdir(probe.c_str());
        return false;
    }
    return true;
}

struct StartupCase {
    const char* name;
    std::vector<std::string> args;
    // Before the start, in the test; may be empty.
    std::function<void(const ServiceRun&)> prepare;
    // In the child before the service starts; may be empty.
    std::function<bool(const ServiceRun&)> inChild;
    // The exit status expected, or kRuns for a run that goes on until it is
    // interrupted (and then exits with 0).
    int exitStatus;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

constexpr int kRuns = -1;

const std::string kLogFolderError = "/Documents/Vantrel/Miravo/SimulatorsPrcs/";

}  // namespace

TEST(StartupSettings, UnusableSettingsEndTheRunWithAClearError)
{
    const std::vector<StartupCase> cases = {
        {"read-only HOME",
         {"9100"},
         {},
         makeHomeReadOnly,
         1,
         {"The log folder ", "/logs cannot be written: "},
         {"tcp port = ", "main thread enter"}},
        {"log folder blocked by a file",
         {"9100"},
         [](const ServiceRun& run) { std::ofstream(run.home() / "Documents") << "not a folder"; },
         {},
         1,
         {"The log folder ", kLogFolderError, "/logs cannot be written: "},
         {"tcp port = ", "main thread enter"}},
        {"UDP port 70000",
         {"70000"},
         {},
         {},
         1,
         {"UDP port 70000 on the command line is out of range (0 to 65535)"},
         {"createUdpSocket with port", "tcp port = "}},
        {"UDP port -1",
         {"-1"},
         {},
         {},
         1,
         {"UDP port -1 on the command line is out of range (0 to 65535)"},
         {"createUdpSocket with port", "tcp port = "}},
        {"UDP port 65535", {"65535"}, {}, {}, kRuns, {"createUdpSocket with port: 65535"}, {"out of range"}},
        {"port text keeps its quirks", {"9100abc"}, {}, {}, kRuns, {"createUdpSocket with port: 9100"}, {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRun run;
        if (c.prepare) {
            c.prepare(run);
        }
        proctest::RunOptions options;
        if (c.inChild) {
            options.inChild = [&] { return c.inChild(run); };
        }
        run.start(c.args, options);
        int status = 0;
        if (c.exitStatus == kRuns) {
            ASSERT_TRUE(run.waitFor("main thread enter: 0")) << run.output();
            for (const auto& text : c.expected) {
                EXPECT_TRUE(run.waitFor(text)) << text << "\n" << run.output();
            }
            run.interrupt();
            status = run.waitExit();
            EXPECT_EQ(status, 0) << run.output();
        } else {
            status = run.waitExit();
            if (status == ServiceRun::kSetupFailed) {
                std::cout << "[  SKIPPED ] " << c.name << ": set-up not possible here\n";
                continue;
            }
            EXPECT_EQ(status, c.exitStatus) << run.output();
        }
        const std::string out = run.output();
        for (const auto& text : c.expected) {
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
        }
        for (const auto& text : c.absent) {
            EXPECT_EQ(out.find(text), std::string::npos) << text << "\n" << out;
        }
        // Whatever the run made of its data folder is gone again.
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(run.simulatorsFolder(), ec) || fs::is_empty(run.simulatorsFolder(), ec))
            << run.simulatorsFolder();
    }
}
