#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/CAbstractSimulator.h"

#pragma pack(push, 1)
// Output signal record of a port.
struct tagSVobEachSignalInfo {
    uint8_t bytes[8] = {};
};

// The port's record from the board-information frame.
struct tagSFobNetportOrNobInfoData {
    uint8_t nextLevelType = 0;  // fibre port: 130
    uint8_t nextLevelCnt = 0;   // fibre port: net ports behind it
    uint8_t speed = 0;
    uint8_t connected = 0;  // bit 0
    uint8_t reserved = 0;

    bool operator==(const tagSFobNetportOrNobInfoData& other) const = default;
};

// Picture area a port carries.
struct tagSFobOrNobOutputPortArea {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t flag = 0;
};

struct tagSSFobOrNobOutputPortBackup {
    uint8_t backup = 0;  // bit 0: backup port
};

// Colour record of one receiving card on a port.
struct tagSRcvCardRGB {
    uint32_t colorTempEnable = 0;
    uint16_t bright = 10000;
    uint16_t colorTemperature = 6504;
    float brightGain = 1.0F;
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float pqGain = 1.0F;
};

constexpr uint16_t kComplexLayoutCards = 128;
constexpr uint16_t kComplexLayoutBytes = 1280;

// Complex layout of a port as one block.
struct tagSComplexLayout {
    uint16_t cardCnt = 0;
    uint8_t data[kComplexLayoutBytes] = {};
    uint16_t availableCnt = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagSFobNetportOrNobInfoData) == 5, "port info is 5 bytes");
static_assert(sizeof(tagSFobOrNobOutputPortArea) == 17, "output area is 17 bytes");
static_assert(sizeof(tagSRcvCardRGB) == 28, "tagSRcvCardRGB is 28 bytes");

// One output port: a top-level port of its board or a net port behind a
// fibre port. Owns its next-level ports. The next-level list and the two
// records the board-information thread rewrites are guarded by one mutex.
class COutputPortSimulator : public CAbstractSimulator {
public:
    COutputPortSimulator(uint8_t portType, uint8_t portIdx, uint8_t position, uint8_t upLevelPortIdx,
                         uint8_t chipIdx);
    ~COutputPortSimulator() override = default;

    std::string name() const override { return "OUTPUT_PORT_SIMULATOR"; }
    nlohmann::json toJson() const override { return {{"name", "output port"}}; }

    virtual uint8_t GetPortType() const { return m_portType; }
    virtual uint8_t GetPortIdx() const { return m_portIdx; }
    virtual uint8_t GetPortIdxToFPGA() const { return m_position; }
    virtual uint8_t GetUpLevelPortIdx() const { return m_upLevelPortIdx; }
    virtual uint8_t GetChipIdx() const { return m_chipIdx; }

    // Settings back to their defaults; identity, records and next-level ports stay.
    void Init();
    bool equal(uint8_t portIdx) const { return m_portIdx == portIdx; }

    uint8_t getOutputPortSimulatorCnt() const;
    std::vector<COutputPortSimulator*> getOutputPortSimulators() const;
    COutputPortSimulator* getOutputPortSimulator(uint8_t portIdx) const;
    // Position = next-level ports so far plus the offset (modulo 256).
    COutputPortSimulator* createOutputPortSimulator(uint8_t portType, uint8_t portIdx, uint8_t positionOffset,
                                                    uint8_t upLevelPortIdx, uint8_t chipIdx);

    void SetPortInfo(const tagSFobNetportOrNobInfoData& info);
    tagSFobNetportOrNobInfoData GetPortInfo() const;
    void SetSignalInfo(const tagSVobEachSignalInfo& info);
    tagSVobEachSignalInfo GetSignalInfo() const;

    // Setters answer 1 when the stored value changed, else 0 (also when refused).
    int SetFobOrNobOutputPortArea(const tagSFobOrNobOutputPortArea& area);
    tagSFobOrNobOutputPortArea GetFobOrNobOutputPortArea() const;
    int SetOutputPortBackup(const tagSSFobOrNobOutputPortBackup& backup);
    uint8_t GetBackup() const;
    int SetComplexLayout(uint16_t cardCnt, const uint8_t* data, uint16_t length);
    tagSComplexLayout getComplexLayout() const;
    int SetAvailabRcvNum(const uint16_t& count);
    uint16_t GetAvailabRcvSize() const;
    int SetRcvCardBright(uint16_t card, uint16_t bright);
    int SetRcvCardColor(uint16_t card, float r, float g, float b);
    int SetRcvCardColor(const uint16_t& card, const tagSRcvCardRGB& rgb);
    int SetRcvCardBrightGain(uint16_t card, float gain);
    int SetRcvCardPQGain(uint16_t card, float gain);
    int SetRcvCardColorTemperature(uint16_t card, uint16_t temperature);
    int SetRcvCardColorTemperatureEnable(uint16_t card, int enable);
    std::vector<tagSRcvCardRGB> getRcvCardsColor() const;
    // A default record for an index past the list.
    tagSRcvCardRGB getRcvCardColor(const uint16_t& card) const;
    void SetBright(uint16_t bright);
    uint16_t GetBright() const;
    int SetProhibit(uint8_t prohibit);
    uint8_t GetProhibit() const;

private:
    const uint8_t m_portType;
    const uint8_t m_portIdx;
    const uint8_t m_position;
    const uint8_t m_upLevelPortIdx;
    const uint8_t m_chipIdx;
    mutable std::mutex m_mutex;
    tagSVobEachSignalInfo m_signalInfo;
    tagSFobNetportOrNobInfoData m_portInfo;
    tagSFobOrNobOutputPortArea m_area;
    tagSSFobOrNobOutputPortBackup m_backup;
    tagSComplexLayout m_layout;
    std::vector<tagSRcvCardRGB> m_cardColors;
    uint16_t m_bright = 10000;
    uint8_t m_prohibit = 0;
    std::vector<std::unique_ptr<COutputPortSimulator>> m_nextLevel;
    std::string m_className = "COutputPortSimulator";
};
