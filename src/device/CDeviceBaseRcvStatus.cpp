// Receiving-card status and dynamic gamut operations of the device object,
// with the gamut state derived from the cards present.

#include <map>

#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CDeviceBase.h"
#include "device/CDynaGamut.h"
#include "device/CFailover.h"
#include "device/COSCM.h"
#include "device/CRcvStatusData.h"

namespace {
constexpr ERcvCaliMode kMixedCalibration = 5;
constexpr EFailoverRole kReversedChainRole = 2;

bool hasAnyCard(const CRcvStatusData::PortRcvMap& ports)
{
    for (const auto& [mask, cards] : ports) {
        if (!cards.empty())
            return true;
    }
    return false;
}
}  // namespace

void CDeviceBase::RecomputeReceiverGamuts(const std::vector<SReceiverStatus>& cards, ECalibRule rule,
                                          bool hadCardsBefore)
{
    std::map<uint32_t, SDColorGamutInfo> firstGamut;
    std::map<uint32_t, const SReceiverStatus*> cardOfParam;
    for (const SReceiverStatus& card : cards) {
        const uint32_t param = CRcvStatusData::GetCardParamID(card);
        if (param == 0 || !card.after_gamut.IsValid())
            continue;
        cardOfParam[param] = &card;
        auto it = firstGamut.find(param);
        if (it == firstGamut.end()) {
            firstGamut.emplace(param, card.after_gamut);
            m_pCabinetLayout->SetHasDiffColorGamut(param, false);
        } else if (card.after_gamut != it->second) {
            m_pCabinetLayout->SetHasDiffColorGamut(param, true);
        }
    }

    if (rule == ECalibRule::AddList || rule == ECalibRule::SetPort) {
        ERcvCaliMode mode = m_pOSCM->GetGlobalCalibration();
        for (size_t i = 0; i < cards.size(); ++i) {
            if (CRcvStatusData::GetCardParamID(cards[i]) == 0)
                continue;
            const ERcvCaliMode type = cards[i].calibration_type;
            const bool takesType = i == 0 && (rule == ECalibRule::SetPort || !hadCardsBefore);
            if (takesType)
                mode = type;
            else if (mode == kMixedCalibration || mode != type)
                mode = kMixedCalibration;
        }
        m_pOSCM->SetGlobalCalibration(mode);
    }

    m_pDynaGamut->ClearUseCustomColorGamut();
    for (const auto& [param, card] : cardOfParam) {
        const SDColorGamutInfo gamut = card->GetAfterGamut();
        if (!gamut.IsValid())
            continue;
        m_pCabinetLayout->SetUsedParamAchievaleColor(param, gamut);
        m_pCabinetLibrary->SetCabinetParamAchievaleColor(param, gamut);
        m_pDynaGamut->SetUseCustomColorGamut(param, false);
    }

    if (rule == ECalibRule::FromList) {
        ERcvCaliMode mode = 0;
        if (!cards.empty()) {
            mode = cards.front().calibration_type;
            for (const SReceiverStatus& card : cards) {
                if (card.calibration_type != mode) {
                    mode = kMixedCalibration;
                    break;
                }
            }
        }
        m_pOSCM->SetGlobalCalibration(mode);
    }
}

// ---- IRcvStatusData ----

void CDeviceBase::ClearReceiverInfos(int globalPortIndex)
{
    m_pRcvStatusData->ClearReceiverInfos(globalPortIndex);
}

void CDeviceBase::ClearReceiverInfos()
{
    m_pRcvStatusData->ClearReceiverInfos();
}

bool CDeviceBase::AddReceiverInfo(SOutputMask port, SReceiverStatus card)
{
    CRcvStatusData::PortRcvMap before;
    m_pRcvStatusData->GetAllReceiversInfo(before);
    const uint32_t param = CRcvStatusData::GetCardParamID(card);
    const bool hadCards = hasAnyCard(before);

    bool different = m_pCabinetLayout->IsHasDiffColorGamut(param);
    for (const auto& [mask, cards] : before) {
        if (cards.empty())
            continue;
        if (different)
            break;
        for (const auto& [index, other] : cards) {
            if (CRcvStatusData::GetCardParamID(other) == param && other.after_gamut != card.after_gamut) {
                different = true;
                break;
            }
        }
    }

    if (!m_pRcvStatusData->AddReceiverInfo(port, card))
        return false;
    m_pCabinetLayout->SetHasDiffColorGamut(param, different);
    if (!m_pDynaGamut->IsExistUsedParam(param) && card.after_gamut.IsValid()) {
        m_pCabinetLayout->SetUsedParamAchievaleColor(param, card.after_gamut);
        m_pCabinetLibrary->SetCabinetParamAchievaleColor(param, card.after_gamut);
        m_pDynaGamut->SetUseCustomColorGamut(param, false);
    }
    if (!hadCards)
        m_pOSCM->SetGlobalCalibration(card.calibration_type);
    else if (card.calibration_type != m_pOSCM->GetGlobalCalibration())
        m_pOSCM->SetGlobalCalibration(kMixedCalibration);
    return true;
}

