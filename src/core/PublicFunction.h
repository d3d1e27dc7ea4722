#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Class-wide helpers on files and bytes.
class CPublicFunction {
public:
    // Full paths of the regular files directly in folder whose path holds
    // every keyword.
    static std::vector<std::string> FindFilesInDir(const std::string& folder,
                                                   const std::vector<std::string>& keywords);
    // {stem, extension (with its dot)} of an existing file, else empty.
    static std::vector<std::string> GetFileNameByPath(const std::string& path);
    // Three characters per byte: '0' + high nibble, '0' + low nibble, space.
    static void ByteGroupToString(const uint8_t* bytes, uint32_t count, std::string& out);
    static void StringToByteGroup(uint8_t* out, uint32_t max, std::string text);
    // Appends the non-zero bytes as characters.
    static void Bytes2String(const uint8_t* bytes, uint32_t count, std::string& out);
    static bool isUtf8(const char* text);
    static bool isGbk(const uint8_t* bytes, int32_t count);
    static bool isDirCanWriteFile(const std::string& folder);
};
