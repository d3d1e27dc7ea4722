// Receiving-card operations: beacons, test pattern, calibration, on-screen
// display and cable errors through the device model; reload and save of the
// cards are simulated and only report their course.
#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/CharConvert.h"
#include "core/RequestNote.h"
#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/SaveRcvCardParamOp.h"
#include "miravo/miravoToHost.h"

namespace {
std::string noCardReason(const std::string& cabinetId)
{
    return fmt::format("cabinet \"{}\" has no receiving card", CCharConvert::MendUtf8(cabinetId.substr(0, 64)));
}

constexpr int kTaskReload = 4;
constexpr int kUpgrading = 2;
constexpr int kUpgraded = 3;
constexpr float kTestPatternValue = 60.0f;
}  // namespace

namespace {

// Progress 0 to 99 running, then 100 finished, of one task type.
void pushTaskProgress(CMiravoHelper& helper, int taskType)
{
    SPrcProgressInfo progress;
    progress.iTaskType = taskType;
    for (int percent = 0; percent < 100; ++percent) {
        progress.iProgress = percent;
        helper.pushToHost(miravoToHost::getTaskProgress(progress));
    }
    progress.iStatus = 1;
    progress.iProgress = 100;
    helper.pushToHost(miravoToHost::getTaskProgress(progress));
}

// The listed cards as the device model holds them (a default record for a
// card it lacks), each with this upgrade status.
std::vector<SReceiverStatus> listedCards(CDeviceBase& device, const std::vector<SPortRcvIndexs>& ports, int status)
{
    std::vector<SReceiverStatus> cards;
    for (size_t p = 0; p < ports.size(); ++p) {
        for (size_t c = 0; c < ports[p].vecRcvIndexs.size(); ++c) {
            SReceiverStatus card;
            device.GetReceiverInfo(ports[p].iPortIndex, ports[p].vecRcvIndexs[c], card);
            card.upgrade_status.cur_status = status;
            cards.push_back(card);
        }
    }
    return cards;
}

}  // namespace

bool CMiravoHelper::SetBeaconEnable(const std::vector<std::string>& cabinetIds, bool on)
{
    m_optLog->operation(m_className, "SetBeaconEnable");
    if (!m_miravoTrans->SetBeaconEnable(cabinetIds, on)) {
        requestnote::refuse("the beacon could not be set on the cabinets' cards");
        return false;
    }
    bool allFound = true;
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        SReceiverStatus card;
        if (m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetIds[i]), card)) {
            m_pDeviceBase->SetReceiverBeacon(card.mask, card.rcv_index, on);
        } else {
            allFound = false;
        }
    }
    return allFound;
}

bool CMiravoHelper::AbandonAllBeacon()
{
    m_optLog->operation(m_className, "AbandonAllBeacon");
    return m_miravoTrans->AbandonAllBeacon();
}

bool CMiravoHelper::ResetCabinetRcv(const std::string&)
{
    m_optLog->operation(m_className, "ResetCabinetRcv");
    return true;
}

bool CMiravoHelper::ReloadCabinet(const std::vector<SPortRcvIndexs>& ports)
{
    m_optLog->operation(m_className, "ReloadCabinet");
    size_t positions = 0;
    for (size_t p = 0; p < ports.size(); ++p) {
        positions += ports[p].vecRcvIndexs.size();
    }
    if (positions > kMaxReloadCards) {
        requestnote::refuse(fmt::format("{} card positions to reload, more than {}", positions, kMaxReloadCards));
        return false;
    }
    pushToHost(miravoToHost::getReceiverChange(listedCards(*m_pDeviceBase, ports, kUpgrading)));
    pushTaskProgress(*this, kTaskReload);
    pushToHost(miravoToHost::getReceiverChange(listedCards(*m_pDeviceBase, ports, kUpgraded)));
    return true;
}

bool CMiravoHelper::SetRcvTestPattern(const std::string& cabinetId, int pattern)
{
    m_optLog->operation(m_className, "SetRcvTestPattern");
    SReceiverStatus card;
    if (!m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), card)) {
        requestnote::refuse(noCardReason(cabinetId));
        return false;
    }
    m_pDeviceBase->SetReceiverTestPattern(card.mask, card.rcv_index, pattern, kTestPatternValue);
    return true;
}

bool CMiravoHelper::SetRcvCalibration(const std::string& cabinetId, int type)
{
    m_optLog->operation(m_className, "SetRcvCalibration");
    SReceiverStatus card;
    if (!m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), card)) {
        requestnote::refuse(noCardReason(cabinetId));
        return false;
    }
    m_pDeviceBase->SetReceiverCalibType(card.mask, card.rcv_index, type);
    return m_miravoTrans->SetRcvCalibration(cabinetId, type);
}

bool CMiravoHelper::SaveRcvParam(const std::vector<std::string>&)
{
    m_optLog->operation(m_className, "SaveRcvParam");
    pushTaskProgress(*this, CSaveRcvCardParamOp::kTaskType);
    return true;
}

bool CMiravoHelper::SetOSDEnable(const std::string& cabinetId, bool on)
{
    m_optLog->operation(m_className, "SetOSDEnable");
    SReceiverStatus card;
    if (!m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), card)) {
        requestnote::refuse(noCardReason(cabinetId));
        return false;
    }
    m_pDeviceBase->SetReceiverOSDEnable(card.mask, card.rcv_index, on);
    return true;
}

bool CMiravoHelper::SetOSDShowType(const std::string&, int)
{
    m_optLog->operation(m_className, "SetOSDShowType");
    return true;
}

bool CMiravoHelper::SetOSDBigFontEnable(const std::string& cabinetId, bool on)
{
    m_optLog->operation(m_className, "SetOSDBigFontEnable");
    SReceiverStatus card;
    if (!m_pDeviceBase->GetRcvInfoByCabinet(SUUID(cabinetId), card)) {
        requestnote::refuse(noCardReason(cabinetId));
        return false;
    }
    m_pDeviceBase->SetReceiverOSDShowFont(card.mask, card.rcv_index, on);
    return true;
}

bool CMiravoHelper::SetOSDShowFrontPage(const std::string&, int)
{
    m_optLog->operation(m_className, "SetOSDShowFrontPage");
    return true;
}

bool CMiravoHelper::ClearCableError(int portIndex)
{
    m_optLog->operation(m_className, "ClearCableError");
    // A port index naming no port gives the key of every port.
    m_pDeviceBase->ClearCableError(m_pDeviceBase->GetOutputPortMask(portIndex));
    return true;
}
