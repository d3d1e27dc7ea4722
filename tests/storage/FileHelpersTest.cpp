// The file and folder helpers of the archive wrapper.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <random>

#include "platform/DiskFlushes.h"
#include "storage/CZipImplement.h"
#include "storage/FileReplace.h"
#include "storage/StorageTestSupport.h"

namespace file_helpers_test {

using namespace storage_test;

TEST(FileHelpers, ExistenceOfFilesAndFolders)
{
    CScratch scratch;
    writeFile(scratch.path() / "f.txt", "x");
    // The link itself exists but its target does not. Both checks follow links, so they report
    // false for it.
    fs::create_directory_symlink(scratch.path() / "nowhere", scratch.path() / "dangling");
    // A folder also counts as existing for FileExist, so true from that call does not mean a
    // regular file. Callers that need to tell the two apart must ask FolderExist as well.
    const std::vector<std::tuple<std::string, bool, bool>> cases = {
        // path, FileExist, FolderExist
        {scratch.str("f.txt"), true, false},
        {scratch.str(), true, true},
        {scratch.str() + "/", true, true},
        {scratch.str("missing"), false, false},
        {scratch.str("dangling"), false, false},
        {"", false, false},
    };
    for (const auto& [path, file, folder] : cases) {
        EXPECT_EQ(CZipImplement::FileExist(path), file) << path;
        EXPECT_EQ(CZipImplement::FolderExist(path), folder) << path;
    }
}

TEST(FileHelpers, CopyReplacesOnlyWhenItSucceeds)
{
    CScratch scratch;
    writeFile(scratch.path() / "a", "first");
    writeFile(scratch.path() / "dest", "kept bytes");
    ::chmod(scratch.str("a").c_str(), 0640);
    // A missing source leaves the destination's bytes.
    EXPECT_FALSE(CZipImplement::DCopyFile(scratch.str("missing"), scratch.str("dest")));
    EXPECT_EQ(readAll(scratch.path() / "dest"), "kept bytes");
    // A folder as source, or a destination in a missing folder, fail too.
    EXPECT_FALSE(CZipImplement::DCopyFile(scratch.str(), scratch.str("dest")));
    EXPECT_EQ(readAll(scratch.path() / "dest"), "kept bytes");
    // The copy does not create missing parent folders of the destination; a caller has to make
    // them first.
    EXPECT_FALSE(CZipImplement::DCopyFile(scratch.str("a"), scratch.str("no/such/dest")));

    ASSERT_TRUE(CZipImplement::DCopyFile(scratch.str("a"), scratch.str("dest")));
    EXPECT_EQ(readAll(scratch.path() / "dest"), "first");
    // The mode comes from the source, which was set to 0640 above, and not from the file that was
    // replaced.
    EXPECT_EQ(fs::status(scratch.path() / "dest").permissions(), fs::perms(0640));
    // Copying a file onto itself leaves it.
    EXPECT_TRUE(CZipImplement::DCopyFile(scratch.str("a"), scratch.str("a")));
    // Opening the destination for writing would empty the source if both are one file, so the
    // bytes are checked and not just the result.
    EXPECT_EQ(readAll(scratch.path() / "a"), "first");
    // Nothing but the files themselves is left in the folder.
    std::set<std::string> names;
    // Directory order is unspecified, hence the set. Any temporary file left by the failed or
    // successful copies would show up here as an extra name.
    for (const auto& item : fs::directory_iterator(scratch.path()))
        names.insert(item.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"a", "dest"}));

    // A writer that fails leaves the target as it was.
    EXPECT_FALSE(CFileReplace::Write(scratch.str("dest"), [](std::FILE* out) {
        // Some bytes are written before the failure is reported, so the check below shows that a
        // writer's output does not reach the target until the writer has returned true.
        std::fputs("partial", out);
        return false;
    }));
    EXPECT_EQ(readAll(scratch.path() / "dest"), "first");
}

