// Archives that would expand past the unpack limit, hold too many entries or
// share their data between entries are refused before anything is written.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "storage/CZipImplement.h"
#include "storage/StorageTestSupport.h"
#include "storage/ZipArchive.h"

namespace zip_unpack_bounds_test {

using namespace storage_test;

namespace {

// 1 MiB, or 1048576 bytes. LimitSetting below shows that one byte less is no longer accepted as a
// setting, so a smaller value here would bring the default limit into force.
constexpr uint32_t kLimit = 1u << 20;

// Every file and folder below root with its bytes (folders: "/").
std::map<std::string, std::string> contents(const fs::path& root) {
    // Taken before and after a refused unpack. Comparing the two maps reveals added, removed and
    // changed files in one step.
    std::map<std::string, std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(root))
        out[item.path().lexically_relative(root).string()] = item.is_directory() ? "/" : readAll(item.path());
    return out;
}

// Entry A's stored data is entry B's local header and data.
std::string quotedArchive() {
    const SZipRecord inner = storedRecord("b.txt", "inner");
    const std::string innerLocal = localRecord(inner);
    const SZipRecord outer = storedRecord("a.txt", innerLocal);
    const std::string local = localRecord(outer);
    // The inner local header starts behind the outer one's 30 fixed bytes and the 5 of "a.txt".
    // The outer entry covers bytes 0 to 74, the inner 35 to 74, so the two share 40 bytes.
    const std::string central = centralRecord(outer, 0) + centralRecord(inner, 30 + 5);
    return local + central + endRecords(2, local.size(), central.size());
}

}  // namespace

TEST(ZipUnpackBounds, RefusedBeforeAnythingIsWritten) {
    CScopedEnv limit("BEXON_UNZIP_MAX_BYTES", std::to_string(kLimit));
    // One byte over the limit. The zeros deflate to very little, so the declared size and not the
    // archive's own size has to trigger the refusal.
    const std::string zeros(kLimit + 1, '\0');
    // 1048576 / 3 + 1 = 349526. Two such entries stay under the limit, three make 1048578, so only
    // their sum is too large.
    const std::string third(kLimit / 3 + 1, 'z');
    struct SCase {
        std::string label;
        std::string archive;
        std::string line;
    };
    const std::vector<SCase> cases = {
        {"one entry past the limit", craftedArchive({deflatedRecord("bomb.bin", zeros)}),
         "expand past the limit of 1048576 bytes"},
        {"entries past the limit in all",
         craftedArchive({deflatedRecord("1", third), deflatedRecord("2", third), deflatedRecord("3", third)}),
         "expand past the limit of 1048576 bytes"},
        {"two entries of one local record", overlappingArchive("a.txt", "b.txt", std::string(4000, 'a')),
         "entries 0 and 1 overlap"},
        {"an entry inside another's data", quotedArchive(), "entries 0 and 1 overlap"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        CScratch scratch;
        writeFile(scratch.path() / "in.zip", c.archive);
        writeFile(scratch.path() / "T/keep.txt", "kept");
        // Snapshot of the scratch folder with the archive and an existing target. It must be
        // unchanged after both calls, so the file in T survives and the folder "missing" is not
        // created.
        const std::map<std::string, std::string> before = contents(scratch.path());
        LogCapture log;
        CZipImplement unpack;
        EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("in.zip"), scratch.str("T")));
        EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("in.zip"), scratch.str("missing")));
        // Two calls, one into an existing folder and one into a missing one, each log the reason
        // once.
        EXPECT_EQ(log.count(c.line), 2u);
        EXPECT_EQ(log.count("refused"), 2u);
        EXPECT_EQ(contents(scratch.path()), before);
    }
}

TEST(ZipUnpackBounds, ArchivesAtTheLimitUnpack) {
    CScopedEnv limit("BEXON_UNZIP_MAX_BYTES", std::to_string(kLimit));
    CScratch scratch;
    // Two halves of 524288 bytes add up to exactly 1048576, and the folder and the empty file add
    // nothing. The limit is thus inclusive.
    const std::string half(kLimit / 2, 'h');
    writeFile(scratch.path() / "in.zip",
              craftedArchive({deflatedRecord("a", half), storedRecord("b/", ""), deflatedRecord("b/c", half),
                              storedRecord("d", "")}));
    CZipImplement unpack;
    ASSERT_TRUE(unpack.Zip_UnPackFiles(scratch.str("in.zip"), scratch.str("T")));
    EXPECT_EQ(readAll(scratch.path() / "T/a"), half);
    EXPECT_EQ(readAll(scratch.path() / "T/b/c"), half);
}

TEST(ZipUnpackBounds, MoreThan65535EntriesAreRefused) {
    CScratch scratch;
    std::vector<SZipRecord> records;
    // Counting from 100000 gives each name the same length, from e100000 to e165535. The entries
    // are empty, so neither the byte limit nor shared data can cause the refusal.
    for (int i = 0; i < 65536; ++i) records.push_back(storedRecord("e" + std::to_string(100000 + i), ""));
    const std::string bytes = craftedArchive(records);
    writeFile(scratch.path() / "many.zip", bytes);
    // A readable archive: only its entry count is refused.
    HZIP u = OpenZip(scratch.str("many.zip").c_str(), nullptr);
    ASSERT_NE(u, nullptr);
    ZIPENTRY all{};
    ASSERT_EQ(GetZipItem(u, -1, &all), ZR_OK);
    EXPECT_EQ(all.index, 65536);
    CloseZipU(u);

    LogCapture log;
    CZipImplement unpack;
    EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("many.zip"), scratch.str("T")));
    EXPECT_EQ(log.count("refused: 65536 entries, more than 65535"), 1u);
    // The target folder itself is missing, so the count is checked before any folder is made.
    EXPECT_FALSE(fs::exists(scratch.path() / "T"));
    EXPECT_EQ(readAll(scratch.path() / "many.zip"), bytes);
}

