#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "hardware/CSubBoardSimulator.h"

// Board counts and slot ranges of the chassis, as the back board reports them.
struct tagSBoardCntAndSlot {
    uint16_t inputBoardCnt = 0;
    uint16_t outputBoardCnt = 0;
    uint16_t inputSlotStart = 0;
    uint16_t inputSlotEnd = 0;
    uint16_t outputSlotStart = 0;
    uint16_t outputSlotEnd = 0;

    bool operator==(const tagSBoardCntAndSlot& other) const = default;
};
static_assert(sizeof(tagSBoardCntAndSlot) == 12, "tagSBoardCntAndSlot is six u16");

#pragma pack(push, 1)
// One ambient sensor: valid flag and hundredths of a degree Celsius.
struct tagSTemperatureEnv {
    uint8_t valid = 0;
    int16_t temperature = 0;

    bool operator==(const tagSTemperatureEnv& other) const = default;
};
#pragma pack(pop)
static_assert(sizeof(tagSTemperatureEnv) == 3, "tagSTemperatureEnv is 3 bytes");

// The back board joining the input boards to the output boards. Its record
// numbers every port of the chassis and carries the chassis-wide states.
class CBackBoardSimulator : public CSubBoardSimulator {
public:
    CBackBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    ~CBackBoardSimulator() override = default;

    std::string name() const override { return "BACK_BOARD_SIMULATOR"; }
    bool isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target) override;
    int isValidFirmwarePack(const tagSFirmwarePack* pack) override { return CSubBoardSimulator::isValidFirmwarePack(pack); }
    void updateVideoInfo(const tagSBoardInfo* info) override;

    tagSBoardCntAndSlot getBoardCntAndSlot() const;
    // Sets the record whole, for a chassis built without a back-board report.
    void SetBoardCntAndSlot(const tagSBoardCntAndSlot& record);
    // The valid sensor of larger magnitude (sensor 2 on a tie); invalid and 0 when none is.
    tagSTemperatureEnv GetTemperatureEnv() const;

    // Hz of a 125 MHz tick count; 0 for a count of 0.
    static float frequencyOfTicks(uint32_t ticks);
    // Temperature of the sensor bytes (signed whole degrees, sixteenths).
    static tagSTemperatureEnv sensorFromBytes(uint8_t whole, uint8_t fraction);
    // Support-flag word of record bytes 604 to 606.
    static uint32_t supportFlagsFromBytes(uint8_t b604, uint8_t b605, uint8_t b606);
    // Vsync source mode of bits 0-1 of record byte 49.
    static uint8_t vsyncModeFromBits(uint8_t bits);

private:
    void updateSerdes(const tagSBoardInfo* info, const tagSBoardCntAndSlot& ranges);
    void updateVsyncAndFlags(const tagSBoardInfo* info);

    mutable std::mutex m_recordMutex;
    tagSBoardCntAndSlot m_boardCntAndSlot{};
    tagSTemperatureEnv m_sensor1{};
    tagSTemperatureEnv m_sensor2{};
};
