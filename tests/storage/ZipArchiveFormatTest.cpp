// What the archive writer puts on disk, checked byte by byte and by outside
// readers (python3 zipfile, unzip).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <set>

#include "storage/CZipImplement.h"
#include "storage/ZipArchive.h"
#include "storage/StorageTestSupport.h"

namespace zip_archive_format_test {

using namespace storage_test;

namespace {

// The cast to uint8_t comes before the widening because char may be signed: a byte such as 0x9F
// would otherwise turn negative and fill the upper bits. The bytes 14 00 give 0x0014, which is 20.
uint32_t le16(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

// Low half first, so the bytes 50 4B 01 02 read as 0x4B50 | 0x0201 << 16 = 0x02014B50, the form
// the signature checks below compare against.
uint32_t le32(const std::string& b, size_t at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

// One entry as it is described twice, in its local header and in its central directory record.
// Both copies are kept apart so that a test can catch a field that is right in one place only. The
// extra fields stay raw bytes, since the two differ in length.
struct SHeaders {
    uint32_t localVersion, localFlags, localMethod, localTime, localDate, localCrc, localCsize, localUsize;
    std::string localExtra;
    uint32_t madeBy, centralFlags, centralTime, centralDate, centralCrc, centralCsize, centralUsize, external;
    std::string centralExtra;
    // Start of the local header, counted from the start of the archive. Comparing two of them
    // tells which entry was written first.
    uint32_t offset;
};

// Headers of every entry by name, read from the central directory.
std::map<std::string, SHeaders> readHeaders(const std::string& zip)
{
    std::map<std::string, SHeaders> out;
    // Takes the end record to be the last 22 bytes, which holds only for an archive without a
    // trailing comment. The input must be at least that long, or the subtraction wraps around.
    const size_t end = zip.size() - 22;
    const uint32_t count = le16(zip, end + 10);
    size_t at = le32(zip, end + 16);
    for (uint32_t i = 0; i < count; ++i) {
        SHeaders h{};
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // can't be used in a function that returns a map.
        EXPECT_EQ(le32(zip, at), 0x02014B50u);
        h.madeBy = le16(zip, at + 4);
        h.centralFlags = le16(zip, at + 8);
        h.centralTime = le16(zip, at + 12);
        h.centralDate = le16(zip, at + 14);
        h.centralCrc = le32(zip, at + 16);
        h.centralCsize = le32(zip, at + 20);
        h.centralUsize = le32(zip, at + 24);
        const uint32_t nameLength = le16(zip, at + 28);
        const uint32_t extraLength = le16(zip, at + 30);
        h.external = le32(zip, at + 38);
        const uint32_t local = le32(zip, at + 42);
        h.offset = local;
        // The name follows the 46 fixed bytes of the central record, and the extra field follows
        // the name, so both lengths must be known before either can be cut out.
        const std::string name = zip.substr(at + 46, nameLength);
        h.centralExtra = zip.substr(at + 46 + nameLength, extraLength);
        EXPECT_EQ(le32(zip, local), 0x04034B50u);
        h.localVersion = le16(zip, local + 4);
        h.localFlags = le16(zip, local + 6);
        h.localMethod = le16(zip, local + 8);
        h.localTime = le16(zip, local + 10);
        h.localDate = le16(zip, local + 12);
        h.localCrc = le32(zip, local + 14);
        h.localCsize = le32(zip, local + 18);
        h.localUsize = le32(zip, local + 22);
        // The local header carries its own name and extra lengths at 26 and 28. They are read
        // again here, as the local extra field may be longer than the central one.
        EXPECT_EQ(zip.substr(local + 30, le16(zip, local + 26)), name);
        h.localExtra = zip.substr(local + 30 + le16(zip, local + 26), le16(zip, local + 28));
        // Keyed by name, so a second entry of the same name would replace the first and the map
        // would hold fewer items than the directory counts.
        out[name] = h;
        // Steps over the fixed part, name and extra field but not over an entry comment. A record
        // with a comment would make the next signature check fail.
        at += 46 + nameLength + extraLength;
    }
    return out;
}

// python3 zipfile's view of an archive: one line per entry, then "ok" when
// testzip finds nothing wrong.
std::string pythonView(const CScratch& scratch, const std::string& archive)
{
    writeFile(scratch.path() / "view.py",
              "import sys, zipfile\n"
              "z = zipfile.ZipFile(sys.argv[1])\n"
              "for i in z.infolist():\n"
              "    print(i.filename, i.compress_type, '%08X' % i.CRC, i.compress_size, i.file_size, "
              "'%08X' % i.external_attr)\n"
              "print('ok' if z.testzip() is None else 'bad')\n");
    std::string output;
    // Only the exit status is checked here. The script also exits with 0 after printing "bad", so
    // each caller has to look for "ok" in the returned text.
    EXPECT_EQ(runCommand("python3 " + quoted(scratch.str("view.py")) + " " + quoted(archive), &output), 0) << output;
    return output;
}

}  // namespace

// The packed folder gets no entry for itself, so nothing precedes the end record. Unpacking such
// an archive must still create the target folder.
TEST(ZipArchiveFormat, EmptyFolderIsTheEndRecordAlone)
{
    CScratch scratch;
    fs::create_directories(scratch.path() / "empty");
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("empty"), scratch.str("e.zip")));
    const std::string bytes = readAll(scratch.path() / "e.zip");
    // Four signature bytes and 18 zeros make the 22-byte end record: the entry counts, the
    // directory's size and offset and the comment length are all 0.
    EXPECT_EQ(bytes, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    if (haveTool("python3")) {
        EXPECT_EQ(pythonView(scratch, scratch.str("e.zip")), "ok\n");
    }
    if (haveTool("unzip")) {
        std::string output;
        // unzip reports an empty archive with a warning only.
        EXPECT_LE(runCommand("unzip -t " + quoted(scratch.str("e.zip")), &output), 1) << output;
        EXPECT_NE(output.find("zipfile is empty"), std::string::npos) << output;
    }
    fs::remove_all(scratch.path() / "back");
    CZipImplement unpack;
    EXPECT_TRUE(unpack.Zip_UnPackFiles(scratch.str("e.zip"), scratch.str("back/x")));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "back/x"));
    // Both levels are missing before the call, so the modes seen here are the ones the unpack
    // gives to folders it creates: 0700, for the parent as well as the target.
    EXPECT_EQ(fs::status(scratch.path() / "back").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(scratch.path() / "back/x").permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(scratch.path() / "back/x"));
}

