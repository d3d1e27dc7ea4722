// Reader half of the zip archive layer, over minizip's reader: stored and
// deflated entries from a file, a stream or memory. Extraction stays below
// the base folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unzip.h>

#include "storage/FileReplace.h"
#include "storage/LocaleText.h"
#include "storage/ZipArchive.h"

namespace {

std::atomic<ZRESULT> g_lastReadResult{ZR_OK};

ZRESULT recordRead(ZRESULT result)
{
    g_lastReadResult = result;
    return result;
}

constexpr size_t kReadBufferSize = 16384;

// What minizip reads through: a file opened here, a caller's stream or a
// memory block.
struct LUFILE {
    std::FILE* stream = nullptr;
    bool own = false;
    uint64_t initial = 0;
    const uint8_t* block = nullptr;
    uint64_t length = 0;
    uint64_t pos = 0;
    bool error = false;
};

voidpf lufileOpen(voidpf, const void* source, int)
{
    return const_cast<void*>(source);
}

uLong lufileRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* f = static_cast<LUFILE*>(stream);
    if (f->block != nullptr) {
        const uint64_t left = f->pos < f->length ? f->length - f->pos : 0;
        const uint64_t n = left < size ? left : size;
        std::memcpy(buffer, f->block + f->pos, static_cast<size_t>(n));
        f->pos += n;
        return static_cast<uLong>(n);
    }
    if (f->stream == nullptr)
        return 0;
    const size_t n = std::fread(buffer, 1, size, f->stream);
    if (n < size && std::ferror(f->stream))
        f->error = true;
    return static_cast<uLong>(n);
}

uLong lufileWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T lufileTell(voidpf, voidpf stream)
{
    auto* f = static_cast<LUFILE*>(stream);
    if (f->block != nullptr)
        return f->pos;
    if (f->stream == nullptr)
        return static_cast<ZPOS64_T>(-1);
    const off_t at = ftello(f->stream);
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at) - f->initial;
}

long lufileSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<LUFILE*>(stream);
    if (f->block != nullptr) {
        uint64_t to = 0;
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: to = offset; break;
        case ZLIB_FILEFUNC_SEEK_CUR: to = f->pos + offset; break;
        case ZLIB_FILEFUNC_SEEK_END: to = f->length + offset; break;
        default: return -1;
        }
        if (to > f->length)
            return -1;
        f->pos = to;
        return 0;
    }
    if (f->stream == nullptr || offset > static_cast<ZPOS64_T>(LLONG_MAX / 2))
        return -1;
    const auto off = static_cast<off_t>(offset);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: return fseeko(f->stream, static_cast<off_t>(f->initial) + off, SEEK_SET) == 0 ? 0 : -1;
    case ZLIB_FILEFUNC_SEEK_CUR: return fseeko(f->stream, off, SEEK_CUR) == 0 ? 0 : -1;
    case ZLIB_FILEFUNC_SEEK_END: return fseeko(f->stream, off, SEEK_END) == 0 ? 0 : -1;
    default: return -1;
    }
}

int lufileClose(voidpf, voidpf stream)
{
    auto* f = static_cast<LUFILE*>(stream);
    if (f->own && f->stream != nullptr)
        std::fclose(f->stream);
    f->stream = nullptr;
    f->own = false;
    return 0;
}

int lufileError(voidpf, voidpf stream)
{
    return static_cast<LUFILE*>(stream)->error ? 1 : 0;
}

struct TUnzip {
    unzFile archive = nullptr;
    LUFILE* source = nullptr;
    uint64_t count = 0;
    int position = -1;     // minizip's current entry
    int currentOpen = -1;  // entry whose data is open for reading
    int cachedIndex = -1;
    ZIPENTRY cached{};
    bool cachedEncrypted = false;
    std::string password;
    std::vector<char> buffer;
    std::string base;
    // Bytes the extraction calls may still write.
    uint64_t budget = UINT64_MAX;
    // Bytes of the open entry's data extracted so far.
    uint64_t openBytes = 0;

