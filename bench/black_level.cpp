// One input port's black-level, shadow and highlight curves and their 24
// table frames (command 0x45), beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchHome.h"
#include "device/CInputSignal.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"

namespace {

struct SPort {
    std::shared_ptr<CInputBoardSimulator> board;
    CInputPortSimulator* port = nullptr;
};

// The lambda runs once, so both benchmarks work on the same board and port and the simulator is
// asked for the board a single time. The static SPort keeps its share of the board until the
// process ends.
const SPort& testPort()
{
    static CBenchHome home;
    static const SPort port = [] {
        SPort p;
        p.board = std::dynamic_pointer_cast<CInputBoardSimulator>(
            CDeviceSimulator::getInstance()->createSubBoardSimulator(0x30, 0x21, EBoardSet_VideoInputBoard, 1));
        p.port = p.board->CreateInputPortSimulator(17, 0, 0x10, 0);
        return p;
    }();
    return port;
}

void BM_BlackLevelTablesAndFrames(benchmark::State& state)
{
    const SPort& p = testPort();
    SColorShadow shadow;
    shadow.red = 80;
    SColorHighlight highlight;
    highlight.blue = 120;
    for (auto _ : state) {
        uint16_t tables[3][CArmToFpgaFrame::kBlackLevelEntries];
        CArmToFpgaFrame::BlackLevelShadowHightlighAdjust(shadow, highlight, 9000.0f, tables);
        // The frame vector is created and destroyed inside the loop, so its allocation is part of
        // the measured time, as it is in the copy below.
        std::vector<tagSA2FCmdDeal> frames = CArmToFpgaFrame::blackLevelTableCmds(*p.board, *p.port, tables, 2);
        benchmark::DoNotOptimize(frames.data());
    }
    // 24 frames of 1052 bytes make 25,248 bytes per iteration. The copy benchmark uses the same
    // constants, so a change here must be made there too or the two rates stop being comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 24 * 1052);
}
BENCHMARK(BM_BlackLevelTablesAndFrames);

// The floor: the same 24 frames' bytes copied into fresh records.
void BM_CopyOfTheSameBytes(benchmark::State& state)
{
    const SPort& p = testPort();
    uint16_t tables[3][CArmToFpgaFrame::kBlackLevelEntries];
    CArmToFpgaFrame::BlackLevelShadowHightlighAdjust(SColorShadow{}, SColorHighlight{}, 10000.0f, tables);
    // Built once before the loop, so the time below holds no table or frame calculation.
    const std::vector<tagSA2FCmdDeal> source = CArmToFpgaFrame::blackLevelTableCmds(*p.board, *p.port, tables, 2);
    for (auto _ : state) {
        // Fresh records each time: their allocation and initialisation count towards the floor,
        // while memcpy moves just the length each source frame gives.
        std::vector<tagSA2FCmdDeal> frames(source.size());
        for (size_t n = 0; n < source.size(); ++n) {
            std::memcpy(frames[n].payload, source[n].payload, source[n].length);
        }
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 24 * 1052);
}
BENCHMARK(BM_CopyOfTheSameBytes);

}  // namespace
