/*
 * Reads the health alert settings as one record but changes them piece by piece, through setters
 * that take a switch or a small record.
 */
#pragma once

#include <vector>

#include "device/CHealthSetting.h"

// Health alert settings; every setter marks the project modified when the
// settings change.
class IHealthSetting {
public:
    // Fills a record the caller owns; editing it afterwards does not reach the settings without a
    // setter call.
    virtual void GetHealthSetting(SHealthSetting& out) = 0;
    virtual bool SetBAlwaysDisplay(bool on) = 0;
    virtual bool SetBInputAlert(bool on) = 0;
    virtual bool SetInputSignalInfo(SInputInfo info) = 0;
    virtual bool SetCableErrorRate(bool on) = 0;
    virtual bool SetRcvTemperatureInfo(SRcvTemperature temperature) = 0;
    virtual bool SetRcvHumidity(SRcvHumidity humidity) = 0;
    virtual bool SetVoltage(SRcvVoltage voltage) = 0;
    virtual bool SetPSU(SPSU psu) = 0;
    virtual bool SetBFan(bool on) = 0;
    virtual bool SetBEmailNotify(bool on) = 0;
    virtual bool SetBRecoveryNotify(bool on) = 0;
    virtual bool SetSenderMail(SSenderMail mail) = 0;
    // The non-const reference needs a named vector, not a temporary, and the call may change it.
    virtual bool SetReceiverMails(std::vector<SReceiverMail>& mails) = 0;

protected:
    ~IHealthSetting() = default;
};
