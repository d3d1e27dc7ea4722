// The archive layer's calls: results, limits, extraction that stays below
// its base folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <thread>

#include "core/LogCapture.h"
#include "storage/CZipImplement.h"
#include "storage/ZipArchive.h"
#include "storage/StorageTestSupport.h"

namespace zip_archive_layer_test {

using namespace storage_test;

namespace {

// Goes through the Z variant. 128 bytes are more than the longest text in the table below needs,
// so nothing is cut here.
std::string message(ZRESULT code)
{
    char text[128];
    FormatZipMessageZ(code, text, sizeof(text));
    return text;
}

// Every path below root, relative.
std::set<std::string> tree(const fs::path& root)
{
    // The iterator does not follow folder links by default. A link is listed by its own name and
    // nothing behind it appears, which RefusedEntries relies on.
    std::set<std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(root))
        out.insert(item.path().lexically_relative(root).string());
    return out;
}

}  // namespace

// The texts are compared to the letter, and both the Z and the U variant must give the same one.
// 0x00001234 matches no known code and tests the fallback text.
TEST(ZipArchiveLayer, ResultTexts)
{
    const std::vector<std::pair<ZRESULT, std::string>> cases = {
        {0x00000000, "Success"},
        {0x00000100, "Culdn't duplicate handle"},
        {0x00000200, "Couldn't create/open file"},
        {0x00000500, "File not found in the zipfile"},
        {0x00000700, "Zipfile is corrupt or not a zipfile"},
        {0x00001000, "Correct password required"},
        {0x00010000, "Caller: faulty arguments"},
        {0x00030000, "Caller: not enough space allocated for memory zipfile"},
        {0x00080000, "Caller: mixing creation and opening of zip"},
        {0x05000000, "Zip-bug: an internal error during flation"},
        {0x00001234, "unknown zip result code"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(message(code), text) << std::hex << code;
        char u[128];
        FormatZipMessageU(code, u, sizeof(u));
        EXPECT_EQ(std::string(u), text) << std::hex << code;
    }
    // Cut to the buffer, always terminated; the length is the message's.
    char small[6];
    EXPECT_EQ(FormatZipMessageZ(0x00000000, small, sizeof(small)), 7u);
    EXPECT_STREQ(small, "Succe");
    // Code 1 is the last result of that half.
    EXPECT_EQ(ZipAddFolder(nullptr, "x"), ZR_ARGS);
    // ZR_RECENT stands for the outcome of the latest call, here the one with the null handle.
    // Another archive call placed between the two lines could change the text.
    EXPECT_EQ(message(ZR_RECENT), "Caller: faulty arguments");
}

// A writer over the caller's own buffer: the archive is built in place, finished by ZipGetMemory,
// and can't be extended after that.
TEST(ZipArchiveLayer, MemoryWriterEdges)
{
    std::vector<char> probe(4096);
    HZIP z = CreateZip(probe.data(), static_cast<unsigned>(probe.size()), nullptr);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(ZipAdd(z, "m.txt", "memory", 6), ZR_OK);
    void* block = nullptr;
    unsigned long length = 0;
    // This call completes the archive. Later calls hand out the same block and length again, while
    // adding an entry gives ZR_ENDED.
    ASSERT_EQ(ZipGetMemory(z, &block, &length), ZR_OK);
    EXPECT_EQ(block, probe.data());
    void* again = nullptr;
    unsigned long againLength = 0;
    EXPECT_EQ(ZipGetMemory(z, &again, &againLength), ZR_OK);
    EXPECT_EQ(again, block);
    EXPECT_EQ(againLength, length);
    EXPECT_EQ(ZipAdd(z, "late.txt", "x", 1), ZR_ENDED);
    EXPECT_EQ(CloseZipZ(z), ZR_OK);

    // The exact size does not fit; one byte more does.
    for (const auto& [extra, expected] : {std::pair<unsigned long, ZRESULT>{0, ZR_MEMSIZE}, {1, ZR_OK}}) {
        // The length was measured above with the same name and data, so it is the exact size of
        // this archive too.
        std::vector<char> block2(length + extra);
        HZIP m = CreateZip(block2.data(), static_cast<unsigned>(block2.size()), nullptr);
        ASSERT_NE(m, nullptr);
        const ZRESULT added = ZipAdd(m, "m.txt", "memory", 6);
        const ZRESULT closed = CloseZipZ(m);
        // A lack of space may show when the entry is added or only when the directory is written
        // on closing. Either one counts as ZR_MEMSIZE here.
        EXPECT_EQ(added == ZR_OK && closed == ZR_OK ? ZR_OK : ZR_MEMSIZE, expected) << extra;
    }
    EXPECT_EQ(CreateZip(static_cast<void*>(probe.data()), 0u, nullptr), nullptr);
    // With no buffer the call only returns the length of the text. The text belongs to the failed
    // CreateZip just above, which left ZR_MEMSIZE as the latest result.
    EXPECT_EQ(FormatZipMessageZ(ZR_RECENT, nullptr, 0), std::strlen("Caller: not enough space allocated for memory zipfile"));
}

// Fixes how entries are numbered: in the order added, from 0, with refused calls taking no number.
// The folder is 0, the backslash name 1 and the long name 2.
TEST(ZipArchiveLayer, NamesFoldersAndHandles)
{
    CScratch scratch;
    const std::string archive = scratch.str("n.zip");
    HZIP z = CreateZip(archive.c_str(), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(ZipAddFolder(z, "a/b"), ZR_OK);
    EXPECT_EQ(ZipAdd(z, "win\\dows.txt", "w", 1), ZR_OK);
    EXPECT_EQ(ZipAdd(z, std::string(1500, 'n').c_str(), "n", 1), ZR_OK);
    EXPECT_EQ(ZipAdd(z, "", "e", 1), ZR_ARGS);
    EXPECT_EQ(ZipAdd(z, "missing", scratch.str("nothing-here").c_str()), ZR_NOFILE);
    // A reading call on a writing handle is refused with ZR_ZMODE, as is the reverse below. The
    // refusals leave the handle usable, so closing still succeeds.
    EXPECT_EQ(GetZipItem(z, 0, nullptr), ZR_ZMODE);
    EXPECT_EQ(CloseZipZ(z), ZR_OK);

    HZIP u = OpenZip(archive.c_str(), nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(ZipAddFolder(u, "x"), ZR_ZMODE);
    ZIPENTRY e{};
    // Index -1 asks about the archive as a whole and returns the number of entries in e.index.
    // With 3 entries, 0 to 2 are valid, so 3 and -2 are faulty arguments.
    ASSERT_EQ(GetZipItem(u, -1, &e), ZR_OK);
    EXPECT_EQ(e.index, 3);
    EXPECT_EQ(GetZipItem(u, 3, &e), ZR_ARGS);
    EXPECT_EQ(GetZipItem(u, -2, &e), ZR_ARGS);
    ASSERT_EQ(GetZipItem(u, 0, &e), ZR_OK);
    EXPECT_STREQ(e.name, "a/b/");
    // Here the Unix mode sits in the low 16 bits. 0xF000 masks its file type and 0x4000 is the
    // type of a folder.
    EXPECT_EQ(e.attr & 0xF000, 0x4000u);
    EXPECT_EQ(e.unc_size, 0);
    ASSERT_EQ(GetZipItem(u, 2, &e), ZR_OK);
    // The 1500-byte name was accepted by the writer, but the entry structure reports only 1023
    // bytes of it and a terminator.
    EXPECT_EQ(std::strlen(e.name), 1023u);
    int index = 0;
    // The backslash was turned into a slash when the entry was added, so the search uses the
    // slash. The third argument switches to matching without regard to case.
    ASSERT_EQ(FindZipItem(u, "win/dows.txt", false, &index, &e), ZR_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindZipItem(u, "WIN/DOWS.TXT", true, &index, nullptr), ZR_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindZipItem(u, "absent", false, &index, &e), ZR_NOTFOUND);
    // A failed search overwrites both outputs with -1, so the index 1 found before can't be
    // mistaken for a hit.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(e.index, -1);
    EXPECT_EQ(CloseZipU(u), ZR_OK);
    EXPECT_EQ(CloseZipU(nullptr), ZR_ARGS);
    EXPECT_FALSE(IsZipHandleU(nullptr));
}

TEST(ZipArchiveLayer, MemoryExtractionInChunks)
{
    std::vector<char> block(200000);
    HZIP z = CreateZip(block.data(), static_cast<unsigned>(block.size()), nullptr);
    std::string data(40000, '\0');
    // The period of 251 does not divide the chunk size: the second chunk starts at 16000 % 251 =
    // 187, not 0. A repeated or skipped chunk therefore shows in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    ASSERT_EQ(ZipAdd(z, "d.bin", data.data(), static_cast<unsigned>(data.size())), ZR_OK);
    void* archive = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(ZipGetMemory(z, &archive, &length), ZR_OK);
    HZIP u = OpenZip(archive, static_cast<unsigned>(length), nullptr);
    ASSERT_NE(u, nullptr);
    std::string back;
    std::vector<char> chunk(16000);
    std::vector<ZRESULT> results;
    // 40000 bytes need three calls: 16000, 16000 and 8000. The bound of 10 only ends the loop if
    // ZR_MORE never stops.
    for (int i = 0; i < 10; ++i) {
        const ZRESULT r = UnzipItem(u, 0, chunk.data(), static_cast<unsigned>(chunk.size()));
        results.push_back(r);
        // The call does not say how many bytes it wrote. After two chunks 40000 - 32000 = 8000 are
        // due, so only that part of the last buffer is taken.
        back.append(chunk.data(), std::min<size_t>(chunk.size(), data.size() - back.size()));
        if (r != ZR_MORE)
            break;
    }
    EXPECT_EQ(results, (std::vector<ZRESULT>{ZR_MORE, ZR_MORE, ZR_OK}));
    EXPECT_EQ(back, data);
    CloseZipU(u);
    CloseZipZ(z);
}

TEST(ZipArchiveLayer, StreamsThatCannotSeek)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* reader = ::fdopen(fds[0], "rb");
    std::FILE* writer = ::fdopen(fds[1], "wb");
    // Reading starts from the directory at the end of the archive, so a pipe can't be opened. The
    // stream is not closed by the refusal and is read by the thread below.
    EXPECT_EQ(OpenZipHandle(reader, nullptr), nullptr);
    char text[128];
    FormatZipMessageU(ZR_RECENT, text, sizeof(text));
    EXPECT_STREQ(text, "Zip-bug: trying to seek the unseekable");

    std::string drained;
    // A pipe holds a limited amount, so writing could block for good if nothing read the other
    // end. The loop ends once the writer is closed, which is why fclose(writer) has to come before
    // join.
    std::thread drain([&] {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), reader)) > 0)
            drained.append(buffer, n);
    });
    HZIP z = CreateZipHandle(writer, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(ZipAddFolder(z, "empty"), ZR_OK);
    EXPECT_EQ(ZipAdd(z, "sized", "12345", 5), ZR_OK);
    CScratch scratch;
    writeFile(scratch.path() / "f", "abc");
    int inner[2];
    ASSERT_EQ(::pipe(inner), 0);
    // Three bytes fit in the pipe's buffer, so this write does not wait for a reader. Closing the
    // write end afterwards lets the source reach its end of file.
    ASSERT_EQ(::write(inner[1], "abc", 3), 3);
    ::close(inner[1]);
    std::FILE* source = ::fdopen(inner[0], "rb");
    // Size unknown on an output that cannot seek: only an empty entry fits.
    EXPECT_EQ(ZipAddHandle(z, "unsized", source), ZR_NOCHANGE);
    std::fclose(source);
    // Closing succeeds although one entry failed. The directory lists only the two entries that
    // were completed, as the Python check below confirms.
    EXPECT_EQ(CloseZipZ(z), ZR_OK);
    std::fclose(writer);
    drain.join();
    std::fclose(reader);
    // Flags 8 and a data descriptor after the data.
    EXPECT_EQ(static_cast<uint8_t>(drained[6]), 8);
    EXPECT_NE(drained.find(std::string("PK\x07\x08", 4)), std::string::npos);
    writeFile(scratch.path() / "piped.zip", drained);
    CZipImplement unpack;
    // The entry that failed left its bytes; the others are read from the central directory.
    if (haveTool("python3")) {
        std::string output;
        EXPECT_EQ(runCommand("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                             "print(sorted(z.namelist()), z.read('sized'))\" " +
                                 quoted(scratch.str("piped.zip")),
                             &output),
                  0)
            << output;
        EXPECT_EQ(output, "['empty/', 'sized'] b'12345'\n");
    }
}

