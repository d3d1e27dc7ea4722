#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/CInputPortSimulator.h"
#include "hardware/CSubBoardSimulator.h"

#pragma pack(push, 1)
// One 96-byte port record of an input board's information record.
struct tagSVibPortRecord {
    uint8_t bytes[96] = {};

    uint8_t u8(size_t at) const { return bytes[at]; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16); }
};
#pragma pack(pop)

// A video input board; owns its ports.
class CInputBoardSimulator : public CSubBoardSimulator {
public:
    static constexpr size_t kPortRecordAt = 40;
    static constexpr size_t kPortRecordSize = 96;
    static constexpr uint8_t kLanes = 8;

    CInputBoardSimulator() { m_className = "CInputBoardSimulator"; }
    CInputBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    ~CInputBoardSimulator() override = default;

    std::string name() const override { return "INPUT_BOARD_SIMULATOR"; }
    nlohmann::json toJson() const override;
    bool isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target) override;
    int isValidFirmwarePack(const tagSFirmwarePack* pack) override { return CSubBoardSimulator::isValidFirmwarePack(pack); }
    std::vector<tagSFpgaChipType> getFpgaChips() const override;
    void updateVideoInfo(const tagSBoardInfo* info) override;

    // Copy of the port list, in creation order.
    virtual std::vector<CInputPortSimulator*> getInputPortSimulators() const;
    // First port with that port index, or null.
    virtual CInputPortSimulator* getInputPortSimulator(uint8_t portIdx) const;
    virtual CInputPortSimulator* getInputPortSimulator(uint8_t portIdx, uint8_t chipIdx) const;
    // Appends a port; its position is the number of ports the board had.
    virtual CInputPortSimulator* CreateInputPortSimulator(uint8_t portType, uint8_t portIdx, uint16_t chipType,
                                                          uint8_t chipIdx);
    // Display name of the port's type; "Input Video" when no port has that index.
    virtual std::string GetInputPortTypeName(const uint8_t& portIdx);
    // True when the port index is the highest one the chip serves (0 when it serves none).
    virtual bool isToSendOneChip(uint16_t chipType, uint8_t chipIdx, uint8_t portIdx) const;
    virtual void updateBoardErrorRateInfo(const tagSBoardInfo* info);
    virtual void updateEachSignalInfo(uint8_t boardType, const tagSVibPortRecord* param, uint8_t chipIdx);
    virtual void updateHdrInfo(const tagSVibPortRecord* param, uint8_t chipIdx);
    virtual void updateHdcpMessage(const tagSVibPortRecord* param, uint8_t chipIdx);

    uint8_t getBoardSetIdx() const;
    void SetBoardErrorRateSerdesInfo(const tagSBoardErrorRateEachSerdesInfo* lanes, uint8_t count, uint8_t half);
    std::vector<tagSBoardErrorRateEachSerdesInfo> GetBoardErrorRateSerdesInfo() const;
    std::vector<uint8_t> getUid() const;

    static bool IsHDMIPort(uint8_t portType);
    static bool IsDPPort(uint8_t portType);
    static bool IsSDIPort(uint8_t portType);
    static uint8_t TransSDISpeedToSoftwareNeed(uint8_t portType, uint8_t sdiSpeed);
    static uint8_t TransFpgaPortSpeedToSoftwareNeed(uint8_t unused, uint8_t portType, uint8_t mode);
    // HDR colour-space code from bytes 33 and 34 of a port record.
    static uint8_t hdrColorSpaceCode(uint8_t portType, uint8_t encoding, uint8_t colorimetry);

protected:
    // Port record i at `at`, copied out when it fits; false (logged) otherwise.
    bool readPortRecord(const tagSBoardInfo* info, size_t at, tagSVibPortRecord& out) const;
    // Creates the port when missing, then runs the signal, HDR and HDCP steps.
    void applyPortRecord(const tagSVibPortRecord& record, uint16_t chipType, uint8_t chipIdx, uint8_t boardType);

    // Takes every port of another type out of the port list; they stay
    // allocated with the board, as readers may hold them.
    void keepOnlyPortsOfType(uint8_t portType);

    int32_t m_maxPortCnt = 4;

private:
    CVideoSource* sourceOf(const tagSVibPortRecord* param, uint8_t chipIdx) const;

    // Ports are appended on the board-information thread while others read.
    mutable std::mutex m_portMutex;
    std::vector<std::unique_ptr<CInputPortSimulator>> m_ports;
    std::vector<std::unique_ptr<CInputPortSimulator>> m_retiredPorts;
    mutable std::mutex m_laneMutex;
    tagSBoardErrorRateEachSerdesInfo m_lanes[kLanes] = {};
    uint8_t m_uid[10] = {};
};
