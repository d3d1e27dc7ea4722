#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/BoardRecords.h"
#include "hardware/CAbstractSimulator.h"

// Board set of a board, derived from its board type.
enum tagEBoardSET : uint8_t {
    EBoardSet_Invalid = 0,
    EBoardSet_MainBoard = 1,
    EBoardSet_BackBoard = 2,
    EBoardSet_FrontBoard = 3,
    EBoardSet_VideoInputBoard = 4,
    EBoardSet_VideoOutputBoard = 5,
    EBoardSet_PreviewOutBoard = 6,
};

// Key of a board in the chassis (slot, board type, board set, present flag)
// and the temperature and version records of its chips.
class CBaseBoard : public CAbstractSimulator {
public:
    CBaseBoard() = default;
    ~CBaseBoard() override = default;

    std::string name() const override { return "BASE_BOARD_SIMULATOR"; }

    // The key is one atomic word: readers on other threads see a whole key.
    virtual void SetBoardKey(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    void SetBoardSet(uint8_t boardSet);

    // The slot, its copy and the slot used towards the FPGA are the same value.
    uint16_t GetSlot() const { return static_cast<uint16_t>(key() & 0xFFFF); }
    uint16_t GetSlotToFPGA() const { return GetSlot(); }
    uint8_t GetBoardType() const { return static_cast<uint8_t>((key() >> 16) & 0xFF); }
    uint8_t getBoardSet() const { return static_cast<uint8_t>((key() >> 24) & 0xFF); }
    bool isBoardValid() const { return (key() >> 32) != 0; }

    // Replaces the record of the same chip kind and index, else appends one.
    virtual uint16_t SetChipTempInfo(tagSBoardTempChipInfo info);
    virtual uint8_t GetChipTempCnt() const;
    // The record stays valid while the board lives; null past the end.
    virtual tagSBoardTempChipInfo* GetChipTempInfo(uint8_t position);
    virtual uint16_t SetChipVersionInfo(tagSEachFpgaVersion info);
    virtual uint8_t GetChipVersionCnt() const;
    virtual tagSEachFpgaVersion* GetChipVersionInfo(uint8_t position);
    virtual tagSEachFpgaVersion* GetChipVersionInfo(uint8_t chipType, uint8_t chipIdx);
    virtual void ClearChipUpgradeFlag(uint8_t chipType, uint8_t chipIdx);

    const std::string& className() const { return m_className; }

protected:
    uint64_t key() const { return m_key.load(std::memory_order_acquire); }

    std::string m_className = "CBaseBoard";

private:
    std::atomic<uint64_t> m_key{0};
    mutable std::mutex m_tempMutex;
    std::vector<std::unique_ptr<tagSBoardTempChipInfo>> m_temps;
    mutable std::mutex m_versionMutex;
    std::vector<std::unique_ptr<tagSEachFpgaVersion>> m_versions;
};
