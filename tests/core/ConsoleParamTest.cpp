#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ConsoleParam.h"

namespace {
int32_t portFor(std::vector<std::string> args)
{
    std::vector<char*> argv;
    std::string name = "./BexonService";
    argv.push_back(name.data());
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    CConsoleParam param;
    param.process(static_cast<int>(argv.size()), argv.data());
    return param.getPort();
}
} // namespace

TEST(ConsoleParam, CommandLineTable)
{
    struct Case {
        std::vector<std::string> args;
        int32_t port;
    };
    const Case cases[] = {
        {{}, 9099},
        {{"9100"}, 9100},
        {{"9100", "-v"}, 9100},
        {{"-v", "9100"}, 9100},
        {{"9100", "--version"}, 9100},
        {{"-v"}, 9099},
        {{"abc"}, 0},
        {{"12abc"}, 12},
        {{"  42"}, 42},
        {{"+7"}, 7},
        {{"9100", "9200"}, 9099},
        {{"9100", "-v", "-v"}, 9099},
        {{""}, 9099},
        {{"99999999999"}, 2147483647},
        {{"-99999999999"}, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const auto& a : c.args) {
            text += "[" + a + "]";
        }
        EXPECT_EQ(portFor(c.args), c.port) << text;
    }
}

TEST(ConsoleParam, VersionFlagPrintsNothing)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    portFor({"-v"});
    portFor({"9100", "--version"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ConsoleParam, PortRangeOfAUdpSocket)
{
    const std::pair<const char*, bool> cases[] = {
        {"0", true}, {"9100", true}, {"65535", true}, {"65536", false}, {"70000", false}, {"-1", false},
        {"99999999999", false}, {"abc", true},
    };
    for (const auto& [arg, inRange] : cases) {
        std::string text = arg;
        std::string name = "./BexonService";
        char* argv[] = {name.data(), text.data(), nullptr};
        CConsoleParam param;
        param.process(2, argv);
        EXPECT_EQ(param.isPortInRange(), inRange) << arg;
    }
}
