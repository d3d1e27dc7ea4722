// Device login and time commands: the login check with an enciphered
// password, the login gate per connection, no password in any log, and the
// clock left alone by an unchanged time.
#include <gtest/gtest.h>

#include <event2/bufferevent.h>
#include <event2/event.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/AES.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "service/libevent.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "hardware/CDeviceSimulator.h"
#include "platform/Platform.h"

using hosttest::Bytes;
using settingtest::handle;

namespace {

const char kKey[] = "4715093826501937";
const std::string kLoginAccount = "operator";
const std::string kLoginPassword = "Wq7#zP2!mK9$vT4&";  // the full 16 bytes

CSecurityData* security()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getSecurityData();
}

// A TCP connection of the loop's table, as the frames it delivers carry it.
struct SConnection {
    SConnection()
    {
        static event_base* base = event_base_new();
        context = new tagSTcpClientContext;
        context->bev = bufferevent_socket_new(base, -1, 0);
        context->bValid = true;
        CLibevent::getInstance()->addTcpClientContext(context);
    }
    // The connection ends: its context leaves the table and is freed.
    void close()
    {
        if (context != nullptr) {
            CLibevent::getInstance()->removeTcpClientContext(context->bev);
            CLibevent::getInstance()->reapClients();
            context = nullptr;
        }
    }
    ~SConnection() { close(); }
    FrameWrapperPtr carry(FrameWrapperPtr frame) const
    {
        bufferevent* bev = context->bev;
        std::memcpy(frame->peer, &bev, sizeof(bev));
        return frame;
    }
    tagSTcpClientContext* context = nullptr;
};

class LoginCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        unsetenv("BEXON_LOGIN_ACCOUNT");
        unsetenv("BEXON_LOGIN_PASSWORD");
        setenv("BEXON_AES_KEY", kKey, 1);
        ASSERT_TRUE(CAES::LoadDefaultKey());
        security()->SecurityDataInit();
        char pattern[] = "/tmp/bexon-login-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        unsetenv("BEXON_AES_KEY");
        CAES::LoadDefaultKey();
        security()->SecurityDataInit();
    }

    // openssl enc -aes-128-ecb -nopad under the key's ASCII bytes.
    Bytes encipher(const Bytes& clear)
    {
        const std::string in = m_dir + "/in.bin";
        const std::string out = m_dir + "/out.bin";
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(clear.data()), clear.size());
        std::string hexKey;
        for (const char* p = kKey; *p; ++p) {
            char h[3];
            std::snprintf(h, sizeof(h), "%02x", static_cast<unsigned char>(*p));
            hexKey += h;
        }
        const std::string cmd =
            "openssl enc -aes-128-ecb -nopad -K " + hexKey + " -in " + in + " -out " + out + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream result(out, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
    }

    // Account in clear, then password, padding and the sum byte enciphered.
    FrameWrapperPtr loginFrame(uint16_t command, const std::string& account, const std::string& password)
    {
        Bytes data(64, 0);
        std::memcpy(data.data(), account.data(), account.size());
        std::memcpy(data.data() + 32, password.data(), password.size());
        uint8_t sum = 0;
        for (size_t i = 32; i < 63; ++i) {
            sum = static_cast<uint8_t>(sum + data[i]);
        }
        data[63] = sum;
        const Bytes secret = encipher(Bytes(data.begin() + 32, data.end()));
        std::copy(secret.begin(), secret.end(), data.begin() + 32);
        const Bytes bytes = nettest::hostFrame(command, 0, 0, 0xFFFF, 0x08, data);
        return hosttest::raw(bytes);
    }

    // Clear account and password, as 0x0013 may come.
    static FrameWrapperPtr clearFrame(uint16_t command, const std::string& account, const std::string& password)
    {
        Bytes data(64, 0);
        std::memcpy(data.data(), account.data(), account.size());
        std::memcpy(data.data() + 32, password.data(), password.size());
        return hosttest::frame(command, 0, data);
    }

    static bool openssl() { return std::system("openssl version >/dev/null 2>&1") == 0; }

    std::string storedAccount() const
    {
        const tagSDeviceUserAccountPassword login = security()->GetDeviceUserAccountPassword();
        return std::string(reinterpret_cast<const char*>(login.account));
    }

    std::string m_dir;
};

// Every form a password could take in a log line: as text, as hex in the
// frame-dump form and run together, in either case.
void expectNoPassword(const LogCapture& log, const std::string& password)
{
    std::string spaced;
    std::string joined;
    std::string joinedUpper;
    for (unsigned char c : password.substr(0, 6)) {
        char h[4];
        std::snprintf(h, sizeof(h), " %02x", c);
        spaced += h;
        joined += h + 1;
        std::snprintf(h, sizeof(h), "%02X", c);
        joinedUpper += h;
    }
    for (const std::string& form : {password.substr(0, 6), spaced, joined, joinedUpper}) {
        EXPECT_EQ(log.count(form), 0u) << form;
    }
}

