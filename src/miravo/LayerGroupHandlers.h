#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the canvas-layer requests (5,13,x) and the cabinet-group
// requests (5,14,x). Each parses its message (what did not parse keeps its
// default), hands the fields in message order to one operation of the
// helper and logs nothing itself.
namespace layergroup {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler AddNewLayer;
Handler DeleteLayer;
Handler SetLayerName;
Handler SetLayerZOrder;
Handler SetLayersShow;

Handler AddNewGroup;
Handler DeleteGroup;
Handler SetGroupName;
// Sends no answer: the operation's result is not used.
Handler SetGroupColor;
Handler SetGroupLock;
Handler SetGroupPositon;
Handler SetGroupOverrideColor;
Handler SetGroupOverrideGain;

}  // namespace layergroup
