// Writer half of the zip archive layer: every entry stored, a "UT" time
// block in both headers, no ZIP64.

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <zlib.h>

#include "storage/LocaleText.h"
#include "storage/ZipArchive.h"

namespace {

std::atomic<ZRESULT> g_lastWriteResult{ZR_OK};

ZRESULT recordWrite(ZRESULT result)
{
    g_lastWriteResult = result;
    return result;
}

constexpr size_t kWriteBufferSize = 16384;
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;
constexpr size_t kMaxEntries = 65535;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kVersionMadeBy = 0x0B17;
constexpr uint16_t kLocalExtraSize = 17;
constexpr uint16_t kCentralExtraSize = 9;
constexpr uint32_t kFolderAttributes = 0x41C00010;
constexpr uint32_t kStreamAttributes = 0x80000000;

// Little-endian fields of a header being built.
class CBytes {
public:
    void u8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::string& s) { m_bytes.insert(m_bytes.end(), s.begin(), s.end()); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// One central directory record.
struct ZList {
    uint16_t flags = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t externalAttributes = 0;
    uint32_t offset = 0;
    uint32_t mtime = 0;
    std::string name;
};

// The source of the entry being added.
struct Source {
    std::FILE* stream = nullptr;
    bool own = false;
    const uint8_t* block = nullptr;
    uint64_t blockLength = 0;
    uint64_t blockPos = 0;
    bool folder = false;
    int64_t expected = -1;  // -1: not known
    int64_t limit = -1;     // bytes to take from a stream that is not a file
    uint32_t externalAttributes = kStreamAttributes;
    time_t atime = 0;
    time_t mtime = 0;
    time_t ctime = 0;

    ~Source()
    {
        if (own && stream != nullptr)
            std::fclose(stream);
    }
    // Bytes read into buffer; -1 on a read error.
    int64_t read(uint8_t* buffer, size_t n, uint64_t taken)
    {
        if (folder)
            return 0;
        if (block != nullptr) {
            const uint64_t left = blockLength - blockPos;
            const size_t k = static_cast<size_t>(left < n ? left : n);
            std::memcpy(buffer, block + blockPos, k);
            blockPos += k;
            return static_cast<int64_t>(k);
        }
        if (limit >= 0) {
            const uint64_t left = static_cast<uint64_t>(limit) - taken;
            if (left < n)
                n = static_cast<size_t>(left);
            if (n == 0)
                return 0;
        }
        const size_t k = std::fread(buffer, 1, n, stream);
        if (k < n && std::ferror(stream))
            return -1;
        return static_cast<int64_t>(k);
    }
};

// The fields that local and central headers share, from the version needed
// to the name length.
void sharedFields(CBytes& h, const ZList& e)
{
    h.u16(kVersionNeeded);
    h.u16(e.flags);
    h.u16(0);  // stored
    h.u16(e.dosTime);
    h.u16(e.dosDate);
    h.u32(e.crc);
    h.u32(e.compressedSize);
    h.u32(e.size);
    h.u16(static_cast<uint32_t>(e.name.size()));
}

void dosStamp(time_t t, uint16_t& date, uint16_t& time)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    date = static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) % 128) * 512 + (tm.tm_mon + 1) * 32 + tm.tm_mday);
    time = static_cast<uint16_t>(tm.tm_hour * 2048 + tm.tm_min * 32 + tm.tm_sec / 2);
}

