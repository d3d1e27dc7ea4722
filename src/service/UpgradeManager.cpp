#include "service/UpgradeManager.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <map>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/WorkerManager.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSubBoardSimulator.h"
#include "upgrade/UpgradeBase.h"
#include "upgrade/jobs/FrontPanelFlashUpgrade.h"
#include "upgrade/jobs/RKImgFwUpgrade.h"
#include "upgrade/jobs/RKMainFwUpgrade.h"
#include "upgrade/jobs/RcvCardMainUpgrade.h"
#include "upgrade/jobs/RcvCardUpgradeBase.h"
#include "upgrade/jobs/flashBoardUpgrade.h"

namespace {

constexpr uint8_t kArmProgramType = 0xB0;

bool isFlashProgramType(uint8_t type)
{
    switch (type) {
    case 0x04:
    case 0x05:
    case 0x66:
    case 0x6A:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xAD:
    case 0xB9:
    case 0xBB:
        return true;
    default:
        return type >= 0xC0 && type <= 0xCC;
    }
}

}  // namespace

CUpgradeManager::CUpgradeManager() = default;

CUpgradeManager::~CUpgradeManager()
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_upgradeList.clear();
    m_pFwUnpackBase.reset();
}

void CUpgradeManager::setUpgradeType(int type) { m_upgradeType = type; }

void CUpgradeManager::setJobSleep(CJobSleep::Sleep sleep)
{
    std::lock_guard<std::mutex> lock(m_entryMutex);
    m_jobSleep = std::move(sleep);
}

void CUpgradeManager::upgrade(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                              std::shared_ptr<_stFrameWrapper> wrapper)
{
    switch (m_upgradeType.load()) {
    case 0:
        upgradeFw(path, targets, std::move(wrapper));
        break;
    case 1:
        upgradeFont(path, std::move(wrapper));
        break;
    case 2:
        upgradeLogo(path, std::move(wrapper));
        break;
    case 3:
        upgradeImg(path, std::move(wrapper));
        break;
    default:
        break;
    }
}

std::shared_ptr<CBaseEvent> CUpgradeManager::listed(std::shared_ptr<CBaseEvent> job)
{
    if (m_jobSleep) {
        if (auto* sleeper = dynamic_cast<CJobSleep*>(job.get())) {
            sleeper->setSleep(m_jobSleep);
        }
    }
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_upgradeList.push_back(job);
    return job;
}

void CUpgradeManager::upgradeFw(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                                std::shared_ptr<_stFrameWrapper> wrapper)
{
    std::lock_guard<std::mutex> entry(m_entryMutex);
    if (m_upgradeStarted) {
        spdlog::error("CUpgradeManager upgradeFw is under going");
        return;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    if (model == nullptr) {
        spdlog::error("CDeviceSimulator::getInstance() is nullptr");
        return;
    }
    m_targets = targets;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (m_pFwUnpackBase != nullptr) {
            spdlog::error("CUpgradeManager upgradeFw: the reader of an earlier package still exists");
            return;
        }
    }
    auto reader = std::make_unique<CKestinFwUnpack>();
    reader->unpackFw(path, false);
    std::map<tagSChipType, std::vector<tagSFirmwarePack*>> programs;
    reader->getProgramInfos(programs);
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_pFwUnpackBase = std::move(reader);
    }

    // The targets that accepted each record, records in map order.
    std::vector<std::pair<tagSFirmwarePack*, std::vector<SRkUpgradeProcessor>>> accepted;
    for (const SRkUpgradeProcessor& target : m_targets) {
        auto board = std::dynamic_pointer_cast<CSubBoardSimulator>(model->getSubBoardSimulator(
            static_cast<uint16_t>(target.slot), static_cast<uint8_t>(target.boardType), 1));
        if (board == nullptr) {
            spdlog::error("{} subBoardSim is nullptr,slot:{}  board_type:{}", "upgradeFw", target.slot,
                          target.boardType);
            continue;
        }
        spdlog::info("{} slot_number = {},board_type = {},program_type = {},program_index = {}", "upgradeFw",
                     target.slot, target.boardType, target.programType, target.programIndex);
        for (const auto& [key, records] : programs) {
            for (tagSFirmwarePack* record : records) {
                if (record == nullptr || !board->isValidFirmwarePack(record, target)) {
                    continue;
                }
                auto it = std::find_if(accepted.begin(), accepted.end(),
                                       [record](const auto& entry) { return entry.first == record; });
                if (it == accepted.end()) {
                    accepted.push_back({record, {}});
                    it = std::prev(accepted.end());
                }
                it->second.push_back(target);
            }
        }
    }

    const tagSInterface iface = tagSInterface::of(wrapper.get());
    std::vector<std::shared_ptr<CBaseEvent>> jobs;
    for (const auto& [record, recordTargets] : accepted) {
        if (auto job = createFwUpgrade(recordTargets, record, iface)) {
            jobs.push_back(std::move(job));
        }
    }
    if (jobs.empty()) {
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            m_pFwUnpackBase.reset();
        }
        spdlog::error("CUpgradeManager create upgrade all failed");
        return;
    }
    runJobs(jobs);
    spdlog::info("CUpgradeManager upgrade {}", path);
}

std::shared_ptr<CBaseEvent> CUpgradeManager::createFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets,
                                                             tagSFirmwarePack* pack, const tagSInterface& iface)
{
    if (pack == nullptr) {
        return nullptr;
    }
    const uint8_t type = pack->programType;
    std::shared_ptr<CBaseEvent> job;
    if (isFlashProgramType(type)) {
        job = std::make_shared<CFlashBoardFwUpgrade>(targets, pack, iface, this);
    } else if (type == kArmProgramType) {
        spdlog::info("PROGRAM_TYPE_MAIN_ARM2");
        job = std::make_shared<CRKMainFwUpgrade>(targets, pack, iface, this);
    } else {
        spdlog::error("CUpgradeManager fwUpgrade type 0x{:02x} not supported", type);
        return nullptr;
    }
    spdlog::info("CUpgradeManager fwUpgrade type 0x{:02x} supported {}", type, fmt::ptr(pack));
    return listed(std::move(job));
}

