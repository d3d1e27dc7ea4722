/*
 * Checks the CRC-32 and MD5 classes against independent results: zlib, a plain table loop,
 * published digests and the md5sum tool. The same data is fed whole and in pieces, since both
 * classes carry state from one call to the next. File checksums are tested on files written to a
 * folder that each test creates and removes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <zlib.h>

#include "core/Crc32.h"
#include "core/MD5.h"

namespace fs = std::filesystem;

namespace {

// A fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen());
    return v;
}

uint32_t zlibCrc(const std::vector<uint8_t>& v, size_t from, size_t n)
{
    return static_cast<uint32_t>(crc32(0L, v.data() + from, static_cast<uInt>(n)));
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep runs that go on at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() /
              ("bexon-checksum-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::vector<uint8_t>& data)
    {
        std::string path = (dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }
    fs::path dir;
};

// Returns what the command prints to standard output, and an empty string when the pipe cannot be
// opened or nothing is printed.
std::string runTool(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0)
        out.append(buf, n);
    ::pclose(pipe);
    return out;
}

}  // namespace

TEST(Crc32, CheckValueAndEmpty)
{
    CCrc32 crc;
    EXPECT_EQ(crc.CrcCompute(reinterpret_cast<const uint8_t*>("123456789"), 9, true), 0xCBF43926u);
    EXPECT_EQ(crc.CrcCompute(nullptr, 0, true), 0u);
}

TEST(Crc32, MatchesZlibInPieces)
{
    const auto data = randomBytes(1000, 7);
    CCrc32 crc;
    EXPECT_EQ(crc.CrcCompute(data.data(), 1000, true), zlibCrc(data, 0, 1000));

    // Each row adds up to 1000 bytes. The third argument of CrcCompute is true only for the first
    // piece, which starts a new sum; zero-length pieces at the start or end must not change it.
    const size_t cuts[][3] = {{400, 600, 0}, {1, 998, 1}, {0, 500, 500}, {333, 333, 334}};
    for (const auto& c : cuts) {
        CCrc32 pieces;
        pieces.CrcCompute(data.data(), static_cast<uint32_t>(c[0]), true);
        pieces.CrcCompute(data.data() + c[0], static_cast<uint32_t>(c[1]), false);
        uint32_t r = pieces.CrcCompute(data.data() + c[0] + c[1], static_cast<uint32_t>(c[2]), false);
        EXPECT_EQ(r, zlibCrc(data, 0, c[0] + c[1] + c[2]));
    }
}

// Independent of zlib: the byte-at-a-time table rule, over lengths around
// the word and block sizes a faster loop works in, cut at odd places.
TEST(Crc32, MatchesByteTableRuleOverLengthsAndCuts)
{
    uint32_t table[256];
    CCrc32::InitCRC32DirectToTurnTable(table);
    auto reference = [&](const std::vector<uint8_t>& d, size_t n) {
        // The register starts with all bits set and is inverted at the end; each byte picks a
        // table entry through the low eight bits.
        uint32_t reg = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i)
            reg = (reg >> 8) ^ table[(reg ^ d[i]) & 0xFF];
        return ~reg;
    };
    const auto data = randomBytes(70000, 11);
    for (size_t n : {1u, 3u, 7u, 8u, 15u, 16u, 31u, 33u, 63u, 64u, 255u, 1024u, 4097u, 65536u, 70000u}) {
        CCrc32 crc;
        EXPECT_EQ(crc.CrcCompute(data.data(), static_cast<uint32_t>(n), true), reference(data, n)) << n;
        CCrc32 pieces;
        pieces.CrcCompute(nullptr, 0, true);
        size_t done = 0;
        // Piece sizes run 1, 4, 13, 40 and so on, cut to what is left: 16 bytes are fed as 1, 4
        // and 11. Most pieces thus begin off a word boundary.
        for (size_t step = 1; done < n; step = step * 3 + 1) {
            const size_t take = std::min(step, n - done);
            pieces.CrcCompute(data.data() + done, static_cast<uint32_t>(take), false);
            done += take;
        }
        // No data leaves the register as it is.
        EXPECT_EQ(pieces.CrcCompute(nullptr, 5, false), reference(data, n)) << n;
        EXPECT_EQ(pieces.CrcCompute(data.data(), 0, false), reference(data, n)) << n;
    }
}

TEST(Crc32, SetRemainderContinues)
{
    const auto data = randomBytes(300, 3);
    CCrc32 a;
    // All bits set is the starting register, so continuing from it with false equals a fresh start
    // with true.
    a.SetRemainder(0xFFFFFFFFu);
    CCrc32 b;
    EXPECT_EQ(a.CrcCompute(data.data(), 300, false), b.CrcCompute(data.data(), 300, true));

    // Saving the register of a partial run and continuing elsewhere.
    CCrc32 first;
    uint32_t partial = first.CrcCompute(data.data(), 100, true);
    CCrc32 second;
    // CrcCompute returns the inverted register while SetRemainder takes the register itself, so
    // the partial result is inverted back.
    second.SetRemainder(~partial);
    EXPECT_EQ(second.CrcCompute(data.data() + 100, 200, false), zlibCrc(data, 0, 300));
}

TEST(Crc32, Reflect)
{
    EXPECT_EQ(CCrc32::Reflect(0x1, 8), 0x80u);
    // Only the lowest bits asked for are mirrored: the low four of 0xF0 are 0, while bit 0 of 0x1
    // in a width of 8 moves to bit 7, 0x80.
    EXPECT_EQ(CCrc32::Reflect(0xF0, 4), 0u);
    EXPECT_EQ(CCrc32::Reflect(0x3, 0), 0u);
    EXPECT_EQ(CCrc32::Reflect(0x04C11DB7u, 32), 0xEDB88320u);
    uint32_t table[256];
    CCrc32::InitCRC32DirectToTurnTable(table);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST_F(TempDir, CalculateCrcOfPackage)
{
    auto data = randomBytes(200000, 11);
    const uint32_t body = zlibCrc(data, 0, data.size());
    // Appends the CRC lowest byte first: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<uint8_t>(body >> (8 * i)));
    const std::string path = write("pkg.fw", data);

    auto withoutTrailer = CCrc32::calculateCRC(path, true);
    ASSERT_TRUE(withoutTrailer.has_value());
    // With true the last four bytes are left out of the sum, so it equals that of the body alone.
    EXPECT_EQ(*withoutTrailer, body);
    auto whole = CCrc32::calculateCRC(path, false);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, zlibCrc(data, 0, data.size()));

    // A package whose trailer is 0 no longer passes whatever its content.
    std::vector<uint8_t> zeroTrailer = {1, 2, 3, 0, 0, 0, 0};
    auto crc = CCrc32::calculateCRC(write("zero.fw", zeroTrailer), true);
    ASSERT_TRUE(crc.has_value());
    EXPECT_NE(*crc, 0u);
    EXPECT_EQ(*crc, zlibCrc(zeroTrailer, 0, 3));
}

TEST_F(TempDir, CalculateCrcErrorsAreVisible)
{
    EXPECT_FALSE(CCrc32::calculateCRC((dir / "missing").string(), true).has_value());
    // Three bytes cannot hold the four-byte trailer, which is an error and not an empty body.
    EXPECT_FALSE(CCrc32::calculateCRC(write("short", {1, 2, 3}), true).has_value());
    // A folder opens but cannot be read.
    EXPECT_FALSE(CCrc32::calculateCRC(dir.string(), true).has_value());
    // Exactly a trailer and no body is valid: the CRC of no data is 0, told apart from a failure
    // by has_value.
    auto empty = CCrc32::calculateCRC(write("trailer-only", {9, 9, 9, 9}), true);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, 0u);
}

TEST(MD5, Rfc1321Suite)
{
    const std::pair<std::string, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        MD5 md5(text);
        EXPECT_EQ(md5.toStr(), digest) << text;
        // Asking again must not pad or finish the state a second time.
        EXPECT_EQ(md5.toStr(), digest) << "second call " << text;
    }
}

TEST(MD5, DigestDoesNotDisturbState)
{
    const std::string all = "The quick brown fox jumps over the lazy dog, twice over and over";
    MD5 whole(all);
    MD5 parts(all.substr(0, 10));
    // The digest is taken midway and dropped; the init call after it must go on from the first 10
    // characters as if it had not happened.
    parts.getDigest();
    parts.init(reinterpret_cast<const uint8_t*>(all.data() + 10), all.size() - 10);
    EXPECT_EQ(parts.toStr(), whole.toStr());
}

TEST_F(TempDir, MD5MatchesMd5sumOnBinaryData)
{
    if (runTool("command -v md5sum").empty())
        GTEST_SKIP() << "md5sum not installed";
    // MD5 adds one marker byte and an 8-byte length: 55 bytes just fill a 64-byte block, 56 spill
    // into a second one. 0 and 64 cover the empty input and a full block.
    for (size_t size : {size_t(0), size_t(55), size_t(56), size_t(64), size_t(100003)}) {
        auto data = randomBytes(size, static_cast<unsigned>(size));
        const std::string path = write("bin" + std::to_string(size), data);
        // md5sum prints 32 hex digits followed by the file name; only the digits are kept.
        std::string expected = runTool("md5sum '" + path + "'").substr(0, 32);
        MD5 md5(std::string(data.begin(), data.end()));
        EXPECT_EQ(md5.toStr(), expected) << size;
    }
}
