/*
 * Turns project and cabinet-pack requests into calls on the helper. Where a payload is read,
 * parsed() also notes the message's type name for the request record, and the fields are handed
 * over unchecked; the bool that comes back is stored through result() as op_result 1 or 0. The
 * imports first go through single(), which refuses a file list that does not hold exactly one
 * element. The two exports fill only outcome.data and set no op_result.
 */
#include "miravo/ProjectHandlers.h"

#include <fmt/format.h>
#include <string>

#include "miravo/RequestMessage.h"
#include "vprotocal/protobuf/CabinetParamManage.pb.h"
#include "vprotocal/protobuf/ProjectManage.pb.h"

namespace {

using requestmessage::parsed;
using requestmessage::refused;
using requestmessage::result;

// The one element of a file list; false for none or several.
template <class Message>
bool single(const Message& message, const std::string*& bytes)
{
    // On a refusal bytes is left as it was, and the noted reason carries the count: an empty list
    // gives "0 file elements; it takes one".
    if (message.file_datas_size() != 1) {
        requestnote::refuse(fmt::format("{} file elements; it takes one", message.file_datas_size()));
        return false;
    }
    // Points into the message and is no copy, so the message must outlive the use of bytes; the
    // callers keep it in a named local for that.
    bytes = &message.file_datas(0);
    return true;
}

}  // namespace

namespace projectmanage {

namespace pm = ProjectManage;

void Open(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    // The temporary message lives until the end of the full expression, so a reference to its
    // project id stays valid while OpenProject runs.
    result(outcome, helper.OpenProject(parsed<pm::COpenProject>(request).project_id()));
}

// Takes no parameters: the payload is not parsed.
void Close(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.CloseCurProject());
}

void AddNew(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pm::CAddNewProject>(request);
    SNewProjectInfo info;
    info.project_id = SUUID(m.project_id());
    info.layer_id = SUUID(m.layer_id());
    info.layer_name = m.layer_name();
    info.project_name = m.project_name();
    info.resolution_index = m.resolution_index();
    info.canvas_width = m.canvas_width();
    info.canvas_height = m.canvas_height();
    info.hdr_on = m.is_hdr_turn_on();
    info.failover_role = m.failover_role();
    info.fiber_backup = m.is_fiber_backup();
    // Filled by position: index, backup flag, primary index. An entry with index 3, flag true and
    // primary 1 becomes {3, true, 1}. The primary index is copied even when the flag is false, and
    // duplicates are kept.
    for (const pm::SPortBackup& port : m.ports_backup()) {
        info.port_backups.push_back({port.global_port_index(), port.is_backup(), port.primary_port_index()});
    }
    for (const pm::SFiberBackup& fiber : m.fibers_backup()) {
        info.fiber_backups.push_back({fiber.global_fiber_index(), fiber.is_backup(), fiber.primary_fiber_index()});
    }
    result(outcome, helper.AddNewProject(info));
}

void Delete(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.DeleteProject(parsed<pm::CDeleteProject>(request).project_id()));
}

void Import(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pm::CImportProject>(request);
    const std::string* bytes = nullptr;
    // The && keeps a null bytes from being dereferenced: when single() refuses, ImportProject is
    // not called and op_result becomes 0. The size goes along because an archive's bytes can
    // contain zeros.
    result(outcome, single(m, bytes) && helper.ImportProject(m.file_name(), m.project_id(), bytes->data(),
                                                             static_cast<int>(bytes->size())));
}

void Export(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    helper.ExportProject(parsed<pm::CExportProject>(request).project_id(), outcome.data);
}

void Rename(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pm::CRenameProject>(request);
    result(outcome, helper.RenameProject(m.project_id(), m.project_name()));
}

// Takes no parameters: the payload is not parsed.
void Save(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.SaveCurProject());
}

void SaveAs(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pm::CSaveAsCurProject>(request);
    // The name goes before the id here, while RenameProject takes the id first.
    result(outcome, helper.SaveAsCurProject(m.file_name(), m.new_project_id()));
}

void ImportCanvasLayout(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<pm::CImportCanvasLayout>(request);
    const std::string* bytes = nullptr;
    result(outcome, single(m, bytes) && helper.ImportCanvasLayout(bytes->data(), static_cast<int>(bytes->size())));
}

}  // namespace projectmanage

namespace cabinetpacks {

namespace cp = CabinetParamManage;

void Import(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cp::CImportCabinetParamPack>(request);
    const std::string* bytes = nullptr;
    // Without exactly one file element the package id is not used and no pack reaches the helper.
    result(outcome, single(m, bytes) && helper.ImportCabinetParamPack(m.package_id(), bytes->data(),
                                                                      static_cast<int>(bytes->size())));
}

void Export(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    helper.ExportCabinetParamPack(parsed<cp::CExportCabinetParamPack>(request).package_id(), outcome.data);
}

void Delete(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    result(outcome, helper.DeleteCabinetParamPack(parsed<cp::CDeleteCabinetParamPack>(request).package_id()));
}

void ZOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cp::CSetCabinetParamPackZOrder>(request);
    result(outcome, helper.SetCabinetParamPackZOrder(m.package_id(), m.zorder()));
}

void FirstPack(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    const auto m = parsed<cp::CSetCabinetParamFirstPack>(request);
    result(outcome, helper.SetCabinetFirstUsePack(m.type_id(), m.package_id()));
}

void RestoreDefault(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome)
{
    (void)parsed<cp::CRestoreDefaultParamPack>(request);
    // The call takes nothing from the message; parsing it notes its type name, which the request
    // record would otherwise have to look up in the catalogue.
    result(outcome, helper.RestoreDefaultParamPack());
}

}  // namespace cabinetpacks
