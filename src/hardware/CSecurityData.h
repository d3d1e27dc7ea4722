#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/TimerThread.h"

#pragma pack(push, 1)
// Date and time handed to the processor: the full year, then month 1 to 12,
// day, hour, minute, second.
struct tagSCurrentTime {
    uint16_t year = 1900;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};
static_assert(sizeof(tagSCurrentTime) == 7, "tagSCurrentTime is 7 bytes");

// The login record the status blocks carry. A text that fills its field
// has no zero byte.
struct tagSDeviceUserAccountPassword {
    uint8_t bNeedLogIn = 0;
    uint8_t account[32] = {};
    uint8_t password[16] = {};
};
static_assert(sizeof(tagSDeviceUserAccountPassword) == 49, "tagSDeviceUserAccountPassword is 49 bytes");
#pragma pack(pop)

// The processor's device login and the time last handed to it; in memory
// only. A mutex guards the record, so a reader never sees half a change.
//
// The default account and password are a setting: the environment
// variables BEXON_LOGIN_ACCOUNT and BEXON_LOGIN_PASSWORD (when either is
// set), else the file named by BEXON_LOGIN_FILE (default
// "$HOME/.config/BexonService/login": the account on the first line, the
// password on the second; it must belong to the user and be readable by
// its owner only). Unset, both are empty. Neither is ever logged.
class CSecurityData {
public:
    static constexpr size_t kAccountSize = 32;
    static constexpr size_t kPasswordSize = 16;

    CSecurityData();
    CSecurityData(const CSecurityData&) = delete;
    // Copies the login record and the current time, not the verified flag.
    CSecurityData& operator=(const CSecurityData& other);

    // Re-reads the default account and password setting; false when a
    // value was refused (both defaults are then empty).
    static bool LoadDefaultLogin();

    // Login not required, the default account and password, 1900-01-01 00:00:00.
    void SecurityDataInit();
    // 1 when the flag changed.
    uint64_t SetDeviceLoginFlag(uint8_t flag);
    // Stores both texts (cut at their field sizes) unless the first bytes
    // match the stored ones; 1 when stored.
    uint64_t SetDeviceUserAccountPassword(const uint8_t* account, uint8_t accountLength, const uint8_t* password,
                                          uint8_t passwordLength);
    // Sets the verified flag when both texts equal the stored ones; always 1.
    uint64_t VerifyDeviceUserAccountPassword(const uint8_t* account, uint8_t accountLength, const uint8_t* password,
                                             uint8_t passwordLength);
    // Stores a new time and, with apply, hands it to the clock; 0 when unchanged.
    uint64_t SetCurrentTime(tagSCurrentTime& time, int apply);
    tagSDeviceUserAccountPassword GetDeviceUserAccountPassword() const;
    tagSCurrentTime GetCurrentTime() const;
    bool IsLoginVerified() const;

private:
    void initLocked();

    mutable std::mutex m_mutex;
    tagSCurrentTime m_currentTime;
    tagSDeviceUserAccountPassword m_login;
    CRTCAndSystemTime m_clock;
    uint8_t m_loginVerified = 0;
};