bool CDeviceBase::AddReceiverInfos(std::vector<SReceiverStatus>& cards)
{
    CRcvStatusData::PortRcvMap before;
    m_pRcvStatusData->GetAllReceiversInfo(before);
    const bool hadCards = hasAnyCard(before);
    if (!m_pRcvStatusData->AddReceiverInfos(cards))
        return false;
    std::vector<SReceiverStatus> all;
    m_pRcvStatusData->GetAllReceiversInfo(all);
    RecomputeReceiverGamuts(all, ECalibRule::AddList, hadCards);
    cards = std::move(all);
    return true;
}

bool CDeviceBase::RemoveReceiverInfo(SOutputMask port, int card)
{
    if (!m_pRcvStatusData->RemoveReceiverInfo(port, card))
        return false;
    std::vector<SReceiverStatus> all;
    m_pRcvStatusData->GetAllReceiversInfo(all);
    RecomputeReceiverGamuts(all, ECalibRule::FromList, true);
    return true;
}

bool CDeviceBase::RemoveReceiverInfos(std::vector<SReceiverMask>& cards)
{
    if (!m_pRcvStatusData->RemoveReceiverInfos(cards))
        return false;
    std::vector<SReceiverStatus> all;
    m_pRcvStatusData->GetAllReceiversInfo(all);
    RecomputeReceiverGamuts(all, ECalibRule::FromList, true);
    return true;
}

bool CDeviceBase::SetReceiverInfos(std::vector<SReceiverStatus>& cards)
{
    if (!m_pRcvStatusData->SetReceiverInfos(cards))
        return false;
    RecomputeReceiverGamuts(cards, ECalibRule::FromList, true);
    return true;
}

void CDeviceBase::GetAllReceiversInfo(std::vector<SReceiverStatus>& cards)
{
    m_pRcvStatusData->GetAllReceiversInfo(cards);
}

void CDeviceBase::GetAllReceiversInfo(std::map<SOutputMask, std::map<int, SReceiverStatus>>& cards)
{
    m_pRcvStatusData->GetAllReceiversInfo(cards);
}

uint64_t CDeviceBase::ReceiversChangeCount() const { return m_pRcvStatusData->ChangeCount(); }

bool CDeviceBase::SetPortReceiversInfo(SOutputMask port, std::map<int, SReceiverStatus>& cards)
{
    if (!m_pRcvStatusData->SetPortReceiversInfo(port, cards))
        return false;
    std::vector<SReceiverStatus> all;
    m_pRcvStatusData->GetAllReceiversInfo(all);
    RecomputeReceiverGamuts(all, ECalibRule::SetPort, true);
    return true;
}

void CDeviceBase::GetPortReceiversInfo(SOutputMask port, std::map<int, SReceiverStatus>& cards)
{
    m_pRcvStatusData->GetPortReceiversInfo(port, cards);
}

bool CDeviceBase::GetReceiverInfo(int globalPortIndex, int card, SReceiverStatus& info)
{
    return m_pRcvStatusData->GetReceiverInfo(globalPortIndex, card, info);
}

bool CDeviceBase::GetReceiverInfo(SOutputMask port, int card, SReceiverStatus& info)
{
    return m_pRcvStatusData->GetReceiverInfo(port, card, info);
}

int CDeviceBase::GetRcvIndexByCabinet(int port, int index)
{
    if (m_pFailover->GetFailOverRole() != kReversedChainRole)
        return index;
    std::vector<SCabinetInfo> cabinets;
    m_pCabinetLayout->GetCabinetInfoByPort(port, cabinets);
    return static_cast<int>(cabinets.size()) - 1 - index;
}

bool CDeviceBase::SetReceiverBeacon(SOutputMask port, int card, bool on)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverBeacon(port, card, on));
}

