#include "miravo/UpgradeHandlers.h"

#include <fmt/format.h>
#include <limits>
#include <vector>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"
#include "hardware/CSubBoardSimulator.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/DetectAnswers.h"
#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"

namespace prcupgrade {

using requestmessage::parsed;
using requestmessage::refused;
using requestmessage::result;

void Upload(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto message = parsed<PrcStatuSet::CPrcUpgrade>(request);
    if (message.file_datas_size() == 1) {
        const std::string& file = message.file_datas(0);
        helper.StartPrcUpgrade(message.file_type(), std::vector<char>(file.begin(), file.end()));
    } else {
        spdlog::info("prcupgrade/Upload {} file elements: nothing started", message.file_datas_size());
    }
    result(outcome, true);
}

void Programs(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    std::vector<SRkUpgradeProgram> programs;
    helper.GetPrcUpgradePrograms(programs);
    PrcStatuSet::CAskForUpgradePackAns answer;
    for (const SRkUpgradeProgram& p : programs) {
        PrcStatuSet::SUpgradeProgram* out = answer.add_program_infos();
        out->set_board_type(p.boardType);
        out->set_program_type(p.programType);
        out->set_program_index(p.programIndex);
        out->set_main_version(p.mainVersion);
        out->set_sub_version(p.subVersion);
        out->set_svn_version(p.svnVersion);
        out->set_pcb_version(p.pcbVersion);
    }
    outcome.data = detectanswers::Serialize(answer);
}

void Select(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome&)
{
    const auto message = parsed<PrcStatuSet::CPrcUpgradeSelect>(request);
    std::vector<SRkUpgradeProcessor> targets;
    for (const PrcStatuSet::SUpgradeChipInfo& item : message.select_items()) {
        targets.push_back({static_cast<uint32_t>(item.slot_number()), static_cast<uint32_t>(item.board_type()),
                           static_cast<uint32_t>(item.board_index()), static_cast<uint32_t>(item.program_type()),
                           static_cast<uint32_t>(item.program_index())});
    }
    helper.UpgradeProcessor(targets, request.frame);
}

void Progress(CMiravoHelper&, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    PrcStatuSet::CAnswerForUpgradeProcess answer;
    // Taken and emptied in one step: a report arriving meanwhile waits for
    // the next query.
    for (const auto& [slot, status] : CDeviceSimulator::m_helper.getBasicData()->takeUpgrade()) {
        auto board = std::dynamic_pointer_cast<CSubBoardSimulator>(
            model->getSubBoardSimulator(static_cast<uint16_t>(slot), static_cast<uint8_t>(status.boardType), 1));
        if (board == nullptr) {
            continue;
        }
        const tagEBoardActualChipType actual = board->getActualChipType(
            tagEBoardChipType{static_cast<uint8_t>(status.programType)}, static_cast<uint8_t>(status.programIdx));
        PrcStatuSet::CPrcUpgradeTarget* target = answer.add_upgrade_targets();
        target->set_slot_number(slot);
        target->set_board_type(status.boardType);
        target->set_board_index(status.boardIdx);
        target->set_program_type(CTrans2Miravo::TransFirmwareType(actual));
        target->set_program_index(status.programIdx);
        target->set_cur_progress(status.progress);
        target->set_cur_status(status.result);
    }
    outcome.data = detectanswers::Serialize(answer);
}

void PartImport(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto message = parsed<PrcStatuSet::CPartImportUpgradeFile>(request);
    if (message.file_datas_size() < 1) {
        spdlog::info("prcupgrade/PartImport piece {} carries no file element: refused", message.pack_index());
        refused(outcome, "the piece carries no file element");
        return;
    }
    const std::string& piece = message.file_datas(0);
    if (piece.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        refused(outcome, "the piece is too long");
        return;
    }
    result(outcome, helper.PartImportUpgradeFile(message.pack_sum(), message.pack_index(), message.file_type(),
                                                 piece.data(), static_cast<int>(piece.size())));
}

}  // namespace prcupgrade