// A move is written to disk: the file flushed while it is still at its
// old name and the folder only after the rename took place.
TEST(FileHelpers, MoveFlushesTheFileBeforeTheRenameAndTheFolderAfter)
{
    CScratch scratch;
    writeFile(scratch.path() / "upload", "new bytes");
    writeFile(scratch.path() / "kept", "old bytes");
    // Clearing the record here means that the paths compared below come from the move alone.
    platform::desktop::ClearCalls();
    ASSERT_TRUE(CFileReplace::Move(scratch.str("upload"), scratch.str("kept")));
    // The list is ordered. If the rename reached the disk before the file's data, a power loss
    // could leave the new name on incomplete content; without the folder flush the rename itself
    // could be lost.
    EXPECT_EQ(diskflushes::paths(), (std::vector<std::string>{scratch.str("upload"), scratch.str()}));
    EXPECT_EQ(readAll(scratch.path() / "kept"), "new bytes");
    EXPECT_FALSE(fs::exists(scratch.path() / "upload"));

    // A rename that fails (onto a folder that holds a file) leaves both, with
    // the file flushed and no flush of the folder.
    writeFile(scratch.path() / "upload", "more bytes");
    // A file cannot be renamed over a folder, so the failure comes at the rename, after the source
    // has already been flushed.
    writeFile(scratch.path() / "folder" / "inside", "inside");
    platform::desktop::ClearCalls();
    EXPECT_FALSE(CFileReplace::Move(scratch.str("upload"), scratch.str("folder")));
    EXPECT_EQ(diskflushes::paths(), (std::vector<std::string>{scratch.str("upload")}));
    EXPECT_EQ(readAll(scratch.path() / "upload"), "more bytes");
    EXPECT_EQ(readAll(scratch.path() / "folder" / "inside"), "inside");

    // A missing file flushes and moves nothing.
    platform::desktop::ClearCalls();
    EXPECT_FALSE(CFileReplace::Move(scratch.str("missing"), scratch.str("kept")));
    EXPECT_TRUE(diskflushes::paths().empty());
    EXPECT_EQ(readAll(scratch.path() / "kept"), "new bytes");
}

// A child copies A and B in turn over one file and is killed at random
// moments; the file is always one of the two whole.
TEST(FileHelpers, CopySurvivesKills)
{
    CScratch scratch;
    // The two contents differ in length, 262144 against 196608 bytes, as well as in their letters,
    // so a cut or mixed file equals neither.
    std::string a(256 * 1024, 'A');
    std::string b(192 * 1024, 'B');
    // Every 97th byte takes the low byte of its index. That breaks up the run of equal letters, so
    // a block of A that lands at the wrong offset is noticed too.
    for (size_t i = 0; i < a.size(); i += 97)
        a[i] = static_cast<char>(i);
    writeFile(scratch.path() / "A", a);
    writeFile(scratch.path() / "B", b);
    writeFile(scratch.path() / "T", a);
    const std::string A = scratch.str("A");
    const std::string B = scratch.str("B");
    const std::string T = scratch.str("T");
    const bool haveCmp = haveTool("cmp");
    // The fixed seed repeats the same delays, each from 0 to 19999 microseconds, though where a
    // kill lands in the copy still depends on scheduling.
    std::mt19937 random(12345);
    // On a slow machine the loop stops at this limit, and the final count of 200 then fails
    // instead of the test running on without end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int kills = 0;
    for (; kills < 200 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child has no way out of this loop but the kill, so it never returns into the
            // test framework it was forked with.
            for (;;) {
                CZipImplement::DCopyFile(A, T);
                CZipImplement::DCopyFile(B, T);
            }
        }
        ::usleep(static_cast<useconds_t>(random() % 20000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the file is read; otherwise a later
        // copy could replace the file between the checks.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = readAll(T);
        ASSERT_TRUE(now == a || now == b) << "after kill " << kills << ": " << now.size() << " bytes";
        // At every twentieth kill, ten times in a full run, a separate tool compares the files as
        // well. The command succeeds when either of the two matches.
        if (haveCmp && kills % 20 == 0) {
            EXPECT_EQ(runCommand("cmp -s " + quoted(T) + " " + quoted(A) + " || cmp -s " + quoted(T) + " " + quoted(B)),
                      0);
        }
    }
    EXPECT_EQ(kills, 200);
}

TEST(FileHelpers, CreatedFolderMakesEveryLevel)
{
    CScratch scratch;
    std::string file = scratch.str("x/y/z.txt");
    // With true the last part of the path is taken as a file name, so only x and x/y are made.
    // With false the whole path is a folder.
    EXPECT_TRUE(CZipImplement::CreatedFolder(file, true));
    EXPECT_EQ(file, scratch.str("x/y/z.txt"));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "x/y"));
    EXPECT_FALSE(fs::exists(scratch.path() / "x/y/z.txt"));
    std::string folder = scratch.str("p/q/");
    EXPECT_TRUE(CZipImplement::CreatedFolder(folder, false));
    // The new folder is open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(scratch.path() / "p/q").permissions(), fs::perms::owner_all);
}

