/*
 * Stands in for the board on a desktop host: commands, interfaces and clock settings are answered
 * from one process-wide SState, while file calls run for real on paths moved below the board root.
 * The controls in the desktop namespace fill that state and read back the record of calls. One
 * non-recursive mutex guards it, so a function that needs MapBoardPath, which locks too, calls it
 * before taking the lock itself. Calls that report through errno set it after recording, because
 * recording may change it.
 */
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "platform/TarGz.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Written without a trailing slash, since MapBoardPath checks the character after the prefix
// itself.
const char* const kBoardPrefixes[] = {"/data/local", "/mnt/sdcard"};
constexpr size_t kMaxCalls = 8192;

// Both ends of one socket pair, owned by the device table: DetachDevice and resetLocked close
// them. openDevice hands out duplicates of platformEnd, never the descriptor itself.
struct SDevice {
    int platformEnd = -1;
    int testEnd = -1;
};

// Everything here is read and written with the mutex held; the constructor is the one exception,
// as no other thread can see the object yet.
struct SState {
    std::mutex mutex;
    std::vector<SPlatformCall> calls;
    // Keyed by the exact command text, so a different blank or argument order misses and falls
    // back to defaultResult.
    std::map<std::string, SCommandResult> commandResults;
    SCommandResult defaultResult;
    std::map<std::string, SInterfaceQuery> interfaces;
    int priorityResult = 0;
    std::map<std::string, SDevice> devices;
    std::string boardRoot;
    // An empty name means no file. The text below is optional instead, so that an empty text still
    // counts as a reading of 0 bytes.
    std::string thermalZoneFile;
    // The simulated SoC's own reading; over the file when set.
    std::optional<std::string> thermalZoneText;

    SState() { resetLocked(); }

    // The caller holds the mutex. Besides clearing, this closes the descriptors of attached
    // devices, so a test end returned by AttachDevice is no longer valid afterwards.
    void resetLocked()
    {
        calls.clear();
        commandResults.clear();
        defaultResult = SCommandResult{};
        interfaces.clear();
        SInterfaceQuery up;
        up.flags = kIfUp | kIfRunning;
        up.ipv4 = {127, 0, 0, 1};
        interfaces["lo"] = up;
        interfaces["eth0"] = up;
        priorityResult = 0;
        for (auto& [path, dev] : devices) {
            ::close(dev.platformEnd);
            ::close(dev.testEnd);
        }
        devices.clear();
        // The environment is read again at each reset, so a root given to SetBoardRoot does not
        // outlast it.
        boardRoot = defaultBoardRoot();
        thermalZoneFile.clear();
        thermalZoneText.reset();
    }

    static std::string defaultBoardRoot()
    {
        // A variable that is set but empty counts as unset; otherwise board paths would map
        // straight onto the host's own root folder.
        if (const char* env = std::getenv("BEXON_BOARD_ROOT"); env && *env)
            return env;
        std::error_code ec;
        fs::path tmp = fs::temp_directory_path(ec);
        if (ec)
            tmp = "/tmp";
        // The user id keeps users of one host from sharing a board root in a common temp folder.
        return (tmp / ("bexon-board-" + std::to_string(::getuid()))).string();
    }

    // Only the newest calls are kept: a service that polls would grow
    // without end otherwise.
    void record(std::string kind, std::vector<std::string> args, int result)
    {
        // Dropping half at once keeps the cost of moving the rest rare: at 8192 entries the oldest
        // 4096 go, and the push below leaves 4097. An index into the record is therefore not
        // stable over time.
        if (calls.size() >= kMaxCalls)
            calls.erase(calls.begin(), calls.begin() + kMaxCalls / 2);
        calls.push_back({std::move(kind), std::move(args), result});
    }
};

SState& state()
{
    // Built on first use, which the language makes thread-safe, so calls from other static
    // initialisers work too.
    static SState s;
    return s;
}

// Folds the three outcomes of a command into the one number kept in the record: -1 when not
// started, 128 when ended by a signal, else the exit status, which is 127 for an untouched
// default.
int statusCode(const SCommandResult& r)
{
    if (!r.started)
        return -1;
    return r.exitedNormally ? r.exitStatus : 128;
}