namespace {

// Memory extraction in 2048-byte chunks: each call's result, up to the first
// that is not ZR_MORE.
std::vector<ZRESULT> memoryResults(HZIP u, int index) {
    std::vector<char> chunk(2048);
    std::vector<ZRESULT> results;
    // At most 64 calls, or 131072 bytes, so an extraction that keeps returning ZR_MORE can't hang
    // the test.
    for (int n = 0; n < 64; ++n) {
        results.push_back(UnzipItem(u, index, chunk.data(), static_cast<unsigned>(chunk.size())));
        if (results.back() != ZR_MORE)
            break;
    }
    return results;
}

}  // namespace

TEST(ZipUnpackBounds, ExtractionHoldsEntriesToTheLimitAndTheirDeclaredSize) {
    CScratch scratch;
    writeFile(scratch.path() / "five.zip", craftedArchive({storedRecord("five", std::string(5000, 'f'))}));
    HZIP u = OpenZip(scratch.str("five.zip").c_str(), nullptr);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(SetUnzipBaseDir(u, scratch.str("T").c_str()), ZR_OK);
    // The limit is a budget for the handle that extractions use up, and setting it starts a new
    // one. With 4999 the 5000-byte entry is one byte too large, and no partial file may remain.
    ASSERT_EQ(SetUnzipLimit(u, 4999), ZR_OK);
    EXPECT_EQ(UnzipItem(u, 0, "five"), ZR_TOOLARGE);
    EXPECT_FALSE(fs::exists(scratch.path() / "T/five"));
    ASSERT_EQ(SetUnzipLimit(u, 5000), ZR_OK);
    EXPECT_EQ(UnzipItem(u, 0, "five"), ZR_OK);
    EXPECT_EQ(fs::file_size(scratch.path() / "T/five"), 5000u);
    // The budget is spent: nothing more may be written.
    EXPECT_EQ(UnzipItem(u, 0, "again"), ZR_TOOLARGE);
    // Nothing is left of the budget, so the first chunk fails already and no ZR_MORE comes before
    // it.
    EXPECT_EQ(memoryResults(u, 0), (std::vector<ZRESULT>{ZR_TOOLARGE}));
    // Extraction to memory spends the same budget; a failed entry is closed,
    // so the next call starts it again.
    ASSERT_EQ(SetUnzipLimit(u, 4999), ZR_OK);
    // Two chunks make 4096 bytes, within 4999. The last 904 would bring the total to 5000, so the
    // third call fails.
    EXPECT_EQ(memoryResults(u, 0), (std::vector<ZRESULT>{ZR_MORE, ZR_MORE, ZR_TOOLARGE}));
    ASSERT_EQ(SetUnzipLimit(u, 5000), ZR_OK);
    // With 5000 the same three calls end in ZR_OK. This reading used up the budget, so the
    // extraction to a file below has nothing left.
    EXPECT_EQ(memoryResults(u, 0), (std::vector<ZRESULT>{ZR_MORE, ZR_MORE, ZR_OK}));
    EXPECT_EQ(UnzipItem(u, 0, "again"), ZR_TOOLARGE);
    EXPECT_FALSE(fs::exists(scratch.path() / "T/again"));
    CloseZipU(u);

    // A header that claims a small size for a large deflated entry.
    SZipRecord liar = deflatedRecord("liar", std::string(4 * kLimit, '\0'));
    // The header declares 1000 bytes while the data inflates to 4 MiB, so a check of declared
    // sizes before unpacking finds nothing to object to. The excess can show only while the data
    // is being inflated.
    liar.size = 1000;
    writeFile(scratch.path() / "liar.zip", craftedArchive({storedRecord("first", "1"), liar}));
    CZipImplement unpack;
    EXPECT_FALSE(unpack.Zip_UnPackFiles(scratch.str("liar.zip"), scratch.str("L")));
    EXPECT_FALSE(fs::exists(scratch.path() / "L/liar"));
}

TEST(ZipUnpackBounds, LimitSetting) {
    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"", 512u << 20},        {"2097152", 2097152}, {"1048576", 1048576},
        {"1048575", 512u << 20}, {"12MB", 512u << 20}, {"-5", 512u << 20},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        CScopedEnv setting("BEXON_UNZIP_MAX_BYTES", text);
        LogCapture log;
        EXPECT_EQ(CZipImplement::UnpackMaxBytes(), expected);
        // Tells a refused setting by its falling back to the default of 512 MiB. An accepted value
        // of exactly 536870912 added to the table would be taken for a refused one here.
        const bool refused = !text.empty() && expected == (512u << 20);
        EXPECT_EQ(log.count("BEXON_UNZIP_MAX_BYTES \"" + text + "\" is not a byte count"), refused ? 1u : 0u);
    }
}

}  // namespace zip_unpack_bounds_test
