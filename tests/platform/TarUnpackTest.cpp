// The in-process unpack of gzip-compressed tar archives written by python3's
// tarfile, and the board call that records the board's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "TarFixture.h"
#include "platform/Platform.h"
#include "platform/TarGz.h"

namespace fs = std::filesystem;
using namespace platform;
using tarfixture::readFile;
using tarfixture::tree;
using tarfixture::writeArchive;

namespace {

// Default limits for unpack, 1 MiB and 100 members. The small archives here stay well below them,
// so a limit is met only where a test passes its own.
constexpr uint64_t kBytes = 1 << 20;
constexpr uint32_t kMembers = 100;

// Keeps the archive, the output folder and the board root side by side below base, so that a
// member written outside out can be found by listing base.
class TarUnpack : public testing::Test {
protected:
    void SetUp() override
    {
        base = fs::temp_directory_path() / ("bexon-tar-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would add entries to the listings
        // compared below.
        fs::remove_all(base);
        fs::create_directories(base / "out");
        desktop::Reset();
        // The board root is only named, not created. RefusedMembersWriteNothing relies on this, as
        // its full listing of base has no board entry.
        desktop::SetBoardRoot((base / "board").string());
    }
    void TearDown() override
    {
        desktop::Reset();
        fs::remove_all(base);
    }
    // Writes the archive that spec describes, replacing the one before, and unpacks it into out.
    // Emptying out between two calls is left to the test.
    STarUnpackResult unpack(const std::string& spec, uint64_t bytes = kBytes, uint32_t members = kMembers)
    {
        const std::string archive = (base / "a.tar.gz").string();
        writeArchive(archive, spec);
        std::ifstream in(archive, std::ios::binary);
        return UnpackTarGz(in, (base / "out").string(), bytes, members);
    }
    fs::path base;
};

TEST_F(TarUnpack, FilesAndFoldersInEveryFormat)
{
    for (const char* format : {"gnu", "pax", "ustar"}) {
        SCOPED_TRACE(format);
        // Starts each format with an empty folder, or files from the previous format could satisfy
        // the checks.
        fs::remove_all(base / "out");
        fs::create_directories(base / "out");
        const STarUnpackResult r = unpack(std::string(R"({"format": ")") + format + R"(", "members": [
            {"name": "upgrade.sh", "text": "#!/bin/sh\n"},
            {"name": "program", "kind": "dir"},
            {"name": "./program/main", "hex": "00ff10"},
            {"name": "deep/er/file", "text": "d"},
            {"name": "empty", "text": ""}]})");
        EXPECT_TRUE(r.complete) << r.error;
        // Only files count: upgrade.sh, program/main, deep/er/file and empty. The folder member
        // program is not included.
        EXPECT_EQ(r.files, 4u);
        EXPECT_EQ(r.refused, 0u);
        // The leading ./ is dropped from ./program/main, and deep and deep/er are made although
        // the archive has no members for them.
        EXPECT_EQ(tree(base / "out"), (std::vector<std::string>{"deep", "deep/er", "deep/er/file", "empty", "program",
                                                                 "program/main", "upgrade.sh"}));
        EXPECT_EQ(readFile(base / "out/upgrade.sh"), "#!/bin/sh\n");
        // The length is given because the content begins with a zero byte, at which a plain C
        // string would end.
        EXPECT_EQ(readFile(base / "out/program/main"), std::string("\x00\xff\x10", 3));
        EXPECT_EQ(fs::status(base / "out/upgrade.sh").permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
}

TEST_F(TarUnpack, LongNamesOfGnuAndPax)
{
    // The last component alone has 150 characters, more than the 100 bytes of a tar header's name
    // field. GNU and pax archives carry such a name in an extra record ahead of the member; ustar
    // cannot hold it and is left out of the loop.
    const std::string name = "long/" + std::string(150, 'n');
    for (const char* format : {"gnu", "pax"}) {
        SCOPED_TRACE(format);
        fs::remove_all(base / "out");
        fs::create_directories(base / "out");
        const STarUnpackResult r =
            unpack(std::string(R"({"format": ")") + format + R"(", "members": [{"name": ")" + name +
                   R"(", "text": "L"}, {"name": "after", "text": "A"}]})");
        EXPECT_TRUE(r.complete) << r.error;
        EXPECT_EQ(readFile(base / "out" / name), "L");
        EXPECT_EQ(readFile(base / "out/after"), "A") << "the long name belongs to its member only";
    }
}

// Nothing is written outside the folder, and members that are not regular
// files or folders are not made at all.
TEST_F(TarUnpack, RefusedMembersWriteNothing)
{
    // Present beforehand, so that sub/../../y leads through a folder that really exists.
    fs::create_directories(base / "out/sub");
    const STarUnpackResult r = unpack(R"({"members": [
        {"name": "../x", "text": "escape"},
        {"name": "/abs", "text": "absolute"},
        {"name": "sub/../../y", "text": "escape"},
        {"name": "lnk", "kind": "symlink", "link": "/etc"},
        {"name": "hl", "kind": "hardlink", "link": "kept"},
        {"name": "pipe", "kind": "fifo"},
        {"name": "dev", "kind": "chardev"},
        {"name": "kept", "text": "k"},
        {"name": "lnk/inside", "text": "i"}]})");
    EXPECT_TRUE(r.complete) << r.error;
    // Three names that leave the folder and four members that are neither files nor folders. A
    // refused member does not stop the unpack, so kept and lnk/inside are still written.
    EXPECT_EQ(r.refused, 7u);
    EXPECT_EQ(tree(base / "out"), (std::vector<std::string>{"kept", "lnk", "lnk/inside", "sub"}));
    // The symlink member was refused, so lnk/inside had to create lnk as a real folder.
    // symlink_status does not follow links, so a link to /etc would fail this check.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(base / "out/lnk")));
    // ../x and sub/../../y would both have landed directly in base, so the listing shows that they
    // were not written.
    EXPECT_EQ(tree(base), (std::vector<std::string>{"a.tar.gz", "out", "out/kept", "out/lnk", "out/lnk/inside",
                                                    "out/sub"}));
}