TEST(ZipArchiveLayer, NoZip64)
{
    CScratch scratch;
    // A source past 4 GiB is refused before anything is written.
    {
        const std::string big = scratch.str("sparse");
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Extends the file to 5 GiB without writing data. If the file system refuses, this part is
        // skipped. Cut to 32 bits the size would read as 1 GiB, a plausible but wrong value.
        const bool sparse = ::ftruncate(fd, (5LL << 30)) == 0;
        ::close(fd);
        if (sparse) {
            HZIP z = CreateZip(scratch.str("big.zip").c_str(), nullptr);
            EXPECT_EQ(ZipAdd(z, "big", big.c_str()), ZR_ARGS);
            EXPECT_EQ(CloseZipZ(z), ZR_OK);
            // The bare end record of 22 bytes: the refused entry left no header behind.
            EXPECT_EQ(fs::file_size(scratch.path() / "big.zip"), 22u);
        }
        fs::remove(big);
    }
    // 65535 entries at most.
    HZIP z = CreateZip(scratch.str("many.zip").c_str(), nullptr);
    ASSERT_NE(z, nullptr);
    ZRESULT all = ZR_OK;
    for (int i = 0; i < 65535 && all == ZR_OK; ++i)
        all = ZipAddFolder(z, std::to_string(i).c_str());
    EXPECT_EQ(all, ZR_OK);
    // The entry count in the end record has 16 bits, so a 65536th entry would turn it into 0.
    EXPECT_EQ(ZipAddFolder(z, "one-too-many"), ZR_ARGS);
    EXPECT_EQ(CloseZipZ(z), ZR_OK);
    HZIP u = OpenZip(scratch.str("many.zip").c_str(), nullptr);
    ASSERT_NE(u, nullptr);
    ZIPENTRY e{};
    ASSERT_EQ(GetZipItem(u, -1, &e), ZR_OK);
    EXPECT_EQ(e.index, 65535);
    CloseZipU(u);
}

