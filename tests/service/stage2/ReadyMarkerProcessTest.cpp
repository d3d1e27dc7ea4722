#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "core/TestRegex.h"
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "miravo/RequestFrames.h"

namespace fs = std::filesystem;

namespace {

// The service started by bare name in a temporary folder and HOME.
class Service {
public:
    explicit Service(bool withTestFile, bool withSimulatorData = false)
    {
        char pattern[] = "/tmp/bexon-stage2-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::create_directories(m_dir / "home");
        if (withTestFile) {
            fs::create_directories(m_dir / "test");
            fs::copy_file(BEXON_SHIPPED_FPGAINFO, m_dir / "test/fpgainfo");
        }
        if (withSimulatorData) {
            fs::copy(BEXON_SHIPPED_SIMULATOR_DATA, m_dir / "SimulatorData");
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
            char name[] = "BexonService";
            char port[] = "9177";
            char* argv[] = {name, port, nullptr};
            ::execv(BEXON_SERVICE_EXE, argv);
            ::_exit(127);
        }
    }
    ~Service()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path home() const { return m_dir / "home"; }
    fs::path root() const { return m_dir / "home/Documents/Vantrel/Miravo/Simulators/Processor"; }
    fs::path marker() const { return m_dir / "home/Documents/Vantrel/Miravo/Simulators/Processor/9177"; }
    std::string output() const
    {
        std::ifstream in(m_dir / "out.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool waitFor(const std::string& text) const
    {
        return eventwait::until([&] { return output().find(text) != std::string::npos; });
    }

private:
    fs::path m_dir;
    pid_t m_pid = -1;
};

}  // namespace

TEST(ReadyMarker, PlainStartWithShippedFileWritesIt)
{
    ASSERT_TRUE(fs::exists(BEXON_SHIPPED_FPGAINFO));
    Service service(true);
    ASSERT_TRUE(service.waitFor("CMiravoHelper/InitFinished ready marker")) << service.output();
    EXPECT_TRUE(fs::exists(service.marker()));
    EXPECT_EQ(fs::file_size(service.marker()), 0u);
    EXPECT_EQ(service.output().find("Failed to create frame"), std::string::npos);
}

TEST(ReadyMarker, NoTestFileNoSecondStage)
{
    Service service(false);
    ASSERT_TRUE(service.waitFor("CMiravoHelper/InitFinished stage 1")) << service.output();
    // The replay timer's first tick comes one second after start, with the first stage.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(service.output().find("SetDeviceParamReady ready"), std::string::npos);
    EXPECT_FALSE(fs::exists(service.marker()));
}

TEST(ReadyMarker, ReplayedReportLogsEachChipOnce)
{
    Service service(true);
    ASSERT_TRUE(service.waitFor("CMiravoHelper/InitFinished ready marker")) << service.output();
    // The report is fed again every second; a chip is new only the first time.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The console gets every info line at once (the log file only from
    // error lines on, or at the end).
    const std::string all = service.output();
    auto count = [&all](const std::string& line) {
        size_t n = 0;
        for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("CSubBoardSimulator updateChips slot: 0x01 boardType: 0x11 chipIdx: 0 chips: 1"), 1u);
    EXPECT_EQ(count("CSubBoardSimulator updateChips slot: 0x07 boardType: 0x83 chipIdx: 0 chips: 1"), 1u);
    EXPECT_EQ(count("CSubBoardSimulator updateChips slot: 0x00 boardType: 0xf1 chipIdx: 0"), 1u);
    EXPECT_EQ(count("CSubBoardSimulator updateChips"), 3u);
    EXPECT_EQ(count("does not fit"), 0u);
}

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The run folders below the simulator root.
std::vector<fs::path> runFolders(const fs::path& root)
{
    std::vector<fs::path> folders;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

bool waitForFile(const fs::path& path)
{
    return eventwait::until([&] {
        std::error_code ec;
        return fs::exists(path, ec);
    });
}

}  // namespace

TEST(ReadyMarker, FirstDetectionInstallsTheDefaultsAgainAfterRemoval)
{
    Service service(true, true);
    ASSERT_TRUE(service.waitFor("CMiravoHelper/InitFinished ready marker")) << service.output();
    std::smatch match;
    const std::string out = service.output();
    ASSERT_TRUE(std::regex_search(out, match, std::regex("tcp port = (\\d+)"))) << out;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(match[1].str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    auto detect = [fd](uint16_t serial) {
        const std::vector<uint8_t> frame = requestframes::bytes(requestframes::SPack{1, 1, 0, serial});
        return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
    };

    const std::string project = "Projects/E4F8FE5F-5188-4933-B6450699940B9F58.prjz";
    const std::string pack = "ParamPacks/0447F96E-6278-4F3B-909DDB9F345C0E8D.cbp";
    const std::string sub = "ParamPacks/0447F96E-6278-4F3B-909DDB9F345C0E8D_sub.scbp";
    for (uint16_t round = 1; round <= 2; ++round) {
        ASSERT_TRUE(detect(round));
        std::vector<fs::path> runs;
        eventwait::until([&] {
            runs = runFolders(service.root());
            return !runs.empty();
        });
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_TRUE(waitForFile(runs[0] / sub)) << round;
        // The pack load rebuilds the sub-pack through a scratch folder beside
        // it; the set-up is over once that folder is gone.
        const fs::path scratch = runs[0] / "ParamPacks/0447F96E-6278-4F3B-909DDB9F345C0E8D_sub";
        eventwait::until([&] { return !fs::exists(scratch); });
        ASSERT_FALSE(fs::exists(scratch)) << round;
        EXPECT_EQ(readAll(runs[0] / project), readAll(fs::path(BEXON_SHIPPED_SIMULATOR_DATA) / "123456.dodo"));
        EXPECT_EQ(readAll(runs[0] / pack), readAll(fs::path(BEXON_SHIPPED_SIMULATOR_DATA) / "Miravo_Public.cbp"));
        // The next detection reinstalls what is removed here.
        fs::remove_all(runs[0]);
    }
    ::close(fd);
}
