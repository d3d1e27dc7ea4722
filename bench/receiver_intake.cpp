// The end of a receiver update and the receiver-change builder for a port
// of 128 cards with 32 modules each.
#include <benchmark/benchmark.h>

#include "BenchHome.h"

#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"
#include "miravo/notify/RcvReplies.h"

namespace {

constexpr int kCards = 128;
constexpr int kPort = 3;

struct SPortReplies {
    std::vector<rcvtest::Reply> basics;
    std::vector<rcvtest::Reply> gamuts;
};

SPortReplies portReplies(uint8_t sixteenths)
{
    SPortReplies r;
    std::vector<std::pair<int, uint8_t>> present;
    for (int k = 0; k < 32; ++k) {
        present.emplace_back(k, 0x01);
    }
    for (int i = 0; i < kCards; ++i) {
        rcvtest::SCard card;
        card.index = static_cast<uint16_t>(i);
        card.tempSixteenths = sixteenths;
        r.basics.push_back(rcvtest::basicReply(card));
        r.gamuts.push_back(rcvtest::moduleReply(card.index, false, present));
    }
    return r;
}

CMiravoHelper* preparedHelper(CActivePushToHostThread& push)
{
    static CBenchHome home;
    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();
    SOutputPort port;
    port.mask = SOutputMask{2, 0x81, 0, kPort};
    helper->getDeviceBase()->SetOutputPortInfos({port});
    helper->SetPushThread(&push);
    push.SetExit();
    return helper;
}

void collect(CMiravoHelper* helper, const SPortReplies& replies)
{
    const auto gamuts = rcvtest::buffers(replies.gamuts);
    helper->SetRcvUpdateBegin(kPort);
    helper->SetReceiverBasicInfos(rcvtest::buffers(replies.basics), false);
    helper->SetRcvModuleColorGamutInfoOriginal0t15(gamuts);
    helper->SetRcvModuleColorGamutInfoOriginal16t31(gamuts);
    helper->SetRcvModuleColorGamutInfoAfter0t15(gamuts);
    helper->SetRcvModuleColorGamutInfoAfter16t31(gamuts);
}

// Alternating read-backs whose temperatures move by a degree: every card
// of the port is reported changed each time.
void BM_SetRcvUpdateFinished(benchmark::State& state)
{
    CActivePushToHostThread push;
    CMiravoHelper* helper = preparedHelper(push);
    const SPortReplies replies[2] = {portReplies(0), portReplies(static_cast<uint8_t>(state.range(0)))};
    collect(helper, replies[0]);
    helper->SetRcvUpdateFinished();
    int turn = 1;
    for (auto _ : state) {
        state.PauseTiming();
        collect(helper, replies[turn]);
        push.getPushFrames();
        turn ^= 1;
        state.ResumeTiming();
        helper->SetRcvUpdateFinished();
    }
    helper->SetPushThread(nullptr);
}
// 16 sixteenths: one degree, all changed; 1: no change.
BENCHMARK(BM_SetRcvUpdateFinished)->Arg(16)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_getReceiverChange(benchmark::State& state)
{
    CActivePushToHostThread push;
    CMiravoHelper* helper = preparedHelper(push);
    collect(helper, portReplies(0));
    helper->SetRcvUpdateFinished();
    std::map<int, SReceiverStatus> stored;
    helper->getDeviceBase()->GetPortReceiversInfo(SOutputMask{2, 0x81, 0, kPort}, stored);
    std::vector<SReceiverStatus> cards;
    for (const auto& [index, card] : stored) {
        cards.push_back(card);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        SPushToHostFrame frame = miravoToHost::getReceiverChange(cards);
        bytes = frame.data.size();
        benchmark::DoNotOptimize(frame.data.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["modules"] = static_cast<double>(cards.empty() ? 0 : cards.front().module_infos.size());
    helper->SetPushThread(nullptr);
}
BENCHMARK(BM_getReceiverChange)->Unit(benchmark::kMillisecond);

}  // namespace
