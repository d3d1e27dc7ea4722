#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"

struct SRcvTemperature {
    bool bRcvTemperature = true;
    double iRcvTemperature = 60.0;
};

struct SRcvHumidity {
    bool bRcvHumidity = true;
    int32_t iRcvHumidity = 85;
};

struct SVoltageRange {
    bool bOn = false;
    double dMin = 5.0;
    double dMax = 12.0;
};

// Four supply-voltage ranges; limits within 1e-6 count as equal.
struct SRcvVoltage {
    SVoltageRange range[4];

    bool operator==(const SRcvVoltage& o) const;
};

struct SPSU {
    bool bPSU = true;
};

// The account that sends the alert mail. The password is never logged.
struct SSenderMail {
    std::string sSenderAddress;
    std::string sSenderPassword;
    std::string sSenderSMTPServer;
    bool bSenderSSLOn = false;
    int32_t iSenderPort = 0;

    bool operator==(const SSenderMail& o) const = default;
};

// One expected input.
struct SInputInfo {
    SSignalMask sMask;
    bool bInputSelected = false;
    bool bExpectFormat = false;
    int32_t iExpectWidth = 0;
    int32_t iExpectHeight = 0;
    double dExpectFramerate = 0.0;
};

// One recipient of the alert mail.
struct SReceiverMail {
    std::string sName;
    std::string sAddress;

    bool operator==(const SReceiverMail& o) const = default;
};

struct SHealthSetting {
    bool bAlwaysDisplay = false;
    bool bVideoInputAlert = false;
    bool bNetworkCable = false;
    SRcvTemperature sRcvTemperature;
    SRcvHumidity sRcvHumidity;
    SRcvVoltage sRcvVoltage;
    SPSU sPSU;
    bool bFan = false;
    bool bEmailNotify = false;
    bool bRecoveryNotify = false;
    SSenderMail sSenderMail;
    std::vector<SInputInfo> lInputSignals;
    std::vector<SReceiverMail> lReceiverMails;
};

// Health alert settings of the current project. Setters return whether
// they stored a change.
class CHealthSetting {
public:
    CHealthSetting() = default;

    void SetDefault();
    void GetHealthSetting(SHealthSetting& out);

    bool SetBAlwaysDisplay(bool on);
    bool SetBInputAlert(bool on);
    bool SetCableErrorRate(bool on);
    bool SetBFan(bool on);
    bool SetBEmailNotify(bool on);
    bool SetBRecoveryNotify(bool on);
    bool SetPSU(SPSU psu);
    bool SetRcvTemperatureInfo(SRcvTemperature temperature);
    bool SetRcvHumidity(SRcvHumidity humidity);
    bool SetVoltage(SRcvVoltage voltage);
    bool SetSenderMail(SSenderMail mail);
    bool SetReceiverMails(std::vector<SReceiverMail>& mails);
    // Replaces the entry of the same input (same-board index ignored) or
    // appends; reports a change on every call.
    bool SetInputSignalInfo(SInputInfo info);

private:
    bool StoreFlag(bool SHealthSetting::*member, bool on);

    CReadWriteLock m_lock;
    SHealthSetting m_setting;
};
