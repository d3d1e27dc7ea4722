#include "service/UpgradeManager.h"

#include <spdlog/spdlog.h>

#include "service/CenterManager.h"
#include "core/WorkerManager.h"
#include "frames/fpga/ArmToFpgaFrame.h"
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

void CUpgradeManager::setUpgradeType(int type)
{
    spdlog::info("CUpgradeManager/setUpgradeType {}", type);
    m_upgradeType = type;
    CArmToFpgaFrame::recordLeastFormCall("CUpgradeManager::setUpgradeType", {std::to_string(type)});
}

void CUpgradeManager::upgrade(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                              std::shared_ptr<_stFrameWrapper> /*request*/)
{
    const int type = m_upgradeType.load();
    std::vector<std::string> args = {std::to_string(type), path};
    for (const SRkUpgradeProcessor& t : targets) {
        args.push_back(fmt::format("{},{},{},{},{}", t.slot, t.boardType, t.boardIndex, t.programType, t.programIndex));
    }
    std::string list;
    for (size_t i = 2; i < args.size(); ++i) {
        list += " (" + args[i] + ")";
    }
    spdlog::info("CUpgradeManager/upgrade type {} path {} targets{}: {}", type, path, list,
                 type < 0 || type > 3 ? "nothing to upgrade" : "upgraders not built");
    CArmToFpgaFrame::recordLeastFormCall("CUpgradeManager::upgrade", std::move(args));
}