std::shared_ptr<CBaseEvent> CUpgradeManager::createFontUpgrade(const std::string& path, const tagSInterface& iface)
{
    return listed(std::make_shared<CFrontPanelFontUpgrade>(path, iface, this));
}

std::shared_ptr<CBaseEvent> CUpgradeManager::createLogoUpgrade(const std::string& path, const tagSInterface& iface)
{
    return listed(std::make_shared<CFrontPanelLogoUpgrade>(path, iface, this));
}

std::shared_ptr<CBaseEvent> CUpgradeManager::createRkImgUpgrade(const std::string& path, const tagSInterface& iface)
{
    return listed(std::make_shared<CRKImgFwUpgrade>(path, iface, this));
}

void CUpgradeManager::upgradeFont(const std::string& path, std::shared_ptr<_stFrameWrapper> wrapper)
{
    std::lock_guard<std::mutex> entry(m_entryMutex);
    if (m_upgradeStarted) {
        spdlog::error("CUpgradeManager upgradeFont is under going");
        return;
    }
    runJobs({createFontUpgrade(path, tagSInterface::of(wrapper.get()))});
    spdlog::info("CUpgradeManager upgradeFont {}", path);
}

void CUpgradeManager::upgradeLogo(const std::string& path, std::shared_ptr<_stFrameWrapper> wrapper)
{
    std::lock_guard<std::mutex> entry(m_entryMutex);
    if (m_upgradeStarted) {
        spdlog::error("CUpgradeManager upgradeLogo is under going");
        return;
    }
    runJobs({createLogoUpgrade(path, tagSInterface::of(wrapper.get()))});
    spdlog::info("CUpgradeManager upgradeLogo {}", path);
}

void CUpgradeManager::upgradeImg(const std::string& path, std::shared_ptr<_stFrameWrapper> wrapper)
{
    spdlog::info(" {}, filePath:{}", "upgradeImg", path);
    std::lock_guard<std::mutex> entry(m_entryMutex);
    if (m_upgradeStarted) {
        spdlog::error("CUpgradeManager upgradeImg is under going");
        return;
    }
    runJobs({createRkImgUpgrade(path, tagSInterface::of(wrapper.get()))});
    spdlog::info("CUpgradeManager upgradeImg {}", path);
}

std::shared_ptr<CBaseEvent> CUpgradeManager::createReceiverUpgrade(const std::vector<SPortRcvIndexs>& ports)
{
    return listed(std::make_shared<CRcvCardMainUpgrade>(ports, this));
}

void CUpgradeManager::upgrade(const std::vector<SPortRcvIndexs>& ports) { upgradeReceiver(ports); }

void CUpgradeManager::upgradeReceiver(const std::vector<SPortRcvIndexs>& ports)
{
    std::lock_guard<std::mutex> entry(m_entryMutex);
    if (m_upgradeStarted) {
        spdlog::error("CUpgradeManager upgradeReceiver is under going");
        return;
    }
    runJobs({createReceiverUpgrade(ports)});
    spdlog::info("CUpgradeManager upgradeReceiver");
}

void CUpgradeManager::runJobs(const std::vector<std::shared_ptr<CBaseEvent>>& jobs)
{
    m_upgradeStarted = true;
    // The pool is held for the loop: it is not withdrawn (and deleted) under
    // it. A job the pool cannot queue is ended by the pool.
    const bool pooled = currentinstance::use<CWorkerManager>([&jobs](CWorkerManager& workers) {
        for (const auto& job : jobs) {
            workers.run(job);
        }
    });
    if (pooled) {
        return;
    }
    // No pool runs them: they end here.
    for (const auto& job : jobs) {
        spdlog::error("CUpgradeManager no worker pool: an upgrade job of type {} is not run",
                      static_cast<int>(job->getType()));
        eventDone(job);
    }
}

void CUpgradeManager::eventDone(const std::shared_ptr<CBaseEvent>& event)
{
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        auto it = std::find(m_upgradeList.begin(), m_upgradeList.end(), event);
        if (it != m_upgradeList.end()) {
            m_upgradeList.erase(it);
        }
        if (m_upgradeStarted && m_upgradeList.empty()) {
            m_pFwUnpackBase.reset();
            m_upgradeStarted = false;
            ended = true;
        }
    }
    if (ended) {
        upgradeDone();
    }
}

void CUpgradeManager::upgradeDone()
{
    assert(m_upgradeStarted == false);
    spdlog::info("CUpgradeManager upgrade done");
}

bool CUpgradeManager::isFontPanelUpgrading() const
{
    if (!m_upgradeStarted) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_listMutex);
    for (const auto& event : m_upgradeList) {
        if (event->getType() == AppEventType_RcvCard) {
            continue;
        }
        auto* job = dynamic_cast<CUpgradeBase*>(event.get());
        if (job != nullptr && job->isFrontPanelUpgrading()) {
            return true;
        }
    }
    return false;
}

bool CUpgradeManager::isRcvCardUpgrading() const
{
    if (!m_upgradeStarted) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_listMutex);
    for (const auto& event : m_upgradeList) {
        if (event->getType() != AppEventType_RcvCard) {
            continue;
        }
        auto* job = dynamic_cast<CRcvCardUpgradeBase*>(event.get());
        if (job != nullptr && job->isRcvCardUpgrading()) {
            return true;
        }
    }
    return false;
}
