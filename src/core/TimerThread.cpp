#include "core/TimerThread.h"

#include "platform/Platform.h"

#include <event2/event.h>
#include <event2/thread.h>

#include <spdlog/spdlog.h>

namespace {
std::atomic<int> g_nextTimerId{1001};

void enableEventThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { evthread_use_pthreads(); });
}

void timerCallBack(evutil_socket_t, short, void* arg)
{
    if (arg != nullptr) {
        static_cast<CTimerThread*>(arg)->timerCallback();
    }
}

const timeval kTick{0, 100};

// Under the owner's mutex: the tick runs while a timer is active.
void armTick(event* tick)
{
    if (tick != nullptr && event_pending(tick, EV_TIMEOUT, nullptr) == 0) {
        event_add(tick, &kTick);
    }
}
} // namespace

CTimerThread::CTimerThread() : m_start(std::chrono::steady_clock::now())
{
    enableEventThreads();
    initTimer();
}

CTimerThread::~CTimerThread() { stopLoop(); }

void CTimerThread::initTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_base == nullptr) {
        m_base = event_base_new();
        if (m_base == nullptr) {
            spdlog::error("{} event_base_new error", m_name);
            return;
        }
    }
    // Armed by the first active timer and taken off by the tick that finds
    // none, so an object without an active timer costs nothing.
    m_tickEvent = event_new(m_base, -1, EV_TIMEOUT | EV_PERSIST, timerCallBack, this);
    if (m_tickEvent == nullptr) {
        spdlog::error("{} event_new error", m_name);
    }
}

void CTimerThread::startLoop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { timerRun(); });
    }
}

void CTimerThread::stopLoop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) {
            if (m_tickEvent != nullptr) {
                event_free(m_tickEvent);
                m_tickEvent = nullptr;
            }
            if (m_base != nullptr) {
                event_base_free(m_base);
                m_base = nullptr;
            }
            return;
        }
        // A break made before the loop runs would be lost: the tick, made
        // active here, also looks at the request.
        m_stopRequested = true;
        if (m_tickEvent != nullptr) {
            event_active(m_tickEvent, EV_TIMEOUT, 1);
        }
        if (m_base != nullptr) {
            event_base_loopbreak(m_base);
        }
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void CTimerThread::timerRun()
{
    preTimerRun();
    event_base* base = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        base = m_base;
    }
    if (base == nullptr) {
        return;
    }
    spdlog::debug("{}/{} enter loop", m_name, "timerRun");
    if (!m_stopRequested) {
        // Runs on while the tick is off.
        event_base_loop(base, EVLOOP_NO_EXIT_ON_EMPTY);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    spdlog::debug("{}/{} exit loop", m_name, "timerRun");
    if (m_tickEvent != nullptr) {
        event_free(m_tickEvent);
        m_tickEvent = nullptr;
    }
    event_base_free(m_base);
    m_base = nullptr;
}

int64_t CTimerThread::getTimeStamp() const
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start);
    return ns.count() / 1000;
}

static int32_t toMicros(int ms)
{
    // Held in 32 bits as the callers expect; values beyond that wrap.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(ms) * 1000));
}

int CTimerThread::startTimer(int ms)
{
    int id = g_nextTimerId.fetch_add(1);
    auto item = std::make_shared<_tagSTimerItem>();
    item->id = id;
    item->interval = toMicros(ms);
    item->active = true;
    item->last = getTimeStamp();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timers[id] = item;
        armTick(m_tickEvent);
    }
    spdlog::debug("{}/{} timerId {}", m_name, "startTimer", id);
    return id;
}

void CTimerThread::stopTimer(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second->active = false;
    }
}

void CTimerThread::restartTimer(int id, int ms)
{
    int64_t now = getTimeStamp();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second->interval = toMicros(ms);
        it->second->last = now;
        it->second->active = true;
        armTick(m_tickEvent);
    }
}

int CTimerThread::killTimer(int id)
{
    size_t left = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        found = m_timers.erase(id) > 0;
        left = m_timers.size();
    }
    if (found) {
        spdlog::debug("{}/{} {} timerId {}", m_name, "killTimer", left, id);
    } else {
        spdlog::debug("{}/{} timerId {} not found", m_name, "killTimer", id);
    }
    return 0;
}

void CTimerThread::timerCallback()
{
    if (m_stopRequested) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_base != nullptr) {
            event_base_loopbreak(m_base);
        }
        return;
    }
    std::vector<std::shared_ptr<_tagSTimerItem>> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int64_t now = getTimeStamp();
        bool active = false;
        for (auto& [id, item] : m_timers) {
            active = active || item->active;
            if (item->active &&
                static_cast<uint64_t>(now - item->last) >= static_cast<uint64_t>(static_cast<int64_t>(item->interval))) {
                item->last = now;
                due.push_back(item);
            }
        }
        if (!active && m_tickEvent != nullptr) {
            event_del(m_tickEvent);
        }
    }
    for (auto& item : due) {
        timerEvent(item->id);
    }
}

CTimer::CTimer() = default;

CTimer::~CTimer()
{
    m_exit = true;
    m_cond.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CTimer::Start(uint32_t ms, bool runAtStart)
{
    spdlog::info("Timer Start,time interval = {}\n", ms);
    if (ms == 0 || ms == 0xFFFFFFFFu) {
        spdlog::error("Timer time interval error, imsec = %d\n");
        return;
    }
    if (m_thread.joinable()) {
        return;
    }
    m_exit = false;
    m_interval = ms;
    m_runAtStart = runAtStart;
    m_thread = std::thread([this] { Run(); });
}

void CTimer::Stop()
{
    spdlog::info("Timer Stop\n");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_exit = true;
    }
    m_cond.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CTimer::SetExit(bool exit) { m_exit = exit; }

void CTimer::Run()
{
    if (m_runAtStart && m_task) {
        m_task();
    }
    if (m_exit) {
        return;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_interval);
            m_cond.wait_until(lock, deadline, [this] { return m_exit.load(); });
        }
        if (m_exit) {
            return;
        }
        if (m_task) {
            m_task();
        }
    }
}

void CRTCAndSystemTime::SetCSTTime(const struct tm& time) { platform::SetSystemTime(time); }

void CRTCAndSystemTime::SetRTCTime(const struct tm& time) { platform::SetRealTimeClock(time); }

struct tm* CRTCAndSystemTime::GetCSTTime()
{
    time_t now = time(nullptr);
    return localtime(&now);
}
