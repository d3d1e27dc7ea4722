#include "core/AES.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "core/SecretSetting.h"

namespace aes128 {
namespace {

uint8_t xtime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00)); }

uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return p;
}

struct Tables {
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inv{};

    Tables()
    {
        // S-box: multiplicative inverse in GF(2^8) followed by the affine map.
        for (int i = 0; i < 256; ++i) {
            uint8_t x = 0;
            if (i != 0) {
                for (int j = 1; j < 256; ++j) {
                    if (gmul(static_cast<uint8_t>(i), static_cast<uint8_t>(j)) == 1) {
                        x = static_cast<uint8_t>(j);
                        break;
                    }
                }
            }
            uint8_t s = x;
            for (int k = 1; k < 5; ++k)
                s ^= static_cast<uint8_t>((x << k) | (x >> (8 - k)));
            s ^= 0x63;
            sbox[i] = s;
            inv[s] = static_cast<uint8_t>(i);
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

const uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

uint32_t subWord(uint32_t w)
{
    const auto& s = tables().sbox;
    return (uint32_t(s[(w >> 24) & 0xFF]) << 24) | (uint32_t(s[(w >> 16) & 0xFF]) << 16) |
           (uint32_t(s[(w >> 8) & 0xFF]) << 8) | s[w & 0xFF];
}

void addRoundKey(uint8_t state[16], const uint32_t* words)
{
    for (int c = 0; c < 4; ++c) {
        state[4 * c] ^= static_cast<uint8_t>(words[c] >> 24);
        state[4 * c + 1] ^= static_cast<uint8_t>(words[c] >> 16);
        state[4 * c + 2] ^= static_cast<uint8_t>(words[c] >> 8);
        state[4 * c + 3] ^= static_cast<uint8_t>(words[c]);
    }
}

// Byte 4c + r of the state is row r of column c.
void shiftRows(uint8_t s[16], bool inverse)
{
    uint8_t t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            t[4 * c + r] = s[4 * from + r];
        }
    }
    std::memcpy(s, t, 16);
}

void mixColumns(uint8_t s[16], bool inverse)
{
    const uint8_t m[4] = {2, 3, 1, 1};
    const uint8_t mi[4] = {14, 11, 13, 9};
    const uint8_t* row = inverse ? mi : m;
    for (int c = 0; c < 4; ++c) {
        uint8_t col[4];
        std::memcpy(col, s + 4 * c, 4);
        for (int r = 0; r < 4; ++r) {
            uint8_t v = 0;
            for (int k = 0; k < 4; ++k)
                v ^= gmul(col[k], row[(k - r + 4) % 4]);
            s[4 * c + r] = v;
        }
    }
}

}  // namespace

void ExpandKey(const uint8_t key[16], Schedule w)
{
    for (int i = 0; i < 4; ++i) {
        w[i] = (uint32_t(key[4 * i]) << 24) | (uint32_t(key[4 * i + 1]) << 16) |
               (uint32_t(key[4 * i + 2]) << 8) | key[4 * i + 3];
    }
    for (int i = 4; i < 44; ++i) {
        uint32_t t = w[i - 1];
        if (i % 4 == 0)
            t = subWord((t << 8) | (t >> 24)) ^ (uint32_t(kRcon[i / 4 - 1]) << 24);
        w[i] = w[i - 4] ^ t;
    }
}

void EncryptBlock(const Schedule w, uint8_t block[16])
{
    const auto& s = tables().sbox;
    addRoundKey(block, w);
    for (int round = 1; round <= 10; ++round) {
        for (int i = 0; i < 16; ++i)
            block[i] = s[block[i]];
        shiftRows(block, false);
        if (round != 10)
            mixColumns(block, false);
        addRoundKey(block, w + 4 * round);
    }
}

void DecryptBlock(const Schedule w, uint8_t block[16])
{
    const auto& inv = tables().inv;
    addRoundKey(block, w + 40);
    for (int round = 9; round >= 0; --round) {
        shiftRows(block, true);
        for (int i = 0; i < 16; ++i)
            block[i] = inv[block[i]];
        addRoundKey(block, w + 4 * round);
        if (round != 0)
            mixColumns(block, true);
    }
}

}  // namespace aes128

namespace {

struct SDefaultKey {
    std::mutex mutex;
    bool loaded = false;
    bool set = false;
    char key[16] = {0};
};

SDefaultKey& defaultKey()
{
    static SDefaultKey k;
    return k;
}

bool isValidKeyText(const std::string& text)
{
    if (text.size() != 16)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

bool CAES::LoadDefaultKey()
{
    SDefaultKey& k = defaultKey();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.loaded = true;
    k.set = false;
    std::memset(k.key, 0, sizeof(k.key));

    std::string text;
    std::string source;
    if (const char* env = std::getenv("BEXON_AES_KEY"); env && *env) {
        text = env;
        source = "BEXON_AES_KEY";
    } else {
        std::string path;
        if (const char* file = std::getenv("BEXON_AES_KEY_FILE"); file && *file)
            path = file;
        else if (const char* home = std::getenv("HOME"); home && *home)
            path = std::string(home) + "/.config/BexonService/aes.key";
        if (path.empty() || !ReadOwnerOnlyFile(path, text, 64, "CAES key")) {
            spdlog::warn("CAES no default key set; encrypted frames are refused");
            return false;
        }
        source = path;
    }
    if (!isValidKeyText(text)) {
        spdlog::error("CAES default key from {} refused: it must be exactly 16 ASCII digits",
                      source);
        std::fill(text.begin(), text.end(), '\0');
        return false;
    }
    std::memcpy(k.key, text.data(), 16);
    std::fill(text.begin(), text.end(), '\0');
    k.set = true;
    return true;
}

CAES::CAES()
{
    SDefaultKey& k = defaultKey();
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        if (k.loaded) {
            m_hasKey = k.set;
            std::memcpy(m_key, k.key, 16);
            return;
        }
    }
    LoadDefaultKey();
    std::lock_guard<std::mutex> lock(k.mutex);
    m_hasKey = k.set;
    std::memcpy(m_key, k.key, 16);
}

CAES::~CAES()
{
    volatile char* p = m_key;
    for (size_t i = 0; i < sizeof(m_key); ++i)
        p[i] = 0;
    std::memset(m_schedule, 0, sizeof(m_schedule));
}

void CAES::SetKey(const char* key)
{
    if (!key)
        return;
    size_t len = std::strlen(key);
    if (len != 16) {
        std::printf("SetKey keylen = %d", static_cast<int>(len));
        std::fflush(stdout);
    }
    std::memcpy(m_key, key, len < 16 ? len : 16);
    if (len >= 16)
        m_hasKey = true;
}

bool CAES::run(uint8_t* buffer, int length, bool encipher)
{
    if (length == 0 || length % 16 != 0) {
        std::printf(encipher
                        ? "The length of the plaintext character must be a multiple of 16,now len = %d"
                        : "The length of the ciphertext character must be a multiple of 16,now len = %d",
                    length);
        std::fflush(stdout);
        return false;
    }
    if (length < 0 || !m_hasKey || !buffer)
        return false;
    aes128::ExpandKey(reinterpret_cast<const uint8_t*>(m_key), m_schedule);
    for (int offset = 0; offset < length; offset += 16) {
        if (encipher)
            aes128::EncryptBlock(m_schedule, buffer + offset);
        else
            aes128::DecryptBlock(m_schedule, buffer + offset);
    }
    return true;
}

bool CAES::Aes(uint8_t* buffer, int length) { return run(buffer, length, true); }

bool CAES::DeAes(uint8_t* buffer, int length) { return run(buffer, length, false); }
