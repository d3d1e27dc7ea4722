#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the view (5,12,x), output-port (5,16,x) and preset (5,17,x)
// requests of the current project. Each parses its message (the parse
// result is not tested) and calls one operation of the helper.
namespace view {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler CanvasSize;
Handler BackgroundConfig;
// Exactly one file_datas element, else op_result 0 and no operation.
Handler ImportBackground;
// Parses nothing.
Handler ClearBackground;
Handler GridInfo;
Handler HDREnable;
Handler CanvasEditEnable;
Handler ShowGroupName;
Handler ViewScalingOffset;
Handler NetworkPortColor;
Handler NetworkPortOrder;
Handler CancelPreset;
Handler PresetName;
Handler PresetConfig;
Handler LoadPreset;

}  // namespace view
