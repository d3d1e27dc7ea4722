#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "hardware/CBackBoardSimulator.h"
#include "hardware/CBaseBoard.h"
#include "hardware/CBasicData.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CInputPortSimulator.h"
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

    // The present back board's board count and slot record; all zero without one.
    tagSBoardCntAndSlot getBoardCntAndSlot() const;

    uint8_t m_curOutputGroupIdx = 0;
    std::vector<std::shared_ptr<COutputGroup>> m_outputGroups{std::make_shared<COutputGroup>()};

private:
    CBasicData m_basicData;
    std::atomic<bool> m_deviceParamReady{false};
    std::atomic<bool> m_initParamSentPowOn{false};
};

// The hardware model of the simulated processor.
class CDeviceSimulator {
public:
    static CDeviceSimulator* getInstance();

    static CDeviceSimulatorHelper m_helper;

    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;

    // Board lookups. filter 1: present boards only, 0: any. Results point into
    // the model and stay valid while it lives.
    // The back board; the filter applies only when it is exactly 1.
    CBackBoardSimulator* getBackBoardSimulator(int filter) const;
    // Every board in creation order.
    std::vector<CBaseBoard*> getSubBoardSimulators(int filter) const;
    // First board with that slot and type; slot 0xFFFF or type 0xFF (not both) match any.
    CBaseBoard* getSubBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    std::vector<CInputBoardSimulator*> getInputBoardSimulators(int filter) const;
    // First input board in that slot with that type (0xFF: any type).
    CInputBoardSimulator* getInputBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    // The port with that index on the input board at that slot and type.
    CInputPortSimulator* getInputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx, int filter) const;

    // Creates the board object of that set (back board, input board) and
    // appends it; null, with nothing created, for other sets.
    CBaseBoard* createSubBoardSimulator(uint8_t slot, uint8_t boardType, tagEBoardSET boardSet, uint8_t present);
    // Removes the first board in that slot whose type differs; 1 when one was removed.
    int DeleteSubBoardSimulator(uint8_t slot, uint8_t boardType);

private:
    CDeviceSimulator() = default;

    CBaseBoard* findBoard(uint16_t slot, uint8_t boardType, int filter) const;

    std::string m_className = "CDeviceSimulator";
    mutable std::shared_mutex m_boardLock;
    CBackBoardSimulator* m_backBoard = nullptr;
    std::vector<std::unique_ptr<CBaseBoard>> m_boards;
    // Removed boards stay allocated: lookups hand out plain pointers.
    std::vector<std::unique_ptr<CBaseBoard>> m_removedBoards;
};
