#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One step of a slow flash upgrade (erase, write, check), little-endian;
// the callers fill it and leave the rest zero.
struct tagSOpFlash {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t boardIndex = 0;
    uint8_t reserved0[2] = {};
    uint8_t kind = 0;  // target kind: 3 the board's FPGA, 2 the main board's ARM flash
    uint8_t chipIndex = 0;
    uint8_t reserved1[6] = {};
    uint8_t step = 0;  // enumSlowUpgradeChildFrame
    uint32_t address = 0;
    uint32_t length = 0;
    // The bytes to write, or the expected CRC-32 in the first four.
    uint8_t data[1024] = {};
};
#pragma pack(pop)
static_assert(offsetof(tagSOpFlash, kind) == 6, "target kind at 6");
static_assert(offsetof(tagSOpFlash, step) == 14, "step code at 14");
static_assert(offsetof(tagSOpFlash, address) == 15, "address at 15");
static_assert(offsetof(tagSOpFlash, data) == 23, "data at 23");
static_assert(sizeof(tagSOpFlash) == 1047, "a flash record is 1047 bytes");

// Steps of a slow flash upgrade.
enum enumSlowUpgradeChildFrame : uint8_t {
    SLOW_UPGRADE_CRC_CHECK = 0x04,
    SLOW_UPGRADE_ERASE = 0x24,
    SLOW_UPGRADE_WRITE = 0x85,
};

// Carries flash steps to the unit that holds the flash; here the front
// panel, over its serial line.
class COpFlash {
public:
    // Frame lengths n of OpFrontPanelFlash: the frame holds n - 8 bytes.
    static constexpr uint16_t kMinLength = 16;
    static constexpr uint16_t kMaxLength = sizeof(tagSOpFlash) + 16;

    static COpFlash* GetInstance();

    // Queues the front-panel flash frame (command 0x0006) of n - 8 bytes:
    // the 8-byte envelope, then the first n - 16 bytes of the record; it
    // passes while the panel is locked for an upgrade. A null record or an
    // n outside [kMinLength, kMaxLength] sends nothing.
    void OpFrontPanelFlash(uint16_t n, const tagSOpFlash* record, uint8_t unused);

private:
    COpFlash() = default;
    static COpFlash* m_pInstance;
};
