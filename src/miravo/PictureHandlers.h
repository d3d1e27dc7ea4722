#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the picture-setting requests of the current project: test
// pattern (5,7,x), blackout fade time (5,8,1) and global colour (5,9,x).
// Each parses its message (the parse result is not tested, so what did not
// parse keeps its default) and calls one operation of the helper.
namespace picture {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler TestpatternFormat;
Handler Adjustment;
Handler CustomColor;
// Exactly one file_datas element, else op_result 0 and no operation.
Handler ImportPicture;
Handler CaptureSignalAsPic;
Handler ClearCustomPicture;
Handler BlackoutFadeTime;
Handler GlobalBrightness;
Handler GlobalColorTemperature;
Handler Gamma;
Handler Glowmetry;
Handler ColorGain;
Handler BrightnessAdjustType;
Handler GrayscaleOptimization;
Handler ThermalEffectRemoval;
Handler PeakBrightness;

}  // namespace picture