TEST(ZipArchiveFormat, FoldersAndAStoredFile)
{
    CScratch scratch;
    writeFile(scratch.path() / "in/a/b/c.txt", "123456789");
    // An empty folder is implied by no file name, so it survives only if it gets an entry of its
    // own.
    fs::create_directories(scratch.path() / "in/e");
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("out.zip")));
    const std::string bytes = readAll(scratch.path() / "out.zip");
    const auto headers = readHeaders(bytes);
    std::set<std::string> names;
    for (const auto& [name, h] : headers)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"a/", "a/b/", "a/b/c.txt", "e/"}));
    // A folder comes before what it holds.
    EXPECT_LT(headers.at("a/").offset, headers.at("a/b/").offset);
    EXPECT_LT(headers.at("a/b/").offset, headers.at("a/b/c.txt").offset);

    const SHeaders& c = headers.at("a/b/c.txt");
    EXPECT_EQ(c.localMethod, 0u);
    // 0xCBF43926 is the published CRC-32 check value for the text "123456789", so the expectation
    // does not depend on any code of this program.
    EXPECT_EQ(c.localCrc, 0xCBF43926u);
    EXPECT_EQ(c.centralCrc, 0xCBF43926u);
    EXPECT_EQ(c.localCsize, 9u);
    EXPECT_EQ(c.localUsize, 9u);
    EXPECT_EQ(c.centralCsize, 9u);
    EXPECT_EQ(c.centralUsize, 9u);
    for (const auto& [name, h] : headers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(h.localVersion, 20u);
        EXPECT_EQ(h.localFlags, 0u);
        EXPECT_EQ(h.centralFlags, 0u);
        EXPECT_EQ(h.madeBy, 0x0B17u);
        // ASSERT, because the substr calls below throw when the start lies past the end of a
        // shorter field.
        ASSERT_EQ(h.localExtra.size(), 17u);
        // The bytes 55 54 are the "UT" timestamp field and 0D 00 its length of 13: one flag byte
        // and three 4-byte times, 17 with the 4-byte head. The flags 07 announce all three times.
        EXPECT_EQ(h.localExtra.substr(0, 5), std::string("\x55\x54\x0D\x00\x07", 5));
        ASSERT_EQ(h.centralExtra.size(), 9u);
        // The central copy keeps the flags 07 but holds the modification time alone: length 5, or
        // 9 bytes with the head. That time must equal the first one of the local field.
        EXPECT_EQ(h.centralExtra.substr(0, 5), std::string("\x55\x54\x05\x00\x07", 5));
        EXPECT_EQ(h.centralExtra.substr(5), h.localExtra.substr(5, 4));
        if (name.back() == '/') {
            // The upper 16 bits are the Unix mode, 0x41C0 or octal 040700, a folder open to its
            // owner only. The low 0x10 is the DOS folder bit, for readers that ignore the mode.
            EXPECT_EQ(h.external, 0x41C00010u);
            EXPECT_EQ(h.centralCsize, 0u);
            EXPECT_EQ(h.centralCrc, 0u);
        }
    }
    if (haveTool("python3")) {
        const std::string view = pythonView(scratch, scratch.str("out.zip"));
        // Stops before the attributes, which the script prints last: for a file they may vary with
        // the mode it was created with. The folder lines below do include them.
        EXPECT_NE(view.find("a/b/c.txt 0 CBF43926 9 9"), std::string::npos) << view;
        EXPECT_NE(view.find("a/ 0 00000000 0 0 41C00010"), std::string::npos) << view;
        EXPECT_NE(view.find("e/ 0 00000000 0 0 41C00010"), std::string::npos) << view;
        EXPECT_TRUE(view.ends_with("ok\n")) << view;
    }
    if (haveTool("unzip")) {
        std::string output;
        EXPECT_EQ(runCommand("unzip -t " + quoted(scratch.str("out.zip")), &output), 0) << output;
        EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
    }
}

