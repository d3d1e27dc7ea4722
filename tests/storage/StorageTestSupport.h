#pragma once

// Small helpers of the storage tests: scratch folders, files, raw zip
// archives with any entry names, outside tools, locales built for a test.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace storage_test {

namespace fs = std::filesystem;

// A folder below the temporary folder, removed with everything in it.
class CScratch {
public:
    CScratch()
    {
        std::string pattern = (fs::temp_directory_path() / "bexon-storage-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~CScratch()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    const fs::path& path() const { return m_path; }
    std::string str(const std::string& below = "") const { return below.empty() ? m_path.string() : (m_path / below).string(); }

private:
    fs::path m_path;
};

inline std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool haveTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its exit status and what it printed.
inline int runCommand(const std::string& command, std::string* output = nullptr)
{
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output != nullptr)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One entry of a raw archive: name bytes as given (NUL, "..", backslash).
struct SRawEntry {
    std::string name;
    std::string data;
};

inline void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

inline void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A stored-entry archive with the exact names given (names ending in "/"
// are folders).
inline std::string rawArchive(const std::vector<SRawEntry>& entries)
{
    std::string out;
    std::string central;
    for (const SRawEntry& e : entries) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const uint32_t offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x5B9F);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(e.data.size()));
        put32(out, static_cast<uint32_t>(e.data.size()));
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;
        const bool folder = !e.name.empty() && e.name.back() == '/';
        put32(central, 0x02014B50);
        put16(central, 0x0314);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x5B9F);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(e.data.size()));
        put32(central, static_cast<uint32_t>(e.data.size()));
        put16(central, static_cast<uint32_t>(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, folder ? (040755u << 16) | 0x10 : (0100644u << 16));
        put32(central, offset);
        central += e.name;
    }
    const uint32_t centralAt = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

// Builds a locale (e.g. "de_DE", "UTF-8") below folder for LOCPATH; its name,
// or the empty text when localedef is not there or fails.
inline std::string buildLocale(const fs::path& folder, const std::string& source, const std::string& charmap)
{
    const std::string name = source + "." + charmap;
    fs::create_directories(folder);
    const std::string command = "localedef -i " + source + " -f " + charmap + " " + quoted((folder / name).string()) +
                                " >/dev/null 2>&1";
    if (!haveTool("localedef") || std::system(command.c_str()) != 0 || !fs::exists(folder / name))
        return std::string();
    return name;
}

// Sets an environment variable for the life of the object.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = ::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

}  // namespace storage_test
