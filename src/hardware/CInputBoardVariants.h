#pragma once
// Input boards whose records carry more than the generic input board reads.

#include <string>
#include <vector>

#include "hardware/CInputBoardSimulator.h"

struct SInputSignal;
struct SCnntSignalStatus;

// 3-in-1 input board (type 96): its port chips report their own versions.
class CInputBoard3In1Simulator : public CInputBoardSimulator {
public:
    using CInputBoardSimulator::CInputBoardSimulator;
    std::string name() const override { return "3In1 INPUT_BOARD_SIMULATOR"; }
    tagEBoardActualChipType getActualChipType(tagEBoardChipType kind, uint8_t idx) const override;
    tagEBoardChipType getChipType(tagEBoardActualChipType kind, uint8_t idx) const override;
    void updateChips(const tagSBoardInfo* info) override;
    void updateBoardVersion(const tagSBoardInfo* info) override;
};

// HDMI 2.0 / DP 1.4 x4 input board with ITE chips (types 46, 47): one chip per port.
class CInputBoardHdmi2p0x4ITESimulator : public CInputBoardSimulator {
public:
    using CInputBoardSimulator::CInputBoardSimulator;
    std::string name() const override { return "HDMI2p0x4ITE INPUT_BOARD_SIMULATOR"; }
    bool isHasSameChipType() const override { return true; }
    tagEBoardActualChipType getActualChipType(tagEBoardChipType kind, uint8_t idx) const override;
    tagEBoardChipType getChipType(tagEBoardActualChipType kind, uint8_t idx) const override;
    std::vector<uint8_t> getSameChipTypeIdxs(uint8_t kind, uint8_t idx) const override;
    void updateChips(const tagSBoardInfo* info) override;
    void updateTemperature(const tagSBoardInfo* info) override;
    void updateBoardVersion(const tagSBoardInfo* info) override;
    void updateVideoInfo(const tagSBoardInfo* info) override;
};

#pragma pack(push, 1)
struct SST2110BoardUniqueInfo {
    uint8_t bytes[49] = {};
};
struct SF2AST2110InBoardMatroxInfo {
    uint8_t bytes[96] = {};
};
#pragma pack(pop)

// ST 2110 input board (type 45): only ST 2110 ports, and the sub-board's state.
class CInputBoardST2110Simulator : public CInputBoardSimulator {
public:
    using CInputBoardSimulator::CInputBoardSimulator;
    std::string name() const override { return "ST2110 INPUT_BOARD_SIMULATOR"; }
    void updateVideoInfo(const tagSBoardInfo* info) override;
    std::vector<CInputPortSimulator*> getInputPortSimulators() const override;
    // Creates only ports of type 36; null for any other type.
    CInputPortSimulator* CreateInputPortSimulator(uint8_t portType, uint8_t portIdx, uint16_t chipType,
                                                  uint8_t chipIdx) override;

    void UpdateSubClassInfo(uint8_t unused, uint8_t chipIdx, const tagSBoardInfo* info);
    SST2110BoardUniqueInfo GetSt2110BoardUniqueInfo() const;
    void SetSt2110BoardUniqueInfo(const SST2110BoardUniqueInfo& info);
    SF2AST2110InBoardMatroxInfo GetSt2110BoardMatroxInfo() const;
    void SetSt2110BoardMatroxInfo(const SF2AST2110InBoardMatroxInfo& info);
    std::string GetSubFpgaVersionStr() const;
    std::string GetSubPcbVersionStr() const;
    std::string GetSubSwMatroxVersionStr() const;
    std::vector<uint16_t> GetSubFpgaVersionNumber() const;
    int UpdateSt2110Info2Miravo(SInputSignal& signal) const;
    int UpdateSt2110Info2Miravo(SCnntSignalStatus& status) const;
    static int FilterST2110HDMInfo(std::vector<SInputSignal>& signals);
    // Reduces the port list to the ST 2110 ports.
    void FilterSt2110HdmiInfo() { keepOnlyPortsOfType(36); }

protected:
    // Copies the unique and Matrox blocks out of the record.
    void takeSubBoardInfo(const tagSBoardInfo* info, size_t uniqueAt, size_t matroxAt);

private:
    mutable std::mutex m_infoMutex;
    SST2110BoardUniqueInfo m_unique;
    SF2AST2110InBoardMatroxInfo m_matrox;
};

// 6SEL4 input board (type 48): seven port records at fixed places.
class CInputBoard6SEL4Simulator : public CInputBoardST2110Simulator {
public:
    CInputBoard6SEL4Simulator() = default;
    CInputBoard6SEL4Simulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    std::string name() const override { return "6SEL4 INPUT_BOARD_SIMULATOR"; }
    void updateVideoInfo(const tagSBoardInfo* info) override;
    std::vector<uint8_t> getRecordCopy() const;

private:
    mutable std::mutex m_copyMutex;
    uint8_t m_record[1008] = {};
};