// Joins without quoting, so {"a b"} and {"a", "b"} both give "a b" and share one entry in
// commandResults.
std::string joined(const std::vector<std::string>& argv)
{
    std::string text;
    for (const auto& a : argv) {
        if (!text.empty())
            text += ' ';
        text += a;
    }
    return text;
}

// Common path of shell and tool commands: text selects the settable result, while args is what the
// record shows. Nothing is run.
SCommandResult runRecorded(const char* kind, const std::string& text,
                           std::vector<std::string> args)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.commandResults.find(text);
    SCommandResult result = it != s.commandResults.end() ? it->second : s.defaultResult;
    s.record(kind, std::move(args), statusCode(result));
    spdlog::debug("platform {} (not executed): {}", kind, text);
    return result;
}

int openDevice(const char* kind, const std::string& path, int absentErrno)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int fd = -1;
    auto it = s.devices.find(path);
    // A duplicate lets the caller close its descriptor without ending the device, so the same path
    // can be opened again. All duplicates share one stream: bytes read through one are gone for
    // the others.
    if (it != s.devices.end())
        fd = ::dup(it->second.platformEnd);
    s.record(kind, {path}, fd);
    // Covers both a path with no device attached and a failed dup; the caller sees the same error
    // number for either.
    if (fd < 0)
        errno = absentErrno;
    return fd;
}

}  // namespace

SCommandResult RunShellCommand(const std::string& command)
{
    return runRecorded("shell", command, {command});
}

SCommandResult RunCommand(const std::vector<std::string>& argv)
{
    // Without argv[0] there is no tool to name, so the settable results are not consulted and the
    // command counts as not started.
    if (argv.empty()) {
        SState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.record("exec", {}, -1);
        SCommandResult r;
        r.started = false;
        return r;
    }
    return runRecorded("exec", joined(argv), argv);
}

SInterfaceQuery QueryInterface(const std::string& name)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    SInterfaceQuery q;
    auto it = s.interfaces.find(name);
    if (it != s.interfaces.end()) {
        q = it->second;
    } else {
        // The query's defaults say that everything succeeded, so an unknown name has to clear both
        // marks. The socket itself still counts as opened.
        q.flagsRead = false;
        q.addressRead = false;
    }
    // Makes a settable entry consistent with the order of the real requests: no socket means no
    // flags, and no flags or an interface that is down means no address. An entry set with an
    // address but without kIfUp thus comes back with addressRead false and 0.0.0.0.
    if (!q.socketOpened) {
        q.flagsRead = false;
        q.addressRead = false;
    } else if (!q.flagsRead || !(q.flags & kIfUp)) {
        q.addressRead = false;
    }
    if (!q.addressRead)
        q.ipv4 = {0, 0, 0, 0};
    // The recorded result follows the flags request alone; a missing address still records 0.
    s.record("ifquery", {name}, q.flagsRead ? 0 : -1);
    return q;
}

int SetCurrentThreadFifoPriority(int priority)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record("priority", {std::to_string(priority)}, s.priorityResult);
    return s.priorityResult;
}

int OpenSerial(const std::string& device) { return openDevice("serial", device, ENOENT); }

int ConfigureSerial(int fd, uint32_t baud)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Simulated lines take any setting; a closed descriptor fails.
    int result = fd >= 0 && ::fcntl(fd, F_GETFD) != -1 ? 0 : -1;
    s.record("serialcfg", {std::to_string(fd), std::to_string(baud)}, result);
    if (result != 0)
        errno = EBADF;
    return result;
}

int OpenSpi(const std::string& device) { return openDevice("spi", device, ENOENT); }

int OpenRawSocket(const std::string& interfaceName)
{
    // The prefix keeps interface names apart from device paths in the one device table; a test
    // attaches "raw:eth0" to make eth0 openable.
    return openDevice("raw", "raw:" + interfaceName, ENODEV);
}

void CloseDevice(int fd)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A negative descriptor is not passed to close and records -1. The close happens under the
    // lock, as part of building the record entry.
    s.record("close", {std::to_string(fd)}, fd >= 0 ? ::close(fd) : -1);
}

