#include "upgrade/UpgradeManager.h"

#include <spdlog/spdlog.h>

#include "core/CenterManager.h"
#include "core/WorkerManager.h"
#include "upgrade/UpgradeBase.h"

CUpgradeManager::CUpgradeManager() = default;

CUpgradeManager::~CUpgradeManager() = default;

bool CUpgradeManager::runJobs(const std::list<std::shared_ptr<CUpgradeBase>>& jobs)
{
    if (jobs.empty()) {
        spdlog::error("CUpgradeManager create upgrade all failed");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_upgrading) {
            spdlog::warn("CUpgradeManager upgrade is under going");
            return false;
        }
        m_upgrading = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& job : jobs) {
            m_jobs.push_back(job);
        }
    }
    auto* workers = CCenterManager::getInstance()->getWorkerManager();
    for (const auto& job : jobs) {
        workers->run(job);
    }
    return true;
}

void CUpgradeManager::eventDone(const std::shared_ptr<CBaseEvent>& event)
{
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.remove(event);
        finished = m_jobs.empty();
    }
    if (finished) {
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_upgrading = false;
        }
        upgradeDone();
    }
}

void CUpgradeManager::upgradeDone() { spdlog::info("CUpgradeManager upgrade done"); }
