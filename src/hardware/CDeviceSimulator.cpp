#include "hardware/CDeviceSimulator.h"

#include <mutex>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"

CDeviceSimulatorHelper CDeviceSimulator::m_helper;

namespace {
std::mutex g_simulatorMutex;
}

CDeviceSimulator* CDeviceSimulator::getInstance()
{
    static CDeviceSimulator* instance = nullptr;
    std::lock_guard<std::mutex> lock(g_simulatorMutex);
    if (instance == nullptr) {
        instance = new CDeviceSimulator();
    }
    return instance;
}

void CDeviceSimulatorHelper::isOtherSoftWareConnect(bool connected, bool noPush)
{
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    if (device == nullptr) {
        spdlog::info("isOtherSoftWareConnect pDeviceBase = NULL");
        return;
    }
    spdlog::info("other software connect changed, miravo exit:{}", connected);
    device->SetExistOtherSoftwareConnect(connected);
    // The processor-connection notification and the FPGA side follow once
    // their builders exist.
    (void)noPush;
}
