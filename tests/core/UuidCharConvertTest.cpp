/*
 * Builds ids from known raw bytes and checks their text, order and randomness, then checks two
 * string helpers. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/CharConvert.h"
#include "core/Uuid.h"

namespace {

Uuid fromBytes(const uint8_t (&bytes)[16])
{
    // The copy writes through bytes() into id itself, so this relies on bytes() pointing at the
    // object's own storage.
    Uuid id;
    std::memcpy(const_cast<uint8_t*>(id.bytes()), bytes, 16);
    return id;
}

}  // namespace

TEST(Uuid, NullValue)
{
    Uuid a, b;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_EQ(a.toString("-", true), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, TextForms)
{
    const uint8_t seq[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Uuid id = fromBytes(seq);
    EXPECT_EQ(id.toString("", false), "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(id.toString("", true), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(id.toString("-", true), "00010203-0405-0607-0809-0A0B0C0D0E0F");
    EXPECT_EQ(id.toString("::", false), "00010203::0405::0607::0809::0a0b0c0d0e0f");
    // 32 hex digits plus four separators of two characters each: 32 + 4 * 2 = 40.
    EXPECT_EQ(id.toString("::", false).size(), 40u);
}

TEST(Uuid, OrderIsUnsignedBytewise)
{
    uint8_t low[16] = {0};
    uint8_t high[16] = {0};
    // Byte 3 decides: 0x7F is below 0x80 only as unsigned, since a signed 0x80 is -128. Byte 4
    // points the other way and must not count.
    low[3] = 0x7F;
    high[3] = 0x80;
    high[4] = 0x00;
    low[4] = 0xFF;
    EXPECT_TRUE(fromBytes(low) < fromBytes(high));
    EXPECT_FALSE(fromBytes(high) < fromBytes(low));
}

TEST(Uuid, RandomValuesDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Uuid::GenerateRandom().toString("-", true));
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(CharConvert, ReplaceFileNameSpace)
{
    // Each space gets a backslash of its own, also in a run or at either end.
    const std::pair<std::string, std::string> cases[] = {
        {"a  b", "a\\ \\ b"},
        {"plain", "plain"},
        {"", ""},
        {" x ", "\\ x\\ "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CCharConvert::ReplaceFileNameSpace(in), out) << in;
}

TEST(CharConvert, GbkConversionsPassThrough)
{
    const std::string text = "Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\xAD";
    EXPECT_EQ(CCharConvert::GbkToUtf8(text), text);
    EXPECT_EQ(CCharConvert::Utf8ToGbk(text.c_str()), text);
}
