// Loading a folder of 20 cabinet parameter packs of 200 cabinet files each
// into the cabinet library, sub-packs included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchHome.h"
#include "device/CProcessorKestin.h"
#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPacks = 20;
constexpr int kCabinets = 200;
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The parent directories come first because ofstream doesn't create them. The temporary stream
// closes at the end of the statement, so the file is complete before it is packed.
void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Fixed-width uppercase hex, filled from the right. Higher digits that don't fit are dropped:
// hex(199, 2) is C7, and hex(0x1C7, 2) is C7 as well.
std::string hex(int value, int digits)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return out;
}

struct SPacks {
    SPacks()
    {
        // The process id keeps runs at the same time apart, and remove_all clears whatever an
        // earlier process with the same id left behind.
        root = fs::temp_directory_path() / ("bexon-bench-packs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (int p = 0; p < kPacks; ++p) {
            const fs::path staging = root / "staging" / std::to_string(p);
            const fs::path folder = staging / "CabinetPackage";
            std::string files;
            for (int c = 0; c < kCabinets; ++c) {
                const std::string name = "c" + std::to_string(c) + ".xml";
                files += "<File FileType=\"Cabinet Config\">" + name + "</File>\n";
                // The cabinet number is split into a high byte for the family and a low byte for
                // the product: cabinet 199 is 00 and C7. ManufacturerId is the pack number, so no
                // two packs share an identity.
                write(folder / name,
                      std::string(kDecl) + "<Cabinet>\n<BasicData>\n<Identity ManufacturerId=\"0x" + hex(p, 4) +
                          "\" FamilyId=\"" + hex(c >> 8, 2) + "\" ProductId=\"" + hex(c & 0xFF, 2) +
                          "\"/>\n<ShortName>cabinet</ShortName>\n<MaxFrameRate>60</MaxFrameRate>\n"
                          "<BrighetnessEfficiency>0.85</BrighetnessEfficiency>\n</BasicData>\n<PhysicalProperties>\n"
                          "<HorizontalPixels>128</HorizontalPixels>\n<VerticalPixels>128</VerticalPixels>\n"
                          "<ImageName>p.png</ImageName>\n</PhysicalProperties>\n<Capabilities>\n"
                          "<ShutterLock>true</ShutterLock>\n</Capabilities>\n</Cabinet>\n");
                // The file name joins the same three parts in eight digits: pack 3, cabinet 199
                // gives 000300C7.rcvbp.
                write(folder / (hex(p << 16 | c, 8) + ".rcvbp"), std::string(256, 'r'));
            }
            // Written after the cabinet loop because it lists the file names gathered there.
            write(folder / "manifest.xml", std::string(kDecl) + "<CabinetPackage>\n<BasicData>\n<PackId SourceUUID=\"{" +
                                               hex(p, 8) + "-0000-0000-0000000000000000\" FirmwareVersion=\"1\"/>\n"
                                               "<Name>pack</Name>\n<Type>Public</Type>\n</BasicData>\n<FileList>\n" +
                                               files + "</FileList>\n</CabinetPackage>\n");
            // The id must equal the ManufacturerId written into this pack's cabinets.
            write(folder / "manufacturers.xml", std::string(kDecl) + "<Manufacturers>\n<Manufacturer Id=\"0x" +
                                                    hex(p, 4) + "\"><Name>maker</Name></Manufacturer>\n</Manufacturers>\n");
            write(folder / "p.png", std::string(4096, 'p'));
            fs::create_directories(root / "packs");
            CZipImplement zip;
            zip.Zip_PackFiles(staging.string(), (root / "packs" / ("pack" + std::to_string(p) + ".cbp")).string());
        }
        // The loose files go once all packs are zipped, leaving just the packs folder under root.
        fs::remove_all(root / "staging");
    }
    ~SPacks() { fs::remove_all(root); }
    fs::path root;
};

void BM_LoadCabinetPackFolder(benchmark::State& state)
{
    static CBenchHome home;
    // Static, because the library may call this function several times while it settles the
    // iteration count. The packs are then written once, and the destructor removes them at exit.
    static SPacks packs;
    // One device serves all iterations, so just the first load of each call meets a new library.
    CProcessorKestin device(SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(device.LoadCabinetPackBasicInfos((packs.root / "packs").string()));
    }
    // Expects 20 x 200 = 4000 parameters however many iterations ran, so repeated loads must not
    // add up.
    if (device.GetCabinetParamCount() != kPacks * kCabinets)
        state.SkipWithError("not every cabinet parameter loaded");
    state.counters["packs"] = kPacks;
    state.counters["cabinets"] = static_cast<double>(device.GetCabinetParamCount());
}
BENCHMARK(BM_LoadCabinetPackFolder)->Unit(benchmark::kMillisecond);

}  // namespace
