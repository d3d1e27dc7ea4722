#include "core/MD5.h"

#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

const uint8_t kPadding[64] = {0x80};

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

}  // namespace

MD5::MD5(const std::string& text)
{
    reset();
    init(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void MD5::reset()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_digest, 0, sizeof(m_digest));
}

void MD5::init(const uint8_t* input, uint64_t length)
{
    if (!input || length == 0)
        return;
    uint32_t index = (m_count[0] >> 3) & 0x3F;
    uint64_t bits = (static_cast<uint64_t>(m_count[1]) << 32 | m_count[0]) + (length << 3);
    m_count[0] = static_cast<uint32_t>(bits);
    m_count[1] = static_cast<uint32_t>(bits >> 32);

    uint64_t partLen = 64 - index;
    uint64_t i = 0;
    if (length >= partLen) {
        std::memcpy(&m_buffer[index], input, partLen);
        transform(m_buffer);
        for (i = partLen; i + 63 < length; i += 64)
            transform(&input[i]);
        index = 0;
    }
    std::memcpy(&m_buffer[index], &input[i], length - i);
}

const uint8_t* MD5::getDigest()
{
    uint32_t savedState[4];
    uint32_t savedCount[2];
    uint8_t savedBuffer[64];
    std::memcpy(savedState, m_state, sizeof(savedState));
    std::memcpy(savedCount, m_count, sizeof(savedCount));
    std::memcpy(savedBuffer, m_buffer, sizeof(savedBuffer));

    uint8_t bits[8];
    encode(m_count, bits, 8);
    uint32_t index = (m_count[0] >> 3) & 0x3F;
    uint32_t padLen = index < 56 ? 56 - index : 120 - index;
    init(kPadding, padLen);
    init(bits, 8);
    encode(m_state, m_digest, 16);

    std::memcpy(m_state, savedState, sizeof(savedState));
    std::memcpy(m_count, savedCount, sizeof(savedCount));
    std::memcpy(m_buffer, savedBuffer, sizeof(savedBuffer));
    return m_digest;
}

std::string MD5::toStr()
{
    static const char digits[] = "0123456789abcdef";
    const uint8_t* d = getDigest();
    std::string text;
    text.reserve(32);
    for (int i = 0; i < 16; ++i) {
        text += digits[d[i] >> 4];
        text += digits[d[i] & 0x0F];
    }
    return text;
}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    decode(block, x, 64);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = F(b, c, d);
            g = i;
        } else if (i < 32) {
            f = G(b, c, d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = H(b, c, d);
            g = (3 * i + 5) % 16;
        } else {
            f = I(b, c, d);
            g = (7 * i) % 16;
        }
        uint32_t next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::encode(const uint32_t* input, uint8_t* output, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<uint8_t>(input[i] & 0xFF);
        output[j + 1] = static_cast<uint8_t>((input[i] >> 8) & 0xFF);
        output[j + 2] = static_cast<uint8_t>((input[i] >> 16) & 0xFF);
        output[j + 3] = static_cast<uint8_t>((input[i] >> 24) & 0xFF);
    }
}

void MD5::decode(const uint8_t* input, uint32_t* output, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = uint32_t(input[j]) | (uint32_t(input[j + 1]) << 8) |
                    (uint32_t(input[j + 2]) << 16) | (uint32_t(input[j + 3]) << 24);
    }
}
