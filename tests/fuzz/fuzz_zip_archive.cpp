// Fuzz target: random archives, from a file and from memory, through the
// archive reader (entry records, lookup, extraction to memory and to files),
// the wrapper's whole unpacking and the cabinet pack reader. The same bytes
// also go, as a file, through every reader of the files beside the archives
// (manufacturer and cabinet XML, gamut, first-use and drift files, both
// parameter stores, each load followed by a save). Everything extracted
// must land below the target folder or the harness's home; anything else in
// the work folder aborts the run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "core/configure.h"
#include "device/CProcessorKestin.h"
#include "storage/CSaveParam.h"
#include "storage/CTempDriftDataManager.h"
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
        // The parameter stores write below the home's data folders.
        fs::create_directories(root / "home");
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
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

CProcessorKestin& device()
{
    static CProcessorKestin kestin(SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true);
    return kestin;
}

// The input as each file beside the archives.
void readFiles(const std::string& bytes, const fs::path& folder)
{
    const fs::path file = folder / "manufacturers.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::map<unsigned short, std::string> manufacturers;
    CDeviceBase::ReadManufacturerXml(folder.string() + "/", manufacturers);
    SCabinetParam param;
    CDeviceBase::ReadCabinetParamXml(file.string(), manufacturers, &param);
    device().ReadCustomColorGamutXml(file.string());
    device().ReadCabinetParamFirstPackXml(file.string());
    std::vector<STemperatureDriftData> drift;
    CTempDriftDataManager().LoadDataFromFile(file.string(), drift);

    CConfigure configure;
    for (const std::string& path : {configure.getSaveParamPath(), configure.getSaveCoeffParamPath()}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::error_code ec;
    fs::remove(configure.getSaveParamPathBackup(), ec);
    fs::remove(configure.getSaveCoeffParamPathBackup(), ec);
    if (CSaveParam::getInstance()->LoadParam()) {
        CSaveParam::getInstance()->SaveParam();
    }
    if (CSaveColorSpaceConversionCoeff::getInstance()->LoadParam()) {
        CSaveColorSpaceConversionCoeff::getInstance()->SaveParam();
    }
}

// The input as an uploaded cabinet pack, with its sub-pack.
void readPack(const fs::path& archive, const fs::path& folder)
{
    const fs::path pack = folder / "pack.cbp";
    std::error_code ec;
    fs::copy_file(archive, pack, fs::copy_options::overwrite_existing, ec);
    device().DeleteAllCabinetLibPack();
    device().ReadCabinetPackXml(pack.string());
    device().LoadCabinetPackBasicInfo(pack.string());
}

void checkOnlyTarget(const fs::path& root)
{
    for (const auto& item : fs::directory_iterator(root)) {
        const std::string name = item.path().filename().string();
        if (name != "in.zip" && name != "target" && name != "home") {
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
        readPack(archive, target);
    }
    readFiles(std::string(reinterpret_cast<const char*>(data), size), target);
    checkOnlyTarget(harness.root);
    fs::remove_all(target, ec);
    return 0;
}
