// The temperature-map filter stages on a wall of 80 ports x 128 cards with a
// third of the cells invalid, and the nearest-valid-cell fill over the tree
// against a brute-force scan of the valid cells.
#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <vector>

#include <spdlog/spdlog.h>

#include "hardware/CMeanFilter.h"

namespace {

using Matrix = CMeanFilter::TemperatureMatrix;
// Wall size, used both to build the input and to count items in runStage, so the two stay in step:
// 80 x 128 = 10,240 cells a pass. Row numbers are cast to uint16_t as keys.
constexpr int kRows = 80;
constexpr int kCols = 128;

const Matrix& wall()
{
    static const Matrix m = [] {
        // Building the wall also sets the log level of the whole process, and it stays at err
        // afterwards.
        spdlog::set_level(spdlog::level::err);
        // The fixed seed makes the benchmarks of one run and repeated runs of the same build work
        // on the same wall.
        std::mt19937 rng(80128);
        std::uniform_real_distribution<float> temperature(25.0f, 45.0f);
        Matrix out;
        for (int r = 0; r < kRows; ++r) {
            std::vector<float>& row = out[static_cast<uint16_t>(r)];
            for (int c = 0; c < kCols; ++c) {
                row.push_back(rng() % 3 == 0 ? CMeanFilter::kInvalidTemperature : temperature(rng));
            }
        }
        return out;
    }();
    return m;
}

// The fill of dealOutlier with every empty cell answered by a scan of all valid cells.
void bruteForceFill(Matrix& m)
{
    // Gathered before any cell is written, so a filled cell never becomes the source for a later
    // one.
    std::vector<std::pair<int, int>> valid;
    for (const auto& [r, row] : m) {
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            if (CMeanFilter::IsTemperatureValid(row[static_cast<size_t>(c)])) {
                valid.emplace_back(r, c);
            }
        }
    }
    const Matrix source = m;
    for (auto& [r, row] : m) {
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            if (CMeanFilter::IsTemperatureValid(row[static_cast<size_t>(c)])) {
                continue;
            }
            long best = std::numeric_limits<long>::max();
            // With no valid cell at all this stays at row 0, column 0, and that cell's own invalid
            // value is copied.
            std::pair<int, int> at{0, 0};
            for (auto [vr, vc] : valid) {
                // The squared distance orders cells as the true distance does, without a square
                // root: from (10, 20) to (12, 23) it is 4 + 9 = 13, which beats 16 for (10, 24).
                const long d = static_cast<long>(vr - r) * (vr - r) + static_cast<long>(vc - c) * (vc - c);
                // Strictly less, so among equally near cells the one listed first wins.
                if (d < best) {
                    best = d;
                    at = {vr, vc};
                }
            }
            row[static_cast<size_t>(c)] = source.at(static_cast<uint16_t>(at.first))[static_cast<size_t>(at.second)];
        }
    }
}

// The wall after the fill, as the mean filter meets it.
const Matrix& filledWall()
{
    static const Matrix m = [] {
        Matrix out = wall();
        CMeanFilter::dealOutlier(out, 3);
        return out;
    }();
    return m;
}

// The default input is evaluated before the body runs, so building the wall on first use stays out
// of the timing.
template <typename Stage>
void runStage(benchmark::State& state, Stage stage, const Matrix& input = wall())
{
    for (auto _ : state) {
        // Stages change the matrix in place, so each iteration needs a fresh copy; without it a
        // second fill would find few or no empty cells. The copy is made with the clock stopped.
        state.PauseTiming();
        Matrix m = input;
        state.ResumeTiming();
        stage(m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_MeanFilterOverRange(benchmark::State& state)
{
    runStage(state, [](Matrix& m) { CMeanFilter::meanFilterOverRange(m, 3); });
}
BENCHMARK(BM_MeanFilterOverRange)->Unit(benchmark::kMicrosecond);

void BM_NormalDistribution(benchmark::State& state)
{
    runStage(state, [](Matrix& m) { CMeanFilter::normalDistribution(m); });
}
BENCHMARK(BM_NormalDistribution)->Unit(benchmark::kMicrosecond);

void BM_DealOutlierTree(benchmark::State& state)
{
    runStage(state, [](Matrix& m) { CMeanFilter::dealOutlier(m, 3); });
}
BENCHMARK(BM_DealOutlierTree)->Unit(benchmark::kMicrosecond);

// Building the tree over the valid cells.
void BM_TreeBuild(benchmark::State& state)
{
    std::vector<CMeanFilter::TemperaturePoint> valid;
    for (const auto& [r, row] : wall()) {
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            if (CMeanFilter::IsTemperatureValid(row[static_cast<size_t>(c)])) {
                valid.push_back({r, c});
            }
        }
    }
    for (auto _ : state) {
        CMeanFilter::TemperatureTree tree(valid);
        benchmark::DoNotOptimize(tree.size());
    }
    // Items here are the valid points put into the tree, about two thirds of the 10,240 cells, so
    // the rate is not comparable with that of runStage.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(valid.size()));
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMicrosecond);

// The nearest-cell queries alone, with the nodes each query visits.
void BM_TreeQueries(benchmark::State& state)
{
    std::vector<CMeanFilter::TemperaturePoint> valid;
    std::vector<CMeanFilter::TemperaturePoint> empty;
    for (const auto& [r, row] : wall()) {
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            (CMeanFilter::IsTemperatureValid(row[static_cast<size_t>(c)]) ? valid : empty).push_back({r, c});
        }
    }
    CMeanFilter::TemperatureTree tree(valid);
    uint64_t visited = 0;
    uint64_t queries = 0;
    for (auto _ : state) {
        // One iteration asks for every empty cell, so the reported time is for the whole pass, not
        // for one query.
        for (const auto& q : empty) {
            benchmark::DoNotOptimize(tree.nearest(q));
            // Read after each query and summed, which relies on visited() giving the count of the
            // latest query alone.
            visited += tree.visited();
            ++queries;
        }
    }
    state.counters["visited_per_query"] = static_cast<double>(visited) / static_cast<double>(queries);
    state.SetItemsProcessed(static_cast<int64_t>(queries));
}
BENCHMARK(BM_TreeQueries)->Unit(benchmark::kMicrosecond);

void BM_DealOutlierBruteForce(benchmark::State& state)
{
    // Same input as BM_DealOutlierTree, so the two times compare directly. About 3,400 empty cells
    // against 6,800 valid ones make some 23 million distances a pass.
    runStage(state, bruteForceFill);
}
BENCHMARK(BM_DealOutlierBruteForce)->Unit(benchmark::kMicrosecond);

void BM_MeanFilter(benchmark::State& state)
{
    runStage(state, [](Matrix& m) { CMeanFilter::meanFilter(m, 3); }, filledWall());
}
BENCHMARK(BM_MeanFilter)->Unit(benchmark::kMicrosecond);

// The stages in the order the card temperatures take them.
void BM_AllStages(benchmark::State& state)
{
    // All stages share one matrix, each taking what the one before left, so their order affects
    // the result as well as the time.
    runStage(state, [](Matrix& m) {
        CMeanFilter::meanFilterOverRange(m, 3);
        CMeanFilter::normalDistribution(m);
        CMeanFilter::dealOutlier(m, 3);
        CMeanFilter::printfMatInput(m);
        CMeanFilter::meanFilter(m, 3);
        CMeanFilter::printfMatInput(m);
    });
}
BENCHMARK(BM_AllStages)->Unit(benchmark::kMicrosecond);

} // namespace
