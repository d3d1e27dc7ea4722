#pragma once
// Keys and records of the receiving-card state of the hardware model.

#include <cstdint>
#include <string>

#pragma pack(push, 1)
// An output board: its slot and board type.
struct tagSBoardKey {
    uint16_t slot = 0;
    uint8_t boardType = 0;

    bool operator==(const tagSBoardKey& other) const = default;
    bool operator<(const tagSBoardKey& other) const
    {
        return order() < other.order();
    }
    // Slot, then board type, as one value: the fields are read, never referenced.
    uint32_t order() const { return static_cast<uint32_t>(slot) << 8 | boardType; }
    // Board type and slot in decimal, joined by "_".
    std::string toString() const { return std::to_string(boardType) + "_" + std::to_string(slot); }
};
static_assert(sizeof(tagSBoardKey) == 3, "tagSBoardKey is 3 bytes");

// One receiving card: the device output-port id and the card's index on it.
struct tagSRcvCardKey {
    uint16_t portIdx = 0;
    uint8_t rcvIdx = 0;

    bool operator==(const tagSRcvCardKey& other) const = default;
    bool operator<(const tagSRcvCardKey& other) const
    {
        return order() < other.order();
    }
    // Port, then card index, as one value.
    uint32_t order() const { return static_cast<uint32_t>(portIdx) << 8 | rcvIdx; }
};
static_assert(sizeof(tagSRcvCardKey) == 3, "tagSRcvCardKey is 3 bytes");

// Colour-space conversion of one card; all zero for a card without coefficients.
struct tagSDeviceColorSpaceConversionCoeff {
    uint8_t valid = 0;
    uint8_t eotfRange = 0;
    uint8_t brightListIdx = 0;
    float coeff[9] = {};
};
static_assert(sizeof(tagSDeviceColorSpaceConversionCoeff) == 39, "tagSDeviceColorSpaceConversionCoeff is 39 bytes");

// The shutter-sync settings as last used for a board.
struct tagSRcvInitShutterSync {
    uint32_t shutterMode = 0;  // 2 frame-adaptive, 1 shutter speed, else shutter angle
    float videoFrame = 0.0f;
    float cameraFrame = 0.0f;
    float angleSpeed = 0.0f;  // degrees of shutter angle, or the shutter speed
    uint32_t reserved0 = 0;
    uint8_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t shutterType = 0;  // sensor type
    float shutterReadoutTime = 0.0f;
    uint8_t tail = 0;  // stored, not compared
};
static_assert(sizeof(tagSRcvInitShutterSync) == 34, "tagSRcvInitShutterSync is 34 bytes");

// The shutter-sync record last sent to a board.
struct tagSRcvGetShutterSync {
    uint8_t positionFlag = 0;
    uint8_t bPemraBit = 0;
    uint8_t bGammaCali = 0;
    float gamma = 0.0f;
    uint32_t maxLuminance = 0;
    uint32_t videoBit = 0;
    uint32_t gammaType = 0;
    float gammaBright = 0.0f;
    uint16_t cabinetParamType = 0;
};
static_assert(sizeof(tagSRcvGetShutterSync) == 25, "tagSRcvGetShutterSync is 25 bytes");
#pragma pack(pop)

// Values of a cabinet parameter's temperature-drift table at one degree.
struct STemperatureDriftData {
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    float ColorTemperature = 0.0f;
    float RL = 0.0f;
    float RX = 0.0f;
    float RY = 0.0f;
    float GL = 0.0f;
    float GX = 0.0f;
    float GY = 0.0f;
    float BL = 0.0f;
    float BX = 0.0f;
    float BY = 0.0f;
    float WL = 0.0f;
    float WX = 0.0f;
    float WY = 0.0f;
};

// Last temperature a card reported.
struct SRcvCardTemperature {
    int32_t bValid = 0;
    float temperature = 0.0f;
};