// A link already in the folder is never followed.
TEST_F(TarUnpack, PresentLinkIsNotFollowed)
{
    // Covers a link in both positions: to is a folder on the way to the file, f is the final name.
    // The target of f does not exist, so an open that followed the link would create it in
    // elsewhere.
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", base / "out/to");
    fs::create_symlink(base / "elsewhere/f", base / "out/f");
    const STarUnpackResult r =
        unpack(R"({"members": [{"name": "to/x", "text": "x"}, {"name": "f", "text": "f"}]})");
    EXPECT_EQ(r.refused, 2u);
    EXPECT_TRUE(tree(base / "elsewhere").empty());
}

TEST_F(TarUnpack, BrokenOrOversizeArchivesStop)
{
    struct SCase {
        const char* name;
        std::string spec;
        uint64_t bytes;
        uint32_t members;
    };
    // Two small members, used for both limits below.
    const std::string two = R"({"members": [{"name": "a", "text": "0123456789"}, {"name": "b", "text": "b"}]})";
    // The contents of two are only 11 bytes, yet a limit of 1024 must stop it: the limit also
    // covers the tar blocks, and two headers and two padded contents take 4 x 512 = 2048 bytes.
    // With a member limit of 1, the second member is one too many.
    const SCase cases[] = {
        {"not gzip", R"({"raw": "000102030405060708090a0b0c0d0e0f"})", kBytes, kMembers},
        {"empty", R"({"raw": ""})", kBytes, kMembers},
        {"gzip of a short header", R"({"raw": "1f8b0800000000000003cb48cdc9c9070086a61036050000"})", kBytes,
         kMembers},
        {"over the byte bound", two, 1024, kMembers},
        {"over the member bound", two, kBytes, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const STarUnpackResult r = unpack(c.spec, c.bytes, c.members);
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.error.empty());
    }
    // A cut archive: what came whole before the cut stays.
    std::string noise;
    // A fixed seed makes the same archive on every run. The unsigned arithmetic wraps, which is
    // well defined. Content this irregular compresses badly, so half of the compressed file ends
    // inside b, after a is complete.
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        static const char digits[] = "0123456789abcdef";
        // Each round adds two hex digits, taken from different bits of the state, so 20000 rounds
        // make 20000 bytes for b.
        noise += digits[(state >> 16) & 15];
        noise += digits[(state >> 24) & 15];
    }
    writeArchive((base / "whole.tar.gz").string(),
                 R"({"members": [{"name": "a", "text": "A"}, {"name": "b", "hex": ")" + noise + R"("}]})");
    const std::string whole = readFile(base / "whole.tar.gz");
    std::istringstream cut(whole.substr(0, whole.size() / 2));
    // The limit cases above can leave their own file a behind, so the folder is emptied before a
    // is checked.
    fs::remove_all(base / "out");
    fs::create_directories(base / "out");
    const STarUnpackResult r = UnpackTarGz(cut, (base / "out").string(), kBytes, kMembers);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(readFile(base / "out/a"), "A");
}

TEST_F(TarUnpack, BoardCallRecordsTheBoardsCommandLine)
{
    // Makes the target folder and, with it, the parent folder in which the archive is placed.
    ASSERT_FALSE(CreateBoardFolder("/data/local/videoProcessor/update"));
    writeArchive((base / "board/data/local/videoProcessor/update.tar.gz").string(),
                 R"({"members": [{"name": "update.sh", "text": "s"}]})");
    // Drops what the setup recorded, so that calls[0] is the first unpack.
    desktop::ClearCalls();
    const SCommandResult ok = UnpackBoardArchive("/data/local/videoProcessor/update.tar.gz",
                                                 "/data/local/videoProcessor/update", kBytes, kMembers);
    EXPECT_EQ(ok.exitStatus, 0);
    EXPECT_EQ(readFile(base / "board/data/local/videoProcessor/update/update.sh"), "s");
    // With the archive gone the call reports 2, the status tar uses for a fatal error. A target
    // outside the board paths gives the same status.
    fs::remove(base / "board/data/local/videoProcessor/update.tar.gz");
    EXPECT_EQ(UnpackBoardArchive("/data/local/videoProcessor/update.tar.gz", "/data/local/videoProcessor/update",
                                 kBytes, kMembers)
                  .exitStatus,
              2);
    EXPECT_EQ(UnpackBoardArchive("/data/local/videoProcessor/update.tar.gz", "/tmp", kBytes, kMembers).exitStatus,
              2);
    const auto calls = desktop::Calls();
    ASSERT_EQ(calls.size(), 3u);
    // The files are unpacked in the process, but the record shows the shell line the board would
    // use: a cd into the archive's folder, then tar with the bare file name. A failed unpack
    // records the same line, with result 2.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].kind, "shell");
        EXPECT_EQ(calls[i].args, std::vector<std::string>{"cd /data/local/videoProcessor/ && tar zxvf update.tar.gz -C "
                                                          "/data/local/videoProcessor/update"});
    }
    EXPECT_EQ(calls[0].result, 0);
    EXPECT_EQ(calls[1].result, 2);
}

}  // namespace