    void closeData()
    {
        if (currentOpen >= 0) {
            unzCloseCurrentFile(archive);
            currentOpen = -1;
        }
    }
    ZRESULT moveTo(int index);
    ZRESULT item(int index, ZIPENTRY* entry);
    // Opens the entry's data (index current); the result of the opening.
    ZRESULT openData(int index);
};

ZRESULT readerOf(HZIP zip, TUnzip*& state)
{
    if (zip == nullptr)
        return ZR_ARGS;
    if (zip->kind != kZipReaderKind)
        return ZR_ZMODE;
    state = static_cast<TUnzip*>(zip->state);
    return ZR_OK;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

// Drops drive prefixes, leading separators and every ".." component that
// could lead above the base folder.
std::string CleanZipEntryName(std::string name)
{
    for (bool changed = true; changed;) {
        changed = false;
        if (name.size() >= 2 && name[1] == ':') {
            name.erase(0, 2);
            changed = true;
        }
        if (!name.empty() && isSeparator(name[0])) {
            name.erase(0, 1);
            changed = true;
        }
        if (name.size() >= 3 && name[0] == '.' && name[1] == '.' && isSeparator(name[2])) {
            name.erase(0, 3);
            changed = true;
        }
        size_t cut = std::string::npos;
        for (size_t i = 3; i < name.size(); ++i)
            if (isSeparator(name[i]) && name[i - 1] == '.' && name[i - 2] == '.' && isSeparator(name[i - 3]))
                cut = i;
        if (cut != std::string::npos) {
            name.erase(0, cut + 1);
            changed = true;
        }
        if (name == "..") {
            name.clear();
            changed = true;
        } else if (name.size() >= 3 && name.compare(name.size() - 2, 2, "..") == 0 &&
                   isSeparator(name[name.size() - 3])) {
            name.erase(name.size() - 2);
            changed = true;
        }
    }
    return name;
}

namespace {

ZRESULT TUnzip::moveTo(int index)
{
    if (position < 0 || index < position) {
        if (unzGoToFirstFile(archive) != UNZ_OK) {
            position = -1;
            return ZR_CORRUPT;
        }
        position = 0;
    }
    while (position < index) {
        if (unzGoToNextFile(archive) != UNZ_OK) {
            position = -1;
            return ZR_CORRUPT;
        }
        ++position;
    }
    return ZR_OK;
}

time_t dosToLocal(uLong dosDate)
{
    const auto date = static_cast<uint32_t>(dosDate >> 16);
    const auto time = static_cast<uint32_t>(dosDate & 0xFFFF);
    std::tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 1980 - 1900;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Unix times of a "UT" block of a local extra field.
void readUnixTimes(const std::vector<uint8_t>& extra, ZIPENTRY& e)
{
    size_t at = 0;
    while (at + 4 <= extra.size()) {
        const unsigned id = extra[at] | extra[at + 1] << 8;
        const unsigned size = extra[at + 2] | extra[at + 3] << 8;
        if (id == 0x5455) {
            if (at + 5 > extra.size())
                return;
            const unsigned flags = extra[at + 4];
            size_t p = at + 5;
            time_t* targets[3] = {&e.mtime, &e.atime, &e.ctime};
            for (int bit = 0; bit < 3; ++bit) {
                if ((flags & (1u << bit)) == 0)
                    continue;
                if (p + 4 > extra.size())
                    return;
                *targets[bit] = static_cast<time_t>(le32(extra, p));
                p += 4;
            }
            return;
        }
        at += 4 + size;
    }
}

uint64_t unixMode(const unz_file_info64& info)
{
    const unsigned host = (info.version >> 8) & 0xFF;
    const uint32_t ext = static_cast<uint32_t>(info.external_fa);
    uint64_t mode = ext >> 16;
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        if (ext & 0x10)
            mode |= 0x4000;
        if (ext & 0x01)
            mode &= ~static_cast<uint64_t>(0x80);
    } else if ((ext & 0x00800000) == 0) {
        mode &= ~static_cast<uint64_t>(0x80);
    }
    return mode;
}

ZRESULT TUnzip::item(int index, ZIPENTRY* entry)
{
    if (index < -1 || static_cast<uint64_t>(index + 1) > count)
        return ZR_ARGS;
    closeData();
    if (index == -1) {
        std::memset(entry, 0, sizeof(*entry));
        entry->index = static_cast<int>(count);
        return ZR_OK;
    }
    if (index == cachedIndex) {
        *entry = cached;
        return ZR_OK;
    }
    if (ZRESULT r = moveTo(index); r != ZR_OK)
        return r;
    unz_file_info64 info{};
    char raw[1025] = {};
    if (unzGetCurrentFileInfo64(archive, &info, raw, 1024, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZR_CORRUPT;
    const size_t rawLength = info.size_filename < 1024 ? info.size_filename : 1024;
    // A NUL byte inside the name would hide what follows it.
    if (std::strlen(raw) != rawLength)
        return ZR_CORRUPT;
    int method = 0;
    int level = 0;
    const int opened = unzOpenCurrentFile2(archive, &method, &level, 1);
    if (opened != UNZ_OK)
        return opened == UNZ_ERRNO ? ZR_READ : ZR_CORRUPT;
    const ZPOS64_T dataAt = unzGetCurrentFileZStreamPos64(archive);
    std::vector<uint8_t> extra;
    const int extraSize = unzGetLocalExtrafield(archive, nullptr, 0);
    if (extraSize > 0) {
        extra.resize(static_cast<size_t>(extraSize));
        if (unzGetLocalExtrafield(archive, extra.data(), static_cast<unsigned>(extra.size())) != extraSize) {
            unzCloseCurrentFile(archive);
            return ZR_READ;
        }
    } else if (extraSize < 0) {
        unzCloseCurrentFile(archive);
        return ZR_READ;
    }
    unzCloseCurrentFile(archive);
    // The local header holds the central record's name length (minizip
    // checks it) and the local extra field.
    const uint64_t headerSize = 30 + info.size_filename + static_cast<uint64_t>(extra.size());
    if (dataAt < headerSize)
        return ZR_CORRUPT;

    ZIPENTRY e{};
    e.index = index;
    std::string name = CleanZipEntryName(std::string(raw, rawLength));
    if (name.size() > kZipMaxPath)
        name.resize(kZipMaxPath);
    std::memcpy(e.name, name.data(), name.size());
    e.attr = unixMode(info);
    e.atime = e.ctime = e.mtime = dosToLocal(info.dosDate);
    readUnixTimes(extra, e);
    e.comp_size = static_cast<int64_t>(info.compressed_size);
    e.unc_size = static_cast<int64_t>(info.uncompressed_size);
    e.header_offset = dataAt - headerSize;
    e.data_offset = dataAt;
    cached = e;
    cachedIndex = index;
    cachedEncrypted = (info.flag & 1) != 0;
    *entry = e;
    return ZR_OK;
}

ZRESULT TUnzip::openData(int index)
{
    if (cachedEncrypted && password.empty())
        return ZR_PASSWORD;
    if (ZRESULT r = moveTo(index); r != ZR_OK)
        return r;
    const int opened = unzOpenCurrentFilePassword(archive, password.empty() ? nullptr : password.c_str());
    if (opened != UNZ_OK)
        return opened == UNZ_ERRNO ? ZR_READ : ZR_CORRUPT;
    currentOpen = index;
    openBytes = 0;
    if (buffer.empty())
        buffer.resize(kReadBufferSize);
    return ZR_OK;
}

bool isFolderEntry(const ZIPENTRY& e)
{
    const size_t n = std::strlen(e.name);
    return (e.attr & 0xF000) == 0x4000 || (n > 0 && e.name[n - 1] == '/');
}

// Creates the folders of relative below base, none of them a link; false
// when one cannot be made or is not a plain folder.
bool makeFolders(const std::string& base, const std::string& relative)
{
    std::string path = base;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
            const std::string level = slash == std::string::npos ? path : path.substr(0, slash);
            ::mkdir(level.c_str(), 0755);
            if (slash == std::string::npos)
                break;
        }
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    } else if (!S_ISDIR(st.st_mode)) {
        return false;
    }
    size_t at = 0;
    while (at < relative.size()) {
        size_t slash = relative.find('/', at);
        if (slash == std::string::npos)
            slash = relative.size();
        const std::string part = relative.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return false;
        path += "/" + part;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT || (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST))
                return false;
            if (::lstat(path.c_str(), &st) != 0)
                return false;
        }
        if (!S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

// Takes n more bytes of the open entry from the budget; false, with the
// budget left as it was, when they pass it or the entry's own declared size.
bool spend(TUnzip* u, uint64_t n)
{
    const uint64_t declared = u->cached.unc_size > 0 ? static_cast<uint64_t>(u->cached.unc_size) : 0;
    if (n > u->budget || n > declared - std::min(declared, u->openBytes))
        return false;
    u->budget -= n;
    u->openBytes += n;
    return true;
}

// Reads the open entry's data into out; ZR_OK at its end with a good CRC.
ZRESULT copyData(TUnzip* u, std::FILE* out)
{
    for (;;) {
        const int n = unzReadCurrentFile(u->archive, u->buffer.data(), static_cast<unsigned>(u->buffer.size()));
        if (n < 0)
            return ZR_FLATE;
        if (n == 0)
            break;
        if (!spend(u, static_cast<uint64_t>(n)))
            return ZR_TOOLARGE;
        if (std::fwrite(u->buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
            return ZR_WRITE;
    }
    u->currentOpen = -1;
    return unzCloseCurrentFile(u->archive) == UNZ_OK ? ZR_OK : ZR_CORRUPT;
}

std::string currentFolder()
{
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof(cwd)) != nullptr ? std::string(cwd) + "/" : "./";
}

// An archive of no entries whose end record starts the source, which
// minizip's reader does not open.
bool isEmptyArchive(LUFILE* source)
{
    if (lufileSeek(nullptr, source, 0, ZLIB_FILEFUNC_SEEK_END) != 0)
        return false;
    const ZPOS64_T size = lufileTell(nullptr, source);
    if (size == static_cast<ZPOS64_T>(-1) || size < 22 || size > 22 + 0xFFFF ||
        lufileSeek(nullptr, source, 0, ZLIB_FILEFUNC_SEEK_SET) != 0)
        return false;
    std::vector<uint8_t> end(22);
    if (lufileRead(nullptr, source, end.data(), 22) != 22)
        return false;
    const std::vector<uint8_t> empty = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return std::equal(empty.begin(), empty.end(), end.begin()) &&
           static_cast<ZPOS64_T>(22 + (end[20] | end[21] << 8)) == size;
}

HZIP openOn(LUFILE* source, const char* password)
{
    if (isEmptyArchive(source)) {
        auto* u = new TUnzip;
        u->source = source;
        if (password != nullptr)
            u->password = password;
        u->base = currentFolder();
        recordRead(ZR_OK);
        return new HZIP__{kZipReaderKind, u};
    }
    lufileSeek(nullptr, source, 0, ZLIB_FILEFUNC_SEEK_SET);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = lufileOpen;
    functions.zread_file = lufileRead;
    functions.zwrite_file = lufileWrite;
    functions.ztell64_file = lufileTell;
    functions.zseek64_file = lufileSeek;
    functions.zclose_file = lufileClose;
    functions.zerror_file = lufileError;
    unzFile archive = unzOpen2_64(source, &functions);
    if (archive == nullptr) {
        lufileClose(nullptr, source);
        delete source;
        recordRead(ZR_NOFILE);
        return nullptr;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK || global.number_entry > static_cast<ZPOS64_T>(INT_MAX - 1)) {
        unzClose(archive);
        delete source;
        recordRead(ZR_CORRUPT);
        return nullptr;
    }
    auto* u = new TUnzip;
    u->archive = archive;
    u->source = source;
    u->count = global.number_entry;
    if (password != nullptr)
        u->password = password;
    u->base = currentFolder();
    recordRead(ZR_OK);
    return new HZIP__{kZipReaderKind, u};
}

}  // namespace

HZIP OpenZip(const char* path, const char* password)
{
    if (path == nullptr || *path == '\0') {
        recordRead(ZR_ARGS);
        return nullptr;
    }
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        recordRead(ZR_NOFILE);
        return nullptr;
    }
    auto* source = new LUFILE;
    source->stream = in;
    source->own = true;
    return openOn(source, password);
}

HZIP OpenZip(const wchar_t* path, const char* password)
{
    std::string local;
    if (path == nullptr || !CLocaleText::WideToLocal(path, local) || local.size() > kZipMaxPath) {
        recordRead(ZR_NOFILE);
        return nullptr;
    }
    return OpenZip(local.c_str(), password);
}

HZIP OpenZipHandle(std::FILE* stream, const char* password)
{
    if (stream == nullptr) {
        recordRead(ZR_ARGS);
        return nullptr;
    }
    struct stat st {};
    const off_t at = ftello(stream);
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode) || at < 0) {
        recordRead(ZR_SEEK);
        return nullptr;
    }
    auto* source = new LUFILE;
    source->stream = stream;
    source->initial = static_cast<uint64_t>(at);
    return openOn(source, password);
}

