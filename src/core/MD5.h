#pragma once

#include <cstdint>
#include <string>

// MD5 digest (RFC 1321).
class MD5 {
public:
    explicit MD5(const std::string& text);

    // Absorbs further bytes.
    void init(const uint8_t* input, uint64_t length);
    // Finishes a copy of the running state; more bytes may follow.
    const uint8_t* getDigest();
    // The digest as 32 lower-case hex digits.
    std::string toStr();

private:
    void reset();
    void transform(const uint8_t block[64]);
    static void encode(const uint32_t* input, uint8_t* output, size_t length);
    static void decode(const uint8_t* input, uint32_t* output, size_t length);

    uint32_t m_state[4];
    uint32_t m_count[2];  // bits absorbed, low word first
    uint8_t m_buffer[64];
    uint8_t m_digest[16];
};