struct TZip {
    std::FILE* out = nullptr;
    bool ownFile = false;
    uint8_t* block = nullptr;
    uint64_t blockLength = 0;
    uint64_t start = 0;
    bool canSeek = false;
    uint64_t pos = 0;      // write position, from start
    uint64_t written = 0;  // end of the archive, from start
    ZRESULT error = ZR_OK;
    bool finished = false;
    std::vector<ZList> entries;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kWriteBufferSize);

    ZRESULT write(const void* data, size_t n)
    {
        if (block != nullptr) {
            if (pos + n >= blockLength) {
                error = ZR_MEMSIZE;
                return error;
            }
            std::memcpy(block + pos, data, n);
            pos += n;
        } else if (out != nullptr) {
            const size_t k = std::fwrite(data, 1, n, out);
            pos += k;
            if (k != n) {
                if (pos > written)
                    written = pos;
                return ZR_WRITE;
            }
        } else {
            error = ZR_NOTINITED;
            return error;
        }
        if (pos > written)
            written = pos;
        return ZR_OK;
    }
    ZRESULT write(const CBytes& bytes) { return write(bytes.bytes().data(), bytes.bytes().size()); }

    ZRESULT seek(uint64_t to)
    {
        if (!canSeek) {
            error = ZR_SEEK;
            return error;
        }
        if (block != nullptr) {
            if (to >= blockLength) {
                error = ZR_MEMSIZE;
                return error;
            }
        } else if (out == nullptr || fseeko(out, static_cast<off_t>(start + to), SEEK_SET) != 0) {
            error = ZR_SEEK;
            return error;
        }
        pos = to;
        return ZR_OK;
    }

    void localHeader(CBytes& h, const ZList& e, uint32_t atime, uint32_t ctime) const
    {
        h.u32(0x04034B50);
        sharedFields(h, e);
        h.u16(kLocalExtraSize);
        h.text(e.name);
        h.u16(0x5455);
        h.u16(13);
        h.u8(0x07);
        h.u32(e.mtime);
        h.u32(atime);
        h.u32(ctime);
    }

    ZRESULT add(std::string name, Source& src);
    ZRESULT finish();
};

}  // namespace

