/*
 * Connects the firmware upgrade to the hardware model and the desktop application. Board queries
 * go through the device singleton, and a sub-board found there comes back wrapped in a view that
 * forwards calls to it and shares its ownership. In the other direction, progress is turned into a
 * host notice and pushed through the helper, while upgrade records go into the basic data. The
 * link object has no fields, so the singletons are looked up again on each call. The upgrade can
 * use the links once the install function has run.
 */
#include "miravo/InstallUpgradeLinks.h"

#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSubBoardSimulator.h"
#include "miravo/AnswerFrame.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/miravoToHost.h"
#include "upgrade/UpgradeLinks.h"

namespace {

// A board of the hardware model as the upgrade sees it; holds the board.
class CFwBoardView : public IFwBoard {
public:
    explicit CFwBoardView(std::shared_ptr<CSubBoardSimulator> board) : m_board(std::move(board)) {}

    uint8_t boardType() const override { return m_board->GetBoardType(); }
    uint16_t slotToFpga() const override { return m_board->GetSlotToFPGA(); }
    int isValidFirmwarePack(const tagSFirmwarePack* pack) override { return m_board->isValidFirmwarePack(pack); }
    bool isAllChipFirmwarePackValid() const override { return m_board->isAllChipFirmwarePackValid(); }
    void SetAllChipsFirmwarePackValid(bool valid) override { m_board->SetAllChipsFirmwarePackValid(valid); }
    // A chip without a version record gives nullopt, so callers can tell "no record" from a record
    // full of zeros.
    std::optional<SFwChipVersion> chipVersion(uint8_t chipType, uint8_t chipIndex) const override
    {
        const tagSEachFpgaVersion* record = m_board->GetChipVersionInfo(chipType, chipIndex);
        if (record == nullptr) {
            return std::nullopt;
        }
        // The fields are taken from one local copy, and the caller gets values, not a pointer into
        // the board.
        const tagSEachFpgaVersion copy = *record;
        return SFwChipVersion{copy.flag, copy.pcbVersion, copy.programLength(), copy.further};
    }
    void ClearChipUpgradeFlag(uint8_t chipType, uint8_t chipIndex) override
    {
        m_board->ClearChipUpgradeFlag(chipType, chipIndex);
    }
    int firmwareType(uint8_t chipType, uint8_t chipIndex) const override
    {
        // Two steps: the board resolves the actual type of the chip at this index, then the
        // translator turns that into the firmware type number.
        return CTrans2Miravo::TransFirmwareType(m_board->getActualChipType(tagEBoardChipType{chipType}, chipIndex));
    }
    uint16_t fpgaChipType(uint8_t chipType, uint8_t chipIndex) const override
    {
        return m_board->getFPGAChipType(chipType, chipIndex);
    }
    bool isHasSameChipType() const override { return m_board->isHasSameChipType(); }

private:
    std::shared_ptr<CSubBoardSimulator> m_board;
};

// Gives null both for a null board and for a board that is not a CSubBoardSimulator, because the
// cast yields null in either case.
std::shared_ptr<IFwBoard> viewOf(const std::shared_ptr<CBaseBoard>& board)
{
    auto sub = std::dynamic_pointer_cast<CSubBoardSimulator>(board);
    return sub != nullptr ? std::make_shared<CFwBoardView>(std::move(sub)) : nullptr;
}

class CUpgradeLinks : public IUpgradeLinks {
public:
    std::vector<std::shared_ptr<IFwBoard>> presentBoards() override
    {
        std::vector<std::shared_ptr<IFwBoard>> out;
        for (const std::shared_ptr<CBaseBoard>& board : CDeviceSimulator::getInstance()->getSubBoardSimulators(1)) {
            // Boards without a view are dropped, so the result can be shorter than the model's
            // list but holds no null entries.
            if (std::shared_ptr<IFwBoard> view = viewOf(board)) {
                out.push_back(std::move(view));
            }
        }
        return out;
    }
    std::shared_ptr<IFwBoard> presentBoard(uint16_t slot, uint8_t boardType) override
    {
        return viewOf(CDeviceSimulator::getInstance()->getSubBoardSimulator(slot, boardType, 1));
    }
    void pushTaskProgress(const SFwTaskProgress& p) override
    {
        CMiravoBase* base = CMiravoBase::getInstance();
        CMiravoHelper* helper = base != nullptr ? base->getHelper() : nullptr;
        // Without a base or a helper there is no way to the host, so the notice is dropped and the
        // upgrade is not told.
        if (helper == nullptr) {
            return;
        }
        SPrcProgressInfo info;
        info.iTaskType = p.taskType;
        info.iStatus = p.status;
        info.iProgress = p.percent;
        info.iAddParam1 = p.add1;
        info.iAddParam2 = p.add2;
        info.iAddParam3 = p.add3;
        info.iAddParam4 = p.add4;
        helper->pushToHost(miravoToHost::getTaskProgress(info));
    }
    void setUpgradeStatus(int slot, const SFwUpgradeRecord& r) override
    {
        // The braces fill the record by position, so this order has to follow the field order of
        // the target type.
        CDeviceSimulator::m_helper.getBasicData()->setUpgradeStatus(
            slot, {r.boardType, r.boardIndex, r.programType, r.programIndex, r.percent, r.status});
    }
    std::vector<uint8_t> upgradeProgressFrame(const std::string& payload) override
    {
        static const uint8_t kIds[3] = {2, 9, 2};
        // The buffer is sized for payload plus overhead before the write; an empty payload still
        // gives a frame of kOverhead bytes.
        std::vector<uint8_t> frame(payload.size() + answerframe::kOverhead, 0);
        answerframe::write(frame.data(), answerframe::kUpgradeProgress, kIds, 0, 0, 0,
                           reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        return frame;
    }
};

}  // namespace

void installUpgradeLinks()
{
    // Static storage keeps the object alive after this function returns, since only its address is
    // handed over; a repeated call passes the same address.
    static CUpgradeLinks links;
    upgradelinks::install(&links);
}
