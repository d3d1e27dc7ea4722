#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/PublicFunction.h"

namespace fs = std::filesystem;

namespace {

class PublicFunctionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("bexon-pf-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sub");
        for (const char* name : {"param1.json", "param2.xml", "other.json", "a.b.json", "README"})
            std::ofstream(dir / name) << "x";
        std::ofstream(dir / "sub" / "param3.json") << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST_F(PublicFunctionFiles, FindFilesInDir)
{
    const std::string base = dir.string();
    EXPECT_EQ(sorted(CPublicFunction::FindFilesInDir(base, {"param", ".json"})),
              (std::vector<std::string>{base + "/param1.json"}));
    EXPECT_EQ(sorted(CPublicFunction::FindFilesInDir(base + "/", {".json"})),
              sorted({base + "/a.b.json", base + "/other.json", base + "/param1.json"}));
    EXPECT_EQ(CPublicFunction::FindFilesInDir(base, {}).size(), 5u);
    EXPECT_EQ(CPublicFunction::FindFilesInDir(base, {""}).size(), 5u);
    EXPECT_TRUE(CPublicFunction::FindFilesInDir(base + "/missing", {}).empty());
}

TEST_F(PublicFunctionFiles, GetFileNameByPath)
{
    const std::string base = dir.string();
    EXPECT_EQ(CPublicFunction::GetFileNameByPath(base + "/a.b.json"),
              (std::vector<std::string>{"a.b", ".json"}));
    EXPECT_EQ(CPublicFunction::GetFileNameByPath(base + "/README"),
              (std::vector<std::string>{"README", ""}));
    EXPECT_TRUE(CPublicFunction::GetFileNameByPath(base + "/nothing.txt").empty());
    EXPECT_TRUE(CPublicFunction::GetFileNameByPath("README").empty());
}

TEST_F(PublicFunctionFiles, IsDirCanWriteFile)
{
    EXPECT_TRUE(CPublicFunction::isDirCanWriteFile(dir.string()));
    size_t count = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    EXPECT_EQ(count, 6u);  // five files and the sub-folder: no probe left behind
    EXPECT_FALSE(CPublicFunction::isDirCanWriteFile((dir / "missing").string()));
}

TEST(PublicFunctionBytes, ByteGroupRoundTrip)
{
    const uint8_t bytes[] = {0x1A, 0xF0};
    std::string text = "old";
    CPublicFunction::ByteGroupToString(bytes, 2, text);
    EXPECT_EQ(text, "1: ?0 ");
    CPublicFunction::ByteGroupToString(nullptr, 2, text);
    EXPECT_EQ(text, "1: ?0 ");

    uint8_t out[2] = {0, 0};
    CPublicFunction::StringToByteGroup(out, 2, text);
    EXPECT_EQ(out[0], 0x1A);
    EXPECT_EQ(out[1], 0xF0);
    uint8_t one[2] = {0, 0};
    CPublicFunction::StringToByteGroup(one, 1, text);
    EXPECT_EQ(one[0], 0x1A);
    EXPECT_EQ(one[1], 0);
    uint8_t partial[2] = {0, 0};
    CPublicFunction::StringToByteGroup(partial, 2, "1: ?0");  // last group incomplete
    EXPECT_EQ(partial[0], 0x1A);
    EXPECT_EQ(partial[1], 0);
    CPublicFunction::StringToByteGroup(nullptr, 2, text);
}

TEST(PublicFunctionBytes, Bytes2StringSkipsZeros)
{
    const uint8_t bytes[] = {'a', 'b', 0, 'c'};
    std::string out = ">";
    CPublicFunction::Bytes2String(bytes, 4, out);
    EXPECT_EQ(out, ">abc");
}

TEST(PublicFunctionBytes, IsUtf8)
{
    const std::pair<const char*, bool> cases[] = {
        {"\xC3\xA9", true},  {"\xC3", false},         {"\xA9", false},
        {"", true},          {"plain", true},         {"\xE4\xB8\xAD", true},
        {"\xE4\xB8", false}, {"\xF0\x9F\x98\x80", true}, {"\xC3\x41", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CPublicFunction::isUtf8(text), expected) << text;
}

TEST(PublicFunctionBytes, IsGbk)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool expected;
    };
    const Case cases[] = {
        {{0xB0, 0xA1}, true},  {{0xB0, 0x7F}, true},  {{0xB0, 0xF7}, false},
        {{0x80, 0x41}, false}, {{0xFF}, false},       {{0x41, 0x42}, true},
        {{0xB0, 0x3F}, false}, {{0xB0, 0xFF}, false}, {{}, true},
        // A lead byte at the end has no partner: not GBK.
        {{0x41, 0xB0}, false},
    };
    for (const auto& c : cases) {
        // Copy to an exact-size heap buffer so a read past the end is caught.
        auto* buf = new uint8_t[c.bytes.size() + (c.bytes.empty() ? 1 : 0)];
        std::copy(c.bytes.begin(), c.bytes.end(), buf);
        EXPECT_EQ(CPublicFunction::isGbk(buf, static_cast<int32_t>(c.bytes.size())), c.expected);
        delete[] buf;
    }
    EXPECT_TRUE(CPublicFunction::isGbk(nullptr, 0));
}
