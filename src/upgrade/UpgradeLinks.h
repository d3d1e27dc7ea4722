#pragma once
// What the firmware upgrade asks of the layers above it: the present boards
// of the hardware model, the task-progress notices and the upgrade records
// for the desktop application, and the answer frame of an upgrade-progress
// report. The request subsystem installs them (installUpgradeLinks); until
// then there is no board, a notice or record goes nowhere and no frame is
// written.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct tagSFirmwarePack;

// The fields of a chip's version record that the upgrade reads.
struct SFwChipVersion {
    uint8_t flags = 0;  // upgrade flags
    uint8_t pcbVersion = 0;
    uint32_t programLength = 0;
    uint32_t flashAddress = 0;  // where the chip's program starts in flash
};

// One board of the hardware model, held while the upgrade uses it.
class IFwBoard {
public:
    virtual ~IFwBoard() = default;
    virtual uint8_t boardType() const = 0;
    virtual uint16_t slotToFpga() const = 0;
    // 1 taken (the chip is marked), 9 program length differs, 10 PCB version
    // differs, 13 not for this board.
    virtual int isValidFirmwarePack(const tagSFirmwarePack* pack) = 0;
    virtual bool isAllChipFirmwarePackValid() const = 0;
    virtual void SetAllChipsFirmwarePackValid(bool valid) = 0;
    // The version record of (chip type, chip index); nullopt when none.
    virtual std::optional<SFwChipVersion> chipVersion(uint8_t chipType, uint8_t chipIndex) const = 0;
    virtual void ClearChipUpgradeFlag(uint8_t chipType, uint8_t chipIndex) = 0;
    // The desktop application's firmware type of that chip.
    virtual int firmwareType(uint8_t chipType, uint8_t chipIndex) const = 0;
    // The FPGA chip type of that chip in the board's chip list; 0xFFFF when
    // the list has no such chip.
    virtual uint16_t fpgaChipType(uint8_t chipType, uint8_t chipIndex) const = 0;
    // True when several chips of one type on the board take one program.
    virtual bool isHasSameChipType() const = 0;
};

// Seven values of a task-progress notice: task type, status, percent and
// four additional values.
struct SFwTaskProgress {
    int32_t taskType = 0;
    int32_t status = 0;
    int32_t percent = 0;
    int32_t add1 = 0;
    int32_t add2 = 0;
    int32_t add3 = 0;
    int32_t add4 = 0;
};

// A slot's upgrade record for the progress query.
struct SFwUpgradeRecord {
    int32_t boardType = 0;
    int32_t boardIndex = 0;
    int32_t programType = 0;
    int32_t programIndex = 0;
    int32_t percent = 0;  // whole percent
    int32_t status = 0;
};

class IUpgradeLinks {
public:
    virtual ~IUpgradeLinks() = default;
    // The present boards in the model's list order.
    virtual std::vector<std::shared_ptr<IFwBoard>> presentBoards() = 0;
    // The present board at (slot, board type); 0xFFFF any slot, 0xFF any type.
    virtual std::shared_ptr<IFwBoard> presentBoard(uint16_t slot, uint8_t boardType) = 0;
    virtual void pushTaskProgress(const SFwTaskProgress& progress) = 0;
    virtual void setUpgradeStatus(int slot, const SFwUpgradeRecord& record) = 0;
    // The answer frame of kind 2 with operation (2, 9, 2) around payload.
    virtual std::vector<uint8_t> upgradeProgressFrame(const std::string& payload) = 0;
};

namespace upgradelinks {

// Null removes the links.
void install(IUpgradeLinks* links);
IUpgradeLinks* installed();

std::vector<std::shared_ptr<IFwBoard>> presentBoards();
std::shared_ptr<IFwBoard> presentBoard(uint16_t slot, uint8_t boardType);
void pushTaskProgress(const SFwTaskProgress& progress);
void setUpgradeStatus(int slot, const SFwUpgradeRecord& record);
std::vector<uint8_t> upgradeProgressFrame(const std::string& payload);

}  // namespace upgradelinks