HZIP OpenZip(const void* block, unsigned length, const char* password)
{
    if (block == nullptr || length == 0) {
        recordRead(ZR_ARGS);
        return nullptr;
    }
    auto* source = new LUFILE;
    source->block = static_cast<const uint8_t*>(block);
    source->length = length;
    return openOn(source, password);
}

ZRESULT GetZipItem(HZIP zip, int index, ZIPENTRY* entry)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    if (entry == nullptr)
        return recordRead(ZR_ARGS);
    return recordRead(u->item(index, entry));
}

ZRESULT FindZipItem(HZIP zip, const char* name, bool ignoreCase, int* index, ZIPENTRY* entry)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    if (name == nullptr)
        return recordRead(ZR_ARGS);
    u->closeData();
    if (unzLocateFile(u->archive, name, ignoreCase ? 2 : 1) != UNZ_OK) {
        if (index != nullptr)
            *index = -1;
        if (entry != nullptr) {
            std::memset(entry, 0, sizeof(*entry));
            entry->index = -1;
        }
        return recordRead(ZR_NOTFOUND);
    }
    unz64_file_pos pos{};
    if (unzGetFilePos64(u->archive, &pos) != UNZ_OK) {
        u->position = -1;
        return recordRead(ZR_CORRUPT);
    }
    u->position = static_cast<int>(pos.num_of_file);
    if (index != nullptr)
        *index = u->position;
    if (entry != nullptr)
        return recordRead(u->item(u->position, entry));
    return recordRead(ZR_OK);
}

