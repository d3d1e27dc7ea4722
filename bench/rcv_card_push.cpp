// The all-cabinet receiving-card brightness and one start-up push over 80
// net ports of 128 cabinets each, beside a plain copy of the 10,240 colour
// records as the anchor.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchHome.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"

namespace {

// Sets up the same wall twice, as simulated boards with their cards and as ports and cabinets in
// the device model, then times the brightness calculation and the parameter push over it. The wall
// is built once and shared by both benchmarks, each of which creates a home first. All three
// benchmarks count 4 x 20 x 128 = 10,240 items per pass, so their rates can be compared directly
// with the plain copy.
constexpr int kBoards = 4;
constexpr int kPortsPerBoard = 20;
constexpr int kPorts = kBoards * kPortsPerBoard;
constexpr int kCabinetsPerPort = 128;
constexpr uint32_t kParam = 0x00020202;
constexpr uint8_t kFirstSlot = 5;

CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }
CMiravoTrans* trans() { return CMiravoBase::getInstance()->getHelper()->GetMiravoTrans(); }

// Four net-port boards of 20 ports, every port with 128 cards and 128
// cabinets of one parameter, and an output group in use.
void prepareWall()
{
    // Two benchmarks call this, and the library may enter each of them several times to settle the
    // iteration count. Without the flag every entry would add the boards and cabinets again.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto* back = dynamic_cast<CBackBoardSimulator*>(model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1).get());
    tagSBoardCntAndSlot ranges;
    ranges.outputBoardCnt = kBoards;
    ranges.outputSlotStart = kFirstSlot;
    // The end slot is inclusive: four boards from slot 5 end at slot 8.
    ranges.outputSlotEnd = kFirstSlot + kBoards - 1;
    back->SetBoardCntAndSlot(ranges);
    std::vector<SOutputPort> ports;
    for (int b = 0; b < kBoards; ++b) {
        auto* board = dynamic_cast<COutputBoardSimulator*>(
            model->createSubBoardSimulator(static_cast<uint16_t>(kFirstSlot + b), 131, EBoardSet_VideoOutputBoard, 1)
                .get());
        for (int p = 0; p < kPortsPerBoard; ++p) {
            // The number runs on across the boards: port 7 of board 2 is 47. The simulated port
            // and the mask's global index both use it, which keeps the two sides matched. The
            // highest value, 79, fits the byte.
            const auto d = static_cast<uint8_t>(b * kPortsPerBoard + p);
            board->createOutputPortSimulator(129, d, 0xFF, 0)->SetAvailabRcvNum(kCabinetsPerPort);
            SOutputPort port;
            port.mask.slot_number = kFirstSlot + b;
            port.mask.board_type = 131;
            port.mask.port_index = p;
            port.mask.global_port_index = d;
            ports.push_back(port);
        }
    }
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    // Index 0 is used right below, so at least one group has to exist.
    if (helper.m_outputGroups.empty()) {
        helper.CreateOutputGroup();
    }
    helper.m_curOutputGroupIdx = 0;
    helper.m_outputGroups[0]->SetOGBrightNits(800);

    CDeviceBase* d = device();
    d->SetOutputPortInfos(ports);
    SCabinetParam param;
    param.param_id = kParam;
    param.max_luminance = 1200;
    // The parameter is added before the cabinets that refer to it by kParam.
    d->AddCabinetParam(param);
    for (int port = 0; port < kPorts; ++port) {
        for (int k = 0; k < kCabinetsPerPort; ++k) {
            SCabinetInfo cabinet;
            // Because k stays below 128, no two cabinets share an ID: port 3, string 5 gives
            // 0x100000 + 389 = 0x100185.
            cabinet.id.data1 = static_cast<uint32_t>(0x100000 + port * kCabinetsPerPort + k);
            cabinet.iPortIndex = port;
            cabinet.iStringIndex = k;
            cabinet.uParamType = kParam;
            cabinet.position = {k * 128, port * 128};
            d->AddNewCabinet(cabinet);
        }
    }
}

void BM_AllCabinetRcvBrightness80x128(benchmark::State& state)
{
    static CBenchHome home;
    prepareWall();
    for (auto _ : state) {
        // Starts at 0 for each call, so nothing carries over from the pass before.
        uint8_t removed = 0;
        benchmark::DoNotOptimize(trans()->CalcNetportRcvBrightness("", removed, 1));
    }
    state.SetItemsProcessed(state.iterations() * kPorts * kCabinetsPerPort);
}
BENCHMARK(BM_AllCabinetRcvBrightness80x128)->Unit(benchmark::kMillisecond);

void BM_SetParamInfoToProcessor80x128(benchmark::State& state)
{
    static CBenchHome home;
    prepareWall();
    for (auto _ : state) {
        trans()->SetParamInfoToProcessor();
    }
    state.SetItemsProcessed(state.iterations() * kPorts * kCabinetsPerPort);
}
BENCHMARK(BM_SetParamInfoToProcessor80x128)->Unit(benchmark::kMillisecond);

// The anchor: the same number of colour records copied plainly.
void BM_CopyRcvCardRGB10240(benchmark::State& state)
{
    const std::vector<tagSRcvCardRGB> source(kPorts * kCabinetsPerPort);
    std::vector<tagSRcvCardRGB> target;
    for (auto _ : state) {
        // The first assignment allocates, and later ones reuse the buffer, so over many passes the
        // time is that of the copy alone.
        target = source;
        benchmark::DoNotOptimize(target.data());
        // Together with the exposed data pointer, this makes the compiler really write the records
        // on each pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPorts * kCabinetsPerPort);
}
BENCHMARK(BM_CopyRcvCardRGB10240)->Unit(benchmark::kMillisecond);

}  // namespace
