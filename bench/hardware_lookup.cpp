// getInstance plus board and port lookups over a chassis of six input boards,
// alone and while another thread applies board-information records.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"

namespace {

// Builds a 440-byte record whose first two bytes hold its own size, low byte first: B8 01. Four
// port entries of 96 bytes start at byte 40, so the last one begins at 328 and ends before 424,
// inside the record.
std::vector<uint8_t> inputRecord(uint8_t slot, uint8_t signal)
{
    std::vector<uint8_t> r(440, 0);
    r[0] = static_cast<uint8_t>(r.size() & 0xFF);
    r[1] = static_cast<uint8_t>(r.size() >> 8);
    r[2] = slot;
    r[4] = 1;
    r[8] = 17;
    r[32] = 4;
    for (uint8_t p = 0; p < 4; ++p) {
        r[40 + 96 * p] = 17;
        r[40 + 96 * p + 1] = p;
        r[40 + 96 * p + 2] = signal;
    }
    return r;
}

void apply(std::vector<uint8_t>& bytes)
{
    tagSBoardInfo info(bytes.data(), bytes.size());
    tagSBoardHotPlug plug;
    CDeviceSimulator::getInstance()->updateSubBoardSimulator(&info, plug);
}

// Fills the shared model once, whichever benchmark runs first.
void chassis()
{
    static const bool built = [] {
        spdlog::set_level(spdlog::level::err);
        for (uint8_t slot = 1; slot <= 6; ++slot) {
            auto r = inputRecord(slot, 1);
            apply(r);
        }
        return true;
    }();
    (void)built;
}

uint64_t lookups()
{
    uint64_t sum = 0;
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& board : model->getInputBoardSimulators(1)) {
        sum += board->GetSlot();
    }
    for (uint8_t slot = 1; slot <= 6; ++slot) {
        // The shared_ptr keeps the port alive while it is read, even if the writer thread makes
        // the model let go of it meanwhile. A port that is not found is skipped and adds nothing
        // to the sum.
        if (std::shared_ptr<CInputPortSimulator> port = CDeviceSimulator::getInstance()->getInputPortSimulator(slot, 17, 3, 1)) {
            sum += port->getVideoSource()->GetSignalInfo().signal;
        }
    }
    return sum;
}

void BM_LookupsAlone(benchmark::State& state)
{
    chassis();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups());
    }
}
BENCHMARK(BM_LookupsAlone);

void BM_LookupsWhileRecordsApplied(benchmark::State& state)
{
    chassis();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Built before the writer's loop so that it spends its time applying records. Each slot
        // has one with signal 1 and one with signal 0, twelve in all, so the signals keep
        // changing.
        std::vector<std::vector<uint8_t>> records;
        for (uint8_t slot = 1; slot <= 6; ++slot) {
            records.push_back(inputRecord(slot, 1));
            records.push_back(inputRecord(slot, 0));
        }
        while (!stop) {
            for (auto& r : records) {
                apply(r);
            }
        }
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups());
    }
    // Must come before join, or the writer would never leave its loop and join would not return.
    stop = true;
    writer.join();
}
BENCHMARK(BM_LookupsWhileRecordsApplied);

}  // namespace
