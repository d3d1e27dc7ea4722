/*
 * Checks the stored login, its verification and the stored time of CSecurityData. The default
 * login is process-wide and comes from environment variables or a file, so a LoginSetting is built
 * before the object under test, which then starts with that login. The setters return 1 when they
 * changed something and 0 when the value was the same or refused. Verification works differently:
 * its return value is 1 either way and the outcome is kept in a flag, which the verify helper
 * reads back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSecurityData.h"
#include "platform/Platform.h"

namespace {

const std::string kAccount = "fieldadmin7";
const std::string kPassword = "Qx9-pw-2207";

const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// strnlen stops at the first zero or at the field's end, so a field filled to its last byte, with
// no terminator, is not read past its size.
std::string fieldText(const uint8_t* field, size_t size)
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), size));
}

// Zero-padded field of `size` bytes holding the text.
std::vector<uint8_t> field(const std::string& text, size_t size)
{
    std::vector<uint8_t> f(size, 0);
    // Text longer than the field is cut to its size, and the result then has no zero byte.
    std::memcpy(f.data(), text.data(), std::min(text.size(), size));
    return f;
}

// The default login setting for the life of the object.
class LoginSetting {
public:
    // A null argument removes the variable instead of setting it empty, which lets a test fall
    // back to the login file.
    LoginSetting(const char* account, const char* password)
    {
        account ? setenv("BEXON_LOGIN_ACCOUNT", account, 1) : unsetenv("BEXON_LOGIN_ACCOUNT");
        password ? setenv("BEXON_LOGIN_PASSWORD", password, 1) : unsetenv("BEXON_LOGIN_PASSWORD");
        // The variables are only read by this call, so it has to follow the changes above.
        CSecurityData::LoadDefaultLogin();
    }
    // Also drops the file variable, which the constructor never sets, and reloads, so that no
    // login leaks into the next test. A test that uses the file must therefore set that variable
    // again for each new object.
    ~LoginSetting()
    {
        unsetenv("BEXON_LOGIN_ACCOUNT");
        unsetenv("BEXON_LOGIN_PASSWORD");
        unsetenv("BEXON_LOGIN_FILE");
        CSecurityData::LoadDefaultLogin();
    }
};

// Expects the call to return 1 even for a wrong login and takes the result from the flag. The
// vectors must hold at least as many bytes as the lengths passed.
bool verify(CSecurityData& s, const std::vector<uint8_t>& account, const std::vector<uint8_t>& password,
            uint8_t accountLength = 32, uint8_t passwordLength = 16)
{
    EXPECT_EQ(s.VerifyDeviceUserAccountPassword(account.data(), accountLength, password.data(), passwordLength), 1u);
    return s.IsLoginVerified();
}

TEST(SecurityData, DefaultsComeFromTheSetting)
{
    LoginSetting setting(kAccount.c_str(), kPassword.c_str());
    CSecurityData s;
    tagSDeviceUserAccountPassword login = s.GetDeviceUserAccountPassword();
    EXPECT_EQ(+login.bNeedLogIn, 0);
    EXPECT_EQ(fieldText(login.account, 32), kAccount);
    EXPECT_EQ(fieldText(login.password, 16), kPassword);
    // The byte right after the 11 characters of the account is zero. The unary plus turns a byte
    // into an int, so a failure prints a number and not a character.
    EXPECT_EQ(+login.account[kAccount.size()], 0);
    tagSCurrentTime t = s.GetCurrentTime();
    EXPECT_EQ(+t.year, 1900);
    EXPECT_EQ(+t.month, 1);
    EXPECT_EQ(+t.day, 1);
    EXPECT_EQ(t.hour + t.minute + t.second, 0);
    EXPECT_FALSE(s.IsLoginVerified());

    EXPECT_EQ(s.SetDeviceLoginFlag(1), 1u);
    // Setting the same flag again is no change, hence 0.
    EXPECT_EQ(s.SetDeviceLoginFlag(1), 0u);
    s.SecurityDataInit();
    EXPECT_EQ(+s.GetDeviceUserAccountPassword().bNeedLogIn, 0);
}

TEST(SecurityData, SettingUnsetRefusedOrFromFile)
{
    const std::filesystem::path file = TestHome::path() / "login-setting";
    struct Case {
        const char* content;  // nullptr: no file
        mode_t mode;
        std::string account;
        std::string password;
    };
    // Line ends of either kind are stripped, and a missing last line end is accepted. A file
    // refused for its mode or for a password over 16 bytes yields neither text, while a file with
    // one line still yields the account.
    const Case cases[] = {
        {nullptr, 0600, "", ""},
        {"opsuser\r\nopen-sesame\n", 0600, "opsuser", "open-sesame"},
        {"opsuser\nopen-sesame\n", 0644, "", ""},                       // others may read it
        {"opsuser\n0123456789abcdefX\n", 0600, "", ""},                 // password of 17 bytes
        {"onlyaccount", 0600, "onlyaccount", ""},
    };
    for (const Case& c : cases) {
        // Without this the file of an earlier round could stand in for the case that wants none.
        std::filesystem::remove(file);
        if (c.content != nullptr) {
            // The temporary stream is closed at the end of this statement, so the content is
            // written before the mode is changed.
            std::ofstream(file) << c.content;
            ::chmod(file.c_str(), c.mode);
        }
        // Must come before the LoginSetting, whose constructor loads the login, and again in each
        // round because its destructor removes the variable.
        setenv("BEXON_LOGIN_FILE", file.c_str(), 1);
        LoginSetting setting(nullptr, nullptr);
        CSecurityData s;
        tagSDeviceUserAccountPassword login = s.GetDeviceUserAccountPassword();
        EXPECT_EQ(fieldText(login.account, 32), c.account) << (c.content ? c.content : "no file");
        EXPECT_EQ(fieldText(login.password, 16), c.password) << (c.content ? c.content : "no file");
    }
    std::filesystem::remove(file);
}

TEST(SecurityData, SetAccountAndPassword)
{
    LoginSetting setting(kAccount.c_str(), kPassword.c_str());
    CSecurityData s;
    const std::vector<uint8_t> account = field(kAccount, 32);
    // The same login as the stored default changes nothing.
    EXPECT_EQ(s.SetDeviceUserAccountPassword(account.data(), 32, field(kPassword, 16).data(), 16), 0u);
    EXPECT_EQ(s.SetDeviceUserAccountPassword(nullptr, 32, field("x", 16).data(), 16), 0u);
    EXPECT_EQ(s.SetDeviceUserAccountPassword(bytes("zz"), 0, bytes("zz"), 0), 0u);  // lengths 0: unchanged

    std::vector<uint8_t> newPassword = field("n3w", 16);
    newPassword[5] = 'G';  // after the first zero byte: not stored
    EXPECT_EQ(s.SetDeviceUserAccountPassword(account.data(), 32, newPassword.data(), 16), 1u);
    tagSDeviceUserAccountPassword login = s.GetDeviceUserAccountPassword();
    EXPECT_EQ(std::vector<uint8_t>(login.account, login.account + 32), account);
    EXPECT_EQ(std::vector<uint8_t>(login.password, login.password + 16), field("n3w", 16));

    // 40 bytes without a zero: the first 32 fill the field.
    const std::string longAccount = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789wxyz";
    EXPECT_EQ(s.SetDeviceUserAccountPassword(bytes(longAccount), 32, newPassword.data(), 16), 1u);
    login = s.GetDeviceUserAccountPassword();
    EXPECT_EQ(std::memcmp(login.account, longAccount.data(), 32), 0);
    EXPECT_EQ(std::memchr(login.account, 0, 32), nullptr);
    // A full field verifies without a terminator. The password passed still has its stray byte at
    // index 5 while the stored one does not, so the comparison ends at the first zero.
    EXPECT_TRUE(verify(s, std::vector<uint8_t>(longAccount.begin(), longAccount.begin() + 32), newPassword));
}

TEST(SecurityData, VerifyAndItsLogLines)
{
    auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::debug);
    // Filled inside the block and checked after it, once the capture has ended and the log level
    // is restored.
    std::vector<std::string> lines;
    {
        LogCapture log;
        LoginSetting setting(kAccount.c_str(), kPassword.c_str());
        CSecurityData s;
        const std::vector<uint8_t> account = field(kAccount, 32);
        struct Case {
            std::vector<uint8_t> password;
            uint8_t accountLength;
            uint8_t passwordLength;
            bool ok;
        };
        // The object is shared by the rows, so the second row, coming after a success, also shows
        // that a failed attempt clears the flag.
        const Case cases[] = {
            {field(kPassword, 16), 32, 16, true},
            {field("", 16), 32, 16, false},                                       // empty password
            {field(kPassword.substr(0, 5), 16), 32, 16, false},                   // a prefix
            {field(kPassword, 16), 0, 0, false},                                  // lengths 0
            {field(kPassword, 16), static_cast<uint8_t>(kAccount.size()), 16, true},
            {field(kPassword, 16), 5, 16, false},                                 // account cut short
        };
        for (const Case& c : cases) {
            EXPECT_EQ(verify(s, account, c.password, c.accountLength, c.passwordLength), c.ok)
                << int(c.accountLength) << " " << int(c.passwordLength);
        }
        EXPECT_EQ(s.VerifyDeviceUserAccountPassword(nullptr, 32, field(kPassword, 16).data(), 16), 1u);
        EXPECT_FALSE(s.IsLoginVerified());
        // Rows one and five succeed. The other four rows and the call with a null account make the
        // five failures.
        EXPECT_EQ(log.count("SetLoginVerifyPassword success"), 2u);
        EXPECT_EQ(log.count("SetLoginVerifyPassword Failed account or password error"), 5u);

        // Both stored texts empty: lengths 0 succeed.
        EXPECT_EQ(s.SetDeviceUserAccountPassword(field("", 32).data(), 32, field("", 16).data(), 16), 1u);
        // Lengths of 0 compare as empty texts, whatever the buffers hold. The same lengths failed
        // in the table because a login was stored then.
        EXPECT_TRUE(verify(s, account, field(kPassword, 16), 0, 0));
        lines = log.lines();
    }
    spdlog::set_level(level);
    // Neither the account nor the password may show up in a log line, whether the attempt
    // succeeded or failed.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(kAccount), std::string::npos) << line;
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
}

TEST(SecurityData, CurrentTimeReachesTheClock)
{
    CSecurityData s;
    // The list of recorded calls is shared, so calls left by earlier tests are dropped first.
    platform::desktop::ClearCalls();
    tagSCurrentTime stored = s.GetCurrentTime();
    // An unchanged time is not applied, even with the apply argument at 1.
    EXPECT_EQ(s.SetCurrentTime(stored, 1), 0u);
    tagSCurrentTime noApply{2023, 12, 31, 23, 59, 58};
    EXPECT_EQ(s.SetCurrentTime(noApply, 0), 1u);
    EXPECT_TRUE(platform::desktop::Calls().empty());

    tagSCurrentTime time{2024, 3, 5, 6, 7, 8};
    EXPECT_EQ(s.SetCurrentTime(time, 1), 1u);
    // The year counts from 1900 and the month from 0: 2024 becomes 124 and March becomes 2.
    const std::vector<std::string> expected{"124", "2", "5", "6", "7", "8", "0"};
    std::vector<platform::SPlatformCall> calls = platform::desktop::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "rtc");
    EXPECT_EQ(calls[0].args, expected);
    EXPECT_EQ(calls[1].kind, "systime");
    EXPECT_EQ(calls[1].args, expected);
    EXPECT_EQ(s.SetCurrentTime(time, 1), 0u);
    EXPECT_EQ(platform::desktop::Calls().size(), 2u);
}

TEST(SecurityData, CopyLeavesTheVerifiedFlag)
{
    LoginSetting setting(kAccount.c_str(), kPassword.c_str());
    CSecurityData a;
    CSecurityData b;
    EXPECT_TRUE(verify(b, field(kAccount, 32), field(kPassword, 16)));
    a.SetDeviceLoginFlag(1);
    tagSCurrentTime time{2030, 1, 2, 3, 4, 5};
    a.SetCurrentTime(time, 0);
    // Only b has verified a login and a has not. Assignment brings over the login flag and the
    // time, but b keeps its own verified state.
    b = a;
    EXPECT_TRUE(b.IsLoginVerified());
    EXPECT_EQ(+b.GetDeviceUserAccountPassword().bNeedLogIn, 1);
    EXPECT_EQ(+b.GetCurrentTime().year, 2030);
    EXPECT_NE(CDeviceSimulator::m_helper.getSecurityData(), nullptr);
}

} // namespace
