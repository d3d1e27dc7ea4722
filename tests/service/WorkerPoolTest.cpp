/*
 * Drives a CWorkerManager with jobs whose start, end and failure the tests can count. A job may
 * block in a Gate, which fixes how many are under way at a given moment, and the pool reports
 * ended events to a Creator, which records them under a lock because the reports come from several
 * threads. Where a test uses both, the manager lives in an inner block, so it is destroyed before
 * the Creator and Gate its jobs point to, and the totals checked after the block are final.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/networkUtils.h"
#include "service/NetWorkConfig.h"
#include "core/Worker.h"
#include "core/WorkerManager.h"
#include "service/CenterManager.h"
#include "upgrade/UpgradeBase.h"

// The service's own workers, as the manager registry installs them.
class CServiceWorkers : public ::testing::Environment {
public:
    // Runs once before the first test; without it the managers built below would have no workers
    // to match events against.
    void SetUp() override { CCenterManager::installWorkers(); }
};
// The environment must be registered before the tests are run, which initialising a
// namespace-scope variable achieves. GoogleTest owns the object, so it is not deleted here.
const auto* const g_serviceWorkers = ::testing::AddGlobalTestEnvironment(new CServiceWorkers);

namespace {

// Records ended events twice over: by type in order of ending, and by address to catch an event
// reported more than once.
class Creator : public CEventCreator {
public:
    void eventDone(const std::shared_ptr<CBaseEvent>& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.push_back(event->getType());
        // The address identifies an event just while that event is alive; a caller of doneOf must
        // hold its shared_ptr, or a new event could reuse the address and add to the same count.
        ++m_doneOf[event.get()];
        m_cond.notify_all();
    }
    bool waitDone(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // False means the timeout passed first. The count covers the Creator's whole life, not the
        // time since the last wait.
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_done.size() >= count; });
    }
    std::vector<int> done()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    int doneOf(const CBaseEvent* event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_doneOf.find(event);
        // Uses find, so asking about an event never reported gives 0 and adds no entry.
        return it == m_doneOf.end() ? 0 : it->second;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<int> m_done;
    std::map<const CBaseEvent*, int> m_doneOf;
};

// An upgrade job that blocks until released, or throws.
class Gate {
public:
    // Counts the caller as started before it blocks, so waitStarted sees held jobs. Passes are
    // counted and kept: with eight jobs held, release(1) wakes them all, one takes the pass and
    // sets m_open back to 0, and the other seven wait again.
    void enter()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_started;
        m_cond.notify_all();
        m_cond.wait(lock, [&] { return m_open > 0; });
        --m_open;
    }
    bool waitStarted(int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_started >= n; });
    }
    int started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    void release(int n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open += n;
        // One condition serves both the held jobs and waitStarted, so waking a single waiter could
        // pick one whose condition is still false.
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_started = 0;
    int m_open = 0;
};

// Stands in for an upgrade and counts its runs. The gate is a borrowed pointer and must outlive
// the job; null lets the job end at once.
class Job : public CUpgradeBase {
public:
    Job(_tagAppEventType type, CEventCreator* creator, Gate* gate, bool fail = false)
        : CUpgradeBase(type, creator), m_gate(gate), m_fail(fail)
    {
    }
    void upgrade() override
    {
        // Counted before the throw and the gate, so failed and held jobs count as run too.
        ++runs;
        ++ownRuns;
        if (m_fail) {
            throw std::runtime_error("flash failed");
        }
        if (m_gate) {
            m_gate->enter();
        }
    }
    bool isFrontPanelUpgrading() override { return false; }
    bool setUpgradePercent(unsigned int) override { return true; }
    bool setUpgradeResult(unsigned char) override { return true; }
    void sendStatusMiravo() override {}
    void updateUpgradeTime(unsigned int) override {}
    void lockIO(bool) override {}
    // Shared by all jobs and kept from one test to the next, so a test that checks it sets it to 0
    // first.
    static std::atomic<int> runs;
    std::atomic<int> ownRuns{0};

private:
    Gate* m_gate;
    bool m_fail;
};
std::atomic<int> Job::runs{0};

} // namespace

TEST(WorkerPool, EightThreadsFirstInFirstStarted)
{
    Creator creator;
    Gate gate;
    {
        CWorkerManager manager;
        EXPECT_EQ(manager.threadCount(), 8u);
        for (int i = 0; i < 9; ++i) {
            EXPECT_TRUE(manager.run(std::make_shared<Job>(AppEventType_Upgrade, &creator, &gate)));
        }
        ASSERT_TRUE(gate.waitStarted(8));
        // All eight threads are held, so the ninth cannot have started.
        EXPECT_EQ(gate.started(), 8);
        // One pass frees one thread, which takes the ninth job. Seven old jobs and the ninth are
        // then held, hence the eight passes that follow.
        gate.release(1);
        ASSERT_TRUE(gate.waitStarted(9));
        gate.release(8);
        ASSERT_TRUE(creator.waitDone(9));
    }
    // waitDone accepts more than nine, so the exact count is checked once the manager is gone.
    EXPECT_EQ(creator.done().size(), 9u);
}

TEST(WorkerPool, RoutesByTypeAndAlwaysTellsTheCreator)
{
    // The parameter-initialisation event below runs the real second stage:
    // its files go below a temporary home, and its LAN retry ends at once.
    TestHome::path();
    CNetWorkConfig::Cancel();
    LogCapture log;
    Creator creator;
    Job::runs = 0;
    {
        CWorkerManager manager;
        // Upgrade jobs of types 2 and 7 run; every other type is dropped.
        for (int type : {2, 7, 3, 4, 5, 6, 8}) {
            manager.run(std::make_shared<Job>(static_cast<_tagAppEventType>(type), &creator, nullptr));
        }
        manager.run(std::make_shared<CBaseEvent>(AppEventType_Upgrade, &creator)); // not an upgrade job
        manager.run(std::make_shared<CImageEvent>(&creator));
        manager.run(std::make_shared<CBaseEvent>(AppEventType_ParamInit, nullptr)); // no creator
        manager.run(std::make_shared<Job>(AppEventType_Upgrade, &creator, nullptr, true)); // throws
        // Seven events from the loop and three of the four after it carry the creator; the one
        // without a creator cannot be counted.
        ASSERT_TRUE(creator.waitDone(10));
    }
    // The jobs of types 2 and 7, and the one that throws.
    EXPECT_EQ(Job::runs.load(), 3);
    auto done = creator.done();
    // Pool threads end events in no fixed order, so the types are sorted before comparing. The
    // three 2s are the loop's job, the plain event that is no upgrade job, and the job that
    // throws; the 0 is the image event.
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done, (std::vector<int>{0, 2, 2, 2, 3, 4, 5, 6, 7, 8}));
    for (int type : {3, 4, 5, 6, 8}) {
        EXPECT_EQ(log.count("no worker for event type " + std::to_string(type) + ", dropped"), 1u) << type;
    }
    EXPECT_EQ(log.count("failed: flash failed"), 1u);
    CNetWorkConfig::Reset();
}

TEST(WorkerPool, GetWokerByType)
{
    CWorkerManager manager;
    // Goes one past each end of the types 0 to 8, so values outside them must give no worker
    // either.
    for (int type = -1; type <= 9; ++type) {
        auto event = std::make_shared<CBaseEvent>(static_cast<_tagAppEventType>(type), nullptr);
        // The caller owns the worker returned, so it is deleted on each turn.
        std::unique_ptr<CWorker> worker(manager.getWoker(event));
        bool expected = type == 0 || type == 1 || type == 2 || type == 7;
        EXPECT_EQ(worker != nullptr, expected) << type;
        if (worker) {
            EXPECT_TRUE(worker->matched(event)) << type;
        }
    }
}

TEST(WorkerPool, StopFinishesEventsUnderWayAndDropsTheRest)
{
    LogCapture log;
    Creator creator;
    Gate gate;
    Job::runs = 0;
    {
        CWorkerManager manager;
        for (int i = 0; i < 20; ++i) {
            manager.run(std::make_shared<Job>(AppEventType_RcvCard, &creator, &gate));
        }
        ASSERT_TRUE(gate.waitStarted(8));
        // The stop needs its own thread: the jobs under way are held at the gate, and this thread
        // has to open it.
        std::thread stopper([&manager] { manager.stop(); });
        // Opening the gate before the stop has begun would let freed threads take queued jobs and
        // push the started count past 8.
        EXPECT_TRUE(eventwait::until([&manager] { return manager.isStopping(); }));
        // Every gated event may pass, so a stop that ran the queued ones
        // fails the counts below instead of hanging.
        gate.release(20);
        stopper.join();
        EXPECT_EQ(gate.started(), 8) << "an event not started ran after the stop";
        // Refused once stopped; its creator is told all the same.
        EXPECT_FALSE(manager.run(std::make_shared<Job>(AppEventType_RcvCard, &creator, &gate)));
    }
    EXPECT_EQ(Job::runs.load(), 8);
    // 8 run, 12 dropped from the queue (20 - 8) and 1 refused after the stop.
    EXPECT_EQ(creator.done().size(), 21u);
    EXPECT_EQ(log.count("CWorkerManager/stop stopped: 12 queued events not run, dropped"), 1u);
    EXPECT_EQ(log.count("not queued: the pool has stopped"), 1u);
}

TEST(WorkerPool, RunRacingStopEndsEveryEventOnce)
{
    LogCapture log;
    Creator creator;
    constexpr int kThreads = 4;
    struct SSubmitted {
        std::shared_ptr<Job> job;
        bool queued;
    };
    // Sized before the threads start and never resized; each thread appends to its own inner list,
    // so no lock is needed. The lists keep the jobs alive, which keeps their addresses distinct
    // for doneOf.
    std::vector<std::vector<SSubmitted>> submitted(kThreads);
    std::atomic<int> count{0};
    {
        CWorkerManager manager;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Refusals come only once the stop has begun.
                for (int refused = 0; refused < 20;) {
                    auto job = std::make_shared<Job>(AppEventType_Upgrade, &creator, nullptr);
                    const bool queued = manager.run(job);
                    submitted[t].push_back({job, queued});
                    ++count;
                    refused += queued ? 0 : 1;
                }
            });
        }
        // As no run is refused before the stop, the submitting threads are still looping when it
        // comes, with at least 80 events submitted.
        EXPECT_TRUE(eventwait::until([&count] { return count.load() >= 20 * kThreads; }));
        manager.stop();
        // Joined inside the block, so no thread calls run on a destroyed manager.
        for (auto& thread : threads) {
            thread.join();
        }
    }
    size_t total = 0;
    for (const auto& list : submitted) {
        for (const auto& entry : list) {
            ++total;
            ASSERT_EQ(creator.doneOf(entry.job.get()), 1) << "event " << total << " queued " << entry.queued;
            // A queued job may have run once or been dropped by the stop; a refused one must not
            // have run.
            ASSERT_LE(entry.job->ownRuns.load(), entry.queued ? 1 : 0) << "event " << total;
        }
    }
    EXPECT_EQ(creator.done().size(), total);
}
