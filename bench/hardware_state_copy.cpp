// One copy of the hardware model's state into the device model, as it runs
// before every request, over a chassis of twelve boards (back board, seven
// input boards of four ports, four output boards of twenty net ports: 80).
#include <benchmark/benchmark.h>

#include "BenchHome.h"

#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CTrans2Miravo.h"

namespace {

constexpr uint8_t kInputBoards = 7;
constexpr uint8_t kOutputBoards = 4;
constexpr uint8_t kNetportsPerBoard = 20;
constexpr uint8_t kFirstOutputSlot = 10;

// Builds the boards once in the shared model; later calls from the other benchmarks find them in
// place.
void chassis()
{
    static const bool built = [] {
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        auto back = std::static_pointer_cast<CBackBoardSimulator>(model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        tagSBoardCntAndSlot slots;
        slots.inputBoardCnt = kInputBoards;
        slots.outputBoardCnt = kOutputBoards;
        slots.outputSlotStart = kFirstOutputSlot;
        // One past the last slot in use: the four output boards sit in slots 10 to 13 and this is
        // 14.
        slots.outputSlotEnd = kFirstOutputSlot + kOutputBoards;
        back->SetBoardCntAndSlot(slots);
        for (uint8_t b = 0; b < kInputBoards; ++b) {
            // The returned shared_ptr is gone after this statement, so the raw pointer relies on
            // the model holding the board. The static_cast checks nothing: the board set passed
            // here must be the one that yields an input board.
            auto* board = static_cast<CInputBoardSimulator*>(
                model->createSubBoardSimulator(static_cast<uint8_t>(1 + b), 17, EBoardSet_VideoInputBoard, 1).get());
            tagSBoardTempChipInfo temp;
            temp.chipType = 1;
            temp.flags = 0x01;
            temp.magnitude = 4000;
            board->SetChipTempInfo(temp);
            tagSEachFpgaVersion version;
            version.chipType = 1;
            version.pcbVersion = 2;
            board->SetChipVersionInfo(version);
            for (uint8_t p = 0; p < 4; ++p) {
                board->CreateInputPortSimulator(32, p, 0, 0);
            }
        }
        for (uint8_t b = 0; b < kOutputBoards; ++b) {
            auto board = std::static_pointer_cast<COutputBoardSimulator>(model->createSubBoardSimulator(
                static_cast<uint8_t>(kFirstOutputSlot + b), 7, EBoardSet_VideoOutputBoard, 1));
            for (uint8_t p = 0; p < kNetportsPerBoard; ++p) {
                // Port numbers run on across the boards instead of starting again at 0: port 5 of
                // the third board (b = 2) is 2 * 20 + 5 = 45.
                board->createOutputPortSimulator(130, static_cast<uint8_t>(b * kNetportsPerBoard + p), 0xFF, 0);
            }
        }
        return true;
    }();
    (void)built;
}

// Gives the helper a push thread object that lives only in this function, and does the initial
// fill before the loop so that only the repeated copy is timed.
void BM_SetRealParamInfo(benchmark::State& state)
{
    static CBenchHome home;
    chassis();
    CActivePushToHostThread push;
    push.SetExit();
    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();
    helper->SetPushThread(&push);
    CTrans2Miravo* trans = helper->GetTrans2Miravo();
    trans->InitParamToMiravo();
    for (auto _ : state) {
        trans->SetRealParamInfo();
    }
    // The helper outlives push, so its pointer is cleared before push is destroyed; otherwise it
    // would be left dangling.
    helper->SetPushThread(nullptr);
}
BENCHMARK(BM_SetRealParamInfo)->Unit(benchmark::kMicrosecond);

// The flat number of the last net port of the last board, the longest walk.
void BM_TransPortIdx(benchmark::State& state)
{
    static CBenchHome home;
    chassis();
    // 4 * 20 - 1 = 79, as the flat numbers start at 0.
    constexpr uint16_t kLast = kOutputBoards * kNetportsPerBoard - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TransPortIdx(kLast));
    }
}
BENCHMARK(BM_TransPortIdx);

}  // namespace

namespace {
// The steps of the copy one by one, to see where its time goes.
template <void (CTrans2Miravo::*Step)()>
void BM_Step(benchmark::State& state)
{
    // A static in a function template exists once per instantiation, so each step has a home of
    // its own, kept until the program ends.
    static CBenchHome home;
    chassis();
    CTrans2Miravo* trans = CMiravoBase::getInstance()->getHelper()->GetTrans2Miravo();
    // Done once outside the loop, so each step is timed on a model that is already filled.
    trans->InitParamToMiravo();
    for (auto _ : state) {
        (trans->*Step)();
    }
}
// Each registration is its own instantiation with the member function fixed at compile time, so a
// step to be timed needs a line here and must take no arguments and return void.
BENCHMARK(BM_Step<&CTrans2Miravo::SetFirmwareInfos>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step<&CTrans2Miravo::SetSignalStatus>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step<&CTrans2Miravo::SetOutputPortConnected>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step<&CTrans2Miravo::SetNetworkPortSpeed>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step<&CTrans2Miravo::SetSerdesInfo>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step<&CTrans2Miravo::SetEDIDSupport>)->Unit(benchmark::kMicrosecond);
}  // namespace
