#include "hardware/CDeviceSimulator.h"

#include <mutex>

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
