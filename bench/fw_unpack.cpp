// The package reader over a 64 MiB firmware package on a fixture chassis,
// beside a plain read and the CRC-32 of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "core/Crc32.h"
#include "hardware/ChassisSupport.h"
#include "miravo/InstallUpgradeLinks.h"
#include "upgrade/CKestinFwUnpack.h"

namespace {

// The size of the finished file, 67,108,864 bytes, with the checksum at its end.
constexpr size_t kPackageBytes = 64u << 20;

// A package of one program block for the input board in slot 3, filling
// 64 MiB with the header and the trailer.
struct SPackage {
    // Sets up the chassis and the board in slot 3 first, then writes the file below HOME, which
    // must be set by then.
    SPackage()
    {
        installUpgradeLinks();
        applyChassis();
        RecordBuilder input(622, 3, 16);
        input.u16(6, 1).u8(20, 4);
        applyBoardRecord(input);
        path = std::string(std::getenv("HOME")) + "/package.fw";
        // Four bytes short of the full size; the checksum appended at the end fills them.
        std::vector<uint8_t> bytes(kPackageBytes - 4, 0);
        bytes[0x15] = CKestinFwUnpack::kProductType;
        uint8_t* block = bytes.data() + CKestinFwUnpack::kFileHeaderSize;
        block[5] = 1;
        block[0x0C] = 5;  // PCB version
        // Counts the program data alone: the bytes after both headers, without the checksum.
        const uint32_t length =
            static_cast<uint32_t>(bytes.size() - CKestinFwUnpack::kFileHeaderSize - CKestinFwUnpack::kBlockHeaderSize);
        std::memcpy(block + 0x9C, &length, 4);
        block[0x228] = 16;
        block[0x22A] = 1;
        for (size_t i = CKestinFwUnpack::kFileHeaderSize + CKestinFwUnpack::kBlockHeaderSize; i < bytes.size(); ++i) {
            // The low byte of i * 7, so 100 gives 700 and is stored as 188; the pattern repeats
            // every 256 bytes.
            bytes[i] = static_cast<uint8_t>(i * 7);
        }
        CCrc32 crc;
        // Taken once the last header and data byte is in place, since any later change would make
        // the checksum wrong.
        const uint32_t sum = crc.CrcCompute(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: a sum of 0x11223344 is stored as 44 33 22 11.
            bytes.push_back(static_cast<uint8_t>((sum >> (8 * i)) & 0xFF));
        }
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string path;
};

const SPackage& package()
{
    // Declared before the package because SPackage's constructor reads HOME. Statics go in reverse
    // order, so home also outlives the package. Both are built on the first call and serve all
    // three benchmarks.
    static CBenchHome home;
    static SPackage instance;
    return instance;
}

void BM_UnpackFw(benchmark::State& state)
{
    const SPackage& p = package();
    CKestinFwUnpack reader;
    for (auto _ : state) {
        reader.unpackFw(p.path, false);
        std::map<tagSChipType, std::vector<tagSFirmwarePack*>> programs;
        reader.getProgramInfos(programs);
        // The map is keyed by chip type and the package holds one program block, so one key is
        // expected after each pass, also when the reader has unpacked the file before.
        if (programs.size() != 1) {
            state.SkipWithError("the block was not kept");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPackageBytes));
}
BENCHMARK(BM_UnpackFw)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    const SPackage& p = package();
    // Allocated once outside the loop, so an iteration costs the open, the read and the close.
    std::vector<uint8_t> buffer(kPackageBytes);
    for (auto _ : state) {
        std::FILE* in = std::fopen(p.path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
        std::fclose(in);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPackageBytes));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_Crc32OfFile(benchmark::State& state)
{
    const SPackage& p = package();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CCrc32::calculateCRC(p.path, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPackageBytes));
}
BENCHMARK(BM_Crc32OfFile)->Unit(benchmark::kMillisecond);

}  // namespace
