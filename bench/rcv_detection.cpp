// Detection replies of a wall of 4 output boards x 20 net ports x 128 cards
// filed into the collector for the five detect types of a full detection,
// then checked and handed to the receiver intake: replies per second.
#include <benchmark/benchmark.h>

#include "BenchHome.h"

#include <spdlog/spdlog.h>

#include "frames/output/Rtaframe08.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"

namespace {

constexpr int kBoards = 4;
constexpr int kPorts = 20;
constexpr int kCards = 128;
constexpr int kTypes[] = {0xFF, 0x0B, 0x0F, 0x0D, 0x09};

// One report 0xEE per card and detect type, as the simulated cards send it.
std::vector<RcvFramePtr> reports(int type)
{
    std::vector<RcvFramePtr> all;
    for (int b = 0; b < kBoards; ++b) {
        for (int p = 0; p < kPorts; ++p) {
            for (int c = 0; c < kCards; ++c) {
                std::vector<uint8_t> r(37, 0);
                r[16] = 0xEE;
                r[23] = 0x05;
                const auto reply = CFpgaLinkSimulator::cardReply(static_cast<uint8_t>(type), static_cast<uint16_t>(b),
                                                                 static_cast<uint8_t>(b * kPorts + p),
                                                                 static_cast<uint16_t>(c));
                r.insert(r.end(), reply.begin(), reply.end());
                all.push_back(std::make_shared<tagSParseF2ARcvFrame>(r.data(), static_cast<uint16_t>(r.size())));
            }
        }
    }
    return all;
}

void BM_FullDetectionFiledAndHandedOver(benchmark::State& state)
{
    static CBenchHome home;
    installHardwareHooks();
    CActivePushToHostThread push;
    push.SetExit();
    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();
    helper->SetPushThread(&push);
    std::map<int, std::vector<RcvFramePtr>> byType;
    for (int type : kTypes) {
        byType[type] = reports(type);
    }
    CRtaframe08 collector;
    for (auto _ : state) {
        for (int type : kTypes) {
            size_t i = 0;
            for (int b = 0; b < kBoards; ++b) {
                const tagSBoardKey key{static_cast<uint16_t>(b), 131};
                for (int p = 0; p < kPorts; ++p) {
                    for (int c = 0; c < kCards; ++c) {
                        collector.fileReply(type, key, static_cast<uint16_t>(b * kPorts + p), byType[type][i++]);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(collector.CheckRcvCardBeforeMcsValidtity());
        benchmark::DoNotOptimize(collector.updateRcvCardInfos());
        push.getPushFrames();
    }
    helper->SetPushThread(nullptr);
    state.SetItemsProcessed(state.iterations() * kBoards * kPorts * kCards * 5);
}
BENCHMARK(BM_FullDetectionFiledAndHandedOver)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
