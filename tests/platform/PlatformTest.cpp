/*
 * Drives the desktop form of the platform layer, where shell commands are recorded instead of run
 * and board paths are mapped below a temporary root. A test prepares an answer through the desktop
 * functions, makes the platform call, then checks its result and the list from desktop::Calls.
 * That state is shared by the whole process, so the fixture calls Reset on both sides of each
 * case. The board root is set after the reset, because Reset chooses the root anew.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "core/LogCapture.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class PlatformDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop::Reset();
        // The process id and the test name keep the roots of parallel runs apart. The folder is
        // only named here; a test that writes to it creates it first.
        root = fs::temp_directory_path() /
               ("bexon-platform-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        desktop::SetBoardRoot(root.string());
    }
    void TearDown() override
    {
        desktop::Reset();
        fs::remove_all(root);
    }
    fs::path root;
};

}  // namespace

TEST_F(PlatformDesktop, CommandsAreRecordedNotRun)
{
    const fs::path marker = root / "ran";
    // If this command were run it would create marker, so a missing marker shows that nothing was
    // executed.
    const std::string command = "mkdir -p '" + marker.string() + "'";
    SCommandResult r = RunShellCommand(command);
    EXPECT_TRUE(r.started);
    // A command without a prepared result counts as started and ends with 127, the status a shell
    // gives for a command it cannot find.
    EXPECT_EQ(r.exitStatus, 127);
    EXPECT_FALSE(fs::exists(marker));

    // Prepared results are found by the text of the command.
    desktop::SetCommandResult("ps -e |grep com.vantrel.quillet", {true, true, 0});
    EXPECT_EQ(RunShellCommand("ps -e |grep com.vantrel.quillet").exitStatus, 0);

    // For RunCommand the arguments joined with single spaces form that text, so this entry answers
    // {"ifconfig", "eth0", "down"}.
    desktop::SetCommandResult("ifconfig eth0 down", {false, false, -1});
    EXPECT_FALSE(RunCommand({"ifconfig", "eth0", "down"}).started);
    // An empty argument list cannot start, but it is still recorded: it is the fourth call counted
    // below.
    EXPECT_FALSE(RunCommand({}).started);

    auto calls = desktop::Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, "shell");
    EXPECT_EQ(calls[0].args, std::vector<std::string>{command});
    EXPECT_EQ(calls[1].result, 0);
    EXPECT_EQ(calls[2].kind, "exec");
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"ifconfig", "eth0", "down"}));
    EXPECT_EQ(calls[2].result, -1);
    desktop::ClearCalls();
    EXPECT_TRUE(desktop::Calls().empty());
}

// A flush to disk is made and recorded with the path it names; a failed one
// keeps its errno.
TEST_F(PlatformDesktop, FlushesToDiskAreRecordedWithTheirPath)
{
    // The fixture only names the root, so it has to be made before the file can be opened in it.
    fs::create_directories(root);
    const fs::path file = root / "kept";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    // The descriptor decides what is flushed; the path is there for the record.
    EXPECT_EQ(SyncToDisk(fd, file.string()), 0);
    ::close(fd);
    // Cleared first, so that the EBADF below can only come from this call on descriptor -1.
    errno = 0;
    EXPECT_EQ(SyncToDisk(-1, "nowhere"), -1);
    EXPECT_EQ(errno, EBADF);
    const auto calls = desktop::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "fsync");
    EXPECT_EQ(calls[0].args, std::vector<std::string>{file.string()});
    EXPECT_EQ(calls[0].result, 0);
    EXPECT_EQ(calls[1].args, std::vector<std::string>{"nowhere"});
    EXPECT_EQ(calls[1].result, -1);
}

// A recorded command is a debug line: at the service's info level the
// console stays quiet, while the record keeps every call.
TEST_F(PlatformDesktop, RecordedCommandsLogAtDebugLevel)
{
    LogCapture capture;
    // The default logger is shared by the process, so its level is kept here and put back before
    // the checks at the end.
    const auto level = spdlog::default_logger()->level();
    spdlog::default_logger()->set_level(spdlog::level::info);
    for (int i = 0; i < 3; ++i)
        RunShellCommand("ps -e |grep com.vantrel.quillet");
    RunCommand({"ifconfig", "eth0", "up"});
    EXPECT_EQ(capture.count("(not executed)"), 0u);

    spdlog::default_logger()->set_level(spdlog::level::debug);
    RunShellCommand("sync");
    spdlog::default_logger()->set_level(level);
    EXPECT_EQ(capture.count("platform shell (not executed): sync"), 1u);
    // Three ps calls, one ifconfig and one sync: the four made at info level are in the record
    // although they logged nothing.
    EXPECT_EQ(desktop::Calls().size(), 5u);
}

TEST_F(PlatformDesktop, InterfaceQueries)
{
    // After a reset eth0 is present without any setup: it is up and has the loopback address.
    SInterfaceQuery eth0 = QueryInterface("eth0");
    EXPECT_TRUE(eth0.flagsRead);
    EXPECT_TRUE(eth0.flags & kIfUp);
    EXPECT_TRUE(eth0.addressRead);
    EXPECT_EQ(eth0.ipv4, (std::array<uint8_t, 4>{127, 0, 0, 1}));

    // For an unknown name the socket still opens, and it is the two reads on it that fail.
    SInterfaceQuery unknown = QueryInterface("wlan7");
    EXPECT_TRUE(unknown.socketOpened);
    EXPECT_FALSE(unknown.flagsRead);
    EXPECT_FALSE(unknown.addressRead);

    SInterfaceQuery down;
    down.flags = 0;
    down.ipv4 = {10, 0, 0, 1};
    desktop::SetInterface("eth0", down);
    SInterfaceQuery q = QueryInterface("eth0");
    EXPECT_TRUE(q.flagsRead);
    EXPECT_FALSE(q.addressRead);  // the address is asked only of an up interface
    EXPECT_EQ(q.ipv4, (std::array<uint8_t, 4>{0, 0, 0, 0}));

    // Without a socket nothing can be asked, so the flags stay unread too.
    SInterfaceQuery noSocket;
    noSocket.socketOpened = false;
    desktop::SetInterface("eth0", noSocket);
    EXPECT_FALSE(QueryInterface("eth0").flagsRead);

    // An interface can be up and still fail the address read; its flags remain usable. Setting
    // eth1 also shows that a new name can be added.
    SInterfaceQuery lostAddress;
    lostAddress.flags = kIfUp | kIfRunning;
    lostAddress.addressRead = false;
    desktop::SetInterface("eth1", lostAddress);
    q = QueryInterface("eth1");
    EXPECT_TRUE(q.flags & kIfRunning);
    EXPECT_FALSE(q.addressRead);
}

TEST_F(PlatformDesktop, PriorityIsRecorded)
{
    EXPECT_EQ(SetCurrentThreadFifoPriority(99), 0);
    // The call returns the error number itself, not -1 with errno set. The failed attempt is
    // recorded like the one that worked.
    desktop::SetPriorityResult(EPERM);
    EXPECT_EQ(SetCurrentThreadFifoPriority(99), EPERM);
    auto calls = desktop::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, "priority");
    EXPECT_EQ(calls[1].args, std::vector<std::string>{"99"});
}

// A service that polls makes calls without end: the record keeps only the
// newest of them, in the order they were made.
TEST_F(PlatformDesktop, RecordKeepsTheNewestCalls)
{
    // Far more calls than the 8192 the record may hold, so old ones must have been dropped on the
    // way. The two asserts accept any size from 4096 to 8192.
    constexpr int kMade = 20000;
    for (int i = 0; i < kMade; ++i)
        SetCurrentThreadFifoPriority(i);
    const auto calls = desktop::Calls();
    ASSERT_LE(calls.size(), 8192u);
    ASSERT_GE(calls.size(), 4096u);
    // Number of the oldest call still held. If 5000 were kept, first would be 15000 and entry k
    // would have to read 15000 + k, so a gap or a swap fails at once.
    const int first = kMade - static_cast<int>(calls.size());
    for (size_t k = 0; k < calls.size(); ++k) {
        ASSERT_EQ(calls[k].kind, "priority");
        ASSERT_EQ(calls[k].args, std::vector<std::string>{std::to_string(first + static_cast<int>(k))}) << k;
    }
    RunShellCommand("sync");
    EXPECT_EQ(desktop::Calls().back().args, std::vector<std::string>{"sync"});
}

TEST_F(PlatformDesktop, AbsentDevicesFailToOpen)
{
    // Nothing is attached after a reset, so the path fails like a missing file. The errno is
    // cleared first to show that it comes from this open.
    errno = 0;
    EXPECT_EQ(OpenSerial("/dev/ttyS4"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(OpenSpi("/dev/spidev0.0"), -1);
    errno = 0;
    // A missing network interface is reported as ENODEV, unlike the ENOENT of a missing device
    // path.
    EXPECT_EQ(OpenRawSocket("eth0"), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(ConfigureSerial(-1, 115200), -1);
}

TEST_F(PlatformDesktop, AttachedDeviceCarriesBytes)
{
    // Returns the test's end of the connection; OpenSerial on the same path then gives the
    // device's end, and bytes written to one are read from the other.
    int peer = desktop::AttachDevice("/dev/ttyS4");
    ASSERT_GE(peer, 0);
    int fd = OpenSerial("/dev/ttyS4");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ConfigureSerial(fd, 115200), 0);
    ASSERT_EQ(::write(peer, "ab", 2), 2);
    // Zeroed and larger than the two bytes expected, so the text is terminated for the string
    // comparison.
    char buf[4] = {0};
    ASSERT_EQ(::read(fd, buf, sizeof(buf)), 2);
    EXPECT_STREQ(buf, "ab");
    CloseDevice(fd);
    desktop::DetachDevice("/dev/ttyS4");
    EXPECT_EQ(OpenSerial("/dev/ttyS4"), -1);
}

TEST_F(PlatformDesktop, BoardPathsMapBelowRoot)
{
    struct Case {
        const char* path;
        bool accepted;
    };
    // A prefix counts only as a whole path component: /data/local and /data/local/... are
    // accepted, /data/localx is not. Paths with .. are refused, as are relative and empty ones.
    const Case cases[] = {
        {"/data/local/videoProcessor/update", true},
        {"/data/local", true},
        {"/data/localx/a", false},
        {"/mnt/sdcard/update.zip", true},
        {"/mnt/sdcard", true},
        {"/mnt/sdcardx", false},
        {"/mnt/sdcard/../../etc/passwd", false},
        {"/mnt/usb/a", false},
        {"/data/local/../../etc/passwd", false},
        {"/etc/passwd", false},
        {"data/local/a", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string mapped = MapBoardPath(c.path);
        // An accepted path is appended unchanged: with root /r, /mnt/sdcard becomes /r/mnt/sdcard.
        // A refused one gives an empty string.
        if (c.accepted)
            EXPECT_EQ(mapped, root.string() + c.path) << c.path;
        else
            EXPECT_TRUE(mapped.empty()) << c.path;
    }

    // The result is false on success and true on an error, so EXPECT_FALSE means that the folder
    // was made, here with all its parents.
    EXPECT_FALSE(CreateBoardFolder("/data/local/videoProcess/logo/testMode/"));
    EXPECT_TRUE(fs::is_directory(root / "data/local/videoProcess/logo/testMode"));
    EXPECT_TRUE(CreateBoardFolder("/tmp/elsewhere"));

    int fd = OpenBoardFile("/data/local/videoProcess/logo/testMode/a.bmp", O_CREAT | O_WRONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(fs::exists(root / "data/local/videoProcess/logo/testMode/a.bmp"));
    // The refusal comes from the path mapping and is reported as EACCES, whether or not the host
    // has such a file.
    errno = 0;
    EXPECT_EQ(OpenBoardFile("/etc/hostname", O_RDONLY), -1);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(PlatformDesktop, ModeChangeAndRemovalStayBelowRoot)
{
    const fs::path file = root / "mnt/sdcard/update.zip";
    // The folder has to exist before the stream opens the file. The braces around the stream close
    // it, so the content is written before the mode is changed.
    ASSERT_FALSE(CreateBoardFolder("/mnt/sdcard"));
    { std::ofstream(file) << "image"; }
    // Starts from 0600, so that the read bits for group and others can only come from the change
    // to 0644.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ChangeBoardFileMode("/mnt/sdcard/update.zip", 0644), 0);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    errno = 0;
    EXPECT_EQ(ChangeBoardFileMode("/etc/hostname", 0777), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ChangeBoardFileMode("/mnt/sdcard/absent", 0644), -1);

    ASSERT_FALSE(CreateBoardFolder("/data/local/videoProcessor/update/program"));
    { std::ofstream(root / "data/local/videoProcessor/update/program/main") << "x"; }
    // Removes the folder with everything in it but leaves its parent. Removing it again is no
    // error, since the path is already absent.
    EXPECT_FALSE(RemoveBoardPath("/data/local/videoProcessor/update"));
    EXPECT_FALSE(fs::exists(root / "data/local/videoProcessor/update"));
    EXPECT_TRUE(fs::is_directory(root / "data/local/videoProcessor"));
    EXPECT_FALSE(RemoveBoardPath("/data/local/videoProcessor/update")) << "already gone";
    EXPECT_TRUE(RemoveBoardPath("/tmp"));
    EXPECT_TRUE(fs::is_directory("/tmp"));

    // Keeps only the kinds under test, so that other recorded calls do not disturb the comparison.
    std::vector<std::pair<std::string, std::vector<std::string>>> kinds;
    for (const auto& call : desktop::Calls()) {
        if (call.kind == "chmod" || call.kind == "remove")
            kinds.emplace_back(call.kind, call.args);
    }
    // The record holds the board path as the caller gave it, not the mapped one, and the mode as
    // octal digits: 0644 is "644". Refused and failed calls are listed too.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"chmod", {"/mnt/sdcard/update.zip", "644"}},
        {"chmod", {"/etc/hostname", "777"}},
        {"chmod", {"/mnt/sdcard/absent", "644"}},
        {"remove", {"/data/local/videoProcessor/update"}},
        {"remove", {"/data/local/videoProcessor/update"}},
        {"remove", {"/tmp"}},
    };
    EXPECT_EQ(kinds, expected);
}

TEST_F(PlatformDesktop, RenameStaysBelowRoot)
{
    // The target a already exists with other content, so the first rename also shows that it is
    // replaced: a must then read "new".
    ASSERT_FALSE(CreateBoardFolder("/data/local/pics"));
    { std::ofstream(root / "data/local/pics/a.part") << "new"; }
    { std::ofstream(root / "data/local/pics/a") << "old"; }
    EXPECT_FALSE(RenameBoardPath("/data/local/pics/a.part", "/data/local/pics/a"));
    EXPECT_FALSE(fs::exists(root / "data/local/pics/a.part"));
    std::ifstream in(root / "data/local/pics/a");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // Three failures: a source that is absent, a target outside the board paths, and a source with
    // .. in it.
    EXPECT_TRUE(RenameBoardPath("/data/local/pics/absent", "/data/local/pics/b"));
    EXPECT_TRUE(RenameBoardPath("/data/local/pics/a", "/tmp/a"));
    EXPECT_TRUE(RenameBoardPath("/data/local/../pics/a", "/data/local/pics/c"));
    EXPECT_TRUE(fs::exists(root / "data/local/pics/a"));
    size_t renames = 0;
    for (const auto& call : desktop::Calls()) {
        renames += call.kind == "rename" ? 1 : 0;
    }
    // One rename worked and three failed, and all four are recorded.
    EXPECT_EQ(renames, 4u);
}

// Does without the fixture, whose SetBoardRoot would hide the root that Reset picks: the
// variable's value when it is set, otherwise a name containing bexon-board-. The second reset also
// removes the test's root from the shared state.
TEST(PlatformDefaults, BoardRootFromEnvironment)
{
    ::setenv("BEXON_BOARD_ROOT", "/tmp/bexon-root-test", 1);
    desktop::Reset();
    EXPECT_EQ(desktop::BoardRoot(), "/tmp/bexon-root-test");
    ::unsetenv("BEXON_BOARD_ROOT");
    desktop::Reset();
    EXPECT_NE(desktop::BoardRoot().find("bexon-board-"), std::string::npos);
}
