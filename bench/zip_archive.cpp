// Packing and unpacking 2,000 files (64 MiB) with the archive wrapper, beside
// the zip and unzip tools on the same tree.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchHome.h"
#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 2000;
// Integer division gives 33,554 bytes a file, so the tree holds 67,108,000 bytes, 864 short of a
// full 64 MiB.
constexpr size_t kFileSize = 64u * 1024 * 1024 / kFiles;

// The tree packed by every benchmark: 20 folders of 100 files.
struct STree {
    STree()
    {
        // The process id in the name keeps simultaneous runs in separate trees; remove_all then
        // drops what an earlier process with the same id may have left behind.
        root = fs::temp_directory_path() / ("bexon-bench-zip-" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::string bytes(kFileSize, '\0');
        // A fixed seed gives the same bytes on each run. x carries on from file to file, so
        // contents differ, and the top 8 bits avoid the short cycles of the low ones. Such data
        // hardly compresses.
        uint32_t x = 12345;
        for (int f = 0; f < kFiles; ++f) {
            for (char& c : bytes) {
                x = x * 1103515245u + 12345u;
                c = static_cast<char>(x >> 24);
            }
            const fs::path path = root / "src" / ("d" + std::to_string(f / 100)) / ("f" + std::to_string(f) + ".bin");
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        // ref.zip is the input of both unpacking benchmarks, so the wrapper and unzip read the
        // same archive.
        CZipImplement zip;
        zip.Zip_PackFiles((root / "src").string(), (root / "ref.zip").string());
    }
    ~STree() { fs::remove_all(root); }
    fs::path root;
};

// Built on the first call and deleted at normal exit. The benchmarks call this before their loops,
// which keeps the building out of the measured time.
STree& tree()
{
    static STree t;
    return t;
}

bool haveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_PackFiles(benchmark::State& state)
{
    CBenchHome home;
    const fs::path root = tree().root;
    for (auto _ : state) {
        CZipImplement zip;
        if (!zip.Zip_PackFiles((root / "src").string(), (root / "out.zip").string()))
            state.SkipWithError("packing failed");
    }
    // Counts file contents, not archive size: 3 iterations make 3 * 2000 * 33554 = 201,324,000
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
    fs::remove(root / "out.zip");
}
// Wall-clock time makes the results comparable: the tools work in child processes, whose CPU time
// is not part of this process's own.
BENCHMARK(BM_PackFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UnPackFiles(benchmark::State& state)
{
    CBenchHome home;
    const fs::path root = tree().root;
    for (auto _ : state) {
        state.PauseTiming();
        // Deleting 2,000 files is kept out of the timing, and each iteration unpacks into a folder
        // that does not exist yet.
        fs::remove_all(root / "out");
        state.ResumeTiming();
        CZipImplement zip;
        if (!zip.Zip_UnPackFiles((root / "ref.zip").string(), (root / "out").string()))
            state.SkipWithError("unpacking failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
    fs::remove_all(root / "out");
}
BENCHMARK(BM_UnPackFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ZipToolStored(benchmark::State& state)
{
    if (!haveTool("zip")) {
        state.SkipWithError("zip is not installed");
        return;
    }
    const fs::path root = tree().root;
    // The cd makes the entry names relative to src, and -0 stores without compressing.
    const std::string command = "cd '" + (root / "src").string() + "' && zip -0 -r -q '" + (root / "tool.zip").string() + "' .";
    for (auto _ : state) {
        state.PauseTiming();
        // zip updates an archive that already exists, so a leftover one would change the work
        // measured.
        fs::remove(root / "tool.zip");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
    fs::remove(root / "tool.zip");
}
BENCHMARK(BM_ZipToolStored)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UnzipTool(benchmark::State& state)
{
    if (!haveTool("unzip")) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    const fs::path root = tree().root;
    // With -o unzip overwrites without asking; a prompt would stall the run.
    const std::string command = "unzip -q -o '" + (root / "ref.zip").string() + "' -d '" + (root / "tool").string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root / "tool");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
    fs::remove_all(root / "tool");
}
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
