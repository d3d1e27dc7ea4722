// Fuzz target: random documents through the readers of a project archive's
// members (CabinetLayout, Functions, 3DLUT, a preset snapshot, a picture,
// BasicInformation) onto one device object that keeps its state from input
// to input. Input: a selector byte (0xFF for BasicInformation, else taken
// modulo 5), then the member file's bytes. After a successful read the
// member file must be gone, nothing else may appear in the work folder, and
// what the device then writes must read back; a recalled preset snapshot
// leaves a state whose own snapshot recalls.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "device/CPresetsParam.h"
#include "device/CProcessorKestin.h"

namespace fs = std::filesystem;

namespace {

struct SHarness {
    SHarness()
    {
        char pattern[] = "/tmp/bexon-fuzz-members-XXXXXX";
        root = ::mkdtemp(pattern);
        spdlog::set_level(spdlog::level::off);
        device = new CProcessorKestin(SUUID("0A0B0C0D-0102-0304-0506070809101112"), true);
        std::vector<SOutputPort> ports(4);
        for (int i = 0; i < 4; ++i) {
            ports[i].mask.slot_number = 3;
            ports[i].mask.board_type = 7;
            ports[i].mask.port_index = i;
            ports[i].mask.global_port_index = i;
        }
        ports[3].bBackup = true;
        device->SetOutputPortInfos(ports);
        for (int i = 0; i < 2; ++i) {
            SInputSignal signal;
            signal.mask = SSignalMask{1, 20, i, i + 1, 2};
            device->AddInputSignalInfo(signal);
        }
    }
    ~SHarness()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    CProcessorKestin* device = nullptr;
};

SHarness& harness()
{
    static SHarness h;
    return h;
}

void writeBytes(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_project_members: %s\n", what);
        std::abort();
    }
}

// Nothing but the names given is left in the work folder.
void expectOnly(const fs::path& work, const std::vector<std::string>& allowed)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
        bool known = false;
        for (const std::string& name : allowed)
            known = known || entry.path().filename() == name;
        expect(known, "unexpected file in the work folder");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    SHarness& h = harness();
    CProcessorKestin& d = *h.device;
    const fs::path work = h.root / "work";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    const uint8_t selector = data[0] == 0xFF ? 5 : data[0] % 5;
    ++data;
    --size;

    switch (selector) {
    case 0: {
        const fs::path member = work / "CabinetLayout";
        writeBytes(member, data, size);
        if (d.ReadCabinetLayout(member.string(), true)) {
            expect(!fs::exists(member), "CabinetLayout left after reading");
            expect(d.WriteCabinetLayout(member.string()), "CabinetLayout not written");
            expect(d.ReadCabinetLayout(member.string(), false), "own CabinetLayout unreadable");
        }
        expectOnly(work, {"CabinetLayout"});
        break;
    }
    case 1: {
        const fs::path member = work / "Functions";
        writeBytes(member, data, size);
        if (d.ReadFunctions(member.string())) {
            expect(!fs::exists(member), "Functions left after reading");
            expect(d.WriteFunctions(member.string()), "Functions not written");
            expect(d.ReadFunctions(member.string()), "own Functions unreadable");
        }
        expectOnly(work, {"Functions"});
        break;
    }
    case 2: {
        const fs::path member = work / "3DLUT";
        writeBytes(member, data, size);
        d.Read3DLUTFile(member.string());
        expect(!fs::exists(member), "3DLUT left after reading");
        if (d.Write3DLUTFile(member.string()) && fs::exists(member)) {
            expect(d.Read3DLUTFile(member.string()), "own 3DLUT unreadable");
        }
        expectOnly(work, {});
        break;
    }
    case 3: {
        // One snapshot among 128 slots; the folder goes after reading.
        const fs::path folder = work / "Preset";
        fs::create_directories(folder);
        writeBytes(folder / ("Preset" + std::to_string(size % 128)), data, size);
        d.ReadPresetInfo(folder.string() + "/");
        expect(!fs::exists(folder), "preset folder left after reading");
        // The random snapshot recalled, then a snapshot of every mask of
        // what it left, which must recall in turn.
        const int slot = static_cast<int>(size % 128);
        d.LoadPresetConfig(slot);
        SPresetConfig every;
        every.bValid = every.bColorMask = every.bPositionMask = every.bVideoMask = every.bDynamicColorMask = true;
        expect(d.SetPresetConfig(slot, every), "preset not saved");
        expect(d.LoadPresetConfig(slot) == 1, "own snapshot not recalled");
        expect(d.WritePresetInfo(folder.string() + "/"), "presets not written");
        d.ReadPresetInfo(folder.string() + "/");
        expectOnly(work, {});
        break;
    }
    case 5: {
        const fs::path member = work / "BasicInformation";
        writeBytes(member, data, size);
        SNewProjectInfo info;
        const bool accepted = d.ReadBasicInformation(member.string(), info);
        expect(fs::exists(member) != accepted, "BasicInformation kept after accepting or gone after refusing");
        if (accepted) {
            expect(d.ReWriteBasicInformation(member.string(), info), "BasicInformation not written");
            SNewProjectInfo again;
            expect(d.ReadBasicInformation(member.string(), again), "own BasicInformation refused");
            expect(again.project_id == info.project_id && again.project_name == info.project_name,
                   "BasicInformation does not read back");
        }
        expectOnly(work, {"BasicInformation"});
        break;
    }
    default: {
        const fs::path member = work / "BackgroundPic";
        writeBytes(member, data, size);
        d.ReadBackgroundFile(member.string());
        expect(!fs::exists(member), "picture left after reading");
        expect(d.GetBackgroundPicLength() == size, "picture not stored whole");
        break;
    }
    }
    return 0;
}