// Each entry carries a DOS stamp and Unix times. The DOS stamp counts seconds in steps of two, so
// the odd second 59 can come back whole only from the Unix times.
TEST(ZipArchiveFormat, TimesInBothStampsAndBack)
{
    CScratch scratch;
    writeFile(scratch.path() / "in/t.txt", "time");
    // 2025-12-31 23:59:59 UTC, and an access time an hour earlier.
    const time_t mtime = 1767225599;
    // Set apart from the modification time so that swapped fields show. Reading a file may move
    // its access time on, so the writer has to note this value before it reads the data.
    const time_t atime = mtime - 3600;
    if (haveTool("touch")) {
        // Order matters: the first touch sets both times, the second changes the access time
        // alone. The other way round, the access time would be overwritten.
        ASSERT_EQ(runCommand("touch -d '2025-12-31 23:59:59 UTC' " + quoted(scratch.str("in/t.txt"))), 0);
        ASSERT_EQ(runCommand("touch -a -d '2025-12-31 22:59:59 UTC' " + quoted(scratch.str("in/t.txt"))), 0);
    } else {
        // utimensat takes the access time first and the modification time second.
        const struct timespec times[2] = {{atime, 0}, {mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, scratch.str("in/t.txt").c_str(), times, 0), 0);
    }
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("t.zip")));
    const std::string bytes = readAll(scratch.path() / "t.zip");
    // A copy, not a reference, since the map returned by readHeaders is gone at the end of this
    // statement.
    const SHeaders h = readHeaders(bytes).at("t.txt");
    // DOS date: years since 1980 shifted by 9, month by 5, then the day. 45 << 9 | 12 << 5 | 31 =
    // 0x5B9F.
    EXPECT_EQ(h.localDate, 0x5B9Fu);
    // DOS time: hour shifted by 11, minute by 5, then half the seconds. 23 << 11 | 59 << 5 | 29 =
    // 0xBF7D.
    EXPECT_EQ(h.localTime, 0xBF7Du);
    EXPECT_EQ(h.centralDate, 0x5B9Fu);
    EXPECT_EQ(h.centralTime, 0xBF7Du);
    // Offset 5 skips the 4-byte head and the flag byte. The access time follows 4 bytes later, at
    // 9.
    EXPECT_EQ(le32(h.localExtra, 5), static_cast<uint32_t>(mtime));
    EXPECT_EQ(le32(h.localExtra, 9), static_cast<uint32_t>(atime));
    CZipImplement unpack;
    ASSERT_TRUE(unpack.Zip_UnPackFiles(scratch.str("t.zip"), scratch.str("back")));
    struct stat st {};
    // The times are taken before the content is read back below, because that read may itself
    // change the access time.
    ASSERT_EQ(::stat(scratch.str("back/t.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, mtime);
    EXPECT_EQ(st.st_atime, atime);
    EXPECT_EQ(readAll(scratch.path() / "back/t.txt"), "time");
}

// The source tree mixes the cases a reader has to cope with: binary data, text that compresses
// well, deep folders, an empty file and folders that hold no file.
TEST(ZipArchiveFormat, ArchivesOfOtherToolsUnpackWhole)
{
    if (!haveTool("diff"))
        GTEST_SKIP() << "diff is not installed";
    CScratch scratch;
    const fs::path source = scratch.path() / "src";
    // The low byte of i * 131 alone repeats every 256 bytes. The XOR with i >> 7 alters it every
    // 128 bytes: byte 0 is 0x00, byte 128 is 0x80 ^ 1 = 0x81.
    std::string binary(300000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 131) ^ (i >> 7));
    writeFile(source / "bin.dat", binary);
    writeFile(source / "text/readme.txt", std::string(5000, 'r'));
    writeFile(source / "deep/er/still/x.xml", "<x/>");
    writeFile(source / "empty.txt", "");
    fs::create_directories(source / "hollow/inner");

    std::vector<std::pair<std::string, std::string>> archives;
    if (haveTool("zip")) {
        // Runs inside the source folder and packs ".", so the names are relative to it and the
        // unpacked tree lines up with the source.
        ASSERT_EQ(runCommand("cd " + quoted(source.string()) + " && zip -r -9 -q " + quoted(scratch.str("z9.zip")) + " ."),
                  0);
        archives.emplace_back("zip -r -9", scratch.str("z9.zip"));
    }
    if (haveTool("python3")) {
        writeFile(scratch.path() / "make.py",
                  "import os, sys, zipfile\n"
                  "src, out, method = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
                  "with zipfile.ZipFile(out, 'w', method) as z:\n"
                  "    for root, dirs, files in os.walk(src):\n"
                  "        for d in dirs:\n"
                  "            z.write(os.path.join(root, d), os.path.relpath(os.path.join(root, d), src))\n"
                  "        for f in files:\n"
                  "            z.write(os.path.join(root, f), os.path.relpath(os.path.join(root, f), src))\n");
        // 0 and 8 are zipfile's ZIP_STORED and ZIP_DEFLATED, so the reader is tried with and
        // without compression even where zip is not installed.
        for (const auto& [method, label] : {std::pair<int, std::string>{0, "stored"}, {8, "deflated"}}) {
            const std::string out = scratch.str("py" + std::to_string(method) + ".zip");
            ASSERT_EQ(runCommand("python3 " + quoted(scratch.str("make.py")) + " " + quoted(source.string()) + " " +
                                 quoted(out) + " " + std::to_string(method)),
                      0);
            archives.emplace_back("python3 zipfile " + label, out);
        }
    }
    if (archives.empty())
        GTEST_SKIP() << "neither zip nor python3 is installed";
    for (const auto& [label, archive] : archives) {
        SCOPED_TRACE(label);
        const std::string target = scratch.str("out-" + std::to_string(&label - &archives[0].first));
        CZipImplement unpack;
        ASSERT_TRUE(unpack.Zip_UnPackFiles(archive, target));
        std::string output;
        // diff -r also reports names found on one side only, so a lost empty folder or an extra
        // file fails the test just as changed bytes do.
        EXPECT_EQ(runCommand("diff -r " + quoted(source.string()) + " " + quoted(target), &output), 0) << output;
        EXPECT_EQ(output, "");
    }
}

TEST(ZipArchiveFormat, PackedArchiveMatchesWhatUnzipUnpacks)
{
    if (!haveTool("unzip") || !haveTool("diff"))
        GTEST_SKIP() << "unzip or diff is not installed";
    CScratch scratch;
    // 70100 bytes do not fit in 16 bits: a size cut to its low half would read 4564. The zeros at
    // the end show whether trailing NUL bytes are kept.
    writeFile(scratch.path() / "in/one/two.bin", std::string(70000, 'x') + std::string(100, '\0'));
    writeFile(scratch.path() / "in/three", "3");
    fs::create_directories(scratch.path() / "in/void");
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("p.zip")));
    std::string output;
    ASSERT_EQ(runCommand("unzip -q " + quoted(scratch.str("p.zip")) + " -d " + quoted(scratch.str("u")), &output), 0)
        << output;
    EXPECT_EQ(runCommand("diff -r " + quoted(scratch.str("in")) + " " + quoted(scratch.str("u")), &output), 0) << output;
}

