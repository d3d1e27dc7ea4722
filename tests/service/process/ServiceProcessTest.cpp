#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include "core/TestRegex.h"
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/net/HeartbeatPumps.h"
#include "service/process/ServiceLink.h"
#include "service/process/ServiceRun.h"

namespace fs = std::filesystem;

namespace {

using proctest::ServiceRun;

void writeTestFile(const fs::path& dir, const std::string& json)
{
    fs::create_directories(dir / "test");
    std::ofstream(dir / "test/fpgainfo") << json;
}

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
    EXPECT_FALSE(fs::exists(root)) << root;
}

// Connections that keep heartbeats coming do not hold back the interrupt:
// the service stops as it does when idle.
TEST(ServiceProcess, StopsOnSigintWhileLightConnectionsKeepItReading)
{
    ServiceRun run;
    run.start({"9100"});
    ASSERT_TRUE(run.waitFor("delayInitCallBack: 0")) << run.output();
    const uint16_t port = proctest::tcpPortOf(run);
    ASSERT_NE(port, 0);
    constexpr int kPumps = 64;
    nettest::CHeartbeatPumps pumps(port, kPumps, 32);
    ASSERT_TRUE(pumps.started());
    ASSERT_TRUE(eventwait::until([&] { return pumps.answers() > kPumps * 100u; }));
    run.interrupt();
    // Taken within a second, as when idle.
    const std::string caught = "Caught an interrupt signal; exiting cleanly in two seconds.";
    EXPECT_TRUE(eventwait::until([&] { return run.output().find(caught) != std::string::npos; },
                                 std::chrono::milliseconds(1000)))
        << "the interrupt waited";
    EXPECT_EQ(run.waitExit(), 0) << run.output();
    EXPECT_NE(run.output().find("BexonService exited!"), std::string::npos);
}

TEST(ServiceProcess, ReplaysTestFileThroughIntake)
{
    ServiceRun run;
    // Seven frames; elements beyond a byte keep their low eight bits.
    std::string frames;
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
    for (const char* n : {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f0", "f1", "f2", "f3", "f4", "f0", "f1", "f2",
                          "f3", "f4"}) {
        expected.push_back(std::string("CFpgaToArmFrame") + n);
    }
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
    EXPECT_EQ(ServiceRun::occurrences(run.output(), "Failed to create frame: "), 0u) << run.output();
}
