#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The bytes of a plain record, for comparing packed layouts.
template <typename T>
std::vector<uint8_t> bytesOf(const T& record)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}