TEST(ZipArchiveFormat, LinksAndTheArchiveItself)
{
    CScratch scratch;
    writeFile(scratch.path() / "in/real.txt", "real");
    fs::create_symlink(scratch.path() / "in/real.txt", scratch.path() / "in/alias.txt");
    fs::create_symlink(scratch.path() / "in/gone", scratch.path() / "in/dangling");
    // The archive is written inside the folder it packs.
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("in/self.zip")));
    // The size is taken before the second pack replaces this file. It is what the entry self.zip
    // of the new archive has to report.
    const auto first = static_cast<uint32_t>(fs::file_size(scratch.path() / "in/self.zip"));
    EXPECT_EQ(readHeaders(readAll(scratch.path() / "in/self.zip")).count("self.zip"), 0u);
    CZipImplement again;
    ASSERT_TRUE(again.Zip_PackFiles(scratch.str("in"), scratch.str("in/self.zip")));
    const auto headers = readHeaders(readAll(scratch.path() / "in/self.zip"));
    std::set<std::string> names;
    for (const auto& [name, h] : headers)
        names.insert(name);
    // A link to a file is stored as a copy; a link to nothing is left out;
    // the archive being written never packs itself, the one it replaces is
    // an ordinary file.
    EXPECT_EQ(names, (std::set<std::string>{"real.txt", "alias.txt", "self.zip"}));
    EXPECT_EQ(headers.at("alias.txt").centralCrc, headers.at("real.txt").centralCrc);
    // A match shows that the earlier archive was packed whole, not the new one in a half-written
    // state.
    EXPECT_EQ(headers.at("self.zip").centralUsize, first);
}

}  // namespace zip_archive_format_test
