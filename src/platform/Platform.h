#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

// The processor's platform as the service sees it: shell and tool commands,
// network interface queries, real-time priority, serial/SPI/raw-socket
// devices and the board's folders below "/data/local".
//
// This is the desktop implementation. It never changes the host:
// - commands are logged and recorded, never executed; their result is
//   settable (default: started, exited normally with status 127, as when
//   the board's tool is not installed);
// - interface queries answer from a settable table; by default "lo" and
//   "eth0" are up and running with address 127.0.0.1, any other name fails
//   its flags request as an unknown device does;
// - the priority change is recorded; its result is settable (default 0);
// - "/dev/..." devices and the raw socket are absent: opening fails with -1
//   and errno ENOENT (ENODEV for the raw socket), unless a test attached a
//   simulated device to the path;
// - board paths "/data/local/..." and "/mnt/sdcard/..." map below the board
//   root: the value of BEXON_BOARD_ROOT when set, else
//   "<system temp dir>/bexon-board-<uid>"; tests set their own with
//   SetBoardRoot;
// - an archive unpack is recorded as the board's shell command line and
//   done in-process below the board root (platform/TarGz.h), never by tar.
// - a flush to disk (fsync) is made and recorded with the path it makes
//   durable, so tests can tell which writes reach the disk.
// Every call is appended to a record of the newest calls that tests can
// read: past 8192 calls the oldest half is dropped.
namespace platform {

struct SCommandResult {
    bool started = true;          // false: the command could not be started
    bool exitedNormally = true;   // false: ended by a signal
    int exitStatus = 127;
};

// Runs a fixed command line through the system shell.
SCommandResult RunShellCommand(const std::string& command);
// Runs a tool directly, one argument per element (argv[0] is the tool).
SCommandResult RunCommand(const std::vector<std::string>& argv);

constexpr uint32_t kIfUp = 0x1;       // IFF_UP
constexpr uint32_t kIfRunning = 0x40; // IFF_RUNNING

// Result of querying one interface on an IPv4 datagram socket.
struct SInterfaceQuery {
    bool socketOpened = true;   // the datagram socket could be opened
    bool flagsRead = true;      // SIOCGIFFLAGS succeeded
    uint32_t flags = 0;         // kIfUp, kIfRunning
    bool addressRead = true;    // SIOCGIFADDR succeeded (asked only when up)
    std::array<uint8_t, 4> ipv4{0, 0, 0, 0};  // first octet first
};

SInterfaceQuery QueryInterface(const std::string& name);

// Gives the calling thread the FIFO real-time policy at the priority.
// Returns 0 or the error number of the failure.
int SetCurrentThreadFifoPriority(int priority);

// Opens a serial line read/write, not as controlling terminal; -1 on failure
// (errno set).
int OpenSerial(const std::string& device);
// Raw mode, 8N1, receiver on, modem lines ignored, VMIN/VTIME 0, the speed;
// flushes both directions. Returns 0 or -1.
int ConfigureSerial(int fd, uint32_t baud);
// Opens the SPI device; -1 on failure (errno set).
int OpenSpi(const std::string& device);
// Opens a raw Ethernet socket bound to the interface; -1 on failure.
int OpenRawSocket(const std::string& interfaceName);
// Closes a descriptor returned above.
void CloseDevice(int fd);

// Board folders. Accepts absolute paths below "/data/local" or "/mnt/sdcard"
// without ".." components; returns the host path, or an empty text for any
// other path.
std::string MapBoardPath(const std::string& boardPath);
// Creates the folder and its missing parents below the board root.
std::error_code CreateBoardFolder(const std::string& boardPath);
// open(2) on the mapped path; -1 (errno EACCES) for a refused path.
int OpenBoardFile(const std::string& boardPath, int flags, unsigned mode = 0600);
// chmod(2) on the mapped path (recorded as "chmod": path, mode in octal);
// 0, or -1 with errno (EACCES for a refused path).
int ChangeBoardFileMode(const std::string& boardPath, unsigned mode);
// Removes a board file or folder with all it holds ("remove"); a path that
// is not there is no error.
std::error_code RemoveBoardPath(const std::string& boardPath);
// rename(2) of one board path onto another ("rename": from, to).
std::error_code RenameBoardPath(const std::string& fromBoardPath, const std::string& toBoardPath);
// Unpacks the gzip-compressed tar archive into the folder, which must
// exist. The board runs "cd <archive's folder>/ && tar zxvf <archive's
// name> -C <folder>" through the shell; the desktop records that line as a
// "shell" call and unpacks in-process (regular files and folders only, at
// most maxBytes of tar stream and maxMembers members). Started, exit status
// 0 when the archive was read whole with nothing refused, else 2 (as tar).
SCommandResult UnpackBoardArchive(const std::string& archiveBoardPath, const std::string& folderBoardPath,
                                  uint64_t maxBytes, uint32_t maxMembers);

// fsync(2) of a descriptor open on the file or folder at the host path
// (recorded as "fsync": the path). 0, or -1 with errno.
int SyncToDisk(int fd, const std::string& hostPath);

// The SoC thermal zone, "/sys/devices/virtual/thermal/thermal_zone0/temp"
// (millidegrees Celsius as text). Reads at most `max` bytes into `buffer`;
// -1 when it cannot be opened (absent on the desktop unless a test set a
// file), else the number of bytes read.
int ReadSocThermalZone(char* buffer, size_t max);

// The processor's real-time clock and system time, set from a calendar
// time (year from 1900, month from 0). The desktop records the time it is
// given (kinds "rtc" and "systime": year, month, day, hour, minute, second,
// daylight-saving flag) and never sets the host clock.
void SetRealTimeClock(const std::tm& time);
void SetSystemTime(const std::tm& time);

// One recorded call: its kind ("shell", "exec", "ifquery", "priority",
// "serial", "serialcfg", "spi", "raw", "close", "mkdir", "open", "chmod",
// "remove", "rename", "fsync", "thermal", "rtc", "systime") and its arguments, with the result
// it returned.
struct SPlatformCall {
    std::string kind;
    std::vector<std::string> args;
    int result = 0;
};

// Controls of the desktop implementation, for tests.
namespace desktop {

std::vector<SPlatformCall> Calls();
void ClearCalls();

// Result of a command, keyed by its text (argument vectors joined by blanks).
void SetCommandResult(const std::string& commandText, const SCommandResult& result);
void SetDefaultCommandResult(const SCommandResult& result);

void SetInterface(const std::string& name, const SInterfaceQuery& state);
void RemoveInterface(const std::string& name);

void SetPriorityResult(int error);

// Makes the device path present: opening it returns one end of a socket
// pair; the other end is returned here for the test to talk through.
// The raw socket of an interface is the path "raw:<interface>".
// Returns -1 when the pair could not be made.
int AttachDevice(const std::string& path);
void DetachDevice(const std::string& path);

// Host file read as the SoC thermal zone; empty: absent.
void SetThermalZoneFile(const std::string& hostPath);
// Text the SoC thermal zone holds from now on (the simulated SoC's reading,
// millidegrees Celsius), read in place of any file.
void SetThermalZoneText(const std::string& text);
// No text: the file, if any, is read again.
void ClearThermalZoneText();

void SetBoardRoot(const std::string& hostFolder);
std::string BoardRoot();

// Back to the defaults described above (the record is cleared too).
void Reset();

}  // namespace desktop
}  // namespace platform
