#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/BaseEvent.h"
#include "core/frameWrapper.h"
#include "miravo/MiravoTypes.h"
#include "upgrade/CKestinFwUnpack.h"
#include "upgrade/FwUpgradeBase.h"
#include "upgrade/UpgradeRequests.h"

// Where an upgrade starts and ends: one upgrade at a time, made of jobs on
// the worker pool. All jobs of an upgrade are listed before the first goes to
// the pool, so the list empties, and the upgrade (with the package reader
// whose blocks the jobs write) ends, only when the last of them has ended.
class CUpgradeManager : public CEventCreator, public IUpgradeRequests {
public:
    CUpgradeManager();
    ~CUpgradeManager() override;

    // The pool's word that a job has ended.
    void eventDone(const std::shared_ptr<CBaseEvent>& event) override;

    // The kind of the next upgrade: 0 firmware package, 1 front-panel font,
    // 2 logo, 3 system image; 255 until an upload sets one.
    void setUpgradeType(int type) override;
    int getUpgradeType() const { return m_upgradeType.load(); }
    // Upgrades by the stored kind from the file at path; other kinds do
    // nothing.
    void upgrade(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                 std::shared_ptr<_stFrameWrapper> wrapper) override;

    // Each is refused, with its error line, while an upgrade runs.
    void upgradeFw(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                   std::shared_ptr<_stFrameWrapper> wrapper);
    void upgradeFont(const std::string& path, std::shared_ptr<_stFrameWrapper> wrapper);
    void upgradeLogo(const std::string& path, std::shared_ptr<_stFrameWrapper> wrapper);
    void upgradeImg(const std::string& path, std::shared_ptr<_stFrameWrapper> wrapper);
    // Receiving-card upgrade of the cards of the ports (nothing in the
    // service calls it yet); the overload of upgrade only forwards.
    void upgradeReceiver(const std::vector<SPortRcvIndexs>& ports);
    void upgrade(const std::vector<SPortRcvIndexs>& ports);

    // The job of one program block, listed; empty for a program type no job
    // writes.
    std::shared_ptr<CBaseEvent> createFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets,
                                                tagSFirmwarePack* pack, const tagSInterface& iface);
    std::shared_ptr<CBaseEvent> createFontUpgrade(const std::string& path, const tagSInterface& iface);
    std::shared_ptr<CBaseEvent> createLogoUpgrade(const std::string& path, const tagSInterface& iface);
    std::shared_ptr<CBaseEvent> createRkImgUpgrade(const std::string& path, const tagSInterface& iface);
    std::shared_ptr<CBaseEvent> createReceiverUpgrade(const std::vector<SPortRcvIndexs>& ports);

    bool isUpgrading() const { return m_upgradeStarted.load(); }
    // True while an upgrade runs and one of its jobs writes to the front panel.
    bool isFontPanelUpgrading() const override;
    // True while an upgrade runs and one of its receiving-card jobs upgrades.
    bool isRcvCardUpgrading() const;

    // Every job made afterwards waits through sleep (tests; empty: real time).
    void setJobSleep(CJobSleep::Sleep sleep);

private:
    // Hands the listed jobs to the pool and marks the upgrade started.
    void runJobs(const std::vector<std::shared_ptr<CBaseEvent>>& jobs);
    std::shared_ptr<CBaseEvent> listed(std::shared_ptr<CBaseEvent> job);
    void upgradeDone();

    // One upgrade entry at a time (the request thread and the console).
    std::mutex m_entryMutex;
    mutable std::mutex m_listMutex;
    std::atomic<bool> m_upgradeStarted{false};
    std::list<std::shared_ptr<CBaseEvent>> m_upgradeList;
    std::vector<SRkUpgradeProcessor> m_targets;
    std::unique_ptr<CKestinFwUnpack> m_pFwUnpackBase;
    std::atomic<int> m_upgradeType{255};
    CJobSleep::Sleep m_jobSleep;
};