TEST(ZipArchiveLayer, EntryNamesAreCleaned)
{
    // A ".." is not resolved against the folder before it: everything up to and including the last
    // one is dropped, so "a/b/../c" becomes "c", not "a/c". A ".." at the very end loses only
    // itself, so "a/.." leaves "a/". Dots inside a longer part, as in "..name", are kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../evil1", "evil1"},
        {"a/../../evil2", "evil2"},
        {"/abs/evil3", "abs/evil3"},
        {"C:/data/x.txt", "data/x.txt"},
        {"..\\evil4", "evil4"},
        {"a/..", "a/"},
        {"..", ""},
        {"//../..\\/x", "x"},
        {"C:\\..\\y", "y"},
        {"a/b/../c", "c"},
        {"plain/name.txt", "plain/name.txt"},
        {"..name/x..", "..name/x.."},
    };
    for (const auto& [name, cleaned] : cases)
        EXPECT_EQ(CleanZipEntryName(name), cleaned) << name;
}

TEST(ZipArchiveLayer, ExtractionStaysBelowTheTarget)
{
    CScratch scratch;
    const fs::path target = scratch.path() / "T";
    const std::vector<SRawEntry> entries = {
        {"../evil1", "1"}, {"a/../../evil2", "2"}, {"/abs/evil3", "3"}, {"C:/data/x.txt", "x"},
        {"..\\evil4", "4"}, {"a/..", ""},
    };
    writeFile(scratch.path() / "evil.zip", rawArchive(entries));
    CZipImplement unpack;
    EXPECT_TRUE(unpack.Zip_UnPackFiles(scratch.str("evil.zip"), target.string()));
    // Lists the whole scratch folder, not just T, so a file written next to the target would show
    // up as an extra name. "a/.." arrives as the empty folder T/a.
    EXPECT_EQ(tree(scratch.path()), (std::set<std::string>{"evil.zip", "T", "T/evil1", "T/evil2", "T/abs",
                                                            "T/abs/evil3", "T/data", "T/data/x.txt", "T/evil4",
                                                            "T/a"}));
    EXPECT_EQ(readAll(target / "data/x.txt"), "x");
    EXPECT_FALSE(fs::exists("/abs/evil3"));
}

