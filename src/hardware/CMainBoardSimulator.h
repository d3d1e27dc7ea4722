#pragma once

#include <atomic>

#include "hardware/CSubBoardSimulator.h"

// The main board with the ARM system on chip; created with the model.
class CMainBoardSimulator : public CSubBoardSimulator {
public:
    // The third argument is not used; the fourth is the board set. Always present.
    CMainBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t unused, uint8_t boardSet);
    ~CMainBoardSimulator() override = default;

    std::string name() const override { return "MAIN_BOARD_SIMULATOR"; }
    void createFromJson(const nlohmann::json& /*value*/) override {}
    nlohmann::json toJson() const override { return nlohmann::json::array({"name", "main board"}); }

    // Refreshes the SoC temperature record first.
    tagSBoardTempChipInfo* GetChipTempInfo(uint8_t position) override;
    int isValidFirmwarePack(const tagSFirmwarePack* pack) override;
    bool isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target) override;

    void SetMaxLayerCnt(uint8_t count) { m_maxLayerCnt = count; }
    uint8_t getMaxLayerCnt() const { return m_maxLayerCnt; }
    void SetOutputType(uint8_t type) { m_outputType = type; }
    uint8_t GetOutputType() const { return m_outputType; }

    // SoC temperature in hundredths of a degree Celsius; 0 when it cannot be read.
    int16_t GetRkChipTemperature() const;

private:
    enum class EZone : uint8_t { Read, NotOpened, NothingRead };
    // The thermal zone's reading; false when it could not be read. A
    // failure is warned of once, when it begins; its repeats go to debug.
    bool readRkChipTemperature(int16_t& value) const;
    // An unread zone gives an invalid record, not a valid 0.
    void refreshTemperature();

    mutable std::atomic<EZone> m_zone{EZone::Read};

    std::atomic<uint8_t> m_maxLayerCnt{4};
    std::atomic<uint8_t> m_outputType{1};
    std::string m_ownClassName = "CMainBoardSimulator";
};