bool CDeviceBase::SetReceiverTestPattern(SOutputMask port, int card, int type, float value)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverTestPattern(port, card, type, value));
}

bool CDeviceBase::SetReceiverCalibType(SOutputMask port, int card, int type)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverCalibType(port, card, type));
}

bool CDeviceBase::SetAllReceiverCalibType(int type)
{
    return MarkIfChanged(m_pRcvStatusData->SetAllReceiverCalibType(type));
}

bool CDeviceBase::SetReceiverOSDEnable(SOutputMask port, int card, bool on)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverOSDEnable(port, card, on));
}

bool CDeviceBase::SetReceiverOSDShowFont(SOutputMask port, int card, bool large)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverOSDShowFont(port, card, large));
}

bool CDeviceBase::SetReceiverCalibData(SOutputMask port, int card, SDColorGamutInfo before, SDColorGamutInfo after)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverCalibData(port, card, before, after));
}

bool CDeviceBase::ClearCableError(SOutputMask port)
{
    return m_pRcvStatusData->ClearCableError(port);
}

bool CDeviceBase::SetReceiverUpgradeInfo(SOutputMask port, int card, SRcvUpgradeStatus status)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverUpgradeInfo(port, card, status));
}

bool CDeviceBase::SetReceiverUpgradeStatus(SOutputMask port, int card, int status)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverUpgradeStatus(port, card, status));
}

bool CDeviceBase::ClearAllReceiverUpgradeStatus()
{
    return MarkIfChanged(m_pRcvStatusData->ClearAllReceiverUpgradeStatus());
}

bool CDeviceBase::SetReceiverBrightness(SOutputMask port, int card, float brightness)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverBrightness(port, card, brightness));
}

bool CDeviceBase::SetReceiverModuleInfo(SOutputMask port, int card, int module, SDModuleInfo info)
{
    return MarkIfChanged(m_pRcvStatusData->SetReceiverModuleInfo(port, card, module, info));
}

bool CDeviceBase::SetReceiverModuleColorGamut(bool after, SOutputMask port, int card, int jxIndex, int inIndex,
                                              SDColorGamutInfo& gamut)
{
    return m_pRcvStatusData->SetReceiverModuleColorGamut(after, port, card, jxIndex, inIndex, gamut);
}

bool CDeviceBase::GetSeamEnable()
{
    return m_pRcvStatusData->GetSeamEnable();
}

bool CDeviceBase::SetSeamEnable(bool on)
{
    return MarkIfChanged(m_pRcvStatusData->SetSeamEnable(on));
}

bool CDeviceBase::GetReceiverModuleInfo(SOutputMask port, int card, int module, SDModuleInfo& info)
{
    return m_pRcvStatusData->GetReceiverModuleInfo(port, card, module, info);
}

// ---- IDynaGamut ----

bool CDeviceBase::SetDynaOnOff(bool on)
{
    return MarkIfChanged(m_pDynaGamut->SetDynaOnOff(on));
}

bool CDeviceBase::GetDynaOnOff()
{
    return m_pDynaGamut->GetDynaOnOff();
}

bool CDeviceBase::SetDynaColorSpace(SInputColorSpace space)
{
    return MarkIfChanged(m_pDynaGamut->SetDynaColorSpace(space));
}

SInputColorSpace CDeviceBase::GetDynaColorSpace()
{
    return m_pDynaGamut->GetDynaColorSpace();
}

bool CDeviceBase::SetCustomColorGamut(SDColorGamutInfo gamut)
{
    return m_pDynaGamut->SetCustomColorGamut(gamut);
}

SDColorGamutInfo CDeviceBase::GetCustomColorGamut()
{
    return m_pDynaGamut->GetCustomColorGamut();
}

bool CDeviceBase::IsUseCustomColorGamut(unsigned int id)
{
    return m_pDynaGamut->IsUseCustomColorGamut(id);
}

bool CDeviceBase::SetUseCustomColorGamut(unsigned int id, bool use)
{
    return m_pDynaGamut->SetUseCustomColorGamut(id, use);
}

void CDeviceBase::ClearUseCustomColorGamut()
{
    m_pDynaGamut->ClearUseCustomColorGamut();
}

bool CDeviceBase::SetDynaColorTempAdjust(bool on)
{
    return MarkIfChanged(m_pDynaGamut->SetDynaColorTempAdjust(on));
}

bool CDeviceBase::IsDynaColorTempAdjust()
{
    return m_pDynaGamut->IsDynaColorTempAdjust();
}
