#include "hardware/CSecurityData.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include <spdlog/spdlog.h>

#include "core/SecretSetting.h"

namespace {

struct SDefaultLogin {
    std::mutex mutex;
    bool loaded = false;
    std::string account;
    std::string password;
};

SDefaultLogin& defaultLogin()
{
    static SDefaultLogin d;
    return d;
}

// Length of the text in a field: up to its first zero byte, at most size.
size_t textLength(const uint8_t* field, size_t size)
{
    const void* zero = std::memchr(field, 0, size);
    return zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : size;
}

std::string_view fieldText(const uint8_t* field, size_t size)
{
    return {reinterpret_cast<const char*>(field), textLength(field, size)};
}

// Clears the field and copies the text up to its first zero byte, at most `limit` bytes.
void storeText(uint8_t* field, size_t size, const uint8_t* text, size_t limit)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, textLength(text, limit));
}

void storeText(uint8_t* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
}

} // namespace

bool CSecurityData::LoadDefaultLogin()
{
    SDefaultLogin& d = defaultLogin();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.loaded = true;
    WipeText(d.account);
    WipeText(d.password);

    std::string account;
    std::string password;
    std::string source;
    const char* envAccount = std::getenv("BEXON_LOGIN_ACCOUNT");
    const char* envPassword = std::getenv("BEXON_LOGIN_PASSWORD");
    if (envAccount != nullptr || envPassword != nullptr) {
        account = envAccount != nullptr ? envAccount : "";
        password = envPassword != nullptr ? envPassword : "";
        source = "BEXON_LOGIN_ACCOUNT/BEXON_LOGIN_PASSWORD";
    } else {
        std::string path;
        if (const char* file = std::getenv("BEXON_LOGIN_FILE"); file && *file)
            path = file;
        else if (const char* home = std::getenv("HOME"); home && *home)
            path = std::string(home) + "/.config/BexonService/login";
        std::string text;
        if (path.empty() || !ReadOwnerOnlyFile(path, text, 256, "CSecurityData login")) {
            spdlog::debug("CSecurityData no default login set; account and password are empty");
            return true;
        }
        const size_t end = text.find('\n');
        account = text.substr(0, end);
        password = end == std::string::npos ? "" : text.substr(end + 1);
        WipeText(text);
        for (std::string* t : {&account, &password}) {
            while (!t->empty() && (t->back() == '\r' || t->back() == '\n'))
                t->pop_back();
        }
        source = path;
    }
    const bool valid = account.size() <= kAccountSize && password.size() <= kPasswordSize &&
                       account.find('\0') == std::string::npos && password.find('\0') == std::string::npos;
    if (!valid) {
        spdlog::error("CSecurityData default login from {} refused: the account takes at most {} bytes, the "
                      "password at most {}",
                      source, kAccountSize, kPasswordSize);
    } else {
        d.account = account;
        d.password = password;
    }
    WipeText(account);
    WipeText(password);
    return valid;
}

CSecurityData::CSecurityData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    initLocked();
}

CSecurityData& CSecurityData::operator=(const CSecurityData& other)
{
    if (this == &other) {
        return *this;
    }
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_login = other.m_login;
    m_currentTime = other.m_currentTime;
    return *this;
}

void CSecurityData::SecurityDataInit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    initLocked();
}

void CSecurityData::initLocked()
{
    SDefaultLogin& d = defaultLogin();
    bool loaded = false;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        loaded = d.loaded;
    }
    if (!loaded) {
        LoadDefaultLogin();
    }
    std::lock_guard<std::mutex> lock(d.mutex);
    m_login.bNeedLogIn = 0;
    storeText(m_login.account, kAccountSize, d.account);
    storeText(m_login.password, kPasswordSize, d.password);
    m_currentTime = tagSCurrentTime{};
}

uint64_t CSecurityData::SetDeviceLoginFlag(uint8_t flag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_login.bNeedLogIn == flag) {
        return 0;
    }
    m_login.bNeedLogIn = flag;
    return 1;
}

uint64_t CSecurityData::SetDeviceUserAccountPassword(const uint8_t* account, uint8_t accountLength,
                                                     const uint8_t* password, uint8_t passwordLength)
{
    if (account == nullptr || password == nullptr) {
        return 0;
    }
    const size_t n = std::min<size_t>(accountLength, kAccountSize);
    const size_t m = std::min<size_t>(passwordLength, kPasswordSize);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::memcmp(account, m_login.account, n) == 0 && std::memcmp(password, m_login.password, m) == 0) {
        return 0;
    }
    storeText(m_login.account, kAccountSize, account, n);
    storeText(m_login.password, kPasswordSize, password, m);
    return 1;
}

uint64_t CSecurityData::VerifyDeviceUserAccountPassword(const uint8_t* account, uint8_t accountLength,
                                                        const uint8_t* password, uint8_t passwordLength)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loginVerified = 0;
        if (account != nullptr && password != nullptr) {
            const std::string_view givenAccount = fieldText(account, std::min<size_t>(accountLength, kAccountSize));
            const std::string_view givenPassword =
                fieldText(password, std::min<size_t>(passwordLength, kPasswordSize));
            ok = givenAccount == fieldText(m_login.account, kAccountSize) &&
                 givenPassword == fieldText(m_login.password, kPasswordSize);
        }
        m_loginVerified = ok ? 1 : 0;
    }
    if (ok) {
        spdlog::info("SetLoginVerifyPassword success");
    } else {
        spdlog::info("SetLoginVerifyPassword Failed account or password error");
    }
    return 1;
}

uint64_t CSecurityData::SetCurrentTime(tagSCurrentTime& time, int apply)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::memcmp(&time, &m_currentTime, sizeof(time)) == 0) {
            return 0;
        }
        m_currentTime = time;
    }
    if (apply == 0) {
        return 1;
    }
    std::tm calendar{};
    calendar.tm_year = time.year - 1900;
    calendar.tm_mon = time.month - 1;
    calendar.tm_mday = time.day;
    calendar.tm_hour = time.hour;
    calendar.tm_min = time.minute;
    calendar.tm_sec = time.second;
    calendar.tm_isdst = 0;
    m_clock.SetRTCTime(calendar);
    m_clock.SetCSTTime(calendar);
    return 1;
}

tagSDeviceUserAccountPassword CSecurityData::GetDeviceUserAccountPassword() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_login;
}

tagSCurrentTime CSecurityData::GetCurrentTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentTime;
}

bool CSecurityData::IsLoginVerified() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginVerified != 0;
}