TEST(ZipArchiveLayer, RefusedEntries)
{
    CScratch scratch;
    const fs::path target = scratch.path() / "T";
    fs::create_directories(scratch.path() / "outside");
    fs::create_directories(target);
    fs::create_directory_symlink(scratch.path() / "outside", target / "link");
    // The link points to a file that does not exist. Writing through it would create outside/file,
    // which the emptiness check below would notice.
    fs::create_symlink(scratch.path() / "outside/file", target / "filelink");

    struct SCase {
        std::string label;
        std::vector<SRawEntry> entries;
    };
    // These names pass through cleaning unharmed or hide their rest, so the entry itself has to be
    // refused. The last is 14 bytes: "ok.txt", a NUL and "../../x". Read as a C string it would
    // look like plain "ok.txt".
    const std::vector<SCase> cases = {
        {"through a folder link", {{"link/x.txt", "x"}}},
        {"a folder through a link", {{"link/sub/", ""}}},
        {"onto a file link", {{"filelink", "y"}}},
        {"NUL in the name", {{std::string("ok.txt\0../../x", 14), "n"}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(scratch.path() / "r.zip", rawArchive(c.entries));
        // A new capture for each case, so the count of one refusal can't include lines logged by
        // the case before.
        LogCapture log;
        CZipImplement unpack;
        EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("r.zip"), target.string()));
        EXPECT_EQ(log.count("refused"), 1u);
        EXPECT_TRUE(fs::is_empty(scratch.path() / "outside"));
        // Both links must still be there: a refused entry neither replaces nor removes what stands
        // in its way.
        EXPECT_EQ(tree(target), (std::set<std::string>{"link", "filelink"}));
    }
}