namespace {

ZRESULT TZip::add(std::string name, Source& src)
{
    if (error != ZR_OK)
        return ZR_FAILED;
    if (finished)
        return ZR_ENDED;
    if (name.empty())
        return ZR_ARGS;
    if (name.size() > kZipMaxPath)
        name.resize(kZipMaxPath);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (src.folder && name.back() != '/') {
        if (name.size() == kZipMaxPath)
            name.pop_back();
        name += '/';
    }
    if (entries.size() >= kMaxEntries)
        return ZR_ARGS;
    const uint64_t headerSize = 30 + name.size() + kLocalExtraSize;
    if (src.expected > 0 &&
        (static_cast<uint64_t>(src.expected) > kMaxOffset || written + headerSize + src.expected > kMaxOffset))
        return ZR_ARGS;

    ZList e;
    e.name = name;
    e.flags = 8;
    e.externalAttributes = src.externalAttributes;
    e.mtime = static_cast<uint32_t>(src.mtime);
    dosStamp(src.mtime, e.dosDate, e.dosTime);
    e.compressedSize = src.expected >= 0 ? static_cast<uint32_t>(src.expected) : 0;
    e.size = src.expected >= 0 ? static_cast<uint32_t>(src.expected) : 0xFFFFFFFF;
    const uint32_t provisional = e.compressedSize;
    const uint64_t headerAt = written;
    if (start + headerAt > kMaxOffset)
        return ZR_ARGS;
    e.offset = static_cast<uint32_t>(start + headerAt);
    const auto atime = static_cast<uint32_t>(src.atime);
    const auto ctime = static_cast<uint32_t>(src.ctime);

    CBytes header;
    localHeader(header, e, atime, ctime);
    if (ZRESULT r = write(header); r != ZR_OK)
        return r;

    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t taken = 0;
    for (;;) {
        const int64_t n = src.read(buffer.data(), buffer.size(), taken);
        if (n < 0)
            return ZR_READ;
        if (n == 0)
            break;
        if (taken + n > kMaxOffset || written + n > kMaxOffset) {
            // Past what 32-bit sizes and offsets can describe.
            error = ZR_ARGS;
            return error;
        }
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
        taken += static_cast<uint64_t>(n);
        if (ZRESULT r = write(buffer.data(), static_cast<size_t>(n)); r != ZR_OK)
            return r;
    }
    e.crc = static_cast<uint32_t>(crc);
    e.compressedSize = static_cast<uint32_t>(taken);
    e.size = static_cast<uint32_t>(taken);

    if (canSeek) {
        e.flags = 0;
        const uint64_t end = written;
        if (ZRESULT r = seek(headerAt); r != ZR_OK)
            return r;
        CBytes fixed;
        localHeader(fixed, e, atime, ctime);
        if (ZRESULT r = write(fixed); r != ZR_OK)
            return r;
        if (ZRESULT r = seek(end); r != ZR_OK)
            return r;
    } else {
        if (provisional != e.compressedSize)
            return ZR_NOCHANGE;
        CBytes descriptor;
        descriptor.u32(0x08074B50);
        descriptor.u32(e.crc);
        descriptor.u32(e.compressedSize);
        descriptor.u32(e.size);
        if (ZRESULT r = write(descriptor); r != ZR_OK)
            return r;
    }
    entries.push_back(std::move(e));
    return ZR_OK;
}

ZRESULT TZip::finish()
{
    if (finished)
        return ZR_OK;
    finished = true;
    const uint64_t centralAt = written;
    for (const ZList& e : entries) {
        CBytes h;
        h.u32(0x02014B50);
        h.u16(kVersionMadeBy);
        sharedFields(h, e);
        h.u16(kCentralExtraSize);
        h.u16(0);
        h.u16(0);
        h.u16(0);
        h.u32(e.externalAttributes);
        h.u32(e.offset);
        h.text(e.name);
        h.u16(0x5455);
        h.u16(5);
        h.u8(0x07);
        h.u32(e.mtime);
        if (start + written + h.bytes().size() + 22 > kMaxOffset)
            return ZR_WRITE;
        if (ZRESULT r = write(h); r != ZR_OK)
            return r == ZR_MEMSIZE ? r : ZR_WRITE;
    }
    const auto count = static_cast<uint32_t>(entries.size());
    CBytes end;
    end.u32(0x06054B50);
    end.u16(0);
    end.u16(0);
    end.u16(count);
    end.u16(count);
    end.u32(static_cast<uint32_t>(written - centralAt));
    end.u32(static_cast<uint32_t>(start + centralAt));
    end.u16(0);
    entries.clear();
    entries.shrink_to_fit();
    ZRESULT r = write(end);
    if (r == ZR_OK && out != nullptr && std::fflush(out) != 0)
        r = ZR_WRITE;
    return r;
}

ZRESULT writerOf(HZIP zip, TZip*& state)
{
    if (zip == nullptr)
        return ZR_ARGS;
    if (zip->kind != kZipWriterKind)
        return ZR_ZMODE;
    state = static_cast<TZip*>(zip->state);
    return ZR_OK;
}

HZIP handleOf(TZip* state)
{
    recordWrite(ZR_OK);
    return new HZIP__{kZipWriterKind, state};
}

// Size, times and attributes of a stream's file; false when it is no regular file.
bool describeFile(std::FILE* stream, Source& src)
{
    struct stat st {};
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    src.expected = st.st_size;
    src.atime = st.st_atime;
    src.mtime = st.st_mtime;
    src.ctime = st.st_ctime;
    src.externalAttributes = (static_cast<uint32_t>(st.st_mode) << 16) | (S_ISDIR(st.st_mode) ? 0x10 : 0) |
                             ((st.st_mode & S_IWUSR) == 0 ? 0x01 : 0);
    return true;
}

void currentTimes(Source& src)
{
    const time_t now = std::time(nullptr);
    src.atime = src.mtime = src.ctime = now;
}

ZRESULT addFromStream(TZip* z, const char* name, std::FILE* stream, bool own, int64_t length)
{
    Source src;
    src.stream = stream;
    src.own = own;
    if (describeFile(stream, src)) {
        if (fseeko(stream, 0, SEEK_SET) != 0)
            return ZR_SEEK;
    } else {
        currentTimes(src);
        src.expected = length;
        src.limit = length;
    }
    return z->add(name, src);
}

}  // namespace

HZIP CreateZip(const char* path, const char* /*password*/)
{
    if (path == nullptr || *path == '\0') {
        recordWrite(ZR_ARGS);
        return nullptr;
    }
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        recordWrite(ZR_NOFILE);
        return nullptr;
    }
    auto* z = new TZip;
    z->out = out;
    z->ownFile = true;
    z->canSeek = true;
    return handleOf(z);
}

HZIP CreateZip(const wchar_t* path, const char* password)
{
    std::string local;
    if (path == nullptr || !CLocaleText::WideToLocal(path, local) || local.size() > kZipMaxPath) {
        recordWrite(ZR_NOFILE);
        return nullptr;
    }
    return CreateZip(local.c_str(), password);
}

