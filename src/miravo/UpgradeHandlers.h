#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the upgrade dialogue (main frame 2, sub frame 9, the grand
// frame naming the step). They run only on the request thread.
namespace prcupgrade {

// (2,9,0): a request with exactly one file element starts the upload on a
// thread of its own; answered 1 at once in every case.
void Upload(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
// (2,9,1): the programs of the last package read.
void Programs(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
// (2,9,2): starts the upgrade of the selected chips; never answered.
void Select(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
// (2,9,4): the recorded statuses of present boards; every record is taken.
void Progress(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
// (2,9,5): one piece of a file; 0 for a piece without a file element.
void PartImport(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

}  // namespace prcupgrade
