#include "service/DealNetWorkValidityThread.h"

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "service/NetWorkConfig.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "platform/Platform.h"

namespace {
void validityThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CDealNetWorkValidityThread*>(arg)->dealNetworkValidity();
    }
}
}  // namespace

CDealNetWorkValidityThread::CDealNetWorkValidityThread() { setWork(validityThreadFn, this); }

CDealNetWorkValidityThread::~CDealNetWorkValidityThread() { Stop(); }

void CDealNetWorkValidityThread::wake() { wakeWaiter(m_mutex, m_cond); }

bool CDealNetWorkValidityThread::waitFor(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_cond.wait_for(lock, time, [this] { return !isRunning(); });
}

void CDealNetWorkValidityThread::runIfconfig(const std::string& action)
{
    std::string lan = CNetworkUtils::GetConfigLanName();
    if (!CNetworkUtils::isValidInterfaceName(lan)) {
        spdlog::error("{}/{} interface name not valid: {}", m_name, "dealNetworkValidity", lan);
        return;
    }
    std::vector<std::string> argv{"ifconfig", lan, action};
    spdlog::info("{} str = {}", "dealNetworkValidity", "ifconfig " + lan + " " + action);
    platform::RunCommand(argv);
}

void CDealNetWorkValidityThread::checkAndRepair()
{
    tagSNetworkState state;
    if (CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName())) {
        return;
    }
    runIfconfig("down");
    waitFor(std::chrono::seconds(1));
    runIfconfig("up");
    waitFor(std::chrono::seconds(1));
    if (CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase()) {
        device->SetProcessorID(SUUID(CConfigure::getProcessorUuid()));
    }
    CNetWorkConfig::SetLanIpAddress(0);
}

void CDealNetWorkValidityThread::dealNetworkValidity()
{
    checkAndRepair();
    waitFor(std::chrono::seconds(10));
}
