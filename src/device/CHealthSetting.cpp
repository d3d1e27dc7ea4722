/*
 * Keeps the health alert settings in one SHealthSetting behind a read-write lock. The setters
 * compare the new value with the held one and store only a difference, apart from
 * SetInputSignalInfo, which stores on every call. Plain flags share StoreFlag, and readers take a
 * copy of the whole struct through GetHealthSetting.
 */
#include "device/CHealthSetting.h"

#include <cmath>

// Limits are compared even for a range that is switched off, so editing them still counts as a
// change.
bool SRcvVoltage::operator==(const SRcvVoltage& o) const
{
    for (int i = 0; i < 4; ++i) {
        if (range[i].bOn != o.range[i].bOn || std::fabs(range[i].dMin - o.range[i].dMin) > 1e-6 ||
            std::fabs(range[i].dMax - o.range[i].dMax) > 1e-6)
            return false;
    }
    return true;
}

void CHealthSetting::SetDefault()
{
    CWriteLocker locker(&m_lock);
    // A fresh struct also empties the mail account, the recipients and the expected inputs.
    m_setting = SHealthSetting();
}

void CHealthSetting::GetHealthSetting(SHealthSetting& out)
{
    CReadLocker locker(&m_lock);
    out = m_setting;
}

// The member pointer selects the flag to compare and store, so the six flag setters share one
// test. The lock is taken here, which is why those setters take none.
bool CHealthSetting::StoreFlag(bool SHealthSetting::*member, bool on)
{
    CWriteLocker locker(&m_lock);
    if (m_setting.*member == on)
        return false;
    m_setting.*member = on;
    return true;
}

bool CHealthSetting::SetBAlwaysDisplay(bool on)
{
    return StoreFlag(&SHealthSetting::bAlwaysDisplay, on);
}

bool CHealthSetting::SetBInputAlert(bool on)
{
    return StoreFlag(&SHealthSetting::bVideoInputAlert, on);
}

bool CHealthSetting::SetCableErrorRate(bool on)
{
    return StoreFlag(&SHealthSetting::bNetworkCable, on);
}

bool CHealthSetting::SetBFan(bool on)
{
    return StoreFlag(&SHealthSetting::bFan, on);
}

bool CHealthSetting::SetBEmailNotify(bool on)
{
    return StoreFlag(&SHealthSetting::bEmailNotify, on);
}

bool CHealthSetting::SetBRecoveryNotify(bool on)
{
    return StoreFlag(&SHealthSetting::bRecoveryNotify, on);
}

bool CHealthSetting::SetPSU(SPSU psu)
{
    CWriteLocker locker(&m_lock);
    if (m_setting.sPSU.bPSU == psu.bPSU)
        return false;
    m_setting.sPSU = psu;
    return true;
}

bool CHealthSetting::SetRcvTemperatureInfo(SRcvTemperature temperature)
{
    CWriteLocker locker(&m_lock);
    const SRcvTemperature& held = m_setting.sRcvTemperature;
    // Both parts must match to skip the store: 60.0 against 60.0000005 with the same flag is no
    // change.
    if (held.bRcvTemperature == temperature.bRcvTemperature &&
        std::fabs(held.iRcvTemperature - temperature.iRcvTemperature) < 1e-6)
        return false;
    m_setting.sRcvTemperature = temperature;
    return true;
}

bool CHealthSetting::SetRcvHumidity(SRcvHumidity humidity)
{
    CWriteLocker locker(&m_lock);
    const SRcvHumidity& held = m_setting.sRcvHumidity;
    if (held.bRcvHumidity == humidity.bRcvHumidity && held.iRcvHumidity == humidity.iRcvHumidity)
        return false;
    m_setting.sRcvHumidity = humidity;
    return true;
}

bool CHealthSetting::SetVoltage(SRcvVoltage voltage)
{
    CWriteLocker locker(&m_lock);
    if (m_setting.sRcvVoltage == voltage)
        return false;
    m_setting.sRcvVoltage = voltage;
    return true;
}

bool CHealthSetting::SetSenderMail(SSenderMail mail)
{
    CWriteLocker locker(&m_lock);
    if (m_setting.sSenderMail == mail)
        return false;
    m_setting.sSenderMail = std::move(mail);
    return true;
}

bool CHealthSetting::SetReceiverMails(std::vector<SReceiverMail>& mails)
{
    CWriteLocker locker(&m_lock);
    // Vector equality looks at the order as well, so the same recipients in another order are a
    // change. The list is copied, and the caller's own stays as it was.
    if (m_setting.lReceiverMails == mails)
        return false;
    m_setting.lReceiverMails = mails;
    return true;
}

bool CHealthSetting::SetInputSignalInfo(SInputInfo info)
{
    CWriteLocker locker(&m_lock);
    // Appending only when no entry matches keeps at most one entry per input. The whole entry is
    // replaced, mask included, so the same-board index follows the latest call.
    for (SInputInfo& entry : m_setting.lInputSignals) {
        if (entry.sMask.IsSameSignal(info.sMask)) {
            entry = info;
            return true;
        }
    }
    m_setting.lInputSignals.push_back(info);
    return true;
}
