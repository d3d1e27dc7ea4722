// The inspector's wall drawing of a layout with n cabinets on 64 ports (over
// HTTP also on the simulator's 8),
// with groups, canvas layers and a signal layer: read from the device
// model and written as SVG (what GET /wall.svg answers), and the writing
// alone, and GET /wall.svg of the inspector's server over a loopback socket.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchHome.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "inspector/Inspector.h"
#include "inspector/InspectorWall.h"
#include "inspector/HttpProbe.h"

namespace {

// n cabinets chained over that many ports (64, or the simulator's board
// of 8 with chains of 1,250 cabinets at 10,000).
std::unique_ptr<CProcessorKestin> makeDevice(int cabinets, int portCount = 64)
{
    static CBenchHome home;
    auto device = std::make_unique<CProcessorKestin>(SUUID("0A0B0C0D-0E0F-1011-1213141516171840"), true);
    std::vector<SOutputPort> ports;
    for (int i = 0; i < portCount; ++i) {
        SOutputPort p;
        p.mask = SOutputMask{1 + i / 16, 2, i % 16, i};
        p.color = SColor{(i * 37) % 256, (i * 91) % 256, (i * 53) % 256, 255};
        ports.push_back(p);
    }
    device->SetOutputPortInfos(ports);
    for (int l = 0; l < 4; ++l) {
        SCanvasLayerInfo layer;
        layer.id.data1 = 0x1A000000u + static_cast<uint32_t>(l);
        layer.name = "layer " + std::to_string(l);
        layer.iZOrder = l;
        device->AddNewLayer(layer);
    }
    for (int g = 0; g < 16; ++g) {
        SGroupInfo group;
        group.id.data1 = 0x6B000000u + static_cast<uint32_t>(g);
        group.name = "group " + std::to_string(g);
        device->AddNewGroup(group);
    }
    for (int n = 0; n < cabinets; ++n) {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(n) * 2654435761u;
        c.id.data2 = static_cast<uint16_t>(n);
        c.iPortIndex = n % portCount;
        c.iStringIndex = n / portCount;
        c.layerId.data1 = 0x1A000000u + static_cast<uint32_t>(n % 4);
        c.groupId.data1 = 0x6B000000u + static_cast<uint32_t>(n % 16);
        c.position = SPoint{(n % 100) * 128, (n / 100) * 128};
        device->AddNewCabinet(c);
    }
    device->SetCanvasSize(SSize{100 * 128, (cabinets / 100 + 1) * 128});
    SInputSignal input;
    input.mask.slotNum = 3;
    input.mask.eSignalType = 1;
    device->AddInputSignalInfo(input);
    SSignalLayer window;
    window.mask = input.mask;
    device->AddSignalLayer(SUUID("0A0B0C0D-0E0F-1011-1213141516171841"), window);
    return device;
}

// Every port linked on a present board with all its cards detected: every
// cabinet lit (the bench has no simulated hardware to read).
inspector::Drive litDrive(int cabinets, int portCount = 64)
{
    inspector::Drive drive;
    for (int i = 0; i < portCount; ++i) {
        inspector::PortDrive& d = drive[i];
        d.slot = 1 + i / 16;
        d.place = i % 16;
        for (int card = 0; card * portCount + i < cabinets; ++card)
            d.detected.push_back(card);
    }
    return drive;
}

void BM_WallSvgReadAndDraw(benchmark::State& state)
{
    auto device = makeDevice(static_cast<int>(state.range(0)));
    const inspector::Drive drive = litDrive(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = inspector::wallSvg(inspector::readWall(*device, drive));
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["svg_bytes"] = static_cast<double>(bytes);
}

void BM_WallSvgDrawOnly(benchmark::State& state)
{
    auto device = makeDevice(static_cast<int>(state.range(0)));
    const inspector::WallView wall = inspector::readWall(*device, litDrive(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const std::string svg = inspector::wallSvg(wall);
        benchmark::DoNotOptimize(svg.data());
    }
}

void BM_WallSvgOverHttp(benchmark::State& state)
{
    auto device = makeDevice(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    setCurrentDevice(device.get());
    CInspector server;
    addWallRoutes(server);
    if (!server.start(39560)) {
        state.SkipWithError("no port for the inspector");
        return;
    }
    const uint16_t port = server.port();
    for (auto _ : state) {
        const httpprobe::Answer answer = httpprobe::ask(port, httpprobe::get("/wall.svg", port));
        if (answer.status != 200) {
            state.SkipWithError("GET /wall.svg failed");
            break;
        }
        benchmark::DoNotOptimize(answer.body.data());
    }
    server.stop();
    setCurrentDevice(nullptr);
}

BENCHMARK(BM_WallSvgReadAndDraw)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallSvgDrawOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallSvgOverHttp)->Args({10000, 64})->Args({10000, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
