#include "service/NetWorkConfig.h"

#include <condition_variable>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/networkUtils.h"
#include "hardware/CDeviceSimulator.h"

namespace {
std::mutex g_cancelMutex;
std::condition_variable g_cancelCond;
bool g_cancelled = false;

tagSNetworkSetting storedSetting()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData()->GetDeviceNetWork();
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

bool CNetWorkConfig::SetLanIpAddress(int wait)
{
    if (!CNetworkUtils::QuilletIsRunning()) {
        return false;
    }
    if (wait == 1 && !waitFor(std::chrono::seconds(1))) {
        return false;
    }
    CNetworkUtils::SetIpAddress(storedSetting(), CNetworkUtils::GetConfigLanName());
    return true;
}

bool CNetWorkConfig::ConfigLanIpAddressTry20s()
{
    bool running = CNetworkUtils::QuilletIsRunning();
    for (int poll = 0; !running && poll < 200; ++poll) {
        if (!waitFor(std::chrono::milliseconds(100))) {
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
    CNetworkUtils::SetIpAddress(storedSetting(), CNetworkUtils::GetConfigLanName());
    return running;
}
