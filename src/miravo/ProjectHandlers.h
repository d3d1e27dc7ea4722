#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the project requests (main frame 3) and the cabinet parameter
// pack requests (main frame 4): each parses its message (the parse result
// is not tested), calls one operation of the helper and answers with its
// result; the exports answer with the archive's bytes.
namespace projectmanage {

void Open(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Close(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void AddNew(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Delete(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Import(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Export(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Rename(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Save(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void SaveAs(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void ImportCanvasLayout(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

}  // namespace projectmanage

namespace cabinetpacks {

void Import(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Export(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Delete(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void ZOrder(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void FirstPack(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void RestoreDefault(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

}  // namespace cabinetpacks