TEST_F(LoginCommands, CheckWithEncipheredPasswordAndNoLoginFieldInTheLog)
{
    if (!openssl()) {
        GTEST_SKIP() << "openssl not installed";
    }
    LogCapture log;
    EXPECT_TRUE(hosttest::run(clearFrame(0x0013, kLoginAccount, kLoginPassword)).empty());
    EXPECT_EQ(storedAccount(), kLoginAccount);
    EXPECT_EQ(log.count("CHostToArmFrame001300 login account and password set"), 1u);

    EXPECT_TRUE(hosttest::run(loginFrame(0x0014, kLoginAccount, kLoginPassword)).empty());
    EXPECT_EQ(log.count("CHostToArmFrame001400 login check"), 1u);
    EXPECT_EQ(log.count("SetLoginVerifyPassword success"), 1u);
    EXPECT_TRUE(security()->IsLoginVerified());

    std::string wrong = kLoginPassword;
    wrong.back() = static_cast<char>(wrong.back() + 1);
    hosttest::run(loginFrame(0x0014, kLoginAccount, wrong));
    EXPECT_EQ(log.count("SetLoginVerifyPassword Failed account or password error"), 1u);
    EXPECT_FALSE(security()->IsLoginVerified());

    // An account equal only in its first bytes fails too.
    hosttest::run(loginFrame(0x0014, kLoginAccount + "x", kLoginPassword));
    EXPECT_EQ(log.count("SetLoginVerifyPassword Failed account or password error"), 2u);

    // An enciphered 0x0013 is taken as well.
    hosttest::run(loginFrame(0x0013, "auditor7", kLoginPassword));
    EXPECT_EQ(storedAccount(), "auditor7");

    expectNoPassword(log, kLoginPassword);
    expectNoPassword(log, wrong);
    // Nor any account, set or checked.
    for (const std::string& account : {kLoginAccount, std::string("auditor7")}) {
        EXPECT_EQ(log.count(account), 0u) << account;
    }
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(" 0x00: "), std::string::npos) << "no frame dump: " << line;
    }
}

TEST_F(LoginCommands, WhileRequiredOnlyAVerifiedConnectionChangesTheLogin)
{
    if (!openssl()) {
        GTEST_SKIP() << "openssl not installed";
    }
    hosttest::run(clearFrame(0x0013, kLoginAccount, kLoginPassword));
    // Requiring login is taken from anyone while it is not required.
    Bytes on(16, 0);
    on[0] = 1;
    hosttest::run(hosttest::frame(0x0012, 0, on));
    ASSERT_EQ(security()->GetDeviceUserAccountPassword().bNeedLogIn, 1);

    SConnection first;
    SConnection second;
    {
        LogCapture log;
        // A datagram, an unknown connection and an unverified one change nothing.
        hosttest::run(clearFrame(0x0013, "intruder", "x"));
        hosttest::run(first.carry(clearFrame(0x0013, "intruder", "x")));
        hosttest::run(first.carry(hosttest::frame(0x0012, 0, Bytes(16, 0))));
        EXPECT_EQ(storedAccount(), kLoginAccount);
        EXPECT_EQ(security()->GetDeviceUserAccountPassword().bNeedLogIn, 1);
        EXPECT_EQ(log.count("CHostToArmFrame001300 refused"), 2u);
        EXPECT_EQ(log.count("CHostToArmFrame001200 refused"), 1u);
        EXPECT_EQ(log.count("intruder"), 0u);
    }

    hosttest::run(first.carry(loginFrame(0x0014, kLoginAccount, kLoginPassword)));
    hosttest::run(first.carry(clearFrame(0x0013, kLoginAccount, "Newpass")));
    EXPECT_EQ(storedAccount(), kLoginAccount);
    hosttest::run(second.carry(clearFrame(0x0013, "intruder", "x")));
    EXPECT_EQ(storedAccount(), kLoginAccount) << "the other connection is not verified";

    // A failed check ends the verification of that connection.
    hosttest::run(first.carry(loginFrame(0x0014, kLoginAccount, "bad")));
    hosttest::run(first.carry(clearFrame(0x0013, "intruder", "x")));
    EXPECT_EQ(storedAccount(), kLoginAccount);

    // So does the end of the connection; a new one starts unverified.
    hosttest::run(first.carry(loginFrame(0x0014, kLoginAccount, "Newpass")));
    ASSERT_TRUE(security()->IsLoginVerified());
    first.close();
    SConnection third;
    hosttest::run(third.carry(clearFrame(0x0013, "intruder", "x")));
    EXPECT_EQ(storedAccount(), kLoginAccount);

    // The verified connection may turn the requirement off.
    hosttest::run(second.carry(loginFrame(0x0014, kLoginAccount, "Newpass")));
    hosttest::run(second.carry(hosttest::frame(0x0012, 0, Bytes(16, 0))));
    EXPECT_EQ(security()->GetDeviceUserAccountPassword().bNeedLogIn, 0);
    hosttest::run(clearFrame(0x0013, "anyone", "y"));
    EXPECT_EQ(storedAccount(), "anyone");
}

TEST_F(LoginCommands, UnchangedTimeLeavesTheClocksAlone)
{
    const tagSCurrentTime stored = security()->GetCurrentTime();
    Bytes data(7);
    std::memcpy(data.data(), &stored, sizeof(stored));
    platform::desktop::ClearCalls();
    handle(0x0016, 0, data);
    auto clockCalls = [] {
        size_t n = 0;
        for (const auto& call : platform::desktop::Calls()) {
            n += call.kind == "rtc" || call.kind == "systime";
        }
        return n;
    };
    EXPECT_EQ(clockCalls(), 0u);
    // Month 13 is stored unchanged and handed on.
    LogCapture log;
    handle(0x0016, 0, {0xEA, 0x07, 13, 2, 3, 4, 5});
    EXPECT_EQ(log.count("dateY=2026,dataM=13,dataD=2,timeH=3,timeM=4,timeS=5"), 1u);
    EXPECT_EQ(security()->GetCurrentTime().month, 13);
    EXPECT_EQ(clockCalls(), 2u);
}

}  // namespace
