// The synthetic progress bar of picture transfers: a reporter thread that
// climbs slowly while the picture travels and runs to 100 once it is done.
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/miravoToHost.h"

namespace {
constexpr int32_t kTaskPicture = 13;
constexpr int32_t kTaskPictureKind = 14;
// Must stay below 100, since the finish divides by 100 - n. One step per 400 ms reaches 98 after
// 97 waits, about 39 seconds.
constexpr uint16_t kClimbTop = 98;
constexpr std::chrono::milliseconds kClimbStep{400};
// Spread over the percents left: from n = 50 the step is 700 / 50 = 14 ms, from n = 98 it is 350
// ms.
constexpr int kFinishMs = 700;

class CSteadyProgressClock : public IProgressClock {
public:
    // A steady clock, so setting the system time neither stretches nor cuts a wait.
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline,
                   const std::function<bool()>& stop) override
    {
        // Gives the value of stop: true when asked to stop, false when the deadline passed first.
        return wake.wait_until(lock, deadline, stop);
    }
};

void pushToQueue(const SPrcProgressInfo& info)
{
    currentinstance::use<CActivePushToHostThread>(
        [&](CActivePushToHostThread& thread) { thread.setPushParams(miravoToHost::getTaskProgress(info)); });
}
} // namespace

// Installs the working defaults: steady clock, host queue and real threads. The three setters
// below replace them one by one.
CMiravoTrans::CMiravoTrans(CDeviceBase* device)
    : m_pDeviceBase(device),
      m_progressClock(std::make_shared<CSteadyProgressClock>()),
      m_progressSink(pushToQueue),
      m_threadStarter([](std::function<void()> body) { return std::thread(std::move(body)); })
{
}

CMiravoTrans::~CMiravoTrans()
{
    {
        // Set under the mutex the waits use; otherwise a reporter between testing the flag and
        // falling asleep could miss the wake-up.
        std::lock_guard<std::mutex> lock(m_progressMutex);
        m_progressStop = true;
    }
    m_progressWake.notify_all();
    {
        // A picture thread may still start a reporter; it ends at once.
        std::lock_guard<std::mutex> lock(m_pictureThreadMutex);
        // Joined before the reporter, because this thread may still assign m_progressThread. A
        // std::thread destroyed while joinable ends the program.
        if (m_pictureThread.joinable()) {
            m_pictureThread.join();
        }
    }
    std::lock_guard<std::mutex> lock(m_progressThreadMutex);
    if (m_progressThread.joinable()) {
        m_progressThread.join();
    }
}

// To be called while no reporter runs: the reporter keeps a plain reference to the clock for its
// whole run.
void CMiravoTrans::setProgressClock(std::shared_ptr<IProgressClock> clock) { m_progressClock = std::move(clock); }

void CMiravoTrans::setProgressSink(ProgressSink sink) { m_progressSink = std::move(sink); }

void CMiravoTrans::setThreadStarter(ThreadStarter starter) { m_threadStarter = std::move(starter); }

// Starts the reporter unless one is running, in which case it returns false and the running one
// carries on.
bool CMiravoTrans::ThreadSendHandlePicProgress()
{
    std::lock_guard<std::mutex> lock(m_progressThreadMutex);
    bool idle = false;
    // Tests and claims the flag in one step; the reporter gives it back as its last act.
    if (!m_bProgressThreadStarted.compare_exchange_strong(idle, true)) {
        return false;
    }
    // A reporter that cleared the flag has ended, or is about to.
    if (!restartThread(m_progressThread, [this] { reportPicProgress(); }, "ThreadSendHandlePicProgress: the progress")) {
        // No reporter will run to clear the flag, so it is released here; left set, it would block
        // each later start.
        m_bProgressThreadStarted.store(false);
        return false;
    }
    return true;
}

bool CMiravoTrans::restartThread(std::thread& slot, std::function<void()> body, const char* what)
{
    // Assigning to a joinable std::thread ends the program, so the old one is joined first. This
    // blocks until its body returns, and the caller must hold the lock that guards the slot.
    if (slot.joinable()) {
        slot.join();
    }
    try {
        slot = m_threadStarter(std::move(body));
    } catch (const std::system_error& e) {
        spdlog::error("{} thread cannot start: {}", what, e.what());
        return false;
    }
    return true;
}

int8_t CMiravoTrans::SetPicSendDoneFlag(bool done)
{
    // The exchange yields the old value, so 1 means a real change: false to true gives 1, a second
    // true gives 0.
    return m_bPictureSendDone.exchange(done) != done ? 1 : 0;
}

bool CMiravoTrans::SendHandlePorcess(const uint16_t& percent, const uint8_t& kind)
{
    pushProgress(kind != 0 ? kTaskPictureKind : kTaskPicture, percent);
    return true;
}

void CMiravoTrans::pushProgress(int32_t type, uint16_t percent)
{
    SPrcProgressInfo info;
    info.iTaskType = type;
    // Only exactly 100 counts as finished.
    info.iStatus = percent == 100 ? 1 : 0;
    info.iProgress = percent;
    m_progressSink(info);
}

void CMiravoTrans::reportPicProgress()
{
    IProgressClock& clock = *m_progressClock;
    const auto stopped = [this] { return m_progressStop; };
    // Waits under the lock; true when the object is going away.
    const auto waitFor = [&](std::chrono::milliseconds span) {
        std::unique_lock<std::mutex> lock(m_progressMutex);
        return clock.waitUntil(lock, m_progressWake, clock.now() + span, stopped);
    };
    // Releases the lock before returning, so the sink is never called with m_progressMutex held.
    const auto stopping = [this] {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        return m_progressStop;
    };
    const IProgressClock::TimePoint start = clock.now();
    uint16_t n = 0;
    bool stop = false;
    if (!m_bPictureSendDone.load()) {
        while (true) {
            // At the top the loop keeps waiting without pushing, so the bar rests at 98 until the
            // picture is done.
            if (n < kClimbTop) {
                ++n;
                if (stopping()) {
                    stop = true;
                    break;
                }
                pushProgress(kTaskPicture, n);
            }
            if (waitFor(kClimbStep)) {
                stop = true;
                break;
            }
            // The time bound ends the climb even if the done flag never rises; the bar then still
            // runs to 100.
            if (m_bPictureSendDone.load() || clock.now() - start >= kProgressBound) {
                break;
            }
        }
    }
    if (!stop) {
        // A picture already done leaves n at 0, which gives steps of 7 ms. The loop pushes n once
        // more before moving on.
        const std::chrono::milliseconds step{kFinishMs / (100 - n)};
        for (uint16_t p = n; p <= 100; ++p) {
            if (waitFor(step) || stopping()) {
                break;
            }
            pushProgress(kTaskPicture, p);
        }
    }
    m_bProgressThreadStarted.store(false);
}
