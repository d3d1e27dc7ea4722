// Workers that wait on a condition between their steps: once a worker is in
// that wait, a stop ends it at once instead of when its time runs out.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "core/BaseThread.h"
#include "core/EventWait.h"
#include "core/TaskWait.h"
#include "frames/output/DetectRcvThread.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "service/ArmToFrontPanelOnTimeThread.h"
#include "service/CSaveProjectThread.h"
#include "service/CenterManager.h"
#include "service/DealNetWorkValidityThread.h"

namespace {

// Half the shortest of the waits below (1 s), and far above a wake-up and a
// join on a loaded machine.
constexpr auto kStopBound = std::chrono::milliseconds(500);

struct SWorkerCase {
    const char* name;
    // Makes the worker and, on the test thread, whatever threads its step
    // starts, so that the worker is the one thread its start adds.
    std::function<std::unique_ptr<CBaseThread>()> make;
};

void PrintTo(const SWorkerCase& row, std::ostream* out) { *out << row.name; }

const SWorkerCase kWorkers[] = {
    // 1 s between status frames; its first frame starts the output threads.
    {"FrontPanelStatus",
     [] {
         CCenterManager::getInstance();
         auto thread = std::make_unique<CArmToFrontPanelOnTimeThread>();
         thread->onTimeSend();
         return thread;
     }},
    // 3 s between autosave turns.
    {"Autosave",
     [] {
         auto thread = std::make_unique<CSaveProjectThread>();
         thread->saveModifiedProject();
         return thread;
     }},
    // 10 s between checks, 1 s after each step of a repair.
    {"NetworkValidity",
     [] {
         CMiravoBase::getInstance();
         return std::make_unique<CDealNetWorkValidityThread>();
     }},
    // With the device ready: 2 s after a refused step, 30 s for a pass.
    {"Detection",
     [] {
         CDeviceSimulator::m_helper.InitParamSentPowOnFinish(1);
         return std::make_unique<CDetectRcvThread>();
     }},
};

class WorkerStop : public ::testing::TestWithParam<SWorkerCase> {
protected:
    ~WorkerStop() override { CDeviceSimulator::m_helper.InitParamSentPowOnFinish(m_ready ? 1 : 0); }

private:
    const bool m_ready = CDeviceSimulator::m_helper.GetInitParamSentPowOnFinish();
};

TEST_P(WorkerStop, StopEndsTheWaitAtOnce)
{
    std::unique_ptr<CBaseThread> worker = GetParam().make();
    const auto before = taskwait::tasks();
    worker->Start();
    pid_t tid = 0;
    ASSERT_TRUE(eventwait::until([&] {
        std::vector<pid_t> timed;
        for (pid_t id : taskwait::added(before, taskwait::tasks())) {
            if (taskwait::waitOf(id) == taskwait::EWait::Timed) {
                timed.push_back(id);
            }
        }
        tid = timed.size() == 1 ? timed.front() : 0;
        return tid != 0;
    })) << "the worker does not wait on a condition";

    const auto start = std::chrono::steady_clock::now();
    worker->Stop();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took, kStopBound) << took.count() << " ms";
    EXPECT_FALSE(worker->hasThread());
    // The thread seen waiting was the worker.
    EXPECT_TRUE(eventwait::until([tid] { return taskwait::tasks().count(tid) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerStop, ::testing::ValuesIn(kWorkers),
                         [](const ::testing::TestParamInfo<SWorkerCase>& info) { return info.param.name; });

}  // namespace
