#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/BaseEvent.h"
#include "core/frameWrapper.h"
#include "upgrade/CKestinFwUnpack.h"
#include "upgrade/UpgradeRequests.h"

class CUpgradeBase;

class CUpgradeManager : public CEventCreator, public IUpgradeRequests {
public:
    CUpgradeManager();
    ~CUpgradeManager() override;

    void eventDone(const std::shared_ptr<CBaseEvent>& event) override;

    // Posts the jobs of one upgrade on the worker pool; refused while
    // another upgrade runs.
    bool runJobs(const std::list<std::shared_ptr<CUpgradeBase>>& jobs);
    bool isUpgrading() const { return m_upgrading.load(); }

    // ---- upgrade of an uploaded file ----
    // The kind of the next upgrade: 0 firmware programs, 1 front-panel font,
    // 2 logo, 3 system image; 255 until an upload sets one.
    void setUpgradeType(int type) override;
    int getUpgradeType() const { return m_upgradeType.load(); }
    // Upgrades by the stored type from the file at path; the upgraders are
    // not built yet, so the call is only logged and recorded in
    // CArmToFpgaFrame's record of least-form calls ("CUpgradeManager::upgrade":
    // type, path, then one "slot,board type,board index,chip type,chip index"
    // per target).
    void upgrade(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                 std::shared_ptr<_stFrameWrapper> request) override;
    // ---- end of upgrade of an uploaded file ----

    // No upgrade job writes to the front panel yet.
    bool isFontPanelUpgrading() const override { return false; }

private:
    void upgradeDone();

    std::mutex m_mutex;
    std::mutex m_stateMutex;
    std::list<std::shared_ptr<CBaseEvent>> m_jobs;
    std::atomic<bool> m_upgrading{false};
    std::atomic<int> m_upgradeType{255};
};
