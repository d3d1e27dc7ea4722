#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "platform/FpgaLink.h"
#include "service/CenterManager.h"
#include "service/RDCManager.h"
#include "core/TestHome.h"
#include "service/libevent.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"

namespace {
std::string run(const std::string& line)
{
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    return CRDCManager::getInstance()->process(text.data());
}

bool sectionsLaidOut(const std::string& help)
{
    size_t options = help.find("\n\nOPTIONS\n");
    return help.rfind("SYNOPSIS\n", 0) == 0 && options != std::string::npos && help.back() != '\n' &&
           help.find("\n\n\n") == std::string::npos;
}
}  // namespace

TEST(Console, HelpTextLayout)
{
    std::string help = CRDCParam::helpText();
    EXPECT_TRUE(sectionsLaidOut(help)) << help;
    for (const char* word : {"test", "rsim", "info", "detect", "upgrade", "fp", "help", "--version", "show version",
                             "receive card simulate", "statics info on off"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

TEST(Console, Lines)
{
    LogCapture capture;
    std::string help = CRDCParam::helpText();
    struct Case {
        const char* line;
        std::string result;
        bool invalid;
    };
    const Case cases[] = {
        {"rdc", help, true},
        {"rdc test", help, true},
        {"rdc foo", help, true},
        {"rdc help", help, false},
        {"rdc test 3 4", help, true},
        {"rdc test red", "", false},
        {"  rdc   test   red  ", "", false},
        {"rdc info x", help, true},
        {"rdc fp reset", "", false},
        {"rdc upgrade Main", "", false},
    };
    for (const auto& c : cases) {
        size_t before = capture.count("rdc: param not valid");
        EXPECT_EQ(run(c.line), c.result) << c.line;
        EXPECT_EQ(capture.count("rdc: param not valid") - before, c.invalid ? 1u : 0u) << c.line;
    }
    EXPECT_EQ(capture.count("rdc: test patternred"), 2u);
    EXPECT_EQ(capture.count("rdc: upgrade Main"), 1u);
    EXPECT_EQ(capture.count("not started"), 0u);
    EXPECT_EQ(capture.count("lock/unlock front panel"), 0u);
}

TEST(Console, InfoFlag)
{
    EXPECT_EQ(run("rdc info 1"), "rdc info output changed");
    EXPECT_TRUE(CRDCManager::getInstance()->param()->infoOutput());
    EXPECT_EQ(run("rdc info 0"), "rdc info output changed");
    EXPECT_FALSE(CRDCManager::getInstance()->param()->infoOutput());
    EXPECT_EQ(run("rdc info 2"), "rdc info output changed");
    EXPECT_FALSE(CRDCManager::getInstance()->param()->infoOutput());
}

TEST(Console, VersionWrittenWhileParsing)
{
    LogCapture capture;
    testing::internal::CaptureStdout();
    std::string helpResult = run("rdc -v help");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "version 1.0\n\n");
    EXPECT_EQ(helpResult, CRDCParam::helpText());
    testing::internal::CaptureStdout();
    EXPECT_EQ(run("rdc -v"), CRDCParam::helpText());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "version 1.0\n\n");
}

TEST(Console, FrontPanelLockToggles)
{
    LogCapture capture;
    run("rdc fp lock");
    run("rdc fp lock");
    EXPECT_EQ(capture.count("lock/unlock front panel: true"), 1u);
    EXPECT_EQ(capture.count("lock/unlock front panel: false"), 1u);
}

TEST(Console, RawFrameFileNames)
{
    auto folder = TestHome::path() / "console";
    std::filesystem::create_directories(folder / "test");
    ASSERT_EQ(chdir(folder.c_str()), 0);
    taSRawContextMac mac;
    CLibevent::getInstance()->getRawSocketRkMac(mac);
    std::vector<uint8_t> bytes(33, 0);
    for (int i = 0; i < 6; ++i) {
        bytes[i] = mac.bytes[6 + i];
    }
    bytes[32] = 0x5a;
    std::ofstream(folder / "test" / "x.bin", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 33);
    std::ofstream(folder / "test" / "y.bin", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 32);
    std::ofstream(folder / "outside.bin", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 33);

    LogCapture capture;
    run("rdc rsim x.bin");
    size_t injected = capture.count("fpga frame of 1 bytes is too short");
    EXPECT_GE(injected, 1u);
    EXPECT_EQ(capture.count(" 0x02:  5a"), 1u);
    run("rdc rsim y.bin");
    EXPECT_EQ(capture.count(" 0x01: "), 2u);
    EXPECT_EQ(capture.count("fpga frame of"), injected);
    for (const char* name : {"..", ".", "../outside.bin", "sub\\x.bin", "a/b"}) {
        size_t before = capture.count("refused");
        run(std::string("rdc rsim ") + name);
        EXPECT_EQ(capture.count("refused") - before, 1u) << name;
    }
    EXPECT_EQ(capture.count(" 0x02: "), 1u);
    EXPECT_EQ(capture.count("fpga frame of"), injected);
}

TEST(Console, DetectSendsOneBasicDetectRequest)
{
    CTunnelChassis chassis;
    outputroad::COutputRoad road;
    LogCapture capture;
    EXPECT_EQ(run("rdc detect 1"), "");
    for (const char* line : {"CDetectRcvThread thread created", "CDetectRcvThread thread running",
                             "CDetectRcvThread thread destroyed"}) {
        EXPECT_EQ(capture.count(line), 1u) << line;
    }
    ASSERT_TRUE(road.links.waitFor(1));
    const auto sent = road.links.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wrapper->bufferSize, 304);
    EXPECT_EQ(sent[0].wrapper->controlType, FrameControlType_DETECTRCV_AUTOMATIC);
    EXPECT_EQ(sent[0].wrapper->data[32 + 21], 12);
}

// The font item upgrades the panel from ./test/arial.bin; without the file
// the job sends only its two key frames.
TEST(Console, UpgradeFontWithoutItsFile)
{
    auto folder = TestHome::path() / "console-font";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    CCenterManager::getInstance();
    platform::desktop::ClearFpgaLinkFrames();
    LogCapture capture;
    EXPECT_EQ(run("rdc upgrade font"), "");
    EXPECT_EQ(capture.count("CUpgradeManager upgradeFont ./test/arial.bin"), 1u);
    ASSERT_TRUE(eventwait::until([&] { return capture.count("CUpgradeManager upgrade done") == 1; }));
    EXPECT_EQ(capture.count("Upgrade file not exists: ./test/arial.bin"), 1u);
    auto panelFrames = [] {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : platform::desktop::FpgaLinkFrames()) {
            if (f.link == platform::EFpgaLink::FrontPanel) {
                out.push_back(f.bytes);
            }
        }
        return out;
    };
    const std::vector<uint8_t> unlock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_TRUE(eventwait::until([&] {
        const auto frames = panelFrames();
        return !frames.empty() && frames.back() == unlock;
    }));
    const std::vector<uint8_t> lock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(panelFrames(), (std::vector<std::vector<uint8_t>>{lock, unlock}));
}
