// Fuzz target: random archives, from a file and from memory, through the
// archive reader (entry records, lookup, extraction to memory and to files)
// and the wrapper's whole unpacking. Everything extracted must land below
// the target folder; anything else in the work folder aborts the run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "storage/CZipImplement.h"
#include "storage/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Entries looked at one by one, and the most bytes an archive may claim
// before it is unpacked whole.
constexpr int kMaxEntries = 64;
constexpr int64_t kMaxClaimed = 32 << 20;

struct SHarness {
    SHarness()
    {
        char pattern[] = "/tmp/bexon-fuzz-zip-XXXXXX";
        root = ::mkdtemp(pattern);
        spdlog::set_level(spdlog::level::off);
    }
    ~SHarness()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

// Walks the entries of an open archive; the bytes they claim in all.
int64_t walk(HZIP zip, const std::string& base)
{
    ZIPENTRY count{};
    if (GetZipItem(zip, -1, &count) != ZR_OK)
        return 0;
    SetUnzipBaseDir(zip, base.c_str());
    int64_t claimed = 0;
    std::vector<char> chunk(4096);
    for (int i = 0; i < count.index && i < kMaxEntries; ++i) {
        ZIPENTRY e{};
        if (GetZipItem(zip, i, &e) != ZR_OK)
            continue;
        claimed += e.unc_size > 0 ? e.unc_size : 0;
        int found = -1;
        FindZipItem(zip, e.name, i % 2 == 1, &found, nullptr);
        if (e.unc_size < 0 || e.unc_size > (4 << 20))
            continue;
        for (int n = 0; n < 1100 && UnzipItem(zip, i, chunk.data(), static_cast<unsigned>(chunk.size())) == ZR_MORE;
             ++n) {
        }
        UnzipItem(zip, i, e.name);
    }
    return claimed;
}

void checkOnlyTarget(const fs::path& root)
{
    for (const auto& item : fs::directory_iterator(root)) {
        const std::string name = item.path().filename().string();
        if (name != "in.zip" && name != "target") {
            std::fprintf(stderr, "written outside the target: %s\n", item.path().c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SHarness harness;
    const fs::path archive = harness.root / "in.zip";
    const fs::path target = harness.root / "target";
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));
    int64_t claimed = 0;
    if (size > 0) {
        if (HZIP memory = OpenZip(data, static_cast<unsigned>(size), nullptr)) {
            claimed = walk(memory, (target / "memory").string());
            CloseZipU(memory);
        }
    }
    if (HZIP file = OpenZip(archive.c_str(), nullptr)) {
        ZIPENTRY count{};
        walk(file, (target / "file").string());
        if (GetZipItem(file, -1, &count) == ZR_OK && count.index > kMaxEntries)
            claimed = kMaxClaimed + 1;
        CloseZipU(file);
    }
    if (claimed <= kMaxClaimed) {
        CZipImplement unpack;
        unpack.Zip_UnPackFiles(archive.string(), (target / "whole").string());
    }
    checkOnlyTarget(harness.root);
    fs::remove_all(target, ec);
    return 0;
}
