#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <vector>

#include "core/AES.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> hex(const std::string& text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string toHex(const uint8_t* p, size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Every test starts from a known key setting and leaves none behind.
class AesKeyed : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("bexon-aes-" + std::to_string(::getpid()));
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("BEXON_AES_KEY_FILE");
        ::setenv("BEXON_AES_KEY", "0123456789012345", 1);
        ASSERT_TRUE(CAES::LoadDefaultKey());
    }
    void TearDown() override
    {
        ::unsetenv("BEXON_AES_KEY");
        ::unsetenv("BEXON_AES_KEY_FILE");
        CAES::LoadDefaultKey();
        fs::remove_all(home);
    }
    fs::path home;
};

const char kFipsKey[] = "\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c";

}  // namespace

TEST(AesBlock, Fips197Vectors)
{
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "66e94bd4ef8a2c3b884cfa59ca342b2e"},
    };
    for (const auto& v : vectors) {
        auto key = hex(v.key);
        auto block = hex(v.plain);
        aes128::Schedule schedule;
        aes128::ExpandKey(key.data(), schedule);
        aes128::EncryptBlock(schedule, block.data());
        EXPECT_EQ(toHex(block.data(), 16), v.cipher);
        aes128::DecryptBlock(schedule, block.data());
        EXPECT_EQ(toHex(block.data(), 16), v.plain);
    }
}

TEST_F(AesKeyed, AppendixBThroughSetKey)
{
    CAES aes;
    aes.SetKey(kFipsKey);
    auto block = hex("3243f6a8885a308d313198a2e0370734");
    ASSERT_TRUE(aes.Aes(block.data(), 16));
    EXPECT_EQ(toHex(block.data(), 16), "3925841d02dc09fbdc118597196a0b32");
    ASSERT_TRUE(aes.DeAes(block.data(), 16));
    EXPECT_EQ(toHex(block.data(), 16), "3243f6a8885a308d313198a2e0370734");
}

TEST_F(AesKeyed, EcbRoundTripBlocksIndependent)
{
    CAES aes;
    std::vector<uint8_t> data(32);
    for (int i = 0; i < 16; ++i)
        data[i] = data[16 + i] = static_cast<uint8_t>(i * 7);
    const auto original = data;
    ASSERT_TRUE(aes.Aes(data.data(), 32));
    EXPECT_NE(data, original);
    EXPECT_EQ(std::memcmp(data.data(), data.data() + 16, 16), 0);
    ASSERT_TRUE(aes.DeAes(data.data(), 32));
    EXPECT_EQ(data, original);
}

TEST_F(AesKeyed, BadLengthsPrintAndLeaveBuffer)
{
    struct Case {
        int length;
        bool decipher;
        const char* message;
    };
    const Case cases[] = {
        {20, true, "The length of the ciphertext character must be a multiple of 16,now len = 20"},
        {0, true, "The length of the ciphertext character must be a multiple of 16,now len = 0"},
        {20, false, "The length of the plaintext character must be a multiple of 16,now len = 20"},
        {0, false, "The length of the plaintext character must be a multiple of 16,now len = 0"},
        {-16, true, ""},
    };
    for (const auto& c : cases) {
        CAES aes;
        std::vector<uint8_t> data(32, 0xA5);
        const auto original = data;
        ::testing::internal::CaptureStdout();
        bool changed = c.decipher ? aes.DeAes(data.data(), c.length) : aes.Aes(data.data(), c.length);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message) << c.length;
        EXPECT_FALSE(changed);
        EXPECT_EQ(data, original);
    }
}

