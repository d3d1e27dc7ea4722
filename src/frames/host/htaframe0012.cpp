// Device login 0x0012 (required flag), 0x0013 (account and password), 0x0014
// (login check) and the time 0x0016. Neither the account nor the password
// is ever logged, and the two commands carrying them write no frame dump.
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/DeviceLinks.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/HostFrameDump.h"
#include "hardware/CDeviceSimulator.h"

BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001200)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001300)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001400)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001600)

namespace {
constexpr size_t kAccountSize = CSecurityData::kAccountSize;
constexpr size_t kPasswordSize = CSecurityData::kPasswordSize;

CSecurityData* security()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getSecurityData();
}

// While login is required, the login settings are taken only from a
// connection whose last login check succeeded.
bool loginAllows(const CHostToArmBaseFrame& frame)
{
    tagSDeviceUserAccountPassword login = security()->GetDeviceUserAccountPassword();
    const bool required = login.bNeedLogIn != 0;
    std::memset(static_cast<void*>(&login), 0, sizeof(login));
    if (!required || devicelinks::isLoginVerified(*frame.getFrameWrapper())) {
        return true;
    }
    spdlog::info("{} refused: login required and this connection is not logged in", frame.getClassName());
    return false;
}
}  // namespace

FrameList CHostToArmFrame001200::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 16, data, false) || !loginAllows(*this)) {
        return {};
    }
    dumpHostFrame(*m_frameWrapper);
    spdlog::info("bNeedLogIn={}", data.bytes[0]);
    security()->SetDeviceLoginFlag(data.bytes[0]);
    return {};
}

FrameList CHostToArmFrame001300::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, kAccountSize + 32, data, false) || !loginAllows(*this)) {
        return {};
    }
    spdlog::info("{} login account and password set", getClassName());
    security()->SetDeviceUserAccountPassword(data.bytes, kAccountSize, data.bytes + kAccountSize, kPasswordSize);
    return {};
}

FrameList CHostToArmFrame001400::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, kAccountSize + 32, data, false)) {
        return {};
    }
    spdlog::info("{} login check", getClassName());
    CSecurityData* login = security();
    login->VerifyDeviceUserAccountPassword(data.bytes, kAccountSize, data.bytes + kAccountSize, kPasswordSize);
    devicelinks::setLoginVerified(*m_frameWrapper, login->IsLoginVerified());
    return {};
}

FrameList CHostToArmFrame001600::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, sizeof(tagSCurrentTime), data)) {
        return {};
    }
    tagSCurrentTime time;
    std::memcpy(&time, data.bytes, sizeof(time));
    spdlog::info("dateY={},dataM={},dataD={},timeH={},timeM={},timeS={}", uint16_t{time.year}, time.month, time.day,
                 time.hour, time.minute, time.second);
    security()->SetCurrentTime(time, 1);
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0012;
const int g_frameLink_htaframe0012 = 1;
