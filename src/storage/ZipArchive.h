#pragma once

// Zip archive layer: a writer that stores entries uncompressed and a reader
// (over minizip) for stored and deflated entries. Single disk, no ZIP64: an
// archive or entry past 4 GiB, or past 65535 entries, cannot be written.
// Every call returns a result code and records it as the last result of its
// half (writer or reader), process-wide.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

using ZRESULT = uint32_t;

constexpr ZRESULT ZR_OK = 0x00000000;
constexpr ZRESULT ZR_RECENT = 0x00000001;  // FormatZipMessage*: the last result
constexpr ZRESULT ZR_NODUPH = 0x00000100;
constexpr ZRESULT ZR_NOFILE = 0x00000200;
constexpr ZRESULT ZR_NOALLOC = 0x00000300;
constexpr ZRESULT ZR_WRITE = 0x00000400;
constexpr ZRESULT ZR_NOTFOUND = 0x00000500;
constexpr ZRESULT ZR_MORE = 0x00000600;
constexpr ZRESULT ZR_CORRUPT = 0x00000700;
constexpr ZRESULT ZR_READ = 0x00000800;
constexpr ZRESULT ZR_PASSWORD = 0x00001000;
constexpr ZRESULT ZR_ARGS = 0x00010000;
constexpr ZRESULT ZR_NOTMMAP = 0x00020000;
constexpr ZRESULT ZR_MEMSIZE = 0x00030000;
constexpr ZRESULT ZR_FAILED = 0x00040000;
constexpr ZRESULT ZR_ENDED = 0x00050000;
constexpr ZRESULT ZR_MISSIZE = 0x00060000;
constexpr ZRESULT ZR_PARTIALUNZ = 0x00070000;
constexpr ZRESULT ZR_ZMODE = 0x00080000;
constexpr ZRESULT ZR_TOOLARGE = 0x00090000;
constexpr ZRESULT ZR_NOTINITED = 0x01000000;
constexpr ZRESULT ZR_SEEK = 0x02000000;
constexpr ZRESULT ZR_NOCHANGE = 0x04000000;
constexpr ZRESULT ZR_FLATE = 0x05000000;

// The handle of an open archive: kind 1 a reader, 2 a writer.
struct HZIP__ {
    int kind;
    void* state;
};
using HZIP = HZIP__*;

constexpr int kZipReaderKind = 1;
constexpr int kZipWriterKind = 2;

// Longest name or path the layer handles, in bytes.
constexpr size_t kZipMaxPath = 1023;

// One entry of an archive being read. With index -1, index holds the number
// of entries.
struct ZIPENTRY {
    int index;
    char name[1024];  // cleaned: never leaves the base folder
    uint64_t attr;    // Unix mode bits
    time_t atime, ctime, mtime;
    int64_t comp_size, unc_size;
    // Where the entry's local header and its data start in the archive.
    uint64_t header_offset, data_offset;
};

// The message of a result code, shared by both halves.
const char* ZipResultText(ZRESULT code);
// Copies the message, cut to size - 1 characters and terminated; returns the
// message's length.
unsigned ZipFormatMessage(ZRESULT code, char* buffer, unsigned size);

// An entry name cleaned so that it stays below a base folder: drive
// prefixes, leading separators and ".." components that lead up are dropped.
std::string CleanZipEntryName(std::string name);

// Writer.
HZIP CreateZip(const char* path, const char* password);
HZIP CreateZip(const wchar_t* path, const char* password);
HZIP CreateZipHandle(std::FILE* stream, const char* password);
HZIP CreateZip(void* block, unsigned length, const char* password);
ZRESULT ZipAdd(HZIP zip, const char* name, const char* sourcePath);
ZRESULT ZipAdd(HZIP zip, const wchar_t* name, const wchar_t* sourcePath);
ZRESULT ZipAdd(HZIP zip, const char* name, const void* block, unsigned length);
// length -1: take the stream to its end.
ZRESULT ZipAddHandle(HZIP zip, const char* name, std::FILE* stream, int64_t length = -1);
ZRESULT ZipAddFolder(HZIP zip, const char* name);
ZRESULT ZipGetMemory(HZIP zip, void** block, unsigned long* length);
ZRESULT CloseZipZ(HZIP zip);
bool IsZipHandleZ(HZIP zip);
unsigned FormatZipMessageZ(ZRESULT code, char* buffer, unsigned size);

// Reader.
HZIP OpenZip(const char* path, const char* password);
HZIP OpenZip(const wchar_t* path, const char* password);
HZIP OpenZipHandle(std::FILE* stream, const char* password);
HZIP OpenZip(const void* block, unsigned length, const char* password);
ZRESULT GetZipItem(HZIP zip, int index, ZIPENTRY* entry);
ZRESULT FindZipItem(HZIP zip, const char* name, bool ignoreCase, int* index, ZIPENTRY* entry);
// Extracts below the base folder; the target name is cleaned like entry
// names, and no folder on the way may be a symbolic link.
ZRESULT UnzipItem(HZIP zip, int index, const char* target);
ZRESULT UnzipItemHandle(HZIP zip, int index, std::FILE* stream);
// The next chunk of the entry's data: ZR_MORE while more remains.
ZRESULT UnzipItem(HZIP zip, int index, void* buffer, unsigned size);
// The most bytes the extraction calls (to a file, a stream or memory) may
// write in all from here on; past it, or past an entry's own declared size,
// an entry fails with ZR_TOOLARGE and its data is closed.
ZRESULT SetUnzipLimit(HZIP zip, uint64_t bytes);
ZRESULT SetUnzipBaseDir(HZIP zip, const char* folder);
ZRESULT SetUnzipBaseDir(HZIP zip, const wchar_t* folder);
ZRESULT CloseZipU(HZIP zip);
bool IsZipHandleU(HZIP zip);
unsigned FormatZipMessageU(ZRESULT code, char* buffer, unsigned size);
