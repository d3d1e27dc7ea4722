#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the cabinet requests (5,15,x). Each parses its message (what
// did not parse keeps its default), copies every field, lists entry by entry
// in message order, and calls one operation of the helper.
namespace cabinets {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler AddNewCabinet;
Handler DeleteCabinet;
Handler SetCabinetZOrder;
Handler SetCabinetBelongLayer;
Handler SetCabinetBelongGroup;
Handler SetCabinetParamType;
Handler SetCabinetPosition;
Handler SetCabinetStringIndex;
Handler SetCabinetLocked;
Handler SetCabinetOverrideGain;
Handler SetUsedParamColorSpace;
Handler AddMultiCabinet;
Handler DeleteAndSetLayout;

}  // namespace cabinets
