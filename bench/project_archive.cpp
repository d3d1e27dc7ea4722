// Saving and opening a project of 10,000 cabinets as an archive, beside
// `zip -0 -r` of the same members in a work folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchHome.h"
#include "device/CProcessorKestin.h"
#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

namespace {

// Times saving a project to an archive, loading it again, and packing the same members with the
// zip tool. The three benchmarks share one project, which is built on first use and keeps its
// files in a temporary folder until the process ends. Open and zip each save the archive
// themselves before timing, so any benchmark can run alone or in any order. A step that fails ends
// its benchmark with an error instead of a misleading time.
constexpr int kCabinets = 10000;
const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
const SUUID kProject("AAAAAAAA-0000-0000-0000000000000001");

struct SProject {
    SProject()
    {
        // The process ID keeps two simultaneous runs out of each other's folder. The remove_all
        // below clears what an earlier process with the same ID may have left.
        folder = fs::temp_directory_path() / ("bexon-bench-project-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        archive = (folder / (kProject.ToString() + ".prjz")).string();
        SProjectBasicInfo entry;
        entry.project_id = kProject;
        entry.project_name = "bench";
        device.SetProjectBasicInfo(kProject, entry);
        device.SetCurrentProjectID(kProject);
        for (int n = 0; n < kCabinets; ++n) {
            SCabinetInfo c;
            c.id.data1 = static_cast<uint32_t>(n) * 2654435761u;
            c.id.data2 = static_cast<uint16_t>(n);
            // Port and string index together are unique: cabinet 130 gets port 2, string 2,
            // parameter type 3 and position (256, 256). The last row is short, with 16 cabinets.
            c.iPortIndex = n % 64;
            c.iStringIndex = n / 64;
            c.uParamType = 1 + static_cast<uint32_t>(n % 4);
            c.position = SPoint{(n % 64) * 128, (n / 64) * 128};
            device.AddNewCabinet(c);
        }
    }
    ~SProject() { fs::remove_all(folder); }
    // Members are built in this order and destroyed in reverse, so the home is there for the
    // device's whole life.
    CBenchHome home;
    CProcessorKestin device{kProcessor, true};
    fs::path folder;
    std::string archive;
};

SProject& project()
{
    static SProject p;
    return p;
}

void BM_SaveProject(benchmark::State& state)
{
    SProject& p = project();
    for (auto _ : state) {
        if (!p.device.SaveProjectToFile(p.archive, true, false, SProjectContainInfo())) {
            state.SkipWithError("the project was not saved (archive members missing?)");
            break;
        }
    }
    state.counters["archive_bytes"] = static_cast<double>(CZipImplement::GetFileSize(p.archive));
}

void BM_OpenProject(benchmark::State& state)
{
    SProject& p = project();
    if (!p.device.SaveProjectToFile(p.archive, true, false, SProjectContainInfo())) {
        state.SkipWithError("the project was not saved (archive members missing?)");
        return;
    }
    // A second device with the same processor ID does the loading. It is reused, so from the
    // second pass on it loads over a project it already holds.
    CProcessorKestin reader(kProcessor, true);
    for (auto _ : state) {
        if (!reader.LoadProjectFromFile(p.archive, SProjectContainInfo(), true)) {
            state.SkipWithError("the archive did not open");
            break;
        }
    }
}

// The work folder of a save, packed by the zip tool.
void BM_ZipToolOnWorkFolder(benchmark::State& state)
{
    SProject& p = project();
    // The test for the tool comes first, and without it the save is not even tried.
    if (std::system("command -v zip >/dev/null 2>&1") != 0 ||
        !p.device.SaveProjectToFile(p.archive, true, false, SProjectContainInfo())) {
        state.SkipWithError("no zip tool or no saved project");
        return;
    }
    const fs::path work = p.folder / "work";
    CZipImplement zip;
    zip.Zip_UnPackFiles(p.archive, work.string());
    // Changing into the work folder makes the member names relative to it. The output goes one
    // level up, so the archive is not packed into itself. The quotes allow spaces in the path.
    const std::string command = "cd '" + work.string() + "' && zip -0 -r -q '" + (p.folder / "tool.zip").string() +
                                "' . >/dev/null 2>&1";
    for (auto _ : state) {
        // zip updates an archive that already exists, so the old one must go for each pass to pack
        // from scratch. The timing includes this removal and the start of the shell.
        fs::remove(p.folder / "tool.zip");
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("zip failed");
            break;
        }
    }
    state.counters["archive_bytes"] = static_cast<double>(CZipImplement::GetFileSize((p.folder / "tool.zip").string()));
    fs::remove_all(work);
}

}  // namespace

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipToolOnWorkFolder)->Unit(benchmark::kMillisecond);
