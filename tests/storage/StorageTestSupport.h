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

inline void put64(std::string& out, uint64_t v)
{
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

inline uint32_t crcOf(const std::string& data)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// One record of a crafted archive: the data as it lies in the archive, the
// method (0 stored, 8 deflated) and the size and CRC it declares.
struct SZipRecord {
    std::string name;
    std::string data;
    uint16_t method = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
};

// A record storing data as it is.
inline SZipRecord storedRecord(const std::string& name, const std::string& data)
{
    return {name, data, 0, static_cast<uint32_t>(data.size()), crcOf(data)};
}

// A record deflating data (raw deflate, as zip keeps it).
inline SZipRecord deflatedRecord(const std::string& name, const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return {name, out, 8, static_cast<uint32_t>(data.size()), crcOf(data)};
}

// The fields both headers of a record share, from the version needed to
// the extra field's length.
inline void putRecordFields(std::string& out, const SZipRecord& r)
{
    put16(out, 20);
    put16(out, 0);
    put16(out, r.method);
    put16(out, 0);
    put16(out, 0x5B9F);
    put32(out, r.crc);
    put32(out, static_cast<uint32_t>(r.data.size()));
    put32(out, r.size);
    put16(out, static_cast<uint32_t>(r.name.size()));
    put16(out, 0);
}

// The local header of a record followed by its data.
inline std::string localRecord(const SZipRecord& r)
{
    std::string out;
    put32(out, 0x04034B50);
    putRecordFields(out, r);
    return out + r.name + r.data;
}

// The central directory record of a record whose local header is at offset.
inline std::string centralRecord(const SZipRecord& r, uint32_t offset)
{
    std::string out;
    const bool folder = !r.name.empty() && r.name.back() == '/';
    put32(out, 0x02014B50);
    put16(out, 0x0314);
    putRecordFields(out, r);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, folder ? (040755u << 16) | 0x10 : (0100644u << 16));
    put32(out, offset);
    return out + r.name;
}

// The end records after a central directory of count records; past 65535
// records the zip64 end record and its locator come first.
inline std::string endRecords(uint64_t count, uint64_t centralAt, uint64_t centralSize)
{
    std::string out;
    const bool zip64 = count > 0xFFFF;
    if (zip64) {
        const uint64_t recordAt = centralAt + centralSize;
        put32(out, 0x06064B50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, centralSize);
        put64(out, centralAt);
        put32(out, 0x07064B50);
        put32(out, 0);
        put64(out, recordAt);
        put32(out, 1);
    }
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(count));
    put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(count));
    put32(out, static_cast<uint32_t>(centralSize));
    put32(out, static_cast<uint32_t>(centralAt));
    put16(out, 0);
    return out;
}

// An archive of the records one after the other.
inline std::string craftedArchive(const std::vector<SZipRecord>& records)
{
    std::string out;
    std::string central;
    for (const SZipRecord& r : records) {
        central += centralRecord(r, static_cast<uint32_t>(out.size()));
        out += localRecord(r);
    }
    const uint64_t centralAt = out.size();
    return out + central + endRecords(records.size(), centralAt, central.size());
}

// Two central records naming one local record and its data.
inline std::string overlappingArchive(const std::string& first, const std::string& second, const std::string& data)
{
    const SZipRecord a = storedRecord(first, data);
    SZipRecord b = a;
    b.name = second;
    const std::string local = localRecord(a);
    const std::string central = centralRecord(a, 0) + centralRecord(b, 0);
    return local + central + endRecords(2, local.size(), central.size());
}

// A stored-entry archive with the exact names given (names ending in "/"
// are folders).
inline std::string rawArchive(const std::vector<SRawEntry>& entries)
{
    std::vector<SZipRecord> records;
    for (const SRawEntry& e : entries)
        records.push_back(storedRecord(e.name, e.data));
    return craftedArchive(records);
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
