#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the processor-setting requests (main frame 2 outside the
// upgrade): each parses its PrcStatuSet message (the parse result is not
// tested, so what did not parse keeps its default), calls one operation of
// the helper and answers sync with its result.
namespace prcset {

void Name(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Network(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void RearLedLight(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void RestoreFactory(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void TestPattern(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Freeze(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void Blackout(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void TimeInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void PushRule(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void ResetTransceiver(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

}  // namespace prcset