TEST(FileHelpers, RemoveFolderTakesTheTreeOnly)
{
    CScratch scratch;
    fs::create_directories(scratch.path() / "gone/e1/e2");
    fs::create_directories(scratch.path() / "gone/e3");
    writeFile(scratch.path() / "gone/f", "f");
    writeFile(scratch.path() / "keep/inside", "kept");
    // The link sits inside the tree to be removed. It has to be deleted as a link; following it
    // would empty the keep folder.
    fs::create_directory_symlink(scratch.path() / "keep", scratch.path() / "gone/linked");
    EXPECT_TRUE(CZipImplement::RemoveFolder(scratch.str("gone")));
    EXPECT_FALSE(fs::exists(scratch.path() / "gone"));
    EXPECT_EQ(readAll(scratch.path() / "keep/inside"), "kept");
    // A folder that is already missing counts as removed, so callers need no check beforehand.
    EXPECT_TRUE(CZipImplement::RemoveFolder(scratch.str("missing")));
    // A link named as the folder goes; what it leads to stays.
    fs::create_directory_symlink(scratch.path() / "keep", scratch.path() / "alias");
    EXPECT_TRUE(CZipImplement::RemoveFolder(scratch.str("alias")));
    EXPECT_FALSE(fs::is_symlink(scratch.path() / "alias"));
    EXPECT_EQ(readAll(scratch.path() / "keep/inside"), "kept");
}

// RemoveFolder("") and RemoveFolder("/") run in a child shut in a scratch
// root, so a fault could only empty that folder.
TEST(FileHelpers, RemoveFolderRefusesTheRoot)
{
    CScratch scratch;
    writeFile(scratch.path() / "jail/canary", "alive");
    fs::create_directories(scratch.path() / "jail/sub");
    // A process cannot simply undo a chroot, so only a child enters it and the test itself keeps
    // its normal root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // chroot leaves the working directory where it was, so chdir must follow for the child to
        // be truly inside. Changing the root needs privileges; exit code 77, distinct from 0 and 1
        // below, tells the parent to skip.
        if (::chroot(scratch.str("jail").c_str()) != 0 || ::chdir("/") != 0)
            ::_exit(77);
        // RemoveFolder returns true for these paths even though it removes nothing, so the result
        // alone proves little; the canary and sub folder checked by the parent show the refusal.
        // The last path names the root only after its dots are resolved. The child leaves with
        // _exit, which runs no destructors or exit handlers copied from the parent.
        const bool refused = CZipImplement::RemoveFolder("") && CZipImplement::RemoveFolder("/") &&
                             CZipImplement::RemoveFolder(std::string("//")) &&
                             CZipImplement::RemoveFolder(std::filesystem::path("/sub/.."));
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no chroot here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(scratch.path() / "jail/canary"), "alive");
    EXPECT_TRUE(fs::is_directory(scratch.path() / "jail/sub"));
}

TEST(FileHelpers, AccessTime)
{
    CScratch scratch;
    writeFile(scratch.path() / "t", "t");
    const time_t atime = 1700000000;
    // The modification time is set five seconds later than the access time, so returning the wrong
    // one of the two would give different seconds.
    const struct timespec times[2] = {{atime, 0}, {atime + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, scratch.str("t").c_str(), times, 0), 0);
    // The expected value is in local time. tm_year counts from 1900 and tm_mon from 0, hence the
    // additions.
    std::tm local{};
    localtime_r(&atime, &local);
    EXPECT_EQ(CZipImplement::GetOpenFileLasttime(scratch.str("t")),
              (SDDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec}));
    // For a missing file the current time is returned. Only year and day are compared, because the
    // clock moves on between the two calls.
    const SDDateTime before = SDDateTime::Now();
    const SDDateTime missing = CZipImplement::GetOpenFileLasttime(scratch.str("missing"));
    EXPECT_EQ(missing.year, before.year);
    EXPECT_EQ(missing.day, before.day);
}

