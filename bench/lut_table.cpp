// One whole 3D LUT table (4913 entries, request (5,5,5)) in two packs
// through the dispatcher: parse, conversion of every code, the operation
// log's 14,740 flushed lines and the store into the device model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "miravo/CMiravoBase.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"

namespace {

constexpr size_t kSlice = 16000;

std::string table()
{
    ProjectOperate::C3DLUT::CSet3DLUTTable message;
    for (int i = 0; i < 17 * 17 * 17; ++i) {
        auto* entry = message.add_cube_pos_infos();
        entry->set_red_pos((i % 17) * 4095);
        entry->set_green_pos((i / 17 % 17) * 4095);
        entry->set_blue_pos((i / 289) * 4095);
    }
    return message.SerializeAsString();
}

// The packs of one request, each with its 16-byte header.
std::vector<std::vector<char>> packs(const std::string& payload)
{
    std::vector<std::vector<char>> out;
    const size_t count = (payload.size() + kSlice - 1) / kSlice;
    for (size_t index = 0; index < count; ++index) {
        const size_t at = index * kSlice;
        const size_t n = std::min(kSlice, payload.size() - at);
        std::vector<char> pack(16 + n, 0);
        pack[0] = 5;
        pack[1] = 5;
        pack[2] = 5;
        pack[7] = static_cast<char>(count);
        pack[9] = static_cast<char>(index);
        std::memcpy(pack.data() + 16, payload.data() + at, n);
        out.push_back(std::move(pack));
    }
    return out;
}

void BM_WholeLutTable(benchmark::State& state)
{
    static CBenchHome home;
    // The dispatcher goes before the scratch HOME is removed, so that nothing
    // is written there afterwards.
    static const int released = std::atexit([] { CMiravoBase::releaseInstance(); });
    (void)released;
    CMiravoBase* base = CMiravoBase::getInstance();
    std::vector<std::vector<char>> bytes = packs(table());
    std::vector<SPackData> records;
    for (std::vector<char>& pack : bytes) {
        records.push_back(SPackData{pack.data(), static_cast<int>(pack.size())});
    }
    std::vector<SPackData*> pointers;
    for (SPackData& record : records) {
        pointers.push_back(&record);
    }
    for (auto _ : state) {
        std::vector<FrameWrapperPtr> answers = base->bufferReceived(pointers, nullptr);
        if (answers.size() != 1) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(answers);
    }
    state.counters["packs"] = static_cast<double>(records.size());
}

}  // namespace

BENCHMARK(BM_WholeLutTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);
