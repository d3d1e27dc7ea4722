#pragma once

class CDeviceSimulatorHelper {
public:
    CDeviceSimulatorHelper() = default;
};

// The hardware model of the simulated processor.
class CDeviceSimulator {
public:
    static CDeviceSimulator* getInstance();

    static CDeviceSimulatorHelper m_helper;

    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;

private:
    CDeviceSimulator() = default;
};