TEST(ZipArchiveLayer, DamagedDataFailsTheUnpack)
{
    CScratch scratch;
    writeFile(scratch.path() / "in/data.bin", std::string(5000, 'd'));
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(scratch.str("in"), scratch.str("ok.zip")));
    std::string bytes = readAll(scratch.path() / "ok.zip");
    // Works because the packer stores files uncompressed: the first run of 100 'd' bytes is the
    // start of the data, and the name data.bin holds no such run.
    const size_t data = bytes.find(std::string(100, 'd'));
    ASSERT_NE(data, std::string::npos);
    // Turns one 'd' (0x64) into 0x65. The sizes still agree, so only the checksum can reveal the
    // change.
    bytes[data + 2500] ^= 0x01;
    writeFile(scratch.path() / "bad.zip", bytes);
    CZipImplement unpack;
    EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("bad.zip"), scratch.str("out")));
    // The damaged entry is not left behind as if it were whole.
    EXPECT_FALSE(fs::exists(scratch.path() / "out/data.bin"));

    if (haveTool("python3")) {
        // A deflated entry with one flipped byte.
        writeFile(scratch.path() / "d.py",
                  "import zipfile, sys\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                  "    z.writestr('t.txt', ''.join(str(i) for i in range(3000)))\n");
        ASSERT_EQ(runCommand("python3 " + quoted(scratch.str("d.py")) + " " + quoted(scratch.str("d.zip"))), 0);
        std::string deflated = readAll(scratch.path() / "d.zip");
        // 30 bytes of fixed local header, 5 of the name "t.txt", then 40 bytes into the compressed
        // data. The headers stay intact.
        deflated[30 + 5 + 40] ^= 0x10;
        writeFile(scratch.path() / "d.zip", deflated);
        CZipImplement again;
        EXPECT_FALSE(again.Zip_UnPackFiles(scratch.str("d.zip"), scratch.str("out2")));
    }
}

TEST(ZipArchiveLayer, LongPathsFailTheirEntry)
{
    CScratch scratch;
    // Base folder plus name past 1023 bytes.
    std::string name;
    // Five folders of 200 bytes and a slash make 1005, and "leaf.txt" brings the name to 1013.
    // That is below 1023 by itself, so it is the base folder that takes the path over. Each part
    // stays under the usual limit of 255 bytes for one name.
    for (int i = 0; i < 5; ++i)
        name += std::string(200, static_cast<char>('a' + i)) + "/";
    name += "leaf.txt";
    writeFile(scratch.path() / "long.zip", rawArchive({{"short.txt", "s"}, {name, "l"}}));
    CZipImplement unpack;
    EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("long.zip"), scratch.str("T")));
    // One failed entry makes the whole call return false, but the entry unpacked before it stays
    // in place.
    EXPECT_EQ(readAll(scratch.path() / "T/short.txt"), "s");
}

TEST(ZipArchiveLayer, ArchiveWithoutUnixTimesUsesItsDosStamp)
{
    CScratch scratch;
    // The raw archive carries DOS date 0x5B9F (2025-12-31) and time 0.
    writeFile(scratch.path() / "dos.zip", rawArchive({{"f.txt", "f"}}));
    HZIP u = OpenZip(scratch.str("dos.zip").c_str(), nullptr);
    ASSERT_NE(u, nullptr);
    ZIPENTRY e{};
    ASSERT_EQ(GetZipItem(u, 0, &e), ZR_OK);
    std::tm local{};
    // A DOS stamp names no time zone and is read as local time. Converting back with localtime_r
    // keeps the check valid in whatever zone the test runs.
    localtime_r(&e.mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2025);
    EXPECT_EQ(local.tm_mon + 1, 12);
    EXPECT_EQ(local.tm_mday, 31);
    EXPECT_EQ(local.tm_hour, 0);
    // The DOS stamp holds a single time, so all three times of the entry are filled from it.
    EXPECT_EQ(e.atime, e.mtime);
    EXPECT_EQ(e.ctime, e.mtime);
    CloseZipU(u);
}

}  // namespace zip_archive_layer_test
