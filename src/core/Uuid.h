#pragma once

#include <cstdint>
#include <string>

// The service's own 16-byte id, stamped on frame envelopes and probe files.
class Uuid {
public:
    Uuid() = default;
    ~Uuid() = default;

    // A new random value on every call (safe on any thread).
    static Uuid GenerateRandom();

    // 32 hex digits in groups 8-4-4-4-12 with the separator between groups.
    std::string toString(const std::string& separator, bool upperCase) const;

    const uint8_t* bytes() const { return m_bytes; }

    friend bool operator==(const Uuid& a, const Uuid& b);
    friend bool operator<(const Uuid& a, const Uuid& b);

private:
    uint8_t m_bytes[16] = {0};
};
