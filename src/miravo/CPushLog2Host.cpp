#include "miravo/CPushLog2Host.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/CenterManager.h"
#include "core/LogManager.h"
#include "core/PublicFunction.h"
#include "core/networkUtils.h"
#include "hardware/CDeviceSimulator.h"

std::string CMiravoTransDataConverter::TransSignalTypeToString(const tagEVideoPortType& type)
{
    switch (type) {
    case 16:
        return "DVI";
    case 17:
    case 32:
    case 35:
        return "HDMI";
    case 18:
    case 34:
        return "SDI";
    case 33:
        return "DP";
    case 36:
        return "ST2110";
    default:
        return "unknown signal type " + std::to_string(type);
    }
}

std::string CPushLog2Host::processorNameLine()
{
    CDeviceSimulator::getInstance();
    tagSDeviceName record = CDeviceSimulator::m_helper.getBasicData()->GetDeviceName();
    std::string name;
    CPublicFunction::Bytes2String(record.name, sizeof(record.name), name);
    tagSNetworkState state;
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());
    tagUIPV4 ip;
    for (int i = 0; i < 4; ++i) {
        ip.octet[i] = state.ip[i];
    }
    return fmt::format("Registered service: discovered:{}//{}", name, CNetworkUtils::transIPNumToString(ip));
}

void CPushLog2Host::PushProcessorNameLog()
{
    CLogManager* relay = CCenterManager::getInstance()->getLoggerManager();
    if (relay == nullptr || relay->getLogger() == nullptr) {
        return;
    }
    relay->getLogger()->info(processorNameLine());
}