TEST(FileHelpers, TextInTheEnvironmentsLocale)
{
    CScratch scratch;
    // A null locale only queries. The answer is copied into a string because later setlocale calls
    // may overwrite the returned buffer.
    const std::string processLocale = ::setlocale(LC_ALL, nullptr);
    {
        CScopedEnv all("LC_ALL", "C.UTF-8");
        EXPECT_EQ(CZipImplement::WString2String(L"caf\u00e9 \u4e2d"), "caf\xc3\xa9 \xe4\xb8\xad");
        EXPECT_EQ(CZipImplement::String2WString("caf\xc3\xa9"), L"caf\u00e9");
        // One invalid byte makes the whole result empty; the readable part before it is not
        // returned.
        EXPECT_EQ(CZipImplement::String2WString("bad \xff byte"), L"");
    }
    {
        CScopedEnv all("LC_ALL", "C");
        EXPECT_EQ(CZipImplement::WString2String(L"plain"), "plain");
        EXPECT_EQ(CZipImplement::WString2String(L"caf\u00e9"), "");
    }
    const std::string latin = buildLocale(scratch.path() / "locales", "de_DE", "ISO-8859-1");
    // An empty name means there is no such locale to test with, and this part is passed over
    // without failing.
    if (!latin.empty()) {
        CScopedEnv path("LOCPATH", scratch.str("locales"));
        CScopedEnv all("LC_ALL", latin);
        // The same letter is one byte in this locale but two in UTF-8, which shows that the
        // conversion follows the environment and is not fixed to UTF-8.
        EXPECT_EQ(CZipImplement::WString2String(L"caf\u00e9"), "caf\xe9");
        EXPECT_EQ(CZipImplement::String2WString("caf\xe9"), L"caf\u00e9");
        EXPECT_EQ(CZipImplement::WString2String(L"\u4e2d"), "");
    }
    // The process locale is never touched.
    EXPECT_EQ(std::string(::setlocale(LC_ALL, nullptr)), processLocale);
}

TEST(FileHelpers, PackingFailsWholeWhenAnEntryFails)
{
    CScratch scratch;
    writeFile(scratch.path() / "in/plain.txt", "p");
    writeFile(scratch.path() / "in/caf\xc3\xa9.txt", "c");
    writeFile(scratch.path() / "old.zip", "previous archive");
    {
        // The POSIX locale cannot name the second file.
        CScopedEnv all("LC_ALL", "C");
        CZipImplement zip;
        EXPECT_FALSE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("old.zip")));
        // Packing stops without touching the archive that was there, and for a new name below it
        // leaves no file at all, not even one with the entry that could be named.
        EXPECT_EQ(readAll(scratch.path() / "old.zip"), "previous archive");
        EXPECT_FALSE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("new.zip")));
        EXPECT_FALSE(fs::exists(scratch.path() / "new.zip"));
    }
    CScopedEnv all("LC_ALL", "C.UTF-8");
    CZipImplement zip;
    // The same input packs once the locale can name both files, so the failures above came from
    // the name and not from the folder.
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("new.zip")));
    CZipImplement unpack;
    ASSERT_TRUE(unpack.Zip_UnPackFiles(scratch.str("new.zip"), scratch.str("back")));
    EXPECT_EQ(readAll(scratch.path() / "back/caf\xc3\xa9.txt"), "c");
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(scratch.path()))
        names.insert(item.path().filename().string());
    // The exact set of names also shows that neither the failed nor the successful packing left a
    // working file behind.
    EXPECT_EQ(names, (std::set<std::string>{"in", "old.zip", "new.zip", "back"}));
}

}  // namespace file_helpers_test
