#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "hardware/COutputPortSimulator.h"
#include "hardware/CSubBoardSimulator.h"

// An output board: fibre ports with net ports behind them, or net ports.
class COutputBoardSimulator : public CSubBoardSimulator {
public:
    static constexpr uint8_t kMaxFibrePorts = 4;
    static constexpr uint8_t kMaxNetports = 40;
    static constexpr uint8_t kLanes = 4;

    COutputBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    ~COutputBoardSimulator() override = default;

    std::string name() const override { return "OUTPUT_BOARD_SIMULATOR"; }
    nlohmann::json toJson() const override;
    bool isWithNextLevelPort() const override;
    bool isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target) override;
    int isValidFirmwarePack(const tagSFirmwarePack* pack) override { return CSubBoardSimulator::isValidFirmwarePack(pack); }
    void updateVideoInfo(const tagSBoardInfo* info) override;

    virtual uint8_t getOutputPortSimulatorCnt() const;
    // First top-level port with that device-wide index.
    virtual COutputPortSimulator* getOutputPortSimulator(uint8_t portIdx) const;
    // For each top-level port: itself without next-level ports, else those.
    virtual std::vector<COutputPortSimulator*> getNetportSimulators() const;
    virtual std::vector<COutputPortSimulator*> getNetportSimulators(uint8_t& unused) const;
    virtual COutputPortSimulator* createOutputPortSimulator(uint8_t portType, uint8_t portIdx, uint8_t upLevelPortIdx,
                                                            uint8_t chipIdx);
    virtual std::vector<COutputPortSimulator*> getOutputPortSimulators() const;
    virtual COutputPortSimulator* getOutputPortSimulators(uint8_t position) const;

    uint8_t getFiberCntOfFiberBoard() const;
    uint8_t getNetportCntOfFiberPort() const;
    uint8_t getNetportCntOfNetportBoard() const;
    // Position among the output slots; 0 without a present back board.
    uint8_t getBoardSetIdx() const;
    void SetBoardErrorRateSerdesInfo(const tagSBoardErrorRateEachSerdesInfo* lanes, uint8_t count, uint8_t half);
    // Copy of the four lane entries.
    std::vector<tagSBoardErrorRateEachSerdesInfo> GetBoardErrorRateSerdesInfo() const;

    // Speed code a port's info record carries.
    static uint8_t TransFpgaPortSpeedToSoftwareNeed(uint8_t boardType, uint8_t portType, uint8_t fpgaSpeed);

private:
    void updateLanes(const tagSBoardInfo* info);
    void updateFibrePorts(const tagSBoardInfo* info, uint8_t d, uint8_t o, bool withBackup);
    void updateNetports(const tagSBoardInfo* info, uint8_t d);
    COutputPortSimulator* topLevelPort(uint8_t portType, uint8_t portIdx);

    mutable std::mutex m_portMutex;
    std::vector<std::unique_ptr<COutputPortSimulator>> m_ports;
    mutable std::mutex m_laneMutex;
    tagSBoardErrorRateEachSerdesInfo m_lanes[kLanes] = {};
};
