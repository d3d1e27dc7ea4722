// One full receiving-card detection of a simulated wall of 4 output boards
// x 20 net ports x 128 cards: from the first detect request to the end of
// the hand-over (the last SetRcvUpdateFinished, after which the thread ends
// the full detection), requests over the output thread and the FPGA link,
// replies from the simulated cards through the report frame; beside the
// same replies filed straight into the collector (setFrameWrapper, process).
// Replies per second. And the standing detection's pass once the cards are
// found and nothing changes: its time and the process's processor time
// each 2-s cycle takes.
#include <benchmark/benchmark.h>

#include "BenchHome.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

#include "core/CurrentInstance.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ReportRoute.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/Rtaframe08.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"

namespace {

constexpr int kBoards = 4;
constexpr int kPorts = 20;
constexpr uint16_t kCards = 128;
constexpr size_t kRepliesPerPass = size_t{kBoards} * kPorts * kCards;
// The detect types of a full detection; the process's first one sees new
// identities and runs the basic pass twice.
constexpr uint8_t kTypes[] = {0xFF, 0x0B, 0x0F, 0x0D, 0x09};

using Clock = std::chrono::steady_clock;

// The wall, the cards, the device model's intake and the output road.
struct SWall {
    SWall()
    {
        installHardwareHooks();
        helper = CMiravoBase::getInstance()->getHelper();
        push.SetExit();
        helper->SetPushThread(&push);
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CFpgaLinkSimulator::getInstance();
        auto back = std::static_pointer_cast<CBackBoardSimulator>(
            model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = kBoards;
        ranges.outputSlotStart = 7;
        ranges.outputSlotEnd = 7 + kBoards - 1;
        back->SetBoardCntAndSlot(ranges);
        std::map<uint8_t, CFpgaLinkSimulator::SPortCards> table;
        uint8_t e = 0;
        for (uint8_t slot = 7; slot < 7 + kBoards; ++slot) {
            auto board = std::static_pointer_cast<COutputBoardSimulator>(
                model->createSubBoardSimulator(slot, 131, EBoardSet_VideoOutputBoard, 1));
            std::vector<uint8_t> record(kBoardInfoChipEnd, 0);
            record[0] = static_cast<uint8_t>(record.size());
            record[2] = slot;
            record[4] = 1;
            record[8] = 131;
            tagSBoardInfo info(record.data(), record.size());
            board->update(&info);
            for (uint8_t i = 0; i < kPorts; ++i, ++e) {
                board->createOutputPortSimulator(130, e, 0, static_cast<uint8_t>(i / 10));
                table[e].cards = kCards;
            }
        }
        CFpgaLinkSimulator::getInstance()->setCardTable(table);
        CDeviceSimulator::m_helper.InitParamSentPowOnFinish(1);
        road.links.onSend = [this](const std::shared_ptr<_stFrameWrapper>& w) {
            const bool detectRequest = w->controlType == FrameControlType_DETECTRCV_AUTOMATIC && w->bufferSize == 304;
            if (detectRequest) {
                std::lock_guard<std::mutex> lock(mutex);
                if (requests.empty()) {
                    firstRequest = Clock::now();
                }
                lastRequest = Clock::now();
                const uint8_t length = w->data[32 + 21];
                requests.push_back(length > 12 ? w->data[32 + 23 + 12] : 0xFF);
            }
            if (forward) {
                outputroad::sendToFpgaLink(*w);
            }
        };
        route.manager = road.manager.get();
        frameroute::install(&route);
    }

    // A fresh detection thread, started; the requests recorded afresh.
    std::unique_ptr<CDetectRcvThread> startDetection()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.clear();
        }
        auto detect = std::make_unique<CDetectRcvThread>();
        currentinstance::publish(detect.get());
        detect->Start();
        return detect;
    }
    void stopDetection(std::unique_ptr<CDetectRcvThread>& detect)
    {
        currentinstance::withdraw(detect.get());
        detect.reset();
        push.getPushFrames();
    }
    // The passes of the full detection just run: its requests up to the
    // first 0x09; 0 when there was none.
    size_t passesOfTheDetection()
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto last = std::find(requests.begin(), requests.end(), 0x09);
        return last == requests.end() ? 0 : static_cast<size_t>(last - requests.begin()) + 1;
    }
    size_t requestCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests.size();
    }
    static void waitFor(const std::function<bool()>& done)
    {
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    CBenchHome home;
    CActivePushToHostThread push;
    CMiravoHelper* helper = nullptr;
    outputroad::COutputRoad road;
    outputroad::CReportRoute route;
    std::atomic<bool> forward{true};
    std::mutex mutex;
    std::vector<int> requests;
    Clock::time_point firstRequest;
    Clock::time_point lastRequest;
};