ZRESULT UnzipItem(HZIP zip, int index, const char* target)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    if (target == nullptr || index < 0 || static_cast<uint64_t>(index) >= u->count)
        return recordRead(ZR_ARGS);
    ZIPENTRY e{};
    if (ZRESULT r = u->item(index, &e); r != ZR_OK)
        return recordRead(r);
    std::string name = CleanZipEntryName(target);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (u->base.size() + name.size() > kZipMaxPath)
        return recordRead(ZR_NOFILE);
    if (isFolderEntry(e))
        return recordRead(makeFolders(u->base, name) ? ZR_OK : ZR_NOFILE);
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file.empty() || file == "." || !makeFolders(u->base, folder))
        return recordRead(ZR_NOFILE);
    const std::string path = u->base + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return recordRead(ZR_NOFILE);
    if (ZRESULT r = u->openData(index); r != ZR_OK)
        return recordRead(r);
    ZRESULT result = ZR_OK;
    const bool written = CFileReplace::Write(
        path, [&](std::FILE* out) { return (result = copyData(u, out)) == ZR_OK; }, false);
    u->closeData();
    if (result != ZR_OK)
        return recordRead(result);
    if (!written)
        return recordRead(ZR_NOFILE);
    const struct timespec times[2] = {{e.atime, 0}, {e.mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return recordRead(ZR_OK);
}

ZRESULT UnzipItemHandle(HZIP zip, int index, std::FILE* stream)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    if (stream == nullptr || index < 0 || static_cast<uint64_t>(index) >= u->count)
        return recordRead(ZR_ARGS);
    ZIPENTRY e{};
    if (ZRESULT r = u->item(index, &e); r != ZR_OK)
        return recordRead(r);
    if (isFolderEntry(e))
        return recordRead(ZR_OK);
    if (ZRESULT r = u->openData(index); r != ZR_OK)
        return recordRead(r);
    const ZRESULT result = copyData(u, stream);
    u->closeData();
    return recordRead(result);
}

