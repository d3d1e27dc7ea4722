#include "upgrade/jobs/RcvCardUpgradeBase.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "upgrade/UpgradeLinks.h"

namespace {

constexpr int kRepeatMs = 2000;

// Whole share of elapsed in total, scaled to 99; 0 without a budget.
int wholeOf(int32_t elapsed, int32_t total)
{
    if (total <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<float>(elapsed) / static_cast<float>(total) * 99.0F);
}

}  // namespace

CRcvCardUpgradeBase::CRcvCardUpgradeBase(std::vector<SPortRcvIndexs> ports, CEventCreator* creator)
    : CUpgradeBase(AppEventType_Upgrade, creator), m_portRcvs(std::move(ports))
{
}

bool CRcvCardUpgradeBase::setUpgradePercent(unsigned int percent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_percent = static_cast<uint16_t>(percent & 0xFFFF);
    return true;
}

bool CRcvCardUpgradeBase::setUpgradeResult(unsigned char result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_result = result;
    return true;
}

uint8_t CRcvCardUpgradeBase::getUpgradeResult() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

uint16_t CRcvCardUpgradeBase::getUpgradePercent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_percent;
}

void CRcvCardUpgradeBase::sendStatusMiravo()
{
    if (m_portRcvs.empty() || m_portRcvs.front().vecRcvIndexs.empty()) {
        return;
    }
    const SPortRcvIndexs& first = m_portRcvs.front();
    sendStatusMiravo(first.iPortIndex, first.vecRcvIndexs.front(), getUpgradePercent(), getUpgradeResult());
}

void CRcvCardUpgradeBase::updateUpgradeTime(int totalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_totalMs = totalMs;
    m_elapsedMs = 0;
}

int CRcvCardUpgradeBase::TranUpgradeResult(uint8_t wholePercent, uint8_t result)
{
    if (result == 3) {
        return 4;
    }
    if (wholePercent < 100) {
        return 2;
    }
    if (result == 0) {
        return 3;
    }
    if (result == 1 || result == 2) {
        return 4;
    }
    spdlog::error("TranUpgradeResult upgrade fail, result={}", static_cast<int>(result));
    return 4;
}

void CRcvCardUpgradeBase::addProgress(int ms)
{
    // Shared by every job: only one receiving-card job runs at a time.
    static int notSendTimeCnt = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int32_t old = m_elapsedMs;
    m_elapsedMs += ms;
    const int before = wholeOf(old, m_totalMs);
    const int now = wholeOf(m_elapsedMs, m_totalMs);
    notSendTimeCnt += ms;
    if (before != now || notSendTimeCnt >= kRepeatMs) {
        SFwTaskProgress progress;
        progress.taskType = kTaskType;
        progress.percent = std::min(now, 99);
        upgradelinks::pushTaskProgress(progress);
        notSendTimeCnt = 0;
    }
}

void CRcvCardUpgradeBase::sendStatusMiravo(int port, int receiver, int percent, uint8_t result)
{
    const int status = TranUpgradeResult(static_cast<uint8_t>(percent / 100), result);
    spdlog::info("sendStatusMiravo portIdx{}, rcvIdx{}, percent{}, result{}", port, receiver, percent / 100, status);
}