std::string MapBoardPath(const std::string& boardPath)
{
    bool below = false;
    for (const std::string prefix : kBoardPrefixes) {
        // The prefix must end at a component boundary: "/data/local" and "/data/local/a" pass,
        // "/data/localx" does not.
        if (boardPath.compare(0, prefix.size(), prefix) == 0 &&
            (boardPath.size() == prefix.size() || boardPath[prefix.size()] == '/'))
            below = true;
    }
    if (!below)
        return {};
    // Compares whole components, so a name such as "a..b" is accepted while "/data/local/../x" is
    // refused.
    for (const auto& part : fs::path(boardPath)) {
        if (part == "..")
            return {};
    }
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Plain text joining is needed here: the board path is absolute, and joining it with the path
    // operator would discard the root. With root "/tmp/r", "/data/local/a" becomes
    // "/tmp/r/data/local/a".
    return s.boardRoot + boardPath;
}

std::error_code CreateBoardFolder(const std::string& boardPath)
{
    std::string host = MapBoardPath(boardPath);
    std::error_code ec;
    if (host.empty())
        ec = std::make_error_code(std::errc::permission_denied);
    else
        fs::create_directories(host, ec);
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The record holds the board path, not the host path, so tests can compare it whatever the
    // root is.
    s.record("mkdir", {boardPath}, ec.value());
    return ec;
}

int OpenBoardFile(const std::string& boardPath, int flags, unsigned mode)
{
    std::string host = MapBoardPath(boardPath);
    int fd = -1;
    // Stays in force when the path is refused and open is never tried.
    int err = EACCES;
    if (!host.empty()) {
        fd = ::open(host.c_str(), flags | O_CLOEXEC, mode);
        // Saved at once, because locking and recording below may overwrite errno.
        err = errno;
    }
    SState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.record("open", {boardPath}, fd);
    }
    if (fd < 0)
        errno = err;
    return fd;
}

int ChangeBoardFileMode(const std::string& boardPath, unsigned mode)
{
    std::string host = MapBoardPath(boardPath);
    int result = -1;
    int err = EACCES;
    if (!host.empty()) {
        result = ::chmod(host.c_str(), static_cast<mode_t>(mode));
        err = errno;
    }
    char octal[16];
    // Recorded as the shell would spell it: mode 0755 gives "755", without a leading zero.
    std::snprintf(octal, sizeof(octal), "%o", mode);
    SState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.record("chmod", {boardPath, octal}, result);
    }
    if (result != 0)
        errno = err;
    return result;
}

std::error_code RemoveBoardPath(const std::string& boardPath)
{
    std::string host = MapBoardPath(boardPath);
    std::error_code ec;
    if (host.empty())
        ec = std::make_error_code(std::errc::permission_denied);
    else
        fs::remove_all(host, ec);
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record("remove", {boardPath}, ec.value());
    return ec;
}

std::error_code RenameBoardPath(const std::string& fromBoardPath, const std::string& toBoardPath)
{
    const std::string from = MapBoardPath(fromBoardPath);
    const std::string to = MapBoardPath(toBoardPath);
    std::error_code ec;
    // Both ends must map; if either is refused nothing is moved. The error is the same whichever
    // one it was.
    if (from.empty() || to.empty())
        ec = std::make_error_code(std::errc::permission_denied);
    else
        fs::rename(from, to, ec);
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record("rename", {fromBoardPath, toBoardPath}, ec.value());
    return ec;
}

int SyncToDisk(int fd, const std::string& hostPath)
{
    const int result = ::fsync(fd);
    const int error = errno;
    SState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.record("fsync", {hostPath}, result);
    }
    // Restored on success as well, so recording leaves no trace in errno.
    errno = error;
    return result;
}

SCommandResult UnpackBoardArchive(const std::string& archiveBoardPath, const std::string& folderBoardPath,
                                  uint64_t maxBytes, uint32_t maxMembers)
{
    const fs::path archive(archiveBoardPath);
    // Text for the record only. For "/data/local/tmp/a.tar.gz" and "/data/local/app" it reads "cd
    // /data/local/tmp/ && tar zxvf a.tar.gz -C /data/local/app".
    const std::string line = "cd " + archive.parent_path().string() + "/ && tar zxvf " +
                             archive.filename().string() + " -C " + folderBoardPath;
    const std::string hostArchive = MapBoardPath(archiveBoardPath);
    const std::string hostFolder = MapBoardPath(folderBoardPath);
    SCommandResult result;
    // Preset to failure, so a refused path, an archive that does not open and an incomplete unpack
    // all end with 2 without further branches.
    result.exitStatus = 2;
    if (!hostArchive.empty() && !hostFolder.empty()) {
        std::ifstream in(hostArchive, std::ios::binary);
        if (in) {
            const STarUnpackResult unpacked = UnpackTarGz(in, hostFolder, maxBytes, maxMembers);
            // One refused member is enough for status 2, even though the accepted members have
            // been written.
            if (unpacked.complete && unpacked.refused == 0)
                result.exitStatus = 0;
        } else {
            spdlog::warn("platform unpack: archive {} cannot be opened", archiveBoardPath);
        }
    }
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record("shell", {line}, statusCode(result));
    spdlog::debug("platform shell (unpacked in-process): {}", line);
    return result;
}

