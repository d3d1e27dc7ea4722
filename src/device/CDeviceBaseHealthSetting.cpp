// Health alert operations of the device: each forwards to the health
// settings; every setter marks the project modified when they change.
#include "device/CDeviceBase.h"
#include "device/CHealthSetting.h"

void CDeviceBase::GetHealthSetting(SHealthSetting& out)
{
    m_pHealthSetting->GetHealthSetting(out);
}

bool CDeviceBase::SetBAlwaysDisplay(bool on)
{
    return MarkIfChanged(m_pHealthSetting->SetBAlwaysDisplay(on));
}

bool CDeviceBase::SetBInputAlert(bool on)
{
    return MarkIfChanged(m_pHealthSetting->SetBInputAlert(on));
}

bool CDeviceBase::SetInputSignalInfo(SInputInfo info)
{
    return MarkIfChanged(m_pHealthSetting->SetInputSignalInfo(info));
}

bool CDeviceBase::SetCableErrorRate(bool on)
{
    return MarkIfChanged(m_pHealthSetting->SetCableErrorRate(on));
}

bool CDeviceBase::SetRcvTemperatureInfo(SRcvTemperature temperature)
{
    return MarkIfChanged(m_pHealthSetting->SetRcvTemperatureInfo(temperature));
}

bool CDeviceBase::SetRcvHumidity(SRcvHumidity humidity)
{
    return MarkIfChanged(m_pHealthSetting->SetRcvHumidity(humidity));
}

bool CDeviceBase::SetVoltage(SRcvVoltage voltage)
{
    return MarkIfChanged(m_pHealthSetting->SetVoltage(voltage));
}

bool CDeviceBase::SetPSU(SPSU psu)
{
    return MarkIfChanged(m_pHealthSetting->SetPSU(psu));
}

bool CDeviceBase::SetBFan(bool on)
{
    return MarkIfChanged(m_pHealthSetting->SetBFan(on));
}

bool CDeviceBase::SetBEmailNotify(bool on)
{
    return MarkIfChanged(m_pHealthSetting->SetBEmailNotify(on));
}

bool CDeviceBase::SetBRecoveryNotify(bool on)
{
    return MarkIfChanged(m_pHealthSetting->SetBRecoveryNotify(on));
}

bool CDeviceBase::SetSenderMail(SSenderMail mail)
{
    return MarkIfChanged(m_pHealthSetting->SetSenderMail(mail));
}

bool CDeviceBase::SetReceiverMails(std::vector<SReceiverMail>& mails)
{
    return MarkIfChanged(m_pHealthSetting->SetReceiverMails(mails));
}
