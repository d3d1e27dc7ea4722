#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "hardware/CBasicData.h"
#include "hardware/COutputGroup.h"

class CDeviceSimulatorHelper {
public:
    CDeviceSimulatorHelper() = default;

    CBasicData* getBasicData() { return &m_basicData; }
    // Records whether other software is connected and tells the device.
    void isOtherSoftWareConnect(bool connected, bool noPush);

    // Requests of the desktop application are served only while set.
    void SetDeviceParamReady(int ready) { m_deviceParamReady = ready != 0; }
    bool GetDeviceParamReady() const { return m_deviceParamReady.load(); }
    void InitParamSentPowOnFinish(int finished) { m_initParamSentPowOn = finished != 0; }
    bool GetInitParamSentPowOnFinish() const { return m_initParamSentPowOn.load(); }

    // Back board's board count and slot record; all zero without a back board.
    std::array<uint16_t, 6> getBoardCntAndSlot() const { return m_boardCntAndSlot; }

    uint8_t m_curOutputGroupIdx = 0;
    std::vector<std::shared_ptr<COutputGroup>> m_outputGroups{std::make_shared<COutputGroup>()};

private:
    CBasicData m_basicData;
    std::atomic<bool> m_deviceParamReady{false};
    std::atomic<bool> m_initParamSentPowOn{false};
    std::array<uint16_t, 6> m_boardCntAndSlot{};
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