// The buffer gets no terminating NUL; the caller must use the returned count.
int ReadSocThermalZone(char* buffer, size_t max)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int result = -1;
    if (s.thermalZoneText) {
        const size_t n = std::min(max, s.thermalZoneText->size());
        std::memcpy(buffer, s.thermalZoneText->data(), n);
        result = static_cast<int>(n);
    } else if (!s.thermalZoneFile.empty()) {
        int fd = ::open(s.thermalZoneFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ssize_t n = ::read(fd, buffer, max);
            // A file that opens but cannot be read returns 0, not -1, which is kept for a zone
            // that cannot be opened.
            result = n < 0 ? 0 : static_cast<int>(n);
            ::close(fd);
        }
    }
    s.record("thermal", {"/sys/devices/virtual/thermal/thermal_zone0/temp"}, result);
    return result;
}

namespace {
// The record keeps the raw fields while the log line shows calendar values: tm_year 124 and tm_mon
// 0 are recorded as "124" and "0" but logged as 2024-01.
void recordClock(const char* kind, const std::tm& time)
{
    spdlog::debug("platform {} (not set): {:04}-{:02}-{:02} {:02}:{:02}:{:02}", kind, time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record(kind,
             {std::to_string(time.tm_year), std::to_string(time.tm_mon), std::to_string(time.tm_mday),
              std::to_string(time.tm_hour), std::to_string(time.tm_min), std::to_string(time.tm_sec),
              std::to_string(time.tm_isdst)},
             0);
}
} // namespace

void SetRealTimeClock(const std::tm& time) { recordClock("rtc", time); }

void SetSystemTime(const std::tm& time) { recordClock("systime", time); }

namespace desktop {

void SetThermalZoneFile(const std::string& hostPath)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.thermalZoneFile = hostPath;
}

void SetThermalZoneText(const std::string& text)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.thermalZoneText = text;
}

void ClearThermalZoneText()
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.thermalZoneText.reset();
}

std::vector<SPlatformCall> Calls()
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // recording.
    return s.calls;
}

void ClearCalls()
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
}

void SetCommandResult(const std::string& commandText, const SCommandResult& result)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.commandResults[commandText] = result;
}

void SetDefaultCommandResult(const SCommandResult& result)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.defaultResult = result;
}

void SetInterface(const std::string& name, const SInterfaceQuery& q)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Stored as given; QueryInterface settles contradictions between the fields when it answers.
    s.interfaces[name] = q;
}

void RemoveInterface(const std::string& name)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.interfaces.erase(name);
}

void SetPriorityResult(int error)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.priorityResult = error;
}

int AttachDevice(const std::string& path)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.devices.find(path);
    // Attaching a path twice returns the same test end and keeps the existing pair, so bytes in
    // flight are not lost.
    if (it != s.devices.end())
        return it->second.testEnd;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    s.devices[path] = SDevice{fds[0], fds[1]};
    return fds[1];
}

// Closes the table's two ends only. A duplicate handed out earlier stays open and remains its
// holder's to close through CloseDevice.
void DetachDevice(const std::string& path)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.devices.find(path);
    if (it == s.devices.end())
        return;
    ::close(it->second.platformEnd);
    ::close(it->second.testEnd);
    s.devices.erase(it);
}

void SetBoardRoot(const std::string& hostFolder)
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Existing files are not moved; only paths mapped from now on go below the new folder.
    s.boardRoot = hostFolder;
}

std::string BoardRoot()
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.boardRoot;
}

void Reset()
{
    SState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.resetLocked();
}

}  // namespace desktop
}  // namespace platform