ZRESULT UnzipItem(HZIP zip, int index, void* buffer, unsigned size)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    if (buffer == nullptr || size == 0 || index < 0 || static_cast<uint64_t>(index) >= u->count)
        return recordRead(ZR_ARGS);
    if (u->currentOpen != index) {
        ZIPENTRY e{};
        if (ZRESULT r = u->item(index, &e); r != ZR_OK)
            return recordRead(r);
        if (ZRESULT r = u->openData(index); r != ZR_OK)
            return recordRead(r);
    }
    const int n = unzReadCurrentFile(u->archive, buffer, size);
    if (n < 0) {
        u->closeData();
        return recordRead(ZR_FLATE);
    }
    if (!spend(u, static_cast<uint64_t>(n))) {
        u->closeData();
        return recordRead(ZR_TOOLARGE);
    }
    if (unzeof(u->archive) == 0 && n > 0)
        return recordRead(ZR_MORE);
    u->currentOpen = -1;
    return recordRead(unzCloseCurrentFile(u->archive) == UNZ_OK ? ZR_OK : ZR_CORRUPT);
}

ZRESULT SetUnzipLimit(HZIP zip, uint64_t bytes)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    u->budget = bytes;
    return recordRead(ZR_OK);
}

ZRESULT SetUnzipBaseDir(HZIP zip, const char* folder)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    if (folder == nullptr || *folder == '\0')
        return recordRead(ZR_ARGS);
    std::string base(folder);
    if (base.size() > kZipMaxPath)
        base.resize(kZipMaxPath);
    if (!isSeparator(base.back()))
        base += '/';
    u->base = base;
    return recordRead(ZR_OK);
}

ZRESULT SetUnzipBaseDir(HZIP zip, const wchar_t* folder)
{
    std::string local;
    if (folder == nullptr || !CLocaleText::WideToLocal(folder, local))
        return recordRead(ZR_ARGS);
    return SetUnzipBaseDir(zip, local.c_str());
}

ZRESULT CloseZipU(HZIP zip)
{
    TUnzip* u = nullptr;
    if (ZRESULT r = readerOf(zip, u); r != ZR_OK)
        return recordRead(r);
    u->closeData();
    if (u->archive != nullptr)
        unzClose(u->archive);
    lufileClose(nullptr, u->source);
    delete u->source;
    delete u;
    delete zip;
    return recordRead(ZR_OK);
}

bool IsZipHandleU(HZIP zip)
{
    return zip != nullptr && zip->kind == kZipReaderKind;
}

unsigned FormatZipMessageU(ZRESULT code, char* buffer, unsigned size)
{
    return ZipFormatMessage(code == ZR_RECENT ? g_lastReadResult.load() : code, buffer, size);
}
