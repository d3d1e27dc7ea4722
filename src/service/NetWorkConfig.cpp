#include "service/NetWorkConfig.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/networkUtils.h"
#include "hardware/CDeviceSimulator.h"

namespace {
std::mutex g_cancelMutex;
std::condition_variable g_cancelCond;
bool g_cancelled = false;
std::atomic<int> g_appPolls{CNetWorkConfig::kAppPolls};
std::atomic<std::chrono::milliseconds> g_appPollInterval{CNetWorkConfig::kAppPollInterval};

bool cancelled()
{
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    return g_cancelled;
}

// Sends the stored settings unless cancelled; false when cancelled.
bool sendStored()
{
    return CNetWorkConfig::unlessCancelled([] {
        CDeviceSimulator::getInstance();
        CNetworkUtils::SetIpAddress(CDeviceSimulator::m_helper.getBasicData()->GetDeviceNetWork(),
                                    CNetworkUtils::GetConfigLanName());
    });
}
}  // namespace

void CNetWorkConfig::Cancel()
{
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    g_cancelled = true;
    g_cancelCond.notify_all();
}

void CNetWorkConfig::Reset()
{
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    g_cancelled = false;
}

bool CNetWorkConfig::waitFor(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(g_cancelMutex);
    return !g_cancelCond.wait_for(lock, time, [] { return g_cancelled; });
}

bool CNetWorkConfig::unlessCancelled(const std::function<void()>& action)
{
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    if (g_cancelled) {
        return false;
    }
    action();
    return true;
}

void CNetWorkConfig::SetAppPolls(int polls, std::chrono::milliseconds interval)
{
    g_appPolls = polls;
    g_appPollInterval = interval;
}

bool CNetWorkConfig::SetLanIpAddress(int wait)
{
    if (cancelled() || !CNetworkUtils::QuilletIsRunning()) {
        return false;
    }
    if (wait == 1 && !waitFor(std::chrono::seconds(1))) {
        return false;
    }
    return sendStored();
}

bool CNetWorkConfig::ConfigLanIpAddressTry20s()
{
    if (cancelled()) {
        return false;
    }
    bool running = CNetworkUtils::QuilletIsRunning();
    const int polls = g_appPolls;
    const std::chrono::milliseconds interval = g_appPollInterval;
    for (int poll = 0; !running && poll < polls; ++poll) {
        if (!waitFor(interval)) {
            return false;
        }
        running = CNetworkUtils::QuilletIsRunning();
    }
    if (!running) {
        spdlog::error("quillet not running!");
    }
    if (!waitFor(std::chrono::seconds(1))) {
        return false;
    }
    return sendStored() && running;
}
