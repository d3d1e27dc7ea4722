// The factory reset of the processor settings with the service's LAN
// configuration installed: the name and project go back, the LAN is
// applied again only when the address is not kept, and a kept address is
// what the saved parameters hold.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "platform/Platform.h"
#include "service/CenterManager.h"
#include "storage/SavedBasicParams.h"

namespace {

// The stored addresses' lan.static.ip of each LAN configuration recorded.
std::vector<std::string> appliedAddresses()
{
    std::vector<std::string> out;
    for (const auto& call : platform::desktop::Calls()) {
        if (call.kind != "exec") {
            continue;
        }
        for (size_t i = 0; i + 1 < call.args.size(); ++i) {
            if (call.args[i] == "lan.static.ip") {
                out.push_back(call.args[i + 1]);
            }
        }
    }
    return out;
}

}  // namespace

TEST(FactoryReset, NameProjectAndTheAddressAsKept)
{
    TestHome::path();
    CCenterManager::getInstance();
    // The board's network service is there, so the LAN can be configured.
    platform::desktop::SetCommandResult("ps -e |grep com.vantrel.quillet", platform::SCommandResult{true, true, 0});
    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();
    CMiravoTrans* trans = helper->GetMiravoTrans();
    CDeviceBase* device = helper->getDeviceBase();
    CBasicData& basic = *CDeviceSimulator::m_helper.getBasicData();
    const SUUID project("E4F8FE5F-5188-4933-B6450699940B9F58");
    // 10.1.2.3 stored: 0x0302010A in the file's packing, first octet lowest.
    const uint32_t userPacked = 0x0302010AU;

    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "address kept" : "address reset");
        trans->SetPrcNetwork(false, static_cast<int32_t>(0x0A010203U), static_cast<int32_t>(0xFF000000U),
                             static_cast<int32_t>(0x0A010201U));
        trans->SetPrcName("Mine");
        basic.SetCurrentProjectUUID(project);
        device->SetProjectBasicInfos({{project, SProjectBasicInfo{}}});
        ASSERT_TRUE(device->SetCurrentProjectID(project));
        platform::desktop::ClearCalls();

        EXPECT_TRUE(trans->SetPrcRestoreFactory(keep, false, false));
        const tagSDeviceName name = basic.GetDeviceName();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.name)), "Processor");
        EXPECT_EQ(basic.GetCurrentProjectUUID(), GetNULL_UUID());
        EXPECT_EQ(device->GetCurrentProjectID(), GetNULL_UUID());
        const tagSNetworkSetting network = basic.GetDeviceNetWork();
        const nlohmann::json saved = savedBasicParams();
        EXPECT_EQ(saved["basicParam"]["device_name"], "Processor");
        if (keep) {
            EXPECT_EQ(std::vector<uint8_t>(network.ip, network.ip + 4), (std::vector<uint8_t>{10, 1, 2, 3}));
            EXPECT_EQ(saved["basicParam"]["network"]["nw_ipAddr"], userPacked) << "the next start keeps it";
            EXPECT_TRUE(appliedAddresses().empty()) << "the interface is left alone";
        } else {
            // The factory setting takes the interface's own address.
            EXPECT_EQ(std::vector<uint8_t>(network.ip, network.ip + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
            EXPECT_NE(saved["basicParam"]["network"]["nw_ipAddr"], userPacked);
            EXPECT_EQ(appliedAddresses(), std::vector<std::string>{"127.0.0.1"});
        }
    }
    CCenterManager::stopWorkers();
}