HZIP CreateZipHandle(std::FILE* stream, const char* /*password*/)
{
    if (stream == nullptr) {
        recordWrite(ZR_ARGS);
        return nullptr;
    }
    auto* z = new TZip;
    z->out = stream;
    struct stat st {};
    const off_t at = ftello(stream);
    z->canSeek = fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode) && at >= 0;
    z->start = z->canSeek ? static_cast<uint64_t>(at) : 0;
    return handleOf(z);
}

HZIP CreateZip(void* block, unsigned length, const char* /*password*/)
{
    if (length == 0) {
        recordWrite(ZR_MEMSIZE);
        return nullptr;
    }
    if (block == nullptr) {
        recordWrite(ZR_ARGS);
        return nullptr;
    }
    auto* z = new TZip;
    z->block = static_cast<uint8_t*>(block);
    z->blockLength = length;
    z->canSeek = true;
    return handleOf(z);
}

ZRESULT ZipAdd(HZIP zip, const char* name, const char* sourcePath)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    if (name == nullptr || sourcePath == nullptr)
        return recordWrite(ZR_ARGS);
    if (z->error != ZR_OK)
        return recordWrite(ZR_FAILED);
    if (z->finished)
        return recordWrite(ZR_ENDED);
    std::FILE* in = std::fopen(sourcePath, "rb");
    if (in == nullptr)
        return recordWrite(ZR_NOFILE);
    return recordWrite(addFromStream(z, name, in, true, -1));
}

ZRESULT ZipAdd(HZIP zip, const wchar_t* name, const wchar_t* sourcePath)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    if (name == nullptr || sourcePath == nullptr)
        return recordWrite(ZR_ARGS);
    std::string localName;
    std::string localPath;
    if (!CLocaleText::WideToLocal(name, localName))
        return recordWrite(ZR_ARGS);
    if (!CLocaleText::WideToLocal(sourcePath, localPath) || localPath.size() > kZipMaxPath)
        return recordWrite(ZR_NOFILE);
    return ZipAdd(zip, localName.c_str(), localPath.c_str());
}

ZRESULT ZipAdd(HZIP zip, const char* name, const void* block, unsigned length)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    if (name == nullptr || block == nullptr || length == 0)
        return recordWrite(ZR_ARGS);
    Source src;
    src.block = static_cast<const uint8_t*>(block);
    src.blockLength = length;
    src.expected = length;
    currentTimes(src);
    return recordWrite(z->add(name, src));
}

ZRESULT ZipAddHandle(HZIP zip, const char* name, std::FILE* stream, int64_t length)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    if (name == nullptr || stream == nullptr)
        return recordWrite(ZR_ARGS);
    return recordWrite(addFromStream(z, name, stream, false, length < 0 ? -1 : length));
}

ZRESULT ZipAddFolder(HZIP zip, const char* name)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    if (name == nullptr)
        return recordWrite(ZR_ARGS);
    Source src;
    src.folder = true;
    src.expected = 0;
    src.externalAttributes = kFolderAttributes;
    currentTimes(src);
    return recordWrite(z->add(name, src));
}

ZRESULT ZipGetMemory(HZIP zip, void** block, unsigned long* length)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    if (z->block == nullptr)
        return recordWrite(ZR_NOTMMAP);
    const ZRESULT r = z->finish();
    if (block != nullptr)
        *block = z->block;
    if (length != nullptr)
        *length = static_cast<unsigned long>(z->written);
    return recordWrite(r);
}

ZRESULT CloseZipZ(HZIP zip)
{
    TZip* z = nullptr;
    if (ZRESULT r = writerOf(zip, z); r != ZR_OK)
        return recordWrite(r);
    ZRESULT r = z->finish();
    if (z->ownFile && z->out != nullptr && std::fclose(z->out) != 0 && r == ZR_OK)
        r = ZR_WRITE;
    delete z;
    delete zip;
    return recordWrite(r);
}

bool IsZipHandleZ(HZIP zip)
{
    return zip != nullptr && zip->kind == kZipWriterKind;
}

unsigned FormatZipMessageZ(ZRESULT code, char* buffer, unsigned size)
{
    return ZipFormatMessage(code == ZR_RECENT ? g_lastWriteResult.load() : code, buffer, size);
}
