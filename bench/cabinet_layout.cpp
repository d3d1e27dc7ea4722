// Copy and comparison of a wall layout with n cabinets on 64 ports, and
// the request that adds n cabinets at once.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "hardware/SimulatedHardware.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CFailover.h"
#include "device/COutputPort.h"
#include "device/CRcvStatusData.h"

namespace {

// The order of the members matters: ports takes the address of rcv, and layout takes the addresses
// of the four members above it. They are built in this order and destroyed in reverse, so layout
// goes first. Because of these inner pointers an SSide must stay where it was built, which is why
// makeWall hands it out through a unique_ptr.
struct SSide {
    CCabinetLibraryData library;
    CRcvStatusData rcv;
    COutputPort ports{&rcv};
    CFailover failover;
    CCabinetLayout layout{&library, &ports, &failover, &rcv};
};

std::unique_ptr<SSide> makeWall(int cabinets)
{
    auto side = std::make_unique<SSide>();
    // Types 1 to 4 are registered before any cabinet is added, since the cabinets below refer to
    // them by uParamType.
    for (uint32_t type = 1; type <= 4; ++type) {
        SCabinetParam param;
        param.param_id = type;
        side->library.AddCabinetParam(param);
    }
    for (int n = 0; n < cabinets; ++n) {
        SCabinetInfo c;
        // The product wraps modulo 2^32, and as the factor is odd, different n give different
        // values: 1 gives 2654435761 and 2 gives 1013904226, so ids don't arrive in ascending
        // order.
        c.id.data1 = static_cast<uint32_t>(n) * 2654435761u;  // spread over the key order
        c.id.data2 = static_cast<uint16_t>(n);
        c.iPortIndex = n % 64;
        c.iStringIndex = n / 64;
        c.uParamType = 1 + static_cast<uint32_t>(n % 4);
        // Each port is a column 128 wide and each string index a row: n = 130 lands on port 2,
        // string 2, at (256, 256), with type 3.
        c.position = SPoint{(n % 64) * 128, (n / 64) * 128};
        side->layout.AddNewCabinet(c);
    }
    return side;
}

void BM_LayoutCopy(benchmark::State& state)
{
    auto source = makeWall(static_cast<int>(state.range(0)));
    SSide target;
    for (auto _ : state) {
        // target outlives the loop, so from the second iteration on the copy goes into a layout
        // that has already received one.
        source->layout.CopyToOther(&target.layout);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

void BM_LayoutCompare(benchmark::State& state)
{
    auto source = makeWall(static_cast<int>(state.range(0)));
    SSide target;
    // One untimed copy, so that the comparison doesn't run against an empty layout.
    source->layout.CopyToOther(&target.layout);
    for (auto _ : state)
        benchmark::DoNotOptimize(source->layout.CompareWithOther(&target.layout));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_LayoutCopy)->Arg(1000)->Arg(10000)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_LayoutCompare)->Arg(1000)->Arg(10000)->Complexity(benchmark::oNLogN);

// (5,15,12) of n cabinets of the simulator's own cabinet types, through the
// request dispatcher onto the device model, as the desktop application adds
// a wall in one request: parse, type checks, adds and the chains that follow
// them. The layout is emptied (untimed) before each request.
namespace wallrequest {

namespace cl = ProjectOperate::CabinetLayout;

std::string addMulti(int cabinets)
{
    cl::CAddMultiCabinet request;
    for (int n = 0; n < cabinets; ++n) {
        cl::CAddNewCabinet* c = request.add_cabinets_infos();
        char id[40];
        // Twelve hex digits of n end the id, so each cabinet has its own. The text is 35
        // characters long and fits the buffer with its terminator.
        std::snprintf(id, sizeof(id), "C0000000-0000-4000-8000%012X", n);
        c->set_cabinet_id(id);
        c->set_port_index(n % 8);
        c->set_string_index(n / 8);
        c->set_layer_id("1A7E0000-0000-4000-8000000000000001");
        c->set_group_id("6E0B0000-0000-4000-8000000000000001");
        // Odd cabinets take the second type and are 256 high, even ones 128. Rows are therefore
        // 256 apart, so a tall cabinet doesn't reach into the next row.
        c->set_type_id(static_cast<int32_t>(n % 2 ? 0x6BED0202 : 0x6BED0201));
        c->set_position_x((n % 100) * 128);
        c->set_position_y((n / 100) * 256);
        c->set_width(128);
        c->set_height(n % 2 ? 256 : 128);
    }
    return request.SerializeAsString();
}

// The sync answer's op_result, -1 without one.
int opResult(const std::vector<FrameWrapperPtr>& answers)
{
    constexpr size_t kHead = 18;
    if (answers.size() != 1 || answers[0]->bufferSize <= static_cast<int64_t>(kHead)) {
        return -1;
    }
    ResponseFrame::CSyncResponse sync;
    const auto* data = answers[0]->data;
    // The message lies between an 18-byte head and one trailing byte: a buffer of 60 bytes leaves
    // 41 to parse. The size check above keeps this length from going negative.
    if (!sync.ParseFromArray(data + kHead, static_cast<int>(answers[0]->bufferSize - kHead - 1))) {
        return -1;
    }
    return sync.op_result();
}

}  // namespace wallrequest

void BM_AddMultiCabinetRequest(benchmark::State& state)
{
    static CBenchHome home;
    // Formatted: GCC 12 misreads an inlined concatenation (-Warray-bounds).
    g_appPathDir = fmt::format("{}/../", BEXON_SIMULATOR_DATA_DIR);
    CMiravoBase* base = CMiravoBase::getInstance();
    CMiravoHelper* helper = base->getHelper();
    helper->SetDefaultInfo();
    CDeviceBase* device = helper->getDeviceBase();
    // A param_id of 0 is taken to mean that the type is absent. Checking here stops the run before
    // any request is built on it.
    if (device->GetCabinetParamById(0x6BED0201).param_id == 0) {
        state.SkipWithError("the simulator's pack has no cabinet type");
        return;
    }
    const std::string payload = wallrequest::addMulti(static_cast<int>(state.range(0)));
    // A 16-byte head, zero but for the three command bytes, followed by the serialized request. It
    // is built once and sent again in every iteration.
    std::vector<char> pack(16 + payload.size(), 0);
    pack[0] = 5;
    pack[1] = 15;
    pack[2] = 12;
    std::memcpy(pack.data() + 16, payload.data(), payload.size());
    for (auto _ : state) {
        state.PauseTiming();
        device->DeleteAllCabinet(false);
        // Cabled again after the deletion, so the simulated hardware is given the empty wall's
        // generation and chains before the clock restarts.
        CSimulatedHardware::instance().cableLayout(device->GetCabinetGeneration(), helper->WallChains());
        state.ResumeTiming();
        SPackData data{pack.data(), static_cast<int>(pack.size())};
        const int result = wallrequest::opResult(base->bufferReceived({&data}, nullptr));
        // What the hardware's next read does to follow the new wall.
        CSimulatedHardware::instance().cableLayout(device->GetCabinetGeneration(), helper->WallChains());
        if (result != 1) {
            state.SkipWithError("the request was not answered op_result 1");
            break;
        }
    }
    // Each iteration deletes before it adds, so this is the wall of the last request, not a sum
    // over the iterations.
    state.counters["cabinets"] = static_cast<double>(device->GetCabinetCount());
}

// The count is fixed because the library would otherwise choose it from the timed part alone,
// repeating the untimed emptying as often as that asked for.
BENCHMARK(BM_AddMultiCabinetRequest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
