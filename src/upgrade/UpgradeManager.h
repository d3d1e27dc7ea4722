#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "core/BaseEvent.h"

class CUpgradeBase;

class CUpgradeManager : public CEventCreator {
public:
    CUpgradeManager();
    ~CUpgradeManager() override;

    void eventDone(const std::shared_ptr<CBaseEvent>& event) override;

    // Posts the jobs of one upgrade on the worker pool; refused while
    // another upgrade runs.
    bool runJobs(const std::list<std::shared_ptr<CUpgradeBase>>& jobs);
    bool isUpgrading() const { return m_upgrading.load(); }

private:
    void upgradeDone();

    std::mutex m_mutex;
    std::mutex m_stateMutex;
    std::list<std::shared_ptr<CBaseEvent>> m_jobs;
    std::atomic<bool> m_upgrading{false};
};
