/*
 * Checks the rules of the host frame header on raw bytes: whether a frame is for this device,
 * where its data starts, and whether its checksum and encryption make it valid. Tables of named
 * cases cover addressing and the frames that need no deciphering. The encrypted cases take their
 * cipher text from the openssl program, so the service's AES code is compared with an independent
 * one, and they are skipped when openssl is absent. isValid deciphers in the caller's buffer,
 * which is why tests look at the frame again after the call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/AES.h"
#include "core/hostFrameHeader.h"
#include "core/net/NetTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nettest::hostFrame;

// 16 characters, the key length AES-128 needs.
const char* const kTestKey = "3141592653589793";

// Builds the 32 bitmap bytes and a zero payload. Indexes count from the start of the frame, so 16
// is taken off for the header: 17 sets body[1]. They must lie from 16 up to the end of the body.
Bytes bitmapBody(std::initializer_list<std::pair<int, uint8_t>> bytes, size_t payload = 4)
{
    Bytes body(32 + payload, 0);
    for (auto [index, value] : bytes) {
        body[index - 16] = value;
    }
    return body;
}

struct SAddrCase {
    const char* name;
    Bytes frame;
    bool forMe;
};

class HostFrameAddressing : public ::testing::TestWithParam<SAddrCase> {};

TEST_P(HostFrameAddressing, ForMe)
{
    Bytes f = GetParam().frame;
    EXPECT_EQ(hostframe::isForMe(f.data(), f.size()), GetParam().forMe);
}

// Overwrites bytes 5 to 7 of a finished frame. The two address values, 0 and 7, differ, so the
// address rule cannot match by itself and these three bytes decide.
Bytes eb(uint8_t a, uint8_t b, uint8_t c)
{
    Bytes f = hostFrame(0x00EB, 0, 0, 7, 0, Bytes(4, 0));
    f[5] = a;
    f[6] = b;
    f[7] = c;
    return f;
}

Bytes truncated(Bytes f, size_t n)
{
    f.resize(n);
    return f;
}

// In bitmap frames the third argument picks the bit: 9 is byte 16 + 9 / 8 = 17, bit 1, mask 0x02,
// and 255 is byte 47, mask 0x80. 256 would fall in byte 48, past the bitmap. The fourth argument
// has no say there, as BitmapOtherBit fails with equal values. A last argument overrides the
// length field: 100 exceeds the 20 bytes present and 10 is less than the header, but 20 with 26
// bytes present is accepted.
INSTANTIATE_TEST_SUITE_P(
    Rules, HostFrameAddressing,
    ::testing::Values(
        SAddrCase{"BroadcastAnyDevice", hostFrame(0x0001, 0, 1234, 0xFFFF, 0, {}), true},
        SAddrCase{"TargetEqualsDevice", hostFrame(0x0001, 0, 3, 3, 0, {}), true},
        SAddrCase{"TargetDiffers", hostFrame(0x0001, 0, 2, 3, 0, {}), false},
        SAddrCase{"BitmapBitSet", hostFrame(0x0001, 0, 9, 0xFFFF, 1, bitmapBody({{17, 0x02}})), true},
        SAddrCase{"BitmapOtherBit", hostFrame(0x0001, 0, 9, 9, 1, bitmapBody({{17, 0x01}})), false},
        SAddrCase{"BitmapLastIndex", hostFrame(0x0001, 0, 255, 0, 1, bitmapBody({{47, 0x80}})), true},
        SAddrCase{"BitmapIndexBeyond", hostFrame(0x0001, 0, 256, 256, 1, bitmapBody({{47, 0xFF}})), false},
        SAddrCase{"EbMagic", eb(0x55, 0xEE, 0xCC), true},
        SAddrCase{"EbWithoutMagic", eb(0x55, 0xEE, 0xCD), false},
        SAddrCase{"Under16Bytes", truncated(hostFrame(0x0001, 0, 0, 0xFFFF, 0, {}), 15), false},
        SAddrCase{"BitmapUnder48", hostFrame(0x0001, 0, 0, 0xFFFF, 1, Bytes(20, 0xFF)), false},
        SAddrCase{"LengthBeyondBytes", hostFrame(0x0001, 0, 0, 0xFFFF, 0, Bytes(4, 0), 100), false},
        SAddrCase{"LengthBelowHeader", hostFrame(0x0001, 0, 0, 0xFFFF, 0, Bytes(4, 0), 10), false},
        SAddrCase{"TrailingBytesIgnored", hostFrame(0x0001, 0, 0, 0xFFFF, 0, Bytes(10, 0), 20), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostFrameHeader, DataOffsetAndSum)
{
    EXPECT_EQ(hostframe::dataOffset(0), 16);
    EXPECT_EQ(hostframe::dataOffset(1), 48);
    // Flag 0x08 leaves the offset alone; the bitmap flag 1 is what moves it.
    EXPECT_EQ(hostframe::dataOffset(0x08), 16);
    Bytes b{0xFF, 0x02, 0x10};
    // 0xFF + 0x02 + 0x10 is 0x111, cut to its low byte.
    EXPECT_EQ(hostframe::checkSum(b.data(), b.size()), 0x11);
    EXPECT_EQ(hostframe::checkSum(nullptr, 3), 0);
    EXPECT_EQ(hostframe::checkSum(b.data(), 0), 0);
}

// Validity without encryption and the frames too short for their rules.
struct SValidCase {
    const char* name;
    Bytes frame;
    bool valid;
};

class HostFrameValidity : public ::testing::TestWithParam<SValidCase> {};

TEST_P(HostFrameValidity, Valid)
{
    // A copy, because isValid may write to the bytes and the parameter is const.
    Bytes f = GetParam().frame;
    EXPECT_EQ(hostframe::isValid(f.data(), f.size()), GetParam().valid);
}

// Without flag 0x08, commands 0x12 and 0x13 pass while 0x14 and 0x16 do not. 0x1012 shows that the
// whole command is compared: its low byte is 0x12, yet a 5-byte payload that is no whole cipher
// block passes. Enc13Payload32 fails because the first 32 bytes of that command are not
// enciphered, which leaves nothing to decipher.
INSTANTIATE_TEST_SUITE_P(
    Rules, HostFrameValidity,
    ::testing::Values(SValidCase{"Clear12", hostFrame(0x12, 0, 0, 0xFFFF, 0, Bytes(8, 1)), true},
                      SValidCase{"Clear16", hostFrame(0x16, 0, 0, 0xFFFF, 0, Bytes(8, 1)), false},
                      SValidCase{"Clear13", hostFrame(0x13, 0, 0, 0xFFFF, 0, Bytes(8, 1)), true},
                      SValidCase{"Clear14", hostFrame(0x14, 0, 0, 0xFFFF, 0, Bytes(8, 1)), false},
                      SValidCase{"Command1012", hostFrame(0x1012, 0, 0, 0xFFFF, 0x08, Bytes(5, 1)), true},
                      SValidCase{"OtherLowCommand", hostFrame(0x0082, 0, 0, 0xFFFF, 0x08, {}), true},
                      SValidCase{"Enc12EmptyPayload", hostFrame(0x12, 0, 0, 0xFFFF, 0x08, {}), false},
                      SValidCase{"Enc13Payload32", hostFrame(0x13, 0, 0, 0xFFFF, 0x08, Bytes(32, 0)), false},
                      SValidCase{"Enc12LyingLength",
                                 hostFrame(0x12, 0, 0, 0xFFFF, 0x08, Bytes(32, 0), 2000), false},
                      SValidCase{"Under16", Bytes{0x12, 0x00, 0x00, 0x10}, false},
                      SValidCase{"BitmapUnder48", hostFrame(0x13, 0, 0, 0xFFFF, 1, Bytes(8, 1)), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Encrypted frames, enciphered by openssl under the test key set through
// the key setting.
class HostFrameEncrypted : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before LoadDefaultKey, which is what puts the key into use.
        setenv("BEXON_AES_KEY", kTestKey, 1);
        ASSERT_TRUE(CAES::LoadDefaultKey());
        char tmpl[] = "/tmp/bexon-hostframe-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        // The variable goes before the key is loaded again, so the test key does not stay in force
        // for later tests.
        unsetenv("BEXON_AES_KEY");
        CAES::LoadDefaultKey();
    }

    // openssl enc -aes-128-ecb -nopad with the key's ASCII bytes.
    bool opensslEncrypt(const Bytes& clear, Bytes& cipher)
    {
        std::string in = m_dir + "/in.bin";
        std::string out = m_dir + "/out.bin";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // openssl reads it.
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(clear.data()), clear.size());
        std::string hexKey;
        // The -K option takes hexadecimal, so each character becomes two digits: '1' is written as
        // 31.
        for (const char* p = kTestKey; *p; ++p) {
            char h[3];
            std::snprintf(h, sizeof(h), "%02x", static_cast<unsigned char>(*p));
            hexKey += h;
        }
        // With -nopad the clear text must be whole 16-byte blocks; otherwise openssl fails and
        // this returns false.
        std::string cmd = "openssl enc -aes-128-ecb -nopad -K " + hexKey + " -in " + in + " -out " + out +
                          " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            return false;
        }
        std::ifstream result(out, std::ios::binary);
        cipher.assign(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
        // ECB without padding keeps the length, so another size means the output is incomplete.
        return cipher.size() == clear.size();
    }

    // Fills n - 1 bytes and puts their sum modulo 256 in the last. With n = 4 and seed 3 the bytes
    // are 3, 10, 17 and the sum 30. n must be at least 1.
    static Bytes payloadWithSum(size_t n, uint8_t seed)
    {
        Bytes p(n);
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < n; ++i) {
            p[i] = static_cast<uint8_t>(seed + i * 7);
            sum = static_cast<uint8_t>(sum + p[i]);
        }
        p[n - 1] = sum;
        return p;
    }

    std::string m_dir;
};

TEST_F(HostFrameEncrypted, Command12WithMatchingSumIsValidAndInClear)
{
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl not installed";
    }
    Bytes clear = payloadWithSum(32, 3);
    Bytes cipher;
    ASSERT_TRUE(opensslEncrypt(clear, cipher));
    // Makes sure the two differ, so finding the clear text in the frame later proves that it was
    // deciphered.
    ASSERT_NE(cipher, clear);
    Bytes f = hostFrame(0x12, 0, 0, 0xFFFF, 0x08, cipher);
    nettest::CLogCapture log;
    EXPECT_TRUE(hostframe::isValid(f.data(), f.size()));
    // The frame itself now holds the clear text, from the end of the 16-byte header.
    EXPECT_EQ(Bytes(f.begin() + 16, f.end()), clear);
    std::string line = "DealAESCmd crcSum = " + std::to_string(clear[31]) + ",crcSumCal = " +
                       std::to_string(clear[31]);
    EXPECT_EQ(log.count(line), 1u);
}

TEST_F(HostFrameEncrypted, Command12WithWrongSumIsInvalidAndLogsBoth)
{
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl not installed";
    }
    Bytes clear = payloadWithSum(32, 9);
    uint8_t expected = clear[31];
    // One more than the right sum differs from it even when 255 wraps to 0. The change is made
    // before enciphering, so the payload deciphers properly and just the sum is wrong.
    clear[31] = static_cast<uint8_t>(expected + 1);
    Bytes cipher;
    ASSERT_TRUE(opensslEncrypt(clear, cipher));
    Bytes f = hostFrame(0x12, 0, 0, 0xFFFF, 0x08, cipher);
    nettest::CLogCapture log;
    EXPECT_FALSE(hostframe::isValid(f.data(), f.size()));
    std::string line = "DealAESCmd crcSum = " + std::to_string(clear[31]) + ",crcSumCal = " +
                       std::to_string(expected);
    EXPECT_EQ(log.count(line), 1u);
}

TEST_F(HostFrameEncrypted, Command13KeepsFirst32BytesInClear)
{
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl not installed";
    }
    Bytes head(32);
    for (size_t i = 0; i < head.size(); ++i) {
        head[i] = static_cast<uint8_t>(0xC0 + i);
    }
    // The sum covers these 48 bytes alone. The head's bytes add up to 240 modulo 256, so a check
    // that took them in would reject the frame.
    Bytes tail = payloadWithSum(48, 5);
    Bytes cipher;
    ASSERT_TRUE(opensslEncrypt(tail, cipher));
    Bytes body = head;
    body.insert(body.end(), cipher.begin(), cipher.end());
    // With the bitmap: the payload starts at 48.
    Bytes bitmap(32, 0xFF);
    bitmap.insert(bitmap.end(), body.begin(), body.end());
    // Flags 0x09 join encryption (0x08) and bitmap (0x01). The frame is 16 header, 32 bitmap, 32
    // clear and 48 enciphered bytes, so the enciphered part starts at 80.
    Bytes f = hostFrame(0x13, 0, 0, 0xFFFF, 0x09, bitmap);
    EXPECT_TRUE(hostframe::isValid(f.data(), f.size()));
    EXPECT_EQ(Bytes(f.begin() + 48, f.begin() + 80), head);
    EXPECT_EQ(Bytes(f.begin() + 80, f.end()), tail);
}

TEST_F(HostFrameEncrypted, PayloadNotWholeBlocksIsInvalid)
{
    // 17 bytes whose last one is the sum of the others: left undeciphered,
    // it must not pass as proof of origin.
    Bytes clear = payloadWithSum(17, 1);
    Bytes f = hostFrame(0x16, 0, 0, 0xFFFF, 0x08, clear);
    EXPECT_FALSE(hostframe::isValid(f.data(), f.size()));
}

TEST_F(HostFrameEncrypted, NeverTouchesBytesPastLength)
{
    // length says 32 payload bytes, 16 more follow; only the 32 are deciphered.
    Bytes body(48, 0xAB);
    // The length field says 48, the header and 32 payload bytes, while the buffer holds 64.
    Bytes f = hostFrame(0x12, 0, 0, 0xFFFF, 0x08, body, 48);
    // The result does not matter here; what counts is which bytes the call changed.
    hostframe::isValid(f.data(), f.size());
    EXPECT_EQ(Bytes(f.begin() + 48, f.end()), Bytes(16, 0xAB));
}

}  // namespace
