#include "core/PublicFunction.h"

#include <cstdio>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "core/Uuid.h"

namespace fs = std::filesystem;

namespace {

std::string withSlash(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '/')
        return folder;
    return folder + "/";
}

}  // namespace

std::vector<std::string> CPublicFunction::FindFilesInDir(const std::string& folder,
                                                         const std::vector<std::string>& keywords)
{
    std::vector<std::string> files;
    const std::string base = withSlash(folder);
    std::error_code ec;
    if (!fs::exists(base, ec))
        return files;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string pathText = it->path().string();
        bool all = true;
        for (const auto& keyword : keywords) {
            if (pathText.find(keyword) == std::string::npos) {
                all = false;
                break;
            }
        }
        if (all)
            files.push_back(base + it->path().filename().string());
    }
    return files;
}

std::vector<std::string> CPublicFunction::GetFileNameByPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::error_code ec;
    if (slash == std::string::npos || !fs::exists(path, ec))
        return {};
    const std::string name = path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {name, std::string()};
    return {name.substr(0, dot), name.substr(dot)};
}

void CPublicFunction::ByteGroupToString(const uint8_t* bytes, uint32_t count, std::string& out)
{
    if (!bytes)
        return;
    std::string text;
    text.reserve(static_cast<size_t>(count) * 3);
    for (uint32_t i = 0; i < count; ++i) {
        text += static_cast<char>(0x30 + (bytes[i] >> 4));
        text += static_cast<char>(0x30 + (bytes[i] & 0x0F));
        text += ' ';
    }
    out = std::move(text);
}

void CPublicFunction::StringToByteGroup(uint8_t* out, uint32_t max, std::string text)
{
    if (!out)
        return;
    const size_t groups = text.size() / 3;
    const size_t n = groups < max ? groups : max;
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint8_t>(((text[3 * i] & 0x0F) << 4) | (text[3 * i + 1] & 0x0F));
    }
}

void CPublicFunction::Bytes2String(const uint8_t* bytes, uint32_t count, std::string& out)
{
    if (!bytes)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] != 0)
            out += static_cast<char>(bytes[i]);
    }
}

bool CPublicFunction::isUtf8(const char* text)
{
    if (!text)
        return false;
    int expected = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        if (expected > 0) {
            if ((c & 0xC0) != 0x80)
                return false;
            --expected;
        } else if (c < 0x80) {
            continue;
        } else if (c == 0xFC || c == 0xFD) {
            expected = 5;
        } else if (c >= 0xF8) {
            expected = 4;
        } else if (c >= 0xF0) {
            expected = 3;
        } else if (c >= 0xE0) {
            expected = 2;
        } else if (c >= 0xC0) {
            expected = 1;
        } else {
            return false;
        }
    }
    return expected == 0;
}

bool CPublicFunction::isGbk(const uint8_t* bytes, int32_t count)
{
    if (count < 1)
        return true;
    if (!bytes)
        return false;
    int32_t i = 0;
    while (i < count) {
        const uint8_t c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF)
            return false;
        // A lead byte needs its partner inside the given bytes.
        if (i + 1 >= count)
            return false;
        const uint8_t next = bytes[i + 1];
        if (next < 0x40 || next == 0xF7 || next == 0xFF)
            return false;
        i += 2;
    }
    return true;
}

bool CPublicFunction::isDirCanWriteFile(const std::string& folder)
{
    const std::string path = withSlash(folder) + Uuid::GenerateRandom().toString("-", true);
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        spdlog::error("dir:{} can't write file!!", folder);
        return false;
    }
    std::fclose(file);
    std::remove(path.c_str());
    return true;
}