double secondsOf(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The process's processor time so far, all its threads but the calling
// one (which only waits).
double processSeconds() { return secondsOf(CLOCK_PROCESS_CPUTIME_ID) - secondsOf(CLOCK_THREAD_CPUTIME_ID); }

// Waits in steps of 5 ms: the waiting takes next to nothing of the time measured.
void waitCalmlyFor(const std::function<bool()>& done)
{
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SWall& wall()
{
    static SWall w;
    return w;
}

void BM_FullDetection(benchmark::State& state)
{
    SWall& w = wall();
    w.forward = true;
    size_t replies = 0;
    for (auto _ : state) {
        auto detect = w.startDetection();
        SWall::waitFor([&detect] { return !detect->isDetectAll(); });
        const auto end = Clock::now();
        std::chrono::duration<double> took;
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            took = end - w.firstRequest;
        }
        state.SetIterationTime(took.count());
        replies += w.passesOfTheDetection() * kRepliesPerPass;
        w.stopDetection(detect);
    }
    state.counters["replies/s"] = benchmark::Counter(static_cast<double>(replies), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullDetection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same passes, each pass's replies (as the simulated cards send them)
// handed straight to the collector while the thread waits for them; only
// the filing is timed.
void BM_RepliesFiledStraight(benchmark::State& state)
{
    SWall& w = wall();
    std::map<uint8_t, std::vector<std::shared_ptr<_stFrameWrapper>>> byType;
    for (uint8_t type : kTypes) {
        auto& list = byType[type];
        if (!list.empty()) {
            continue;
        }
        for (const auto& report : CFpgaLinkSimulator::getInstance()->detectReplies(type)) {
            auto wrapper = std::make_shared<_stFrameWrapper>();
            wrapper->setData(report.data(), static_cast<int64_t>(report.size()));
            list.push_back(wrapper);
        }
    }
    w.forward = false;
    size_t replies = 0;
    for (auto _ : state) {
        auto detect = w.startDetection();
        CRtaframe08* collector = detect->collector();
        std::chrono::duration<double> took{0};
        int type = 0;
        for (size_t pass = 0; type != 0x09; ++pass) {
            SWall::waitFor([&w, pass] { return w.requestCount() > pass; });
            {
                std::lock_guard<std::mutex> lock(w.mutex);
                type = w.requests[pass];
            }
            const auto start = Clock::now();
            for (const auto& wrapper : byType[static_cast<uint8_t>(type)]) {
                collector->setFrameWrapper(wrapper);
                collector->process();
            }
            took += Clock::now() - start;
        }
        SWall::waitFor([&detect] { return !detect->isDetectAll(); });
        state.SetIterationTime(took.count());
        replies += w.passesOfTheDetection() * kRepliesPerPass;
        w.stopDetection(detect);
    }
    w.forward = true;
    state.counters["replies/s"] = benchmark::Counter(static_cast<double>(replies), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepliesFiledStraight)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The standing pass over the 10,240 cards once the full detection found
// them and nothing changes: from its request to the end of its hand-over.
// cpu_share is the process's processor time over whole cycles (the pass
// and the 2-s pause after it), all threads but the one that waits; the
// pass's time is measured to within 5 ms.
void BM_IdlePass(benchmark::State& state)
{
    SWall& w = wall();
    w.forward = true;
    // The device model's ports, one for each net port: each port's cards
    // are stored apart.
    std::vector<SOutputPort> ports;
    uint16_t e = 0;
    for (int slot = 7; slot < 7 + kBoards; ++slot) {
        for (int i = 0; i < kPorts; ++i, ++e) {
            SOutputPort port;
            port.mask = SOutputMask{slot, 131, i, TransPortIdx(e)};
            ports.push_back(port);
        }
    }
    w.helper->getDeviceBase()->SetOutputPortInfos(ports);
    auto detect = w.startDetection();
    SWall::waitFor([&detect] { return !detect->isDetectAll(); });
    // Two passes first: the cards' readings settle, the intake knows the quiet ones.
    for (int i = 0; i < 2; ++i) {
        const uint64_t passes = detect->getDetectedCnt();
        SWall::waitFor([&] { return detect->getDetectedCnt() > passes; });
    }
    const auto cycleStart = Clock::now();
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        const uint64_t passes = detect->getDetectedCnt();
        const size_t requests = w.requestCount();
        waitCalmlyFor([&] { return w.requestCount() > requests; });
        waitCalmlyFor([&] { return detect->getDetectedCnt() > passes; });
        std::chrono::duration<double> took;
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            took = Clock::now() - w.lastRequest;
        }
        state.SetIterationTime(took.count());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - cycleStart).count();
    state.counters["cpu_share_pct"] = 100.0 * (processSeconds() - cpuStart) / wall;
    state.counters["cards"] = static_cast<double>(kRepliesPerPass);
    w.stopDetection(detect);
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
