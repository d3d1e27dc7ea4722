#pragma once

#include <vector>

#include "miravo/CMiravoBase.h"
#include "miravo/MiravoTypes.h"

namespace ProjectOperate::SignalSplicing {
class CSetSignalLayerZOrder;
}

// Handlers of the signal-layer requests (5,18,x) of the current project.
// Each parses its message (the parse result is not tested, so what did not
// parse keeps its default) and calls one operation of the helper; none logs
// a field.
namespace signalsplicing {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler AddNewSignalLayer;
Handler DeleteSignalLayer;
Handler LockSignalLayer;
// The operation's result is not used: the request is never answered.
Handler SignalLayerScaler;
Handler SignalLayerZOrder;
Handler SignalCutInfo;
Handler LayerLayoutInfo;
Handler SignalCropSwith;
Handler LayerInputSource;

// Every entry of the list in message order, duplicates and unknown ids kept.
std::vector<SRkSignalLayerZOrder> ZOrderRecords(const ProjectOperate::SignalSplicing::CSetSignalLayerZOrder& message);

}  // namespace signalsplicing