TEST_F(AesKeyed, SetKeyShortKeepsTail)
{
    CAES shortened;
    ::testing::internal::CaptureStdout();
    shortened.SetKey("abcdefghij");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "SetKey keylen = 10");
    EXPECT_FALSE(shortened.checkKeyLen(10));
    EXPECT_TRUE(shortened.checkKeyLen(16));

    // Same as the default key with its first ten characters replaced.
    CAES expected;
    expected.SetKey("abcdefghij012345");
    std::vector<uint8_t> a(16, 1), b(16, 1);
    shortened.Aes(a.data(), 16);
    expected.Aes(b.data(), 16);
    EXPECT_EQ(a, b);

    CAES unchanged;
    unchanged.SetKey(nullptr);
    std::vector<uint8_t> c(16, 1);
    CAES reference;
    std::vector<uint8_t> d(16, 1);
    unchanged.Aes(c.data(), 16);
    reference.Aes(d.data(), 16);
    EXPECT_EQ(c, d);
}

TEST_F(AesKeyed, DefaultKeyIsTheSetting)
{
    CAES fromSetting;
    CAES explicitKey;
    explicitKey.SetKey("0123456789012345");
    std::vector<uint8_t> a(48, 0x3C), b(48, 0x3C);
    fromSetting.Aes(a.data(), 48);
    explicitKey.Aes(b.data(), 48);
    EXPECT_EQ(a, b);
}

TEST_F(AesKeyed, RefusedOrMissingKeysDecipherNothing)
{
    const char* refused[] = {"123456789012345", "12345678901234567", "12345678901234a6",
                             "1234567890 12345"};
    for (const char* key : refused) {
        ::setenv("BEXON_AES_KEY", key, 1);
        EXPECT_FALSE(CAES::LoadDefaultKey()) << key;
        CAES aes;
        EXPECT_FALSE(aes.hasKey());
        std::vector<uint8_t> data(16, 7);
        EXPECT_FALSE(aes.DeAes(data.data(), 16));
        EXPECT_EQ(data, std::vector<uint8_t>(16, 7));
    }
    ::unsetenv("BEXON_AES_KEY");
    EXPECT_FALSE(CAES::LoadDefaultKey());
    EXPECT_FALSE(CAES().hasKey());
}

TEST_F(AesKeyed, KeyFileMustBeOwnerOnly)
{
    ::unsetenv("BEXON_AES_KEY");
    const fs::path file = home / "key";
    std::ofstream(file) << "9876543210987654\n";
    ::setenv("BEXON_AES_KEY_FILE", file.c_str(), 1);

    ::chmod(file.c_str(), 0644);
    EXPECT_FALSE(CAES::LoadDefaultKey());
    ::chmod(file.c_str(), 0600);
    EXPECT_TRUE(CAES::LoadDefaultKey());

    CAES fromFile;
    CAES explicitKey;
    explicitKey.SetKey("9876543210987654");
    std::vector<uint8_t> a(16, 2), b(16, 2);
    fromFile.Aes(a.data(), 16);
    explicitKey.Aes(b.data(), 16);
    EXPECT_EQ(a, b);

    // The default place below HOME.
    ::unsetenv("BEXON_AES_KEY_FILE");
    EXPECT_FALSE(CAES::LoadDefaultKey());
    fs::create_directories(home / ".config/BexonService");
    const fs::path def = home / ".config/BexonService/aes.key";
    std::ofstream(def) << "1111222233334444";
    ::chmod(def.c_str(), 0400);
    EXPECT_TRUE(CAES::LoadDefaultKey());
}

TEST_F(AesKeyed, MatchesOpensslEcbNoPad)
{
    if (std::system("command -v openssl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl not installed";
    std::mt19937 gen(5);
    std::vector<uint8_t> plain(64);
    for (auto& b : plain)
        b = static_cast<uint8_t>(gen());
    const fs::path in = home / "plain.bin";
    const fs::path out = home / "cipher.bin";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(plain.data()), 64);

    const std::string keyHex = toHex(reinterpret_cast<const uint8_t*>("0123456789012345"), 16);
    const std::string cmd = "openssl enc -aes-128-ecb -nopad -K " + keyHex + " -in '" +
                            in.string() + "' -out '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    std::vector<uint8_t> expected((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    CAES aes;
    auto data = plain;
    ASSERT_TRUE(aes.Aes(data.data(), 64));
    EXPECT_EQ(data, expected);
    ASSERT_TRUE(aes.DeAes(data.data(), 64));
    EXPECT_EQ(data, plain);
}
