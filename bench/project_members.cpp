// Project archive members: the cabinet layout of a 10,000-cabinet wall
// written and read, and the 3D LUT member written and read.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "device/C3DLUT.h"
#include "device/CCabinetLayout.h"
#include "device/COutputPort.h"
#include "device/CProcessorKind.h"

namespace {

// Times two project members on their own, without the archive around them. A small device subclass
// opens up the layout, port and LUT objects, FillWall gives it a wall, and MemberPath names the
// file to write or read. This home is a global, so it is constructed before main starts any
// benchmark.
CBenchHome g_home;

// The devices are locals that end with their scope, so Release is empty and a call to it cannot
// delete them.
class CBenchDevice : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    CBenchDevice() : CProcessorKind(SUUID("0A0B0C0D-0102-0304-0506070809101112"), true) {}
    CCabinetLayout* layout() { return m_pCabinetLayout; }
    COutputPort* ports() { return m_pOutputPort; }
    C3DLUT* lut() { return m_p3DLUT; }
    void Release() override {}
};

// The kind separates the ID ranges: 1 for layers, 2 for groups, 3 for cabinets and 9 for parameter
// packs.
SUUID Id(uint32_t n, uint16_t kind)
{
    SUUID id;
    id.data1 = n;
    id.data2 = kind;
    return id;
}

// 80 ports, 4 layers, 20 groups, 2 cabinet parameters, the given cabinets.
void FillWall(CBenchDevice& d, int cabinets)
{
    std::vector<SOutputPort> ports(80);
    for (int i = 0; i < 80; ++i) {
        // Sixteen ports to a slot, in slots 3 to 7: port 37 is index 5 in slot 5.
        ports[i].mask.slot_number = 3 + i / 16;
        ports[i].mask.board_type = 7;
        ports[i].mask.port_index = i % 16;
        ports[i].mask.global_port_index = i;
    }
    d.ports()->SetOutputPortInfos(ports);
    CCabinetLayout* l = d.layout();
    for (uint32_t i = 1; i <= 4; ++i)
        l->AddNewLayer(SCanvasLayerInfo{Id(i, 1), "Layer " + std::to_string(i), static_cast<int32_t>(i), true});
    for (uint32_t i = 1; i <= 20; ++i) {
        SGroupInfo g;
        g.id = Id(i, 2);
        g.name = "Group " + std::to_string(i);
        l->AddNewGroup(g);
    }
    for (uint32_t p : {0x00010203u, 0x00010204u}) {
        SCabinetParam param;
        param.param_id = p;
        param.pack_id = Id(p, 9);
        param.param_name = "P";
        l->AddNullUsedParam(param);
    }
    for (int n = 0; n < cabinets; ++n) {
        SCabinetInfo c;
        // Cabinet numbers start at 1 here, so no ID has a zero data1. For n = 137 the ID number is
        // 138, with port 57, string 1, layer 2 and group 18, all of which were created above.
        c.id = Id(static_cast<uint32_t>(n + 1), 3);
        c.iPortIndex = n % 80;
        c.layerId = Id(1 + n % 4, 1);
        c.groupId = Id(1 + n % 20, 2);
        c.uParamType = n % 2 ? 0x00010203u : 0x00010204u;
        c.position = SPoint{(n % 100) * 128, (n / 100) * 128};
        c.iStringIndex = n / 80;
        l->AddNewCabinet(c);
    }
}

std::string MemberPath(const char* name)
{
    // HOME has to be set by now, as a std::string cannot be built from a null pointer.
    const std::string folder = std::string(::getenv("HOME")) + "/members";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

void BM_WriteCabinetLayout(benchmark::State& state)
{
    CBenchDevice d;
    FillWall(d, static_cast<int>(state.range(0)));
    const std::string path = MemberPath("CabinetLayout");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.WriteCabinetLayout(path));
    // This overload of file_size throws if the member was never written.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_WriteCabinetLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadCabinetLayout(benchmark::State& state)
{
    CBenchDevice source;
    FillWall(source, static_cast<int>(state.range(0)));
    const std::string path = MemberPath("CabinetLayout");
    source.WriteCabinetLayout(path);
    CBenchDevice d;
    // Ports, layers, groups and parameters but no cabinets: whatever the count below finds came
    // from the file.
    FillWall(d, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.ReadCabinetLayout(path, false));
    // The count is taken after all the passes, so it also shows cabinets piling up from one read
    // to the next, not just missing ones.
    if (d.layout()->GetCabinetCount() != state.range(0))
        state.SkipWithError("cabinets lost");
}
BENCHMARK(BM_ReadCabinetLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_3DLUTMember(benchmark::State& state)
{
    CBenchDevice d;
    std::vector<S3DLUTPoint> table(C3DLUT::kPointCount, S3DLUTPoint{0.25f, 0.5f, 0.75f});
    // The table is set once, and each pass then writes the member before reading it, so the time
    // covers both directions.
    d.lut()->Set3DLUTData(table.data());
    d.lut()->Set3DLUTFileName("grade.cube");
    const std::string path = MemberPath("3DLUT");
    for (auto _ : state) {
        d.Write3DLUTFile(path);
        benchmark::DoNotOptimize(d.Read3DLUTFile(path));
    }
}
BENCHMARK(BM_3DLUTMember)->Unit(benchmark::kMillisecond);

}  // namespace
