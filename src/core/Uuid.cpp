#include "core/Uuid.h"

#include <cstring>
#include <random>

Uuid Uuid::GenerateRandom()
{
    // One generator per thread, seeded from the system's entropy source.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    Uuid id;
    for (int i = 0; i < 16; i += 8) {
        uint64_t value = generator();
        std::memcpy(id.m_bytes + i, &value, 8);
    }
    return id;
}

std::string Uuid::toString(const std::string& separator, bool upperCase) const
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(32 + 4 * separator.size());
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += separator;
        text += digits[m_bytes[i] >> 4];
        text += digits[m_bytes[i] & 0x0F];
    }
    return text;
}

bool operator==(const Uuid& a, const Uuid& b) { return std::memcmp(a.m_bytes, b.m_bytes, 16) == 0; }

bool operator<(const Uuid& a, const Uuid& b) { return std::memcmp(a.m_bytes, b.m_bytes, 16) < 0; }
